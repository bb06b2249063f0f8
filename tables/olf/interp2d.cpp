// Two-dimensional interpolation tables: creation, bilinear lookup, rescaling
// and release.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tables/olf/olf.h"

namespace {

// A vanishing (or undefined) step would make every lookup divide by it.
inline double Inverse(double d) { return std::fabs(d) > 1e-50 ? 1.0 / d : 1.0; }

// A zero scale cannot be divided out of a table: such a rescaling keeps the
// ratio 1.
inline double Ratio(double to, double from) { return std::fabs(from) < 1e-30 ? 1.0 : to / from; }

// Must follow each change of range or divisions, since lookups multiply by invdx and invdy. A
// range of -1 to 1 in 100 divisions gives a step of 0.02 and an inverse of 50. With xdivs 0 the x
// spacing is left alone, because lookups then ignore x.
void SetSpacing2D(interpol2d_struct* t) {
  if (t->xdivs != 0) {
    t->dx = (t->xmax - t->xmin) / t->xdivs;
    t->invdx = Inverse(t->dx);
  }
  t->dy = (t->ymax - t->ymin) / t->ydivs;
  t->invdy = Inverse(t->dy);
}

}  // namespace

interpol2d_struct* create_interpol2d(int xdivs, int ydivs, double xmin, double xmax, double ymin, double ymax) {
  // xdivs may be 0, which makes a single row that depends on y alone; ydivs must be at least 1
  // because the spacing divides by it.
  if (xdivs < 0 || ydivs <= 0 || xdivs > 100000000 || ydivs > 100000000) {
    std::fprintf(stderr, "Error while creating table2d: zero x or y dimension\n");
    return nullptr;
  }
  interpol2d_struct* t = static_cast<interpol2d_struct*>(std::calloc(1, sizeof(interpol2d_struct)));
  if (!t) return nullptr;
  t->table = static_cast<double**>(std::calloc(static_cast<size_t>(xdivs) + 1, sizeof(double*)));
  if (!t->table) {
    std::free(t);
    return nullptr;
  }
  for (int i = 0; i <= xdivs; ++i) {
    t->table[i] = static_cast<double*>(std::calloc(static_cast<size_t>(ydivs) + 1, sizeof(double)));
    if (!t->table[i]) {
      // Rows 0 to i - 1 exist at this point, so this makes free_interpol2d release just those; for
      // i = 0 it becomes -1 and no row is visited. allocated must be set, or the rows would be
      // skipped.
      t->xdivs = i - 1;
      t->allocated = 1;
      free_interpol2d(t);
      std::fprintf(stderr, "Error while creating table2d: out of memory\n");
      return nullptr;
    }
  }
  t->xmin = xmin;
  t->xmax = xmax;
  t->xdivs = xdivs;
  t->ymin = ymin;
  t->ymax = ymax;
  t->ydivs = ydivs;
  t->allocated = 1;
  t->calc_mode = LIN_INTERP;
  t->sx = t->sy = t->sz = 1.0;
  t->ox = t->oy = t->oz = 0.0;
  SetSpacing2D(t);
  return t;
}

// A position outside the range takes the value at the nearest edge; there is no extrapolation.
double Tab2DInterp(const interpol2d_struct* t, double x, double y) {
  switch (t->calc_mode) {
    case LIN_INTERP: {
      if (!t->table) return 0.0;
      double v = (y - t->ymin) * t->invdy;
      int j;
      double fy;
      // The negated test also sends a value that is not a number to the first entry, before it
      // could be cast to an index.
      if (!(v >= 0.0)) {
        j = 0;
        fy = 0.0;
      } else if (v >= t->ydivs) {
        // The last cell with fraction 1 gives the last entry, and j + 1 stays inside the row.
        j = t->ydivs - 1;
        fy = 1.0;
      } else {
        j = static_cast<int>(v);
        fy = v - j;
      }
      if (t->xdivs == 0) {
        const double* r = t->table[0];
        return r[j] + (r[j + 1] - r[j]) * fy;
      }
      double u = (x - t->xmin) * t->invdx;
      int i;
      double fx;
      if (!(u >= 0.0)) {
        i = 0;
        fx = 0.0;
      } else if (u >= t->xdivs) {
        i = t->xdivs - 1;
        fx = 1.0;
      } else {
        i = static_cast<int>(u);
        fx = u - i;
      }
      const double* r0 = t->table[i];
      const double* r1 = t->table[i + 1];
      double gx = 1.0 - fx;
      // The four weights add up to 1. For fx 0.25 and fy 0.5 they are 0.375 for r0[j], 0.125 for
      // r1[j], 0.125 for r1[j + 1] and 0.375 for r0[j + 1].
      return (1.0 - fy) * gx * r0[j] + (1.0 - fy) * fx * r1[j] + fx * fy * r1[j + 1] + gx * fy * r0[j + 1];
    }
    case NO_INTERP: {
      if (!t->table) return 0.0;
      double v = (y - t->ymin) * t->invdy;
      // The position is cut down, not rounded: 2.9 reads entry 2, and the last entry is reached
      // from ydivs upwards.
      int j = !(v > 0.0) ? 0 : (v >= t->ydivs ? t->ydivs : static_cast<int>(v));
      if (t->xdivs == 0) return t->table[0][j];
      double u = (x - t->xmin) * t->invdx;
      int i = !(u > 0.0) ? 0 : (u >= t->xdivs ? t->xdivs : static_cast<int>(u));
      return t->table[i][j];
    }
    case FIXED:
      return t->oz;
    default:
      return 0.0;
  }
}

void scale_table2d(interpol2d_struct* t, const char* name, const char* value) {
  if (!t || !name || std::strlen(name) != 2) return;
  double sx = t->sx, sy = t->sy, sz = t->sz, ox = t->ox, oy = t->oy, oz = t->oz;
  double* target = nullptr;
  if (!std::strcmp(name, "sx")) target = &sx;
  else if (!std::strcmp(name, "sy")) target = &sy;
  else if (!std::strcmp(name, "sz")) target = &sz;
  else if (!std::strcmp(name, "ox")) target = &ox;
  else if (!std::strcmp(name, "oy")) target = &oy;
  else if (!std::strcmp(name, "oz")) target = &oz;
  else return;
  // Text that is no number leaves the target at its present value, so the ratio is 1 and the
  // offset unchanged.
  if (value) std::sscanf(value, "%lf", target);
  if ((!(oz == t->oz) || !(sz == t->sz)) && t->table) {
    // The old offset is taken out, the rest scaled and the new offset put in. With oz 0, raising
    // sz from 1 to 2 turns an entry of 3 into 6.
    double f = Ratio(sz, t->sz);
    for (int i = 0; i <= t->xdivs; ++i)
      for (int j = 0; j <= t->ydivs; ++j) t->table[i][j] = (t->table[i][j] - t->oz) * f + oz;
  }
  t->xmin = (t->xmin - t->ox) * Ratio(sx, t->sx) + ox;
  t->xmax = (t->xmax - t->ox) * Ratio(sx, t->sx) + ox;
  t->ymin = (t->ymin - t->oy) * Ratio(sy, t->sy) + oy;
  t->ymax = (t->ymax - t->oy) * Ratio(sy, t->sy) + oy;
  SetSpacing2D(t);
  // The new scales are stored last, since the lines above still need the old ones.
  t->sx = sx;
  t->sy = sy;
  t->sz = sz;
  t->ox = ox;
  t->oy = oy;
  t->oz = oz;
}

// There is no user count for these tables, so the caller must be the last one to hold t.
void free_interpol2d(interpol2d_struct* t) {
  if (!t) return;
  if (t->allocated && t->table) {
    for (int i = 0; i <= t->xdivs; ++i) std::free(t->table[i]);
    std::free(t->table);
  }
  std::free(t);
}
