//korvale
// -nox on a machine with a display (the test's own X server): no banner, no
// X, and xgetstat says so.
echo {xgetstat}
xcolorscale hot
