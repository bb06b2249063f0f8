// korvale
// KORVALE_SHARED_RUN_MIN: a whole number of 1 or more is taken silently;
// anything else is reported on standard error, once, and ignored, and the
// run goes on (each run echoes "ran" on standard output, which is thrown
// away here, so that only the reports show).
str v
foreach v ("1" "600" "abc" "0" "-3" "2x" "99999999999999999999")
  sh "KORVALE_SHARED_RUN_MIN='"{v}"' $KORVALE -nosimrc -batch -notty -silent 2 $TESTDIR/shared_run_setting_model.k 2>&1 >/dev/null | grep KORVALE_SHARED_RUN_MIN"
  sh "KORVALE_SHARED_RUN_MIN='"{v}"' $KORVALE -nosimrc -batch -notty -silent 2 $TESTDIR/shared_run_setting_model.k 2>/dev/null | grep -c ran"
end
