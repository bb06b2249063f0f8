// The script search and the script stack. SIMPATH holds directories tried
// in order ("dir1 dir2": abc is dir1's; only2 only exists in dir2); the
// current directory is searched only when SIMPATH lists it. A script run by
// name at run time needs the marker line ("//", optional blanks, "korvale";
// blanks, not tabs, before it; lower case). The stack holds 20 scripts with
// this one at the bottom: nest 1 ... nest 19 run, the push of nest 20 fails
// with the overflow report, and each script resumes after its include.
// `where` names the directory as SIMPATH lists it.
if (1)
*ENDSCRIPT*
end
cd {getenv TESTDIR}/lang_helpers
silent 1
setenv SIMPATH dir1 dir2
silent 0
abc 1
only2
include abc
cwdonly{""}
where abc.k
where cwdonly.k
silent 1
setenv SIMPATH dir2
silent 0
abc
silent 1
setenv SIMPATH .
silent 0
marked_tab{""}
marked_case{""}
// the rest of a line is read before the script it pushed
marked_ok{""} x; echo rest of the line first
silent 1
setenv SIMPATH
silent 0
where cwdonly.k
where abc.k
include nest 1
echo bottom again
// a top-level return ends the script it stands in
ret
echo after return
// text included inside a function body is part of the body: it sees the
// function's locals, and $1 is the include's own argument
function withinclude
  int x = 5
  include incl_local
end
withinclude 9
// a script whose last line has no line end (noeol.k) still runs that line,
// and the includer goes on with its next line
include noeol 1
noeol 2
function withnoeol
  include noeol 3
  echo after noeol in function
end
withnoeol
