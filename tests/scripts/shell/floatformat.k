// floatformat takes only "%", flags, width, precision and f or g.
// 1/3 with %0.3g is 0.333; %n is refused with the usage line and the two
// explanatory lines, leaving %0.3g in force; 2/3 with %12.4f is 0.6667
// right-aligned in 12 columns.
floatformat %0.3g
echo {1.0/3}
floatformat %n
echo {1.0/3}
floatformat %5.2f%f
floatformat %12.4f
echo {2.0/3}
