// Reading a generated cell parameter file of 5,000 compartments (a
// spherical soma and a binary tree of dendrites), each given six channel
// types by density, then RESET: CPU seconds of each and heap bytes per
// compartment (the file's 5,000 compartments with their 30,000 channels
// and messages).
#include <malloc.h>

#include <cstdio>
#include <string>

#include "bench/compartment_bench.h"
#include "celltools/tools/tools.h"
#include "kernel/schedule.h"
#include "shell/symtab.h"

namespace {

constexpr int kCompartments = 5000;

// The names created under /library are the words the cell file puts before each density (Na, K,
// hhNa, vdep, syn, leak), so a channel renamed or added here must be changed in WriteCellFile too.
void MakeLibrary() {
  using bench::Run;
  Run(do_create, {"create", "neutral", "/library"});
  Run(do_create, {"create", "compartment", "/library/compartment"});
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
  Run(do_create, {"create", "hh_channel", "/library/hhNa"});
  // The rates are those of the tabchannel Na in another form: its X alpha numerator, -4000 - 1e5
  // V, equals -1e5 (V + 0.04), hence A = -1e5 and V0 = -0.04 here.
  Run(do_set, {"setfield", "/library/hhNa", "Ek", "0.05", "Xpower", "3", "Ypower", "1", "X_alpha_FORM", "3",
               "X_alpha_A", "-1e5", "X_alpha_B", "-0.01", "X_alpha_V0", "-0.04", "X_beta_FORM", "1", "X_beta_A",
               "4e3", "X_beta_B", "-0.018", "X_beta_V0", "-0.065", "Y_alpha_FORM", "1", "Y_alpha_A", "70",
               "Y_alpha_B", "-0.02", "Y_alpha_V0", "-0.065", "Y_beta_FORM", "2", "Y_beta_A", "1e3", "Y_beta_B",
               "-0.01", "Y_beta_V0", "-0.035"});
  Run(do_create, {"create", "vdep_channel", "/library/vdep"});
  Run(do_create, {"create", "channelC2", "/library/syn"});
  Run(do_set, {"setfield", "/library/syn", "tau1", "1e-3", "tau2", "3e-3", "Ek", "0"});
  Run(do_create, {"create", "leakage", "/library/leak"});
}

// The file, in microns: each dendrite 20 um long, hanging from compartment
// (i - 1) / 2, in relative coordinates.
std::string WriteCellFile() {
  const std::string path = "bench_readcell.p";
  FILE* f = std::fopen(path.c_str(), "w");
  std::fprintf(f, "// generated: soma and a binary tree of %d dendrites\n*relative\n*spherical\n", kCompartments - 1);
  // The soma comes first, as the root with parent none, and is the one line under *spherical;
  // *cylindrical then covers the dendrites that follow.
  std::fprintf(f, "c0 none 0 0 20 20 Na 1200 K 360 hhNa 100 vdep 1 syn 1 leak 1\n*cylindrical\n");
  // The parent index is always below i, so a parent's line precedes its children's. For i = 5 the
  // parent is c2, the offsets are 3, -2, 20 and the diameter is 4 / 1.005, printed as 3.98. Two
  // children of one parent get opposite signs in x.
  for (int i = 1; i < kCompartments; ++i)
    std::fprintf(f, "c%d c%d %d %d 20 %.2f Na 1200 K 360 hhNa 100 vdep 1 syn 1 leak 1\n", i, (i - 1) / 2,
                 i % 2 ? 3 : -3, (i / 2) % 2 ? 2 : -2, 4.0 / (1.0 + i / 1000.0));
  // Closing flushes the buffered text, so the file is complete before readcell opens it.
  std::fclose(f);
  return path;
}

}  // namespace

int main() {
  bench::Start();
  MakeLibrary();
  for (const char* g : {"RM", "RA", "CM", "EREST_ACT"}) CreateScriptFloat(g);
  SetScriptDouble("RM", 4.0);
  SetScriptDouble("RA", 1.0);
  SetScriptDouble("CM", 0.01);
  SetScriptDouble("EREST_ACT", -0.065);
  const std::string file = WriteCellFile();

  // Taken after the library and the file are made, so neither counts towards the cell's heap.
  const size_t heap0 = mallinfo2().uordblks;
  double t0 = bench::CpuSeconds();
  bench::Run(do_read_cell, {"readcell", file, "/cell"});
  double t1 = bench::CpuSeconds();
  // Read before the reset, so that memory the reset allocates stays out of the per-compartment
  // figure.
  const size_t heap1 = mallinfo2().uordblks;
  SimReset();
  double t2 = bench::CpuSeconds();
  std::remove(file.c_str());

  // The counts stay 0 when /cell does not exist; the heap line below then divides by 1 instead of
  // by zero.
  int compartments = 0, channels = 0, shells = 0, others = 0;
  if (Element* cell = GetElement("/cell")) traverse_cell(cell, compartments, channels, shells, others);
  std::printf("readcell of %d compartments (%d channels): %.3f s CPU\n", compartments, channels, t1 - t0);
  std::printf("reset of the cell: %.3f s CPU\n", t2 - t1);
  std::printf("heap per compartment (with its channels and messages): %.0f bytes\n",
              static_cast<double>(heap1 - heap0) / (compartments ? compartments : 1));
  return 0;
}
