// The connection-list commands: connect, region_connect, delete_connection,
// setconn, showconn, getconn and cstat.
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/fields.h"
#include "kernel/library.h"
#include "kernel/map.h"
#include "kernel/random.h"
#include "kernel/wildcard.h"
#include "shell/builtins.h"
#include "shell/interp.h"
#include "shell/shell.h"
#include "sys/getopt.h"
#include "synapses/simconn/simconn.h"

namespace {

// Implements the script commands that create, delete, set, show, read and summarise connections.
// Each command resolves its path arguments to elements, checks their class, and then works on a
// projection's record list, mostly through the operations in simconn.h. Selector splits a path
// from its connection selector, and ElementListHolder frees wildcard results on every return path.
// The connect commands settle the projection's record type before adding anything. cstat also uses
// the marker flags in the element tree, which it shares with whatever else sets them.
bool IsProjection(Element* e) { return e && CheckClass(e, ClassID("projection")); }
bool IsSegment(Element* e) { return e && CheckClass(e, ClassID("segment")); }

// A connection selector: path[:n], [:n-m], [:#], [:@path].
struct Selector {
  std::string path;
  // 0 means no selector was given, 1 a single index held in first, 2 the range first to last, 4
  // the target list. Selects accepts all records for the remaining values, and setconn uses 3 for
  // that.
  int mode = 0;
  int first = 0;
  int last = 0;
  ElementList* targets = nullptr;

  explicit Selector(const char* text) {
    // The parser takes writable text, so it gets a private copy. The path is read back from that
    // buffer afterwards, as the parser left it.
    std::vector<char> buffer(text, text + std::strlen(text) + 1);
    mode = ParseConnection(buffer.data(), &first, &last, &targets);
    path = buffer.data();
  }
  // The selector owns the target list, which is why copying is disabled: two copies would free the
  // same list.
  ~Selector() { FreeElementList(targets); }
  Selector(const Selector&) = delete;
  Selector& operator=(const Selector&) = delete;

  bool EmptyTargets() const { return mode == 4 && (!targets || targets->count == 0); }
  // Whether the record at index i of the list is selected (mode 1 is handled apart).
  bool Selects(Connection* c, int i) const {
    // Both ends of a range count, so first 1 and last 3 select indices 1, 2 and 3. Mode 1 would
    // reach the default and select everything, so callers must fetch that record with
    // GetConnection instead.
    switch (mode) {
      case 2:
        return i >= first && i <= last;
      case 4:
        return IsElementInList(c->target, targets) != 0;
      default:
        return true;
    }
  }
};

// Owns a wildcard result for the length of a scope. A null list counts as empty, but indexing does
// not check, so an index must stay below count().
struct ElementListHolder {
  ElementList* list;
  explicit ElementListHolder(ElementList* l) : list(l) {}
  ~ElementListHolder() { FreeElementList(list); }
  ElementListHolder(const ElementListHolder&) = delete;
  ElementListHolder& operator=(const ElementListHolder&) = delete;
  int count() const { return list ? list->count : 0; }
  Element* operator[](int i) const { return list->elements[i]; }
};

void PrintDot() {
  if (IsSilent() <= 1) {
    std::printf(".");
    // Without a newline the dot could sit in the output buffer, so it is flushed to show progress
    // at once.
    std::fflush(stdout);
  }
}

void EndDots() {
  if (IsSilent() <= 1) std::printf("\n");
}

void RegionUsage(const char* command) {
  std::printf("usage: %s src_path [to] dst_path [[with] connection_object]\n", command);
  std::printf("       [-rel]\n");
  std::printf("       nsrc_masks type xl yl xh yh ...\n");
  std::printf("       ndst_masks type xl yl xh yh ...\n");
  std::printf("       [probability of connection]\n");
}

// Tries each pair of a source projection inside the source masks and a segment inside the
// destination masks. A projection that already holds another record type ends the whole run, and
// connections made before that point stay.
void RegionConnect(const char* src_path, const char* dst_path, const char* object_name, mask_type* src_masks,
                   int nsrc, mask_type* dst_masks, int ndst, bool relative, float probability) {
  object_type* object = NamedConnectionObject(object_name);
  if (!object) return;
  ConnectionCreateFunc create = ConnectionCreateFunction(object);
  ElementListHolder sources(WildcardGetElement(src_path, 0));
  ElementListHolder destinations(WildcardGetElement(dst_path, 0));
  for (int i = 0; i < sources.count(); ++i) {
    Element* s = sources[i];
    if (!IsProjection(s) || !IsElementWithinRegion(s, src_masks, nsrc)) continue;
    auto* p = static_cast<Projection*>(s);
    if (!CheckConnectionObject(p, object)) {
      ReportError("must define a connection object\n");
      return;
    }
    for (int j = 0; j < destinations.count(); ++j) {
      Element* d = destinations[j];
      if (!IsSegment(d)) continue;
      // In relative mode the destination masks are tested against the projection's own x and y, so
      // the target region moves with each source.
      bool inside = relative ? IsElementWithinRegionRel(d, dst_masks, ndst, p->x, p->y)
                             : IsElementWithinRegion(d, dst_masks, ndst);
      if (!inside) continue;
      // At 1 or above no random number is drawn, so a full connection leaves the generator's
      // sequence alone. At 0.25 a pair is connected when its draw is 0.25 or less.
      if (probability >= 1.0f || probability >= Q_RNG()) {
        if (!AddConnection(p, d, object, create)) {
          // The first path is copied before Pathname runs again, so the message is right even if
          // both calls return the same buffer.
          std::string from = Pathname(p);
          std::printf("unable to make connection from '%s' to '%s'\n", from.c_str(), Pathname(d));
        }
      }
    }
    PrintDot();
  }
  EndDots();
}

}  // namespace

// ---- connect ------------------------------------------------------------------------------------

void do_add_connection(int argc, char** argv) {
  if (argc - 1 < 3) {
    std::printf("usage: %s projection [to] segment [[with] connection_object]\n", argv[0]);
    return;
  }
  const char* projection_path = argv[1];
  const char* segment_path = nullptr;
  const char* object_name = nullptr;
  bool with_skipped = false;
  // Filler words are dropped by position: "to" before the segment, and one "with" after it. For
  // "connect p to s with obj" this gives segment s and object obj; a second "with" would be taken
  // as the object name, and later words are ignored.
  for (int i = 2; i < argc; ++i) {
    if (!segment_path) {
      if (!std::strcmp(argv[i], "to")) continue;
      segment_path = argv[i];
    } else if (!object_name) {
      if (!with_skipped && !std::strcmp(argv[i], "with")) {
        with_skipped = true;
        continue;
      }
      object_name = argv[i];
    }
  }
  if (!segment_path) {
    ReportError("must specify source and destination pathnames\n");
    return;
  }
  Element* pe = GetElement(projection_path);
  if (!pe) {
    ReportError("cannot find projection %s\n", projection_path);
    return;
  }
  if (!IsProjection(pe)) {
    ReportError("'%s' is not a projection\n", projection_path);
    return;
  }
  Element* se = GetElement(segment_path);
  if (!se) {
    ReportError("cannot find segment %s\n", segment_path);
    return;
  }
  if (!IsSegment(se)) {
    ReportError("'%s' is not a segment\n", segment_path);
    return;
  }
  object_type* named = nullptr;
  // Without an object name, named stays null and CheckConnectionObject falls back to the type the
  // projection already has. A projection's first connection therefore needs a name.
  if (object_name && !(named = NamedConnectionObject(object_name))) return;
  auto* p = static_cast<Projection*>(pe);
  object_type* object = CheckConnectionObject(p, named);
  if (!object) {
    ReportError("must define a connection object\n");
    return;
  }
  if (Connection* c = AddConnection(p, se, object, ConnectionCreateFunction(object))) {
    // The new record is remembered through the element interface, hence the cast. A refused record
    // leaves the previous one remembered.
    SetRecentConnection(reinterpret_cast<Element*>(c));
  } else {
    std::string from = Pathname(p);
    std::printf("unable to make connection from '%s' to '%s'\n", from.c_str(), Pathname(se));
  }
  OK();
}

// ---- region_connect -----------------------------------------------------------------------------

void do_region_connect(int argc, char** argv) {
  if (argc - 1 < 3) {
    RegionUsage(argv[0]);
    return;
  }
  int i = 1;
  const char* src_path = argv[i++];
  // The argument check above guarantees that argv[2] exists, so this test needs no bound. Skipping
  // "to" can use up words, so the later steps check i again.
  if (!std::strcmp(argv[i], "to")) ++i;
  if (i >= argc) {
    RegionUsage(argv[0]);
    return;
  }
  const char* dst_path = argv[i++];
  if (i < argc && !std::strcmp(argv[i], "with")) ++i;
  if (i >= argc) {
    RegionUsage(argv[0]);
    return;
  }
  const char* object_name = argv[i++];
  bool relative = false;
  if (i < argc && !std::strcmp(argv[i], "-rel")) {
    relative = true;
    ++i;
  }
  int nsrc = 0;
  int ndst = 0;
  // Each call moves i past the masks it reads, so the source masks must be parsed before the
  // destination masks, and what remains is the probability. The caller owns both arrays and
  // releases them with free.
  mask_type* src_masks = GetMaskFromArgv(&nsrc, &i, argc, argv);
  if (!src_masks) return;
  mask_type* dst_masks = GetMaskFromArgv(&ndst, &i, argc, argv);
  if (!dst_masks) {
    std::free(src_masks);
    return;
  }
  // With no probability given, each pair inside the masks is connected.
  float probability = i < argc ? Atof(argv[i]) : 1.0f;
  RegionConnect(src_path, dst_path, object_name, src_masks, nsrc, dst_masks, ndst, relative, probability);
  std::free(src_masks);
  std::free(dst_masks);
  OK();
}

// ---- delete_connection --------------------------------------------------------------------------

void do_delete_connection(int argc, char** argv) {
  if (!parse_plain(argc, argv, "projection-element segment-element")) return;
  Element* pe = GetElement(optargv[1]);
  Element* se = GetElement(optargv[2]);
  if (pe && se && IsProjection(pe)) {
    auto* p = static_cast<Projection*>(pe);
    // Only the first match is removed, which is the newest record aimed at the segment. With three
    // parallel connections the command has to be run three times to clear them.
    if (Connection* c = FindConnectionToSegment(p, se)) {
      if (DeleteConnection(p, c))
        OK();
      else
        std::printf("unable to delete connection\n");
      return;
    }
  }
  std::string from = Pathname(pe);
  std::printf("cant find connection from '%s' to '%s'\n", from.c_str(), Pathname(se));
}

// ---- setconn ------------------------------------------------------------------------------------

void do_setconn(int argc, char** argv) {
  if (!parse_plain(argc, argv, "[path[:connection]] field value ...")) return;
  // The words are copied because optargv is shared by the commands, and a SET function called
  // below could cause it to be filled again.
  std::vector<std::string> words(optargv, optargv + optargc);
  std::string command = words[0];
  size_t pairs = 1;
  std::string path_text = ".";
  // The command name is counted here, so an even count means a path is present. "setconn weight 2"
  // has three words and uses the working element, while "setconn /p weight 2" has four and uses
  // /p.
  if (words.size() % 2 == 0) {
    path_text = words[1];
    pairs = 2;
  }
  Selector sel(path_text.c_str());
  if (sel.EmptyTargets()) {
    InvalidPath(command.c_str(), path_text.c_str());
    std::printf("empty connection target path specification\n");
    return;
  }
  // A plain path addresses all of the projection's records.
  if (sel.mode == 0) sel.mode = 3;
  ElementListHolder list(WildcardGetElement(sel.path.c_str(), 0));
  if (list.count() == 0) {
    InvalidPath(command.c_str(), sel.path.c_str());
    return;
  }
  // Fields form the outer loop and projections the inner one. An error returns at once, so values
  // already stored in earlier projections or for earlier fields remain.
  for (size_t w = pairs; w < words.size(); w += 2) {
    const char* field = words[w].c_str();
    if (w + 1 >= words.size()) {
      TraceScript();
      std::printf("missing a value for field '%s'\n", field);
      return;
    }
    const char* value = words[w + 1].c_str();
    for (int k = 0; k < list.count(); ++k) {
      Element* e = list[k];
      if (!IsProjection(e)) {
        ReportError("'%s' is not a projection.\nMust specify a projection to set connections\n", Pathname(e));
        return;
      }
      auto* p = static_cast<Projection*>(e);
      object_type* object = p->connection_object;
      if (!object) {
        ReportError("invalid connection\n");
        return;
      }
      // The projection's own object type may take the value for its records.
      int script = 0;
      void* setf = GetActionFunc(e->object, SET, &script, nullptr);
      if (setf && !script) {
        auto set_record = reinterpret_cast<ActionFunc>(setf);
        char* pair[3] = {const_cast<char*>(field), const_cast<char*>(value), nullptr};
        // The SET function receives one field and value per call, as a two-word argument list
        // ended by null.
        Action set = {const_cast<char*>("SET"), SET, nullptr, 2, pair, nullptr};
        int last = 0;
        bool called = false;
        if (sel.mode == 1) {
          Connection* c = GetConnection(p, sel.first);
          if (!c) {
            ReportError("could not find connection %d on '%s'\n", sel.first, Pathname(p));
            return;
          }
          last = set_record(reinterpret_cast<Element*>(c), &set);
          called = true;
        } else {
          int i = 0;
          for (Connection* c = p->connection; c; c = c->next, ++i) {
            if (!sel.Selects(c, i)) continue;
            last = set_record(reinterpret_cast<Element*>(c), &set);
            called = true;
            // Outside target mode a 0 result stops the walk at that record. In target mode the
            // walk goes on, so the result of the last selected record decides.
            if (sel.mode != 4 && last == 0) break;
          }
        }
        // A nonzero result means the function took the value. A 0 result, or no record selected,
        // falls through to the direct store below, which covers the whole selection again.
        if (called && last != 0) continue;
      }
      FieldInfo info{};
      // The offset comes from the connection type's field table and is the same for all records of
      // the projection, so it is computed once and added to each record's address.
      int offset = CalculateOffset(object->type, field, &info);
      if (offset < 0) {
        ReportError("%s: could find field '%s'\n", command.c_str(), field);
        return;
      }
      if (sel.mode == 1) {
        Connection* c = GetConnection(p, sel.first);
        if (!c) {
          ReportError("could not find connection %d on '%s'\n", sel.first, Pathname(p));
          return;
        }
        PutValue(reinterpret_cast<char*>(c) + offset, &info, value);
      } else {
        int i = 0;
        for (Connection* c = p->connection; c; c = c->next, ++i)
          if (sel.Selects(c, i)) PutValue(reinterpret_cast<char*>(c) + offset, &info, value);
      }
    }
  }
  OK();
}

// ---- showconn -----------------------------------------------------------------------------------

void do_showconn(int argc, char** argv) {
  if (!parse_plain(argc, argv, "[path[:connections]] [field] ...")) return;
  std::vector<std::string> words(optargv, optargv + optargc);
  // With no arguments the working element's path stands in for the missing word.
  std::string first_word = words.size() > 1 ? words[1] : std::string(Pathname(WorkingElement()));
  Selector sel(first_word.c_str());
  if (sel.EmptyTargets()) {
    std::printf("empty connection target path specification\n");
    return;
  }
  ElementListHolder list(WildcardGetElement(sel.path.c_str(), 0));
  std::vector<Element*> elements;
  size_t fields_from = 2;
  // When the first word matches no element it is read as a field name instead. "showconn weight"
  // then shows weight for the working element, with fields starting at word 1 rather than 2.
  if (list.count() == 0) {
    elements.push_back(WorkingElement());
    fields_from = 1;
  } else {
    for (int k = 0; k < list.count(); ++k) elements.push_back(list[k]);
  }
  for (Element* e : elements) {
    // Target selection prints a "from" heading for each record instead, so the element heading is
    // left out.
    if (sel.mode != 4) std::printf("\n[ %s ]\n", Pathname(e));
    for (size_t w = fields_from; w < words.size(); ++w) {
      const char* field = words[w].c_str();
      if (!IsProjection(e)) {
        ReportError("'%s' is not a projection.\nMust specify a projection to show connections\n", Pathname(e));
        break;
      }
      auto* p = static_cast<Projection*>(e);
      if (!p->connection_object) {
        ReportError("invalid connection\n");
        break;
      }
      // A missing index ends the fields of this element only; the outer loop goes on to the next
      // element.
      if (sel.mode == 1) {
        Connection* c = GetConnection(p, sel.first);
        if (!c) {
          ReportError("unable to find connection %d on '%s'\n", sel.first, Pathname(p));
          break;
        }
        ShowConnectionField(p, c, field);
        continue;
      }
      int i = 0;
      for (Connection* c = p->connection; c; c = c->next, ++i) {
        if (!sel.Selects(c, i)) continue;
        if (sel.mode == 4) std::printf("\nfrom [ %s ]\n", Pathname(p));
        ShowConnectionField(p, c, field);
      }
    }
  }
}

// ---- getconn ------------------------------------------------------------------------------------

char* do_getconn(int argc, char** argv) {
  if (!parse_plain(argc, argv, "path:connection field")) return nullptr;
  Selector sel(optargv[1]);
  std::string field = optargv[2];
  // The command returns one string, so the selector must come down to one record. A bare path is
  // refused here, and so are several targets further on.
  if (sel.mode == 0) {
    ReportError("Must give a connection specification\n");
    return nullptr;
  }
  if (sel.mode == 4) {
    if (sel.EmptyTargets()) {
      ReportError("empty connection target path specification\n");
      return nullptr;
    }
    if (sel.targets->count > 1) {
      ReportError("cannot get multiple fields\n");
      return nullptr;
    }
  }
  Element* e = GetElement(sel.path.c_str());
  if (!e) {
    ReportError("could not find '%s'\n", sel.path.c_str());
    return nullptr;
  }
  if (!IsProjection(e)) {
    ReportError("'%s' is not a projection.\n", sel.path.c_str());
    return nullptr;
  }
  auto* p = static_cast<Projection*>(e);
  if (!p->connection_object) {
    ReportError("invalid connection from '%s'\n", sel.path.c_str());
    return nullptr;
  }
  Connection* c = nullptr;
  switch (sel.mode) {
    case 1:
      c = GetConnection(p, sel.first);
      if (!c) {
        ReportError("unable to find connection %d on '%s'\n", sel.first, sel.path.c_str());
        return nullptr;
      }
      break;
    case 4:
      // If several connections reach the target, the newest one is read. If none does, the result
      // is null without a message.
      c = FindConnectionToSegment(p, sel.targets->elements[0]);
      if (!c) return nullptr;
      break;
    // Ranges and the whole list are refused even when they would cover a single record.
    default:
      ReportError("cannot get multiple fields\n");
      return nullptr;
  }
  return GetConnectionField(p, c, field.c_str());
}

// ---- cstat --------------------------------------------------------------------------------------

namespace {

// Axis-aligned bounds, one lo and hi per coordinate. Set must come before Widen, or the zero
// defaults count as a point: Set at x 5 and Widen at x 2 give 2 to 5, while Widen alone at x 5
// gives 0 to 5.
struct Box {
  float lo[3] = {0, 0, 0};
  float hi[3] = {0, 0, 0};
  void Set(const Element* e) {
    const float v[3] = {e->x, e->y, e->z};
    for (int k = 0; k < 3; ++k) lo[k] = hi[k] = v[k];
  }
  void Widen(const Element* e) {
    const float v[3] = {e->x, e->y, e->z};
    for (int k = 0; k < 3; ++k) {
      if (v[k] < lo[k]) lo[k] = v[k];
      if (v[k] > hi[k]) hi[k] = v[k];
    }
  }
};

}  // namespace

// Returns the number of matching connections and prints a report unless -count is given. The
// option may stand anywhere; the first other word is the source path and the last of any further
// words is the destination path.
int ConnectionStatus(int argc, char** argv) {
  bool print = true;
  const char* src_path = nullptr;
  const char* dst_path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-count"))
      print = false;
    else if (!src_path)
      src_path = argv[i];
    else
      dst_path = argv[i];
  }
  if (!src_path) {
    std::printf("usage: %s [-count] [srcpath] [dstpath]\n", argv[0]);
    return 0;
  }
  ElementListHolder sources(WildcardGetElement(src_path, 1));
  if (sources.count() == 0) {
    ReportError("invalid srcpath '%s'\n", src_path);
    return 0;
  }
  ElementListHolder destinations(dst_path ? WildcardGetElement(dst_path, 1) : nullptr);
  if (dst_path && destinations.count() == 0) {
    ReportError("invalid dstpath '%s'\n", dst_path);
    return 0;
  }
  // Destinations are counted through marker flags, so marks left from earlier use must go first.
  // Marking a target twice changes nothing, so five connections onto two segments count as two
  // destinations. The marks are still set on return.
  ClearMarkers(RootElement());
  int nsources = 0;
  int nconnections = 0;
  // Summed in double so that adding many float weights loses less precision.
  double total = 0.0;
  float wmin = 0, wmax = 0, dmin = 0, dmax = 0;
  Box src_box, dst_box;
  for (int i = 0; i < sources.count(); ++i) {
    Element* s = sources[i];
    if (!IsProjection(s)) continue;
    if (nsources == 0)
      src_box.Set(s);
    else
      src_box.Widen(s);
    int counted = 0;
    for (Connection* c = static_cast<Projection*>(s)->connection; c; c = c->next) {
      if (dst_path && !IsElementInList(c->target, destinations.list)) continue;
      if (c->target) c->target->flags = static_cast<short>(c->target->flags | ELEMENT_MARKER);
      // The first counted record seeds the ranges. Starting from the zero defaults would report a
      // minimum of 0 for weights of 2 and 3.
      if (nconnections == 0) {
        wmin = wmax = c->weight;
        dmin = dmax = c->delay;
        if (c->target) dst_box.Set(c->target);
      } else {
        if (c->weight < wmin) wmin = c->weight;
        if (c->weight > wmax) wmax = c->weight;
        if (c->delay < dmin) dmin = c->delay;
        if (c->delay > dmax) dmax = c->delay;
        if (c->target) dst_box.Widen(c->target);
      }
      total += c->weight;
      ++nconnections;
      ++counted;
    }
    // A projection counts as a source only if at least one of its records passed the destination
    // filter.
    if (counted > 0) ++nsources;
  }
  int ndestinations = CountMarkers(RootElement());
  if (print) {
    std::printf("\nStatus of connections from '%s'", src_path);
    if (dst_path) std::printf(" to '%s'", dst_path);
    std::printf("\n-------------------------------------------------------\n");
    std::printf("%d source(s)\n", nsources);
    std::printf("%d destination(s)\n", ndestinations);
    std::printf("%d connections\n", nconnections);
    // With no connections the ranges and boxes hold no measured values, so they are not printed.
    if (nconnections > 0) {
      std::printf("bounding src region = ( %g , %g , %g ) ( %g , %g , %g )\n", src_box.lo[0], src_box.lo[1],
                  src_box.lo[2], src_box.hi[0], src_box.hi[1], src_box.hi[2]);
      std::printf("bounding dst region = ( %g , %g , %g ) ( %g , %g , %g )\n", dst_box.lo[0], dst_box.lo[1],
                  dst_box.lo[2], dst_box.hi[0], dst_box.hi[1], dst_box.hi[2]);
      std::printf("weight range   = ( %g to %g)\n", wmin, wmax);
      std::printf("total weight   = ( %g )\n", total);
      std::printf("delay range    = ( %g to %g)\n", dmin, dmax);
    }
    std::printf("\n");
  }
  return nconnections;
}

// The command form drops the count, since the script command is registered as void.
void do_connection_status(int argc, char** argv) { ConnectionStatus(argc, argv); }
