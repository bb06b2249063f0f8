// A branched active cell read by readcell (a spherical soma and a binary
// tree of dendrites) with Na, Kdr, KA, CaL feeding a Ca_concen, a
// calcium-gated KCa and an h channel in every compartment, under the Hines
// solver in the compiled chanmodes: 1 s of simulated time at 20 us, for
// 1,000 and 5,000 compartments.
#include <cstdio>
#include <string>

#include "bench/hines_bench.h"
#include "celltools/tools/tools.h"
#include "kernel/fields.h"
#include "kernel/schedule.h"
#include "shell/symtab.h"
#include "tables/olf/olf_struct.h"

namespace {

using bench::Run;

// Builds the argument vector of a setupalpha command and calls it directly. The pointers are taken
// only once all the words are in place, since a growing vector would move the strings and leave
// earlier pointers dangling. The closing null is not counted in argc.
void Gate(const char* chan, const char* gate, std::initializer_list<std::string> rates) {
  std::vector<std::string> words{"setupalpha", chan, gate};
  words.insert(words.end(), rates);
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  SetupAlpha(static_cast<int>(words.size()), argv.data());
}

// Creates the channel that the Gate calls after it fill, so it must come first. A power of 0
// leaves a gate out, which is why Kdr, CaL and h get rates for X alone.
void Tab(const char* path, const char* Ek, const char* xp, const char* yp) {
  Run(do_create, {"create", "tabchannel", path});
  Run(do_set, {"setfield", path, "Ek", Ek, "Xpower", xp, "Ypower", yp});
}

void MakeLibrary() {
  Run(do_create, {"create", "neutral", "/library"});
  Run(do_create, {"create", "compartment", "/library/compartment"});
  // Squid-type Na and K rates (1/s, V), shifted for the others.
  Tab("/library/Na", "0.05", "3", "1");
  // The ten numbers are two sets of A, B, C, D, F, for the opening and then the closing rate, each
  // (A + B*V) / (C + exp((V + D) / F)). At V = -0.065 the closing rate here is 4000 / exp(0) =
  // 4000 per second.
  Gate("/library/Na", "X", {"-4000", "-1e5", "-1", "0.04", "-0.01", "4000", "0", "0", "0.065", "0.018"});
  Gate("/library/Na", "Y", {"70", "0", "0", "0.065", "0.02", "1000", "0", "1", "0.035", "-0.01"});
  Tab("/library/Kdr", "-0.077", "4", "0");
  Gate("/library/Kdr", "X", {"-550", "-1e4", "-1", "0.055", "-0.01", "125", "0", "0", "0.065", "0.08"});
  Tab("/library/KA", "-0.08", "4", "1");
  Gate("/library/KA", "X", {"-1100", "-2e4", "-1", "0.05", "-0.01", "250", "0", "0", "0.06", "0.08"});
  Gate("/library/KA", "Y", {"35", "0", "0", "0.07", "0.02", "500", "0", "1", "0.04", "-0.01"});
  Tab("/library/CaL", "0.13", "2", "0");
  Gate("/library/CaL", "X", {"-2000", "-1e5", "-1", "0.02", "-0.01", "2000", "0", "0", "0.045", "0.018"});
  Run(do_addfield, {"addfield", "/library/CaL", "addmsg1"});
  // The message is kept as text: source, destination, type and value. Its paths are relative, so a
  // channel in a compartment names the Ca_conc beside it. For KCa below the direction is reversed,
  // from Ca_conc to the channel.
  Run(do_set, {"setfield", "/library/CaL", "addmsg1", ". ../Ca_conc I_Ca Ik"});
  Tab("/library/h", "-0.03", "1", "0");
  // Both rates are 5 per second at -0.08 V, so the gate is half open there with a time constant of
  // 0.1 s, and it opens further as V falls.
  Gate("/library/h", "X", {"5", "0", "0", "0.08", "0.01", "5", "0", "0", "0.08", "-0.01"});
  Run(do_create, {"create", "Ca_concen", "/library/Ca_conc"});
  Run(do_set, {"setfield", "/library/Ca_conc", "tau", "0.01", "Ca_base", "5e-5", "B", "1e9"});
  // KCa: a Z gate on the calcium concentration (mM), 100 divisions to 0.01.
  Run(do_create, {"create", "tabchannel", "/library/KCa"});
  Run(do_set, {"setfield", "/library/KCa", "Ek", "-0.08", "Zpower", "1", "Z_conc", "1"});
  Run(do_call_element, {"call", "/library/KCa", "TABCREATE", "Z", "100", "0", "0.01"});
  // The tables are filled in place through the element, so TABCREATE has to come first. Its 100
  // divisions make 101 entries, hence the loop up to and including 100.
  tab_channel_type* kca = static_cast<tab_channel_type*>(GetElement("/library/KCa"));
  for (int r = 0; r <= 100; ++r) {
    const double c = 1e-4 * r;
    kca->Z_A->table[r] = 500 * c / (c + 2e-3);
    // Z_B holds the sum of the opening and closing rates, not the closing rate alone. At c = 2e-3
    // (r = 20) the opening rate is 250 and the sum 300, so the gate settles at 250 / 300, about
    // 0.83.
    kca->Z_B->table[r] = kca->Z_A->table[r] + 50;
  }
  Run(do_addfield, {"addfield", "/library/KCa", "addmsg1"});
  Run(do_set, {"setfield", "/library/KCa", "addmsg1", "../Ca_conc . CONCEN Ca"});
}

std::string WriteCellFile(int n) {
  const std::string path = "bench_hines_active_cell.p";
  FILE* f = std::fopen(path.c_str(), "w");
  // Pairs of a channel name and its density; the names must match elements made in MakeLibrary.
  const char* chans = "Na 1200 Kdr 360 KA 50 CaL 10 Ca_conc -1e9 KCa 20 h 1";
  std::fprintf(f, "// generated: soma and a binary tree of %d dendrites\n*relative\n*spherical\n", n - 1);
  std::fprintf(f, "c0 none 0 0 20 20 %s\n*cylindrical\n", chans);
  // The parent (i - 1) / 2 has a lower number, so it is already in the file: c1 and c2 hang on c0,
  // c3 and c4 on c1. The diameter tapers with i, from about 4 at c1 to 2 at c1000.
  for (int i = 1; i < n; ++i)
    std::fprintf(f, "c%d c%d %d %d 20 %.2f %s\n", i, (i - 1) / 2, i % 2 ? 3 : -3, (i / 2) % 2 ? 2 : -2,
                 4.0 / (1.0 + i / 1000.0), chans);
  std::fclose(f);
  return path;
}

}  // namespace

int main() {
  bench::Start();
  MakeLibrary();
  for (const char* g : {"RM", "RA", "CM", "EREST_ACT"}) CreateScriptFloat(g);
  // The passive constants are in SI units and are set before readcell builds the cell.
  SetScriptDouble("RM", 4.0);
  SetScriptDouble("RA", 1.0);
  SetScriptDouble("CM", 0.01);
  SetScriptDouble("EREST_ACT", -0.065);
  for (int n : {1000, 5000}) {
    const std::string file = WriteCellFile(n);
    Run(do_read_cell, {"readcell", file, "/cell"});
    std::remove(file.c_str());
    Run(do_set, {"setfield", "/cell/c0", "inject", "2e-10"});
    // The same cell is solved in both modes: old tasks are cleared before each run and the solver
    // element is deleted after it, so that the next mode can set up its own. 50,000 steps of 2e-5
    // make the 1 s.
    for (int mode : {2, 4}) {
      Run(do_clear_schedule, {"deletetasks"});
      bench::Solve("/cell", mode, 2e-5);
      const std::string label = "active cell " + std::to_string(n) + ", chanmode " + std::to_string(mode) + ", 1 s";
      bench::Time(label.c_str(), n, 50000);
      Run(do_delete_element, {"delete", "/cell/solve"});
    }
    Run(do_delete_element, {"delete", "/cell"});
  }
  return 0;
}
