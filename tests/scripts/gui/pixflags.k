//korvale
// The pixflags command both ways: numbers to bit names, names to numbers.
// Expected answers come from the flag table by hand: pb = 0x800|0x20000 =
// 133120, %b = 0x1000|0x40000 = 266240, hlt1 = 0x2000 = 8192, 0x20 = 32,
// 2097151 = 0x1fffff holds all 21 named bits, 2097152 = 0x200000 none;
// 0x41 = v and update_with_undraw. Only a prefix "hlt1" counts as hlt1,
// hlt2 must be the whole word; for v only the first letter counts.
echo "<"{pixflags 5}">"
echo {pixflags v}
echo {pixflags 0}
echo {pixflags pb}
echo {pixflags %b}
echo {pixflags ~v}
echo "<"{pixflags 2097152}">"
echo {pixflags hlt1x}
echo {pixflags hlt2x}
echo {pixflags hlt2}
echo {pixflags update_self_on_set_not}
echo {pixflags upd}
echo {pixflags visible} {pixflags vanish}
echo {pixflags is_flat} {pixflags is_x} {pixflags pq} {pixflags %o}
echo {xpixflags 65}
echo {pixflags 2097151}
echo {pixflags " 12"}
echo "<"{pixflags}">"
