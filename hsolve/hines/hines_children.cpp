// The children of the solved compartments (the compiled chanmodes 2 to 5):
// every element below a compartment that the solver computes itself —
// tabulated channels, synaptic channels and their Mg blocks, reversal
// potential elements, concentrations, pumps, buffers and the spike
// generator. The set-up collects them per compartment, gives each a child
// code, checks how they are wired, records which child feeds or reads which
// other child, orders them for the op-code compiler, renumbers the links,
// lays out the kept values of chanmodes 4 and 5 and numbers the
// concentration slots.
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

// Message type numbers, by receiving object type.
enum : int {
  TAB_VOLTAGE = 0, TAB_CONCEN = 1, TAB_CONCEN2 = 2, TAB_DOMAINCONC = 3, TAB_EK = 4, TAB_ADD_GBAR = 5,
  CA_I_CA = 0, CA_FI_CA = 1,
  SHELL_DIFF_DOWN = 6, SHELL_DIFF_UP = 7, SHELL_TAUPUMP = 11, SHELL_EQTAUPUMP = 12, SHELL_MMPUMP = 13,
  SHELL_HILLPUMP = 14, POOL_STOREINFLUX = 4, POOL_STOREOUTFLUX = 5,
  PUMP_VOLTAGE = 0, BUF_CONCEN = 0, BUF_BDIFF_DOWN = 1, BUF_BDIFF_UP = 2,
  REV_CIN = 0, REV_COUT = 1, GHK_VOLTAGE = 3, GHK_PERMEABILITY = 4,
  MG_CHANNEL = 2, COMPT_CHANNEL = 0,
};

// Index modes of the two-dimensional tables.
enum : int { VOLT_INDEX = 0, C1_INDEX = 1, C2_INDEX = 2, DOMAIN_INDEX = 3, VOLT_C1_INDEX = -1, VOLT_C2_INDEX = -2,
             VOLT_DOMAIN_INDEX = -3, C1_C2_INDEX = -4, DOMAIN_C2_INDEX = -5 };

class Collector {
 public:
  explicit Collector(Hsolve* h) : h_(h) {}
  int Run();

 private:
  // ---- look-ups of the checks
  Element* MsgElm(int k, int type, double* v, int count);
  Element* MsgDst(int k, int type, int count);
  int HasMsgToElm(Element* src, Element* dst, int type, bool report);
  int Child(Element* e, int kind, int first);
  int StoreName(Element* e, const char* text);

  int Walk(int i, std::vector<Element*>* out);
  int Collect();
  int CheckPass();
  int FluxScan(int i, int k, const int* types, int ntypes, bool caconcen);
  int SecondPass();
  int ThirdPass();
  int VoltageCheck(int i, int k, int type, const char* format);
  int Order();
  bool Before(int a, int b);
  void Move(int x, int q, int first, int end);
  int Apply();
  void ValueLayout();
  int Slots();
  int Reread();
  // An element below a solved compartment that the compiled modes cannot take.
  int Unknown(Element* e) {
    if (std::strcmp(BaseName(e), "hh_channel") == 0)
      SetupError(h_,
                 "%s is an hh_channel, which chanmodes 2 to 5 cannot compile: use tabchannels for its gates, or "
                 "chanmode 0 or 1.\n",
                 Pathname(e));
    else
      SetupError(h_, "unknown element type %s.\n", BaseName(e));
    return -1;
  }
  int ShellBug() {
    SetupError(h_, "bug #6 in do_hget_children.\n");
    return -1;
  }

  Element* E(int k) const { return h_->children[k]; }
  short& T(int k) { return h_->childtypes[k]; }
  Element* Compt(int i) const { return h_->compts[h_->elmnum[i]]; }

  Hsolve* h_;
  int n_ = 0;                         // children
  std::vector<std::vector<Element*>> walks_;  // per solver position
  std::vector<std::string> names_;
  std::unordered_map<std::string, int> name_index_;
  int groups_ = 0;
  bool domain_warned_ = false;
  // Ordering: the child at each position and the position of each child.
  std::vector<int> at_, pos_;
};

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

// Which buffer of a concentration a buffer is: rates and diffusion constants
// folded into one integer.
int Signature(Element* e, short code) {
  const fixbuffer_type* b = static_cast<const fixbuffer_type*>(e);
  int s = static_cast<int>(11.0f * b->kBb + b->kBf);
  if (code >= 61 && code <= 65) s += static_cast<int>(static_cast<const difbuffer_type*>(e)->D * 1.3e12);
  if (code >= 66 && code <= 70) {
    const dif2buffer_type* d = static_cast<const dif2buffer_type*>(e);
    s += static_cast<int>(d->Dfree * 1.3e12) + static_cast<int>(d->Dbound * 1.7e12);
  }
  return s;
}

bool IsChannelSource(const char* t) {
  return std::strcmp(t, "tabchannel") == 0 || std::strcmp(t, "tab2Dchannel") == 0 || std::strcmp(t, "neutral") == 0;
}

int Collector::FluxScan(int i, int k, const int* types, int ntypes, bool caconcen) {
  const int first = h_->childstart[i];
  for (int n = 0; n < ntypes; ++n) {
    const int t = types[n];
    for (int count = 1;; ++count) {
      double v = 0.0;
      Element* src = MsgElm(k, t, &v, count);
      if (!src) break;
      const int c = Child(src, 2, first);
      if (c < 0) return -1;
      if (h_->childlink[c] != 0) {
        SetupError(h_, "%s sends more than one I_Ca msg.\n", Pathname(src));
        return -1;
      }
      h_->childlink[k] += 10;
      int sign = 0;
      switch (t) {
        case 0: h_->childlink[c] = k; h_->childdata[c] = 1; sign = -1; break;
        case 4: h_->childlink[c] = k; h_->childdata[c] = 1; break;
        case 1:
          h_->childlink[c] = -k;
          if (caconcen) {
            h_->childdata[c] = static_cast<float>(v);
            sign = -1;
          } else {
            h_->childdata[c] = -1;
            sign = 1;
          }
          break;
        case 5: h_->childlink[c] = -k; h_->childdata[c] = -1; sign = 1; break;
        case 2: h_->childlink[c] = -k; h_->childdata[c] = static_cast<float>(v); sign = -1; break;
        case 3: h_->childlink[c] = -k; h_->childdata[c] = static_cast<float>(-v); sign = 1; break;
        default: break;
      }
      const bool channel = IsChannelSource(BaseName(src));
      int& pos = h_->childpos[k];
      if (pos == -1 || pos == 1) {
        const bool inward = h_->childlink[c] > 0 || h_->childdata[c] > 0;
        if (inward && channel && pos == 1) {
          SetupError(h_, "conflict between position of %s and flux sign.\n", Pathname(E(k)));
          return -1;
        }
      } else if (channel && t <= 3 && sign != 0) {
        pos = sign;
      }
    }
  }
  return 0;
}

int Collector::VoltageCheck(int i, int k, int type, const char* format) {
  Element* src = nullptr;
  for (Msg* m : MsgsIn(E(k)))
    if (m->type == type) src = m->src;
  if (!src) return 0;
  // Reported like the other look-ups when several arrive; the last counts.
  src = MsgElm(k, type, nullptr, -1);
  if (src && src != Compt(i)) {
    SetupError(h_, format, Pathname(src), Pathname(E(k)));
    return -1;
  }
  return 0;
}

int Collector::CheckPass() {
  Action* recalc = GetAction("RECALC");
  for (int i = 0; i < h_->ncompts; ++i) {
    const int first = h_->childstart[i], end = h_->childstart[i + 1];
    for (int k = first; k < end; ++k) {
      Element* e = E(k);
      if (recalc) CallElement(e, recalc);
      int* pos = h_->childpos;
      switch (T(k)) {
        case CH_NEUTRAL: case CH_C2: case CH_C3: case CH_SYNCHAN: case CH_NERNST:
          break;
        case CH_SPIKEGEN:
          if (h_->spikegen != e) {
            SetupError(h_, "second spikegen %s not allowed.\n", Pathname(e));
            return -1;
          }
          break;
        case CH_MMPUMP: {
          const float val = static_cast<mmpump_type*>(e)->val;
          if (val != 0.0f) T(k) = CH_EMMPUMP;  // a NaN too
          break;
        }
        case CH_TAB: {
          tab_channel_type* c = static_cast<tab_channel_type*>(e);
          if (c->Z_alloced) {
            if (!c->Z_conc) {
              pos[k] = 0;
            } else if (!MsgElm(k, TAB_DOMAINCONC, nullptr, -2)) {
              // A concentration-dependent gate must have its concentration.
              Element* src = MsgElm(k, TAB_CONCEN, nullptr, -1);
              if (!src) return -1;
              const int n = Child(src, 50, first);
              if (n < 0) return -1;
              pos[k] = (c->X_alloced || c->Y_alloced) ? -n : n;
            }
          }
          if (c->X_alloced || c->Y_alloced || (c->Z_alloced && !c->Z_conc)) h_->piCompFlags[i] = 1;
          break;
        }
        case CH_TAB2D: {
          tab2channel_type* c = static_cast<tab2channel_type*>(e);
          int a = c->X_alloced ? c->Xindex : 0, b = 0;
          const int z = c->Z_alloced ? c->Zindex : 0;
          if (c->Y_alloced) {
            if (a == 0) {
              a = c->Yindex;
              b = z;
            } else if (c->Yindex == 0 || c->Yindex == a) {
              b = z;
            } else {
              b = c->Yindex;
            }
          } else {
            b = z;
          }
          if (a == C1_C2_INDEX || b == C1_C2_INDEX) {
            a = 1;
            b = 2;
          }
          if (std::abs(a) == 1 || std::abs(b) == 1) {
            Element* src = MsgElm(k, TAB_CONCEN, nullptr, -1);
            if (!src) return -1;
            const int n = Child(src, 50, first);
            if (n < 0) return -1;
            pos[k] = (a < 0 || b < 0) ? -n : n;
          }
          if (std::abs(a) == 2 || std::abs(b) == 2 || a == DOMAIN_C2_INDEX || b == DOMAIN_C2_INDEX) {
            Element* src = MsgElm(k, TAB_CONCEN2, nullptr, -1);
            if (!src) return -1;
            const int n = Child(src, 50, first);
            if (n < 0) return -1;
            if (a == DOMAIN_C2_INDEX || b == DOMAIN_C2_INDEX)
              pos[k] = n;
            else
              h_->childcode[k] = n;
          }
          auto volt = [](int m) { return m >= -3 && m <= 0; };
          if (volt(a) || volt(b) || (c->X_alloced && volt(c->Xindex)) || (c->Y_alloced && volt(c->Yindex)) ||
              (c->Z_alloced && volt(c->Zindex)))
            h_->piCompFlags[i] = 1;
          break;
        }
        case CH_TABCURRENT: {
          tab_current_type* c = static_cast<tab_current_type*>(e);
          if (!c->alloced) {
            SetupError(h_, "%s has no G_tab and I-tab tables.\n", Pathname(e));
            return -1;
          }
          const int g = c->Gindex;
          if (g >= -3 && g <= 0) h_->piCompFlags[i] = 1;
          if (MsgElm(k, TAB_ADD_GBAR, nullptr, -2)) T(k) = CH_TABCURRENT_GBAR;
          auto need = [&](int type) -> int {
            Element* src = MsgElm(k, type, nullptr, -1);
            if (!src) return -1;
            return Child(src, 50, first);
          };
          if (g == C1_C2_INDEX) {
            int n = need(TAB_CONCEN);
            if (n < 0) return -1;
            pos[k] = n;
            n = need(TAB_CONCEN2);
            if (n < 0) return -1;
            h_->childcode[k] = n;
          } else if (std::abs(g) == 1) {
            int n = need(TAB_CONCEN);
            if (n < 0) return -1;
            pos[k] = g < 0 ? -n : n;
          } else if (std::abs(g) == 2) {
            int n = need(TAB_CONCEN2);
            if (n < 0) return -1;
            h_->childcode[k] = n;
          }
          break;
        }
        case CH_MGBLOCK: {
          Element* src = MsgElm(k, MG_CHANNEL, nullptr, -1);
          if (!src) return -1;
          const int n = Child(src, 3, first);
          if (n < 0) return -1;
          h_->childcode[k] = n;
          pos[n] = k;
          break;
        }
        case CH_GHK:
          if (VoltageCheck(i, k, GHK_VOLTAGE, "%s is wrong src VOLTAGE msg to %s.\n") != 0) return -1;
          break;
        case CH_TAUPUMP: {
          // Only a pump with a VOLTAGE message has a time constant that
          // follows the potential; T_B divides it.
          taupump_type* p = static_cast<taupump_type*>(e);
          if (!hines_layout::TaupumpGetsVoltage(p)) break;
          if (VoltageCheck(i, k, PUMP_VOLTAGE, "%s is wrong src VOLTAGE msg to %s.\n") != 0) return -1;
          if (p->T_B == 0.0f)
            SetupWarning(h_, "%s gets a VOLTAGE message but its T_B is 0: its time constant is taken as fixed, "
                             "%g s.\n",
                         Pathname(e), hines_layout::FixedTaupumpTau(p));
          break;
        }
        case CH_HILLPUMP: {
          const int hill = static_cast<hillpump_type*>(e)->Hill;
          if (hill < 1 || hill > 4) {
            SetupError(h_, "hill factor should be in range 1-4 for %s\n", Pathname(e));
            return -1;
          }
          break;
        }
        case CH_FIXBUF: case 61: case 62: case 63: case 66: case 67: case 68: {
          const short code = T(k);
          if (code >= 61 && code <= 63) h_->childdata[k] = static_cast<difbuffer_type*>(e)->thick;
          if (code >= 66) h_->childdata[k] = static_cast<dif2buffer_type*>(e)->thick;
          h_->childmsg[k] = Signature(e, code);
          Element* src = MsgElm(k, BUF_CONCEN, nullptr, -1);
          if (!src) break;
          const int n = Child(src, 59, first);
          if (n < 0) return -1;
          if (n >= end) {
            SetupError(h_, "%s receives CONCEN msg from wrong conc %s.\n", Pathname(e), Pathname(src));
            return -1;
          }
          if (T(n) <= 70) {
            if (code != CH_FIXBUF) {
              SetupError(h_, "%s receives CONCEN msg from wrong conc %s.\n", Pathname(e), Pathname(src));
              return -1;
            }
            T(k) = CH_POOLBUF;
          }
          h_->childlink[k] = n;
          break;
        }
        case CH_POOL: {
          h_->childcode[k] = ++groups_;
          h_->childlink[k] = 0;
          pos[k] = -2000;
          if (MsgElm(k, POOL_STOREOUTFLUX, nullptr, -2))
            SetupError(h_, "STOREOUTFLUX msg not implemented for %s.\n", Pathname(e));
          else if (MsgElm(k, POOL_STOREINFLUX, nullptr, -2))
            SetupError(h_, "STOREINFLUX msg not implemented for %s.\n", Pathname(e));
          if (static_cast<concpool_type*>(e)->leak != 0.0f)
            SetupError(h_, "leak not implemented for %s.\n", Pathname(e));
          break;
        }
        case CH_CACONCEN: {
          h_->childcode[k] = ++groups_;
          pos[k] = -1;
          h_->childdata[k] = static_cast<Ca_concen_type*>(e)->thick;
          static const int kTypes[] = {CA_I_CA, CA_FI_CA};
          if (FluxScan(i, k, kTypes, 2, true) != 0) return -1;
          break;
        }
        case 71: case 72: case 73: {
          difshell_type* s = static_cast<difshell_type*>(e);
          h_->childdata[k] = s->thick;
          const Compartment* c = static_cast<const Compartment*>(Compt(i));
          if (c->dia >= s->dia) {
            if (pos[k] == 0) {
              pos[k] = -1000;
            } else if (pos[k] > 0) {
              SetupError(h_, "dia of inside shell %s is larger than dia of %s.\n", Pathname(e), Pathname(Compt(i)));
              return -1;
            }
          } else {
            if (pos[k] == 0) {
              pos[k] = 1000;
            } else if (pos[k] < 0) {
              SetupError(h_, "dia of outside shell %s is smaller than dia of %s.\n", Pathname(e),
                         Pathname(Compt(i)));
              return -1;
            }
          }
          int inner = 0, outer = 0;
          if (Element* src = MsgElm(k, SHELL_DIFF_UP, nullptr, -2)) {
            inner = Child(src, 71, first);
            if (inner < 0) return -1;
            h_->childlink[k] += 1;
          }
          if (Element* src = MsgElm(k, SHELL_DIFF_DOWN, nullptr, -2)) {
            outer = Child(src, 71, first);
            if (outer < 0) return -1;
            h_->childlink[k] += 2;
          }
          int join = 0, offset = 0;
          if (inner && h_->childcode[inner]) {
            join = inner;
            offset = 1;
          } else if (outer && h_->childcode[outer]) {
            join = outer;
            offset = -1;
          }
          if (join) {
            h_->childcode[k] = h_->childcode[join];
            if (pos[k] <= 0 && pos[join] >= 0) {
              SetupError(h_, "no diffusion across cell membrane possible for %s in %s.\n", Pathname(e),
                         Pathname(Compt(i)));
              return -1;
            }
            if (pos[k] == 1000 || pos[k] == -1000) pos[k] = pos[join] + offset;
            if (pos[k] == 0) {
              SetupError(h_, "more than %d shells in a single compartment at %s.\n", 1000, Pathname(e));
              return -1;
            }
          } else {
            h_->childcode[k] = ++groups_;
            if (!inner && !outer) T(k) = CH_POOL;
          }
          if (std::fabs(s->leak) > 1e-12) h_->childlink[k] += 10;
          static const int kTypes[] = {0, 1, 2, 3, 4, 5};
          if (FluxScan(i, k, kTypes, 6, false) != 0) return -1;
          break;
        }
        default:
          // fura2, and shells or buffers of a shape the solver cannot take.
          SetupError(h_, "bug #2 in do_hget_children.\n");
          return -1;
      }
    }
  }
  return 0;
}

int Collector::SecondPass() {
  bool warned = false;
  for (int i = 0; i < h_->ncompts; ++i) {
    const int first = h_->childstart[i], end = h_->childstart[i + 1];
    int domain_channels = 0;
    for (int k = first; k < end; ++k) {
      Element* e = E(k);
      switch (T(k)) {
        case CH_TAUPUMP: {
          Element* d = MsgDst(k, SHELL_TAUPUMP, -2);
          if (!d) d = MsgDst(k, SHELL_EQTAUPUMP, -1);
          if (d) {
            const int n = Child(d, 59, first);
            if (n < 0) return -1;
            h_->childlink[k] = n;
          }
          break;
        }
        case CH_EMMPUMP: case CH_MMPUMP: {
          Element* d = MsgDst(k, SHELL_MMPUMP, -1);
          if (d) {
            const int n = Child(d, 59, first);
            if (n < 0) return -1;
            h_->childlink[k] = n;
          }
          if (T(k) == CH_EMMPUMP) {
            Element* src = MsgElm(k, BUF_CONCEN, nullptr, -1);
            if (src != d) {
              SetupError(h_, "wrong source of CONCEN msg to %s.\n", Pathname(e));
              return -1;
            }
          }
          break;
        }
        case CH_HILLPUMP: {
          Element* L = MsgDst(k, SHELL_HILLPUMP, 0);
          Element* F = MsgDst(k, SHELL_HILLPUMP, 1);
          int P = 0, shell = 0;
          Element* shell_e = nullptr;
          if (L) {
            const int n = Child(L, 59, first);
            if (n < 0) return -1;
            P = T(n) == CH_POOL ? n : 0;
            shell_e = L;
          }
          if (F) {
            const int n = Child(F, 59, first);
            if (n < 0) return -1;
            if (T(n) == CH_POOL) {
              if (P != 0) {
                SetupError(h_, "%s cannot have msgs to two concpool elements.\n", Pathname(e));
                return -1;
              }
              P = n;
              shell_e = L;
            } else {
              if (P == 0) {
                SetupError(h_, "%s cannot have msgs to two difshell elements.\n", Pathname(e));
                return -1;
              }
              shell_e = F;
            }
          }
          h_->childmsg[k] = P;
          if (shell_e) {
            shell = Child(shell_e, 59, first);
            if (shell < 0) return -1;
          }
          if (P != 0 && MsgElm(P, BUF_CONCEN, nullptr, -1)) h_->childlink[P] = shell;
          h_->childlink[k] = shell;
          break;
        }
        case CH_NERNST: case CH_GHK: {
          int cin = 0;
          if (Element* src = MsgElm(k, REV_CIN, nullptr, -2)) {
            cin = Child(src, 50, first);
            if (cin < 0) return -1;
            if (h_->childpos[cin] >= 0) {
              SetupError(h_, "%s receives CIN msg from wrong conc.\n", Pathname(e));
              return -1;
            }
            h_->childpos[cin] = -1;
            h_->childmsg[cin] = -1;
            h_->childlink[k] = cin;
            h_->childcode[k] = h_->childcode[cin];
            h_->childpos[k] = -1;
          }
          Element* src = MsgElm(k, REV_COUT, nullptr, -2);
          if (src) {
            const int cout = Child(src, 50, first);
            if (cout < 0) return -1;
            if (h_->childpos[cout] <= 0) {
              SetupError(h_, "%s receives COUT msg from wrong conc.\n", Pathname(e));
              return -1;
            }
            if (cin)
              h_->childcode[cout] = h_->childcode[cin];
            else
              h_->childlink[k] = cout;
            h_->childcode[k] = h_->childcode[cout];
            h_->childpos[cout] = 1;
            h_->childmsg[cout] = -1;
            h_->childpos[k] = 1;
          }
          if (!cin && !src) {
            SetupError(h_, "%s receives no CIN or COUT msg.\n", Pathname(e));
            return -1;
          }
          break;
        }
        case CH_TAB: case CH_TAB2D: case CH_TABCURRENT: case CH_TABCURRENT_GBAR: {
          double v = 0.0;
          Element* src = MsgElm(k, TAB_DOMAINCONC, &v, -2);
          if (!src) break;
          if (h_->childlink[k] < 0) {
            SetupError(h_,
                       "cannot handle %s because it receives both a DOMAINCONC and send a scaled flux (fI_Ca, "
                       "FINFLUX, (F)OUTFLUX) msg.\n",
                       Pathname(e));
            return -1;
          }
          if (h_->childcode[k] > 0) {
            SetupError(h_, "cannot handle %s because it receives both a DOMAINCONC and a CONCEN2 msg.\n",
                       Pathname(e));
            return -1;
          }
          const int n = Child(src, 10, first);
          if (n < 0) return -1;
          h_->childcode[k] = -n;
          const float surface = T(k) == CH_TAB2D ? static_cast<tab2channel_type*>(e)->surface
                                : T(k) == CH_TAB ? static_cast<tab_channel_type*>(e)->surface
                                                 : static_cast<tab_current_type*>(e)->surface;
          h_->childdata[k] = static_cast<float>(v / surface);
          if (++domain_channels == 2 && !warned) {
            warned = true;
            SetupWarning(h_,
                         "it is not guaranteed that Nernst or GHK potentials will work correctly if you have more "
                         "than one DOMAINCONC dependent channel.\n");
          }
          break;
        }
        default:
          break;
      }
    }
  }
  // The second warning needs the EK links of the third pass; it is given there.
  domain_warned_ = warned;
  return 0;
}

int Collector::ThirdPass() {
  for (int i = 0; i < h_->ncompts; ++i) {
    const int first = h_->childstart[i], end = h_->childstart[i + 1];
    for (int k = first; k < end; ++k) {
      Element* e = E(k);
      const short t = T(k);
      if (t == CH_TAB || t == CH_TAB2D) {
        bool any;
        if (t == CH_TAB) {
          const tab_channel_type* tc = static_cast<const tab_channel_type*>(e);
          any = tc->X_alloced || tc->Y_alloced || tc->Z_alloced;
        } else {
          const tab2channel_type* tc = static_cast<const tab2channel_type*>(e);
          any = tc->X_alloced || tc->Y_alloced || tc->Z_alloced;
        }
        if (!any) {
          SetupError(h_, "No tables defined in %s.\n", Pathname(e));
          return -1;
        }
      }
      switch (t) {
        case CH_TAB: case CH_TAB2D: case CH_C2: case CH_C3: case CH_SYNCHAN: {
          if (Element* src = MsgElm(k, TAB_EK, nullptr, -2)) {
            const int n = Child(src, 40, first);
            if (n < 0) return -1;
            h_->childmsg[k] = n;
          }
          // A reversal potential from a ghk the channel feeds, or from a
          // tabcurrent whose Gbar it adds to; a wrong destination is
          // reported and left out.
          const int rev_types[] = {GHK_PERMEABILITY, TAB_ADD_GBAR};
          const short rev_codes[] = {CH_GHK, CH_TABCURRENT_GBAR};
          for (int r = 0; r < 2; ++r) {
            Element* d = MsgDst(k, rev_types[r], -2);
            if (!d) continue;
            const int n = Child(d, 0, first);
            if (n < 0 || T(n) != rev_codes[r]) continue;
            h_->childmsg[k] = -n;
            h_->childlink[k] = h_->childlink[n];
            h_->childdata[k] = h_->childdata[n];
          }
          const bool synaptic = t == CH_C2 || t == CH_C3 || t == CH_SYNCHAN;
          if (!(h_->childmsg[k] < 0 || (synaptic && h_->childpos[k] != 0)))
            if (HasMsgToElm(e, Compt(i), COMPT_CHANNEL, true) != 0) return -1;
          if (h_->childpos[k] <= 0 && VoltageCheck(i, k, TAB_VOLTAGE, "%s is wrong src of VOLTAGE msg to %s.\n") != 0)
            return -1;
          if (!domain_warned_ && h_->childcode[k] < 0 && h_->childmsg[k] != 0 && t <= CH_TAB2D) {
            domain_warned_ = true;
            SetupWarning(h_,
                         "it is not guaranteed that a DOMAINCONC dependent channel will receive the correct Nernst "
                         "or GHK potential.\n");
          }
          break;
        }
        case CH_TABCURRENT: case CH_TABCURRENT_GBAR:
          if (h_->childpos[k] <= 0 && VoltageCheck(i, k, TAB_VOLTAGE, "%s is wrong src of VOLTAGE msg to %s.\n") != 0)
            return -1;
          break;
        case CH_EMMPUMP: case CH_TAUPUMP: case CH_MMPUMP: case CH_POOLBUF: case CH_FIXBUF:
        case 61: case 62: case 63: case 66: case 67: case 68: {
          const int c = h_->childlink[k];
          if (c > 0) {
            h_->childcode[k] = h_->childcode[c];
            h_->childpos[k] = h_->childpos[c];
          }
          break;
        }
        case CH_HILLPUMP: {
          const int p = h_->childmsg[k];
          h_->childcode[k] = p ? h_->childcode[p] : 0;
          h_->childpos[k] = p ? h_->childpos[p] : 0;
          break;
        }
        default:
          break;
      }
    }
  }
  return 0;
}

// ---- order ----------------------------------------------------------------------------------

bool Collector::Before(int a, int b) {
  int ta = T(a), tb = T(b);
  bool changed = false;
  if (tb == CH_TAB2D || tb == CH_TABCURRENT) {
    tb = CH_TAB;
    changed = true;
  }
  const int* code = h_->childcode;
  const int* pos = h_->childpos;
  const int* msg = h_->childmsg;
  if (!changed && ta >= 50 && tb >= 50) {
    if (code[a] != code[b]) return code[a] < code[b];
    if (pos[a] != pos[b]) return pos[a] < pos[b];
    if (ta != tb) return ta < tb;
    if (ta > 70) {
      SetupError(h_, "bug #1 in do_hget_children.\n");
      return false;
    }
    if (msg[a] != msg[b]) return msg[a] > msg[b];
    Error();
    std::printf(" during SETUP of %s: Buffer %s is identical to buffer %s. %d %d %d %d\n", h_->name ? h_->name : "",
                E(a)->name, E(b)->name, code[a], code[b], pos[a], pos[b]);
    return false;
  }
  if (ta < tb) return true;
  if (ta != tb) return false;
  if (ta >= 20 && ta <= 26) {
    auto key = [&](int x) {
      if (pos[x] != 0) return std::abs(pos[x]);
      if (msg[x] != 0) return std::abs(h_->childlink[std::abs(msg[x])]);
      return std::abs(h_->childlink[x]);
    };
    const int ka = key(a), kb = key(b);
    if (ka != kb) return ka < kb;
    if (std::abs(msg[a]) != std::abs(msg[b])) return std::abs(msg[a]) < std::abs(msg[b]);
    // Channels of one reversal potential end up side by side, so that the
    // compiler can drop the repeated Ek; the higher Ek goes first.
    if (msg[a] == 0 && msg[b] == 0)
      return static_cast<const Channel*>(E(a))->Ek > static_cast<const Channel*>(E(b))->Ek;
    return false;
  }
  if (ta >= 30 && ta <= 39) return std::abs(msg[a]) < std::abs(msg[b]);
  return false;
}

// Moves child x to just before the child now at position q (or to q when x
// stands behind it); the children in between close the gap.
void Collector::Move(int x, int q, int first, int end) {
  const int r = pos_[x];
  if (r == q) return;
  if (r > q) {
    for (int p = r; p > q; --p) at_[p] = at_[p - 1];
    at_[q] = x;
  } else {
    for (int p = r; p < q - 1; ++p) at_[p] = at_[p + 1];
    at_[q - 1] = x;
  }
  for (int p = first; p < end; ++p) pos_[at_[p]] = p;
}

int Collector::Order() {
  at_.assign(static_cast<size_t>(n_ + 2), 0);
  pos_.assign(static_cast<size_t>(n_ + 2), 0);
  for (int k = 1; k <= n_; ++k) at_[k] = pos_[k] = k;
  for (int i = 0; i < h_->ncompts; ++i) {
    const int first = h_->childstart[i], end = h_->childstart[i + 1];
    if (end - first < 2) continue;
    // Insertion sort.
    for (int j = first + 1; j < end; ++j) {
      const int it = at_[j];
      int q = j;
      while (q > first && !Before(at_[q - 1], it)) --q;
      Move(it, q, first, end);
    }
    // Reversal-potential elements right before their channels; Mg blocks
    // right after theirs.
    int moved = 0;
    for (int p = first; p < end; ++p) {
      const int x = at_[p];
      const short t = T(x);
      if (t >= 20 && t <= 39) {
        const int m = h_->childmsg[x];
        if (m < 0 && h_->childlink[x] == 0)
          SetupWarning(h_, "%s should send a I_Ca or INFLUX msg because it gets Ek from a ghk.\n", Pathname(E(x)));
        if (m != 0 && std::abs(m) != moved && std::abs(m) >= first && std::abs(m) < end) {
          moved = std::abs(m);
          Move(moved, pos_[x], first, end);
        }
      }
      if (t == CH_MGBLOCK) {
        const int c = h_->childcode[x];
        if (c >= first && c < end && pos_[x] != pos_[c] + 1) Move(x, pos_[c] + 1, first, end);
      }
    }
    // A channel that reads a DOMAINCONC right after its source.
    int last_source = 0;
    std::unordered_set<int> handled;
    for (int p = first; p < end; ++p) {
      const int x = at_[p];
      const short t = T(x);
      const bool channel = (t >= CH_TAB && t <= CH_TABCURRENT) || t == CH_TABCURRENT_GBAR;
      if (!channel || h_->childcode[x] >= 0 || handled.count(x)) continue;
      handled.insert(x);
      const int s = -h_->childcode[x];
      if (s < first || s >= end) continue;
      if (s == last_source) {
        SetupError(h_, "%s is the source of more than one DOMAINCONC msg.\n", Pathname(E(s)));
        return -1;
      }
      last_source = s;
      if (pos_[s] + 1 < end) {
        const int y = at_[pos_[s] + 1];
        const bool swap = T(y) == CH_TABCURRENT_GBAR ||
                          (h_->childmsg[s] != 0 && h_->childmsg[y] == h_->childmsg[s] && T(y) >= 20 && T(y) <= 25);
        if (swap && y != x) Move(y, pos_[s], first, end);
      }
      if (pos_[x] != pos_[s] + 1) Move(x, pos_[s] + 1, first, end);
      --p;  // look at this position again
    }
  }
  return 0;
}

// Puts the records into the new order and renumbers the links.
int Collector::Apply() {
  std::vector<int> renum(static_cast<size_t>(n_ + 2), 0);
  for (int p = 1; p <= n_; ++p) renum[at_[p]] = p;
  auto permute = [&](auto* a) {
    if (!a) return;
    std::vector<std::remove_reference_t<decltype(a[0])>> copy(a, a + n_ + 1);
    for (int p = 1; p <= n_; ++p) a[p] = copy[at_[p]];
  };
  permute(h_->children);
  permute(h_->childtypes);
  permute(h_->childdata);
  permute(h_->childmsg);
  permute(h_->childlink);
  permute(h_->childcode);
  permute(h_->childpos);
  permute(h_->childnames);
  auto re = [&](int& v) {
    if (v > 0) v = renum[v];
    else if (v < 0) v = -renum[-v];
  };
  for (int k = 1; k <= n_; ++k) {
    const short t = T(k);
    switch (t) {
      case CH_EMMPUMP: case CH_TAUPUMP: case CH_MMPUMP:
        re(h_->childlink[k]);
        break;
      case CH_HILLPUMP:
        re(h_->childmsg[k]);
        re(h_->childlink[k]);
        break;
      case CH_NEUTRAL: case CH_MGBLOCK: case CH_POOLBUF: case CH_FIXBUF: case 61: case 62: case 63: case 66:
      case 67: case 68:
        if (t != CH_MGBLOCK) {
          h_->childpos[k] = h_->childmsg[k];
          h_->childmsg[k] = 0;
        }
        re(h_->childlink[k]);
        break;
      case CH_SPIKEGEN: case CH_CACONCEN: case CH_POOL: case 71: case 72: case 73:
        break;
      default:
        re(h_->childcode[k]);
        re(h_->childmsg[k]);
        re(h_->childlink[k]);
        re(h_->childpos[k]);
        break;
    }
  }
  return 0;
}

void Collector::ValueLayout() {
  const int nc = h_->nchildren;
  h_->compgiv = Zeroed<int>(h_->ncompts);
  h_->childgiv = Zeroed<int>(nc > 0 ? nc + 2 : 1);
  int n = 1;
  for (int i = 0; i < h_->ncompts; ++i) {
    n += 2;
    if (nc > 0)
      for (int k = h_->childstart[i]; k < h_->childstart[i + 1]; ++k) {
        switch (T(k)) {
          case CH_TAB: case CH_TAB2D: case CH_TABCURRENT: case CH_C2: case CH_C3: case CH_SYNCHAN: case CH_MGBLOCK:
            h_->childgiv[k] = n;
            n += 3;
            break;
          case CH_EMMPUMP:
            h_->childgiv[k] = n;
            n += 1;
            break;
          default:
            h_->childgiv[k] = 0;
            break;
        }
      }
    h_->compgiv[i] = n;
    n += 1;
  }
  // The taupumps' kP dt: the voltage-dependent ones first, in child order,
  // which is the order their ops write the entries from ovals on (one
  // entry each); then the others, whose constant value RESET writes.
  const int m = n;
  for (int k = 1; k <= nc; ++k)
    if (T(k) == CH_TAUPUMP &&
        hines_layout::VoltageDependentTaupump(static_cast<const taupump_type*>(h_->children[k])))
      h_->childgiv[k] = n++;
  for (int k = 1; k <= nc; ++k)
    if (T(k) == CH_TAUPUMP &&
        !hines_layout::VoltageDependentTaupump(static_cast<const taupump_type*>(h_->children[k])))
      h_->childgiv[k] = n++;
  h_->ngivals = n;
  h_->givals = Zeroed<double>(n);
  h_->ovals = h_->givals + m;
}

// Concentration slots. A concentration read by a nernst or ghk takes its
// slot next to its partner on the other side of the membrane (inside first),
// or keeps the partner's slot free, since the reversal potential reads the
// pair together.
int Collector::Slots() {
  h_->fconc = Zeroed<int>(h_->ncompts);
  int s = 0;
  std::vector<bool> done(static_cast<size_t>(n_ + 2), false);
  // The partners by group: inside (-1) and outside (+1) concentrations that
  // a reversal potential reads.
  std::unordered_map<int, int> inside, outside;
  for (int k = 1; k <= n_; ++k) {
    const short t = T(k);
    const bool conc = t == CH_CACONCEN || t == CH_POOL || (t >= 71 && t <= 73);
    if (!conc || h_->childmsg[k] != -1) continue;
    if (h_->childpos[k] == -1) inside.emplace(h_->childcode[k], k);
    if (h_->childpos[k] == 1) outside.emplace(h_->childcode[k], k);
  }
  auto paired = [&](int k) {
    if (done[k]) return;
    const int g = h_->childcode[k];
    if (h_->childpos[k] == -1) {
      h_->childmsg[k] = s;
      done[k] = true;
      auto o = outside.find(g);
      if (o != outside.end() && !done[o->second]) {
        h_->childmsg[o->second] = s + 1;
        done[o->second] = true;
      }
      s += 2;
    } else if (h_->childpos[k] == 1) {
      auto in = inside.find(g);
      if (in != inside.end() && !done[in->second]) {
        h_->childmsg[in->second] = s;
        done[in->second] = true;
      }
      h_->childmsg[k] = s + 1;
      done[k] = true;
      s += 2;
    } else {
      h_->childmsg[k] = s++;
      done[k] = true;
    }
  };
  for (int i = 0; i < h_->ncompts; ++i) {
    const int first = h_->childstart[i], end = h_->childstart[i + 1];
    h_->fconc[i] = s;
    for (int k = first; k < end; ++k) {
      const short t = T(k);
      if (t == CH_POOLBUF) {
        h_->childmsg[k] = s++;
        done[k] = true;
      } else if (t == CH_CACONCEN || t == CH_POOL) {
        if (h_->childmsg[k] == -1 || done[k]) {
          paired(k);
        } else {
          h_->childmsg[k] = s++;
          done[k] = true;
        }
      }
    }
    for (int k = first; k < end; ++k) {
      const short t = T(k);
      if (t >= CH_FIXBUF && t <= 63) {
        h_->childmsg[k] = s++;
      } else if (t >= 66 && t <= 68) {
        h_->childmsg[k] = s;
        s += 2;
      } else if (t >= 71 && t <= 73) {
        if (h_->childmsg[k] == -1 || done[k]) {
          paired(k);
        } else {
          h_->childmsg[k] = s++;
          done[k] = true;
        }
      }
    }
    for (int k = first; k < end; ++k) {
      const short t = T(k);
      int* link = h_->childlink;
      int* msg = h_->childmsg;
      switch (t) {
        case CH_EMMPUMP: case CH_TAUPUMP: case CH_MMPUMP:
          msg[k] = link[k] > 0 ? msg[link[k]] : 0;
          break;
        case CH_NERNST: case CH_GHK:
          msg[k] = link[k] > 0 ? msg[link[k]] - (h_->childpos[link[k]] != -1 ? 1 : 0) : 0;
          break;
        case CH_HILLPUMP: {
          const int shell = link[k], pool = msg[k];
          h_->childcode[k] = shell;
          h_->childpos[k] = pool;
          link[k] = pool ? msg[pool] : 0;
          msg[k] = shell ? msg[shell] : 0;
          break;
        }
        case CH_POOLBUF: case CH_FIXBUF:
          link[k] = link[k] > 0 ? msg[link[k]] : 0;
          break;
        case 61: case 62: case 63: case 66: case 67: case 68: {
          const int shell = link[k];
          const int bits = shell > 0 ? h_->childlink[shell] % 10 : 0;
          link[k] = shell > 0 ? msg[shell] : 0;
          const bool up = MsgElm(k, BUF_BDIFF_UP, nullptr, -2) != nullptr;
          const bool down = MsgElm(k, BUF_BDIFF_DOWN, nullptr, -2) != nullptr;
          if (up != ((bits & 1) != 0) || down != ((bits & 2) != 0)) {
            SetupError(h_, "inconsistency between diffusion of %s and difshell diffusion.\n", E(k)->name);
            return -1;
          }
          if (!up && !down) T(k) = CH_FIXBUF;
          break;
        }
        case 71: case 72: case 73: {
          const int g = h_->childcode[k], bits = link[k] % 10;
          if (k > first) {
            const int b = k - 1;
            if (T(b) == t && h_->childcode[b] == g && !(bits & 1)) return ShellBug();
            if (h_->childcode[b] != g && (bits & 1)) return ShellBug();
          }
          if (k + 1 < end) {
            const int a = k + 1;
            if (T(a) == t && h_->childcode[a] == g && !(bits & 2)) return ShellBug();
            if (h_->childcode[a] != g && (bits & 2)) return ShellBug();
          }
          break;
        }
        default:
          break;
      }
    }
  }
  h_->nconcs = s;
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

}  // namespace

int do_hget_children(Hsolve* h) { return Collector(h).Run(); }
