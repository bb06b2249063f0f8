// The op-code interpreters of the compiled chanmodes: once per step one
// pass over `ops` and `chip` advances every gate and synaptic state of the
// cell, sums each compartment's currents and conductances and leaves in
// `results` the right-hand side and diagonal of its row of the implicit
// voltage equation. On the way the solved spike generator's spikes go out
// and due synaptic events are taken from the solved synaptic channels.
//
// A channel current G (E - V') enters the implicit step at the new
// potential V': G E goes to the right-hand side and G to the diagonal, both
// times dt'/Cm.
//
// The four interpreters are one template: chanmodes 2 and 3 or 4 and 5
// (which also keep each channel's conductance, current and reversal
// potential in givals, normalised by Gbar in chanmode 5), with or without
// interpolation in the merged table.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "hsolve/hines/hines.h"
#include "hsolve/hines/hines_layout.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/random.h"
#include "kernel/schedule.h"
#include "shell/errors.h"

namespace {

// x^p for the gate powers 1 to 6.
inline double IntPow(double x, int p) {
  switch (p) {
    case 1: return x;
    case 2: return x * x;
    case 3: return x * x * x;
    case 4: { const double y = x * x; return y * y; }
    case 5: { const double y = x * x; return y * y * x; }
    case 6: { const double y = x * x * x; return y * y; }
    default: return std::pow(x, p);
  }
}

// A row of one axis of the merged table, kept with the interval of the
// axis within which it stays valid.
struct Row {
  int r = 0;
  double f = 0.0;
  double lo = 1.0, hi = 0.0;  // empty: the first lookup computes
};

template <bool kInterp>
inline void Lookup(Row& row, double x, double min, double invd, int divs, const double* vals) {
  if (x >= row.lo && x < row.hi) {
    if (kInterp) row.f = (x - min) * invd - row.r;
    return;
  }
  const double u = (x - min) * invd;
  if (!(u >= 0.0)) {
    row.r = 0;
    row.f = 0.0;
    row.lo = vals[0];
    row.hi = divs > 0 ? vals[1] : vals[0];
  } else if (u >= divs) {
    row.r = divs;
    row.f = 0.0;
    row.lo = 1.0;
    row.hi = 0.0;
  } else {
    row.r = static_cast<int>(u);
    row.f = kInterp ? u - row.r : 0.0;
    row.lo = vals[row.r];
    row.hi = vals[row.r + 1];
  }
}

Action hprocess_action = {const_cast<char*>("HPROCESS"), HPROCESS, nullptr, 0, nullptr, nullptr};

// Reports the op at `at` and the words around it; the step is not finished.
int Undefined(const Hsolve* h, int which, const int* at) {
  const long k = at - h->ops;
  auto word = [h](long i) { return i >= 0 && i < h->nops ? h->ops[i] : 0; };
  ReportError("Error hsolve: undefined chip operation #%d: %d %d %d\n", which, word(k - 1), word(k), word(k + 1));
  return -1;
}

template <bool kKept, bool kInterp>
int Interpret(Hsolve* h) {
  const int* o = h->ops;
  double* c = h->chip;
  if (*o == OP_END) return 0;
  const double* vm = h->vm;
  double* res = h->results;
  double* conc = h->conc;
  double* flux = h->flux;
  double* codiag = h->codiag;
  const double* T = h->tablist;
  const int ncols = h->ncols;
  const double xmin = h->xmin, invdx = h->invdx, ymin = h->ymin, invdy = h->invdy;
  const int xdivs = h->xdivs, ydivs = h->ydivs;
  const double* xvals = h->xvals;
  const double* yvals = h->yvals;
  const double* stab = h->stablist;
  const bool normalise = h->chanmode == 5;
  double* g = kKept ? h->givals : nullptr;
  double* itotal = h->itotal;
  if (kKept) {
    if (h->storemode && itotal) std::memset(itotal, 0, sizeof(double) * static_cast<size_t>(h->nelm_names));
    // The channels add into the fluxes over the whole step.
    if (flux) std::memset(flux, 0, sizeof(double) * static_cast<size_t>(h->nconcs));
    g += 1;
  }
  Row rv, ry, r1;
  if (!T) {
    rv.lo = -1e20;
    rv.hi = 1e20;
  }
  double E = 0.0, ag = 0.0;
  bool agflag = false;
  int sel = 0;
  double G = 0.0, gbar = 0.0;
  for (int i = 0;; ++i) {
    if (*o > OP_END || *o < OP_COMPT) return Undefined(h, 1, o);
    if (*o == OP_END) return 0;
    ++o;
    const double V = vm[i];
    double I = c[0] + c[1];
    double S = 0.0;
    double total = 0.0;
    c += 2;
    if (kKept) {
      const double Rm = g[0];
      const double Il = c[-2] - V / Rm;
      g[1] = Il;
      total = Il;
      if (h->storemode == 1 && itotal) itotal[0] += Il;
      g += 2;
    }
    // Ends one channel: its current into the sums (and the kept values).
    auto end_channel = [&]() {
      I += G * E;
      S += G;
      if (kKept) {
        const double Ik = G * (E - V);
        g[0] = normalise ? G / gbar : G;
        g[1] = normalise ? Ik / gbar : Ik;
        g[2] = E;
        g += 3;
        total += Ik;
      }
    };
    for (;;) {
      const int op = *o;
      if (op <= OP_END) break;
      switch (op) {
        case OP_VROW:
          ++o;
          Lookup<kInterp>(rv, V, xmin, invdx, xdivs, xvals);
          continue;
        case OP_SELECT:
          sel = o[1];
          o += 2;
          continue;
        case OP_SPIKEGEN: {
          int* countdown = const_cast<int*>(o) + 1;
          *countdown -= 1;
          if (V >= c[0] && *countdown <= 0) {
            h_dospike_event(h);
            *countdown = o[2];
          }
          o += 3;
          c += 1;
          continue;
        }
        case OP_EMMPUMP: {
          const double u = conc[sel];
          const double Ip = u * c[1] / (c[0] + u);
          I += Ip;
          codiag[sel] += c[2] / (c[0] + u);
          if (kKept) {
            total += Ip;
            g[0] = normalise ? Ip / c[1] : Ip;
            g += 1;
          }
          o += 1;
          c += 3;
          continue;
        }
        case OP_FLUX:
          flux[sel] += G * (E - V);
          o += 1;
          continue;
        case OP_FLUX_SCALED:
          flux[sel] += c[0] * G * (E - V);
          o += 1;
          c += 1;
          continue;
        case OP_STORE_CURRENT:
          if (itotal) itotal[o[1]] += G * (E - V);
          o += 2;
          continue;
        case OP_STORE_CONDUCTANCE:
          if (itotal) itotal[o[1]] += G;
          o += 2;
          continue;
        case OP_CROW:
          Lookup<kInterp>(ry, conc[sel], ymin, invdy, ydivs, yvals);
          o += 1;
          continue;
        case OP_C2ROW:
          r1 = ry;
          Lookup<kInterp>(ry, conc[o[1]], ymin, invdy, ydivs, yvals);
          o += 2;
          continue;
        case OP_DOMAIN_ROW:
          Lookup<kInterp>(ry, c[0] * G * (E - V), ymin, invdy, ydivs, yvals);
          o += 1;
          c += 1;
          continue;
        // Conductance ops, each followed by the channel's gate list.
        case OP_NERNST:
          E = c[0] * std::log(conc[sel + 1] / conc[sel]);
          G = gbar = c[1];
          c += 2;
          break;
        case OP_GHK: {
          const double u = conc[sel], v = conc[sel + 1];
          const double F = c[0], Z = c[1];
          const double w = V * F, e = std::exp(-w), m = (u - v * e) * Z;
          if (std::fabs(w) < 1e-6) {
            ag = F / 2 * Z * (u + v);
            E = (ag * V - m / (1 - w / 2)) / ag;
          } else {
            const double d = 1 - e;
            ag = F * (m / d - Z * F * (u - v) * V * e / (d * d));
            E = (ag * V - w * m / d) / ag;
          }
          gbar = c[2];
          G = gbar * ag;
          c += 3;
          break;
        }
        case OP_GBAR:
          G = gbar = c[0];
          c += 1;
          break;
        case OP_EK_GBAR:
          E = c[0];
          G = gbar = c[1];
          c += 2;
          break;
        case OP_GBAR_AG:
          gbar = c[0];
          G = gbar * ag;
          c += 1;
          break;
        case OP_AG_TABLE:
          agflag = true;
          break;
        default:
          return Undefined(h, 1, o);
      }
      // The gate list.
      ++o;
      for (;;) {
        const int gop = *o;
        if (gop >= OP_GATE_V && gop <= OP_GATE_CC) {
          const int q = o[1], p = o[2];
          double H, J;
          if (gop == OP_GATE_V || gop == OP_GATE_C) {
            const Row& row = gop == OP_GATE_V ? rv : ry;
            const double* a = T + row.r * ncols + q;
            if (kInterp) {
              const double* b = a + ncols;  // the padding row past the top
              H = a[0] + row.f * (b[0] - a[0]);
              J = a[1] + row.f * (b[1] - a[1]);
            } else {
              H = a[0];
              J = a[1];
            }
          } else {
            const Row& x = gop == OP_GATE_VC ? rv : r1;
            const double* a = T + x.r * ncols + q + 2 * ry.r;
            if (kInterp) {
              const double* b = a + ncols;
              // At the top of the concentration axis the next column pair
              // belongs to another table: it is not read.
              const int next = ry.r < ydivs ? 2 : 0;
              const double fy = ry.f, fx = x.f;
              H = (1 - fx) * ((1 - fy) * a[0] + fy * a[next]) + fx * ((1 - fy) * b[0] + fy * b[next]);
              J = (1 - fx) * ((1 - fy) * a[1] + fy * a[next + 1]) + fx * ((1 - fy) * b[1] + fy * b[next + 1]);
            } else {
              H = a[0];
              J = a[1];
            }
          }
          o += 3;
          if (p > 0) {
            double& X = c[0];
            X = ((2 - H) * X + J) / H;
            G *= IntPow(X, p);
            c += 1;
          } else if (p < 0) {
            double& X = c[0];
            X = J / H;
            G *= IntPow(X, -p);
            c += 1;
          } else {
            // A tabulated current: conductance factor and reversal potential.
            if (agflag) {
              ag = H;
              E = J;
              agflag = false;
            } else {
              G *= H;
              E = J;
              end_channel();
            }
            break;
          }
          continue;
        }
        if (gop == OP_CHANNEL_END) {
          ++o;
          end_channel();
          break;
        }
        if (gop == OP_SYNAPSE || gop == OP_SYNAPSE_RANDOM) {
          const double* sigma = stab + o[1];
          int* countdown = const_cast<int*>(o) + 2;
          const int m = o[3];
          if (gop == OP_SYNAPSE_RANDOM) {
            if (Q_RNG() <= c[0]) c[1] += sigma[3];
            c += 1;
          }
          double& X = c[0];
          double& Y = c[1];
          X *= sigma[0];
          if (*countdown == 0) h_dosynchan(h, o[1], m);
          *countdown -= 1;
          Y = X * sigma[1] + Y * sigma[2];
          G *= Y;
          o += 4;
          c += 2;
          if (*o == OP_MGBLOCK) {
            if (kKept) {
              const double Ik = G * (E - V);
              g[0] = normalise ? G / gbar : G;
              g[1] = normalise ? Ik / gbar : Ik;
              g[2] = E;
              g += 3;
            }
            const double a = c[0] * std::exp(V * c[1]);
            G *= a / (c[2] + a);
            o += 1;
            c += 3;
          }
          end_channel();
          break;
        }
        return Undefined(h, 2, o);
      }
    }
    const double k = c[0];
    res[2 * i] = I * k + V;
    res[2 * i + 1] = S * k + c[1];
    c += 2;
    if (kKept) {
      g[0] = total;
      g += 1;
    }
  }
}

}  // namespace

int do_chip_hh2_update(Hsolve* h) { return Interpret<false, true>(h); }
int do_chip_hh2noi_update(Hsolve* h) { return Interpret<false, false>(h); }
int do_chip_hh4_update(Hsolve* h) { return Interpret<true, true>(h); }
int do_chip_hh4ni_update(Hsolve* h) { return Interpret<true, false>(h); }

namespace {
int solved_spikes_sending = 0;
}  // namespace

bool h_solved_spike_sending() { return solved_spikes_sending > 0; }

void h_dospike_event(Hsolve* h) {
  Element* s = h->spikegen;
  if (!s) return;
  struct Sending {
    Sending() { ++solved_spikes_sending; }
    ~Sending() { --solved_spikes_sending; }
  } sending;
  for (Msg* m : MsgsOut(s))
    if (m->type < 0) CallEventAction(s, m);
  static_cast<Spikegen_type*>(s)->lastevent = static_cast<float>(simulation_time);
}

double h_dosynchan(Hsolve* h, int s, int m) {
  Synchan_type* c = static_cast<Synchan_type*>(h->children[m]);
  CallElement(c, &hprocess_action);
  const int o = h->childops[m];
  const int at = h->childchips[m] + (h->ops[o] == OP_SYNAPSE_RANDOM ? 1 : 0);
  h->chip[at] += c->activation * h->dt * h->stablist[s + 3];
  h->ops[o + 2] = c->PendingSynapticEvents ? static_cast<int>(c->PendingSynapticEvents->steps) : -1;
  return h->chip[at];
}

void do_euler_hsolve(Hsolve* h) {
  do_fast_hsolve(h);
  const double* res = h->results;
  double* vm = h->vm;
  for (int i = 0; i < h->ncompts; ++i) vm[i] = res[2 * i];
}

void do_crank_hsolve(Hsolve* h) {
  do_fast_hsolve(h);
  const double* res = h->results;
  double* vm = h->vm;
  for (int i = 0; i < h->ncompts; ++i) vm[i] = 2 * res[2 * i] - vm[i];
}

void do_vm_update(Hsolve* h) {
  const int* elmnum = h->elmnum;
  Element** compts = h->compts;
  const double* vm = h->vm;
  for (int i = 0; i < h->ncompts; ++i) static_cast<hines_layout::Compartment*>(compts[elmnum[i]])->Vm = vm[i];
}
