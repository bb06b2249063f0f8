// The 4000-cell HH network of the peers' net3.k (3200 excitatory and 800
// inhibitory squid-axon point cells, 2% random connectivity, dual-exponential
// synapses with a delay of 1 ms, dt 0.1 ms), built the same way in-process
// and stepped 0.2 s with its passes split by object type, so that each
// type's share of a cell's step can be read off: the INIT passes of the
// compartments, hh_channels and synchans, then the PROCESS passes of the
// hh_channels, the synchans (with the delivery of due spikes), the
// compartments and the spikegens (with the queueing of every spike they
// send). The split leaves the results as the usual schedule gives them: a
// pass reads only what the passes of the step before, or the ones before
// it in this step, wrote. Figures are CPU ns per cell-step, the best of a
// few rounds (the machine being shared).
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/compartment_bench.h"
#include "kernel/random.h"
#include "kernel/wildcard.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"

namespace {

constexpr int kExcitatory = 3200;
constexpr int kInhibitory = 800;
constexpr int kCells = kExcitatory + kInhibitory;
constexpr double kDt = 1e-4;  // s
constexpr int kSteps = 2000;  // 0.2 s

void BuildNetwork() {
  using bench::Run;
  Run(do_set_clock, {"setclock", "0", bench::Num(kDt)});
  Run(do_create, {"create", "neutral", "/lib3"});
  Run(do_create, {"create", "compartment", "/lib3/cell"});
  Run(do_set, {"setfield", "/lib3/cell", "Rm", "3.333333333e7", "Cm", "1e-10", "Em", "-0.054387", "initVm", "-0.065"});
  bench::AddSquidChannels("/lib3/cell", 1.2e-5, 3.6e-6);
  Run(do_create, {"create", "synchan", "/lib3/cell/exc"});
  Run(do_set, {"setfield", "/lib3/cell/exc", "Ek", "0", "tau1", "1e-3", "tau2", "5e-3", "gmax", "0.5e-9"});
  Run(do_create, {"create", "synchan", "/lib3/cell/inh"});
  Run(do_set, {"setfield", "/lib3/cell/inh", "Ek", "-0.08", "tau1", "1e-3", "tau2", "10e-3", "gmax", "3e-9"});
  for (const char* s : {"/lib3/cell/exc", "/lib3/cell/inh"}) {
    Run(do_add_msg, {"addmsg", "/lib3/cell", s, "VOLTAGE", "Vm"});
    Run(do_add_msg, {"addmsg", s, "/lib3/cell", "CHANNEL", "Gk", "Ek"});
  }
  Run(do_create, {"create", "spikegen", "/lib3/cell/spk"});
  Run(do_set, {"setfield", "/lib3/cell/spk", "thresh", "0", "abs_refract", "2e-3", "output_amp", "1"});
  Run(do_add_msg, {"addmsg", "/lib3/cell", "/lib3/cell/spk", "INPUT", "Vm"});
  Run(do_disable, {"disable", "/lib3"});
  Run(do_create, {"create", "neutral", "/net"});
  Run(do_copy, {"copy", "/lib3/cell", "/net/e[0]", "-repeat", std::to_string(kExcitatory)});
  Run(do_copy, {"copy", "/lib3/cell", "/net/i[0]", "-repeat", std::to_string(kInhibitory)});
  for (int j = 0; j < kCells; ++j) {
    const std::string cell = j < kExcitatory ? "/net/e[" + std::to_string(j) + "]"
                                             : "/net/i[" + std::to_string(j - kExcitatory) + "]";
    Run(do_set, {"setfield", cell, "inject", bench::Num((0.7 + 0.5 * (j % 97) / 97.0) * 1e-9)});
  }
  Run(do_srandom, {"randseed", "4711"});
  Run(do_planarconnect, {"planarconnect", "/net/e[]/spk", "/net/#[]/exc", "-sourcemask", "box", "-1", "-1", "1", "1",
                         "-destmask", "box", "-1", "-1", "1", "1", "-probability", "0.02"});
  Run(do_planarconnect, {"planarconnect", "/net/i[]/spk", "/net/#[]/inh", "-sourcemask", "box", "-1", "-1", "1", "1",
                         "-destmask", "box", "-1", "-1", "1", "1", "-probability", "0.02"});
  Run(SynDelay, {"syndelay", "/net/#[]/exc", "1e-3"});
  Run(SynDelay, {"syndelay", "/net/#[]/inh", "1e-3"});
}

struct Pass {
  const char* what;
  const char* path;
  const char* action;
  double seconds = 0.0;
  Task* task = nullptr;
};

Pass passes[] = {
    {"compartment INIT", "/net/##[TYPE=compartment]", "INIT"},
    {"hh_channel INIT", "/net/##[TYPE=hh_channel]", "INIT"},
    {"synchan INIT", "/net/##[TYPE=synchan]", "INIT"},
    {"hh_channel PROCESS", "/net/##[TYPE=hh_channel]", "PROCESS"},
    {"synchan PROCESS", "/net/##[TYPE=synchan]", "PROCESS"},
    {"compartment PROCESS", "/net/##[TYPE=compartment]", "PROCESS"},
    {"spikegen PROCESS", "/net/##[TYPE=spikegen]", "PROCESS"},
};

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Each pass's task runs through here: Simulate, timed.
int TimedPass(Task* task) {
  Pass* p = std::find_if(std::begin(passes), std::end(passes), [task](const Pass& q) { return q.task == task; });
  const double t0 = ThreadSeconds();
  const int r = Simulate(task);
  if (p != std::end(passes)) p->seconds += ThreadSeconds() - t0;
  return r;
}

long CountSpikes(ElementList* spikegens) {
  long n = 0;
  for (int i = 0; i < spikegens->count; ++i)
    if (static_cast<Spikegen_type*>(spikegens->elements[i])->state > 0.5f) ++n;
  return n;
}

}  // namespace

int main() {
  bench::Start();
  BuildNetwork();
  bench::Run(do_clear_schedule, {"deletetasks"});
  for (const Pass& p : passes) bench::Run(do_add_schedule, {"addtask", "Simulate", p.path, "-action", p.action});
  ElementList* spikegens = WildcardGetElement(const_cast<char*>("/net/##[TYPE=spikegen]"), 0);
  const int rounds = 3;
  std::vector<double> best(std::size(passes), 1e30);
  long spikes = 0;
  for (int r = 0; r < rounds; ++r) {
    bench::Run(do_reset, {"reset"});
    for (int k = 0; k < WorkingTasks(); ++k) {
      Task* t = GetWorkingTask(k);
      passes[k].task = t;
      passes[k].seconds = 0.0;
      t->function = TimedPass;
    }
    spikes = 0;
    for (int s = 0; s < kSteps; ++s) {
      bench::Run(do_simulate, {"step"});
      spikes += CountSpikes(spikegens);
    }
    for (size_t k = 0; k < std::size(passes); ++k) best[k] = std::min(best[k], passes[k].seconds);
  }
  const double cell_steps = static_cast<double>(kCells) * kSteps;
  double total = 0.0;
  std::printf("net3 in parts: %d cells, %d steps, %ld spikes; CPU ns per cell-step, best of %d rounds\n", kCells,
              kSteps, spikes, rounds);
  for (size_t k = 0; k < std::size(passes); ++k) {
    std::printf("  %-22s %7.1f\n", passes[k].what, best[k] / cell_steps * 1e9);
    total += best[k];
  }
  std::printf("  %-22s %7.1f\n", "all passes", total / cell_steps * 1e9);
  FreeElementList(spikegens);
  return 0;
}
