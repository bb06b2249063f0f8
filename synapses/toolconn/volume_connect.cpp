// volume_connect: connects every projection inside the source volumes to
// every segment inside the destination volumes (optionally placed relative
// to each projection), each pair with a given probability.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/library.h"
#include "kernel/projection.h"
#include "kernel/random.h"
#include "kernel/wildcard.h"
#include "shell/builtins.h"
#include "shell/shell.h"
#include "synapses/toolconn/toolconn.h"

namespace {

// The list operations of the simconn library, reached through the registry.
using CheckObjectFn = object_type* (*)(Projection*, object_type*);
using AddConnectionFn = Connection* (*)(Projection*, Element*, object_type*, ConnectionCreateFunc);
using NamedObjectFn = object_type* (*)(const char*);

// Bounds are inclusive for both shapes: a box from cx - rx to cx + rx holds its faces, and an
// ellipsoid holds points whose scaled distance is exactly 1. *degenerate is written only when set,
// so the caller must clear it first.
bool Holds(const volume_mask_type& m, float x, float y, float z, bool* degenerate) {
  if (m.box) {
    return m.cx - m.rx <= x && x <= m.cx + m.rx && m.cy - m.ry <= y && y <= m.cy + m.ry && m.cz - m.rz <= z &&
           z <= m.cz + m.rz;
  }
  // Guards the divisions below. A negative semi-axis also counts as degenerate, since it is less
  // than the limit.
  if (static_cast<double>(m.rx) < 1e-60 || static_cast<double>(m.ry) < 1e-60 || static_cast<double>(m.rz) < 1e-60) {
    *degenerate = true;
    return false;
  }
  double dx = (x - m.cx) / static_cast<double>(m.rx);
  double dy = (y - m.cy) / static_cast<double>(m.ry);
  double dz = (z - m.cz) / static_cast<double>(m.rz);
  return dx * dx + dy * dy + dz * dz <= 1.0;
}

// The last record that holds the point decides; a degenerate ellipsoid ends
// the scan with the answer outside.
int WithinVolume(volume_mask_type* masks, int count, float x, float y, float z) {
  // An empty list places no restriction, so every point is inside. This has to come before the
  // null test, which would answer outside.
  if (count == 0) return 1;
  if (!masks) return 0;
  for (int i = count - 1; i >= 0; --i) {
    bool degenerate = false;
    // Scanning from the end lets later records override earlier ones. With type 1 radius 10
    // followed by type -1 radius 2, both at the origin, the point (1,0,0) meets the second record
    // first and is excluded; (5,0,0) misses it (25/4 > 1), falls in the first (25/100) and is
    // selected.
    if (Holds(masks[i], x, y, z, &degenerate)) return masks[i].type == 1 ? 1 : 0;
    if (degenerate) return 0;
  }
  return 0;
}

void Usage(const char* command) {
  std::printf("usage: %s src_path [to] dst_path [[with] connection_object]\n", command);
  std::printf("       [-rel] [-box]\n");
  std::printf("       nsrc_masks type cx cy cz rx ry rz ...\n");
  std::printf("       ndst_masks type cx cy cz rx ry rz ...\n");
  std::printf("       [probability of connection]\n");
  std::printf("The default mode is to use an ellipse centered at cx,cy,cz\n");
  std::printf("and with axes rx,ry,rz\n");
}

// Gives null both when the object has no CREATE function and when the action is flagged as a
// script, because a script entry cannot be called through this pointer type.
ConnectionCreateFunc CreateFunction(object_type* object) {
  int script = 0;
  void* f = GetActionFunc(object, CREATE, &script, nullptr);
  return f && !script ? reinterpret_cast<ConnectionCreateFunc>(f) : nullptr;
}

}  // namespace

volume_mask_type* GetVolMaskFromArgv(int* count, int* index, int argc, char** argv, int box) {
  long n = 0;
  long available = 0;
  if (*index >= 0 && *index < argc) {
    n = std::strtol(argv[*index], nullptr, 10);
    available = argc - *index - 1;
  }
  *count = static_cast<int>(n);
  // Dividing the words left by 7 avoids the overflow that n * 7 could cause with a huge count.
  // With 15 words after the count, 15 / 7 allows 2 groups, so a count of 3 is refused. *count has
  // already been overwritten at this point, even on failure.
  if (*index < 0 || *index >= argc || n < 0 || n > available / 7) {
    ReportError("bad region specification\nformat: n +-1 cx1 cy1 cz1 rx1 ry1 rz1 ... +-1 cxn cyn czn rxn ryn rzn\n");
    return nullptr;
  }
  // calloc may return null for a size of zero, which callers would take as a failure; the extra
  // record rules that out.
  auto* masks = static_cast<volume_mask_type*>(std::calloc(static_cast<size_t>(n) + 1, sizeof(volume_mask_type)));
  if (!masks) {
    ReportError("out of memory\n");
    return nullptr;
  }
  int w = *index + 1;
  for (long k = 0; k < n; ++k, w += 7) {
    volume_mask_type& m = masks[k];
    m.type = static_cast<short>(std::strtol(argv[w], nullptr, 10));
    m.box = static_cast<short>(box);
    m.cx = Atof(argv[w + 1]);
    m.cy = Atof(argv[w + 2]);
    m.cz = Atof(argv[w + 3]);
    m.rx = Atof(argv[w + 4]);
    m.ry = Atof(argv[w + 5]);
    m.rz = Atof(argv[w + 6]);
  }
  *index = w;
  return masks;
}

int IsElementWithinVolume(Element* e, volume_mask_type* masks, int count) {
  if (count == 0) return 1;
  return e ? WithinVolume(masks, count, e->x, e->y, e->z) : 0;
}

// Moves the point into the frame of (x, y, z) instead of moving the masks: an element at x 5 seen
// from a projection at x 3 is tested at 2. The same mask array thus serves every projection.
int IsElementWithinVolumeRel(Element* e, volume_mask_type* masks, int count, float x, float y, float z) {
  if (count == 0) return 1;
  return e ? WithinVolume(masks, count, e->x - x, e->y - y, e->z - z) : 0;
}

void do_volume_connect(int argc, char** argv) {
  if (argc - 1 < 3) {
    Usage(argv[0]);
    return;
  }
  int i = 1;
  const char* src_path = argv[i++];
  if (!std::strcmp(argv[i], "to")) ++i;
  if (i >= argc) {
    Usage(argv[0]);
    return;
  }
  const char* dst_path = argv[i++];
  if (i < argc && !std::strcmp(argv[i], "with")) ++i;
  if (i >= argc) {
    Usage(argv[0]);
    return;
  }
  const char* object_name = argv[i++];
  bool relative = false;
  int box = 0;
  // The flags are looked for in this order only, -rel and then -box, directly before the source
  // mask count.
  if (i < argc && !std::strcmp(argv[i], "-rel")) {
    relative = true;
    ++i;
  }
  if (i < argc && !std::strcmp(argv[i], "-box")) {
    box = 1;
    ++i;
  }
  int nsrc = 0;
  int ndst = 0;
  volume_mask_type* src_masks = GetVolMaskFromArgv(&nsrc, &i, argc, argv, box);
  if (!src_masks) return;
  volume_mask_type* dst_masks = GetVolMaskFromArgv(&ndst, &i, argc, argv, box);
  if (!dst_masks) {
    std::free(src_masks);
    return;
  }
  float probability = i < argc ? Atof(argv[i]) : 1.0f;
  // Common exit once both arrays exist. The returns above it run before that and must free by hand
  // whatever they hold.
  auto finish = [&]() {
    std::free(src_masks);
    std::free(dst_masks);
    OK();
  };

  // The simconn operations are looked up by name at run time, so all three must be found before
  // any connection work starts.
  auto named = LibraryFunction<NamedObjectFn>("NamedConnectionObject");
  auto check = LibraryFunction<CheckObjectFn>("CheckConnectionObject");
  auto add = LibraryFunction<AddConnectionFn>("AddConnection");
  if (!named || !check || !add) {
    ReportError("%s: the connection-list operations (simconn library) are missing\n", argv[0]);
    finish();
    return;
  }
  object_type* object = named(object_name);
  if (!object) {
    finish();
    return;
  }
  ConnectionCreateFunc create = CreateFunction(object);
  ElementList* sources = WildcardGetElement(src_path, 0);
  ElementList* destinations = WildcardGetElement(dst_path, 0);
  int projection_class = ClassID("projection");
  int segment_class = ClassID("segment");
  bool stopped = false;
  for (int s = 0; sources && s < sources->count && !stopped; ++s) {
    Element* e = sources->elements[s];
    // The class test must come first: the static_cast below does no checking of its own.
    if (!CheckClass(e, projection_class) || !IsElementWithinVolume(e, src_masks, nsrc)) continue;
    auto* p = static_cast<Projection*>(e);
    // Runs only for projections inside the source volumes. A refusal ends the whole command, but
    // connections already made for earlier projections stay.
    if (!check(p, object)) {
      ReportError("must define a connection object\n");
      stopped = true;
      break;
    }
    for (int d = 0; destinations && d < destinations->count; ++d) {
      Element* t = destinations->elements[d];
      if (!CheckClass(t, segment_class)) continue;
      int inside = relative ? IsElementWithinVolumeRel(t, dst_masks, ndst, p->x, p->y, p->z)
                            : IsElementWithinVolume(t, dst_masks, ndst);
      if (!inside) continue;
      // At 1 or more the test short-circuits and draws no random number. Otherwise each pair
      // inside the volumes takes its own draw: with 0.3, a draw of 0.25 connects and one of 0.4
      // does not.
      if (probability >= 1.0f || probability >= Q_RNG()) {
        if (!add(p, t, object, create)) {
          // The first path is copied into a string before Pathname is called again, so the message
          // does not depend on the first result surviving the second call.
          std::string from = Pathname(p);
          std::printf("unable to make connection from '%s' to '%s'\n", from.c_str(), Pathname(t));
        }
      }
    }
    if (IsSilent() <= 1) {
      std::printf(".");
      std::fflush(stdout);
    }
  }
  if (!stopped) std::printf("\n");
  FreeElementList(sources);
  FreeElementList(destinations);
  finish();
}
