// The children of the solved compartments (the compiled chanmodes 2 to 5):
// every element below a compartment that the solver computes itself —
// tabulated channels, synaptic channels and their Mg blocks, reversal
// potential elements, concentrations, pumps, buffers and the spike
// generator. The set-up collects them per compartment, gives each a child
// code, checks how they are wired, records which child feeds or reads which
// other child, orders them for the op-code compiler, renumbers the links,
// lays out the kept values of chanmodes 4 and 5 and numbers the
// concentration slots. This file collects them and holds the look-ups of
// the checks; the checks and links are in hines_children_checks.cpp, the
// order and slots in hines_children_order.cpp.
//
// Children are numbered from 1; 0 in a link field means none. The children
// of solver position i are childstart[i] .. childstart[i+1]-1.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hsolve/hines/hines.h"
#include "hsolve/hines/hines_layout.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "shell/errors.h"
#include "shell/shell.h"

using hines_layout::Channel;
using hines_layout::Compartment;

namespace {

// Child codes taken from the base object type's name, in the order the
// names are compared.
struct CodeName {
  const char* name;
  short code;
};
const CodeName kCodes[] = {
    {"tabchannel", CH_TAB},     {"tab2Dchannel", CH_TAB2D}, {"tabcurrent", CH_TABCURRENT}, {"Ca_concen", CH_CACONCEN},
    {"concpool", CH_POOL},      {"difshell", CH_SHELL},     {"taupump", CH_TAUPUMP},       {"mmpump", CH_MMPUMP},
    {"hillpump", CH_HILLPUMP},  {"fixbuffer", CH_FIXBUF},   {"difbuffer", CH_DIFBUF},      {"dif2buffer", CH_DIF2BUF},
    {"fura2", CH_FURA2},        {"nernst", CH_NERNST},      {"ghk", CH_GHK},               {"channelC2", CH_C2},
    {"channelC3", CH_C3},       {"synchan", CH_SYNCHAN},    {"synchan2", CH_SYNCHAN},      {"Mg_block", CH_MGBLOCK},
    {"spikegen", CH_SPIKEGEN},  {"neutral", CH_NEUTRAL},
};

}  // namespace

// An element below a solved compartment that the compiled modes cannot take:
// the refusal says what to do instead. In chanmodes 0 and 1 every element
// below a compartment steps as itself, and an element outside the
// compartments is never collected.
int Collector::Unknown(Element* e) {
  const char* type = BaseName(e);
  if (std::strcmp(type, "hh_channel") == 0)
    SetupError(h_,
               "%s is an hh_channel, which chanmodes 2 to 5 cannot compile: use tabchannels for its gates, or "
               "chanmode 0 or 1.\n",
               Pathname(e));
  else if (std::strcmp(type, "facsynchan") == 0 || std::strcmp(type, "hebbsynchan") == 0)
    SetupError(h_,
               "unknown element type %s: chanmodes 2 to 5 compile synchan and synchan2 but not the %s rule of %s: "
               "use chanmode 0 or 1, where it steps as an element.\n",
               type, std::strcmp(type, "facsynchan") == 0 ? "facilitation and depression" : "Hebbian learning",
               Pathname(e));
  else
    SetupError(h_,
               "unknown element type %s: chanmodes 2 to 5 cannot compile %s: use chanmode 0 or 1, where it steps "
               "as an element, or place it outside the compartments of the path.\n",
               type, Pathname(e));
  return -1;
}
int Collector::ShellBug() {
  SetupError(h_, "bug #6 in do_hget_children.\n");
  return -1;
}

// ---- look-ups -------------------------------------------------------------------------------

Element* Collector::MsgElm(int k, int type, double* v, int count) {
  Element* e = E(k);
  Element* found = nullptr;
  int seen = 0;
  for (Msg* m : MsgsIn(e)) {
    if (m->type != type) continue;
    ++seen;
    if (count >= 1 && seen != count) continue;
    found = m->src;
    if (v && m->nslots >= 2) *v = SlotValue(m, 1);
    if (count >= 1) break;
  }
  if (count == -1) {
    if (seen == 0) {
      SetupError(h_, "message type #%d to %s not found.\n", type, Pathname(e));
      return nullptr;
    }
    if (seen > 1) SetupError(h_, "multiple messages type #%d to %s.\n", type, Pathname(e));
  }
  return found;
}

Element* Collector::MsgDst(int k, int type, int count) {
  Element* e = E(k);
  Element* found = nullptr;
  int seen = 0;
  for (Msg* m : MsgsOut(e)) {
    if (m->type != type) continue;
    ++seen;
    if (count >= 1 && seen != count) continue;
    found = m->dst;
    if (count >= 1) break;
  }
  if (count == -1 && seen > 1) SetupError(h_, "multiple messages type #%d from %s.\n", type, Pathname(e));
  if ((count == 0 || count == -1) && seen == 0) {
    SetupError(h_, "message type #%d from %s not found.\n", type, Pathname(e));
    return nullptr;
  }
  return found;
}

int Collector::HasMsgToElm(Element* src, Element* dst, int type, bool report) {
  int seen = 0;
  for (Msg* m : MsgsIn(dst))
    if (m->type == type && m->src == src) ++seen;
  if (seen == 1) return 0;
  if (report) {
    if (seen == 0)
      SetupError(h_, "no message type #%d from %s to %s.\n", type, Pathname(src), Pathname(dst));
    else
      SetupError(h_, "multiple messages type #%d from %s to %s.\n", type, Pathname(src), Pathname(dst));
  }
  return -1;
}

namespace {

bool KindAccepts(int kind, const char* t) {
  auto is = [t](const char* n) { return std::strcmp(t, n) == 0; };
  switch (kind) {
    case 2:
      return is("tabchannel") || is("tab2Dchannel") || is("tabcurrent") || is("channelC2") || is("channelC3") ||
             is("synchan") || is("synchan2") || is("Mg_block") || is("neutral") || is("ghk");
    case 3: return is("channelC2") || is("channelC3") || is("synchan2") || is("synchan");
    case 40: return is("nernst");
    case 41: return is("ghk");
    case 42: return is("tabcurrent");
    case 50: return is("Ca_concen") || is("difshell");
    case 59: return is("Ca_concen") || is("difshell") || is("concpool");
    case 61: return is("difbuffer");
    case 71: return is("difshell");
    default: return true;
  }
}

}  // namespace

int Collector::Child(Element* e, int kind, int first) {
  if (!e) {
    SetupError(h_, "bug #4 in do_hget_children.\n");
    return -1;
  }
  for (int k = first < 1 ? 1 : first; k <= n_; ++k) {
    if (E(k) != e) continue;
    if (!KindAccepts(kind, BaseName(e))) {
      SetupError(h_, "%s is wrong msg source.\n", Pathname(e));
      return -1;
    }
    return k;
  }
  SetupError(h_, "%s is not a part of this neuron.\n", Pathname(e));
  return -1;
}

int Collector::StoreName(Element* e, const char* text) {
  const char* name = e ? e->name : text;
  if (h_->no_elminfo || !name) return -2;
  auto it = name_index_.find(name);
  if (it != name_index_.end()) return it->second;
  const int count = static_cast<int>(names_.size()) + 1;
  if (count == 10000) {
    SetupError(h_, "too many element names.\n");
    return -1;
  }
  if (count > 10000) return -1;
  names_.push_back(name);
  name_index_.emplace(name, count - 1);
  return count - 1;
}

// ---- collection -----------------------------------------------------------------------------

// The descendants of the compartment at position i, depth first in child
// order, up to the first nested compartment (or solver), which ends the walk.
int Collector::Walk(int i, std::vector<Element*>* out) {
  out->clear();
  std::vector<Element*> stack;
  if (Compt(i)->child) stack.push_back(Compt(i)->child);
  while (!stack.empty()) {
    Element* e = stack.back();
    stack.pop_back();
    const char* t = BaseName(e);
    if (Strindex(t, "compartment") >= 0 || std::strcmp(t, "hsolve") == 0) break;
    out->push_back(e);
    if (e->next) stack.push_back(e->next);
    if (e->child) stack.push_back(e->child);
  }
  return static_cast<int>(out->size());
}

namespace {

short CodeOf(Element* e, bool* known) {
  const char* t = BaseName(e);
  for (const CodeName& c : kCodes) {
    if (std::strcmp(t, c.name) != 0) continue;
    *known = true;
    short code = c.code;
    if (code == CH_SHELL) code = static_cast<short>(71 + static_cast<difshell_type*>(e)->shape_mode);
    if (code == CH_DIFBUF) code = static_cast<short>(61 + static_cast<difbuffer_type*>(e)->shape_mode);
    if (code == CH_DIF2BUF) code = static_cast<short>(66 + static_cast<dif2buffer_type*>(e)->shape_mode);
    return code;
  }
  *known = false;
  return 0;
}

}  // namespace

int Collector::Collect() {
  const int ncompts = h_->ncompts;
  h_->nchildren = n_;
  h_->childtypes = Zeroed<short>(n_ + 2);
  if (!h_->no_elminfo) h_->childnames = Zeroed<int>(n_ + 1);
  h_->children = Zeroed<Element*>(n_ + 1);
  int k = 1;
  for (int i = 0; i < ncompts; ++i) {
    std::unordered_set<int> used;
    h_->childstart[i] = k;
    for (Element* e : walks_[i]) {
      bool known = false;
      short code = CodeOf(e, &known);
      if (!known) return Unknown(e);
      h_->children[k] = e;
      if (!h_->no_elminfo) {
        int index = StoreName(e, nullptr);
        if (index == -1) return -1;
        h_->childnames[k] = index;
        if (!used.insert(index).second) {
          SetupWarning(h_, "name %s is used for two different children in compartment %s.\n", e->name,
                       Compt(i)->name);
          std::printf("DUPLICATE and findsolvefield operations may fail.\n");
        }
      }
      h_->childtypes[k] = code;
      if (code == CH_SPIKEGEN && !h_->spikegen) h_->spikegen = e;
      HsolveBlock(e);
      ++k;
    }
  }
  h_->childstart[ncompts] = k;
  h_->nelm_names = static_cast<int>(names_.size());
  if (!h_->no_elminfo && !names_.empty()) {
    h_->elm_names = Zeroed<char*>(h_->nelm_names);
    for (int m = 0; m < h_->nelm_names; ++m) h_->elm_names[m] = CopyString(names_[m].c_str());
  }
  h_->childdata = Zeroed<float>(n_ + 2);
  h_->childmsg = Zeroed<int>(n_ + 2);
  h_->childcode = Zeroed<int>(n_ + 2);
  h_->childlink = Zeroed<int>(n_ + 2);
  h_->childpos = Zeroed<int>(n_ + 2);
  h_->piCompFlags = Zeroed<int>(ncompts);
  return 0;
}

int Collector::Run() {
  if (h_->readflag == 2) return Reread();
  const int ncompts = h_->ncompts;
  walks_.resize(static_cast<size_t>(ncompts));
  n_ = 0;
  for (int i = 0; i < ncompts; ++i) n_ += Walk(i, &walks_[i]);
  h_->childstart = Zeroed<int>(ncompts + 1);
  if (h_->chanmode > 3) StoreName(nullptr, "leak");
  if (n_ == 0) {
    h_->nelm_names = static_cast<int>(names_.size());
    if (!h_->no_elminfo && !names_.empty()) {
      h_->elm_names = Zeroed<char*>(h_->nelm_names);
      for (int m = 0; m < h_->nelm_names; ++m) h_->elm_names[m] = CopyString(names_[m].c_str());
    }
    if (h_->chanmode > 3) ValueLayout();
    return 0;
  }
  if (Collect() != 0 || CheckPass() != 0 || SecondPass() != 0 || ThirdPass() != 0 || Order() != 0 || Apply() != 0)
    return -1;
  if (h_->chanmode > 3) ValueLayout();
  if (Slots() != 0) return -1;
  // The synaptic channels learn which solver counts down their events.
  for (int k = 1; k <= n_; ++k)
    if (T(k) == CH_SYNCHAN) {
      Synchan_type* c = static_cast<Synchan_type*>(E(k));
      c->hsolve = h_;
      c->solve_index = k;
    }
  return 0;
}

// A duplicate's children, mapped by name onto the records of its source.
int Collector::Reread() {
  Hsolve* o = h_->origsolve;
  const int ncompts = h_->ncompts;
  walks_.resize(static_cast<size_t>(ncompts));
  n_ = 0;
  for (int i = 0; i < ncompts; ++i) n_ += Walk(i, &walks_[i]);
  if (!o || n_ != o->nchildren || !o->elm_names) return -1;
  h_->children = Zeroed<Element*>(n_ + 1);
  for (int i = 0; i < ncompts; ++i) {
    std::unordered_set<int> used;
    for (Element* e : walks_[i]) {
      bool known = false;
      const short code = CodeOf(e, &known);
      if (!known) return Unknown(e);
      int index = -1;
      for (int m = 0; m < o->nelm_names && e->name; ++m)
        if (std::strcmp(o->elm_names[m], e->name) == 0) {
          index = m;
          break;
        }
      if (index < 0 || !used.insert(index).second) return -1;
      int match = 0;
      for (int k = o->childstart[i]; k < o->childstart[i + 1]; ++k)
        if (o->childnames[k] == index) {
          match = k;
          break;
        }
      if (!match || o->childtypes[match] != code) return -1;
      h_->children[match] = e;
      HsolveBlock(e);
    }
  }
  if (h_->chanmode > 3) {
    const ptrdiff_t offset = o->ovals - o->givals;
    h_->givals = Zeroed<double>(o->ngivals);
    h_->ovals = h_->givals + offset;
  }
  return 0;
}

int do_hget_children(Hsolve* h) { return Collector(h).Run(); }
