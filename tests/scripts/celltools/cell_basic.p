// A small cell: comments, skipped blocks, continuation lines, splitting,
// relative polar coordinates and the error lines of the reader.
/* a block comment on one line */
*cartesian
*absolute
*spherical
soma none 0 0 0 20 Em -0.07 RM 5
*cylindrical
dend soma 0 0 100 2 Na 1200
/* a block comment
   over several lines
soma2 none 0 0 0 20
*/
*ifequal SKIP 1
skipped none 0 0 0 10
*endif
*ifequal SKIP 2
read2 dend 0 0 130 \
    2 \
    Na -5e-9
*endif
*relative
*polar
polar1 dend 10 90 90 1
*cartesian
*absolute
bad none \
  1 \
  2
kid dend 0 0 110 1 nosuchfield 1 Em -0.06
*undefined_thing a b
*ignored_thing a
