// The memory an HH compartment costs, on each path: the HH cable of
// cable3.k (squid Na and K in every compartment) on the element path and
// under hsolve, against its NEURON twin (nrn_cable3.py, sections of 1,000
// segments). A compartment's bytes are the difference in the process's
// peak resident memory between cables of 101,000 and of 1,000
// compartments, over the 100,000 more; everything a run holds counts, its
// set-up's passing peaks too. Goal: at most NEURON's on every path. It also
// prints what the compartment's own records and messages take, the part
// no index, schedule or solver array adds to.
#include "bench/side_by_side.h"
#include "compartments/hh/hh_struct.h"
#include "compartments/segment/segment_struct.h"
#include "kernel/msg.h"
#include "kernel/pool.h"
#include "tables/olf/olf_struct.h"

namespace {

constexpr int kSmall = 1000, kLarge = 101000, kSteps = 10;

// Peak KB of one run, or -1.
long Peak(const std::vector<std::string>& argv, const std::string& dir) {
  side::Result r = side::RunProgram(argv, dir);
  if (!r.ok || r.peak_kb <= 0) {
    std::printf("cable memory: a run failed:\n%s\n", r.out.c_str());
    return -1;
  }
  return r.peak_kb;
}

// What a compartment's records and messages take by themselves: its three
// element records as the record pool cuts them, and its six messages (Vm to
// each channel, each channel's Gk and Ek back, AXIAL and RAXIAL to and from
// its neighbour) with their slots. Every path holds at least this much; the
// rest is indices, the schedule and the solver.
size_t RecordBytes(size_t size) {
  const size_t align = alignof(std::max_align_t);
  return size <= kMaxPooledRecord ? (size + align - 1) / align * align : size;
}
size_t OwnBytes(size_t channel_record) {
  const size_t msgs = 3 * (sizeof(Msg) + sizeof(Slot)) + 3 * (sizeof(Msg) + 2 * sizeof(Slot));
  return RecordBytes(sizeof(compartment_type)) + 2 * RecordBytes(channel_record) + msgs;
}

double BytesPerCompartment(long small_kb, long large_kb) {
  if (small_kb < 0 || large_kb < 0) return -1;
  return 1024.0 * static_cast<double>(large_kb - small_kb) / (kLarge - kSmall);
}

}  // namespace

int main() {
  const std::string peers = side::PeersDir();
  const std::string model = peers + "/cable3.k";
  if (!side::fs::exists(model)) {
    std::printf("cable memory: %s not found, skipped\n", model.c_str());
    return 0;
  }
  side::Scratch scratch;
  const std::string dir = scratch.dir.string();
  const bool neuron = side::PythonHas("neuron");
  double nrn = -1;
  if (neuron) {
    auto run = [&](int n) {
      return Peak({"/usr/bin/python3", peers + "/nrn_cable3.py", "3", std::to_string(n), std::to_string(kSteps),
                   "0.025", std::to_string(n), "chunk1k"},
                  dir);
    };
    nrn = BytesPerCompartment(run(kSmall), run(kLarge));
    std::printf("  %-44s %8.0f bytes\n", "NEURON, hh mechanism", nrn);
  } else {
    std::printf("cable memory: NEURON is not installed, its twin is skipped\n");
  }
  struct Path {
    const char* what;
    int kind;  // 0 hh_channel, 1 tabchannel
    int mode;  // -1 the element path, else the chanmode
  } paths[] = {
      {"element path, hh_channel", 0, -1}, {"element path, tabchannel", 1, -1}, {"hsolve chanmode 0, hh_channel", 0, 0},
      {"hsolve chanmode 1, tabchannel", 1, 1}, {"hsolve chanmode 2, tabchannel", 1, 2},
      {"hsolve chanmode 3, tabchannel", 1, 3}, {"hsolve chanmode 4, tabchannel", 1, 4},
  };
  std::printf("  records and messages alone: %zu bytes (hh_channel), %zu bytes (tabchannel)\n",
              OwnBytes(sizeof(hh_channel_type)), OwnBytes(sizeof(tab_channel_type)));
  side::PrintLoad("before");
  for (const Path& p : paths) {
    auto run = [&](int n) {
      return Peak(side::KorvaleArgs({model, std::to_string(n), std::to_string(kSteps), "1", std::to_string(p.kind),
                                     std::to_string(p.mode)}),
                  dir);
    };
    const double bytes = BytesPerCompartment(run(kSmall), run(kLarge));
    if (bytes < 0) return 1;
    // What the indices (path hash, child index), the schedule and the
    // solver add to the records and messages.
    const double beyond = bytes - static_cast<double>(OwnBytes(p.kind == 0 ? sizeof(hh_channel_type)
                                                                           : sizeof(tab_channel_type)));
    if (nrn > 0) {
      const std::string what = std::string("korvale / NEURON bytes, ") + p.what;
      side::Report(what.c_str(), bytes / nrn, 1.0);
      std::printf("  %-44s %8.0f bytes, %4.0f beyond records and messages\n", p.what, bytes, beyond);
    } else {
      std::printf("  %-44s %8.0f bytes per compartment, %4.0f beyond records and messages\n", p.what, bytes, beyond);
    }
  }
  side::PrintLoad("after");
  return 0;
}
