// The checks of the children of the solved compartments: how each is wired
// to its compartment and to the other children (the first pass), the links
// each child records to the children it feeds or reads (the second pass) and
// their completion for the op-code compiler (the third pass).
#include <algorithm>
#include <cmath>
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

// Index modes of the two-dimensional tables.
enum : int { VOLT_INDEX = 0, C1_INDEX = 1, C2_INDEX = 2, DOMAIN_INDEX = 3, VOLT_C1_INDEX = -1, VOLT_C2_INDEX = -2,
             VOLT_DOMAIN_INDEX = -3, C1_C2_INDEX = -4, DOMAIN_C2_INDEX = -5 };

// The shape_mode of a shell or diffusing buffer, -1 for any other element.
int ShapeMode(Element* e) {
  const char* t = BaseName(e);
  if (std::strcmp(t, "difshell") == 0) return static_cast<const difshell_type*>(e)->shape_mode;
  if (std::strcmp(t, "difbuffer") == 0) return static_cast<const difbuffer_type*>(e)->shape_mode;
  if (std::strcmp(t, "dif2buffer") == 0) return static_cast<const dif2buffer_type*>(e)->shape_mode;
  return -1;
}

// Which buffer of a concentration a buffer is: rates and diffusion constants
// folded into one integer.
int Signature(Element* e, short code) {
  // Reads buffers of each kind through fixbuffer_type, so kBb and kBf must be reachable through
  // that type in a difbuffer and a dif2buffer as well.
  const fixbuffer_type* b = static_cast<const fixbuffer_type*>(e);
  // The factor 11 makes the result depend on which rate is which: kBb 2 and kBf 5 give 27, kBb 5
  // and kBf 2 give 57. The cast drops the fraction, so rates that differ by little can fold to the
  // same integer. CheckBuffer keeps the result in childmsg, and Before uses it to order buffers
  // that share group, position and code.
  int s = static_cast<int>(11.0f * b->kBb + b->kBf);
  if (code >= 61 && code <= 65) s += static_cast<int>(static_cast<const difbuffer_type*>(e)->D * 1.3e12);
  if (code >= 66 && code <= 70) {
    const dif2buffer_type* d = static_cast<const dif2buffer_type*>(e);
    s += static_cast<int>(d->Dfree * 1.3e12) + static_cast<int>(d->Dbound * 1.7e12);
  }
  return s;
}

// The senders whose flux direction may settle the side of the membrane in FluxScan. A flux from
// another type of element is linked and counted but leaves childpos as it was.
bool IsChannelSource(const char* t) {
  return std::strcmp(t, "tabchannel") == 0 || std::strcmp(t, "tab2Dchannel") == 0 || std::strcmp(t, "neutral") == 0;
}

}  // namespace

// Walks through the messages that reach concentration k, one type at a time, and writes the link
// on the sender: childlink[c] is k for a plain flux and -k for one with a factor, which goes to
// childdata[c]. SecondPass relies on that sign when it refuses a scaled flux together with a
// DOMAINCONC. For k itself it counts the fluxes and may settle childpos. It stops with -1 at the
// first failure and leaves the links written so far in place.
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
      // A sender has one childlink and so can feed one concentration; a nonzero link means an
      // earlier message has already taken it.
      if (h_->childlink[c] != 0) {
        SetupError(h_, "%s sends more than one I_Ca msg.\n", Pathname(src));
        return -1;
      }
      // The tens count fluxes while the units are left to the diffusion bits that CheckShell sets.
      // Both neighbours and two fluxes give 3 + 20 = 23, from which Slots gets the 3 back with %
      // 10.
      h_->childlink[k] += 10;
      // The side of the membrane that the message implies for k: -1 inside, 1 outside. Type 4
      // leaves it at 0, and type 5 is kept out by the t <= 3 test below, so neither settles a
      // position.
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
        // The factor is stored negated: a message value of 0.5 becomes -0.5, which the inward test
        // below does not take as inward.
        case 3: h_->childlink[c] = -k; h_->childdata[c] = static_cast<float>(-v); sign = 1; break;
        default: break;
      }
      const bool channel = IsChannelSource(BaseName(src));
      int& pos = h_->childpos[k];
      // A position of -1 or 1 is already next to the membrane and is kept; at 1, an inward flux
      // from a channel contradicts it and ends the setup. Any other position, such as the
      // provisional 1000 of CheckShell, gives way to the sign of a channel flux of types 0 to 3,
      // and the messages that follow are checked against the new value.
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
  // The message is optional, so its presence is tested first: a child without one passes the
  // check.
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

// A tabchannel: the concentration child of a concentration-dependent Z
// gate, and whether the compartment's potential is read.
int Collector::CheckTab(int i, int k, int first) {
  Element* e = E(k);
  int* pos = h_->childpos;
  tab_channel_type* c = static_cast<tab_channel_type*>(e);
  // Leaves in childpos what the Z gate reads: 0 for the potential, n or -n for concentration child
  // n. With a DOMAINCONC message childpos is not written here, and SecondPass records the source
  // in childcode instead.
  if (c->Z_alloced) {
    if (!c->Z_conc) {
      pos[k] = 0;
    } else if (!MsgElm(k, TAB_DOMAINCONC, nullptr, -2)) {
      // A concentration-dependent gate must have its concentration.
      Element* src = MsgElm(k, TAB_CONCEN, nullptr, -1);
      if (!src) return -1;
      const int n = Child(src, 50, first);
      if (n < 0) return -1;
      // The minus sign says that X or Y still needs the potential. With concentration child 12, a
      // channel that also has an X table gets -12 and has its VOLTAGE message checked in
      // ThirdPass; one with a Z table alone gets 12 and skips that check.
      pos[k] = (c->X_alloced || c->Y_alloced) ? -n : n;
    }
  }
  if (c->X_alloced || c->Y_alloced || (c->Z_alloced && !c->Z_conc)) h_->piCompFlags[i] = 1;
  return 0;
}

// A tab2Dchannel: the concentration children its index modes read, and
// whether the compartment's potential is read.
int Collector::CheckTab2D(int i, int k, int first) {
  Element* e = E(k);
  int* pos = h_->childpos;
  tab2channel_type* c = static_cast<tab2channel_type*>(e);
  // Folds the index modes of up to three tables into a and b. A missing table counts as 0, the
  // value of VOLT_INDEX. With X and Y both at -1 and Z at 2, Y repeats a, so b takes the mode of Z
  // and the result is a = -1, b = 2: one link for CONCEN and one for CONCEN2.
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
  // This mode reads both concentrations, so it is rewritten as one mode for each, and the two
  // blocks below then find the CONCEN child for childpos and the CONCEN2 child for childcode.
  if (a == C1_C2_INDEX || b == C1_C2_INDEX) {
    a = 1;
    b = 2;
  }
  if (std::abs(a) == 1 || std::abs(b) == 1) {
    Element* src = MsgElm(k, TAB_CONCEN, nullptr, -1);
    if (!src) return -1;
    const int n = Child(src, 50, first);
    if (n < 0) return -1;
    // As in CheckTab, a negative link keeps the VOLTAGE check of ThirdPass alive, while a positive
    // one skips it.
    pos[k] = (a < 0 || b < 0) ? -n : n;
  }
  if (std::abs(a) == 2 || std::abs(b) == 2 || a == DOMAIN_C2_INDEX || b == DOMAIN_C2_INDEX) {
    Element* src = MsgElm(k, TAB_CONCEN2, nullptr, -1);
    if (!src) return -1;
    const int n = Child(src, 50, first);
    if (n < 0) return -1;
    // With DOMAIN_C2_INDEX the CONCEN2 child goes to childpos, because childcode must stay free
    // for the DOMAINCONC source: SecondPass refuses a channel whose childcode is already positive.
    if (a == DOMAIN_C2_INDEX || b == DOMAIN_C2_INDEX)
      pos[k] = n;
    else
      h_->childcode[k] = n;
  }
  // The modes from VOLT_DOMAIN_INDEX (-3) to VOLT_INDEX (0) involve the potential. The modes of
  // the tables are tested besides a and b, since the folding drops one when X, Y and Z have three
  // different modes.
  auto volt = [](int m) { return m >= -3 && m <= 0; };
  if (volt(a) || volt(b) || (c->X_alloced && volt(c->Xindex)) || (c->Y_alloced && volt(c->Yindex)) ||
      (c->Z_alloced && volt(c->Zindex)))
    h_->piCompFlags[i] = 1;
  return 0;
}

// A tabcurrent: its tables, the concentration children its index mode
// reads, and whether it receives ADD_GBAR.
int Collector::CheckTabCurrent(int i, int k, int first) {
  Element* e = E(k);
  int* pos = h_->childpos;
  tab_current_type* c = static_cast<tab_current_type*>(e);
  if (!c->alloced) {
    SetupError(h_, "%s has no G_tab and I-tab tables.\n", Pathname(e));
    return -1;
  }
  const int g = c->Gindex;
  if (g >= -3 && g <= 0) h_->piCompFlags[i] = 1;
  // The new code matters later: ThirdPass accepts an ADD_GBAR destination only if it has this
  // code, and ValueLayout reserves no entries for it.
  if (MsgElm(k, TAB_ADD_GBAR, nullptr, -2)) T(k) = CH_TABCURRENT_GBAR;
  auto need = [&](int type) -> int {
    Element* src = MsgElm(k, type, nullptr, -1);
    if (!src) return -1;
    return Child(src, 50, first);
  };
  // The one mode here that needs two children: CONCEN goes to childpos and CONCEN2 to childcode.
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
    // Stored without a sign even for mode -2, because a negative childcode stands for a DOMAINCONC
    // source.
    h_->childcode[k] = n;
  }
  return 0;
}

// A buffer: its thickness and signature, and the concentration it buffers
// (a buffer of a pool or Ca_concen becomes a pool buffer).
int Collector::CheckBuffer(int k, int first, int end) {
  Element* e = E(k);
  const short code = T(k);
  if (code >= 61 && code <= 63) h_->childdata[k] = static_cast<difbuffer_type*>(e)->thick;
  if (code >= 66) h_->childdata[k] = static_cast<dif2buffer_type*>(e)->thick;
  // Until Apply moves it to childpos, childmsg of a buffer holds this signature and must not be
  // taken for a child number.
  h_->childmsg[k] = Signature(e, code);
  Element* src = MsgElm(k, BUF_CONCEN, nullptr, -1);
  if (!src) return 0;
  const int n = Child(src, 59, first);
  if (n < 0) return -1;
  // Children from end on belong to later compartments, and a buffer has to find its concentration
  // among the children of its own.
  if (n >= end) {
    SetupError(h_, "%s receives CONCEN msg from wrong conc %s.\n", Pathname(e), Pathname(src));
    return -1;
  }
  // Codes up to 70 are not difshells, so the source is a pool or a Ca_concen, which a diffusing
  // buffer cannot use. A lone shell that CheckShell has already turned into CH_POOL falls under
  // this test too.
  if (T(n) <= 70) {
    if (code != CH_FIXBUF) {
      SetupError(h_, "%s receives CONCEN msg from wrong conc %s.\n", Pathname(e), Pathname(src));
      return -1;
    }
    T(k) = CH_POOLBUF;
  }
  // ThirdPass fetches the buffer's group and position through this link, so that Before sorts the
  // buffer beside its concentration.
  h_->childlink[k] = n;
  return 0;
}

// A difshell: inside or outside the membrane, its diffusion neighbours, the
// group of shells it joins and the fluxes it receives.
int Collector::CheckShell(int i, int k, int first) {
  Element* e = E(k);
  int* pos = h_->childpos;
  difshell_type* s = static_cast<difshell_type*>(e);
  h_->childdata[k] = s->thick;
  const Compartment* c = static_cast<const Compartment*>(Compt(i));
  // A shell as wide as the compartment counts as inside. The values -1000 and 1000 are
  // provisional: they give the side but not yet the place among the other shells. A position that
  // was set beforehand must agree with the side found here.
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
  // Bit 1 of childlink stands for an inner neighbour and bit 2 for an outer one, so a shell in the
  // middle of a chain gets 3. Slots later compares these bits with the sorted order and with the
  // diffusion messages of the buffers.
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
  // A neighbour with a nonzero childcode has been checked already and has a group to join; the
  // inner one is preferred. If neither has a group yet, this shell opens one, which the neighbours
  // can join when their turn comes.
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
    // Positions grow outwards along a group: if the first shell checked stands at -1000, its outer
    // neighbour gets -999 and the next one -998. A position of 0 would be neither inside nor
    // outside, so the next test refuses it.
    if (pos[k] == 1000 || pos[k] == -1000) pos[k] = pos[join] + offset;
    if (pos[k] == 0) {
      SetupError(h_, "more than %d shells in a single compartment at %s.\n", 1000, Pathname(e));
      return -1;
    }
  } else {
    h_->childcode[k] = ++groups_;
    // Without neighbours there is no diffusion to solve, so the shell is treated as a pool from
    // here on; its group, side and fluxes are still recorded.
    if (!inner && !outer) T(k) = CH_POOL;
  }
  // A leak counts as one more flux in the tens of childlink; magnitudes up to 1e-12 are taken as
  // no leak.
  if (std::fabs(s->leak) > 1e-12) h_->childlink[k] += 10;
  static const int kTypes[] = {0, 1, 2, 3, 4, 5};
  if (FluxScan(i, k, kTypes, 6, false) != 0) return -1;
  return 0;
}

int Collector::CheckPass() {
  Action* recalc = GetAction("RECALC");
  for (int i = 0; i < h_->ncompts; ++i) {
    const int first = h_->childstart[i], end = h_->childstart[i + 1];
    for (int k = first; k < end; ++k) {
      Element* e = E(k);
      // RECALC runs before the fields of the child are read. Called after the switch, it would
      // leave the checks with the values from before the call.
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
          // The changed code has two effects: SecondPass demands a CONCEN message from the shell
          // the pump acts on, and ValueLayout gives the pump an entry of its own.
          if (val != 0.0f) T(k) = CH_EMMPUMP;  // a NaN too
          break;
        }
        case CH_TAB:
          if (CheckTab(i, k, first) != 0) return -1;
          break;
        case CH_TAB2D:
          if (CheckTab2D(i, k, first) != 0) return -1;
          break;
        case CH_TABCURRENT:
          if (CheckTabCurrent(i, k, first) != 0) return -1;
          break;
        case CH_MGBLOCK: {
          Element* src = MsgElm(k, MG_CHANNEL, nullptr, -1);
          if (!src) return -1;
          const int n = Child(src, 3, first);
          if (n < 0) return -1;
          // The link goes both ways: the block keeps its channel in childcode, the channel its
          // block in childpos. ThirdPass does not ask a synaptic channel with a nonzero childpos
          // for a CHANNEL message to the compartment, and Order places the block right after its
          // channel.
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
        case CH_FIXBUF: case 61: case 62: case 63: case 66: case 67: case 68:
          if (CheckBuffer(k, first, end) != 0) return -1;
          break;
        case CH_POOL: {
          h_->childcode[k] = ++groups_;
          h_->childlink[k] = 0;
          // Negative means inside: LinkReversal accepts the pool as a source of CIN, and then sets
          // the position to -1, but refuses it as a source of COUT.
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
          // Must be set before FluxScan, which keeps a position of -1; a Ca_concen therefore stays
          // inside whatever fluxes it receives.
          pos[k] = -1;
          h_->childdata[k] = static_cast<Ca_concen_type*>(e)->thick;
          static const int kTypes[] = {CA_I_CA, CA_FI_CA};
          if (FluxScan(i, k, kTypes, 2, true) != 0) return -1;
          break;
        }
        case 71: case 72: case 73:
          if (CheckShell(i, k, first) != 0) return -1;
          break;
        case CH_FURA2:
          SetupError(h_, "%s is a fura2, which chanmodes 2 to 5 cannot solve: use chanmode 0 or 1.\n",
                     Pathname(E(k)));
          return -1;
        default:
          if (const int shape = ShapeMode(E(k)); shape >= 0) {
            SetupError(h_,
                       "%s has a shape_mode (%d) that chanmodes 2 to 5 cannot solve (they take 0 to 2): use "
                       "chanmode 0 or 1.\n",
                       Pathname(E(k)), shape);
            return -1;
          }
          SetupError(h_, "bug #2 in do_hget_children.\n");
          return -1;
      }
    }
  }
  return 0;
}

// A hillpump: the pool and the shell its messages go to.
int Collector::LinkHillpump(int k, int first) {
  Element* e = E(k);
  // The pool and the shell may come in either order. With L a pool and F a shell, P is L and the
  // shell is F; with L a shell and F a pool, P is F and the shell is L. Two pools or two shells
  // are refused. If L is the single destination it also serves as the shell, even when it is a
  // pool.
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
  // For a hillpump childmsg means the pool and childlink the shell, with 0 for a missing one.
  h_->childmsg[k] = P;
  if (shell_e) {
    shell = Child(shell_e, 59, first);
    if (shell < 0) return -1;
  }
  if (P != 0 && MsgElm(P, BUF_CONCEN, nullptr, -1)) h_->childlink[P] = shell;
  h_->childlink[k] = shell;
  return 0;
}

// A nernst or ghk: the inside and outside concentrations it reads, which
// become the pair of its group.
int Collector::LinkReversal(int k, int first) {
  Element* e = E(k);
  int cin = 0;
  if (Element* src = MsgElm(k, REV_CIN, nullptr, -2)) {
    cin = Child(src, 50, first);
    if (cin < 0) return -1;
    // CIN has to come from a negative position and COUT from a positive one. The exact -1 or 1
    // written afterwards, together with a childmsg of -1, is the mark by which Slots recognises a
    // concentration to be paired, so a shell that stood at -998 moves to -1 here.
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
    // The outside concentration takes over the group of the inside one, so that Slots finds the
    // two as partners under one childcode. The link of k stays with the inside concentration and
    // points to the outside one only when there is no CIN.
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
          // SHELL_EQTAUPUMP is tried only when there is no SHELL_TAUPUMP destination; with
          // neither, the link is not touched.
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
            // The pump must read the same concentration that it acts on. With neither message both
            // pointers are null and the test passes.
            if (src != d) {
              SetupError(h_, "wrong source of CONCEN msg to %s.\n", Pathname(e));
              return -1;
            }
          }
          break;
        }
        case CH_HILLPUMP:
          if (LinkHillpump(k, first) != 0) return -1;
          break;
        case CH_NERNST: case CH_GHK:
          if (LinkReversal(k, first) != 0) return -1;
          break;
        case CH_TAB: case CH_TAB2D: case CH_TABCURRENT: case CH_TABCURRENT_GBAR: {
          double v = 0.0;
          Element* src = MsgElm(k, TAB_DOMAINCONC, &v, -2);
          if (!src) break;
          // A negative link comes from FluxScan and means that childdata holds the factor of the
          // flux, which the DOMAINCONC value below would overwrite. A plain flux has the factor 1,
          // so its childdata can be given up. FluxScan may reach a channel from a concentration
          // later in the list, hence this test has to wait for the second pass.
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
          // The minus sign tells a DOMAINCONC source from a CONCEN2 child, whose childcode is
          // positive; Order looks for it to place the channel right behind its source.
          h_->childcode[k] = -n;
          const float surface = T(k) == CH_TAB2D ? static_cast<tab2channel_type*>(e)->surface
                                : T(k) == CH_TAB ? static_cast<tab_channel_type*>(e)->surface
                                                 : static_cast<tab_current_type*>(e)->surface;
          // The message value per unit of surface: 6 with a surface of 3 is stored as 2.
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
          // childmsg says where the channel gets its Ek: 0 for its own field, n for the child that
          // sends EK, and -n for a ghk or tabcurrent that the channel feeds.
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
            // The channel takes over the link and the factor of the element it feeds. SecondPass
            // still writes these fields (the link of a ghk, the DOMAINCONC value of a tabcurrent),
            // so copying them earlier could pick up unfinished values.
            h_->childlink[k] = h_->childlink[n];
            h_->childdata[k] = h_->childdata[n];
          }
          const bool synaptic = t == CH_C2 || t == CH_C3 || t == CH_SYNCHAN;
          // A channel must send its CHANNEL message to this compartment unless it feeds a ghk or
          // tabcurrent (negative childmsg) or is a synaptic channel with an Mg block (nonzero
          // childpos).
          if (!(h_->childmsg[k] < 0 || (synaptic && h_->childpos[k] != 0)))
            if (HasMsgToElm(e, Compt(i), COMPT_CHANNEL, true) != 0) return -1;
          // A positive childpos stands for a concentration without the potential, or for an Mg
          // block; the VOLTAGE message is then not examined.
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
          // Gives a pump or buffer the group and position of its concentration, so that Before
          // sorts them together. LinkReversal can change both values during the second pass, so
          // they are copied only now.
          const int c = h_->childlink[k];
          if (c > 0) {
            h_->childcode[k] = h_->childcode[c];
            h_->childpos[k] = h_->childpos[c];
          }
          break;
        }
        case CH_HILLPUMP: {
          // A hillpump follows its pool rather than its shell; without a pool its group and
          // position are 0.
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
