//korvale
// Refused copies and moves change nothing. A destination inside the source
// (the source itself, its child, a new name under its child) is refused;
// so is any move of the root, which every element lies below. A missing
// source, a destination whose parent is missing and a malformed index each
// have their own message; -autoindex with a repeat count other than 1
// prints the usage first. The tree is the same at the end. (More than the
// default ten errors are reported, hence maxerrors.)
maxerrors 20
create neutral /a
create neutral /a/x
copy /a /a
copy /a /a/x
copy /a /a/x/y
move /a /a/x
move / /a
copy /nosuch /b
move /nosuch /b
copy /a /zz/q
move /a /zz/q
copy /a /q[x]
move /a /q[1
copy /a /b -autoindex -repeat 2
echo {el /##[]}
