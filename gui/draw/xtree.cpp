// xtree: elements of the model (or object types) as the nodes of a Tree
// gadget in a draw element, laid out by hierarchy, on a grid, at their own
// coordinates or where the user puts them, labelled and drawn with shapes
// chosen per object type. The element owns every list it hands to the
// gadget (node records, labels, connections, shapes); the gadget only
// reads them, so a list is handed over anew before the old one is freed.
#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "gui/za.h"
#include "kernel/dump.h"
#include "kernel/owned_text.h"
#include "kernel/element_watch.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/wildcard.h"
#include "shell/builtins.h"
#include "shell/debug.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sys/getopt.h"
#include "tables/olf/olf_struct.h"
#include "widgets/colorscale.h"
#include "widgets/pix.h"
#include "widgets/resources.h"
#include "widgets/tree.h"
#include "widgets/zacore.h"

static_assert(offsetof(interpol_struct, xdivs) == 16, "the shape tables' division count");
static_assert(offsetof(interpol_struct, sy) == 48, "the shape tables' value scale");
static_assert(offsetof(interpol_struct, oy) == 64, "the shape tables' value offset");

namespace {

const KZconvert kXTreeRows[] = {
    {"tx", XtNpixX},
    {"ty", XtNpixY},
    {"tz", XtNpixZ},
    {"highlight1", XtNhighlight1},
    {"highlight2", XtNhighlight2},
    {"hlmode", XtNhlmode},
};
constexpr int kXTreeRowCount = static_cast<int>(sizeof kXTreeRows / sizeof kXTreeRows[0]);

constexpr int kValueSize = 200;  // bytes of the value buffer
constexpr int kMaxShapes = 100;

xtree_type* Tree(Element* e) { return static_cast<xtree_type*>(e); }
Widget Gadget(const xtree_type* t) { return reinterpret_cast<Widget>(t->widget); }
bool Is(const char* text, const char* word) { return text && std::strcmp(text, word) == 0; }
bool Empty(const char* text) { return !text || !text[0]; }

// Field texts follow the kernel's rule (kernel/owned_text.h).
void SetText(char** field, const char* text) { PutOwnedText(field, text); }

bool ObjMode(const xtree_type* t) { return Is(t->treemode, "obj_grid") || Is(t->treemode, "obj_custom"); }

// The option parse of an action's words, with the action name as the
// command word. False (after the usage line) when they do not fit.
struct ActionWords {
  std::vector<char*> argv;
  explicit ActionWords(Action* action) {
    argv.push_back(action->name);
    for (int i = 0; i < action->argc; i++) argv.push_back(action->argv[i]);
    argv.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(argv.size()) - 1; }
  bool Parse(const char* usage) {
    initopt(argc(), argv.data(), usage);
    if (Q_getopt(argc(), argv.data()) != 0) {
      printoptusage(argc(), argv.data());
      return false;
    }
    return true;
  }
};

// Per tree, whether the elements of its node list are all still there. The
// node records and the list keep their element pointers until the list is
// built again; a deletion in between would leave them pointing at freed
// memory. (The object defaults of the obj modes are never deleted.)
std::unordered_map<const Element*, ElementListWatch>& NodeWatches() {
  static std::unordered_map<const Element*, ElementListWatch> watches;
  return watches;
}

// ---- the element-to-node hash ------------------------------------------------------------------

ZaHashTable* NewHash(long size) {
  auto* h = static_cast<ZaHashTable*>(std::calloc(1, sizeof(ZaHashTable)));
  h->size = size > 0 ? size : 1;
  h->slots = static_cast<ZaHashEntry*>(std::calloc(static_cast<size_t>(h->size), sizeof(ZaHashEntry)));
  return h;
}

void FreeHash(ZaHashTable* h) {
  if (!h) return;
  std::free(h->slots);
  std::free(h);
}

int NodeOf(xtree_type* t, Element* e) {
  if (!e || !t->coord_hash) return -1;
  ZaHashEntry* slot = za_hash_find(reinterpret_cast<intptr_t>(e), t->coord_hash);
  return slot ? static_cast<int>(slot->value) : -1;
}

bool HasAncestor(Element* e, Element* ancestor) {
  for (Element* p = e ? e->parent : nullptr; p; p = p->parent)
    if (p == ancestor) return true;
  return false;
}

// ---- handing lists to the gadget ---------------------------------------------------------------

void PushConnections(xtree_type* t) {
  if (Widget g = Gadget(t))
    ZaXtVaSetValues(g, XtNncoords, static_cast<XtArgVal>(t->ncoords), XtNfromlist, t->fromlist, XtNtolist,
                    t->tolist, XtNarrowflags, t->arrowflags, XtNnlist, static_cast<XtArgVal>(t->nlist), nullptr);
}

void PushNodes(xtree_type* t) {
  if (Widget g = Gadget(t))
    ZaXtVaSetValues(g, XtNptlist, t->ptlist, XtNncoords, static_cast<XtArgVal>(t->ncoords), XtNnlist,
                    static_cast<XtArgVal>(t->nlist), nullptr);
}

void PushEverything(xtree_type* t) {
  Widget g = Gadget(t);
  if (!g) return;
  ZaXtVaSetValues(g, XtNshapes, t->shapes, XtNnshapes, static_cast<XtArgVal>(t->nshapes), XtNshapechange,
                  static_cast<XtArgVal>(1), XtNptlist, t->ptlist, XtNncoords, static_cast<XtArgVal>(t->ncoords),
                  XtNfromlist, t->fromlist, XtNtolist, t->tolist, XtNarrowflags, t->arrowflags, XtNnlist,
                  static_cast<XtArgVal>(t->nlist), nullptr);
  ZaProjectTree(g);
}

// ---- labels ---------------------------------------------------------------------------------------

// The pool holds _ptnamesize bytes for labels plus one zero byte past
// them, so that _currptname is a text even when the pool is full.
// The caller frees the old pool once nothing points into it.
void NewPool(xtree_type* t, int size) {
  t->_ptnames = static_cast<char*>(std::calloc(static_cast<size_t>(size) + 1, 1));
  t->_ptnamesize = size;
  t->_currptname = t->_ptnames;
}

void FreePool(xtree_type* t) {
  std::free(t->_ptnames);
  t->_ptnames = t->_currptname = nullptr;
  t->_ptnamesize = 0;
}

std::string AutoLabel(xtree_type* t, Element* e) {
  if (ObjMode(t)) return e->object && e->object->name ? e->object->name : "";
  std::string label = e->name ? e->name : "";
  if (e->index > 0) label.append("[").append(std::to_string(e->index)).append("]");
  return label;
}

// Every label is stored first and the nodes are pointed at them only at
// the end: the pool may move as it grows, and an offset survives that.
void Labels(xtree_type* t) {
  if (t->ncoords <= 0 || !t->ptlist) return;
  if (!t->_ptnames) NewPool(t, 8 * t->ncoords);
  bool automatic = Is(t->namemode, "auto");
  std::vector<size_t> offsets(static_cast<size_t>(t->ncoords));
  size_t used = 0;
  for (int i = 0; i < t->ncoords; i++) {
    Element* e = static_cast<Element*>(t->ptlist[i].elm);
    std::string label;
    if (automatic) {
      label = AutoLabel(t, e);
    } else {
      const char* type = e->object ? e->object->name : nullptr;
      // A list of type names names the type, or an abbreviation of it
      // ("compart") is part of the type's name.
      if (type && t->namemode && (std::strstr(t->namemode, type) || std::strstr(type, t->namemode)))
        label = AutoLabel(t, e);
    }
    size_t need = label.size() + 1;
    if (used + need > static_cast<size_t>(t->_ptnamesize)) {
      size_t size = static_cast<size_t>(t->_ptnamesize);
      while (used + need > size) size += 200;
      char* grown = static_cast<char*>(std::realloc(t->_ptnames, size + 1));
      if (!grown) {
        ReportError("out of memory\n");
        return;
      }
      std::memset(grown + t->_ptnamesize, 0, size + 1 - static_cast<size_t>(t->_ptnamesize));
      t->_ptnames = grown;
      t->_ptnamesize = static_cast<int>(size);
    }
    std::memcpy(t->_ptnames + used, label.c_str(), need);
    offsets[static_cast<size_t>(i)] = used;
    used += need;
  }
  for (int i = 0; i < t->ncoords; i++) t->ptlist[i].ptname = t->_ptnames + offsets[static_cast<size_t>(i)];
  t->_currptname = t->_ptnames + used;
  *t->_currptname = '\0';
}

// ---- the node list --------------------------------------------------------------------------------

ElementList* ChooseElements(xtree_type* t) {
  ElementList* list = nullptr;
  if (Empty(t->path) || Is(t->path, "none")) return nullptr;
  if (ObjMode(t)) {
    list = CreateElementList(100);
    if (Is(t->path, "all")) {
      int n = ObjectCount();
      for (int i = 0; i < n; i++) {
        object_type* o = ObjectAt(i);
        if (o && o->defaults) AddElementToList(o->defaults, list);
      }
    } else {
      int argc = 0;
      char** argv = nullptr;
      StringToArgList(t->path, &argc, &argv);
      for (int i = 0; i < argc; i++) {
        object_type* o = GetObject(argv[i]);
        if (o && o->defaults) AddElementToList(o->defaults, list);
        FreeString(argv[i]);
      }
      std::free(argv);
    }
  } else {
    list = WildcardGetElement(t->path, 0);
    if (list && list->count == 0 && t->path[0] != '/') std::printf("Note: Use absolute path names for the path field\n");
  }
  return list;
}

// The shown elements chosen anew, each keeping its old record (position,
// truncation, hidden and highlight marks). The gadget gets the new records
// before the old ones are freed.
void BuildNodeList(xtree_type* t) {
  ElementList* old_list = t->coord_elist;
  ZaHashTable* old_hash = t->coord_hash;
  xtree_leaf_type* old_nodes = t->ptlist;
  int old_n = t->ncoords;
  char* old_pool = nullptr;
  t->coord_elist = nullptr;
  t->coord_hash = nullptr;

  ElementList* list = ChooseElements(t);
  if (!list || list->count == 0) {
    NodeWatches()[t].Clear();
    FreeElementList(list);
    t->ptlist = nullptr;
    t->ncoords = 0;
    t->nlist = 0;
    PushNodes(t);
    old_pool = t->_ptnames;
    t->_ptnames = t->_currptname = nullptr;
    t->_ptnamesize = 0;
  } else {
    int n = list->count;
    t->coord_elist = list;
    NodeWatches()[t].Watch(ObjMode(t) ? nullptr : list);
    t->coord_hash = NewHash(2L * n);
    for (int i = 0; i < n; i++) {
      ZaHashEntry entry{reinterpret_cast<intptr_t>(list->elements[i]), i};
      za_hash_enter(&entry, t->coord_hash);
    }
    auto* nodes = static_cast<xtree_leaf_type*>(std::calloc(static_cast<size_t>(n), sizeof(xtree_leaf_type)));
    if (t->_ptnamesize < 8 * n || !t->_ptnames) {
      old_pool = t->_ptnames;
      NewPool(t, 8 * n);
    }
    t->_currptname = t->_ptnames;
    for (int j = 0; j < old_n && old_nodes; j++) {
      int i = NodeOf(t, static_cast<Element*>(old_nodes[j].elm));
      if (i >= 0) nodes[i] = old_nodes[j];
    }
    for (int i = 0; i < n; i++) {
      nodes[i].elm = list->elements[i];
      nodes[i].ptname = nullptr;  // the labels are made below, in the pool as it is now
    }
    t->ptlist = nodes;
    t->ncoords = n;
    // The old connections name old node indices.
    t->nlist = 0;
    Labels(t);
    PushNodes(t);
  }
  std::free(old_nodes);
  std::free(old_pool);
  if (old_n > 0 || old_list) FreeElementList(old_list);
  FreeHash(old_hash);
}

// ---- attributes and layouts -------------------------------------------------------------------------

long PixelOf(xtree_type* t, Element* e, const char* field) {
  const char* text = GetExtField(e, field);
  if (Empty(text)) return -1;
  return static_cast<long>(ZaGetPixelFromString(Gadget(t), text));
}

void TreeLayout(xtree_type* t) {
  int n = t->ncoords;
  std::vector<int> parent(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) parent[static_cast<size_t>(i)] = NodeOf(t, static_cast<Element*>(t->ptlist[i].elm)->parent);
  ZaTreeLinks links;
  ZaTreeLayout(t->ptlist, n, parent.data(), t->orientation, &links);
  for (size_t k = 0; k < links.from.size(); k++) XTreeAddConnection(t, links.from[k], links.to[k], links.codes[k]);
}

void BuildTreeCoords(xtree_type* t) {
  for (int i = 0; i < t->ncoords; i++) {
    xtree_leaf_type& node = t->ptlist[i];
    Element* e = static_cast<Element*>(node.elm);
    const char* key = GetExtField(e, "xtree_shape_req");
    if (Empty(key)) key = e->object ? e->object->name : "";
    node.shapeindex = 0;
    if (!t->iconfunc) {
      for (int j = 0; j < t->nshapes; j++)
        if (t->shapevals && t->shapevals[j] && std::strcmp(t->shapevals[j], key) == 0) {
          node.shapeindex = j;
          break;
        }
    }
    node.fg = PixelOf(t, e, "xtree_fg_req");
    node.textfg = PixelOf(t, e, "xtree_textfg_req");
  }
  t->nlist = 0;
  if (t->ncoords <= 0) return;
  const char* mode = t->treemode ? t->treemode : "";
  if (Is(mode, "tree") || Is(mode, "treenotrunc")) {
    TreeLayout(t);
  } else if (Is(mode, "grid") || Is(mode, "obj_grid")) {
    ZaTreeGridLayout(t->ptlist, t->ncoords, t->orientation);
  } else if (Is(mode, "geometry")) {
    for (int i = 0; i < t->ncoords; i++) {
      Element* e = static_cast<Element*>(t->ptlist[i].elm);
      t->ptlist[i].xpts = e->x;
      t->ptlist[i].ypts = e->y;
      t->ptlist[i].zpts = e->z;
    }
  }
}

// ---- shapes -------------------------------------------------------------------------------------------

std::vector<Element*> ShapeChildren(Element* element) {
  std::vector<Element*> found;
  for (int i = 0; i < kMaxShapes; i++) {
    Element* c = GetChildElement(element, "shape", i);
    if (!c) break;
    found.push_back(c);
  }
  return found;
}

void ShapeGone(Widget shape, XtPointer client, XtPointer);

// The tree hears of the end of each shape gadget it lists, so that its
// gadget never reads one that was destroyed (its element deleted).
void Unwatch(xtree_type* t, Widget except = nullptr) {
  for (int j = 0; j < t->nshapes && t->shapes; j++) {
    Widget w = reinterpret_cast<Widget>(t->shapes[j]);
    if (w && w != except) XtRemoveCallback(w, XtNdestroyCallback, ShapeGone, t);
  }
}

void FreeShapeLists(xtree_type* t, Widget except = nullptr) {
  Unwatch(t, except);
  for (int j = 0; j < t->nshapes && t->shapevals; j++) FreeString(t->shapevals[j]);
  std::free(t->shapes);
  std::free(t->shapevals);
  t->shapes = nullptr;
  t->shapevals = nullptr;
  t->nshapes = 0;
}

// The gadgets and keys of the "shape" children. Every pix element type
// begins with the xpix fields, so a child's gadget and value are read
// through them whatever its type. The keys are the tree's own copies.
void CollectShapes(xtree_type* t, const std::vector<Element*>& children) {
  int n = static_cast<int>(children.size());
  Unwatch(t);
  if (n != t->nshapes) {
    FreeShapeLists(t);
    t->shapes = static_cast<char**>(std::calloc(static_cast<size_t>(n), sizeof(char*)));
    t->shapevals = static_cast<char**>(std::calloc(static_cast<size_t>(n), sizeof(char*)));
    t->nshapes = n;
  }
  for (int j = 0; j < n; j++) {
    auto* shape = static_cast<xpix_type*>(children[static_cast<size_t>(j)]);
    t->shapes[j] = shape->widget;
    FreeString(t->shapevals[j]);
    t->shapevals[j] = CopyString(shape->value);
    if (Widget w = reinterpret_cast<Widget>(shape->widget)) XtAddCallback(w, XtNdestroyCallback, ShapeGone, t);
  }
}

// A listed shape is being destroyed: the gadget is left without shapes
// (it then draws nothing) until the next RESET collects them again.
void ShapeGone(Widget shape, XtPointer client, XtPointer) {
  auto* t = static_cast<xtree_type*>(client);
  FreeShapeLists(t, shape);
  Widget g = Gadget(t);
  if (g && !g->core.being_destroyed)
    ZaXtVaSetValues(g, XtNshapes, static_cast<XtArgVal>(0), XtNnshapes, static_cast<XtArgVal>(0), nullptr);
}

// The shape tables scaled as scale_table scales values: v -> (v - oy) *
// new / old + oy, the scale remembered in the table.
void ScaleTable(interpol_struct* table, double sy) {
  if (!table || !table->table || table->xdivs < 0) return;
  double old = table->sy;
  double factor = std::fabs(old) < 1e-30 ? 1.0 : sy / old;
  for (int i = 0; i <= table->xdivs; i++) table->table[i] = (table->table[i] - table->oy) * factor + table->oy;
  table->sy = sy;
}

bool ScaleShapes(Element* element, const char* value) {
  std::vector<Element*> children = ShapeChildren(element);
  double sy = Atof(value);
  for (Element* c : children) {
    if (!c->object || !c->object->type) continue;
    for (const char* name : {"xpts", "ypts", "zpts"}) {
      FieldInfo info{};
      char* at = CalculateAddress(reinterpret_cast<char*>(c), c->object->type, name, &info);
      if (at) ScaleTable(*reinterpret_cast<interpol_struct**>(at), sy);
    }
  }
  if (children.empty()) return false;
  // Smaller shapes would leave the larger ones they replace on screen.
  zaUpdateParentDraw(element);
  return true;
}

// ---- the gadget ---------------------------------------------------------------------------------

Widget MakeGadget(Element* element, Widget draw) {
  Widget g = XtVaCreateManagedWidget(zaFullName(element), treeObjectClass, draw, nullptr);
  ZaXtVaSetValues(g, "colorscale", ZaColorscale(), "ncols", static_cast<XtArgVal>(ZaNcolors()), nullptr);
  XtAddCallback(g, XtNcallback, zaCallbackFn, element);
  return g;
}

void FreeOwned(xtree_type* t) {
  std::free(t->value);
  t->value = nullptr;
  if (t->ncoords > 0 || t->coord_elist) FreeElementList(t->coord_elist);
  t->coord_elist = nullptr;
  FreeHash(t->coord_hash);
  t->coord_hash = nullptr;
  FreePool(t);
  std::free(t->ptlist);
  t->ptlist = nullptr;
  t->ncoords = 0;
  std::free(t->fromlist);
  std::free(t->tolist);
  std::free(t->arrowflags);
  t->fromlist = t->tolist = t->arrowflags = nullptr;
  t->nlist = t->max_nlist = 0;
  FreeShapeLists(t);
  FreeElementList(t->select_elist);
  t->select_elist = nullptr;
  XTreeFreeMsgArrows(t);
}

// What every new tree (and every copy) starts with of its own.
void FreshLists(xtree_type* t) {
  t->value = static_cast<char*>(std::calloc(kValueSize, 1));
  t->ncoords = 0;
  t->ptlist = nullptr;
  t->_ptnames = t->_currptname = nullptr;
  t->_ptnamesize = 0;
  t->coord_elist = nullptr;
  t->coord_hash = nullptr;
  t->shapes = nullptr;
  t->shapevals = nullptr;
  t->nshapes = 0;
  t->max_nlist = 100;
  t->nlist = 0;
  t->fromlist = static_cast<int*>(std::calloc(100, sizeof(int)));
  t->tolist = static_cast<int*>(std::calloc(100, sizeof(int)));
  t->arrowflags = static_cast<int*>(std::calloc(100, sizeof(int)));
  t->select_elist = CreateElementList(10);
  t->msgarrows = nullptr;
  t->nmsgtypes = t->max_nmsgtypes = 0;
}

void SetValue(xtree_type* t, const char* text) {
  if (!t->value) return;
  std::snprintf(t->value, kValueSize, "%s", text ? text : "");
}

// ---- actions ----------------------------------------------------------------------------------------

int CreateTree(Element* element, Action* action) {
  xtree_type* t = Tree(element);
  Widget draw = zaFindParentDraw(element);
  if (!draw) return 0;
  FreshLists(t);
  SetText(&t->treemode, "tree");
  t->sizescale = 1.0;
  SetText(&t->namemode, "auto");
  SetText(&t->fg, "black");
  SetText(&t->highlight1, "red");
  SetText(&t->highlight2, "gray");
  SetText(&t->hlmode, "none");
  SetText(&t->orientation, "up");
  t->widget = reinterpret_cast<char*>(MakeGadget(element, draw));
  AddMsgArrow(element, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
  if (action->argc > 2) zaParseCreateArgs(element, action->argc - 2, action->argv + 2);
  // The default shape: a white filled unit square on each node, itself
  // neither drawn nor clickable.
  if (GetObject("xshape")) {
    static char w0[] = "xshape", w1[] = "shape[0]", w2[] = "-fg", w3[] = "white", w4[] = "-coords",
                w5[] = "[-0.5,-0.5,0][-0.5,0.5,0][0.5,0.5,0][0.5,-0.5,0]", w6[] = "-drawmode", w7[] = "FillPoly",
                w8[] = "-pixflags", w9[] = "v", w10[] = "-pixflags", w11[] = "c";
    char* words[] = {w0, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11, nullptr};
    static char create_name[] = "CREATE";
    Action create{create_name, CREATE, element, 12, words, nullptr};
    Create("xshape", "shape", element, &create, 0);
    // A -sizescale option came before the shape it scales.
    if (t->sizescale != 1.0) {
      char text[32];
      std::snprintf(text, sizeof text, "%.17g", t->sizescale);
      if (ScaleShapes(element, text)) ZaProjectTree(Gadget(t));
    }
  }
  return 1;
}

// The node list made again when an element on it has been deleted, as
// RESET makes it (the records of the nodes that remain are kept), before
// anything reads the nodes' elements.
void RefreshNodes(Element* element) {
  auto w = NodeWatches().find(element);
  if (w == NodeWatches().end() || w->second.Holds()) return;
  xtree_type* t = Tree(element);
  BuildNodeList(t);
  BuildTreeCoords(t);
  FindMsgArrows(element);
  PushEverything(t);
}

void ResetTree(Element* element) {
  xtree_type* t = Tree(element);
  std::vector<Element*> children = ShapeChildren(element);
  if (children.empty() && t->nshapes == 0) return;
  if (!children.empty()) CollectShapes(t, children);
  BuildNodeList(t);
  BuildTreeCoords(t);
  FindMsgArrows(element);
  PushEverything(t);
}

int CopyTree(Element* element, Action* action) {
  xtree_type* t = Tree(element);
  auto* c = static_cast<xtree_type*>(action->data);
  if (!c) return 0;
  // The copy holds the original's pointers byte for byte: it gets lists of
  // its own before anything can fail, so that deleting it frees only those.
  c->widget = nullptr;
  FreshLists(c);
  XTreeCopyMsgArrows(t, c);
  Widget draw = zaFindParentDraw(c);
  if (!draw) return 0;
  c->widget = reinterpret_cast<char*>(MakeGadget(c, draw));
  kz_convert_all(c, kXTreeRows, kXTreeRowCount);
  return 1;
}

int SetTree(Element* element, Action* action) {
  if (zaSetPixFlags(element, action->argc, action->argv)) return 1;
  if (action->argc == 0) return 0;
  const char* field = action->argv[0];
  if (Is(field, "sizescale")) {
    if (action->argc >= 2 && ScaleShapes(element, action->argv[1])) ZaProjectTree(Gadget(Tree(element)));
    return 0;
  }
  static const char* const kReadOnly[] = {"max_nlist", "ncoords", "xpts",       "ypts",        "zpts",
                                          "shapes",    "nshapes", "fromlist",   "tolist",      "arrowflags",
                                          "coord_elist", "value"};
  for (const char* name : kReadOnly)
    if (Is(field, name)) {
      std::printf("Warning: %s is a readonly field\n", name);
      return 1;
    }
  kz_convert(element, kXTreeRows, kXTreeRowCount, action->argc, action->argv);
  return 0;
}

// The node chosen by a drag, one for all trees of the process.
struct DragSource {
  std::string tree;
  int index = -1;
};
DragSource& Dragged() {
  static DragSource d;
  return d;
}

void InterfaceAction(Element* element, Action* action) {
  xtree_type* t = Tree(element);
  int index = -1;
  if (auto* info = static_cast<ZaEventInfo*>(action->data)) index = info->has_item ? info->item : -1;
  if (t->coord_elist && t->ncoords > 0 && index >= 0 && index < t->coord_elist->count && index < t->ncoords) {
    Element* e = t->coord_elist->elements[index];
    SetValue(t, ObjMode(t) ? (e->object ? e->object->name : "") : Pathname(e));
    switch (action->type) {
      case B1DOUBLE:
        if (Is(t->treemode, "tree")) {
          t->ptlist[index].shapeflags ^= ZaTREE_TRUNCATED;
          BuildTreeCoords(t);
          FindMsgArrows(element);
          PushConnections(t);
          ZaProjectTree(Gadget(t));
          zaUpdateParentDraw(element);
        }
        break;
      case ZADRAG:
        Dragged().tree = Pathname(element);
        Dragged().index = index;
        break;
      case ZADROP:
        if (Dragged().tree == Pathname(element)) {
          // Each script's drop tells the source (this tree) it was dropped,
          // which sets the value to the source node: the own script gets
          // the target's again.
          std::string target = t->value;
          XTreeDropScripts(element, action, Dragged().index, index);
          SetValue(t, target.c_str());
        }
        break;
      case B1DOWN:
      case B2DOWN:
      case B3DOWN:
        if (Is(t->hlmode, "one")) {
          t->select_elist->count = 0;
          AddElementToList(e, t->select_elist);
        } else {
          t->select_elist->count = 0;
          if (Is(t->hlmode, "multi"))
            for (int i = 0; i < t->ncoords; i++)
              if (t->ptlist[i].shapeflags == ZaTREE_CHOSEN) AddElementToList(t->coord_elist->elements[i], t->select_elist);
        }
        break;
      default:
        break;
    }
  } else {
    SetValue(t, "");
  }
  zaExecuteFunction(element, action, t->script, t->value);
}

char kZero[] = "0";

void Truncate(Element* element, Action* action) {
  xtree_type* t = Tree(element);
  action->passback = kZero;
  ActionWords words(action);
  if (!words.Parse("elmname [mode]")) return;
  const char* name = optargv[1];
  bool have_mode = optargc > 2;
  int mode = have_mode ? std::atoi(optargv[2]) : 2;
  Element* e = GetElement(name);
  int k = NodeOf(t, e);
  if (!e) {
    ReportError("truncating tree: Could not find element %s\n", name);
  } else if (k < 0) {
    ReportError("truncating tree: element %s is not on tree\n", name);
  } else {
    int& flags = t->ptlist[k].shapeflags;
    if (mode == 0)
      flags &= ~ZaTREE_TRUNCATED;
    else if (mode == 1)
      flags |= ZaTREE_TRUNCATED;
    else
      flags ^= ZaTREE_TRUNCATED;
    bool truncated = flags & ZaTREE_TRUNCATED;
    for (int i = 0; i < t->ncoords; i++)
      if (HasAncestor(static_cast<Element*>(t->ptlist[i].elm), e)) {
        if (truncated)
          t->ptlist[i].shapeflags |= ZaTREE_HIDDEN;
        else
          t->ptlist[i].shapeflags &= ~ZaTREE_HIDDEN;
      }
  }
  t->nlist = 0;
  FindMsgArrows(element);
  if (Widget g = Gadget(t)) {
    ZaXtVaSetValues(g, XtNptlist, t->ptlist, XtNncoords, static_cast<XtArgVal>(t->ncoords), XtNfromlist,
                    t->fromlist, XtNtolist, t->tolist, XtNarrowflags, t->arrowflags, XtNnlist,
                    static_cast<XtArgVal>(t->nlist), nullptr);
    ZaProjectTree(g);
  }
}

int MoveCustom(Element* element, Action* action) {
  xtree_type* t = Tree(element);
  action->passback = kZero;
  ActionWords words(action);
  if (!words.Parse("elmpath x y z recurse_flag")) return 0;
  Element* e = GetElement(optargv[1]);
  int k = NodeOf(t, e);
  if (!e || k < 0) return 0;
  float x = Atof(optargv[2]), y = Atof(optargv[3]), z = Atof(optargv[4]);
  xtree_leaf_type& node = t->ptlist[k];
  float dx = x - node.xpts, dy = y - node.ypts, dz = z - node.zpts;
  if (std::atoi(optargv[5]) == 1)
    for (int i = 0; i < t->ncoords; i++)
      if (HasAncestor(static_cast<Element*>(t->ptlist[i].elm), e)) {
        t->ptlist[i].xpts += dx;
        t->ptlist[i].ypts += dy;
        t->ptlist[i].zpts += dz;
      }
  node.xpts = x;
  node.ypts = y;
  node.zpts = z;
  ZaProjectTree(Gadget(t));
  return 1;
}

// A path as a word of a dump line: as it stands when it is plain, else
// quoted with the dump's escapes.
std::string PathWord(const char* path) {
  std::string p = path ? path : "";
  bool plain = !p.empty() && p[0] != '-';
  for (char c : p)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_.[]/#*>", c))) plain = false;
  return plain ? p : XTreeDumpQuoted(p.c_str());
}

void DumpTree(Element* element, Action* action) {
  xtree_type* t = Tree(element);
  if (action->argc < 1 || !Is(action->argv[0], "post")) return;
  FILE* f = static_cast<FILE*>(action->data);
  if (!f) return;
  XTreeDumpMsgArrows(element, f);
  if (!Is(t->treemode, "custom")) return;
  std::string self = PathWord(Pathname(element));
  std::fprintf(f, "call %s UNDUMP %d", self.c_str(), t->ncoords);
  for (int i = 0; i < t->ncoords; i++) {
    const xtree_leaf_type& node = t->ptlist[i];
    std::string path = XTreeDumpQuoted(Pathname(static_cast<Element*>(node.elm)));
    std::fprintf(f, " \\\n %s %g %g %g", path.c_str(), static_cast<double>(node.xpts),
                 static_cast<double>(node.ypts), static_cast<double>(node.zpts));
  }
  std::fprintf(f, "\n");
}

// The words of an UNDUMP line come from a dump: their escapes are undone.
void Undump(Element* element, Action* action) {
  xtree_type* t = Tree(element);
  if (action->argc < 1) return;
  BuildNodeList(t);
  for (int i = 1; i + 3 < action->argc; i += 4) {
    std::string path = UndumpWord(action->argv[i]);
    int k = NodeOf(t, GetElement(path.c_str()));
    if (k < 0) continue;
    t->ptlist[k].xpts = Atof(action->argv[i + 1]);
    t->ptlist[k].ypts = Atof(action->argv[i + 2]);
    t->ptlist[k].zpts = Atof(action->argv[i + 3]);
  }
}

}  // namespace

std::string XTreeDumpQuoted(const char* text) {
  std::string word = DumpWord(text ? text : "");
  if (word.empty() || word[0] != '"') word = "\"" + word + "\"";
  return word;
}

void XTreeAddConnection(xtree_type* t, int from, int to, int code) {
  if (t->nlist >= t->max_nlist) {
    int capacity = t->max_nlist + 100;
    auto grow = [capacity](int* list) {
      return static_cast<int*>(std::realloc(list, static_cast<size_t>(capacity) * sizeof(int)));
    };
    int* f = grow(t->fromlist);
    if (f) t->fromlist = f;
    int* o = grow(t->tolist);
    if (o) t->tolist = o;
    int* a = grow(t->arrowflags);
    if (a) t->arrowflags = a;
    if (!f || !o || !a) {
      ReportError("out of memory\n");
      return;
    }
    t->max_nlist = capacity;
  }
  t->fromlist[t->nlist] = from;
  t->tolist[t->nlist] = to;
  t->arrowflags[t->nlist] = code;
  t->nlist++;
}

bool XTreeNodeMarked(const xtree_type* t, int i) {
  if (!t->select_elist || !t->coord_elist || i < 0 || i >= t->coord_elist->count) return false;
  Element* e = t->coord_elist->elements[i];
  for (int k = 0; k < t->select_elist->count; k++)
    if (t->select_elist->elements[k] == e) return true;
  return false;
}

int XTree(Element* element, Action* action) {
  xtree_type* t = Tree(element);
  if (debug > 1) ActionHeader("XTree", element, action);
  switch (action->type) {
    case PROCESS:  // redraws from the node records alone
    case RESET:
    case CREATE:
    case SET:
    case COPY:
    case DELETE:
    case XUPDATE:
    case UNDUMP:  // builds the list anew
      break;
    default:
      RefreshNodes(element);
      break;
  }
  switch (action->type) {
    case PROCESS:
      if (Widget g = Gadget(t)) ZaUpdateTree(g);
      return 0;
    case RESET:
      ResetTree(element);
      return 0;
    case CREATE:
      return CreateTree(element, action);
    case SET:
      return SetTree(element, action);
    case COPY:
      return CopyTree(element, action);
    case DELETE:
      NodeWatches().erase(element);
      if (Widget g = Gadget(t)) {
        t->widget = nullptr;
        XtDestroyWidget(g);
      }
      FreeOwned(t);
      return 0;
    case XUPDATE:
      if (action->argc >= 1) zk_convert(element, kXTreeRows, kXTreeRowCount, action->argc, action->argv);
      return 0;
    case DUMP:
      DumpTree(element, action);
      return 0;
    case UNDUMP:
      Undump(element, action);
      return 0;
    case ADDMSGARROW:
      XTreeAddMsgArrowAction(element, action);
      return 0;
    case SHOWMSGARROW:
      XTreeShowMsgArrows(element);
      return 0;
    case MOVECUSTOM:
      return MoveCustom(element, action);
    case TRUNCATE:
      Truncate(element, action);
      return 0;
    default:
      InterfaceAction(element, action);
      return 0;
  }
}
