// The Tree gadget: nodes at world positions, each drawn with the outline of
// one of a list of template shapes and an optional label, joined by plain
// lines, elbow lines and coloured arrows. A click reports the nearest
// node's index; per-node highlight state lives in the caller's records.
//
// Beside the gadget: the layouts that place the nodes (by hierarchy, on a
// grid) and the pool that holds their labels, for the element type that
// shows trees.
#pragma once

#include <X11/Intrinsic.h>

#include <cstddef>
#include <string>
#include <vector>

extern WidgetClass treeObjectClass;

#define XtNtreemode "treemode"
#define XtNhlmode "hlmode"
#define XtNshapechange "shapechange"
#define XtNshapes "shapes"
#define XtNptlist "ptlist"
#define XtNhighlight1 "highlight1"
#define XtNhighlight2 "highlight2"
#define XtNarrowflags "arrowflags"
#ifndef XtNncoords
#define XtNncoords "ncoords"
#endif
#ifndef XtNnshapes
#define XtNnshapes "nshapes"
#endif
#ifndef XtNfromlist
#define XtNfromlist "fromlist"
#endif
#ifndef XtNtolist
#define XtNtolist "tolist"
#endif
#ifndef XtNnlist
#define XtNnlist "nlist"
#endif

// One node, filled by the owner. The element type that owns the nodes
// declares the same record for its field tables.
#ifndef ZA_XTREE_LEAF_TYPE
#define ZA_XTREE_LEAF_TYPE
struct xtree_leaf_type {
  float xpts, ypts, zpts;  // world position relative to the gadget's
  char* ptname;            // label; NULL or empty: none
  int shapeindex;          // into the shape list
  int shapeflags;          // the bits below
  long fg;                 // pixel of the node's figure; -1: the shape's foreground
  long textfg;             // pixel of the label; -1: the shape's text colour
  void* elm;               // the owner's element (not read here)
};
#endif

enum : int {
  ZaTREE_HIGHLIGHTED = 0x1,
  ZaTREE_CHOSEN = 0x2,
  ZaTREE_TRUNCATED = 0x8,
  ZaTREE_HIDDEN = 0x10,
  ZaTREE_ERASE = 0x80,
};

// hlmode: whether a click toggles the chosen mark.
enum : int { ZaHL_NONE = 0, ZaHL_ONE = 1, ZaHL_MULTI = 2 };

// Connection codes: 0 a line, ~n an elbow through node n, 1-9 nothing,
// 10 + pixel an arrow in that pixel value.
constexpr int ZaTREE_ARROW = 10;

// Projects, then has the draw repaint everything.
void ZaProjectTree(Widget tree);
// Draws all nodes and connections over the current picture.
void ZaUpdateTree(Widget tree);

Boolean ZaCvtStringToTreemode(Display* dpy, XrmValue* args, Cardinal* num_args, XrmValue* from, XrmValue* to,
                              XtPointer* converter_data);
Boolean ZaCvtStringToHlmode(Display* dpy, XrmValue* args, Cardinal* num_args, XrmValue* from, XrmValue* to,
                            XtPointer* converter_data);

// ---------------------------------------------------------------------------
// Layouts.

struct ZaTreeLinks {
  std::vector<int> from, to, codes;
};

// Places the nodes by hierarchy: one column per leaf, one row per level,
// an empty column between separate trees. parent[i] is the index of node
// i's parent node, -1 for a root. Children are visited in the reverse of
// their list order; the first visited child is joined by code 0, the
// others by the complement of its index. A truncated node hides its
// subtree (which takes no columns and no connections) and takes one
// column. orientation's first letter: "l" left, "r" right, "d" down, else up.
void ZaTreeLayout(xtree_leaf_type* nodes, int n, const int* parent, const char* orientation, ZaTreeLinks* links);

// Places the nodes on a grid by the first letter of orientation ("u"
// columns of W = floor(sqrt(n - 0.5)) + 1, "l" rows of W, "L" staggered
// rows, "mN" rows of N, "MN" staggered rows of N, "r" one row, "R" or "s"
// one staggered row, "d" one column); any other letter leaves them.
void ZaTreeGridLayout(xtree_leaf_type* nodes, int n, const char* orientation);

// The labels of the nodes, held at offsets in one pool: adding a label
// may move the pool, so the nodes are pointed at their labels only once
// all are in (Bind).
class ZaTreeLabels {
 public:
  // Writing restarts at the beginning; the pool keeps at least min_bytes.
  void Restart(size_t min_bytes);
  // Appends a label with its zero byte, growing by 200 bytes at a time.
  size_t Add(const char* label);
  const char* At(size_t offset) const { return pool_.data() + offset; }
  size_t capacity() const { return pool_.size(); }
  size_t used() const { return used_; }
  // Points node i's ptname at the label stored at offsets[i].
  void Bind(xtree_leaf_type* nodes, int n, const std::vector<size_t>& offsets);

 private:
  std::vector<char> pool_;
  size_t used_ = 0;
};
