//korvale
// Top-level and nested forms on the test's own X server, read back with
// xprop and xwininfo. A new top-level form is a 300 x 300 window at 0,0,
// unmapped until shown, named after its element for title and icon; the
// title option and setting title or label rename the window. The first
// window loads the colour scale "hot" when none is loaded: without SIMPATH
// it is not found; once it was found, a later window asks for none.
create xform /none
setenv SIMPATH {getenv TESTDIR}/../../../startup
create xform /f
setenv SIMPATH /nowhere
create xform /quiet
xflushevents
sh "xwininfo -name f | grep -E 'Map State|geometry'"
sh "xprop -name f WM_NAME WM_ICON_NAME"
echo {getfield /f title} {getfield /f nested} {getfield /f auto_resize}
xshow /f
xflushevents
sh "xwininfo -name f | grep -E 'Map State'"
create xform /t -title Hello
xshow /t
xflushevents
sh "xprop -name Hello WM_NAME WM_ICON_NAME"
setfield /t title Bye
xflushevents
sh "xprop -name Bye WM_NAME WM_ICON_NAME"
setfield /t label Again
echo {getfield /t title}
xflushevents
sh "xprop -name Again WM_NAME"
// nested only below a form and with the option
create xform /f/inside -nested
create xform /f/apart
create xform /alone -nested
echo {getfield /f/inside nested} {getfield /f/apart nested} {getfield /alone nested}
xflushevents
sh "xprop -name apart WM_ICON_NAME"
sh "xprop -name alone WM_ICON_NAME"
// a form cannot be copied; the source goes on
copy /f /f2
echo {exists /f2} {exists /f/inside}
setfield /f title Still
xflushevents
sh "xprop -name Still WM_ICON_NAME"
delete /f
xflushevents
sh "xwininfo -name Still 2>&1 | grep -c 'No window'"
sh "xwininfo -name apart 2>&1 | grep -c 'No window'"
echo done
