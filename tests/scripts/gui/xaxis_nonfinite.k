//korvale
// An axis whose direction is not finite projects to no pixel: it is drawn
// with what does project and the program goes on (no arithmetic on the
// missing pixels).
create xform /f
create xgraph /f/gr
create xaxis /f/gr/ax
xshow /f
str v
foreach v (-inf inf nan)
  setfield /f/gr/ax axx {v}
  setfield /f/gr/ax axy {v}
  echo axx {getfield /f/gr/ax axx}
end
setfield /f/gr/ax axx 1 axy 0
echo axx {getfield /f/gr/ax axx}
