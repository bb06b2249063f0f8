// korvale
// useclock stores the clock in the element's five clock bits. 33 does not fit
// and is refused, so the element stays on clock 5 (period 2, no report from
// check); were it cut to its low bits it would land on clock 1 (unset, period
// 0 < dt) and check would report it. On clock 6 (unset) check reports the
// period 0 as shorter than dt 1.
setclock 5 2
create neutral /a
useclock /a 5
useclock /a 33
check
useclock /a 6
check
