#!/bin/sh
# Writes a classic netCDF file for the tests: make_netcdf.sh FILE KIND
# with one record dimension "t", a global attribute, and one float variable
# "v" over t holding 0, 1, 2, 3 (four records), except what KIND spoils:
#   sound      nothing
#   varname    the variable's name is 300 characters long
#   attname    the attribute's name is 300 characters long
#   records    the header claims 536870912 records
#   dims       the header claims 2147483647 dimensions
exec perl -e '
  my ($file, $kind) = @ARGV;
  sub name { my $n = shift; pack("N", length $n) . $n . ("\0" x ((4 - length($n) % 4) % 4)) }
  my $att = $kind eq "attname" ? "a" x 300 : "units";
  my $var = $kind eq "varname" ? "v" x 300 : "v";
  my $recs = $kind eq "records" ? 536870912 : 4;
  my $ndims = $kind eq "dims" ? 2147483647 : 1;
  my $head = "CDF\x01" . pack("N", $recs)
    . pack("NN", 10, $ndims) . name("t") . pack("N", 0)
    . pack("NN", 12, 1) . name($att) . pack("NN", 2, 2) . "mV\0\0"
    . pack("NN", 11, 1) . name($var) . pack("N", 1) . pack("N", 0) . pack("NN", 0, 0)
    . pack("N", 5) . pack("N", 4);
  my $begin = length($head) + 4;
  open(my $f, ">", $file) or die;
  binmode $f;
  print $f $head, pack("N", $begin), pack("f>4", 0, 1, 2, 3);
  close $f;' "$@"
