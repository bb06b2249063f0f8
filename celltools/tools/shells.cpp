// Rescaling concentration shells, diffusible buffers and pools copied with a
// compartment prototype into a compartment of another size. Each element's
// geometry (diameter, length, thickness; m) is first made relative to the
// prototype and then turned back into a geometry for the new compartment.
// Shells of negative thickness are numbered by how many thicknesses their
// outer surface lies inside the compartment's; in a thinner compartment the
// ones beyond the centre are deleted and the innermost remaining one becomes
// a solid core. A pool that follows its shell's volume and a hill pump that
// follows its shell's surface are adjusted with it.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "celltools/tools/records.h"
#include "celltools/tools/tools.h"
#include "kernel/msg.h"
#include "shell/errors.h"

namespace {

constexpr double kPi = 3.1415926536;

// Incoming message types of a difshell.
constexpr int kStoreInflux = 4, kStoreOutflux = 5, kDiffDown = 6, kBuffer = 10, kHillPump = 14;

bool Is(const char* name, const char* what) { return std::strcmp(name, what) == 0; }

// The geometry fields of the three shell-like records.
struct Geometry {
  short* mode;
  float* len;
  float* dia;
  float* thick;
};

bool GeometryOf(Element* e, Geometry& g) {
  const char* base = BaseName(e);
  if (Is(base, "difshell")) {
    difshell_type* s = static_cast<difshell_type*>(e);
    g = {&s->shape_mode, &s->len, &s->dia, &s->thick};
  } else if (Is(base, "difbuffer")) {
    difbuffer_type* s = static_cast<difbuffer_type*>(e);
    g = {&s->shape_mode, &s->len, &s->dia, &s->thick};
  } else if (Is(base, "concpool")) {
    concpool_type* s = static_cast<concpool_type*>(e);
    g = {&s->shape_mode, &s->len, &s->dia, &s->thick};
  } else {
    return false;
  }
  return true;
}

// A neighbour that becomes the core: half its diameter as thickness, or
// half the new outer diameter w when it is not yet scaled (its thickness
// still negative).
void MakeCore(float* thick, float dia, float w) { *thick = *thick < 0.0f ? -w / 2.0f : dia / 2.0f; }

}  // namespace

void unscale_shells(Element* element, int shape_mode, float* a, float* b, float* c, const char* object_name,
                    float Dp, float Lp) {
  switch (shape_mode) {
    case SHELL:
      if (*c >= 0.0f) {
        *c = *c / Dp;
        if (*a > 0.0f) *a = *a / Dp;
        if (*b > 0.0f && Lp != 0.0f) *b = *b / Lp;
      } else {
        if (Is(object_name, "difshell")) {
          difshell_type* s = static_cast<difshell_type*>(element);
          float A = std::fabs(*a), B = std::fabs(*b);
          s->vol = calc_shell_vol(B, A, std::fabs(*c));
          s->surf_up = B == 0.0f ? kPi * (A * A) : kPi * (B * A);
        }
        if (*a < 0.0f)
          std::fprintf(stderr, "Warning: dia and thick should not be both negative in '%s'\n", element->name);
        *a = (Dp - *a) / std::fabs(*c);
        if (std::fabs(*a) > 1000.0f) {
          std::fprintf(stderr, "Warning: apparently very large number of shells at '%s'.\n", element->name);
          std::fprintf(stderr, "Is prototype compartment dia same as first shell dia?\n");
        }
        // A spherical prototype has no length to relate to: the length stays.
        if (*b > 0.0f && Lp != 0.0f) *b = *b / Lp;
      }
      break;
    case SLAB:
      if (*a > 0.0f) *a = *a / Dp;
      if (*c > 0.0f && Lp != 0.0f) *c = *c / Lp;
      break;
    case TUBE:
      if (*a > 0.0f) {
        *a = *a / Dp;
        if (Lp != 0.0f) *b = *b / Lp;
      }
      break;
    default:
      ReportError(" unknown shape_mode '%d' in '%s'\n", shape_mode, Pathname(element));
      break;
  }
}

int scale_shells(Element* element, float v, float D, float L, float a, float b, float c) {
  Geometry g{};
  if (!GeometryOf(element, g)) return 0;
  switch (*g.mode) {
    case SHELL:
      if (b < 0.0f)
        b = -b;
      else if (L != 0.0f)
        b = b * L;
      if (c < 0.0f) {
        const float t = -c, n = v;
        c = t;
        a = D - n * t;
        if (a <= 0.0f) return 1;
        if (n > 0.0f && t / 2.0f >= a) {
          // A sliver at the centre: gone, and its outer neighbour is the core.
          const float w = D - (n - 2.0f) * t;
          for (Msg* m : MsgsIn(element)) {
            if (m->type != kDiffDown || !m->src || !Is(BaseName(m->src), "difshell")) continue;
            difshell_type* outer = static_cast<difshell_type*>(m->src);
            MakeCore(&outer->thick, outer->dia, w);
            for (Msg* k : MsgsIn(outer)) {
              if ((k->type != kStoreInflux && k->type != kStoreOutflux && k->type != kBuffer) || !k->src) continue;
              const char* kb = BaseName(k->src);
              if (Is(kb, "difbuffer")) {
                difbuffer_type* buf = static_cast<difbuffer_type*>(k->src);
                if (buf->shape_mode == SHELL) MakeCore(&buf->thick, buf->dia, w);
              } else if (Is(kb, "concpool")) {
                concpool_type* pool = static_cast<concpool_type*>(k->src);
                if (pool->shape_mode == SHELL) MakeCore(&pool->thick, pool->dia, w);
              }
            }
          }
          return 1;
        }
        if (2.0f * t > a) c = a / 2.0f;
      } else {
        a = a < 0.0f ? -a : a * D;
        c = c * D;
      }
      break;
    case SLAB:
      a = a < 0.0f ? -a : a * D;
      if (c < 0.0f)
        c = -c;
      else if (L != 0.0f)
        c = c * L;
      break;
    case TUBE:
      if (a > 0.0f) {
        a = a * D;
        b = b * L;
      }
      break;
    default:
      break;
  }

  const char* base = BaseName(element);
  if (Is(base, "concpool")) {
    concpool_type* pool = static_cast<concpool_type*>(element);
    if (pool->vol != 0.0) return 0;
  }
  *g.dia = a, *g.len = b, *g.thick = c;
  if (!Is(base, "difshell")) return 0;

  difshell_type* shell = static_cast<difshell_type*>(element);
  concpool_type* P = nullptr;
  hillpump_type* H = nullptr;
  for (Msg* m : MsgsIn(shell)) {
    if (!m->src) continue;
    if ((m->type == kStoreInflux || m->type == kStoreOutflux) && Is(BaseName(m->src), "concpool"))
      P = static_cast<concpool_type*>(m->src);
    else if (m->type == kHillPump && Is(BaseName(m->src), "hillpump"))
      H = static_cast<hillpump_type*>(m->src);
  }
  if (H) {
    for (Msg* m : MsgsOut(H))
      if (m->dst && Is(BaseName(m->dst), "concpool")) P = static_cast<concpool_type*>(m->dst);
  }
  if (P && P->shape_mode == TUBE && P->dia < 0.0f) {
    // The pool follows the shell: its volume scales with the shell's.
    const float p = -P->dia;
    P->dia = p;
    if (shell->vol == 0.0) return 0;  // no prototype volume to relate to
    const double vs = calc_shell_vol(b, a, c);
    const float Vq = P->len == 0.0f ? static_cast<float>(kPi * (p * p * p) / 6.0)
                                    : static_cast<float>(kPi * (P->len * p * p) / 4.0);
    const float Sq = P->len == 0.0f ? static_cast<float>(kPi * (p * p)) : static_cast<float>(kPi * (P->len * p));
    P->vol = vs / shell->vol * Vq;
    P->len = static_cast<float>(P->vol / (kPi * (p * p) / 4.0));
    if (H && H->vmax > 0.0f && Sq != 0.0f) {
      const float x = P->len != 0.0f ? p * P->len : p * p;
      H->vmax = static_cast<float>(H->vmax * kPi * x / Sq);
    }
  } else if (H && shell->surf_up != 0.0) {
    H->vmax = static_cast<float>(H->vmax * kPi * (a * (b != 0.0f ? b : a)) / shell->surf_up);
  }
  return 0;
}
