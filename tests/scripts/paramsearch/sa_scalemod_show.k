// A per-parameter array held through a pointer shows entry by entry:
// TABCREATE sets every scalemod to 1; a multiplicative parameter with
// centre 2 and scalemod 2 stores ln(2/2 + 1) = ln 2 = 0.69314718056; an
// additive one keeps its scalemod, 0.5. Named alone the field reads as
// the pointer, "&" and a number, not as values.
create paramtableSA /sa
call /sa TABCREATE 3
initparamSA /sa 1 1 4 2 2 m
initparamSA /sa 2 0 1 0 0.5 a
showfield /sa scalemod[0] scalemod[1] scalemod[2]
echo {substring {getfield /sa scalemod} 0 0}
