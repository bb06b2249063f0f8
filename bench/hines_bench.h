// Shared set-up of the Hines solver benchmarks: models built as the
// compartment benchmarks build them, then taken over by an hsolve element.
#pragma once

#include <cmath>
#include <string>

#include "bench/compartment_bench.h"
#include "kernel/integrate.h"

namespace bench {

// Puts the cell's compartments (cell/##[][TYPE=compartment]) under a solver
// cell/solve in the given chanmode; the channels keep their own task, run
// before the solver's. Crank-Nicolson when crank is set.
inline void Solve(const std::string& cell, int chanmode, double dt, bool crank = false) {
  const std::string solve = cell + "/solve";
  Run(do_set_clock, {"setclock", "0", Num(dt)});
  Run(do_create, {"create", "hsolve", solve});
  Run(do_set, {"setfield", solve, "path", cell + "/##[][TYPE=compartment]", "chanmode", std::to_string(chanmode)});
  if (crank) Run(do_set_method, {"setmethod", solve, "11"});
  Run(do_add_schedule, {"addtask", "Simulate", cell + "/##[CLASS=channel]", "-action", "PROCESS"});
  Run(do_add_schedule, {"addtask", "Simulate", cell + "/##[CLASS=hsolver]", "-action", "PROCESS"});
  Run(do_call_element, {"call", solve, "SETUP"});
  Run(do_reset, {"reset"});
}

// A binary tree of `levels` levels (2^levels - 1 compartments) that obeys
// the 3/2 power rule: the root is 16 um across and 32 um long, and each
// child's diameter is its parent's divided by 2^(2/3) and its length by
// 2^(1/3) (RM 4 ohm m^2, RA 1 ohm m, CM 0.01 F/m^2); 0.1 nA into the root.
inline int BuildTree(int levels) {
  const double pi = 3.14159265358979;
  Run(do_create, {"create", "neutral", "/tree"});
  int n = (1 << levels) - 1;
  for (int i = 0; i < n; ++i) {
    int level = 0;
    while ((2 << level) - 1 <= i) ++level;
    const double dia = 16e-6 / std::pow(2.0, 2.0 * level / 3.0);
    const double len = 32e-6 / std::pow(2.0, level / 3.0);
    const double area = pi * dia * len;
    std::string c = "/tree/c" + std::to_string(i);
    Run(do_create, {"create", "compartment", c});
    Run(do_set, {"setfield", c, "Rm", Num(4.0 / area), "Ra", Num(1.0 * len / (pi * dia * dia / 4)), "Cm",
                 Num(0.01 * area), "Em", "-0.065", "initVm", "-0.065"});
    if (i > 0) {
      std::string p = "/tree/c" + std::to_string((i - 1) / 2);
      Run(do_add_msg, {"addmsg", p, c, "AXIAL", "Vm"});
      Run(do_add_msg, {"addmsg", c, p, "RAXIAL", "Ra", "Vm"});
    }
  }
  Run(do_set, {"setfield", "/tree/c0", "inject", "1e-10"});
  return n;
}

}  // namespace bench
