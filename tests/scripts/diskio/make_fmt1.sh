#!/bin/sh
# Writes an FMT1 file for the tests: make_fmt1.sh FILE COUNT TYPE NFLOATS
# gives the 80-byte label, start time 0, step 0.5, the claimed COUNT of
# variables and value TYPE, then NFLOATS float32 values 1, 2, 3, ... (the
# positions and frames the header claims, or fewer).
exec perl -e '
  my ($file, $n, $type, $floats) = @ARGV;
  open(my $f, ">", $file) or die;
  binmode $f;
  print $f pack("a80 f< f< l< l<", "FMT1", 0.0, 0.5, $n, $type);
  print $f pack("f<", $_) for 1 .. $floats;
  close $f;' "$@"
