// The shared uniform generator in a fresh process, then after randseed.
// Expected values: a separate Python transcription of ran1 (three LCGs
// M1=259200 A1=7141 C1=54773, M2=134456 A2=8121 C2=28411, M3=243000
// A3=4561 C3=51349; 97-entry shuffle table, entries (ix1 + ix2/M2)/M1 in
// double stored as float). Unseeded, the first use initialises from 0:
// 0.274272025 0.569060862 0.325302929. randseed 12345 calls ran1(-12345),
// which initialises and consumes one draw; the next three are
// 0.543069661 0.511007845 0.437955052. Compared to 7 digits.
echo {rand 0 1}
echo {rand 0 1}
echo {rand 0 1}
randseed 12345
echo {rand 0 1}
echo {rand 0 1}
echo {rand 0 1}
// rand scales the draw: low + (high - low) * u, even for high < low.
echo {rand 1 1}
