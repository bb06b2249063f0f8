// korvale
// The script constants of library olf hold the values of its table of
// constants (instant bits, table indices, lookup and fill modes).
echo {INSTANTX} {INSTANTY} {INSTANTZ}
echo {VOLT_INDEX} {C1_INDEX} {C2_INDEX} {DOMAIN_INDEX}
echo {VOLT_C1_INDEX} {VOLT_C2_INDEX} {VOLT_DOMAIN_INDEX} {C1_C2_INDEX} {DOMAIN_C2_INDEX}
echo {NO_INTERP} {LIN_INTERP} {FIXED} {B_SPLINE_FILL} {C_SPLINE_FILL} {LINEAR_FILL}
