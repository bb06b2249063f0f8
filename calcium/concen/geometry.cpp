// Geometry of shells and mobile buffers by shape mode.
#include "calcium/concen/concen.h"
#include "calcium/concen/concen_struct.h"

bool ShellGeometry(short mode, double len, double dia, double thick, double& vol, double& surf_up,
                   double& surf_down) {
  const double r = dia / 2;
  double ri = r - thick;
  if (ri < 0) ri = 0;  // a shell at least as thick as its radius is the whole body
  const double pi = CONCEN_PI;
  if (mode == SHELL && len > 0) {
    surf_up = 2 * pi * r * len;
    surf_down = 2 * pi * ri * len;
    vol = pi * (r * r - ri * ri) * len;
  } else if (mode == SHELL) {
    vol = 1.3333333333333333 * pi * (r * r * r - ri * ri * ri);
    surf_up = 4 * pi * r * r;
    surf_down = 4 * pi * ri * ri;
  } else if (mode == SLAB) {
    surf_up = surf_down = pi * r * r;
    vol = pi * r * r * thick;
  } else {
    return false;
  }
  return true;
}
