// One synchan with 10^4 synapses, each driven at 20 Hz, for 1 s of
// simulated time at dt 0.1 ms (about 2 x 10^5 spikes), once with the same
// delay on every synapse (5 ms) and once with delays drawn uniformly from
// 0 to 20 ms. Reported in spike events per second of CPU time:
//   model: 10^4 randomspike sources and the channel stepped by the schedule;
//   queue: the same spike trains handed straight to the channel (EVENT,
//          then PROCESS each step), so only queuing and delivery are timed.
#include <random>

#include "bench/compartment_bench.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"

namespace {

constexpr int kSynapses = 10000;
constexpr double kRate = 20.0;  // 1/s per synapse
constexpr double kDt = 1e-4;    // s
constexpr int kSteps = 10000;

void SetDelays(Synchan_type* c, bool random) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> u(0.0f, 20e-3f);
  for (int i = 0; i < c->nsynapses; ++i) c->synapse[i].delay = random ? u(gen) : 5e-3f;
}

void Model(bool random) {
  if (GetElement("/net")) bench::Run(do_delete_element, {"delete", "/net"});
  bench::Run(do_create, {"create", "neutral", "/net"});
  bench::Run(do_create, {"create", "synchan", "/net/s"});
  bench::Run(do_set, {"setfield", "/net/s", "tau1", "1e-3", "tau2", "3e-3", "gmax", "1e-9"});
  Element* s = GetElement("/net/s");
  bench::Run(do_create, {"create", "neutral", "/net/src"});
  Element* parent = GetElement("/net/src");
  for (int i = 0; i < kSynapses; ++i) {
    Element* r = Create("randomspike", "r", parent, nullptr, i);
    static_cast<Randomspike_type*>(r)->rate = static_cast<float>(kRate);
    static_cast<Randomspike_type*>(r)->realrate = static_cast<float>(kRate);
    AddMsg(r, s, SPIKE, 0, nullptr);
  }
  SetDelays(static_cast<Synchan_type*>(s), random);
  bench::Run(do_clear_schedule, {"deletetasks"});
  bench::Run(do_set_clock, {"setclock", "0", std::to_string(kDt)});
  bench::Run(do_add_schedule, {"addtask", "Simulate", "/net/s", "-action", "INIT"});
  bench::Run(do_add_schedule, {"addtask", "Simulate", "/net/src/r[]", "-action", "PROCESS"});
  bench::Run(do_add_schedule, {"addtask", "Simulate", "/net/s", "-action", "PROCESS"});
  bench::Run(do_reset, {"reset"});
  double cpu = 0.0;
  long events = 0;
  for (int k = 0; k < kSteps; ++k) {
    double t0 = bench::CpuSeconds();
    bench::Run(do_simulate, {"step"});
    cpu += bench::CpuSeconds() - t0;
    for (Element* r = parent->child; r; r = r->next)
      if (static_cast<Randomspike_type*>(r)->state > 0.5f) ++events;
  }
  std::printf("synchan model, %-15s %8ld events %8.3f s %12.3g events/s\n", random ? "random delays" : "uniform delays",
              events, cpu, cpu > 0 ? events / cpu : 0.0);
}

void Queue(bool random) {
  if (GetElement("/q")) bench::Run(do_delete_element, {"delete", "/q"});
  bench::Run(do_create, {"create", "neutral", "/q"});
  bench::Run(do_create, {"create", "synchan", "/q/s"});
  bench::Run(do_set, {"setfield", "/q/s", "tau1", "1e-3", "tau2", "3e-3", "gmax", "1e-9"});
  bench::Run(do_create, {"create", "spikegen", "/q/g"});
  auto* s = static_cast<Synchan_type*>(GetElement("/q/s"));
  Element* g = GetElement("/q/g");
  std::vector<Msg*> msgs;
  for (int i = 0; i < kSynapses; ++i) msgs.push_back(AddMsg(g, s, SPIKE, 0, nullptr));
  SetDelays(s, random);
  // The spike trains: Bernoulli per step at rate dt.
  std::mt19937 gen(11);
  std::bernoulli_distribution fire(kRate * kDt);
  std::vector<std::vector<int>> spikes(kSteps);
  long events = 0;
  for (int k = 0; k < kSteps; ++k)
    for (int i = 0; i < kSynapses; ++i)
      if (fire(gen)) {
        spikes[static_cast<size_t>(k)].push_back(i);
        ++events;
      }
  bench::Run(do_set_clock, {"setclock", "0", std::to_string(kDt)});
  Action reset{const_cast<char*>("RESET"), RESET, nullptr, 0, nullptr, nullptr};
  Action init{const_cast<char*>("INIT"), INIT, nullptr, 0, nullptr, nullptr};
  Action process{const_cast<char*>("PROCESS"), PROCESS, nullptr, 0, nullptr, nullptr};
  simulation_time = 0.0;
  Synchan(s, &reset);
  double t0 = bench::CpuSeconds();
  for (int k = 0; k < kSteps; ++k) {
    for (int i : spikes[static_cast<size_t>(k)]) CallEventAction(g, msgs[static_cast<size_t>(i)]);
    Synchan(s, &init);
    Synchan(s, &process);
    simulation_time += kDt;
  }
  double cpu = bench::CpuSeconds() - t0;
  std::printf("synchan queue, %-15s %8ld events %8.3f s %12.3g events/s (pool %d nodes)\n",
              random ? "random delays" : "uniform delays", events, cpu, cpu > 0 ? events / cpu : 0.0,
              s->event_buffer_size);
}

}  // namespace

int main() {
  bench::Start();
  for (bool random : {false, true}) Queue(random);
  for (bool random : {false, true}) Model(random);
  return 0;
}
