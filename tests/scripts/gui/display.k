//korvale
// On a display (the test's own X server): the banner without the display
// report, xgetstat 1, the colour scales found on SIMPATH (the shipped ones
// load silently, a missing one is reported), and the event flush.
echo {xgetstat}
setenv SIMPATH {getenv TESTDIR}/../../../startup
xcolorscale
xcolorscale hot
xcolorscale rainbow
xcolorscale grey
xcolorscale nosuchscale
xflushevents
echo done
