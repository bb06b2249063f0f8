// String and rounding functions against their rules:
// strsub replaces the first occurrence, with -all every one, searching on
// after the inserted text (aba, a -> aa gives aa b aa); substring takes
// start..end inclusive, 0-based; findchar is the 0-based first position
// (-1 when absent); countchar counts; round(x) truncates x + 0.5 toward
// zero (-0.5 -> 0, -2.5 -> -2, -1.7 -> -1, 2.5 -> 3); trunc goes toward
// zero; chr 65 is "A" in ASCII; min of 3 and a non-number (0) is 0.
echo {strsub aaa a b}
echo {strsub aaa a b -all}
echo {strsub aba a aa -all}
echo {strsub abc x y}
echo {substring hello 1 3}
echo {substring hello 2}
echo {findchar abc c}
echo {findchar abc x}
echo {countchar banana a}
echo {round -0.5}
echo {round -2.5}
echo {round -1.7}
echo {round 2.5}
echo {trunc -1.7}
echo {chr 65}
echo {min 3 abc}
echo {strlen hello}
echo {strcat ab cd}
echo {getarg a b c -count}
echo {getarg a b c -arg 3}
