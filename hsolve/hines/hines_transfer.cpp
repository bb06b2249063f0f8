// The transfers between the solved elements and the arrays of the compiled
// chanmodes: RESET and HRESTORE put the elements' fields into chip, the
// concentration arrays and the kept values; HSAVE and HGET get them back;
// HPUT and HGET move one element.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "hsolve/hines/hines.h"
#include "hsolve/hines/hines_layout.h"
#include "kernel/library.h"
#include "kernel/schedule.h"
#include "shell/errors.h"
#include "shell/shell.h"

using hines_layout::Compartment;
using hines_layout::Shell;

namespace {

// End of the chip block of solver position i.
int BlockEnd(const Hsolve* h, int i) { return i + 1 < h->ncompts ? h->compchips[i + 1] : h->nchips; }

// First kept value of solver position i (chanmodes 4 and 5).
int CompGiv(const Hsolve* h, int i) { return i == 0 ? 1 : h->compgiv[i - 1] + 1; }

void chip_put_compt(Hsolve* h, int i) {
  const Compartment* c = static_cast<const Compartment*>(h->compts[h->elmnum[i]]);
  double* chip = h->chip;
  const int b = h->compchips[i], e = BlockEnd(h, i);
  chip[b] = static_cast<float>(c->Em / c->Rm);
  chip[b + 1] = c->inject;
  chip[e - 2] = h_step(h) / c->Cm;
  h->vm[i] = c->Vm;
  if (h->chanmode > 3 && h->givals) h->givals[CompGiv(h, i)] = c->Rm;
}

void chip_get_compt(Hsolve* h, int i) {
  Compartment* c = static_cast<Compartment*>(h->compts[h->elmnum[i]]);
  c->Vm = h->vm[i];
  c->inject = static_cast<float>(h->chip[h->compchips[i] + 1]);
  c->Im = h->chanmode > 3 && h->givals ? static_cast<float>(h->givals[h->compgiv[i]]) : 0.0f;
}

// Conductance, current and reversal potential of a channel kept in
// chanmodes 4 and 5; otherwise Gk and Ik are not computed and read 0.
void GetKept(const Hsolve* h, int k, double* Gk, double* Ik, float* Ek) {
  if (h->chanmode > 3 && h->givals && h->childgiv) {
    const double* g = h->givals + h->childgiv[k];
    *Gk = g[0];
    *Ik = g[1];
    *Ek = static_cast<float>(g[2]);
  } else {
    *Gk = *Ik = 0.0;
  }
}

// The concentration stream holds values of child k.
bool ConcOp(const Hsolve* h, int k) {
  return k > 0 && k <= h->nchildren && h->concchip && h->concops && h->childops && h->childchips;
}

// Child k, a shell, is solved in a diffusion system of one variable per
// shell, whose Crank-Nicolson solve takes a half step (a system with
// buffers takes the whole step). The set-up gave the shell its system's
// index in childcode.
bool InSystem(const Hsolve* h, int k) {
  const short t = h->childtypes[k];
  if (t < 71 || t > 73 || h->ndiffs <= 0 || !h->nshrows) return false;
  const int d = h->childcode[k];
  return d >= 0 && d < h->ndiffs && h->nshrows[d] == 1;
}

// Child k, a shell, is solved in a diffusion system with buffers.
bool InBufferedSystem(const Hsolve* h, int k) {
  const short t = k > 0 ? h->childtypes[k] : 0;
  if (t < 71 || t > 73 || h->ndiffs <= 0 || !h->nshrows) return false;
  const int d = h->childcode[k];
  return d >= 0 && d < h->ndiffs && h->nshrows[d] > 1;
}

// The volume (m^3) of a pumped concentration; 0 for one without (a Ca_concen).
double VolumeOf(const Hsolve* h, int k) {
  if (k <= 0) return 0.0;
  const short t = h->childtypes[k];
  if (t == CH_POOL || (t >= 71 && t <= 73)) return static_cast<const Shell*>(h->children[k])->vol;
  return 0.0;
}

// A pump's step: half under Crank-Nicolson for a shell of a diffusion
// system, whose solve takes the half step.
double PumpStep(const Hsolve* h, int k) {
  const int c = h->childlink[k];
  return c > 0 && InSystem(h, c) ? h_step(h) : h->dt;
}

// A concentration, pump or buffer child's fields into the concentration
// arrays and the constants of the concentration stream.
void PutConcChild(Hsolve* h, int k) {
  Element* e = h->children[k];
  const int s = h->childmsg[k];
  const double dt = h->dt;
  switch (h->childtypes[k]) {
    case CH_CACONCEN:
      if (h->conc) {
        const Ca_concen_type* a = static_cast<const Ca_concen_type*>(e);
        h->conc[s] = a->C + a->Ca_base;
        h->flux[s] = 0;
        if (ConcOp(h, k)) {
          double* v = h->concchip + h->childchips[k];
          v[0] = a->Ca_base;
          v[1] = 1 + dt / static_cast<float>(2 * a->tau);
          v[2] = a->B * dt;
        }
      }
      break;
    case CH_POOL: case 71: case 72: case 73:
      if (h->conc) {
        const difshell_type* d = static_cast<const difshell_type*>(e);
        h->conc[s] = d->C;
        h->flux[s] = 0;
        // Leak and flux factor of a shell or pool that receives a flux.
        if (ConcOp(h, k) && h->concops[h->childops[k]] == OP_CONC_FLUX) {
          const double step = InSystem(h, k) ? h_step(h) : dt;
          double* v = h->concchip + h->childchips[k];
          v[0] = d->leak * step;
          const double vol = static_cast<const Shell*>(e)->vol;
          if (std::fabs(vol) < 1e-30 || std::fabs(d->val) < 1e-30) {
            ReportError(" zero vol or val field in %s\n", Pathname(e));
          } else {
            v[1] = step / (d->val * kFaraday * vol);
          }
        }
      }
      break;
    case CH_POOLBUF:
      if (h->conc) {
        const fixbuffer_type* b = static_cast<const fixbuffer_type*>(e);
        h->conc[s] = b->Bfree;
        if (ConcOp(h, k)) {
          double* v = h->concchip + h->childchips[k];
          v[0] = b->kBb * dt / 2;
          v[1] = b->Btot * b->kBb * dt;
          v[2] = b->kBf * dt;
        }
      }
      break;
    case CH_TAUPUMP:
      if (ConcOp(h, k)) {
        const taupump_type* p = static_cast<const taupump_type*>(e);
        double* v = h->concchip + h->childchips[k];
        if (h->concops[h->childops[k]] == OP_TAUPUMP_V) {
          v[0] = p->T_C;
          v[1] = p->T_A;
          v[2] = p->T_V;
          v[3] = 1.0 / p->T_B;
          v[4] = p->Ceq;
          v[5] = PumpStep(h, k) / dt;
        } else {
          const double step = PumpStep(h, k), tau = hines_layout::FixedTaupumpTau(p);
          v[0] = p->Ceq * step / tau;
          v[1] = step / tau;
          // Its kP dt for HGET, which no op writes.
          if (h->givals && h->childgiv[k]) h->givals[h->childgiv[k]] = dt / tau;
        }
      }
      break;
    case CH_MMPUMP:
      if (ConcOp(h, k)) {
        const mmpump_type* p = static_cast<const mmpump_type*>(e);
        double* v = h->concchip + h->childchips[k];
        const double vol = VolumeOf(h, h->childlink[k]);
        v[0] = vol != 0 ? p->vmax * PumpStep(h, k) / vol : 0.0;
        v[1] = p->Kd;
      }
      break;
    case CH_HILLPUMP:
      if (ConcOp(h, k)) {
        const hillpump_type* p = static_cast<const hillpump_type*>(e);
        h->concops[h->childops[k] + 1] = p->Hill;
        double* v = h->concchip + h->childchips[k];
        const double shell = VolumeOf(h, h->childcode[k]), pool = VolumeOf(h, h->childpos[k]);
        v[0] = p->Kd;
        const double step = InBufferedSystem(h, h->childcode[k]) ? dt : h_step(h);
        v[1] = shell != 0 ? step * p->vmax / shell : 0.0;
        if (h->childpos[k] != 0) v[2] = pool != 0 ? dt * p->vmax / pool : 0.0;
      }
      break;
    case CH_FIXBUF: case 61: case 62: case 63:
      if (h->conc) h->conc[s] = static_cast<const fixbuffer_type*>(e)->Bfree;
      break;
    case 66: case 67: case 68:
      if (h->conc) {
        h->conc[s] = static_cast<const fixbuffer_type*>(e)->Bfree;
        h->conc[s + 1] = static_cast<const fixbuffer_type*>(e)->Bbound;
      }
      break;
    default:
      break;
  }
}

void PutChild(Hsolve* h, int k) {
  Element* e = h->children[k];
  double* chip = h->chip;
  int* ops = h->ops;
  const int c = h->childchips[k], o = h->childops[k], s = h->childmsg[k];
  const double dt = h->dt, dtp = h_step(h);
  switch (h->childtypes[k]) {
    case CH_SPIKEGEN: {
      const Spikegen_type* g = static_cast<const Spikegen_type*>(e);
      ops[o + 1] = 0;
      // The steps from one spike to the next at the earliest: as the element
      // counts them, a step ready when no more than half a step short of
      // abs_refract.
      ops[o + 2] = static_cast<int>(std::ceil(g->abs_refract / dt - 0.5));
      chip[c] = g->thresh;
      break;
    }
    case CH_EMMPUMP: {
      const mmpump_type* p = static_cast<const mmpump_type*>(e);
      const int q = h->childlink[k];
      const double vol = q > 0 ? static_cast<const difshell_type*>(h->children[q])->vol : 0.0;
      chip[c] = p->Kd;
      chip[c + 1] = static_cast<float>(p->val * p->vmax) * kFaraday;
      chip[c + 2] = vol != 0 ? p->vmax * (InBufferedSystem(h, q) ? dt : dtp) / vol : 0.0;
      break;
    }
    case CH_TAB: case CH_TAB2D: {
      // The two records share their layout up to the gates.
      const tab_channel_type* t = static_cast<const tab_channel_type*>(e);
      if (o >= 1 && ops[o - 1] == OP_EK_GBAR) chip[c - 2] = t->Ek;
      // Its conductance op's slot, or that of the nernst or ghk before it.
      chip[c - 1] = t->Gbar;
      int j = c;
      if (t->X_alloced) chip[j++] = t->X;
      if (t->Y_alloced) chip[j++] = t->Y;
      if (t->Z_alloced) chip[j++] = t->Z;
      break;
    }
    case CH_TABCURRENT: case CH_TABCURRENT_GBAR: {
      const tab_current_type* t = static_cast<const tab_current_type*>(e);
      if (o >= 1 && (ops[o - 1] == OP_GBAR || ops[o - 1] == OP_GBAR_AG)) chip[c - 1] = t->Gbar;
      break;
    }
    case CH_C2: case CH_C3: case CH_SYNCHAN: {
      double X, Y;
      float norm, Ek, frequency = 0.0f;
      if (h->childtypes[k] == CH_SYNCHAN) {
        Synchan_type* y = static_cast<Synchan_type*>(e);
        X = y->X;
        Y = y->Y;
        norm = y->norm;
        Ek = y->Ek;
        frequency = y->frequency;
        y->hsolve = h;
        y->solve_index = k;
      } else {
        const channelC2_type* y = static_cast<const channelC2_type*>(e);
        X = y->X;
        Y = y->Y;
        norm = y->norm;
        Ek = y->Ek;
        if (h->childtypes[k] == CH_C3) frequency = static_cast<const channelC3_type*>(e)->frequency;
      }
      if (o >= 1 && ops[o - 1] == OP_EK_GBAR) chip[c - 2] = Ek;
      chip[c - 1] = norm;
      int j = c;
      if (ops[o] == OP_SYNAPSE_RANDOM) chip[j++] = frequency * dt;
      ops[o + 2] = -1;
      chip[j] = X;
      chip[j + 1] = Y;
      break;
    }
    case CH_MGBLOCK: {
      const Mg_block_type* b = static_cast<const Mg_block_type*>(e);
      chip[c] = b->KMg_A;
      chip[c + 1] = 1.0 / b->KMg_B;
      chip[c + 2] = b->CMg;
      break;
    }
    case CH_NERNST: {
      const nernst_type* n = static_cast<const nernst_type*>(e);
      chip[c] = n->constant;
      if (h->conc) {
        h->conc[s] = n->Cin;
        h->conc[s + 1] = n->Cout;
      }
      break;
    }
    case CH_GHK: {
      const ghk_type* g = static_cast<const ghk_type*>(e);
      const double z = g->valency * kFaraday;
      chip[c] = z / 8.314 / (g->T + 273.15);
      chip[c + 1] = z;
      if (h->conc) {
        h->conc[s] = g->Cin;
        h->conc[s + 1] = g->Cout;
      }
      break;
    }
    default:
      // The concentrations, pumps and buffers.
      PutConcChild(h, k);
      break;
  }
}

void GetChild(Hsolve* h, int k) {
  Element* e = h->children[k];
  const double* chip = h->chip;
  const double* conc = h->conc;
  const int c = h->childchips[k], o = h->childops[k], s = h->childmsg[k];
  const bool kept = h->chanmode > 3 && h->givals && h->childgiv;
  switch (h->childtypes[k]) {
    case CH_TAB: case CH_TAB2D: {
      tab_channel_type* t = static_cast<tab_channel_type*>(e);
      int j = c;
      if (t->X_alloced) t->X = chip[j++];
      if (t->Y_alloced) t->Y = chip[j++];
      if (t->Z_alloced) t->Z = chip[j++];
      GetKept(h, k, &t->Gk, &t->Ik, &t->Ek);
      break;
    }
    case CH_TABCURRENT: case CH_TABCURRENT_GBAR: {
      tab_current_type* t = static_cast<tab_current_type*>(e);
      if (h->childtypes[k] == CH_TABCURRENT && kept) {
        GetKept(h, k, &t->Gk, &t->Ik, &t->Ek);
      } else {
        t->Gk = t->Ik = 0;
        t->Ek = 0;
      }
      break;
    }
    case CH_C2: case CH_C3: case CH_SYNCHAN: {
      const int j = c + (h->ops[o] == OP_SYNAPSE_RANDOM ? 1 : 0);
      hines_layout::Channel* ch = static_cast<hines_layout::Channel*>(e);
      if (h->childtypes[k] == CH_SYNCHAN) {
        Synchan_type* y = static_cast<Synchan_type*>(e);
        y->X = chip[j];
        y->Y = chip[j + 1];
      } else {
        channelC2_type* y = static_cast<channelC2_type*>(e);
        y->X = chip[j];
        y->Y = chip[j + 1];
      }
      GetKept(h, k, &ch->Gk, &ch->Ik, &ch->Ek);
      break;
    }
    case CH_MGBLOCK: {
      hines_layout::Channel* ch = static_cast<hines_layout::Channel*>(e);
      GetKept(h, k, &ch->Gk, &ch->Ik, &ch->Ek);
      break;
    }
    case CH_EMMPUMP:
      static_cast<mmpump_type*>(e)->Ik = kept ? h->givals[h->childgiv[k]] : 0.0;
      break;
    case CH_TAUPUMP:
      static_cast<taupump_type*>(e)->kP = kept ? h->givals[h->childgiv[k]] / h->dt : 0.0;
      break;
    case CH_NERNST:
      if (conc) {
        nernst_type* n = static_cast<nernst_type*>(e);
        n->Cin = static_cast<float>(conc[s]);
        n->Cout = static_cast<float>(conc[s + 1]);
        n->E = static_cast<float>(chip[c] * std::log(conc[s + 1] / conc[s]));
      }
      break;
    case CH_GHK:
      if (conc) {
        ghk_type* g = static_cast<ghk_type*>(e);
        g->Ik = g->Gk = 0;
        g->Ek = 0;
        g->Cin = static_cast<float>(conc[s]);
        g->Cout = static_cast<float>(conc[s + 1]);
      }
      break;
    case CH_CACONCEN:
      if (conc) {
        Ca_concen_type* a = static_cast<Ca_concen_type*>(e);
        a->Ca = conc[s];
        a->C = conc[s] - a->Ca_base;
      }
      break;
    case CH_POOL: case 71: case 72: case 73:
      if (conc) static_cast<difshell_type*>(e)->C = conc[s];
      break;
    case CH_POOLBUF: case CH_FIXBUF: case 61: case 62: case 63:
      if (conc) {
        fixbuffer_type* b = static_cast<fixbuffer_type*>(e);
        b->Bfree = conc[s];
        b->Bbound = b->Btot - conc[s];
      }
      break;
    case 66: case 67: case 68:
      if (conc) {
        fixbuffer_type* b = static_cast<fixbuffer_type*>(e);
        b->Bfree = conc[s];
        b->Bbound = conc[s + 1];
      }
      break;
    default:
      break;
  }
}

}  // namespace

void do_chip_hreset(Hsolve* h, const char* action_name) {
  if (h->readflag == 0 && IsSilent() < 0) std::printf("transferring element field values into solve arrays\n");
  const double now = clock_value[h->flags & ELEMENT_CLOCK_MASK];
  // A duplicate's merged table is its source's, which rescales it.
  if (h->dt != now && now > 0 && h->tablist && h->readflag != 2) {
    // The integration constants of the merged table were made for the old
    // step: B' = 1 + B dt/2 and A' = A dt scale with the step.
    const double r = now / h->dt;
    const int rows = std::max(h->xdivs, h->ydivs) + 2;
    for (int c = 0; c < h->ncols;) {
      const int cols = h->tabcols[c] > 0 ? h->tabcols[c] : 1;
      if (h->tabinteg[c] == 1)
        for (int row = 0; row < rows; ++row) {
          double* T = h->tablist + row * h->ncols + c;
          for (int q = 0; q < cols; ++q) {
            T[2 * q] = r * (T[2 * q] - 1) + 1;
            T[2 * q + 1] = r * T[2 * q + 1];
          }
        }
      c += 2 * cols;
    }
  }
  if (now > 0) h->dt = now;
  if (h->readflag == 1) {
    if (std::strcmp(action_name, "RESET") == 0) {
      ReportError(" no reset possible on hsolve\n");
    }
    return;
  }
  Action* action = GetAction(action_name);
  for (int i = 0; i < h->ncompts; ++i) {
    Element* compt = h->compts[h->elmnum[i]];
    if (action) CallElement(compt, action);
    chip_put_compt(h, i);
    if (h->nchildren == 0) continue;
    const int first = h->childstart[i], end = h->childstart[i + 1];
    if (action)
      for (int k = end - 1; k >= first; --k) CallElement(h->children[k], action);
    for (int k = first; k < end; ++k) PutChild(h, k);
  }
  // The synapse types' constants, from the channels' RESET at this step
  // (their own step may have changed since the set-up).
  for (int k = 1; k <= h->nchildren && h->stablist; ++k) {
    const short t = h->childtypes[k];
    if (t != CH_C2 && t != CH_C3 && t != CH_SYNCHAN) continue;
    const int s = h->ops[h->childops[k] + 1];
    const SynKey key = SynKeyOf(h->children[k], t);
    double* st = h->stablist + s;
    st[0] = key.xconst2;
    st[1] = key.yconst1;
    st[2] = key.yconst2;
    st[3] = t == CH_SYNCHAN ? key.xconst1 / h->dt : key.xconst1;
  }
  if (h->flux && h->nconcs > 0) std::memset(h->flux, 0, sizeof(double) * static_cast<size_t>(h->nconcs));
}

void do_chip_hsave(Hsolve* h) {
  if (h->readflag == 1) return;
  if (IsSilent() < 0) std::printf("restoring all solve computed fields\n");
  for (int i = 0; i < h->ncompts; ++i) {
    chip_get_compt(h, i);
    if (h->nchildren == 0) continue;
    for (int k = h->childstart[i]; k < h->childstart[i + 1]; ++k) GetChild(h, k);
  }
}

void hput_elm(Hsolve* h, int position, int child) {
  if (child == 0) {
    chip_put_compt(h, position);
    return;
  }
  // A spike generator, an Mg block and a hill pump keep what RESET gave them.
  const short t = h->childtypes[child];
  if (t == CH_SPIKEGEN || t == CH_MGBLOCK || t == CH_HILLPUMP) return;
  PutChild(h, child);
}

void hget_elm(Hsolve* h, int position, int child) {
  if (child == 0) {
    chip_get_compt(h, position);
    return;
  }
  if (h->childtypes[child] == CH_MMPUMP) return;
  GetChild(h, child);
}
