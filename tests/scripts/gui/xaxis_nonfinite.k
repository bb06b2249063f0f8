//korvale
// An axis whose direction is not finite projects to no pixel: it is drawn
// with what does project and the program goes on (no arithmetic on the
// missing pixels, in placing the axis or in drawing its labels, units and
// title).
create xform /f
create xgraph /f/gr
create xaxis /f/gr/ax
setfield /f/gr/ax units mV title voltage
xshow /f
str v
foreach v (-inf inf nan)
  setfield /f/gr/ax axx {v}
  setfield /f/gr/ax axy {v}
  xflushevents
  echo axx {getfield /f/gr/ax axx}
end
setfield /f/gr/ax axx 1 axy 0
xflushevents
echo axx {getfield /f/gr/ax axx}
