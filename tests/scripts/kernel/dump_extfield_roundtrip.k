// korvale
// Fields an element gained with addfield are written into a dump as
// setfield lines after its simundump line. Values that the reader would
// otherwise misread come back exactly: a trailing backslash (which would
// escape the closing quote), a quote, text that looks like commands, a line
// end with backslashes around it, and a value longer than the reader's
// 8191-character token limit. Expected: every value equals the one set,
// by construction; the long one is also checked by dumping the read-back
// tree again, which must give the same file.
str bs = {chr 92}
str q = "\""
str hundred = ""
str long = ""
int i
for (i = 0; i < 10; i = i + 1)
  hundred = hundred @ "0123456789"
end
for (i = 0; i < 90; i = i + 1)
  long = long @ hundred
end
long = long @ bs
str v_bs = "a" @ bs
str v_quote = "x\"y"
str v_cmd = "\"; echo x; \""
str v_lines = bs @ "p" @ bs @ q @ "
" @ bs @ bs
create neutral /e
addfield /e bs
addfield /e quote
addfield /e cmd
addfield /e lines
addfield /e long
setfield /e bs {v_bs} quote {v_quote} cmd {v_cmd} lines {v_lines} long {long}
echo {strlen {long}}
simdump first.k -path /e
deleteall -force
include first
if ({getfield /e bs} == v_bs)
  echo bs same
end
if ({getfield /e quote} == v_quote)
  echo quote same
end
if ({getfield /e cmd} == v_cmd)
  echo cmd same
end
if ({getfield /e lines} == v_lines)
  echo lines same
end
if ({getfield /e long} == long)
  echo long same
end
echo {strlen {getfield /e long}}
simdump second.k -path /e
sh "cmp first.k second.k && echo dumps same"
