// korvale
// A batch script frees the elements it deletes as it goes, at the end of
// each statement run outside any command, not only when the prompt is idle.
// A loop that makes and deletes a map of 10,000 elements 30 times keeps the
// memory in use (getstat -memory, bytes) where it was after the fifth round:
// within 2 MB, far less than the 1.8 MB that each round's elements would
// add if they were kept until the end of the script (a bound derived from
// the size of 10,000 neutral elements, about 180 bytes each with their
// names and table entries).
create neutral /q
int i
float m5
for (i = 0; i < 30; i = i + 1)
  createmap /q /m 1 10000
  delete /m
  if (i == 4)
    m5 = {getstat -memory}
  end
end
float m30 = {getstat -memory}
echo {m30 - m5 < 2000000}
