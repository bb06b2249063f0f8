//korvale
// create, le, ce and pwe, and the create path errors. Expected by the listing
// rules: le gathers same-named siblings of consecutive indices into one run
// (c, c[1], c[2] -> c[0-2]), two entries of 40 columns per line; -autoindex
// takes the first free index (0, 1, 2).
create neutral /a
create neutral /a/b[2]
create neutral /a/c
create neutral /a/c[1]
create neutral /a/c[2]
le /a
ce /a
pwe
ce /nosuch
pwe
create neutral x[a]
create neutral x[]
create neutral /nope/x
create neutral d -autoindex
create neutral d -autoindex
create neutral d -autoindex
le
le /nosuch
ce ..
pwe
ce /a/c[2]
pwe
