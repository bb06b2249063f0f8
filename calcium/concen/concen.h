// The concentration library: handlers and the geometry the shells, pools
// and mobile buffers share (the message numbers are in concen_struct.h).
#pragma once

#include <cstring>

#include "calcium/concen/concen_struct.h"
#include "kernel/library.h"
#include "kernel/schedule.h"

inline constexpr double CONCEN_FARADAY = 96487.0;  // C/mol
inline constexpr double CONCEN_PI = 3.1415926536;

int ConcPool(Element* element, Action* action);
int DifShell(Element* element, Action* action);
int TauPump(Element* element, Action* action);
int MMPump(Element* element, Action* action);
int HillPump(Element* element, Action* action);
int FixBuffer(Element* element, Action* action);
int DifBuffer(Element* element, Action* action);
int Dif2Buffer(Element* element, Action* action);
int FuraRatio(Element* element, Action* action);

inline double ConcenDt(const Element* e) { return clock_value[e->flags & ELEMENT_CLOCK_MASK]; }

inline bool IsRecordType(const Element* e, const char* type) {
  return e && e->object && e->object->type && std::strcmp(e->object->type, type) == 0;
}

// The volume and faces of a shell of outer diameter dia (m), thickness thick
// and length len by shape mode; false for modes that keep the user's values.
bool ShellGeometry(short mode, double len, double dia, double thick, double& vol, double& surf_up,
                   double& surf_down);

// RECALC of a shell or mobile buffer: the own geometry on the first pass,
// then the faces matched with neighbours of the same record type (the
// sources of messages number down and up) that have theirs.
template <class Rec>
void RecalcGeometry(Rec* r, const char* type, int down, int up, bool test_vol_after_match, const char* who) {
  if (r->initialized == 0) {
    ShellGeometry(r->shape_mode, r->len, r->dia, r->thick, r->vol, r->surf_up, r->surf_down);
    if (r->vol < 1e-30) ErrorMessage(who, "Invalid vol.", r);
    r->initialized = 1;
    return;
  }
  for (Msg* m : MsgsIn(r)) {
    if (m->type != down && m->type != up) continue;
    // Only a neighbour of the same record type has faces to match.
    if (!IsRecordType(m->src, type)) continue;
    const Rec* s = static_cast<const Rec*>(m->src);
    if (s->initialized == 0) continue;
    if (m->type == down) {
      if (s->surf_down < r->surf_up) r->surf_up = s->surf_down;
    } else if (s->surf_up < r->surf_down) {
      r->surf_down = s->surf_up;
    }
  }
  r->initialized = 2;
  if (test_vol_after_match && r->vol < 1e-30) ErrorMessage(who, "Invalid vol.", r);
}

// CHECK of the geometry shared by shells and mobile buffers.
template <class Rec>
void CheckGeometry(Rec* r, int down, int up, const char* who) {
  if (r->len < 0) ErrorMessage(who, "Invalid len.", r);
  if (r->shape_mode == 0 && r->len < 0) ErrorMessage(who, "Invalid len.", r);
  if (r->shape_mode <= 2) {
    if (r->thick <= 0) ErrorMessage(who, "Invalid thick.", r);
    if (r->dia <= 0) ErrorMessage(who, "Invalid dia.", r);
  } else {
    if (r->vol <= 0) ErrorMessage(who, "Invalid vol.", r);
    if (r->shape_mode == 3) {
      for (Msg* m : MsgsIn(r)) {
        if (m->type == up && r->surf_up <= 0) ErrorMessage(who, "Invalid surf_up.", r);
        if (m->type == down && r->surf_down <= 0) ErrorMessage(who, "Invalid surf_down.", r);
      }
    }
  }
}

// RESTORE2 of this library: a record of another count is reported and
// skipped whole.
inline int RestoreConcen(Action* action, double* values, int n, const char* who, Element* element) {
  return RestoreDoubles(action, values, n, who, element, "Invalid savedata length.");
}

// SAVE2 and RESTORE2 of a shell or pool: C and prev_C.
template <class Rec>
int SaveRestoreC(Rec* r, Action* action, const char* who) {
  if (action->type == SAVE2) {
    double v[2] = {r->C, r->prev_C};
    SaveDoubles(action, v, 2);
    return 0;
  }
  double v[2];
  int left = RestoreConcen(action, v, 2, who, r);
  if (left) return left;
  r->C = v[0];
  r->prev_C = v[1];
  return 0;
}

void LIBRARY_concen();
void DATA_concen();
void STARTUP_concen();
