// Concentrations under a compiled solver: Ca_concen pools, shells, pools,
// their pumps and the buffers of pools become a second op stream (concops
// with its values concchip), run each step after the channel stream has
// added the membrane currents into `flux`; the shells of one group in one
// compartment that exchange ions by diffusion form a diffusion system,
// solved implicitly each step.
//
// Units as the concentration library's: mM, s, m^3, A; Faraday's constant
// 96487 C/mol.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hsolve/hines/hines.h"
#include "hsolve/hines/hines_layout.h"
#include "kernel/library.h"
#include "kernel/schedule.h"
#include "shell/errors.h"
#include "shell/shell.h"

namespace {

template <class T>
T* Zeroed(int n) {
  return static_cast<T*>(std::calloc(static_cast<size_t>(n > 0 ? n : 1), sizeof(T)));
}

constexpr double kFaraday = 96487.0;  // C/mol

const char* BaseName(Element* e) {
  object_type* o = e ? BaseObject(e) : nullptr;
  return o && o->name ? o->name : "";
}

bool IsShell(short t) { return t >= 71 && t <= 73; }

// Both passes of the stream compiler.
class ConcCompiler {
 public:
  ConcCompiler(Hsolve* h, bool counting) : h_(h), counting_(counting) {}
  void Run();
  int ops() const { return o_; }
  int values() const { return v_; }

 private:
  void Op(int w) {
    if (!counting_) h_->concops[o_] = w;
    ++o_;
  }
  void Select(int slot, bool pool_code, bool pool_kind) {
    if (slot == std::abs(m_) && !first_) return;
    if (!first_ && slot == std::abs(m_)) return;
    const bool first = first_ || (pool_code && last_pool_);
    Op(first ? 10101 : 10100);
    Op(slot);
    first_ = false;
    m_ = pool_kind ? -slot : slot;
    last_pool_ = pool_kind;
  }

  Hsolve* h_;
  bool counting_;
  int o_ = 0, v_ = 0;
  int m_ = 0;
  bool first_ = true, last_pool_ = false;
};

void ConcCompiler::Run() {
  m_ = -h_->nconcs;
  for (int i = 0; i < h_->ncompts; ++i) {
    for (int k = h_->childstart[i]; k < h_->childstart[i + 1]; ++k) {
      const short t = h_->childtypes[k];
      Element* e = h_->children[k];
      const int* msg = h_->childmsg;
      const int* link = h_->childlink;
      // The slot the child's ops work on.
      if (t == CH_POOLBUF || t == CH_POOL) {
        Select(t == CH_POOLBUF ? link[k] : msg[k], true, true);
      } else if (t == CH_TAUPUMP || t == CH_MMPUMP || t == CH_HILLPUMP || (IsShell(t) && link[k] >= 10)) {
        const bool pool = t == CH_HILLPUMP && h_->childpos[k] != 0;
        Select(pool ? link[k] : msg[k], false, pool);
      }
      // The put routines find the child's values here (also without element
      // names).
      const bool recorded = t == CH_CACONCEN || t == CH_TAUPUMP || t == CH_MMPUMP || t == CH_HILLPUMP ||
                            t == CH_POOLBUF || t == CH_POOL || IsShell(t);
      if (recorded && !counting_) {
        h_->childops[k] = o_;
        h_->childchips[k] = v_;
      }
      switch (t) {
        case CH_CACONCEN:
          if (!counting_) h_check_msgs(h_, e, 10200, t, i, o_, v_);
          Op(10200);
          Op(msg[k]);
          v_ += 3;
          break;
        case CH_TAUPUMP: {
          if (!counting_) h_check_msgs(h_, e, 11000, t, i, o_, v_);
          const taupump_type* p = static_cast<const taupump_type*>(e);
          if (p->T_A > 0 || p->T_B != 0) {
            Op(11000);
            Op(i);
            v_ += 5;
          } else {
            Op(11001);
            v_ += 2;
          }
          break;
        }
        case CH_MMPUMP:
          if (!counting_) h_check_msgs(h_, e, 11010, t, i, o_, v_);
          Op(11010);
          v_ += 2;
          break;
        case CH_HILLPUMP:
          if (h_->childpos[k] != 0) {
            Op(11012);
            Op(static_cast<const hillpump_type*>(e)->Hill);
            Op(msg[k]);
            v_ += 3;
          } else {
            Op(11011);
            Op(static_cast<const hillpump_type*>(e)->Hill);
            v_ += 2;
          }
          break;
        case CH_POOLBUF:
          if (!counting_) h_check_msgs(h_, e, 12000, t, i, o_, v_);
          Op(12000);
          Op(msg[k]);
          v_ += 3;
          break;
        case CH_POOL:
          if (!counting_) h_check_msgs(h_, e, 10100, t, i, o_, v_);
          if (std::strcmp(BaseName(e), "difshell") == 0 && link[k] >= 10) {
            Op(10103);
            v_ += 2;
          }
          Op(12100);
          break;
        case CH_FIXBUF: case 61: case 62: case 63:
          if (!counting_) h_check_msgs(h_, e, 12000, t, i, o_, v_);
          break;
        case 71: case 72: case 73:
          if (!counting_) h_check_msgs(h_, e, 10100, t, i, o_, v_);
          if (link[k] >= 10) {
            Op(10103);
            v_ += 2;
          }
          break;
        default:
          break;
      }
    }
  }
  Op(m_ < 0 ? 10202 : 10102);
}

}  // namespace

int h_init_conc_chip(Hsolve* h) {
  Action* recalc = GetAction("RECALC");
  for (int k = 1; k <= h->nchildren && recalc; ++k) CallElement(h->children[k], recalc);
  ConcCompiler count(h, true);
  count.Run();
  h->nconcops = count.ops();
  h->nconcchips = count.values();
  h->concops = Zeroed<int>(h->nconcops);
  h->concchip = Zeroed<double>(h->nconcchips);
  ConcCompiler fill(h, false);
  fill.Run();
  if (fill.ops() != h->nconcops)
    std::fprintf(stderr, "Error in %s: Bug #1 in h_init_conc_chip %d.\n", h->name ? h->name : "", fill.ops());
  if (fill.values() != h->nconcchips)
    std::fprintf(stderr, "Error in %s: Bug #2 in h_init_conc_chip %d.\n", h->name ? h->name : "", fill.values());
  // A stream of its end word alone has nothing to run.
  if (h->nconcchips == 0 && h->nconcops == 1) h->nconcops = 0;
  return 0;
}

int h_init_conc_solve(Hsolve* h) {
  const int n = h->nconcs;
  std::free(h->conc);
  std::free(h->flux);
  std::free(h->codiag);
  h->conc = Zeroed<double>(n);
  h->flux = Zeroed<double>(n);
  h->coresult = Zeroed<double>(n);
  h->codiag = Zeroed<double>(n);
  for (int s = 0; s < n; ++s) h->codiag[s] = 1.0;
  // The systems: the shells of one group within one compartment.
  std::vector<int> first_child, first_slot, shells;
  std::vector<int> fdiffs(static_cast<size_t>(h->ncompts + 1), 0);
  for (int i = 0; i < h->ncompts; ++i) {
    fdiffs[i] = static_cast<int>(shells.size());
    int group = 0;
    for (int k = h->childstart[i]; k < h->childstart[i + 1]; ++k) {
      const short t = h->childtypes[k];
      if (t == CH_CACONCEN && h->childcode[k] != group) group = 0;
      const bool buffer = (t >= CH_FIXBUF && t <= 63) || (t >= 66 && t <= 68);
      if (!buffer && !IsShell(t)) continue;
      if (buffer && h->childcode[k] != 0 && k + 1 < h->childstart[i + 1]) {
        // A buffer that belongs to a shell of a diffusion system.
        bool in_system = false;
        for (int q = k + 1; q < h->childstart[i + 1]; ++q)
          if (IsShell(h->childtypes[q]) && h->childcode[q] == h->childcode[k]) in_system = true;
        if (!in_system) continue;
        if (!(h->object && h->object->method == HINES_CRANK_NICOLSON)) {
          ErrorMessage("SETUP", "Cannot solve buffer equations with backward Euler method.  Use Crank-Nicholson for",
                       h);
          return -1;
        }
        // The block solve of shells with buffers is not done by this solver.
        SetupError(h, "buffer %s in a system of diffusion shells cannot be solved yet.\n", Pathname(h->children[k]));
        return -1;
      }
      if (buffer) continue;
      if (h->childcode[k] != group) {
        group = h->childcode[k];
        first_child.push_back(k);
        first_slot.push_back(h->childmsg[k]);
        shells.push_back(0);
      }
      ++shells.back();
    }
  }
  const int nd = static_cast<int>(shells.size());
  // The solve takes a system's shells in consecutive slots.
  for (int d = 0; d < nd; ++d) {
    int expect = first_slot[d], seen = 0;
    for (int k = first_child[d]; k <= h->nchildren && seen < shells[d]; ++k) {
      if (!IsShell(h->childtypes[k]) || h->childcode[k] != h->childcode[first_child[d]]) continue;
      if (h->childmsg[k] != expect++) {
        SetupError(h, "the shells of %s's system do not take consecutive concentration slots.\n",
                   Pathname(h->children[first_child[d]]));
        return -1;
      }
      ++seen;
    }
  }
  h->ndiffs = nd;
  if (nd == 0 || h->readflag == 2) {
    h->cores = Zeroed<double>(n);
    return 0;
  }
  fdiffs[h->ncompts] = nd;
  h->fdiffs = Zeroed<int>(h->ncompts + 1);
  std::memcpy(h->fdiffs, fdiffs.data(), sizeof(int) * fdiffs.size());
  h->dchild = Zeroed<int>(nd + 1);
  h->dconc = Zeroed<int>(nd + 1);
  h->nshells = Zeroed<int>(nd + 1);
  h->nshrows = Zeroed<int>(nd + 1);
  h->nshelms = Zeroed<int>(nd + 1);
  h->nshfix = Zeroed<int>(nd + 1);
  h->fcoval = Zeroed<int>(nd + 1);
  h->fbufval = Zeroed<int>(nd + 1);
  int r = 0;
  h->maxshells = 0;
  h->maxshcols = 1;
  for (int d = 0; d < nd; ++d) {
    h->dchild[d] = first_child[d];
    h->dconc[d] = first_slot[d];
    h->nshells[d] = shells[d];
    h->nshrows[d] = 1;
    h->nshelms[d] = 1;
    h->fcoval[d] = r;
    h->fbufval[d] = 0;
    // A single shell has no neighbour in its system: one row, no coupling.
    r += shells[d] > 1 ? 2 * (shells[d] - 1) : 0;
    if (shells[d] > h->maxshells) h->maxshells = shells[d];
  }
  h->fcoval[nd] = r;
  h->covals0 = Zeroed<double>(r);
  const int M = h->maxshells * h->maxshcols;
  h->covals = Zeroed<double>(M);
  h->cores = Zeroed<double>(n > M ? n : M);
  return 0;
}

int h_setup_conc_solve(Hsolve* h) {
  const bool crank = h->object && h->object->method == HINES_CRANK_NICOLSON;
  const double step = crank ? h->dt / 2 : h->dt;
  Action* recalc = GetAction("RECALC");
  for (int d = 0; d < h->ndiffs; ++d) {
    const int N = h->nshells[d];
    std::vector<int> k(static_cast<size_t>(N));
    // The system's shells in order, from the innermost; its pumps are
    // passed over.
    int found = 0;
    for (int c = h->dchild[d]; c <= h->nchildren && found < N; ++c)
      if (IsShell(h->childtypes[c]) && h->childcode[c] == h->childcode[h->dchild[d]]) k[found++] = c;
    if (found != N) {
      std::fprintf(stderr, "Error in %s: Bug #1 in h_setup_conc_solve %d %d.\n", h->name ? h->name : "", d,
                   h->dchild[d]);
      return -1;
    }
    double* cv = h->covals0 + h->fcoval[d];
    auto delta = [&](int s) { return static_cast<double>(h->childdata[k[s]]); };
    for (int s = 0; s < N; ++s) {
      difshell_type* e = static_cast<difshell_type*>(h->children[k[s]]);
      if (recalc) CallElement(e, recalc);
      const double w = 2 * step * e->D / e->vol;
      // Between shells 0 and 1 both sides take 2 delta_0 + delta_1.
      auto gap = [&](int a, int b) { return a == 0 ? 2 * delta(0) + delta(1) : delta(a) + delta(b); };
      if (s > 0) *cv++ = w * e->surf_down / gap(s - 1, s);
      if (s + 1 < N) *cv++ = w * e->surf_up / gap(s, s + 1);
    }
  }
  return 0;
}

namespace {

int UndefinedConc(const Hsolve* h, const int* at) {
  const long k = at - h->concops;
  auto word = [h](long i) { return i >= 0 && i < h->nconcops ? h->concops[i] : 0; };
  Error();
  std::printf("Error hsolve: undefined concchip operation: %d %d %d\n", word(k - 1), word(k), word(k + 1));
  return -1;
}

template <bool kKept>
int RunConc(Hsolve* h) {
  const int* o = h->concops;
  const double* c = h->concchip;
  double* conc = h->conc;
  double* flux = h->flux;
  double* coresult = h->coresult;
  double* codiag = h->codiag;
  double* ovals = h->ovals;
  const double dt = h->dt;
  int cur = 0;
  double sum = 0.0;
  for (;;) {
    switch (*o) {
      case 10100:
        coresult[cur] = sum;
        cur = o[1];
        sum = 0;
        o += 2;
        break;
      case 10101:
        cur = o[1];
        sum = 0;
        o += 2;
        break;
      case 10102:
        coresult[cur] = sum;
        return 0;
      case 10202:
        return 0;
      case 10103:
        sum += flux[cur] * c[1] + c[0];
        if (!kKept) flux[cur] = 0;
        o += 1;
        c += 2;
        break;
      case 10200: {
        const int s = o[1];
        const double Cb = c[0], p = c[1], q = c[2];
        conc[s] = Cb + ((conc[s] - Cb) * (2 - p) + flux[s] * q) / p;
        if (!kKept) flux[s] = 0;
        o += 2;
        c += 3;
        break;
      }
      case 11000: {
        const double r = dt / (c[1] * std::exp((h->vm[o[1]] - c[2]) * c[3]) + c[0]);
        codiag[cur] += r;
        sum += c[4] * r;
        if (kKept && ovals) *ovals++ = r;
        o += 2;
        c += 5;
        break;
      }
      case 11001:
        codiag[cur] += c[1];
        sum += c[0];
        o += 1;
        c += 2;
        break;
      case 11010:
        codiag[cur] += c[0] / (conc[cur] + c[1]);
        o += 1;
        c += 2;
        break;
      case 11011: {
        const double C = conc[cur];
        const int hill = o[1];
        const double f = hill == 2 ? C : hill == 3 ? C * C : hill == 4 ? C * C * C : 1.0;
        codiag[cur] += c[1] * f / (C * f + c[0]);
        o += 2;
        c += 2;
        break;
      }
      case 11012: {
        const int hill = o[1], shell = o[2];
        const double C = conc[shell];
        const double f = hill == 2 ? C : hill == 3 ? C * C : hill == 4 ? C * C * C : 1.0;
        const double u = f / (C * f + c[0]);
        codiag[shell] += c[1] * u;
        sum += c[2] * u * C;
        o += 3;
        c += 3;
        break;
      }
      case 12000: {
        const int s = o[1];
        const double B = conc[s], C = conc[cur];
        const double Bn = ((1 - c[0]) * B + c[1]) / (1 + c[0] + c[2] * C);
        conc[s] = Bn;
        sum += Bn - B;
        o += 2;
        c += 3;
        break;
      }
      case 12100:
        // The pumps of a pool act implicitly, through its diagonal.
        conc[cur] = (conc[cur] + sum) / codiag[cur];
        codiag[cur] = 1.0;
        sum = 0;
        o += 1;
        break;
      default:
        return UndefinedConc(h, o);
    }
  }
}

}  // namespace

int do_h2_conc_chip_update(Hsolve* h) { return RunConc<false>(h); }
int do_h4_conc_chip_update(Hsolve* h) { return RunConc<true>(h); }

void do_h_conc_solve(Hsolve* h) {
  const bool crank = h->object && h->object->method == HINES_CRANK_NICOLSON;
  double* conc = h->conc;
  double* codiag = h->codiag;
  const double* coresult = h->coresult;
  double* work = h->cores;  // per shell: the eliminated diagonal
  double* rhs = h->covals;  // per shell: the eliminated right-hand side
  for (int d = 0; d < h->ndiffs; ++d) {
    const int N = h->nshells[d];
    const double* cv = h->covals0 + h->fcoval[d];
    // The shells' slots follow one another from the first one's.
    const int s0 = h->dconc[d];
    // Forward elimination from the innermost shell.
    double up_prev = 0.0;  // coupling of the previous shell upwards (its u)
    for (int s = 0; s < N; ++s) {
      const double down = s > 0 ? cv[2 * s - 1] : 0.0;
      const double up = s + 1 < N ? cv[2 * s] : 0.0;
      const int slot = s0 + s;
      double diag = codiag[slot] + down + up;
      codiag[slot] = 1.0;
      double b = conc[slot] + coresult[slot];
      if (s > 0) {
        const double f = down / work[s - 1];
        diag -= f * up_prev;
        b += f * rhs[s - 1];
      }
      work[s] = diag;
      rhs[s] = b;
      up_prev = up;
    }
    // Back substitution from the outermost.
    double next = 0.0;
    for (int s = N - 1; s >= 0; --s) {
      const double up = s + 1 < N ? cv[2 * s] : 0.0;
      const double x = (rhs[s] + up * next) / work[s];
      next = x;
      const int slot = s0 + s;
      conc[slot] = crank ? 2 * x - conc[slot] : x;
    }
  }
}
