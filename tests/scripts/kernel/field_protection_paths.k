// korvale
// A field named with indices, stars or "->" keeps the protection of the
// field it starts from: the read-only name, index and object of an element
// cannot be changed through name[0], *name, index[0], object->size or
// object->name. Each refusal is reported and the element stays as it was,
// so that copies and new elements of its type are still made whole. An
// unknown decorated field is still reported as not found.
create neutral /a
setfield /a name[0] q
setfield /a *name q
setfield /a index[0] 3
setfield /a object->size 607
setfield /a object->name q
setfield /a x[0] 1
echo {getfield /a name} {getfield /a index} {getfield /a object->name}
create neutral /b
copy /a /c
echo {el /a,/b,/c}
