// Odour receptors. receptor turns the weighted odour sum into a firing
// decision and a membrane voltage each step; receptor2 is a channel whose
// dual-exponential conductance the weighted sum (times a modulation) drives.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/library.h"
#include "kernel/random.h"
#include "kernel/schedule.h"
#include "shell/debug.h"
#include "tables/olf/olf.h"

// Implements two odour-driven elements, each dispatched by action type from its own entry
// function. On PROCESS, both walk their incoming messages and form a weighted odour sum. The first
// turns it into a random firing state and a clamped voltage. The second feeds it through two
// cascaded decaying variables, X then Y, to get a conductance and current. That second path needs
// the step constants that RESET or RECALC computes from the time constants and the element's
// clock, so one of them must run before PROCESS and again after either changes.
int DEBUG_OlfReceptor = 0;
int DEBUG_OlfReceptor2 = 0;

namespace {

enum : int { R_ODOR = 0, R_GAIN = 1 };
enum : int { R2_VOLTAGE = 0, R2_ODOR = 1, R2_MODULATION = 2 };

// Weights are matched to odour messages by arrival order, not by an index in the message: the
// eleventh usable one wraps round to response[0]. A message without a slot is skipped and uses up
// no weight. The gain is applied after the loop, so a gain message counts for the whole sum
// wherever it stands in the list.
void ReceptorProcess(olf_receptor_type* r) {
  double sum = 0;
  int k = 0;
  Msg* m = r->msgin;
  for (unsigned n = r->nmsgin; n && m; --n, m = m->next_in) {
    if (!HasSlots(m, 1)) continue;
    if (m->type == R_ODOR) sum += SlotValue(m, 0) * r->response[k++ % 10];
    else if (m->type == R_GAIN) r->gain = static_cast<float>(SlotValue(m, 0));
  }
  const double drive = static_cast<double>(r->gain) * sum;
  const float span = r->max_rate - r->min_rate;
  // Linear in drive and not clamped: with rates 0.1 and 0.5, drive 1 gives 0.5 and drive 2 gives
  // 0.9.
  const double p = r->min_rate + span * drive;
  r->state = p > Q_RNG() ? 1.0f : 0.0f;
  const float range = r->Vmax - r->Vmin;
  double v = r->Vmin + drive / range;
  if (v < r->Vmin) v = r->Vmin;
  if (v > r->Vmax) v = r->Vmax;
  r->Vm = static_cast<float>(v);
}

// Odours add to whatever activation already holds; INIT and RESET are what zero it. V falls back
// to 0 when no voltage message arrives, while modulation keeps its last value.
void Receptor2Process(olf_receptor2_type* r) {
  double V = 0;
  Msg* m = r->msgin;
  for (unsigned n = r->nmsgin; n && m; --n, m = m->next_in) {
    switch (m->type) {
      case R2_ODOR: {
        // Without weights this odour adds nothing; the others still count.
        if (!r->allocated || !r->response || !HasSlots(m, 2)) break;
        // Slot 1 names the weight. The cast truncates, so 2.9 selects entry 2, and indices outside
        // the array are ignored.
        int k = static_cast<int>(SlotValue(m, 1));
        if (k >= 0 && k < r->nodors)
          r->activation = static_cast<float>(r->activation + SlotValue(m, 0) * r->response[k]);
        break;
      }
      case R2_MODULATION:
        if (HasSlots(m, 1)) r->modulation = static_cast<float>(SlotValue(m, 0));
        break;
      case R2_VOLTAGE:
        if (HasSlots(m, 1)) V = SlotValue(m, 0);
        break;
      default:
        break;
    }
  }
  // Y must advance from the X at the start of the step, so the old value is kept before X is
  // overwritten.
  const double x0 = r->X;
  const float drive = r->activation * r->modulation;
  r->X = drive * r->xconst1 + x0 * r->xconst2;
  r->Y = x0 * r->yconst1 + r->Y * r->yconst2;
  r->Gk = r->norm * r->Y;
  r->Ik = (r->Ek - V) * r->Gk;
}

int Receptor2Set(olf_receptor2_type* r, Action* action) {
  if (action->argc != 2 || !action->argv || std::strcmp(action->argv[0], "nodors") != 0) return 0;
  long n = std::strtol(action->argv[1], nullptr, 10);
  if (n < 0) {
    std::printf("Cannot assign a negative size to array");
    return 1;
  }
  // An unchanged size keeps the present weights; any other size discards them and starts from
  // zeros.
  if (n == r->nodors) return 1;
  if (r->allocated) std::free(r->response);
  r->response = nullptr;
  r->allocated = 0;
  r->nodors = static_cast<int>(n);
  if (n > 0) {
    r->response = static_cast<float*>(std::calloc(static_cast<size_t>(n), sizeof(float)));
    r->allocated = r->response ? 1 : 0;
    // Zeroing nodors lets a later request for the same size try again instead of returning early
    // above.
    if (!r->response) r->nodors = 0;
  }
  return 1;
}

bool HasMsg(Element* e, int type) {
  for (Msg* m : MsgsIn(e))
    if (m->type == type) return true;
  return false;
}

}  // namespace

// The X and Y constants integrate each exponential decay exactly over dt for an input held
// constant. norm scales the response to a unit impulse so that it peaks at gmax: with tau1 = 2 and
// tau2 = 1 the peak falls at 2 ln 2, where Y is 2 (0.5 - 0.25) = 0.5, so norm is 2 gmax.
void DualExpConstants(float tau1, float tau2, float gmax, double dt, bool single_dt, double* xconst1, double* xconst2,
                      double* yconst1, double* yconst2, float* norm) {
  double q1, q2;
  // Rounds the exponents to float, which gives slightly different constants from the double
  // branch.
  if (single_dt) {
    float fdt = static_cast<float>(dt);
    q1 = static_cast<float>(-fdt / tau1);
    q2 = static_cast<float>(-fdt / tau2);
  } else {
    q1 = -dt / tau1;
    q2 = -dt / tau2;
  }
  *xconst1 = tau1 * (1 - std::exp(q1));
  *xconst2 = std::exp(q1);
  *yconst1 = tau2 * (1 - std::exp(q2));
  *yconst2 = std::exp(q2);
  // Equal time constants would make the general formula 0/0. The response is then t exp(-t/tau),
  // whose peak is tau/e.
  if (tau1 == tau2) {
    *norm = static_cast<float>(gmax * 2.718281828459045 / tau1);
    return;
  }
  const float ratio = tau1 / tau2, product = tau1 * tau2, diff = tau1 - tau2, scaled = gmax * diff;
  const float tp = static_cast<float>(product * std::log(ratio) / diff);
  const float e1 = -tp / tau1, e2 = -tp / tau2;
  *norm = static_cast<float>(scaled / (product * (std::exp(e1) - std::exp(e2))));
}

int OlfReceptor(Element* element, Action* action) {
  olf_receptor_type* r = static_cast<olf_receptor_type*>(element);
  if (debug + DEBUG_OlfReceptor > 1) ActionHeader("OlfReceptor", element, action);
  switch (action->type) {
    case PROCESS:
      ReceptorProcess(r);
      return 0;
    case INIT:
    case RESET:
      r->Vm = r->Vmin;
      r->state = 0;
      return 0;
    case CHECK:
      if (!HasMsg(r, R_ODOR)) ErrorMessage("OlfReceptor", "no odorant input", r);
      return 0;
    case SAVE2: {
      double v[6] = {r->Vm, r->Vmin, r->Vmax, r->max_rate, r->min_rate, r->state};
      SaveDoubles(action, v, 6);
      return 0;
    }
    case RESTORE2: {
      double v[6];
      int left = RestoreDoubles(action, v, 6, "OlfReceptor", r);
      // Leaves before any field is written. The order of v must match SAVE2.
      if (left) return left;
      float* fields[6] = {&r->Vm, &r->Vmin, &r->Vmax, &r->max_rate, &r->min_rate, &r->state};
      for (int i = 0; i < 6; ++i) *fields[i] = static_cast<float>(v[i]);
      return 0;
    }
    default:
      return 0;
  }
}

int OlfReceptor2(Element* element, Action* action) {
  olf_receptor2_type* r = static_cast<olf_receptor2_type*>(element);
  if (debug + DEBUG_OlfReceptor2 > 1) ActionHeader("OlfReceptor2", element, action);
  switch (action->type) {
    case PROCESS:
      Receptor2Process(r);
      return 0;
    case INIT:
      r->activation = 0;
      return 0;
    case RESET:
      r->activation = 0;
      r->Gk = r->X = r->Y = 0;
      // RESET also refreshes the constants, while RECALC alone leaves X, Y and Gk as they are.
      [[fallthrough]];
    case RECALC:
      DualExpConstants(r->tau1, r->tau2, r->gmax, clock_value[r->flags & ELEMENT_CLOCK_MASK], true, &r->xconst1,
                       &r->xconst2, &r->yconst1, &r->yconst2, &r->norm);
      return 0;
    case SET:
      return Receptor2Set(r, action);
    case CHECK:
      if (!HasMsg(r, R2_VOLTAGE)) ErrorMessage("Receptor2", "no membrane potential", r);
      if (r->tau1 <= 0 || r->tau2 <= 0) ErrorMessage("Receptor2", "Invalid tau parameters.", r);
      return 0;
    case SAVE2: {
      double v[3] = {r->Gk, r->X, r->Y};
      SaveDoubles(action, v, 3);
      return 0;
    }
    case RESTORE2: {
      double v[3];
      int left = RestoreDoubles(action, v, 3, "OlfReceptor2", r);
      if (left) return left;
      r->Gk = v[0];
      r->X = v[1];
      r->Y = v[2];
      return 0;
    }
    case COPY: {
      // Each copy owns its weights.
      olf_receptor2_type* c = static_cast<olf_receptor2_type*>(action->data);
      if (!c || !r->allocated || !r->response) return 1;
      // On success only the pointer is replaced, so allocated and nodors must already match the
      // source in the copy. On failure both are cleared, and DELETE on the copy then frees
      // nothing.
      c->response = static_cast<float*>(std::calloc(static_cast<size_t>(r->nodors), sizeof(float)));
      if (c->response) std::memcpy(c->response, r->response, sizeof(float) * static_cast<size_t>(r->nodors));
      else c->allocated = 0, c->nodors = 0;
      return 1;
    }
    case DELETE:
      if (r->allocated) std::free(r->response);
      r->response = nullptr;
      r->allocated = 0;
      return 0;
    default:
      return 0;
  }
}
