// korvale
// Element indices and counts at the ends of an int. -autoindex next to an
// index of 2147483647 takes the lowest free index, 0. A repeated copy stops,
// with a report, at the copy whose index would pass 2147483647: /r[2147483646]
// and /r[2147483647] are made, the third is not. Counts beyond an int are
// refused rather than wrapped to a positive number: a map of 1 by
// -1089988951089 is not made (its destination /m, made first, stays empty),
// and a copy repeated that many times makes no copy. le runs together
// siblings of consecutive indices; one of index 0 after one of 2147483647 does
// not continue that run (the next index after the last int has no value).
create neutral /big[2147483647]
create neutral /big -autoindex
echo {el /big[]}
create neutral /q
copy /q /r[2147483646] -repeat 3
echo {el /r[]}
createmap /q /m 1 -1089988951089
echo {exists /m} {countelementlist /m/#[]}
copy /q /s -repeat -1089988951089
echo {exists /s}
create neutral /lst
create neutral /lst/x[2147483646]
create neutral /lst/x[2147483647]
create neutral /lst/x[0]
le /lst
