//korvale
// Without a display (the test runs with DISPLAY unset): the interface
// banner and the report of the missing display at start-up, the answers the
// interface commands give without X, and the rest of the program at work.
// Texts: the X start-up's banner and message, the commands' own texts.
echo {xgetstat}
xinit
xcolorscale
xcolorscale hot
create neutral /a
echo {exists /a}
callfunc echo hi
xflushevents
