// korvale
// Status, aliases, help and notes.
// showstat -element on /cell (a neutral holding 3 compartments, the first
// two sending one AXIAL message each): rows in order of first appearance,
// bytes = count x the type's size (neutral: the 136-byte element header;
// compartment: 208 bytes, as showobject reports) and for messages 40 per
// outgoing message plus 16 per slot of each incoming one: 2 x 40 + 2 x 16
// = 112. Totals: 6 rows' counts 1 + 2 + 3 = 6, bytes 136 + 112 + 624 = 872.
// (The memory line after the table differs from run to run and is cut.)
// getstat -step and -time after 5 steps of dt 1: 5 and 5; -memory grows
// once 2000 more compartments exist. The help files are made here: topic b
// redirects with "##a" to topic a. notes appends a separator of a plus, 74
// dashes and a plus, the date, an empty line and the typed lines up to ".".
echo {getstat}
create neutral /cell
create compartment /cell/a
create compartment /cell/b
create compartment /cell/c
addmsg /cell/a /cell/b AXIAL Vm
addmsg /cell/b /cell/c AXIAL Vm
showstat -element /cell > count.txt
sh "head -n 6 count.txt"
step 5
echo {getstat -step} {getstat -time}
showstat
float before = {getstat -memory}
int i
for (i = 0; i < 2000; i = i + 1)
  create compartment /more{i}
end
echo memory grows: {{getstat -memory} > before}

addalias sf setfield
sf /cell/a Rm 7
echo {getfield /cell/a Rm}
showcommand sf
showcommand nosuch
echo {getdate} > date.txt
sh "grep -cE '^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}$' date.txt"
cpu > cpu.txt
sh "sed 's/[0-9][0-9]*/N/g' cpu.txt"

sh "mkdir -p hd && echo 'Topic A.' > hd/a.txt && echo '##a' > hd/b.txt && echo 'Read me.' > hd/README"
help b -helpdir hd
help
help c
help ../hd/a
notes n.txt
sh "sed -n '1p;3,$p' n.txt"
sh "sed -n 2p n.txt | grep -cE '^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}$'"
