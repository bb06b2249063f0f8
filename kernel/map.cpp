// createmap, region masks and the projection routines.
#include "kernel/map.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/copy.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sys/getopt.h"

namespace {

constexpr const char* CREATEMAP_USAGE = "element-or-object dest Nx Ny -delta dx dy -origin x y -object";

// The last child of `parent` (null when it has none).
Element* LastChild(Element* parent) {
  Element* last = parent->child;
  while (last && last->next) last = last->next;
  return last;
}

}  // namespace

int CreateMap(Element* dest, Element* source, int as_object, int Nx, int Ny, float dx, float dy, float ox,
              float oy) {
  if (!dest || !source || Nx <= 0 || Ny <= 0 || dx < 0 || dy < 0) return 0;
  if (static_cast<long long>(Nx) * Ny > 2147483647LL) return 0;
  // Copies laid out inside their own source would be copied again by every
  // later pass, without end.
  if (!ValidHierarchy(source, dest)) return 0;
  const long total = static_cast<long>(Nx) * Ny;
  std::string name = source->name ? source->name : "";

  // The elements the map replaces come out of the tree and the path hash
  // now but go down the delete path only once the map is built: the source
  // itself may be one of them (or lie inside one), and it must stay whole,
  // messages included, until its last copy is made.
  // A map is made whole or not at all: when memory runs out part way, the
  // copies made so far go down the delete path and the elements the map
  // was to replace come back (at the end of dest's children).
  const size_t per_copy = static_cast<size_t>(CountChildren(TRAVERSE_COMPONENTS, source, 0)) + 1;
  MemoryCushion cushion(total > 0 ? per_copy * static_cast<size_t>(total) : 0);
  std::vector<Element*> replaced;
  std::vector<Element*> made;
  Element* unattached = nullptr;  // copied, not yet in the tree
  bool failed = false;
  try {
    made.reserve(static_cast<size_t>(total));
    replaced.reserve(16);
    for (Element* c = dest->child; c;) {
      Element* next = c->next;
      if (c->name && name == c->name && c->index >= 0 && c->index < total) {
        replaced.push_back(c);
        ElementHashRemoveTree(c);
        DetachElement(c);
      }
      c = next;
    }
    if (!replaced.empty()) {
      ReportWarning("createmap: overwriting existing element(s)\n");
    }

    Element* last = LastChild(dest);
    int index = 0;
    for (int i = 0; i < Ny && !failed; ++i) {
      for (int j = 0; j < Nx; ++j, ++index) {
        Element* copy = CopyElementTree(source);
        if (!copy) {
          ReportError("createmap: could not copy '%s'\n", name.c_str());
          failed = true;
          break;
        }
        unattached = copy;
        if (as_object)
          for (Element* c = copy->child; c; c = c->next) c->componentof = copy;
        copy->index = index;
        made.push_back(copy);
        AttachToEnd(dest, last, copy);
        unattached = nullptr;
        last = copy;
        PositionElement(copy, static_cast<float>(j) * dx + ox, static_cast<float>(i) * dy + oy, source->z);
        ElementHashPutTree(copy);
        CopyMsgs(source, copy);
        if (as_object) {
          CreateAction(copy, source, nullptr);
        } else if (!CopyActionOrAbandon(source, copy)) {
          // Refused by a handler: the map is not made.
          made.pop_back();
          failed = true;
          break;
        }
      }
    }
  } catch (std::bad_alloc&) {
    cushion.Release();
    // Memory may run out inside AttachToEnd after the copy is linked in: then
    // it is deleted from the tree with the others, never freed in place.
    if (unattached) {
      bool linked = false;
      for (Element* c = dest->child; c && !linked; c = c->next) linked = c == unattached;
      if (linked) unattached = nullptr;
    }
    if (unattached && !made.empty() && made.back() == unattached) made.pop_back();
    ReportError("createmap: out of memory after %zu of %ld copies of '%s': no map is made\n", made.size(), total,
                name.c_str());
    failed = true;
  }

  if (failed) {
    cushion.Release();
    if (unattached) {
      if (!made.empty() && made.back() == unattached) made.pop_back();
      unattached->next = nullptr;
      FreeTree(unattached);
    }
    // In the order made: each is then the first copy in its parent's child list.
    for (Element* e : made) DeleteElement(e);
    for (Element* e : replaced) {
      AttachToEnd(dest, LastChild(dest), e);
      ElementHashPutTree(e);
    }
    return 0;
  }
  for (Element* e : replaced) ReplaceSibling(e);
  return 1;
}

Element*** CreateGrid(int nx, int ny) {
  if (nx < 0 || ny < 0) return nullptr;
  auto*** grid = static_cast<Element***>(std::calloc(static_cast<size_t>(ny) + 1, sizeof(Element**)));
  if (!grid) return nullptr;
  for (int i = 0; i < ny; ++i) {
    grid[i] = static_cast<Element**>(std::calloc(static_cast<size_t>(nx) + 1, sizeof(Element*)));
    if (!grid[i]) {
      for (int k = 0; k < i; ++k) std::free(grid[k]);
      std::free(grid);
      return nullptr;
    }
  }
  return grid;
}

mask_type* GetMaskFromArgv(int* count, int* index, int argc, char** argv) {
  if (!count || !index || !argv || *index < 0 || *index >= argc) {
    ReportError("bad region specification\nformat: n +-1 x1 y1 x1' y1'... +-1 xn yn xn' yn'\n");
    return nullptr;
  }
  long n = std::strtol(argv[*index], nullptr, 10);
  long available = argc - *index - 1;
  if (n < 0 || n > available / 5) {
    ReportError("bad region specification\nformat: n +-1 x1 y1 x1' y1'... +-1 xn yn xn' yn'\n");
    return nullptr;
  }
  // One record more than asked, so that a count of 0 is still a valid array.
  auto* masks = static_cast<mask_type*>(std::calloc(static_cast<size_t>(n) + 1, sizeof(mask_type)));
  if (!masks) {
    ReportError("out of memory\n");
    return nullptr;
  }
  int w = *index + 1;
  for (long k = 0; k < n; ++k) {
    masks[k].type = static_cast<short>(std::strtol(argv[w], nullptr, 10));
    masks[k].xl = Atof(argv[w + 1]);
    masks[k].yl = Atof(argv[w + 2]);
    masks[k].xh = Atof(argv[w + 3]);
    masks[k].yh = Atof(argv[w + 4]);
    w += 5;
  }
  *count = static_cast<int>(n);
  *index = w;
  return masks;
}

// ---- Projection routines ------------------------------------------------------------

void SetProjectionScale(ProjectionTransform* t, const ProjectionVector* scale) {
  if (!t || !scale) return;
  t->m11 *= scale->x;
  t->m22 *= scale->y;
  t->m33 *= scale->z;
}

void SetProjectionTranslate(ProjectionTransform* t, const ProjectionVector* offset) {
  if (!t || !offset) return;
  t->tx += offset->x;
  t->ty += offset->y;
  t->tz += offset->z;
}

void SetProjectionRotate(ProjectionTransform*, const ProjectionVector*) {}

void ProjectionCoordTransform_2D(const ProjectionTransform* t, float* xout, float* yout, float x, float y) {
  if (!t) return;
  float nx = t->m11 * x + t->m12 * y + t->tx;
  float ny = t->m21 * x + t->m22 * y + t->ty;
  if (xout) *xout = nx;
  if (yout) *yout = ny;
}

// ---- The createmap command ----------------------------------------------------------

void do_create_map(int argc, char** argv) {
  float dx = 1.0f, dy = 1.0f, ox = 0.0f, oy = 0.0f;
  bool as_object = false;
  initopt(argc, argv, CREATEMAP_USAGE);
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    if (std::strcmp(Q_optopt, "-delta") == 0) {
      dx = Atof(optargv[1]);
      dy = Atof(optargv[2]);
    } else if (std::strcmp(Q_optopt, "-origin") == 0) {
      ox = Atof(optargv[1]);
      oy = Atof(optargv[2]);
    } else if (std::strcmp(Q_optopt, "-object") == 0) {
      as_object = true;
    }
  }
  if (status < 0) {
    printoptusage(argc, argv);
    return;
  }
  const char* srctext = optargv[1];
  const char* dsttext = optargv[2];
  // Every copy of the map is made whole before a report past its limit
  // (an overwrite warning, a COPY handler's error) returns to the top level.
  ReturnHold hold;

  Element* source = nullptr;
  if (as_object) {
    object_type* object = GetObject(srctext);
    if (!object) {
      ReportError("could not find object '%s'\n", srctext);
      return;
    }
    source = object->defaults;
  } else {
    source = GetElement(srctext);
  }

  Element* dest = GetElement(dsttext);
  if (!dest) {
    std::string parenttext = GetParentComponent(dsttext);
    std::string last;
    if (parenttext.empty()) {
      parenttext = '.';
      last = dsttext;
    } else {
      last = dsttext + parenttext.size();
    }
    Element* parent = GetElement(parenttext.c_str());
    if (!parent) {
      ReportError("could not create element %s\n", parenttext.c_str());
      return;
    }
    int ok = 1;
    int index = GetTreeCount(last.c_str(), &ok);
    if (!ok) {
      ReportError("missing or bad element index in createmap destination path '%s'\n", dsttext);
      return;
    }
    std::string name = last.substr(0, last.find('['));
    dest = Create("neutral", name.c_str(), parent, nullptr, index);
    if (!dest) {
      ReportError("could not create element %s\n", dsttext);
      return;
    }
    ElementHashPutTree(dest);
  }
  if ((source && RefusedInDeletedTree(argv[0], source)) || RefusedInDeletedTree(argv[0], dest)) return;

  long nx = std::strtol(optargv[3], nullptr, 10);
  long ny = std::strtol(optargv[4], nullptr, 10);
  // Counts beyond an int either way are refused rather than wrapped.
  if (nx < 0 || nx > 2147483647L) nx = 0;
  if (ny < 0 || ny > 2147483647L) ny = 0;
  if (CreateMap(dest, source, as_object, static_cast<int>(nx), static_cast<int>(ny), dx, dy, ox, oy)) {
    OK();
  } else {
    ReportError("unable to create map\n");
  }
}
