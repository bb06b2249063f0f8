// korvale
// maxerrors 0 reports the new maximum; then every error passes it at once:
// the first one prints its location, its prefix and "Exceeded the maximum
// number of errors (0)", and returns to the top level (the echo never runs).
// clearerrors and warnings are counted apart: a warning still prints.
warning
echo warned
maxerrors 0
int i
for (i = 1; i <= 3; i = i + 1)
    clearerrors
    error
    echo not reached {i}
end
