//korvale
// The element stack: pushe prints the new working element, stack lists
// bottom first, pope returns; the 101st push overflows (100 entries) and
// still changes the working element; an empty stack reports.
create neutral /a
create neutral /a/b
pushe /a
pushe b
stack
pope
pope
pope
pushe /nosuch
silent 1
int i
for (i = 0; i < 100; i = i + 1)
  pushe /a
end
silent 0
pushe /a/b
pwe
