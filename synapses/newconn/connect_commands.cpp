// Network connection commands: planarconnect and volumeconnect connect every
// spike source inside a set of source regions to every synaptic channel
// inside a set of destination regions (optionally relative to the source),
// each pair with a probability; fileconnect connects the pairs a text file
// gives a weight to. A connection is one SPIKE message.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/library.h"
#include "kernel/random.h"
#include "kernel/wildcard.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sys/getopt.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"

namespace {

// Connects spike sources to synaptic channels by adding SPIKE messages. The two region commands
// share Connect, which parses masks and holes, expands both wildcard paths, and tests each
// qualifying source against the destinations by position and probability. The file command instead
// reads a number per pair and writes it, scaled, into the synapse record that the new message
// created. In both, the element lists belong to the command and are freed on the normal path and
// when an error is thrown.
bool CoordsWithinPlanarRegion(double x, double y, const extended_mask_type& r) {
  if (r.shape == 0) return r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2;
  // For an ellipse x1, y1 is the centre and x2, y2 the semi-axes: with centre 0, 0 and axes 2, 1
  // the point 1, 0.5 is inside, as 0.25 + 0.25 <= 1.
  double dx = (x - r.x1) / r.x2, dy = (y - r.y1) / r.y2;
  return dx * dx + dy * dy <= 1.0;
}

bool CoordsWithinVolumeRegion(double x, double y, double z, const extended_mask_type& r) {
  // Box limits are inclusive and are not sorted, so a box given with x1 greater than x2 holds no
  // point.
  if (r.shape == 0) return r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2 && r.z1 <= z && z <= r.z2;
  // An ellipsoid with a zero semi-axis holds nothing, which also keeps the divisions below from
  // dividing by zero.
  if (r.x2 == 0.0 || r.y2 == 0.0 || r.z2 == 0.0) return false;
  double dx = (x - r.x1) / r.x2, dy = (y - r.y1) / r.y2, dz = (z - r.z1) / r.z2;
  return dx * dx + dy * dy + dz * dz <= 1.0;
}

// Inside: held by at least one mask and by no hole.
bool WithinRegions(const std::vector<extended_mask_type>& regions, bool volume, double x, double y, double z) {
  bool inside = false;
  for (const extended_mask_type& r : regions) {
    bool holds = volume ? CoordsWithinVolumeRegion(x, y, z, r) : CoordsWithinPlanarRegion(x, y, r);
    if (!holds) continue;
    // A hole settles the answer even after a mask has matched, so the order of the options on the
    // command line does not matter.
    if (r.type == -1) return false;
    inside = true;
  }
  return inside;
}

// The typed word may be shortened: "b" matches "box" and "ell" matches "ellipse". An empty word
// matches anything, so it is taken as the first shape tested.
bool IsPrefixOf(const char* word, const char* full) { return std::strncmp(full, word, std::strlen(word)) == 0; }

void Connect(int argc, char** argv, bool volume) {
  const char* usage =
      volume ? "source-path dest-path -relative -sourcemask {box,ellipsoid} x1 y1 z1 x2 y2 z2 -sourcehole "
               "{box,ellipsoid} x1 y1 z1 x2 y2 z2 -destmask {box,ellipsoid} x1 y1 z1 x2 y2 z2 -desthole "
               "{box,ellipsoid} x1 y1 z1 x2 y2 z2 -probability p"
             : "source-path dest-path -relative -sourcemask {box,ellipse} x1 y1 x2 y2 -sourcehole {box,ellipse} "
               "x1 y1 x2 y2 -destmask {box,ellipse} x1 y1 x2 y2 -desthole {box,ellipse} x1 y1 x2 y2 -probability p";
  initopt(argc, argv, usage);
  std::vector<extended_mask_type> src_regions, dst_regions;
  // A bad shape word is reported only once the options have parsed and the
  // region counts have passed their check.
  bool bad_shape = false;
  bool relative = false;
  double probability = 1.0;
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    bool src = !std::strcmp(Q_optopt, "-sourcemask") || !std::strcmp(Q_optopt, "-sourcehole");
    bool dst = !std::strcmp(Q_optopt, "-destmask") || !std::strcmp(Q_optopt, "-desthole");
    if (src || dst) {
      // Zero initialisation leaves z1 and z2 at 0 for planar regions and shape at 0 for an unknown
      // word; the latter is never used, as the command stops before any region is tested.
      extended_mask_type r{};
      r.type = std::strstr(Q_optopt, "hole") ? -1 : 1;
      const char* shape = optargv[1];
      if (IsPrefixOf(shape, "box")) {
        r.shape = 0;
      } else if (IsPrefixOf(shape, volume ? "ellipsoid" : "ellipse")) {
        r.shape = volume ? 2 : 1;
      } else {
        bad_shape = true;
      }
      if (volume) {
        r.x1 = Atod(optargv[2]), r.y1 = Atod(optargv[3]), r.z1 = Atod(optargv[4]);
        r.x2 = Atod(optargv[5]), r.y2 = Atod(optargv[6]), r.z2 = Atod(optargv[7]);
      } else {
        r.x1 = Atod(optargv[2]), r.y1 = Atod(optargv[3]), r.x2 = Atod(optargv[4]), r.y2 = Atod(optargv[5]);
      }
      (src ? src_regions : dst_regions).push_back(r);
    } else if (!std::strcmp(Q_optopt, "-relative")) {
      relative = true;
    } else if (!std::strcmp(Q_optopt, "-probability")) {
      probability = Atod(optargv[1]);
    }
  }
  if (status != 0) {
    printoptusage(argc, argv);
    return;
  }
  if (src_regions.empty() || dst_regions.empty()) {
    ReportError("Must have at least one source and one destination mask\n");
    return;
  }
  if (bad_shape) {
    ReportError(volume ? "Only \"box\" and \"ellipsoid\" mask shapes allowed.\n"
                       : "Only \"box\" and \"ellipse\" mask shapes allowed.\n");
    return;
  }
  ElementList* sources = WildcardGetElement(optargv[1], 0);
  ElementList* dests = WildcardGetElement(optargv[2], 0);
  int spiking = ClassID("spiking"), synchannel = ClassID("synchannel");
  // Every qualifying source tests every destination: their classes are
  // looked up once.
  std::vector<char> channel(static_cast<size_t>(dests->count));
  // The flag is stored by destination index, so channel and dests->elements must keep the same
  // order.
  for (int j = 0; j < dests->count; ++j) channel[j] = CheckClass(dests->elements[j], synchannel) != 0;
  try {
    for (int i = 0; i < sources->count; ++i) {
      Element* s = sources->elements[i];
      // Sources of another class or outside the regions are passed over without a message, and the
      // class test spares them the region test.
      if (!CheckClass(s, spiking) || !WithinRegions(src_regions, volume, s->x, s->y, s->z)) continue;
      for (int j = 0; j < dests->count; ++j) {
        Element* d = dests->elements[j];
        if (!channel[j]) {
          // The report sits inside the source loop, so a wrong destination is reported again for
          // each qualifying source.
          ReportError("Destination element is not of class synchannel.\n");
          continue;
        }
        double x = d->x, y = d->y, z = d->z;
        // With -relative the destination masks apply to the offset from the source: a source at x
        // = 1 and a destination at x = 3 test x = 2.
        if (relative) x -= s->x, y -= s->y, z -= s->z;
        if (!WithinRegions(dst_regions, volume, x, y, z)) continue;
        // One draw per candidate unless p >= 1 (a p that is no number draws
        // and connects nothing).
        if (!(probability >= 1.0) && !(probability >= Q_RNG())) continue;
        AddMsg(s, d, SPIKE, 0, nullptr);
      }
      if (IsSilent() <= 1) {
        std::printf(".");
        std::fflush(stdout);
      }
    }
  } catch (...) {
    // Past the error limit the shell abandons the command; the lists go.
    FreeElementList(sources);
    FreeElementList(dests);
    throw;
  }
  if (IsSilent() <= 1) std::printf("\n");
  FreeElementList(sources);
  FreeElementList(dests);
  OK();
}

}  // namespace

Synapse_type* GetSynapseAddress(Synchan_type* channel, int i) { return SynapseAt(channel, i); }

void do_planarconnect(int argc, char** argv) { Connect(argc, argv, false); }
void do_volumeconnect(int argc, char** argv) { Connect(argc, argv, true); }

void do_fileconnect(int argc, char** argv) {
  initopt(argc, argv, "source-path dest-path file -wtscale w");
  double scale = 1.0;
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION)
    if (!std::strcmp(Q_optopt, "-wtscale")) scale = Atod(optargv[1]);
  if (status != 0) {
    printoptusage(argc, argv);
    return;
  }
  std::string srcpath = optargv[1], dstpath = optargv[2], file = optargv[3];
  ElementList* sources = WildcardGetElement(srcpath.c_str(), 0);
  ElementList* dests = WildcardGetElement(dstpath.c_str(), 0);
  FILE* f = std::fopen(file.c_str(), "r");
  // Every exit below has to call this once, since it releases both lists and closes the file if it
  // was opened.
  auto done = [&]() {
    FreeElementList(sources);
    FreeElementList(dests);
    if (f) std::fclose(f);
  };
  if (!f) {
    ReportError("%s failed to open file %s for reading\n", argv[0], file.c_str());
    done();
    return;
  }
  if (sources->count == 0) {
    ReportWarning("%s has zero elements on src path '%s'\n", argv[0], srcpath.c_str());
    done();
    return;
  }
  if (dests->count == 0) {
    ReportWarning("%s has zero elements on dest path '%s'\n", argv[0], dstpath.c_str());
    done();
    return;
  }
  int spiking = ClassID("spiking"), synchannel = ClassID("synchannel");
  int connections = 0;
  try {
    // The file is read destination by destination: with 3 sources and 2 channels, numbers 1 to 3
    // belong to the first channel and 4 to 6 to the second. Line breaks carry no meaning.
    for (int j = 0; j < dests->count; ++j) {
      Element* d = dests->elements[j];
      if (!CheckClass(d, synchannel)) {
        ReportError("Destination element is not of class synchannel.\n");
        // No numbers are read for this destination, so the next one continues at the current file
        // position.
        continue;
      }
      for (int i = 0; i < sources->count; ++i) {
        float number;
        // The number is read before the source's class is tested, so a source that is not spiking
        // still uses up its place. At the end of the file, or at text that is no number, the break
        // leaves just the inner loop.
        if (std::fscanf(f, "%f", &number) != 1) break;
        Element* s = sources->elements[i];
        if (!CheckClass(s, spiking)) continue;
        float weight = static_cast<float>(number * scale);
        // The negated test drops zero, negative and NaN weights alike. A number of 0.5 with a
        // scale of 2 gives 1.0 and connects.
        if (!(weight > 1e-20f)) continue;
        Msg* m = AddMsg(s, d, SPIKE, 0, nullptr);
        // Only the record the new message made is written, in channels that
        // keep records.
        const char* t = d->object ? d->object->type : "";
        bool records = t && (!std::strcmp(t, "Synchan_type") || !std::strcmp(t, "HebbSynchan_type") ||
                             !std::strcmp(t, "fac_synchan_type"));
        if (m && records) {
          auto* c = reinterpret_cast<Synchan_type*>(d);
          // A new synapse is expected in the last record, and comparing its message pointer proves
          // that it came from this call. Without a match no weight is written and the pair is not
          // counted.
          if (c->nsynapses > 0 && GetSynapseAddress(c, c->nsynapses - 1)->mi == m) {
            GetSynapseAddress(c, c->nsynapses - 1)->weight = weight;
            ++connections;
          }
        } else if (m) {
          // Channels without such records still get the message and are counted, but the weight
          // from the file is not stored.
          ++connections;
        }
      }
      if (IsSilent() <= 1) {
        std::printf(".");
        std::fflush(stdout);
      }
    }
  } catch (...) {
    done();
    throw;
  }
  if (IsSilent() <= 1) std::printf("\nNumber of connections = %d\n", connections);
  done();
}
