//korvale
// A damaged GIF in an ximage: giflib's text for a file cut inside its
// screen descriptor (10 of its 13 bytes) is printed, the picture stays
// blank and the session goes on; a good file loads after it.
sh "convert -size 40x30 xc:red pic.gif"
sh "head -c 10 pic.gif > cut.gif"
create xform /f
create ximage /f/im -filename cut.gif
xshow /f
echo still here {getfield /f/im filename}
setfield /f/im filename pic.gif
echo {getfield /f/im filename}
