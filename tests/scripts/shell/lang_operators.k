// Operators, precedence and the int/float/string rules of the evaluator.
// Expected values follow the language rules by hand:
//   ** groups to the left and unary minus binds tighter: 2**3**2 = (2**3)**2
//   = 64, -2**2 = (-2)**2 = 4, both floats printed by %0.10g as 64 and 4;
//   int / int truncates (3/2 = 1, 7/-2 = -3, -7%3 = -1); a float operand
//   makes the result float (3/2.0 = 1.5); a string operand of + - * / % is
//   read as a float ("3"+"4" = 7.0 prints 7); @ joins texts ("3"@4 = 34).
//   || and && share one level, left grouping: 1||0&&0 = (1||0)&&0 = 0.
//   ! sits below + but above ==: !1+1 = !(2) = 0, !0==1 = (!0)==1 = 1.
//   | and + share a level: 1|2+4 = (1|2)+4 = 7; 1+2@3 = (1+2)@3 = "33".
//   ~ sits above * but below **: ~0*2 = (~0)*2 = -2, ~1**1 = ~(1.0) = ~1 = -2.
//   Strings compare bytewise ("abc"<"abd" = 1); "10"==10 promotes to int: 1.
// Drop this script's own argument frame: error locations would otherwise
// name its absolute path, which differs between machines.
if (1)
*ENDSCRIPT*
end
echo {2 ** 3 ** 2} {-2 ** 2} {3 / 2} {3 / 2.0} {"3" + "4"} {"3" @ 4}
echo a {1 || 0 && 0} {!1 + 1} {!0 == 1} {1 | 2 + 4} {1 + 2 @ 3}
echo b {~0 * 2} {~1 ** 1} {10 - 2 - 3} {2 ** -1} {7 / -2} {-7 % 3}
echo c {"abc" < "abd"} {"10" == 10} {5 > 3.5} {1.0 * 3} {"2.5" * 2} {5 & 3} {5 ^ 3}
echo d {(2 + 3) * 4} {2 + 3 * 4} {0 && {echo both sides run}}
// "x" is no number: counted error, read as 0, so "x" == 0 holds.
echo e {"x" == 0}
// fatal for the statement: % of floats, chained comparisons, int division by zero
echo f {7 % 2.0}
echo g {"7" % 2}
echo h {1 == 1 == 1}
clearerrors
echo i {1 / 0}
echo j {1 % 0}
echo still running
