// Shared set-up of the compartment benchmarks: start the kernel with its
// libraries, build models with the same command functions scripts use, and
// time `step` runs in compartment-steps per second of CPU time.
#pragma once

#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

#include "kernel/copy.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "tables/olf/olf.h"

namespace bench {

// Runs one command function on its words, argv[0] being the command name.
template <class F>
inline void Run(F f, std::initializer_list<std::string> words) {
  std::vector<std::string> w(words);
  std::vector<char*> argv;
  for (auto& s : w) argv.push_back(s.data());
  argv.push_back(nullptr);
  f(static_cast<int>(w.size()), argv.data());
}

inline void Start() {
  SetSilent(2);
  HashInit();
  SimStartup();
  LOAD_LIBRARIES();
}

// A parameter as setfield text, with all its digits: std::to_string's six
// decimals would turn the SI values of a micron-sized compartment (F, S)
// into 0.
inline std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

inline double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Squid-axon Na and K channels (6.3 degrees C rates, SI units) on `compt`,
// with maximal conductances gna and gk (S).
inline void AddSquidChannels(const std::string& compt, double gna, double gk) {
  std::string na = compt + "/Na", k = compt + "/K";
  Run(do_create, {"create", "hh_channel", na});
  Run(do_set, {"setfield", na, "Ek", "0.05", "Gbar", Num(gna), "Xpower", "3", "Ypower", "1",
               "X_alpha_FORM", "3", "X_alpha_A", "-1e5", "X_alpha_B", "-0.01", "X_alpha_V0", "-0.04",
               "X_beta_FORM", "1", "X_beta_A", "4e3", "X_beta_B", "-0.018", "X_beta_V0", "-0.065",
               "Y_alpha_FORM", "1", "Y_alpha_A", "70", "Y_alpha_B", "-0.02", "Y_alpha_V0", "-0.065",
               "Y_beta_FORM", "2", "Y_beta_A", "1e3", "Y_beta_B", "-0.01", "Y_beta_V0", "-0.035"});
  Run(do_create, {"create", "hh_channel", k});
  Run(do_set, {"setfield", k, "Ek", "-0.077", "Gbar", Num(gk), "Xpower", "4", "Ypower", "0",
               "X_alpha_FORM", "3", "X_alpha_A", "-1e4", "X_alpha_B", "-0.01", "X_alpha_V0", "-0.055",
               "X_beta_FORM", "1", "X_beta_A", "125", "X_beta_B", "-0.08", "X_beta_V0", "-0.065"});
  for (const std::string& c : {na, k}) {
    Run(do_add_msg, {"addmsg", compt, c, "VOLTAGE", "Vm"});
    Run(do_add_msg, {"addmsg", c, compt, "CHANNEL", "Gk", "Ek"});
  }
}

// The same squid-axon channels as tabchannels: one pair made by setupalpha
// (3000 divisions over -0.1..0.05 V) under /library, copied into each
// compartment so that all share its tables, as cell models do.
inline void AddSquidTabChannels(const std::string& compt, double gna, double gk) {
  static bool made = false;
  if (!made) {
    made = true;
    Run(do_create, {"create", "neutral", "/library"});
    Run(do_create, {"create", "tabchannel", "/library/Na"});
    Run(do_set, {"setfield", "/library/Na", "Ek", "0.05", "Xpower", "3", "Ypower", "1"});
    Run(SetupAlpha, {"setupalpha", "/library/Na", "X", "-4000", "-1e5", "-1", "0.04", "-0.01", "4000", "0", "0",
                     "0.065", "0.018"});
    Run(SetupAlpha, {"setupalpha", "/library/Na", "Y", "70", "0", "0", "0.065", "0.02", "1000", "0", "1", "0.035",
                     "-0.01"});
    Run(do_create, {"create", "tabchannel", "/library/K"});
    Run(do_set, {"setfield", "/library/K", "Ek", "-0.077", "Xpower", "4"});
    Run(SetupAlpha, {"setupalpha", "/library/K", "X", "-550", "-1e4", "-1", "0.055", "-0.01", "125", "0", "0",
                     "0.065", "0.08"});
  }
  std::string na = compt + "/Na", k = compt + "/K";
  Run(do_copy, {"copy", "/library/Na", na});
  Run(do_set, {"setfield", na, "Gbar", Num(gna)});
  Run(do_copy, {"copy", "/library/K", k});
  Run(do_set, {"setfield", k, "Gbar", Num(gk)});
  for (const std::string& c : {na, k}) {
    Run(do_add_msg, {"addmsg", compt, c, "VOLTAGE", "Vm"});
    Run(do_add_msg, {"addmsg", c, compt, "CHANNEL", "Gk", "Ek"});
  }
}

// An unbranched cable of n compartments under `root`, named `prefix`0,
// `prefix`1, ..., 1 mm long and 1 um across (RM 4 ohm m^2, RA 1 ohm m, CM 0.01 F/m^2), 0.1 nA into the first;
// with hh, squid-axon channels (gNa 1200 S/m^2, gK 360 S/m^2) in every one
// and the leak reversal that makes -65 mV the resting potential.
enum class Channels { NONE, HH, TAB };

inline void BuildCable(int n, Channels channels, const std::string& root = "/cable",
                       const std::string& prefix = "c") {
  const bool hh = channels != Channels::NONE;
  const double pi = 3.14159265358979;
  const double len = 1e-3 / n, dia = 1e-6, area = pi * dia * len;  // m, m, m^2
  const std::string rm = Num(4.0 / area);
  const std::string ra = Num(1.0 * len / (pi * dia * dia / 4));
  const std::string cm = Num(0.01 * area);
  const std::string em = hh ? "-0.054387" : "-0.065";
  Run(do_create, {"create", "neutral", root});
  for (int i = 0; i < n; ++i) {
    std::string c = root + "/" + prefix + std::to_string(i);
    Run(do_create, {"create", "compartment", c});
    Run(do_set, {"setfield", c, "Rm", rm, "Ra", ra, "Cm", cm, "Em", em, "initVm", "-0.065"});
    if (i > 0) {
      std::string p = root + "/" + prefix + std::to_string(i - 1);
      Run(do_add_msg, {"addmsg", p, c, "AXIAL", "Vm"});
      Run(do_add_msg, {"addmsg", c, p, "RAXIAL", "Ra", "Vm"});
    }
    if (channels == Channels::HH) AddSquidChannels(c, 1200.0 * area, 360.0 * area);
    if (channels == Channels::TAB) AddSquidTabChannels(c, 1200.0 * area, 360.0 * area);
  }
  Run(do_set, {"setfield", root + "/" + prefix + "0", "inject", "1e-10"});
}

inline void BuildCable(int n, bool hh, const std::string& root = "/cable", const std::string& prefix = "c") {
  BuildCable(n, hh ? Channels::HH : Channels::NONE, root, prefix);
}

// Compartments first, then the channels they feed.
inline void Schedule(const std::string& membranes, const std::string& channels, double dt) {
  Run(do_set_clock, {"setclock", "0", Num(dt)});
  Run(do_add_schedule, {"addtask", "Simulate", membranes, "-action", "PROCESS"});
  Run(do_add_schedule, {"addtask", "Simulate", channels, "-action", "PROCESS"});
  Run(do_reset, {"reset"});
}

// Steps the model and prints its rate.
inline void Time(const char* label, int ncompartments, int nsteps) {
  double t0 = CpuSeconds();
  Run(do_simulate, {"step", std::to_string(nsteps)});
  double s = CpuSeconds() - t0;
  double rate = s > 0 ? static_cast<double>(ncompartments) * nsteps / s : 0.0;
  std::printf("%-34s %10d steps %8.3f s %12.3g compartment-steps/s\n", label, nsteps, s, rate);
}

}  // namespace bench
