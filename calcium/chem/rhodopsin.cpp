// Photo-isomerised rhodopsin per microvillus of one slice of a
// photoreceptor, driven by random isomerisation and inactivation events from
// outside, with the declining effectiveness of crowded and ageing villi.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "calcium/chem/chem.h"
#include "calcium/chem/chem_struct.h"
#include "shell/debug.h"

namespace {

inline bool ValidVilli(int n) { return n >= 1 && n <= RHOD_MAX_VILLI; }

// Maps a fraction of all villi to one villus and ignores it unless it falls in this slice. With
// total_villi = 1000, slice_villi = 100 and e = 0.75, isom is 750, input_slice 7 and villus 50, so
// only slice 8 responds.
void Isomerise(rhodopsin_type* r, double e) {
  r->last_isom = static_cast<float>(e);
  r->isom = static_cast<int>(r->total_villi * e);
  r->input_slice = r->isom / r->slice_villi;
  if (r->input_slice + 1 != r->slice) return;
  int v = r->isom % r->slice_villi;
  r->villus = v;
  // Must come before the increment: a count of zero is what shows that the villus is not yet
  // listed, and it keeps each villus in the list once.
  if (r->villi_isom[v] == 0 && r->active_villi < RHOD_MAX_VILLI) r->villi_list[r->active_villi++] = v;
  r->villi_isom[v]++;
  r->total_isom++;
  // Geometry is added only at a villus's first isomerisation since RESET. Inactivation leaves
  // isom_time alone, so a villus that becomes active again is not counted twice.
  if (r->isom_time[v] == -1) {
    r->isom_time[v] = r->total_time;
    r->slice_vol += r->villus_vol;
    r->slice_xarea += r->villus_xarea;
    r->slice_sa += r->villus_sa;
  }
}

void Inactivate(rhodopsin_type* r, double g) {
  r->last_inact = static_cast<float>(g);
  // With no active villus there is nothing to inactivate.
  if (r->active_villi <= 0) return;
  // The fraction picks a position in the active list: 4 active villi and g = 0.6 give 2, while g =
  // 1 would give 4 and is pulled back to 3.
  int k = static_cast<int>(r->active_villi * g);
  if (k >= r->active_villi) k = r->active_villi - 1;
  r->inact = k;
  int v = r->villi_list[k];
  r->villi_isom[v]--;
  r->total_isom--;
  r->total_inact++;
  if (r->villi_isom[v] == 0) {
    // Closes the gap so that the first active_villi entries remain exactly the active ones. The
    // ranges overlap, hence memmove.
    std::memmove(r->villi_list + k, r->villi_list + k + 1, sizeof(int) * static_cast<size_t>(r->active_villi - k - 1));
    r->villi_list[r->active_villi - 1] = 0;
    r->active_villi--;
  }
}

void Process(rhodopsin_type* r) {
  r->total_time += ChemDt(r);
  const bool usable = ValidVilli(r->slice_villi);
  Msg* m = r->msgin;
  for (unsigned n = r->nmsgin; n && m; --n, m = m->next_in) {
    if (!HasSlots(m, 1)) continue;
    double v = SlotValue(m, 0);
    if (m->type == RHOD_ISOM) {
      // An event is recognised by a changed value, so a number held over several steps acts once.
      // The comparison is in float because last_isom is stored as one.
      if (v > 0 && static_cast<float>(v) != r->last_isom && usable) Isomerise(r, v);
    } else if (m->type == RHOD_INACT) {
      if (v > 0 && static_cast<float>(v) != r->last_inact) Inactivate(r, v);
    }
  }
  for (int i = 0; i < r->active_villi; ++i) {
    int v = r->villi_list[i];
    // Villi with more than 9 isomerisations share the last factor used: a count of 12 reads
    // factor[9].
    int k = r->villi_isom[v] < 9 ? r->villi_isom[v] : 9;
    double age = r->total_time - r->isom_time[v];
    // The decline starts at age 1, where the divisor is 1, so there is no jump. The sum adds to
    // effective, which INIT and RESET clear.
    r->effective += age > 1 ? r->factor[k] / std::pow(age, r->depletion) : r->factor[k];
  }
  r->inact_rate = r->inact_const * r->total_isom;
  r->quantity = r->total_isom / (CHEM_AVOGADRO * r->units);
  r->conc = r->quantity > 0 ? r->quantity / r->slice_vol : 0;
}

void Reset(rhodopsin_type* r) {
  // An invalid villus count clears the full tables instead, which keeps the loop within their
  // bounds.
  int n = ValidVilli(r->slice_villi) ? r->slice_villi : RHOD_MAX_VILLI;
  for (int i = 0; i < n; ++i) {
    // -1 marks a villus never isomerised; 0 would not do, as it could be a real time.
    r->isom_time[i] = -1;
    r->villi_isom[i] = 0;
    r->villi_list[i] = 0;
  }
  r->active_villi = r->total_isom = r->total_inact = 0;
  r->slice_vol = r->slice_xarea = r->slice_sa = r->effective = r->total_time = r->quantity = r->conc = 0;
}

// The per-villus tables hold 420 entries; a slice of more villi, or of none,
// is refused rather than written past them.
int Set(rhodopsin_type* r, Action* action) {
  // Only slice_villi is checked. Returning 0 leaves the assignment to the kernel, while 1 reports
  // the refusal.
  if (action->argc < 2 || !action->argv || std::strcmp(action->argv[0], "slice_villi") != 0) return 0;
  int n = std::atoi(action->argv[1]);
  if (ValidVilli(n)) return 0;
  ErrorMessage("rhodopsin", "villi per slice must be between 1 and 420", r);
  return 1;
}

}  // namespace

int rhodopsin(Element* element, Action* action) {
  rhodopsin_type* r = static_cast<rhodopsin_type*>(element);
  if (debug > 1) ActionHeader("rhodopsin", element, action);
  switch (action->type) {
    case PROCESS: Process(r); break;
    case INIT:
      r->effective = 0;
      r->villus = r->isom = r->input_slice = -1;
      break;
    case RESET: Reset(r); break;
    case CHECK:
      if (r->slice_villi > RHOD_MAX_VILLI) ErrorMessage("rhodopsin", "villi per slice must be < 420", r);
      else if (r->slice_villi < 1) ErrorMessage("rhodopsin", "villi per slice must be between 1 and 420", r);
      break;
    case SET: return Set(r, action);
    default: break;
  }
  return 0;
}
