// The order of the children of the solved compartments for the op-code
// compiler: each child after the children it reads, the records put into
// that order with their links renumbered, the kept values of chanmodes 4 and
// 5 laid out and the concentration slots numbered.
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
  // Children with codes of 50 and up go by group, then from the innermost position outwards (-1000
  // before -999), then by code, so a difbuffer (61) precedes the shell (71) at its position. Two
  // shells that agree in all three cannot be ordered and are reported.
  if (!changed && ta >= 50 && tb >= 50) {
    if (code[a] != code[b]) return code[a] < code[b];
    if (pos[a] != pos[b]) return pos[a] < pos[b];
    if (ta != tb) return ta < tb;
    if (ta > 70) {
      SetupError(h_, "bug #1 in do_hget_children.\n");
      return false;
    }
    // For these buffers childmsg still holds the signature, and the larger one goes first. Equal
    // signatures mean that the buffers cannot be told apart.
    if (msg[a] != msg[b]) return msg[a] > msg[b];
    ReportError(" during SETUP of %s: Buffer %s is identical to buffer %s. %d %d %d %d\n", h_->name ? h_->name : "",
                E(a)->name, E(b)->name, code[a], code[b], pos[a], pos[b]);
    return false;
  }
  if (ta < tb) return true;
  if (ta != tb) return false;
  if (ta >= 20 && ta <= 26) {
    // The concentration a channel depends on, without the sign flags: from childpos first, else
    // through the element that supplies its Ek, else the one its flux goes to. Links of -12 and 12
    // both give 12, so channels around one concentration gather, and channels without any (key 0)
    // come first.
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
  // When x stands before q, taking it out shifts the target back by one. With children 5, 6, 7, 8
  // in a row, moving 5 to before position 8 gives 6, 7, 5, 8: it lands at q - 1.
  const int r = pos_[x];
  if (r == q) return;
  if (r > q) {
    for (int p = r; p > q; --p) at_[p] = at_[p - 1];
    at_[q] = x;
  } else {
    for (int p = r; p < q - 1; ++p) at_[p] = at_[p + 1];
    at_[q - 1] = x;
  }
  // Restores pos_ as the inverse of at_ for the compartment; callers read pos_ again right after a
  // move.
  for (int p = first; p < end; ++p) pos_[at_[p]] = p;
}

int Collector::Order() {
  // at_ gives the child at a position, pos_ the position of a child, both counted from 1. Sorting
  // touches only these two: the records and their links keep the old numbers until Apply.
  at_.assign(static_cast<size_t>(n_ + 2), 0);
  pos_.assign(static_cast<size_t>(n_ + 2), 0);
  for (int k = 1; k <= n_; ++k) at_[k] = pos_[k] = k;
  for (int i = 0; i < h_->ncompts; ++i) {
    const int first = h_->childstart[i], end = h_->childstart[i + 1];
    if (end - first < 2) continue;
    // Insertion sort.
    for (int j = first + 1; j < end; ++j) {
      const int it = at_[j];
      // The scan passes every predecessor that is not strictly Before the child, so of two equal
      // children the later one ends up in front.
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
        // Channels with the same Ek source stand side by side after the sort. Remembering the last
        // element moved keeps it before the first of them instead of dragging it along to each
        // one. An element outside this compartment is left where it is.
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
      // A negative childcode is the DOMAINCONC source with its sign reversed. A source equal to
      // the one just handled means two channels want the same place behind it, which is an error.
      const int s = -h_->childcode[x];
      if (s < first || s >= end) continue;
      if (s == last_source) {
        SetupError(h_, "%s is the source of more than one DOMAINCONC msg.\n", Pathname(E(s)));
        return -1;
      }
      last_source = s;
      if (pos_[s] + 1 < end) {
        const int y = at_[pos_[s] + 1];
        // If the follower y of the source is a CH_TABCURRENT_GBAR or shares its Ek element, it
        // goes to the front: s, y becomes y, s, x, so x does not come between the source and y.
        // Otherwise y simply ends up behind x.
        const bool swap = T(y) == CH_TABCURRENT_GBAR ||
                          (h_->childmsg[s] != 0 && h_->childmsg[y] == h_->childmsg[s] && T(y) >= 20 && T(y) <= 25);
        if (swap && y != x) Move(y, pos_[s], first, end);
      }
      if (pos_[x] != pos_[s] + 1) Move(x, pos_[s] + 1, first, end);
      // The moves may have put another child at position p. The loop still ends, because handled
      // lets each channel through only once.
      --p;  // look at this position again
    }
  }
  return 0;
}

// Puts the records into the new order and renumbers the links.
int Collector::Apply() {
  // The inverse of at_, from old number to new. If at_ holds 3, 1, 2 for positions 1 to 3, old
  // child 3 becomes 1, and a link of -3 becomes -1, since re keeps the sign. Entry 0 stays "no
  // child".
  std::vector<int> renum(static_cast<size_t>(n_ + 2), 0);
  for (int p = 1; p <= n_; ++p) renum[at_[p]] = p;
  auto permute = [&](auto* a) {
    if (!a) return;
    std::vector<std::remove_reference_t<decltype(a[0])>> copy(a, a + n_ + 1);
    for (int p = 1; p <= n_; ++p) a[p] = copy[at_[p]];
  };
  // The types are permuted along with the rest, so T(k) in the loop below already speaks of the
  // new order.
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
          // The signature is no child number and must not be renumbered. Moving it to childpos
          // frees childmsg for the slot number that Slots assigns.
          h_->childpos[k] = h_->childmsg[k];
          h_->childmsg[k] = 0;
        }
        re(h_->childlink[k]);
        break;
      // Their childcode is a group number, and the childlink of a shell holds diffusion bits and a
      // flux count, so renumbering would corrupt them.
      case CH_SPIKEGEN: case CH_CACONCEN: case CH_POOL: case 71: case 72: case 73:
        break;
      default:
        // A channel can hold a child number in each of these four fields, with a sign that carries
        // a meaning of its own.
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
  // Entry 0 stays unused, so a childgiv of 0 means that the child has no kept value. A first
  // compartment with a single CH_TAB skips 2 entries, puts the channel at 3 to 5 and its own
  // compgiv at 6, and the next compartment starts from 7.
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
  // m is the first taupump entry. Without taupumps it equals ngivals, so ovals points just past
  // the array and must not be read.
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
  // Collects the concentrations LinkReversal marked with a childmsg of -1. This must precede the
  // numbering, which overwrites the mark with slot numbers.
  for (int k = 1; k <= n_; ++k) {
    const short t = T(k);
    const bool conc = t == CH_CACONCEN || t == CH_POOL || (t >= 71 && t <= 73);
    if (!conc || h_->childmsg[k] != -1) continue;
    if (h_->childpos[k] == -1) inside.emplace(h_->childcode[k], k);
    if (h_->childpos[k] == 1) outside.emplace(h_->childcode[k], k);
  }
  // Takes two slots for a marked concentration even when the partner is missing. With s at 4, an
  // outside one without a partner gets slot 5, slot 4 stays free and s becomes 6. A child already
  // placed by its partner returns at once.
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
        // Once placed by its partner, a concentration holds a slot number instead of -1; without
        // the look at done it would get a second slot.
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
        // A dif2buffer takes two slots, and childmsg names the first.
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
    // Turns child links into slot numbers. It needs the two loops above to be finished, since a
    // child may link to a concentration that stands behind it.
    for (int k = first; k < end; ++k) {
      const short t = T(k);
      int* link = h_->childlink;
      int* msg = h_->childmsg;
      switch (t) {
        case CH_EMMPUMP: case CH_TAUPUMP: case CH_MMPUMP:
          msg[k] = link[k] > 0 ? msg[link[k]] : 0;
          break;
        case CH_NERNST: case CH_GHK:
          // Gives the first slot of the pair whichever side is linked: an inside concentration
          // holds it already, while an outside one in slot 5 gives 4.
          msg[k] = link[k] > 0 ? msg[link[k]] - (h_->childpos[link[k]] != -1 ? 1 : 0) : 0;
          break;
        case CH_HILLPUMP: {
          // Both child numbers are read before they are overwritten. Afterwards childcode and
          // childpos hold the shell and pool as children, while childlink holds the slot of the
          // pool and childmsg that of the shell.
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
          // The units of the shell's childlink are the diffusion bits from CheckShell, below the
          // flux count in the tens. The buffer's own diffusion messages must go the same ways as
          // those of its shell.
          const int bits = shell > 0 ? h_->childlink[shell] % 10 : 0;
          link[k] = shell > 0 ? msg[shell] : 0;
          const bool up = MsgElm(k, BUF_BDIFF_UP, nullptr, -2) != nullptr;
          const bool down = MsgElm(k, BUF_BDIFF_DOWN, nullptr, -2) != nullptr;
          if (up != ((bits & 1) != 0) || down != ((bits & 2) != 0)) {
            SetupError(h_, "inconsistency between diffusion of %s and difshell diffusion.\n", E(k)->name);
            return -1;
          }
          // A buffer without diffusion in either direction is solved as a fixed one.
          if (!up && !down) T(k) = CH_FIXBUF;
          break;
        }
        case 71: case 72: case 73: {
          const int g = h_->childcode[k], bits = link[k] % 10;
          // Sorting put the shells of a group in order from inside to outside, so neighbours in
          // the list must be neighbours in diffusion. A shell of the same group and code just
          // before k requires the inner bit, and a child of another group there forbids it; the
          // test below does the same for the outer bit.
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
