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
    Op(first ? OP_CONC_FIRST : OP_CONC_NEXT);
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
          if (!counting_) h_check_msgs(h_, e, OP_CACONCEN, t, i, o_, v_);
          Op(OP_CACONCEN);
          Op(msg[k]);
          v_ += 3;
          break;
        case CH_TAUPUMP: {
          if (!counting_) h_check_msgs(h_, e, OP_TAUPUMP_V, t, i, o_, v_);
          const taupump_type* p = static_cast<const taupump_type*>(e);
          if (hines_layout::VoltageDependentTaupump(p)) {
            Op(OP_TAUPUMP_V);
            Op(i);
            v_ += 6;
          } else {
            Op(OP_TAUPUMP);
            v_ += 2;
          }
          break;
        }
        case CH_MMPUMP:
          if (!counting_) h_check_msgs(h_, e, OP_MMPUMP, t, i, o_, v_);
          Op(OP_MMPUMP);
          v_ += 2;
          break;
        case CH_HILLPUMP:
          if (h_->childpos[k] != 0) {
            Op(OP_HILLPUMP_POOL);
            Op(static_cast<const hillpump_type*>(e)->Hill);
            Op(msg[k]);
            v_ += 3;
          } else {
            Op(OP_HILLPUMP);
            Op(static_cast<const hillpump_type*>(e)->Hill);
            v_ += 2;
          }
          break;
        case CH_POOLBUF:
          if (!counting_) h_check_msgs(h_, e, OP_BUFFER, t, i, o_, v_);
          Op(OP_BUFFER);
          Op(msg[k]);
          v_ += 3;
          break;
        case CH_POOL:
          if (!counting_) h_check_msgs(h_, e, OP_CONC_NEXT, t, i, o_, v_);
          if (std::strcmp(BaseName(e), "difshell") == 0 && link[k] >= 10) {
            Op(OP_CONC_FLUX);
            v_ += 2;
          }
          Op(OP_POOL);
          break;
        case CH_FIXBUF: case 61: case 62: case 63:
          if (!counting_) h_check_msgs(h_, e, OP_BUFFER, t, i, o_, v_);
          break;
        case 71: case 72: case 73:
          if (!counting_) h_check_msgs(h_, e, OP_CONC_NEXT, t, i, o_, v_);
          if (link[k] >= 10) {
            Op(OP_CONC_FLUX);
            v_ += 2;
          }
          break;
        default:
          break;
      }
    }
  }
  Op(m_ < 0 ? OP_CONC_END_POOL : OP_CONC_END);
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

namespace {

bool IsSystemBuffer(short t) { return (t >= CH_FIXBUF && t <= 63) || (t >= 66 && t <= 68); }

// One diffusion system while the set-up walks a compartment's children.
struct SystemScan {
  int child = 0, slot = 0, shells = 0, rows = 0, elms = 0, fix = 0;
  bool first_shell_met = false;
  std::vector<short> first_kinds, kinds;  // element codes of the first and the current shell
};

}  // namespace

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
  // A duplicate keeps the systems of the solver it was copied from (and
  // shares the child codes that now hold the system indices).
  if (h->readflag == 2) {
    h->cores = Zeroed<double>(n > h->maxshells * h->maxshcols ? n : h->maxshells * h->maxshcols);
    return 0;
  }
  const bool crank = h->object && h->object->method == HINES_CRANK_NICOLSON;
  // The systems: the shells of one group within one compartment, each with
  // the buffers that precede it.
  std::vector<SystemScan> systems;
  std::vector<int> fdiffs(static_cast<size_t>(h->ncompts + 1), 0);
  for (int i = 0; i < h->ncompts; ++i) {
    fdiffs[i] = static_cast<int>(systems.size());
    int group = 0;
    SystemScan cur;
    bool open = false;
    auto close = [&]() {
      if (open && cur.shells > 0) systems.push_back(cur);
      open = false;
    };
    for (int k = h->childstart[i]; k < h->childstart[i + 1]; ++k) {
      const short t = h->childtypes[k];
      if (t == CH_CACONCEN && h->childcode[k] != group) group = 0;
      const bool buffer = IsSystemBuffer(t);
      if (!buffer && !IsShell(t)) continue;
      // A buffer without a CONCEN message belongs to no shell.
      if (buffer && h->childcode[k] == 0) continue;
      if (buffer && !crank) {
        ErrorMessage("SETUP", "Cannot solve buffer equations with backward Euler method.  Use Crank-Nicholson for",
                     h);
        return -1;
      }
      if (buffer && t >= 66) {
        SetupError(h, "dif2buffer %s cannot be solved in a system of diffusion shells: use difbuffers there, or chanmode "
                    "0 or 1.\n", Pathname(h->children[k]));
        return -1;
      }
      if (h->childcode[k] != group) {
        close();
        group = h->childcode[k];
        cur = SystemScan{};
        cur.child = k;
        cur.slot = h->childmsg[k];
        open = true;
      }
      cur.kinds.push_back(t);
      if (!cur.first_shell_met) {
        ++cur.rows;
        ++cur.elms;
        if (t == CH_FIXBUF) ++cur.fix;
      }
      if (IsShell(t)) {
        ++cur.shells;
        if (!cur.first_shell_met) {
          cur.first_shell_met = true;
          // The solve takes the first shell's fixbuffers, then its
          // difbuffers, then the shell.
          for (size_t q = 0; q + 1 < cur.kinds.size(); ++q)
            if ((cur.kinds[q] == CH_FIXBUF) != (q < static_cast<size_t>(cur.fix))) {
              SetupError(h, "the fixbuffers of %s must come before its difbuffers.\n", Pathname(h->children[k]));
              return -1;
            }
          cur.first_kinds = cur.kinds;
        } else if (cur.kinds != cur.first_kinds) {
          // Every shell of a system carries the buffers of its first shell.
          std::fprintf(stderr, "Error while creating %s: %s has different number of shells than rest\n",
                       h->name ? h->name : "", h->children[k]->name ? h->children[k]->name : "");
          return -1;
        }
        cur.kinds.clear();
      }
      h->childcode[k] = static_cast<int>(systems.size());
    }
    close();
  }
  const int nd = static_cast<int>(systems.size());
  // The solve takes a system's elements in consecutive slots, shell by
  // shell from the innermost.
  for (int d = 0; d < nd; ++d) {
    const int last = h->nchildren;
    int expect = systems[d].slot, seen = 0;
    const int total = systems[d].shells * systems[d].elms;
    for (int k = systems[d].child; k <= last && seen < total; ++k) {
      const short t = h->childtypes[k];
      if (!(IsShell(t) || IsSystemBuffer(t)) || h->childcode[k] != d) continue;
      if (h->childmsg[k] != expect++) {
        SetupError(h, "the shells of %s's system do not take consecutive concentration slots.\n",
                   Pathname(h->children[systems[d].child]));
        return -1;
      }
      ++seen;
    }
  }
  h->ndiffs = nd;
  if (nd == 0) {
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
  int r = 0, q = 0;
  h->maxshells = 0;
  h->maxshcols = 1;
  for (int d = 0; d < nd; ++d) {
    const SystemScan& s = systems[d];
    h->dchild[d] = s.child;
    h->dconc[d] = s.slot;
    h->nshells[d] = s.shells;
    h->nshrows[d] = s.rows;
    h->nshelms[d] = s.elms;
    h->nshfix[d] = s.fix;
    h->fcoval[d] = r;
    h->fbufval[d] = q;
    // Per shell: one value per fixbuffer, and a down and an up value per
    // difbuffer and for the shell (the ends have one of them).
    r += s.fix * s.shells + (s.elms - s.fix) * 2 * (s.shells - 1);
    q += 3 * (s.rows - 1);
    if (s.shells > h->maxshells) h->maxshells = s.shells;
    if (s.rows > h->maxshcols) h->maxshcols = s.rows;
  }
  h->fcoval[nd] = r;
  h->fbufval[nd] = q;
  h->covals0 = Zeroed<double>(r);
  h->bufvals = Zeroed<double>(q);
  const int M = h->maxshells * h->maxshcols;
  h->covals = Zeroed<double>(M * M > M ? M * M : M);
  h->cores = Zeroed<double>(n > M ? n : M);
  return 0;
}

int h_setup_conc_solve(Hsolve* h) {
  const bool crank = h->object && h->object->method == HINES_CRANK_NICOLSON;
  const double step = crank ? h->dt / 2 : h->dt;
  const double dt = h->dt;
  Action* recalc = GetAction("RECALC");
  const char* name = h->name ? h->name : "";
  int nco = 0, nbuf = 0;
  for (int d = 0; d < h->ndiffs; ++d) {
    const int N = h->nshells[d], E = h->nshelms[d];
    // The system's elements, shell by shell from the innermost; the pumps
    // before each shell's block are passed over.
    std::vector<int> k(static_cast<size_t>(N * E));
    int c = h->dchild[d];
    for (int s = 0; s < N; ++s) {
      while (c <= h->nchildren && h->childtypes[c] < CH_FIXBUF) ++c;
      for (int j = 0; j < E; ++j, ++c) {
        if (c > h->nchildren || h->childcode[c] != d) {
          std::fprintf(stderr, "Error in %s: Bug #1 in h_setup_conc_solve %d %d.\n", name, d, c);
          return -1;
        }
        k[static_cast<size_t>(s * E + j)] = c;
      }
    }
    double* cv = h->covals0 + h->fcoval[d];
    double* bv = h->bufvals + h->fbufval[d];
    for (int s = 0; s < N; ++s) {
      for (int j = 0; j < E; ++j) {
        const int x = k[static_cast<size_t>(s * E + j)];
        Element* e = h->children[x];
        if (recalc) CallElement(e, recalc);
        const short t = h->childtypes[x];
        // Thickness (m) of the element of this kind in shell q.
        auto delta = [&](int q) { return static_cast<double>(h->childdata[k[static_cast<size_t>(q * E + j)]]); };
        // Neighbours exchange across the sum of their thicknesses, as the
        // shell elements do.
        auto gap = [&](int a, int b) { return delta(a) + delta(b); };
        if (t == CH_FIXBUF || (t >= 61 && t <= 63)) {
          const fixbuffer_type* b = static_cast<const fixbuffer_type*>(e);
          const double total = dt * b->kBb * b->Btot;  // mM
          if (s == 0) {
            *bv++ = b->kBf * step;
            *bv++ = b->kBb * step;
            *bv++ = total;
            nbuf += 3;
          } else if (t != CH_FIXBUF) {
            const double first = h->bufvals[h->fbufval[d] + 3 * j + 2];
            if (std::fabs(total - first) > 1e-10) {
              SetupError(h, "%s should have same concentration as in first shell.\n", Pathname(e));
              std::printf("%d %d\n", s, j);
              return -1;
            }
          }
          if (t == CH_FIXBUF) {
            *cv++ = total;
            ++nco;
            continue;
          }
        } else if (!IsShell(t)) {
          std::fprintf(stderr, "Error in %s: Bug #2 in h_setup_conc_solve %d %d.\n", name, x, t);
          return -1;
        }
        double D, vol, up, down;
        if (IsShell(t)) {
          const difshell_type* sh = static_cast<const difshell_type*>(e);
          D = sh->D, vol = sh->vol, up = sh->surf_up, down = sh->surf_down;
        } else {
          const difbuffer_type* b = static_cast<const difbuffer_type*>(e);
          D = b->D, vol = b->vol, up = b->surf_up, down = b->surf_down;
        }
        const double w = vol != 0 ? 2 * step * D / vol : 0.0;
        if (s > 0) {
          *cv++ = w * down / gap(s - 1, s);
          ++nco;
        }
        if (s + 1 < N) {
          *cv++ = w * up / gap(s, s + 1);
          ++nco;
        }
      }
    }
  }
  if (nco > h->fcoval[h->ndiffs]) std::fprintf(stderr, "Error in %s: Bug #4 in h_setup_conc_solve %d.\n", name, nco);
  if (nbuf > h->fbufval[h->ndiffs])
    std::fprintf(stderr, "Error in %s: Bug #5 in h_setup_conc_solve %d.\n", name, nbuf);
  return 0;
}

namespace {

int UndefinedConc(const Hsolve* h, const int* at) {
  const long k = at - h->concops;
  auto word = [h](long i) { return i >= 0 && i < h->nconcops ? h->concops[i] : 0; };
  ReportError("Error hsolve: undefined concchip operation: %d %d %d\n", word(k - 1), word(k), word(k + 1));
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
      case OP_CONC_NEXT:
        coresult[cur] = sum;
        cur = o[1];
        sum = 0;
        o += 2;
        break;
      case OP_CONC_FIRST:
        cur = o[1];
        sum = 0;
        o += 2;
        break;
      case OP_CONC_END:
        coresult[cur] = sum;
        return 0;
      case OP_CONC_END_POOL:
        return 0;
      case OP_CONC_FLUX:
        sum += flux[cur] * c[1] + c[0];
        if (!kKept) flux[cur] = 0;
        o += 1;
        c += 2;
        break;
      case OP_CACONCEN: {
        const int s = o[1];
        const double Cb = c[0], p = c[1], q = c[2];
        conc[s] = Cb + ((conc[s] - Cb) * (2 - p) + flux[s] * q) / p;
        if (!kKept) flux[s] = 0;
        o += 2;
        c += 3;
        break;
      }
      case OP_TAUPUMP_V: {
        // r is kP dt (kept for HGET); c[5] the part of dt that the
        // concentration's own solve steps (1/2 in a Crank-Nicolson system).
        const double r = dt / (c[1] * std::exp((h->vm[o[1]] - c[2]) * c[3]) + c[0]);
        codiag[cur] += r * c[5];
        sum += c[4] * r * c[5];
        if (kKept && ovals) *ovals++ = r;
        o += 2;
        c += 6;
        break;
      }
      case OP_TAUPUMP:
        codiag[cur] += c[1];
        sum += c[0];
        o += 1;
        c += 2;
        break;
      case OP_MMPUMP:
        codiag[cur] += c[0] / (conc[cur] + c[1]);
        o += 1;
        c += 2;
        break;
      case OP_HILLPUMP: {
        const double C = conc[cur];
        const int hill = o[1];
        const double f = hill == 2 ? C : hill == 3 ? C * C : hill == 4 ? C * C * C : 1.0;
        codiag[cur] += c[1] * f / (C * f + c[0]);
        o += 2;
        c += 2;
        break;
      }
      case OP_HILLPUMP_POOL: {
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
      case OP_BUFFER: {
        const int s = o[1];
        const double B = conc[s], C = conc[cur];
        const double Bn = ((1 - c[0]) * B + c[1]) / (1 + c[0] + c[2] * C);
        conc[s] = Bn;
        sum += Bn - B;
        o += 2;
        c += 3;
        break;
      }
      case OP_POOL:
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

namespace {

// A system with buffers under Crank-Nicolson: per shell s the variables are
// its fixbuffers' and difbuffers' free concentrations and its own
// concentration (mM), in the shell's consecutive slots; the binding terms
// are linearised about the start of the step. The matrix is banded (the
// same variable of the neighbouring shell lies u rows away), so Gaussian
// elimination from the innermost shell outwards, without pivoting, keeps
// within the band: it is the block elimination of each shell's buffers
// through its concentration and the next shell's variables.
void SolveBufferedSystem(Hsolve* h, int d) {
  const int N = h->nshells[d], u = h->nshrows[d], nfix = h->nshfix[d];
  const int n = N * u, s0 = h->dconc[d];
  double* conc = h->conc;
  double* codiag = h->codiag;
  const double* coresult = h->coresult;
  const double* cv = h->covals0 + h->fcoval[d];
  const double* bv = h->bufvals + h->fbufval[d];
  double* A = h->covals;  // n x n, row-major
  double* b = h->cores;
  for (int i = 0; i < n * n; ++i) A[i] = 0.0;
  for (int s = 0; s < N; ++s) {
    const int c = s * u + u - 1;  // the shell's row
    const double t = conc[s0 + c];
    double rc = 0.0;
    for (int j = 0; j + 1 < u; ++j) {
      const int v = s * u + j;
      const double a = bv[3 * j], bb = bv[3 * j + 1], cc = bv[3 * j + 2];
      const double E = a * t + bb;
      const double X0 = conc[s0 + v];
      double rv;
      if (j < nfix) {
        const double own = *cv++;  // this shell's dt kBb Btot
        A[v * n + v] = 1 + E;
        rv = (1 - bb) * X0 + own;
        rc += own - bb * X0;
      } else {
        const double dn = s > 0 ? *cv++ : 0.0;
        const double up = s + 1 < N ? *cv++ : 0.0;
        A[v * n + v] = 1 + E + dn + up;
        rv = (1 - dn - up - bb) * X0 + cc;
        if (s > 0) {
          A[v * n + v - u] = -dn;
          rv += dn * conc[s0 + v - u];
        }
        if (s + 1 < N) {
          A[v * n + v + u] = -up;
          rv += up * conc[s0 + v + u];
        }
        rc += cc - bb * X0;
      }
      A[v * n + c] = a * X0;
      A[c * n + v] = E;
      A[c * n + c] += a * X0;
      b[v] = rv;
    }
    const double dn = s > 0 ? *cv++ : 0.0;
    const double up = s + 1 < N ? *cv++ : 0.0;
    A[c * n + c] += codiag[s0 + c] + dn + up;
    codiag[s0 + c] = 1.0;
    rc += coresult[s0 + c] + (1 - dn - up) * t;
    if (s > 0) {
      A[c * n + c - u] = -dn;
      rc += dn * conc[s0 + c - u];
    }
    if (s + 1 < N) {
      A[c * n + c + u] = -up;
      rc += up * conc[s0 + c + u];
    }
    b[c] = rc;
  }
  // Forward elimination within the band, then back substitution.
  for (int i = 0; i < n; ++i) {
    const double p = A[i * n + i];
    const int end = i + u < n ? i + u : n - 1;
    for (int r = i + 1; r <= end; ++r) {
      const double f = A[r * n + i] / p;
      if (f == 0.0) continue;
      for (int q = i + 1; q <= end; ++q) A[r * n + q] -= f * A[i * n + q];
      b[r] -= f * b[i];
    }
  }
  for (int i = n - 1; i >= 0; --i) {
    const int end = i + u < n ? i + u : n - 1;
    double x = b[i];
    for (int q = i + 1; q <= end; ++q) x -= A[i * n + q] * b[q];
    b[i] = x / A[i * n + i];
  }
  for (int i = 0; i < n; ++i) conc[s0 + i] = b[i];
}

}  // namespace

void do_h_conc_solve(Hsolve* h) {
  const bool crank = h->object && h->object->method == HINES_CRANK_NICOLSON;
  double* conc = h->conc;
  double* codiag = h->codiag;
  const double* coresult = h->coresult;
  double* work = h->cores;  // per shell: the eliminated diagonal
  double* rhs = h->covals;  // per shell: the eliminated right-hand side
  for (int d = 0; d < h->ndiffs; ++d) {
    if (h->nshrows[d] > 1) {
      SolveBufferedSystem(h, d);
      continue;
    }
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
