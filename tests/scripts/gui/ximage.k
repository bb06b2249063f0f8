//korvale
// The picture element. Expected: the element type's own texts, the fields
// as given (format "gif" from creation), the file name kept by the
// widget, and nothing run for presses or copies; save writes an empty
// record for it, so the text editor after it is still found at restore.
str path = {getenv TESTDIR} @ "/../../../startup ."
setenv SIMPATH {path}
sh "convert -size 40x30 xc:red pic.gif"
create ximage /im
echo {exists /im}
create xform /f
create ximage /f/im -filename pic.gif -script "echo.d1 ran"
echo {getfield /f/im format} {getfield /f/im filename}
setfield /f/im srcx 5 dsty 7
echo {getfield /f/im srcx} {getfield /f/im srcy} {getfield /f/im dstx} {getfield /f/im dsty}
call /f/im B1DOWN
call /f/im ANYBDOWN
copy /f/im /f/im2
echo {exists /f/im2} {getfield /f/im filename}
create xtext /f/t
save /f/im,/f/t state.sav
restore state.sav
delete /f
echo {exists /f/im}
