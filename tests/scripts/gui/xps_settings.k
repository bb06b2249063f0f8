//korvale
// The PostScript settings: the usage and status (four lines), file and
// printer mode, unknown options ignored, equal gray bounds refused. The
// texts are the settings command's own; the numbers its defaults and the
// values set here.
xps
xps -filename p.ps -color
xps
setpostscript -maxgray 200 -mingray 20 -inverse 0 -dpi 72
setpostscript
xps -printer
xps -maxgray 20
xps
