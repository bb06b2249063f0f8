// korvale
// kor2spkShape on generated traces sampled every 1e-4 s on a baseline of
// -0.07. Trace 1 (current 0.5) has Gaussian spikes of height 0.1 and sigma
// 0.5 ms peaking on samples 200, 450 and 700: each is found at its peak time
// 0.02, 0.045, 0.07 (window from 0), with height 0.03 - (-0.07) = 0.1; the
// half height is -0.02, and 0.1 exp(-(i dt)^2 / (2 sigma^2)) - 0.07 is above
// it for |i| <= 5 (-0.00935) and below for |i| = 6 (-0.02132), so the
// crossings are the samples at -6 and +6: width 12 dt = 0.0012. Trace 2
// (current 1.0) has a peak of 0.03 on sample 301, a dip to 0.01 and an equal
// peak on 303, then 0.0 on 304: one spike at the later peak, time 0.0303;
// the half height -0.02 is crossed between 299/300 and 304/305, so the
// width is (305 - 299) dt = 0.0006. Trace 3 has no "/plotname" (the current
// stays 1.0) and only a bump of 0.02: no spike. With -maxaccuracy only the
// SPK lines change. Error cases: a trace longer than N = ceil(2 / 0.5) + 1 =
// 5 samples keeps the blocks before it; a NaN sample; a missing file; a
// wrong word count; a step of 0 and a negative total duration, refused
// before the summary is touched. A window reaching past the end of a flat
// trace of 3 zero samples finds no spike.
int i
float v
float x
openfile trace.txt w
writefile trace.txt "Generated traces"
writefile trace.txt "/newplot"
writefile trace.txt "/plotname 0.5"
for (i = 0; i < 1000; i = i + 1)
  v = -0.07
  x = (i - 200) * 1e-4
  if ({abs {i - 200}} <= 40)
    v = v + 0.1 * {exp {-x * x / (2 * 0.5e-3 * 0.5e-3)}}
  end
  x = (i - 450) * 1e-4
  if ({abs {i - 450}} <= 40)
    v = v + 0.1 * {exp {-x * x / (2 * 0.5e-3 * 0.5e-3)}}
  end
  x = (i - 700) * 1e-4
  if ({abs {i - 700}} <= 40)
    v = v + 0.1 * {exp {-x * x / (2 * 0.5e-3 * 0.5e-3)}}
  end
  writefile trace.txt {i * 1e-4} {v}
end
writefile trace.txt "/newplot"
writefile trace.txt "/plotname 1.0"
for (i = 0; i < 1000; i = i + 1)
  v = -0.07
  if (i == 300)
    v = 0.0
  end
  if (i == 301)
    v = 0.03
  end
  if (i == 302)
    v = 0.01
  end
  if (i == 303)
    v = 0.03
  end
  if (i == 304)
    v = 0.0
  end
  writefile trace.txt {i * 1e-4} {v}
end
writefile trace.txt "/newplot"
for (i = 0; i < 1000; i = i + 1)
  v = -0.07
  if (i == 500)
    v = -0.05
  end
  writefile trace.txt {i * 1e-4} {v}
end
closefile trace.txt
kor2spkShape trace.txt 0 0.08 0.1
sh cat trace.txt.spk
kor2spkShape trace.txt 0 0.08 0.1 -max
sh cat trace.txt.spk
echo {spkshapecmp trace.txt.spk trace.txt.spk}

openfile long.txt w
writefile long.txt "/newplot"
writefile long.txt "/plotname 0.25"
writefile long.txt "0 0"
writefile long.txt "0.5 0"
writefile long.txt "1 0"
writefile long.txt "/newplot"
writefile long.txt "/plotname 0.75"
for (i = 0; i < 7; i = i + 1)
  writefile long.txt {i * 0.5} 0
end
closefile long.txt
kor2spkShape long.txt 0 2 2 -stepsize 0.5
sh cat long.txt.spk

openfile nan.txt w
writefile nan.txt "/newplot"
writefile nan.txt "0 -0.07"
writefile nan.txt "0.0001 NaN"
closefile nan.txt
kor2spkShape nan.txt 0 0.08 0.1
kor2spkShape nosuchfile.txt 0 0.08 0.1
kor2spkShape trace.txt 0 0.08
kor2spkShape long.txt 0 2 2 -stepsize 0
kor2spkShape long.txt 0 2 -1 -stepsize 0.5
sh cat long.txt.spk
openfile short.txt w
writefile short.txt "/newplot"
writefile short.txt "/plotname 2"
writefile short.txt "0 0"
writefile short.txt "0.5 0"
writefile short.txt "1 0"
closefile short.txt
kor2spkShape short.txt 0 100 2 -stepsize 0.5
sh cat short.txt.spk
