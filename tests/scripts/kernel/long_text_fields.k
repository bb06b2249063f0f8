//korvale
// Text fields are read back whole, and indices through a text field stay
// within its characters. The texts are built here, so their lengths and
// contents are known: 1000 characters for a text element's str, 498 kept of
// the 600 given to an xtext's initialtext (its buffer keeps 498).
str long = ""
str piece
int i
for (i = 0; i < 100; i = i + 1)
  long = {long} @ "abcdefghi" @ {chr {48 + i % 10}}
end
create text /t
setfield /t str {long}
echo text length {strlen {getfield /t str}} same {strcmp {getfield /t str} {long}}
create xform /f
create xtext /f/x
setfield /f/x initialtext {substring {long} 0 599}
echo initialtext length {strlen {getfield /f/x initialtext}} same {strcmp {getfield /f/x initialtext} {substring {long} 0 497}}
// an index past the characters is refused and writes nothing
setfield /t str[99999] 1e308
setfield /t str[1000] 65
setfield /t str[999] 65
echo last {getfield /t str[999]} length {strlen {getfield /t str}}
setfield /f/x xgeom[99999] 1
echo xgeom {getfield /f/x xgeom}
