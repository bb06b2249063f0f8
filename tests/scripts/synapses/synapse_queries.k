// korvale
// The synapse queries on a hand-made net: sources /a and /b (spikegens),
// channel /s (synchan) with SPIKE messages a, b, a in that order (records
// 0, 1, 2), a hebbsynchan /h fed by b, and /a's first outgoing message a
// plain INPUT message to /x, which the SPIKE numbering skips. Expected by
// counting: /s has 3 synapses, /a sends 2 SPIKE messages (both to /s),
// /b 2 (one to /s); the records of /a in /s are 0 and 2; record 1 comes
// from /b; /a's SPIKE messages go to /s, records 0 and 2; /b's second SPIKE
// message is record 0 of /h. Then each refusal with its text: a negative
// -num, a neutral element, a source where a channel is asked for and the
// reverse, negative numbers (after clearing the error count, so that the
// limit of 10 is not reached).
create spikegen /a
create spikegen /b
create spikegen /x
create synchan /s
create hebbsynchan /h
addmsg /a /x INPUT state
addmsg /a /s SPIKE
addmsg /b /s SPIKE
addmsg /a /s SPIKE
addmsg /b /h SPIKE
echo {getsyncount /s} {getsyncount /a} {getsyncount /b} {getsyncount /a /s} {getsyncount /s /b}
echo {getsynindex /a /s} {getsynindex /s /a -num 1} {getsynindex /b /s}
echo {getsynindex /a /s -num 2}
echo {getsynsrc /s 1} {getsynsrc /s 1st}
getsynsrc /s 3
echo {getsyndest /a 0} {getsyndest /a 1 -index} {getsyndest /b 1 -index}
getsyndest /a 2
echo {getsyncount /a /b}
echo {getsyncount /s /h}
echo {getsyncount -x}
create neutral /q
clearerrors
echo {getsynindex /a /s -num -1}
echo {getsynindex /q /s}
getsynsrc /a 0
getsynsrc /s -2
getsyndest /s 0
getsyndest /a -1
