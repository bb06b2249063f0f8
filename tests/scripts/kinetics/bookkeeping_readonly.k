// korvale
// The counts of an element's fast-message run, which tell its readers how
// many entries to read, and the solver's list flags are kept by the program:
// scripts can read them and not set them. After a reset a reaction with one
// substrate and one product counts 1 and 1, an enzyme with one enzyme pool
// and one substrate 1 and 1, and a pool with one REAC message 2 entries.
create neutral /m
create gsolve /m/g
create kpool /m/A
create kpool /m/B
create kreac /m/r
create kenz /m/A/z
addmsg /m/A /m/r SUBSTRATE n
addmsg /m/B /m/r PRODUCT n
addmsg /m/r /m/A REAC A B
addmsg /m/r /m/B REAC B A
addmsg /m/A /m/A/z ENZYME n
addmsg /m/B /m/A/z SUBSTRATE n
setfield /m/A nInit 10
setfield /m/r kf 0.1
ce /m
setfield g method 1
reset
str f
foreach f (/m/r /m/A/z /m/A)
  setfield {f} msgcount[0] 50
  setfield {f} msgcount 50
  echo {f} {getfield {f} msgcount[0]} {getfield {f} msgcount[1]}
end
setfield /m/A mirrormsgoffset 7
setfield /m/g pool_list_populated 1 reac_list_populated 0
echo populated {getfield /m/g pool_list_populated} {getfield /m/g reac_list_populated}
step 100
echo total {{getfield A n} + {getfield B n}}
// the run is read through msgdata as far as it reaches: the reaction's two
// entries point at A's and B's counts, one value each
echo run {{getfield /m/r msgdata[0][0]} == {getfield A n}} {{getfield /m/r msgdata[1][0]} == {getfield B n}}
getfield /m/r msgdata[2][0]
getfield /m/r msgdata[0][1]
