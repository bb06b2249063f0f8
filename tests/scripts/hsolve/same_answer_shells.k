//korvale
// A cell with calcium shells gives the same answer solved (chanmodes 0 to 5,
// backward Euler and Crank-Nicolson) as element by element.
//
// The cell: one compartment (Rm 1e9 ohm, Cm 1e-11 F, Em as listed) with a
// calcium channel of constant conductance G = 1e-9 S (X infinity 1 from
// constant rates, X^1, Ek 0.1 V) whose current Ik flows INFLUX into the
// outer shell sh0 of a stack of 1 to 3 shells joined by DIFF messages. A
// taupump on sh0 (Ceq 5e-5 mM) has either a fixed time constant (T_A
// 5e-4, T_C 0.02, T_B 0, no VOLTAGE message: tau = T_C whatever the
// potential, also at exactly 0 V) or a voltage-dependent one (T_B 0.02 with
// a VOLTAGE message: tau = T_A exp(V/T_B) + T_C).
//
// 1. Steady state, worked by hand: V settles at (Em/Rm + G Ek)/(1/Rm + G)
//    = (Em + Ek)/2, the channel carries I = G (Ek - V), and every shell
//    settles where the pump balances the influx:
//    C = Ceq + tau I/(2 F vol0), F 96487 C/mol, vol0 the outer shell's
//    volume. After 2 s at dt 0.5 ms (more than 20 time constants of the
//    slowest case, three shells filling through the outer one's pump)
//    each run, every mode, must be within 1e-4 relative of it.
// 2. Transient: shells exchange ions across the sum of their thicknesses.
//    After 20 ms at dt 1e-5 s the solved outer and inner shells must match
//    the elements' within 0.6% relative: the elements couple the shells
//    explicitly by their previous values, an error of about k dt/2 with
//    k = 2 D/(thick vol/face) near 800/s, i.e. 0.4% (it shrinks with dt);
//    the solver's own backward Euler and Crank-Nicolson answers differ by
//    under 0.01%. A coupling off by one shell thickness differs by 8%.
// In chanmodes 2 to 5 the shells' values are read with HGET.
function model(path, nsh, em, vdep)
  create neutral {path}
  create compartment {path}/soma
  setfield {path}/soma Rm 1e9 Cm 1e-11 Em {em} initVm {em} len 10e-6 dia 10e-6
  create tabchannel {path}/soma/Ca
  setfield {path}/soma/Ca Ek 0.1 Gbar 1e-9 Xpower 1
  call {path}/soma/Ca TABCREATE X 1 -0.1 0.1
  setfield {path}/soma/Ca X_A->table[0] 1000 X_A->table[1] 1000 X_B->table[0] 1000 X_B->table[1] 1000
  addmsg {path}/soma {path}/soma/Ca VOLTAGE Vm
  addmsg {path}/soma/Ca {path}/soma CHANNEL Gk Ek
  int i
  for (i = 0; i < nsh; i = i + 1)
    create difshell {path}/soma/sh{i}
    setfield {path}/soma/sh{i} shape_mode 0 len 10e-6 dia {10e-6 - 1e-6 * i} thick 0.5e-6 D 2e-10 val 2 Ceq 5e-5
    if (i > 0)
      addmsg {path}/soma/sh{i} {path}/soma/sh{i - 1} DIFF_UP prev_C thick
      addmsg {path}/soma/sh{i - 1} {path}/soma/sh{i} DIFF_DOWN prev_C thick
    end
  end
  addmsg {path}/soma/Ca {path}/soma/sh0 INFLUX Ik
  create taupump {path}/soma/sh0/pump
  setfield {path}/soma/sh0/pump T_A 5e-4 T_C 0.02 T_B {vdep} T_V 0 Ceq 5e-5
  float vd = {vdep}
  if (vd != 0)
    addmsg {path}/soma {path}/soma/sh0/pump VOLTAGE Vm
  end
  addmsg {path}/soma/sh0/pump {path}/soma/sh0 TAUPUMP kP Ceq
end
// Runs the model in `mode` (-1: elements) for `time` seconds and leaves the
// outer and inner shells' concentrations in the globals outer and inner.
float outer
float inner
function run(mode, nsh, em, meth, vdep, time)
  model /m {nsh} {em} {vdep}
  if (mode >= 0)
    create hsolve /m/solve
    setfield /m/solve path /m/##[][TYPE=compartment] chanmode {mode}
    setmethod /m/solve {meth}
    call /m/solve SETUP
  end
  reset
  step {time} -time
  if (mode >= 2)
    call /m/solve HGET /m/soma/sh{nsh - 1}
    call /m/solve HGET /m/soma/sh0
  end
  outer = {getfield /m/soma/sh0 C}
  inner = {getfield /m/soma/sh{nsh - 1} C}
  delete /m
end
function off(x, ref)
  return {abs {({x} - {ref}) / {ref}}}
end
int mode
str nsh
str em
str meth
str vdep
float vol0
float tau
float v
float expect
str bad
// 1. Steady states.
setclock 0 5e-4
create neutral /g
model /g/m 1 -0.07 0
reset
vol0 = {getfield /g/m/soma/sh0 vol}
delete /g
foreach nsh (1 3)
  foreach vdep (0 0.02)
    foreach em (-0.07 0 0.02)
      v = ({em} + 0.1) / 2
      tau = 0.02
      if ({vdep} > 0.001)
        tau = 5e-4 * {exp {v / 0.02}} + 0.02
      end
      expect = 5e-5 + tau * 1e-9 * (0.1 - v) / (2 * 96487 * vol0)
      foreach meth (10 11)
        bad = ""
        for (mode = -1; mode <= 5; mode = mode + 1)
          run {mode} {nsh} {em} {meth} {vdep} 2
          if ({off {outer} {expect}} > 1e-4 || {off {inner} {expect}} > 1e-4)
            bad = {bad} @ " mode " @ {mode} @ " " @ {outer} @ " " @ {inner}
          end
        end
        echo steady shells {nsh} T_B {vdep} Em {em} method {meth}: {expect}{bad}
      end
    end
  end
end
// 2. Transients of shell stacks.
setclock 0 1e-5
float ref_outer
float ref_inner
foreach nsh (2 3)
  foreach vdep (0 0.02)
    run -1 {nsh} -0.07 10 {vdep} 0.02
    ref_outer = {outer}
    ref_inner = {inner}
    foreach meth (10 11)
      bad = ""
      for (mode = 0; mode <= 5; mode = mode + 1)
        run {mode} {nsh} -0.07 {meth} {vdep} 0.02
        if ({off {outer} {ref_outer}} > 6e-3 || {off {inner} {ref_inner}} > 6e-3)
          bad = {bad} @ " mode " @ {mode} @ " " @ {outer} @ " " @ {inner}
        end
      end
      echo transient shells {nsh} T_B {vdep} method {meth}:{bad} ok
    end
  end
end
