// korvale
// getinput and clearbuffer on a 3 x 3 grid of playback elements at x, y in
// {0, 1, 2}, one more at (3, 0) just outside the grid and a disabled
// (blocked) one at (1, 1). Clock 0 period 1, so events within 0.1 of each
// other are one event. The expected events follow from the command's
// rules by hand: rectangles include their edges; RANDOM with rate*dt >= 1
// inserts at every t = tstart, tstart + dt, ... below tend, dt the
// element's own clock period; RANDOM MODULATED with high = low = 1 has
// probability 1 at every t.
setclock 0 1
setclock 1 2
create neutral /grid
int i
int j
for (i = 0; i < 3; i = i + 1)
  for (j = 0; j < 3; j = j + 1)
    create playback /grid/p{i}{j}
    setfield ^ x {i} y {j}
  end
end
create playback /grid/out
setfield ^ x 3 y 0
create playback /grid/blocked
setfield ^ x 1 y 1
disable /grid/blocked

// "time:magnitude" of each stored event.
function events(path)
  str line = ""
  int n = {getfield {path} end} - {getfield {path} start}
  if (n < 0)
    n = n + {getfield {path} size}
  end
  int k
  int at
  for (k = 1; k <= n; k = k + 1)
    at = {getfield {path} start} + k
    if (at >= {getfield {path} size})
      at = at - {getfield {path} size}
    end
    line = line @ " " @ {getfield {path} event[{at}].time} @ ":" @ {getfield {path} event[{at}].magnitude}
  end
  return line
end

function show(title)
  str e
  echo {title}
  foreach e ({el /grid/#})
    echo "  " {e}:{events {e}}
  end
end

function clearall
  str e
  foreach e ({el /grid/#})
    clearbuffer {e}
  end
end

getinput /grid "DEFINE ALL" 0 0 2 2 5 10 -1 -1 -1 -1 -1
show "DEFINE ALL over the grid, times 5 10"
clearall
getinput /grid "DEFINE STRENGTH" 1 1 2 2 5 2 10 3 -1 -1 0 0 0
show "DEFINE STRENGTH over [1,2] x [1,2], (5,2) (10,3)"
clearall
getinput /grid "DEFINE PATTERN" 3 0 0 4 0 0 9 7 7 1 2 3 -1
show "DEFINE PATTERN, two triples at (0,0) and one off the grid, times 2 3"
clearall
getinput /grid "DEFINE STRENGTH" 0 0 0 0 5 2 -1 -1 -1 -1 -1
getinput /grid "DEFINE STRENGTH" 0 0 0 0 5.05 8 3 1 -1 -1 -1 -1 -1
echo "within 0.1 of a stored event:" {events /grid/p00}
clearall

// Own clock periods: /grid/p10 on clock 1 (period 2).
useclock /grid/p10 1
getinput /grid RANDOM 0 0 1 0 1 3 1 6 2 2 2 2 1 4 3 3 -1 -1 -1 -1
show "RANDOM rate 1 amplitude 3 from 1 to 6 on (0,0) and (1,0); from 3 to 3 on (2,2)"
clearall
getinput /grid "RANDOM MODULATED" 2 0 2 1 1 1 0 4 7 30 -1 0 0 0
show "RANDOM MODULATED high = low = 1 from 0 to 4 on (2,0), (2,1)"
clearall

// A cleared player plays nothing until new events arrive.
getinput /grid "DEFINE STRENGTH" 0 0 0 0 1 6 -1 -1 -1 -1 -1
clearbuffer /grid/p00
addtask Simulate /grid/p00 -action PROCESS
reset
step 3
echo cleared player: {getfield /grid/p00 state}
putevent /grid/p00 4 2
step 2
echo after a new event at 4: {getfield /grid/p00 state}

// Errors.
getinput /grid random 0 0 2 2 1 1 0 5 -1 -1 -1 -1
getinput /grid
getinput /grid "DEFINE ALL" 0 0 2 2 5 10
echo nothing inserted by an unfinished description:{events /grid/p01}
getinput /grid/p00 "DEFINE ALL" 0 0 2 2 5 -1 -1 0 0 0
getinput /nowhere "DEFINE ALL" -1 0 0 0
create compartment /c
clearbuffer /c
clearbuffer /nowhere
clearbuffer
