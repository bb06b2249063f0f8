// The draw library's loader: its field tables, the action numbers it adds,
// the pixflags commands and its object types.
#include <cstring>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "gui/za.h"
#include "kernel/fields.h"
#include "kernel/library.h"
#include "kernel/startup.h"
#include "draw_info.h"
#include "shell/script.h"
#include "shell/shell.h"

namespace {

// Shared by every row of kDrawObjects, so one edit here changes the author text of all the draw
// types.
constexpr const char* kAuthor = "KORVALE draw library, 2024";
// Used for the hidden "widget" field of each row, whether the type's class is widget or gadget,
// because the records of both kinds keep their pointer in a field of that name.
constexpr const char* kWidgetDesc = "Pointer to widget/gadget";

// Pairs the text of an action with its numeric constant, so that STARTUP_draw can register the
// whole list in one loop.
struct ActionNumber {
  const char* name;
  int number;
};
// Each name here is also used in a row of kDrawObjects: ADDPTS by xplot, the two XSHAPE actions by
// xshape, the other four by xtree. A new draw action needs an entry here as well as in its type's
// row. The text must match the row's spelling exactly, since the two are separate string literals
// that the compiler cannot compare.
const ActionNumber kDrawActions[] = {
    {"ADDMSGARROW", ADDMSGARROW}, {"SHOWMSGARROW", SHOWMSGARROW}, {"MOVECUSTOM", MOVECUSTOM},
    {"TRUNCATE", TRUNCATE},       {"XSHAPE_ADDPT", XSHAPE_ADDPT}, {"XSHAPE_MOVEPT", XSHAPE_MOVEPT},
    {"ADDPTS", ADDPTS},
};

// The actions every draw type answers, in this order, then its own.
#define DRAW_COMMON_ACTIONS                                                                        \
  {"PROCESS"}, {"RESET"}, {"CREATE"}, {"SET"}, {"COPY"}, {"DELETE"}, {"B1DOWN"}, {"B2DOWN"},       \
      {"B3DOWN"}, {"ANYBDOWN"}, {"B1DOUBLE"}, {"B2DOUBLE"}, {"B3DOUBLE"}, {"B1ENTER"}, {"B2ENTER"}, \
      {"B3ENTER"}, {"XUPDATE"}, {"ZADROP"}, {"ZACOMMAND"}

// A row gives, in order, the type's name, record and function, its classes, its actions, its
// message types, its field notes, a description and the author. A message type is a name, a number
// and its slot names: xcell's {"COLDIA", 3, {"col", "dia"}} is message 3 with two slots. The
// numbers run from 0 within one type, and those added in STARTUP_draw share the same range, so a
// new xcell message in the row must not take 4, which COLDIAPOS has. xview lists its actions in
// full because its SHOW stands in the middle of the common ones.
const ObjectRow kDrawObjects[] = {
    {OBJECT_ROW("xcoredraw", xcoredraw_type, XCoreDraw),
     {"widget", "output"},
     {DRAW_COMMON_ACTIONS},
     {},
     {{"widget", FIELD_HIDDEN, kWidgetDesc}},
     "Core class for draws. Displays in xy plane\n",
     kAuthor},
    {OBJECT_ROW("xdumbdraw", xdumbdraw_type, XDumbDraw),
     {"widget", "output"},
     {DRAW_COMMON_ACTIONS},
     {},
     {{"widget", FIELD_HIDDEN, kWidgetDesc}},
     "Simple window for pixes\n",
     kAuthor},
    {OBJECT_ROW("xdraw", xdraw_type, XDraw),
     {"widget", "output"},
     {DRAW_COMMON_ACTIONS},
     {{"CENTER", 0, {"cx", "cy", "cz"}}, {"ZOOM", 1, {"wx", "wy"}}, {"VIEWPOINT", 2, {"vx", "vy", "vz"}}},
     {{"widget", FIELD_HIDDEN, kWidgetDesc}},
     "3-d window with full transforms, for pixes\n",
     kAuthor},
    {OBJECT_ROW("xpix", xpix_type, XPix),
     {"gadget", "output"},
     {DRAW_COMMON_ACTIONS, {"ZADRAG"}, {"ZAWASDROPPED"}},
     {},
     {{"widget", FIELD_HIDDEN, kWidgetDesc}},
     "core pix\n",
     kAuthor},
    // ---- graphs, plots and axes ----
    {OBJECT_ROW("xgraph", xgraph_type, XGraph),
     {"widget", "output"},
     {DRAW_COMMON_ACTIONS, {"ADDMSGIN"}, {"DELETEMSGIN"}, {"USECLOCK"}},
     {},  // message types: in STARTUP_draw
     {{"widget", FIELD_HIDDEN, kWidgetDesc},
      {"processed", FIELD_HIDDEN, "Internal flag that signals if the element has been processed or not"}},
     "graph widget. Automatically creates plots\n",
     kAuthor},
    {OBJECT_ROW("xplot", xplot_type, XPlot),
     {"gadget", "output"},
     {DRAW_COMMON_ACTIONS, {"ZADRAG"}, {"ZAWASDROPPED"}, {"DUMP"}, {"SHOW"}, {"ADDMSGIN"}, {"ADDPTS"}},
     {},
     {{"widget", FIELD_HIDDEN, kWidgetDesc},
      {"processed", FIELD_HIDDEN, "Internal flag that signals if the element has been processed or not"},
      {"labelpix", FIELD_HIDDEN, "Pointer to labelpix widget"}},
     "New object for drawing graphical plots\nxmin,ymin,xmax,ymax: range of plotted values. Change\n these if you "
     "wish to set offsets and scaling\nwx,wy: scale factors for plot.\nmemory_mode: [expand squish limit roll "
     "oscope halve file]\nauto_mode: [none scale center both] (not yet imp.)\nsensitivity: [select local_value "
     "move scale edit draw]\n specifies mouse actions, not yet implemented\noverlay_no: specifies how old this "
     "overlay version is\ntx,ty,tz: specify offset of plot in parent draw coords\ndo_slope: flag. when set to 1, "
     "it differentiates the input\n",
     kAuthor},
    {OBJECT_ROW("xaxis", xaxis_type, XAxis),
     {"gadget", "output"},
     {DRAW_COMMON_ACTIONS, {"ZADRAG"}, {"ZAWASDROPPED"}},
     {},
     {{"widget", FIELD_HIDDEN, kWidgetDesc}},
     "makes axis for plot gadgets\n",
     kAuthor},

    // ---- spheres, shapes and gifs ----
    {OBJECT_ROW("xsphere", xsphere_type, XSphere),
     {"gadget", "output"},
     {DRAW_COMMON_ACTIONS, {"ZADRAG"}, {"ZAWASDROPPED"}},
     {},
     {{"widget", FIELD_HIDDEN, kWidgetDesc}},
     "test pix\n",
     kAuthor},
    {OBJECT_ROW("xshape", xshape_type, XShape),
     {"gadget", "output"},
     {DRAW_COMMON_ACTIONS, {"ZADRAG"}, {"ZAWASDROPPED"}, {"DUMP"}, {"XSHAPE_ADDPT"}, {"XSHAPE_MOVEPT"}, {"SHOW"}},
     {{"PATH", 0, {"dummy"}}},
     {{"widget", FIELD_HIDDEN, kWidgetDesc}},
     "back compat, draws assorted shapes\nWhen a msg is present, then the value of the shape is set\nto the full "
     "path of the source of the msg on PROCESS.\ndrawmodes: "
     "DrawPoints,DrawLines,DrawSegs,DrawArrows,FillRects,FillPoly\nlinestyles: LineSolid, LineOnOffDash, or "
     "LineDoubleDash\ncapstyles: CapNotLast, CapButt, CapRound, CapProjecting\njoinstyles: JoinMiter, JoinRound, "
     "JoinBevel\ntextmodes: draw, fill, nodraw\n",
     kAuthor},
    {OBJECT_ROW("xgif", xgif_type, XGif),
     {"gadget", "output"},
     {DRAW_COMMON_ACTIONS, {"ZADRAG"}, {"ZAWASDROPPED"}},
     {},
     {{"widget", FIELD_HIDDEN, kWidgetDesc}},
     "draws gif images as a pix\n",
     kAuthor},

    // ---- cells ----
    {OBJECT_ROW("xcell", xcell_type, XCell),
     {"gadget", "output"},
     {DRAW_COMMON_ACTIONS, {"ZADRAG"}, {"ZAWASDROPPED"}},
     {{"COLOR", 0, {"data"}}, {"DIAMETER", 1, {"data"}}, {"POSITION", 2, {"x", "y", "z"}},
      {"COLDIA", 3, {"col", "dia"}}},
     {{"widget", FIELD_HIDDEN, kWidgetDesc}},
     "makes cell gadget\n",
     kAuthor},

    // ---- vars and views ----
    {OBJECT_ROW("xvar", xvar_type, XVar),
     {"gadget", "output"},
     {DRAW_COMMON_ACTIONS, {"ZADRAG"}, {"ZAWASDROPPED"}},
     {{"VAL1", 0, {"data"}}, {"VAL2", 1, {"data"}}, {"VAL3", 2, {"data"}}, {"VAL4", 3, {"data"}}, {"VAL5", 4, {"data"}}},
     {{"widget", FIELD_HIDDEN, kWidgetDesc}},
     "makes var gadget which is used to display\n"
     "numerical values in a variety of modes. More than\n"
     "one value can be displayed simultaneously using the\n"
     "following independent display parameters: \n"
     "color, xoffset, yoffset, zoffset, morphing, text\n"
     "The widget interpolates appropriately between child\n"
     "shapes to generate the display. These child shapes must\n"
     "live in ./shape[0], ./shape[1], etc\n"
     "Each display parameter can be attached to a specified\n"
     "value msg using the color_val, morph_val etc fields\n"
     "the varmode has the general option 'shape'; the\n"
     "special options graph, surface, and contour;\n"
     "as well as some backwards compat options\n",
     kAuthor},
    {OBJECT_ROW("xview", xview_type, XView),
     {"gadget", "output"},
     {{"PROCESS"}, {"RESET"}, {"CREATE"}, {"SET"}, {"COPY"}, {"DELETE"}, {"SHOW"}, {"B1DOWN"}, {"B2DOWN"},
      {"B3DOWN"}, {"ANYBDOWN"}, {"B1DOUBLE"}, {"B2DOUBLE"}, {"B3DOUBLE"}, {"B1ENTER"}, {"B2ENTER"}, {"B3ENTER"},
      {"XUPDATE"}, {"ZADROP"}, {"ZACOMMAND"}, {"ZADRAG"}, {"ZAWASDROPPED"}},
     {{"VAL1", 0, {"data"}},
      {"VAL2", 1, {"data"}},
      {"VAL3", 2, {"data"}},
      {"VAL4", 3, {"data"}},
      {"VAL5", 4, {"data"}},
      {"COORDS", 5, {"x", "y", "z"}},
      {"IVAL1", 6, {"index", "data"}},
      {"IVAL2", 7, {"index", "data"}},
      {"IVAL3", 8, {"index", "data"}},
      {"IVAL4", 9, {"index", "data"}},
      {"IVAL5", 10, {"index", "data"}},
      {"ICOORDS", 11, {"index", "x", "y", "z"}}},
     {{"widget", FIELD_HIDDEN, kWidgetDesc}},
     "makes view gadget which is like an array of xvars.\n"
     "It displays numerical values in a variety of modes. Similar rules\n"
     "apply as for the xvar display parameters. In addition to displaying\n"
     "values from incoming msgs, the values for the xview can be specified\n"
     "using paths. xview can display values of fields in messages\n"
     "between other elements using the path options.\n"
     "This is slow and has limitations when it comes to displaying\n"
     "simulations in parallel.\n"
     "Field descriptions...\n"
     "path: slower but more flexible alternative to msgs\n"
     " for displaying values. Must also specify field\n"
     "relpath: optional relative path from 'path'. Display\n"
     " fields of child elements of 'path' using this.\n"
     "msgpath: optional. Select a subset of msgins/outs that link to msgpath\n"
     " Used to display fields in msgins/msgouts from relpath\n"
     "msgtype,msgslotno: optional. Applied only if field = msgin or msgout\n"
     "viewmode: one of: shape graph surface contour\n"
     "colorview boxview fillboxview colorboxview\n"
     "valuemode: one of: path index lookup\n",
     kAuthor},

    // ---- trees ----
    {OBJECT_ROW("xtree", xtree_type, XTree),
     {"gadget", "output"},
     {DRAW_COMMON_ACTIONS, {"ZADRAG"}, {"ZAWASDROPPED"}, {"ADDMSGARROW"}, {"SHOWMSGARROW"}, {"MOVECUSTOM"},
      {"TRUNCATE"}, {"DUMP"}, {"UNDUMP"}},
     {},
     {{"widget", FIELD_HIDDEN, kWidgetDesc},
      // The pool, the connection and definition counts are the element's own
      // bookkeeping: a dump or a setfield that wrote them would leave them
      // out of step with the arrays they count.
      {"_ptnames", FIELD_READONLY},
      {"_currptname", FIELD_READONLY},
      {"_ptnamesize", FIELD_READONLY},
      {"nlist", FIELD_READONLY},
      {"nmsgtypes", FIELD_READONLY},
      {"max_nmsgtypes", FIELD_READONLY}},
     "makes tree gadget which is used to display\nelements and their messages, and also manipulate them.\nThis is "
     "a very complex widget, the user is referred to the\ndocumentation for more complete details.\nThe layout can "
     "be one of :\n  tree = Elements positioned according to hierarchy \n  geometry = elements are positioned "
     "according to their xyz coords\n  custom = elements positions are user-defined\n",
     kAuthor},

};

// How many entries the arrays behind the pointer fields of cells and trees
// hold, so that indices into them are checked.
long DrawExtent(const char* owner, const FieldInfo* info, const void* pointer) {
  // Here and below, -1 means that this function has no count to give, while 0 means a known array
  // that is not allocated.
  if (!info || !info->name) return -1;
  // The name is expected in the form "type.field", such as "xtree_type.ptlist". The type part
  // selects the record layout and the full text selects the array.
  const char* name = info->name;
  auto is = [name](const char* field) { return !std::strcmp(name, field); };
  // 11 is the length of "xcell_type.", dot included, so a longer type name that merely starts the
  // same way does not match. "xtree_type." below has the same length. A branch for another type
  // needs its own count.
  if (!std::strncmp(name, "xcell_type.", 11)) {
    // The cast relies on the prefix test just made: owner is read as an xcell_type only when the
    // field name says that it belongs to one.
    const xcell_type* c = reinterpret_cast<const xcell_type*>(owner);
    // These arrays are measured by their room, not by the entries in use. With allocated_pts at
    // 100 and nlist at 40, the extent is 100, so index 70 is inside the array although no link is
    // stored there.
    if (is("xcell_type.fromlist") || is("xcell_type.tolist") || is("xcell_type.shapelist") ||
        is("xcell_type.fieldref"))
      return pointer ? c->allocated_pts : 0;
    // names is an array of strings, so the same field name could come with a pointer to one of the
    // strings. Only the array itself gets the count; any other pointer gets -1, since
    // allocated_pts says nothing about the length of a string.
    if (is("xcell_type.names")) return pointer == c->names ? c->allocated_pts : -1;
    return -1;
  }
  if (!std::strncmp(name, "xtree_type.", 11)) {
    // As for cells, the cast is valid only behind the prefix test.
    const xtree_type* t = reinterpret_cast<const xtree_type*>(owner);
    // The nodes are measured by ncoords, the number shown; the record keeps no separate capacity
    // for them.
    if (is("xtree_type.ptlist")) return pointer ? t->ncoords : 0;
    // The three connection arrays run in parallel and share one capacity, max_nlist. The count in
    // use, nlist, may be smaller.
    if (is("xtree_type.fromlist") || is("xtree_type.tolist") || is("xtree_type.arrowflags"))
      return pointer ? t->max_nlist : 0;
    // Again the capacity: nmsgtypes counts the definitions in use, max_nmsgtypes the room for
    // them.
    if (is("xtree_type.msgarrows")) return pointer ? t->max_nmsgtypes : 0;
    // Both arrays have one entry per shape child, so either pointer is accepted for either name. A
    // pointer to something else, such as a single value text, gets -1.
    if (is("xtree_type.shapes") || is("xtree_type.shapevals"))
      return pointer == t->shapes || pointer == t->shapevals ? t->nshapes : -1;
    return -1;
  }
  // Fields of the other draw types, and of types outside this library, end here without a count.
  return -1;
}

}  // namespace

// Registers everything the draw library offers. The order matters: the object table must be in
// place before the GetObject calls further down, which look up types that it adds.
void STARTUP_draw() {
  AddPointerExtentFunc(DrawExtent);
  // Done before the object table is registered, so the action names used in its rows already have
  // their numbers.
  for (const ActionNumber& a : kDrawActions) AddAction(a.name, a.number);
  // One function under two command names, xpixflags and pixflags, so both behave the same. The
  // HashFunc call between them also enters it under its own C name.
  AddFunc("xpixflags", do_pixflags, "char*");
  HashFunc("do_pixflags", do_pixflags, "char*");
  AddFunc("pixflags", do_pixflags, "char*");
  // From here on GetObject can find the draw types by name.
  RegisterObjectTable(kDrawObjects);
  // ---- graphs, plots and axes ----
  // The four data messages of graphs and plots (object rows carry at most
  // four slot names; PLOTSCALE has five).
  for (const char* name : {"xgraph", "xplot"}) {
    // A type that is not found is skipped, and the other one still gets its messages.
    object_type* object = GetObject(name);
    if (!object) continue;
    // Static storage keeps the slot names valid after this function returns. PLOT and WAVEPLOT
    // share this list, so a slot added to it changes both, and both counts of 3 have to follow.
    static const char* const kPlot[] = {"data", "name", "color"};
    static const char* const kPlotScale[] = {"data", "name", "color", "scale", "yoffset"};
    static const char* const kX[] = {"x", "name"};
    // The last argument is the number of slot names and must equal the array's length, as nothing
    // here derives it. The message numbers 0 to 3 are the same for xgraph and xplot.
    MsgListAdd(object, "PLOT", 0, kPlot, 3);
    MsgListAdd(object, "PLOTSCALE", 1, kPlotScale, 5);
    MsgListAdd(object, "X", 2, kX, 2);
    MsgListAdd(object, "WAVEPLOT", 3, kPlot, 3);
    // Called once all four types have been added; a further message type belongs above this line.
    MsgListMakePermanent(object);
  }
  // These two are entered by name as functions only; unlike pixflags they get no AddFunc command.
  HashFunc("zaAcquireOverlay", zaAcquireOverlay, "Element*");
  HashFunc("zaAddPtsToPlot", zaAddPtsToPlot, "void");

  // ---- spheres, shapes and gifs ----

  // ---- cells ----
  // Object rows carry at most four slot names; COLDIAPOS has five.
  if (object_type* xcell = GetObject("xcell")) {
    static const char* const kColDiaPos[] = {"col", "dia", "x", "y", "z"};
    // Number 4 continues the row of xcell, whose own messages use 0 to 3.
    MsgListAdd(xcell, "COLDIAPOS", 4, kColDiaPos, 5);
    MsgListMakePermanent(xcell);
  }

  // ---- vars and views ----

  // ---- trees ----

}

// The entry point of the library: it prints or records the header, then runs DATA_draw before
// STARTUP_draw, so the data part is done when the object table is registered.
void LIBRARY_draw() {
  LibraryHeader("draw", LibraryDate());
  DATA_draw();
  STARTUP_draw();
}
