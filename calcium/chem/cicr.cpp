// One state of an IP3-receptor model: the fraction of receptors in this
// state, exchanging receptors with its neighbouring states through an IP3
// transition and two calcium transitions.
#include "calcium/chem/chem.h"
#include "calcium/chem/chem_struct.h"
#include "kernel/exp_euler.h"
#include "shell/debug.h"

namespace {

// One transition into and out of this state. bound: this state holds the
// ligand, so the way in is the neighbour's unbinding (scaled by the ligand)
// and the way out is this state's own rate; otherwise the way out binds the ligand.
inline void Transition(bool bound, double kback, double Fn, double ligand, double rate, double& A, double& B) {
  if (bound) {
    A += kback * Fn * ligand;
    B += rate;
  } else {
    A += kback * Fn;
    B += rate * ligand;
  }
}

void Process(IP3R_type* s) {
  double kbalpha = 0, Fa = 0, kbbeta = 0, Fb = 0, kbgamma = 0, Fg = 0, P = 0, C = 0, S = 0;
  Msg* m = s->msgin;
  for (unsigned n = s->nmsgin; n && m; --n, m = m->next_in) {
    switch (m->type) {
      case CICR_ASTATE:
        if (HasSlots(m, 2)) kbalpha = SlotValue(m, 0), Fa = SlotValue(m, 1);
        break;
      case CICR_BSTATE:
        if (HasSlots(m, 2)) kbbeta = SlotValue(m, 0), Fb = SlotValue(m, 1);
        break;
      case CICR_GSTATE:
        if (HasSlots(m, 2)) kbgamma = SlotValue(m, 0), Fg = SlotValue(m, 1);
        break;
      case CICR_IP3:
        if (HasSlots(m, 1)) P = SlotValue(m, 0);
        break;
      case CICR_CALCIUM:
        if (HasSlots(m, 1)) C = SlotValue(m, 0);
        break;
      case CICR_CONSERVE:
        if (HasSlots(m, 1)) S += SlotValue(m, 0);
        break;
      default:
        break;
    }
  }
  if (s->conserve) {
    s->fraction = 1 - S;
  } else {
    double A = 0, B = 0;
    if (s->alpha > 0 || kbalpha > 0) Transition(s->alpha_state == 1, kbalpha, Fa, P, s->alpha, A, B);
    Transition(s->beta_state == 1, kbbeta, Fb, C, s->beta, A, B);
    Transition(s->gamma_state == 1, kbgamma, Fg, C, s->gamma, A, B);
    const int method = B < 1e-10 ? FEULER_INT : s->object->method;
    s->fraction = IntegrateMethod(method, s, "state_fraction", s->fraction, A, B, ChemDt(s));
  }
  if (s->fraction < s->xmin) s->fraction = s->xmin;
  if (s->fraction > s->xmax) s->fraction = s->xmax;
}

}  // namespace

int cicrpool(Element* element, Action* action) {
  IP3R_type* s = static_cast<IP3R_type*>(element);
  if (debug > 1) ActionHeader("cicrpool", element, action);
  switch (action->type) {
    case PROCESS: Process(s); break;
    case INIT: s->previous_state = s->fraction; break;
    case RESET: s->fraction = s->xinit; break;
    case CHECK:
      if (!s->conserve && (CountMsgsIn(s, CICR_BSTATE) != 1 || CountMsgsIn(s, CICR_GSTATE) != 1 ||
                           CountMsgsIn(s, CICR_CALCIUM) != 1 || CountMsgsIn(s, CICR_ASTATE) > 1 ||
                           CountMsgsIn(s, CICR_IP3) > 1))
        ErrorMessage("cicr", "incorrect number of msg.", s);
      break;
    default: break;
  }
  return 0;
}
