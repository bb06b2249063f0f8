// First-order buffers of a shell or pool: an immobile one, and mobile ones
// whose free and bound forms diffuse between the buffers of neighbouring
// shells with one constant or two.
#include "calcium/concen/concen.h"
#include "calcium/concen/concen_struct.h"
#include "kernel/exp_euler.h"
#include "shell/debug.h"

namespace {

// The last CONCEN message in the chain gives the ion concentration.
template <class Buf>
void ReadConcen(Buf* b) {
  for (Msg* m : MsgsIn(b))
    if (m->type == BUF_CONCEN && HasSlots(m, 1)) b->activation = static_cast<float>(SlotValue(m, 0));
}

// The steady state of the buffer at the concentration it reads.
template <class Buf>
void ResetState(Buf* b) {
  ReadConcen(b);
  float ratio = b->kBf / b->kBb * b->activation;
  b->Bfree = b->prev_free = b->Btot / (static_cast<double>(ratio) + 1);
  b->Bbound = b->prev_bound = b->Btot - b->Bfree;
}

template <class Buf>
void CheckConstants(Buf* b, const char* who) {
  if (b->Btot <= 0) ErrorMessage(who, "Invalid Btot.", b);
  if (b->kBf <= 0) ErrorMessage(who, "Invalid kBf.", b);
  if (b->kBb <= 0) ErrorMessage(who, "Invalid kBb.", b);
}

inline void CheckConcenCount(Element* b, const char* who) {
  int n = 0;
  for (Msg* m : MsgsIn(b))
    if (m->type == BUF_CONCEN) ++n;
  if (n != 1) ErrorMessage(who, "Should get exactly one CONCEN msg.", b);
}

template <class Buf>
void CheckMobile(Buf* b, const char* who) {
  CheckConcenCount(b, who);
  int ndown = 0, nup = 0;
  for (Msg* m : MsgsIn(b)) {
    if (m->type == BUF_DIFF_DOWN) ++ndown;
    else if (m->type == BUF_DIFF_UP) ++nup;
  }
  if (ndown > 1 || nup > 1) ErrorMessage(who, "Two diffusions sourcs of same type.", b);
  CheckGeometry(b, BUF_DIFF_DOWN, BUF_DIFF_UP, who);
}

// INIT: the state at the start of the step, for the neighbours' messages.
template <class Buf>
void KeepPrevious(Buf* b) {
  b->prev_free = b->Bfree;
  b->prev_bound = b->Bbound;
}

// PROCESS of the mobile buffers reads the messages in one pass: CONCEN
// gives the activation, and each diffusion message, whose last of nslots
// slots is the neighbour's thickness (m), gives add(m, k) with its coupling
// k = 2 D face / (thickness + own thickness) / vol (1/s for D in m^2/s); the
// face is down_face for a message from below, up_face from above.
template <class Buf, class Add>
void ReadNeighbours(Buf* b, int nslots, double D, double down_face, double up_face, Add&& add) {
  Msg* m = b->msgin;
  for (unsigned n = b->nmsgin; n && m; --n, m = m->next_in) {
    if (m->type == BUF_CONCEN) {
      if (HasSlots(m, 1)) b->activation = static_cast<float>(SlotValue(m, 0));
    } else if (m->type == BUF_DIFF_DOWN || m->type == BUF_DIFF_UP) {
      if (!HasSlots(m, nslots)) continue;
      double face = m->type == BUF_DIFF_DOWN ? down_face : up_face;
      add(m, 2 * D * face / (SlotValue(m, nslots - 1) + b->thick) / b->vol);
    }
  }
}

// SAVE2/RESTORE2 of the one-constant buffers: Bfree and prev_free; the bound
// form follows from Btot.
template <class Buf>
int SaveRestoreFree(Buf* b, Action* action, const char* who) {
  if (action->type == SAVE2) {
    double v[2] = {b->Bfree, b->prev_free};
    SaveDoubles(action, v, 2);
    return 0;
  }
  double v[2];
  int left = RestoreConcen(action, v, 2, who, b);
  if (left) return left;
  b->Bfree = v[0];
  b->prev_free = v[1];
  b->Bbound = b->Btot - b->Bfree;
  b->prev_bound = b->Btot - b->prev_free;
  return 0;
}

}  // namespace

int FixBuffer(Element* element, Action* action) {
  fixbuffer_type* b = static_cast<fixbuffer_type*>(element);
  if (debug > 1) ActionHeader("FixBuffer", element, action);
  switch (action->type) {
    case PROCESS:
      ReadConcen(b);
      b->Bfree = IntegrateMethod(b->object->method, b, "Bfree", b->Bfree, b->kBb * b->Bbound,
                                 b->kBf * b->activation, ConcenDt(b));
      b->Bbound = b->Btot - b->Bfree;
      break;
    case INIT: KeepPrevious(b); break;
    case RESET: ResetState(b); break;
    case CHECK:
      CheckConstants(b, "fixbuffer");
      CheckConcenCount(b, "fixbuffer");
      break;
    case SAVE2:
    case RESTORE2: return SaveRestoreFree(b, action, "fixbuffer");
    default: break;
  }
  return 0;
}

int DifBuffer(Element* element, Action* action) {
  difbuffer_type* b = static_cast<difbuffer_type*>(element);
  if (debug > 1) ActionHeader("DifBuffer", element, action);
  switch (action->type) {
    case PROCESS: {
      double Sa = 0, Sb = 0;
      // (free concentration, thickness)
      ReadNeighbours(b, 2, b->D, b->surf_up, b->surf_down, [&](Msg* m, double k) {
        Sa += k * SlotValue(m, 0);
        Sb += k;
      });
      b->Bfree = IntegrateMethod(b->object->method, b, "Bfree", b->Bfree, b->kBb * b->Bbound + Sa,
                                 b->kBf * b->activation + Sb, ConcenDt(b));
      b->Bbound = b->Btot - b->Bfree;
      break;
    }
    case INIT: KeepPrevious(b); break;
    case RESET:
      ResetState(b);
      RecalcGeometry(b, "difbuffer_type", BUF_DIFF_DOWN, BUF_DIFF_UP, false, "difbuffer");
      break;
    case RECALC: RecalcGeometry(b, "difbuffer_type", BUF_DIFF_DOWN, BUF_DIFF_UP, false, "difbuffer"); break;
    case CHECK:
      CheckConstants(b, "difbuffer");
      if (b->D <= 0) ErrorMessage("difbuffer", "Invalid D.", b);
      CheckMobile(b, "difbuffer");
      break;
    case SAVE2:
    case RESTORE2: return SaveRestoreFree(b, action, "difbuffer");
    default: break;
  }
  return 0;
}

int Dif2Buffer(Element* element, Action* action) {
  dif2buffer_type* b = static_cast<dif2buffer_type*>(element);
  // This handler traces and reports as "difbuffer".
  if (debug > 1) ActionHeader("difbuffer", element, action);
  switch (action->type) {
    case PROCESS: {
      double Sfa = 0, Sfb = 0, Sba = 0, Sbb = 0;
      // (free concentration, bound concentration, thickness); h is the
      // coupling per unit diffusion constant, the faces the other way round
      // from difbuffer's.
      ReadNeighbours(b, 3, 1.0, b->surf_down, b->surf_up, [&](Msg* m, double h) {
        Sfa += b->Dfree * h * SlotValue(m, 0);
        Sfb += b->Dfree * h;
        Sba += b->Dbound * h * SlotValue(m, 1);
        Sbb += b->Dbound * h;
      });
      const double dt = ConcenDt(b);
      b->Bbound = IntegrateMethod(b->object->method, b, "Bbound", b->Bbound, b->kBf * b->activation * b->Bfree + Sba,
                                  b->kBb + Sbb, dt);
      b->Bfree = IntegrateMethod(b->object->method, b, "Bfree", b->Bfree, b->kBb * b->Bbound + Sfa,
                                 b->kBf * b->activation + Sfb, dt);
      break;
    }
    case INIT: KeepPrevious(b); break;
    case RESET:
      ResetState(b);
      RecalcGeometry(b, "dif2buffer_type", BUF_DIFF_DOWN, BUF_DIFF_UP, false, "difbuffer");
      break;
    case RECALC: RecalcGeometry(b, "dif2buffer_type", BUF_DIFF_DOWN, BUF_DIFF_UP, false, "difbuffer"); break;
    case CHECK:
      CheckConstants(b, "difbuffer");
      if (b->Dfree <= 0) ErrorMessage("difbuffer", "Invalid Dfree.", b);
      if (b->Dbound <= 0) ErrorMessage("difbuffer", "Invalid Dbound.", b);
      CheckMobile(b, "difbuffer");
      break;
    case SAVE2: {
      double v[4] = {b->Bfree, b->prev_free, b->Bbound, b->prev_bound};
      SaveDoubles(action, v, 4);
      break;
    }
    case RESTORE2: {
      double v[4];
      int left = RestoreConcen(action, v, 4, "difbuffer", b);
      if (left) return left;
      b->Bfree = v[0];
      b->prev_free = v[1];
      b->Bbound = v[2];
      b->prev_bound = v[3];
      break;
    }
    default: break;
  }
  return 0;
}
