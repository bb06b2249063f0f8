//korvale
// Pre-order in child order: every element before its descendants, and the
// descendants of an element before its next sibling. Expected by hand from
// the tree t: a(b(c), d), e(f).
create neutral /t
create neutral /t/a
create neutral /t/a/b
create neutral /t/a/b/c
create neutral /t/a/d
create neutral /t/e
create neutral /t/e/f
str p
foreach p ({el /t/##})
  echo {p}
end
echo {countelementlist /t/##}
