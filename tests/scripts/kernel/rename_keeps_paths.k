// korvale
// setfield of name or index renames an element: it and everything below it
// are found under the new paths, no longer under the old ones, and nothing
// is left behind in the path table when the subtree is deleted. A name and
// index that a sibling already has are refused with an error, so that no
// two siblings share a path, and the element keeps its own; setting the
// element's own name and index again changes nothing and says nothing;
// a name is set only as a whole (its characters are shared with other
// elements of that name). Every line follows from these rules.
setfieldprot -debug > prot.txt
create neutral /proto/r
setfieldprot /proto/r -readwrite name index
addobject rnode /proto/r
create rnode /a
create rnode /a/x
create rnode /a/x/y
create rnode /a/z
setfield /a/x index 7
echo index: {exists /a/x[7]} {exists /a/x[7]/y} {exists /a/x} {exists /a/x/y}
setfield /a/x[7] name w
echo name: {exists /a/w[7]} {exists /a/w[7]/y} {exists /a/x[7]} {exists /a/x[7]/y}
// The name is taken (z[7] is free), the index then refused (z is there).
setfield /a/w[7] name z index 0
echo {el /a/#[]}
setfield /a/z x 1
setfield /a/z[7] x 2
echo {getfield /a/z x} {getfield /a/z[7] x}
setfield /a/z name z index 0
setfield /a/z name[0] q
echo {el /a/##[]}
delete /a
echo deleted: {exists /a/z[7]/y} {exists /a/z[7]} {exists /a/z} {exists /a}
create rnode /a
echo again: {exists /a} {el /a/##[]}
