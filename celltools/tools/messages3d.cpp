// Messages by distance: gen3dmsg joins every source to every destination
// whose positions lie within a range (with an optional offset, a hole and a
// probability per pair); dd3dmsg measures between the axes of the
// compartments the elements belong to. Distances are in the units of the
// element positions (m).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "celltools/tools/tools.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/random.h"
#include "kernel/smalloc.h"
#include "kernel/wildcard.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sys/getopt.h"

namespace {

struct ListFree {
  void operator()(ElementList* l) const { FreeElementList(l); }
};
using ListPtr = std::unique_ptr<ElementList, ListFree>;

// One msg-data word, parsed once and bound anew for every message made.
struct SlotSpec {
  enum Kind { STRING, NUMBER, FIELD } kind;
  std::string text;
  double number = 0;
};

struct Vec {
  float x, y, z;
};
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec Scale(Vec a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(Vec a) { return std::sqrt(Dot(a, a)); }
Vec Pos(Element* e) { return {e->x, e->y, e->z}; }

// The words after the message type: false (after the report) for a word of
// no known kind, which ends the command.
bool ParseSlots(const char* command, int n, char** words, std::vector<SlotSpec>& specs) {
  for (int i = 0; i < n; ++i) {
    const char* w = words[i];
    if (specs.size() >= static_cast<size_t>(MSG_MAX_SLOTS)) {
      ReportError("exceeded the maximum number of data slots\n");
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(w[0]);
    if (c == '*') {
      specs.push_back({SlotSpec::STRING, w + 1});
    } else if (c == '\'') {
      const char* end = std::strchr(w + 1, '\'');
      specs.push_back({SlotSpec::STRING, end ? std::string(w + 1, end) : std::string(w + 1)});
    } else if (is_alpha(c)) {
      specs.push_back({SlotSpec::FIELD, w});
    } else if (is_num(c) || (c == '.' && is_num(static_cast<unsigned char>(w[1])))) {
      specs.push_back({SlotSpec::NUMBER, w, static_cast<double>(Atof(w))});
    } else {
      ReportError("%s: '%s' is neither a field, a number nor a text; no messages made\n", command, w);
      return false;
    }
  }
  return true;
}

// Binds the slots to one source; false (after the report) when a field
// cannot be read from it.
bool FillSlots(const char* who, const std::vector<SlotSpec>& specs, Element* src, Slot* slots) {
  for (size_t i = 0; i < specs.size(); ++i) {
    const SlotSpec& sp = specs[i];
    Slot& s = slots[i];
    if (sp.kind == SlotSpec::STRING) {
      s.data = CopyString(sp.text.c_str());
      AssignSlotFunc(&s, MSG_SLOT_STRING);
      continue;
    }
    if (sp.kind == SlotSpec::NUMBER) {
      double* cell = static_cast<double*>(smalloc(sizeof(double)));
      *cell = sp.number;
      s.data = cell;
      AssignSlotFunc(&s, MSG_SLOT_DOUBLE);
      continue;
    }
    bool ok = false;
    if (GetFieldListProt(src->object, sp.text.c_str()) != FIELD_HIDDEN) {
      int code = 0;
      if (char* adr = GetSlotFieldAdr(src, sp.text.c_str(), &code)) {
        s.data = adr;
        AssignSlotFunc(&s, code);
        ok = true;
      } else {
        ExtFieldReadFunc func = nullptr;
        if (void* rec = GetExtFieldAdr(src, sp.text.c_str(), &func)) {
          s.data = rec;
          s.func = func;
          ok = true;
        }
      }
    }
    if (!ok) {
      for (size_t k = 0; k < i; ++k) FreeExtFieldAdr(slots[k].data, slots[k].func);
      ReportError("%s: could not find field '%s' on '%s'\n", who, sp.text.c_str(), Pathname(src));
      return false;
    }
  }
  return true;
}

// What both commands share: the two lists, the message type of the first
// destination and the slots. False when the command is to end.
struct Pairing {
  ListPtr sources, dests;
  MsgList* type = nullptr;
  std::vector<SlotSpec> specs;
};

bool Prepare(const char* command, const char* srcpath, const char* dstpath, const char* type_name, int nwords,
             char** words, Pairing& p) {
  p.sources.reset(WildcardGetElement(srcpath, 0));
  if (p.sources->count == 0) {
    InvalidPath(command, srcpath);
    return false;
  }
  p.dests.reset(WildcardGetElement(dstpath, 0));
  if (p.dests->count == 0) {
    InvalidPath(command, dstpath);
    return false;
  }
  Element* first = p.dests->elements[0];
  p.type = GetMsgListByName(first->object, type_name);
  if (!p.type) {
    ReportError("%s is not a valid msg type for '%s'\n", type_name, Pathname(first));
    return false;
  }
  if (!ParseSlots(command, nwords, words, p.specs)) return false;
  if (static_cast<int>(p.specs.size()) != p.type->nslots) {
    ReportError("msg type '%s' requires %d arguments.\n", type_name, p.type->nslots);
    return false;
  }
  return true;
}

bool Send(const char* who, const Pairing& p, Element* src, Element* dst) {
  Slot slots[MSG_MAX_SLOTS] = {};
  if (!FillSlots(who, p.specs, src, slots)) return false;
  AddMsg(src, dst, p.type->type, static_cast<int>(p.specs.size()), slots);
  return true;
}

void vol_sendmsg(const Pairing& p, float range, float probability, Vec offset, float holerange) {
  for (int i = 0; i < p.sources->count; ++i) {
    Element* s = p.sources->elements[i];
    const Vec from = Add(Pos(s), offset);
    for (int j = 0; j < p.dests->count; ++j) {
      Element* d = p.dests->elements[j];
      if (probability < 1.0f && Q_RNG() > probability) continue;
      const float dist = Length(Sub(from, Pos(d)));
      if (dist < range && dist >= holerange)
        if (!Send("vol_sendmsg", p, s, d)) return;
    }
  }
}

// The parent of a compartment along its axis: the source of its first
// incoming axial (type 2) message.
Element* AxialParent(Element* e) {
  if (!e) return nullptr;
  for (Msg* m : MsgsIn(e))
    if (m->type == 2) return m->src;
  return nullptr;
}

void dd_sendmsg(const Pairing& p, float range) {
  if (p.sources->count == 0 || p.dests->count == 0) return;
  // A list of compartments stands for itself; any other list (synaptic
  // channels, spike generators) for the compartments that hold its elements.
  const bool src_self = IsCompartmentType(p.sources->elements[0]);
  const bool dst_self = IsCompartmentType(p.dests->elements[0]);
  for (int i = 0; i < p.sources->count; ++i) {
    Element* s = p.sources->elements[i];
    Element* S = src_self ? s : s->parent;
    Element* PS = AxialParent(S);
    for (int j = 0; j < p.dests->count; ++j) {
      Element* d = p.dests->elements[j];
      Element* D = dst_self ? d : d->parent;
      Element* PD = AxialParent(D);
      const float dist = PerpDistBetweenLines(PS, S, PD, D);
      if (dist >= 0.0f && dist < range)
        if (!Send("dd_sendmsg", p, s, d)) return;
    }
  }
}

}  // namespace

float PerpDist2(Element* P1, Element* Q1, double P2x, double P2y, double P2z, double Q2x, double Q2y, double Q2z) {
  const Vec p1 = Pos(P1), q1 = Pos(Q1);
  const Vec p2{static_cast<float>(P2x), static_cast<float>(P2y), static_cast<float>(P2z)};
  const Vec q2{static_cast<float>(Q2x), static_cast<float>(Q2y), static_cast<float>(Q2z)};
  const Vec u = Sub(q1, p1), w = Sub(q2, p2), r0 = Sub(p1, p2);
  const float uw = Dot(u, w), ww = Dot(w, w);
  // s and t are the parameters of the closest points of the two lines.
  const float B = uw * uw / ww - Dot(u, u);
  const float s = std::fabs(B) < 1e-60 ? 0.5f : (Dot(r0, u) - Dot(r0, w) * uw / ww) / B;
  const float t = Dot(Sub(Add(p1, Scale(u, s)), p2), w) / ww;
  const Vec a = s < 0.0f ? p1 : s > 1.0f ? q1 : Add(p1, Scale(u, s));
  const Vec b = t < 0.0f ? p2 : t > 1.0f ? q2 : Add(p2, Scale(w, t));
  return Length(Sub(a, b));
}

float PerpDistBetweenLines(Element* P1, Element* Q1, Element* P2, Element* Q2) {
  if (!P1 || !Q1 || !P2 || !Q2) {
    ReportErrorOnStderr("dd_3d_msg : Elements for vol messages do not exist\n");
    return -1.0f;
  }
  return PerpDist2(P1, Q1, P2->x, P2->y, P2->z, Q2->x, Q2->y, Q2->z);
}

// The usage texts; the words are parsed with msg-data optional, since a
// message type may take no slots.
constexpr const char* kGenUsage =
    "source-list dest-list range probability msg-type msg-data ... -offset x y z -holerange range";
constexpr const char* kDdUsage = "source-list dest-list range msg-type msg-data ...";

void Usage(int argc, char** argv, const char* usage) {
  optcmd.usage = usage;
  printoptusage(argc, argv);
}

void do_gen_3d_msg(int argc, char** argv) {
  Vec offset{0, 0, 0};
  float holerange = 0;
  initopt(argc, argv, "source-list dest-list range probability msg-type [msg-data] ... -offset x y z -holerange range");
  int status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    if (!std::strcmp(Q_optopt, "-offset"))
      offset = {Atof(optargv[1]), Atof(optargv[2]), Atof(optargv[3])};
    else if (!std::strcmp(Q_optopt, "-holerange"))
      holerange = Atof(optargv[1]);
  }
  if (status < 0) {
    Usage(argc, argv, kGenUsage);
    return;
  }
  const float range = Atof(optargv[3]), probability = Atof(optargv[4]);
  Pairing p;
  if (!Prepare(argv[0], optargv[1], optargv[2], optargv[5], optargc - 6, optargv + 6, p)) return;
  vol_sendmsg(p, range, probability, offset, holerange);
  OK();
}

void do_dd_3d_msg(int argc, char** argv) {
  initopt(argc, argv, "source-list dest-list range msg-type [msg-data] ...");
  const int status = Q_getopt(argc, argv);
  if (status != 0) {
    Usage(argc, argv, kDdUsage);
    return;
  }
  const float range = Atof(optargv[3]);
  Pairing p;
  if (!Prepare(argv[0], optargv[1], optargv[2], optargv[4], optargc - 5, optargv + 5, p)) return;
  dd_sendmsg(p, range);
  OK();
}
