// Spines and random branches: ways for a cell file to describe more
// membrane and more compartments than it lists. Spines add membrane to a
// dendritic compartment, as surface only or as spine compartments copied
// from a spine prototype; random branches grow a small tree from a branch
// tip. Lengths in m, surfaces in m^2.
#include <cstdio>
#include <string>

#include "celltools/tools/records.h"
#include "celltools/tools/tools.h"
#include "kernel/random.h"
#include "shell/builtins.h"

// Turns the reader's shared spine and branch settings into calls of add_compartment. For each
// dendritic compartment, spine_step works out an expected spine number from density and length,
// and each spine attempted takes one off it; what is left goes back to the caller as surface still
// to add. Prototypes are passed through the reader's comptname, which is put back afterwards.
// Branch growth is separate and recursive, naming its compartments from one running index.
float spine_step(int flags, Element* dendrite, const std::string& name, float len, float dia) {
  CellReaderState& st = ReaderState();
  float n = 0.0f;
  if (st.RDENDR_DIAM >= dia) {
    n = st.SPINE_DENS * len;
    if (dia > st.RDENDR_MIN && st.SPINE_FREQ != 0.0f) add_spines(flags, dendrite, name, &n, len);
  }
  if (dia > st.RDENDR_DIAM) n = 0.0f;
  if (st.FDENDR_MIN < dia && dia <= st.FDENDR_DIAM) {
    if (st.SPINE_NUM > 0 && st.SKIP_COUNT >= st.SPINE_SKIP) {
      add_fspine(flags, dendrite, name, &n, 0, 0);
      st.SPINE_NUM--;
      // Subtracting the skip instead of zeroing the count keeps its fraction. With a skip of 2.5
      // and a count starting at 0, eligible compartments 4, 6 and 9 get a spine.
      st.SKIP_COUNT -= st.SPINE_SKIP;
    }
    st.SKIP_COUNT += 1.0f;
  }
  return n;
}

void add_spines(int flags, Element* dendrite, const std::string& name, float* n, float len) {
  CellReaderState& st = ReaderState();
  const float f = st.SPINE_FREQ;
  int count = 0;
  if (f == 1.0f) {
    count = 1;
  } else if (f > 1.0f) {
    if (st.AV_LENGTH > 0.0f) {
      const float r = Q_RNG();
      const float e = len / st.AV_LENGTH;
      if (e > 1.0f) {
        count = static_cast<int>(r * e + f);
      } else {
        // For a compartment no longer than the average, the draw runs from lo to f, and lo is held
        // at 1 or more. With f 2.5, e 0.4 and r 0.5, lo is 1.9 and 2.2 truncates to 2.
        float lo = f - 1.0f + e;
        if (lo < 1.0f) lo = 1.0f;
        count = static_cast<int>(r * (f - lo) + lo);
      }
    } else {
      count = static_cast<int>(f);
    }
  } else {
    const float r = Q_RNG();
    count = static_cast<int>(r * 1.5f * f + 0.5f * f);
  }
  // Counting from 1 matters: add_fspine takes an index of 0 as a request for the fspine_proto
  // prototype.
  for (int i = 1; i <= count; ++i) add_fspine(flags, dendrite, name, n, i, count);
}

void add_fspine(int flags, Element* dendrite, const std::string& name, float* n, int i, int /*count*/) {
  CellReaderState& st = ReaderState();
  // Every return below must restore this path, or later compartments would be built from the spine
  // prototype.
  const std::string saved = st.comptname;
  st.comptname = i <= 0 ? st.fspine_proto : st.spine_proto;
  *n -= 1.0f;
  const std::string spine = "spine" + st.lbracket + std::to_string(st.NUM_SPINES) + st.rbracket;
  Element* proto = GetElement(st.comptname.c_str());
  if (!proto) {
    std::fprintf(stderr, "'%s' not found\n", st.comptname.c_str());
    st.comptname = saved;
    return;
  }
  if (!IsCompartmentType(proto)) {
    st.comptname = saved;
    return;
  }
  compartment_type* p = static_cast<compartment_type*>(proto);
  float l = p->len, d = p->dia;
  vary_size(flags, &l, &d);
  float ex = 0, ey = 0, ez = 0;
  if (!(flags & CELL_DISTRIBUTE_SPINES)) {
    // The prototype's own position gives the spine's direction and length.
    const float s = l > 0.0f && p->len != 0.0f ? l / p->len : 1.0f;
    // A varied length stretches the offset with it: a prototype length of 1 drawn as 1.2 scales
    // the offset by 1.2.
    ex = dendrite->x + p->x * s, ey = dendrite->y + p->y * s, ez = dendrite->z + p->z * s;
  }
  float S = 0, V = 0;
  // The spine is built without the spine flag. The number in its name advances only on success, so
  // a failed build leaves it for the next spine.
  if (add_compartment(flags & ~CELL_SPINES, spine, name, &S, &V, 0, l, d, dendrite->x, dendrite->y, dendrite->z,
                      ex, ey, ez))
    st.NUM_SPINES++;
  st.comptname = saved;
}

// Side 1 also starts its side 0 twin from the same tip, and each side then opens the next order.
// With two orders, both thinner than the tip, one call at order 0, side 1 leads to six calls in
// all.
void add_branch(int flags, int order, int side, int norders, const std::string& prefix, int* nindex,
                const std::string& parent, float tip_dia, float x, float ux, float y, float uy, float z,
                float uz) {
  CellReaderState& st = ReaderState();
  // The order indexes the fixed per-order arrays, so this also ends a recursion whose norders is
  // too large.
  if (order < 0 || order >= MAX_BRANCH_ORDERS) return;
  std::string end_name = parent;
  float endx = x, endy = y, endz = z;
  if (tip_dia > st.MIN_D[order]) {
    float bdia = st.MAX_D[order];
    for (int k = 0; k < st.NUM_COMPS[order]; ++k) {
      std::string name = prefix + std::to_string(*nindex) + st.rbracket;
      (*nindex)++;
      const float r1 = Q_RNG();
      const float r2 = Q_RNG();
      const float L = r1 * (st.MAX_L[order] - st.MIN_L[order]) + st.MIN_L[order];
      // Each diameter is drawn between the minimum and the previous one, so it never widens: from
      // 3 with minimum 1, draws of 0.5 give 2, then 1.5.
      bdia = st.MIN_D[order] + r2 * (bdia - st.MIN_D[order]);
      const float ex = x + ux * L, ey = side ? y + uy * L : y - uy * L, ez = z + uz * L;
      float S = 0, V = 0;
      if (!add_compartment(flags, name, parent, &S, &V, 0, L, bdia, x, y, z, ex, ey, ez)) {
        std::fprintf(stderr, "could not create random compt %s\n", name.c_str());
        return;
      }
      end_name = name;
      endx = ex, endy = ey, endz = ez;
    }
    // An order that makes no compartment goes on from the tip.
    if (side == 1)
      add_branch(flags, order, 0, norders, prefix, nindex, parent, tip_dia, x, ux, y, uy, z, uz);
  }
  if (order + 1 < norders)
    add_branch(flags, order + 1, 1, norders, prefix, nindex, end_name, tip_dia, endx, ux, endy, uy, endz, uz);
}
