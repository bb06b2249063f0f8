// korvale
// The *ENDSCRIPT* marker written by hand into a function body has no include
// to end: the function's locals stay (before, it freed them under the
// running foreach, which then assigned its variable into freed memory).
// The loop runs over all three words and w keeps its last value. A compiled
// include inside a function still gets its own arguments ($1 is "x" in
// incl_local.k) and the function's own $1 ("y") is back after it.
function f
  str w
  foreach w (a b c)
    echo {w}
    *ENDSCRIPT*
  end
  echo {w} after the loop
end
f
str x = "global"
silent 1
setenv SIMPATH {getenv TESTDIR}/lang_helpers
silent 0
function g
  include incl_local x
  echo g has {$1}
end
g y
echo after
