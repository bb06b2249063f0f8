//korvale
// Every default key binding of every draw, of the graph and of the widgets
// that have any, pressed with the pointer in the window, with mouse clicks
// of each button, a double click and a drag; every gadget type sits in the
// draws and the graph. Scripts count the events they get. Expected values
// by hand from the last keys of each window: u restores the ranges to 0..1
// (the graph to 0..100); then < zooms about the centre 0.5 by 1.1 for
// xcoredraw (-0.05..1.05), by 1.1 for xdumbdraw along its axis x, which
// shows world y and z (x stays 0..1), and by 1.05 for all three ranges of
// xdraw (-0.025..1.025); the graph by 1.1 about 50 (-5..105). The entry
// line and the text are edited by hand: see the comments at their keys.
xps -filename print.ps
sh "convert -size 16x12 xc:red pic.gif"
create neutral /cell
create compartment /cell/a
create compartment /cell/b
create compartment /cell/c
setfield /cell/a x 0.3 y 0.3 dia 0.05
setfield /cell/b x 0.5 y 0.5 dia 0.05
setfield /cell/c x 0.7 y 0.4 dia 0.05
addmsg /cell/a /cell/b AXIAL Vm
addmsg /cell/b /cell/a RAXIAL Ra Vm
addmsg /cell/b /cell/c AXIAL Vm
addmsg /cell/c /cell/b RAXIAL Ra Vm

int events = 0
function seen(w)
  events = events + 1
end

function gadgets(d)
  create xpix {d}/pix -tx 0.5 -ty 0.5 -script "seen <w>"
  create xshape {d}/shape -coords [0.2,0.2,0] [0.8,0.6,0.5] -text hi -script "seen <w>"
  create xsphere {d}/sphere -tx 0.4 -ty 0.6 -r 0.05 -script "seen <w>"
  create xcell {d}/cell -path /cell/# -field Vm -script "seen <w>"
  create xview {d}/view -path /cell/# -field Vm -script "seen <w>"
  create xtree {d}/tree -path /cell/# -script "seen <w>"
  create xvar {d}/var -tx 0.6 -ty 0.3 -text_val 1 -script "seen <w>"
  create xgif {d}/gif -tx 0.2 -ty 0.8 -filename pic.gif -script "seen <w>"
  create xaxis {d}/axis -axmax 10 -script "seen <w>"
  create xplot {d}/plot -fg red -script "seen <w>"
  call {d}/plot ADDPTS 0 0.1 0.5 0.9 1 0.4
end

// At (x, y) of the screen: a click of each button, a double click and a
// drag, each far enough from the last not to make a double click.
function mouse(x, y)
  str cmd = "xdotool mousemove " @ {x} @ " " @ {y} @ " click 1 click 2 click 3 sleep 0.5 click --repeat 2 --delay 100 1 sleep 0.5 mousedown 1 mousemove " @ {x + 40} @ " " @ {y + 30} @ " mousemove " @ {x + 60} @ " " @ {y + 50} @ " mouseup 1 sleep 0.5 mousemove " @ {x} @ " " @ {y}
  sh {cmd}
  xflushevents
  xflushevents
end

function keys(x, y, list)
  str cmd = "xdotool mousemove " @ {x} @ " " @ {y} @ " key --delay 5 " @ {list}
  sh {cmd}
  xflushevents
  xflushevents
end

str d
foreach d (xcoredraw xdumbdraw xdraw)
  create xform /f [0,0,400,400]
  create {d} /f/w -script "seen <w>"
  gadgets /f/w
  xshow /f
  reset
  xflushevents
  mouse 200 150
  keys 200 150 "Left Right Down Up less greater P u"
  if ({strcmp {d} xdumbdraw} == 0)
    keys 200 150 "x y z x"
    echo {d} axis {getfield /f/w axis}
  end
  if ({strcmp {d} xdraw} == 0)
    keys 200 150 "shift+Left shift+Right shift+Down shift+Up a q R ctrl+p ctrl+shift+p r bracketleft bracketright y z o p X Y Z x"
    echo {d} transform {getfield /f/w transform}
  end
  keys 200 150 "u less"
  echo {d} {getfield /f/w xmin} {getfield /f/w xmax}
  if ({strcmp {d} xcoredraw} != 0)
    echo {d} {getfield /f/w ymin} {getfield /f/w ymax} {getfield /f/w zmin} {getfield /f/w zmax}
  end
  delete /f
end

create xform /f [0,0,400,400]
create xgraph /f/g -script "seen <w>"
gadgets /f/g
xshow /f
reset
xflushevents
mouse 200 150
keys 200 150 "ctrl+shift+Left ctrl+shift+Right ctrl+shift+Up ctrl+shift+Down ctrl+Left ctrl+Right ctrl+Up ctrl+Down shift+Left shift+Right shift+Down shift+Up Left Right Down Up less greater a ctrl+p ctrl+shift+p u less"
echo xgraph {getfield /f/g xmin} {getfield /f/g xmax} {getfield /f/g ymin} {getfield /f/g ymax}
delete /f
echo events seen {events > 0}

// The entry line: zz, all killed; abc; x at the start: xabc; at the end a
// backspace: xab; back one and delete forward: xa; forward (at the end);
// back one and delete backward: a; forward, q: aq; recenter, kill to the
// end (nothing); Return hands over aq.
create xform /f [0,0,400,400]
create xdialog /f/d -script "echo entered <v>"
xshow /f
xflushevents
mouse 200 20
keys 200 20 "z z ctrl+u a b c ctrl+a x ctrl+e BackSpace ctrl+b ctrl+d ctrl+f Left Delete Right q ctrl+l ctrl+k Return"
delete /f

// The text: zz, its line killed; ab, a new line, cd; x at the start of the
// second line: ab/xcd; at the end a backspace: ab/xc; back one and delete
// forward: ab/x; back one and delete backward takes the line end: abx;
// forward, recenter, kill to the end (nothing), q: abxq. Then the two
// scroll drags.
create xform /f [0,0,400,400]
create xtext /f/t -editable 1
xshow /f
xflushevents
mouse 200 100
keys 200 100 "z z ctrl+u a b Return c d ctrl+a x ctrl+e BackSpace ctrl+b ctrl+d ctrl+f Left Delete Right ctrl+l ctrl+k q"
call /f/t PROCESS
echo xtext {getfield /f/t initialtext}
sh "xdotool mousemove 200 100 mousedown 2 mousemove 200 140 mouseup 2 mousemove 15 30 mousedown 1 mousemove 15 80 mouseup 1"
xflushevents
delete /f

// Buttons, toggles, labels, images and fast plots: a press of button 1 on
// each (at the middle of its place in the form), then the fast plot's keys:
// each arrow pans and reports the change a second time with the key bit
// and code 0; any other key reports its character code (a 97, b 98).
create xform /f [0,0,400,400]
create xbutton /f/b -script "echo.d1 button <w>"
create xtoggle /f/t -script "echo.d1 toggle <v>"
create xlabel /f/l
create ximage /f/im -filename pic.gif
create xfastplot /f/fp -script "echo.key key <k>"
xshow /f
xflushevents
sh "xdotool mousemove 200 12 click 1 sleep 0.5 mousemove 200 37 click 1 sleep 0.5 mousemove 200 60 click 1 sleep 0.5 mousemove 200 79 click 1 sleep 0.5 mousemove 200 200 click 1"
xflushevents
xflushevents
keys 200 200 "Left Right Down Up a b"
delete /f
echo done
