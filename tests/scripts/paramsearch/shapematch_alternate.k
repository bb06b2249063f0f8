// korvale
// shapematch -alternate and -start. ref: 2000 samples 1e-4 s apart at -0.07
// with pulses of 0.03 on samples 500-504 and 1200-1204. stretched: the same
// values 1.5e-4 s apart; shifted: stretched plus 0.01. Stretching every
// stretch between pulses onto its partner maps reference time t onto 1.5 t,
// so the interpolated traces agree: 0 for stretched and a constant
// difference of 0.01 (RMS 0.01) for shifted. Without -alternate the sample
// times differ. early: ref with 1 added to samples 0-99, RMS
// sqrt(100 / 2000) = 0.2236067977 against ref, 0 from -start 0.02 on. A
// file holding only a header line has no samples. Then the refusals.
int i
float v
openfile ref.txt w
openfile stretched.txt w
openfile shifted.txt w
openfile early.txt w
writefile stretched.txt "time voltage"
for (i = 0; i < 2000; i = i + 1)
  v = -0.07
  if ((i >= 500 && i <= 504) || (i >= 1200 && i <= 1204))
    v = 0.03
  end
  writefile ref.txt {i * 1e-4} {v}
  writefile stretched.txt {i * 1.5e-4} {v}
  writefile shifted.txt {i * 1.5e-4} {v + 0.01}
  if (i < 100)
    writefile early.txt {i * 1e-4} {v + 1}
  else
    writefile early.txt {i * 1e-4} {v}
  end
end
closefile ref.txt
closefile stretched.txt
closefile shifted.txt
closefile early.txt
openfile header.txt w
writefile header.txt "time voltage"
closefile header.txt
echo {shapematch ref.txt stretched.txt -alternate}
echo {shapematch ref.txt shifted.txt -alternate}
echo {shapematch ref.txt early.txt}
echo {shapematch ref.txt early.txt -start 0.02}
echo {shapematch ref.txt header.txt}
echo {shapematch ref.txt stretched.txt}
echo {shapematch ref.txt stretched.txt -start -1}
echo {shapematch ref.txt stretched.txt -absdev -alternate}
echo {shapematch ref.txt stretched.txt -alternate -stepsize 0}
