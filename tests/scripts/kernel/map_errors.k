//korvale
// createmap refusals and the object form. A negative delta, a zero count
// and a source path naming nothing all end in "unable to create map"; an
// unknown object type, a destination whose parent is missing and a bad
// destination index have their own messages. With -object the copies of
// the neutral prototype (named "proto") are made under /grid as proto and
// proto[1], at x = 5 + j.
create neutral /cell
createmap /cell /m 2 2 -delta -1 1
createmap /cell /m 0 2
createmap /nosuch /m 2 2
createmap nosuch /m 2 2 -object
createmap /cell /nope/m 1 1
createmap /cell /m[x] 1 1
createmap /cell /m 1
createmap neutral /grid 2 1 -object -origin 5 0
echo {el /grid/#[]} {getfield /grid/proto[1] x}
