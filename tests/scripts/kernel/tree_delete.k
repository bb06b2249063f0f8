//korvale
// delete, reclaim, replacement of a same-named sibling and deleteall.
// Expected from the deletion rules: the root cannot be deleted; deleting the
// working element's ancestor moves the working element to "/"; a second
// create of /z warns and leaves one z; deleteall -force leaves the initial
// tree (blocked proto shown as *proto, output).
create neutral /a
create neutral /a/b
ce /a/b
delete /a
pwe
delete /
delete /a
reclaim
create neutral /z
create neutral /z/inner
create neutral /z
le /
le /z
deleteall
deleteall -force
le /
pwe
