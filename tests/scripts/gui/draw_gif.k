//korvale
// xgif with files that are no pictures: a missing file gives the loader's
// "File not found", this script (text, not a GIF) giflib's text for data
// that is not in GIF format; no picture, and the program goes on.
create xform /f
create xcoredraw /f/d
xshow /f
create xgif /f/d/g -tx 0.5 -ty 0.5 -filename missing.gif
echo {getfield /f/d/g filename} {getfield /f/d/g format}
setfield /f/d/g filename {getenv TESTDIR}/draw_gif.k
setfield /f/d/g srcx 3
echo {getfield /f/d/g srcx}
copy /f/d/g /f/d/g2
echo {exists /f/d/g2}
delete /f/d/g
echo {exists /f/d/g}
