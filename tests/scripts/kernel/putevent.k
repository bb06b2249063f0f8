// korvale
// putevent inserts time-amplitude pairs in time order into a buffer element
// (EXPAND mode): times 5, 1, 3 into an empty passive buffer leave a ring of
// 10 slots (grown once by 10) with the marker at 0 and the events 1, 3, 5 at
// slots 1-3; a fourth pair at time 3 replaces that event's amplitude. A path
// that is not a buffer, a missing element and incomplete pairs are refused.
create passive_buffer /b
echo {putevent /b 5 50 1 10 3 30}
echo {getfield /b size} {getfield /b start} {getfield /b end}
echo {getfield /b event[1].time} {getfield /b event[2].time} {getfield /b event[3].time}
putevent /b 3 33
echo {getfield /b size} {getfield /b start} {getfield /b end}
echo {getfield /b event[1].magnitude} {getfield /b event[2].magnitude} {getfield /b event[3].magnitude}
create neutral /n
echo {putevent /n 1 2}
echo {putevent /nothing 1 2}
echo {putevent /b 1}
echo {putevent /b 1 2 3}
