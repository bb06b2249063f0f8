// korvale
// Enzymes against their formulas; every input comes from a pool that has no
// messages and so holds its Cinit.
// 1. enzyme (type 0, vol 1, units 1, Dunits 1): with free enzyme E and
//    substrate S held, dES/dt = kf E S - (kb + kcat) ES is integrated by
//    exponential Euler, exact for constant inputs:
//      ES(t) = kf E S/(kb + kcat) (1 - exp(-(kb + kcat) t)).
//    kf 2, kb 0.5, kcat 1.5, E 0.1, S 2: ES(inf) = 0.2, and at t = 0.5
//    ES = 0.2 (1 - e^-1) = 0.1264241; product rate deltacat = kcat ES
//    times molecules per concentration (6.023e23): 1.142179e23;
//    kbprod = kb ES = 0.06321206; deltaenz = (kb + kcat) ES = 0.2528482.
// 2. The same enzyme with kb = kcat = 0 integrates by forward Euler:
//    ES grows by kf E S dt = 0.4 dt per step, 0.2 after 0.5.
// 3. mmenz: product = Vmax E S/(S + Km), Vmax 3, Km 0.5, E 0.2:
//    S 0.5 -> 0.3, S 1.5 -> 0.45; without SUBSTRATE: Vmax E = 0.6.
// 4. enzyme feedback on kcat with rateconst 2.7 (truncated to 2): sign -1,
//    form 0, pow 1, thresh 1, feedback conc 0.5 halves kcat; ES(inf) =
//    kf E S/(kb + kcat/2) = 0.4/1.25 = 0.32 (reached to 1e-7 after 20.5 time
//    units), deltacat = 0.75 ES 6.023e23 = 1.44552e23.
setclock 0 1e-3
addtask Simulate /##[CLASS=segment][CLASS!=concentration] -action PROCESS
addtask Simulate /##[CLASS=concentration] -action PROCESS
function pool(path, c)
  create rxnpool {path}
  setfield {path} vol 1 Dunits 1 units 1 len 1 radius 1 Cinit {c} type 0
end
function enz(path, kb, kcat)
  create enzyme {path}
  setfield {path} vol 1 Dunits 1 units 1 type 0 kf 2 kb {kb} kcat {kcat}
  addmsg /E {path} ENZ Conc
  addmsg /S {path} SUBSTRATE Conc
end
pool /E 0.1
pool /S 2
pool /E2 0.2
pool /S1 0.5
pool /S2 1.5
pool /F 0.5
enz /z 0.5 1.5
enz /z0 0 0
enz /zf 0.5 1.5
setfield /zf thresh 1 form 0 pow 1 sign -1
addmsg /F /zf FEEDBACK Conc 2.7
create mmenz /m1
setfield /m1 Vmax 3 Km 0.5
addmsg /E2 /m1 ENZ Conc
addmsg /S1 /m1 SUBSTRATE Conc
create mmenz /m2
setfield /m2 Vmax 3 Km 0.5
addmsg /E2 /m2 ENZ Conc
addmsg /S2 /m2 SUBSTRATE Conc
create mmenz /m3
setfield /m3 Vmax 3 Km 0.5
addmsg /E2 /m3 ENZ Conc
reset
step 500
echo ES {getfield /z complex_conc}
echo deltacat {getfield /z deltacat}
echo kbprod {getfield /z kbprod}
echo deltaenz {getfield /z deltaenz}
echo ES_euler {getfield /z0 complex_conc}
echo mmenz {getfield /m1 product} {getfield /m2 product} {getfield /m3 product}
step 20000
echo ES_fb {getfield /zf complex_conc} {getfield /zf feedback}
echo deltacat_fb {getfield /zf deltacat}
