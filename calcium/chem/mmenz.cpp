// The simplified Michaelis-Menten enzyme: product rate Vmax E S/(S + Km),
// scaled by positive feedback below a threshold and negative feedback above it.
#include "calcium/chem/chem.h"
#include "calcium/chem/chem_struct.h"
#include "shell/debug.h"

namespace {

// Base of a feedback term: form 0 is the ratio to the threshold, form 1 the
// saturating form with its half-maximal concentration.
float FeedbackBase(float c, float ratio, int form, float halfmax, bool below) {
  if (form == 0) return ratio;
  if (form == 1) return below ? c / (halfmax + c) : halfmax / (c + halfmax);
  return 1.0f;  // no base is defined for other forms
}

}  // namespace

int mmenz(Element* element, Action* action) {
  mmenz_type* z = static_cast<mmenz_type*>(element);
  if (debug > 1) ActionHeader("enz", element, action);
  switch (action->type) {
    case PROCESS: {
      z->feedback = 1;
      z->subs_rate = 1;  // no SUBSTRATE message: saturating substrate
      z->product = 0;
      Msg* m = z->msgin;
      for (unsigned n = z->nmsgin; n && m; --n, m = m->next_in) {
        if (!HasSlots(m, 1)) continue;
        switch (m->type) {
          case ENZ_ENZ:
            z->product += z->Vmax * SlotValue(m, 0);
            break;
          case ENZ_SUBSTRATE: {
            float S = static_cast<float>(SlotValue(m, 0));
            z->subs_rate = static_cast<float>(S / (z->Km + S));
            break;
          }
          case ENZ_FEEDBACK: {
            float c = static_cast<float>(SlotValue(m, 0));
            if (c < z->thresh && z->pos_pow >= 1) {
              float b = FeedbackBase(c, c / z->thresh, z->pos_form, z->pos_halfmax, true);
              z->feedback = static_cast<float>(z->feedback * IntPower(b, z->pos_pow));
            } else if (c > z->thresh && z->neg_pow >= 1) {
              float b = FeedbackBase(c, z->thresh / c, z->neg_form, z->neg_halfmax, false);
              z->feedback = static_cast<float>(z->feedback * IntPower(b, z->neg_pow));
            } else if (c == z->thresh) {
              z->feedback = 1;
            }
            break;
          }
          default:
            break;
        }
      }
      float factor = z->feedback * z->subs_rate;
      z->product = factor * z->product;
      break;
    }
    case INIT:
    case RESET:
      z->product = 0;
      break;
    default:
      break;
  }
  return 0;
}
