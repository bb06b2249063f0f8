// The draw library: element types that wrap the draw widgets (xcoredraw,
// xdumbdraw, xdraw) and the pix gadgets inside them (xpix and the types
// built like it), with the pixflags command.
#pragma once

#include <X11/Intrinsic.h>

#include "kernel/kernel.h"

// Action numbers of the draw library, known program-wide by name.
enum : int {
  ADDMSGARROW = 213,
  SHOWMSGARROW = 214,
  MOVECUSTOM = 215,
  TRUNCATE = 216,
  XSHAPE_ADDPT = 217,
  XSHAPE_MOVEPT = 218,
  ADDPTS = 219,
};

void DATA_draw();
void STARTUP_draw();

// ---- pix elements ----------------------------------------------------------------------------
int XPix(Element* element, Action* action);
// The SET of "pixflags v" on any pix element: adds the bits of v, or removes
// them when v begins with '~' or '-', and pushes the word to the gadget.
// 1 when it handled the setting, else 0.
int zaSetPixFlags(Element* element, int argc, char** argv);
// The SET of a pix element whose fields go to its gadget by `rows`:
// pixflags as zaSetPixFlags, anything else through the rows (kz_convert).
// The handler's answer: 1 when the setting is done, 0 when the kernel is
// still to store the field.
struct KZconvert;
int zaSetPixFields(Element* element, Action* action, const KZconvert* rows, int nrows);
// The gadget of class `cls` named `name` in the draw the element stands in,
// stored in *field, its callback running the element's actions, and claimed
// as the element's own (zaDrawClaim); nullptr, and nothing made, where no
// draw is above the element.
Widget zaMakePixGadget(Element* element, const char* name, WidgetClass cls, char** field);
// The flag bits a flag name (or a decimal number) stands for; 0 for none.
int zaCvtFlag(const char* text);
// pixflags, xpixflags: the names of the bits of a number, or the number of a
// name. A fresh string.
char* do_pixflags(int argc, char** argv);

// ---- draw windows ----------------------------------------------------------------------------
int XCoreDraw(Element* element, Action* action);
int XDumbDraw(Element* element, Action* action);
int XDraw(Element* element, Action* action);
// Flag 0 suspends the redrawing of a draw widget, any other resumes it.
void zaSetDrawRefresh(Widget draw, int flag);
// An xdraw's extents and centres from its ranges, and the ranges pushed to
// its widget.
void AssignDrawLimits(Element* element);

// ---- graphs, plots and axes ------------------------------------------------------------------
#include <string>
#include <vector>

// (The element types of this family share these.)
// Stores a fresh copy of text in *field; the text stored before is freed
// only when this element made it (a byte copy holds its source's).
void zaDrawOwnText(Element* element, char** field, const char* text);
// Frees the text the element made (clearing *field when it holds it).
void zaDrawForgetText(Element* element, char** field);
// A child made as the create command makes it, with these option words;
// hash: enter it in the path table (the create command does that itself
// for the children made inside the CREATE it runs).
Element* zaCreateChild(const char* object, const char* name, Element* parent,
                       const std::vector<std::string>& options, int index, bool hash);
// Enters a child just attached in the path table, unless its parent is
// still being made by a create command (which enters the whole tree).
void zaHashNewChild(Element* element);
int XGraph(Element* element, Action* action);
int XPlot(Element* element, Action* action);
int XAxis(Element* element, Action* action);
// The graph's overlay child "xoverlay", created when there is none.
Element* zaAcquireOverlay(Element* graph);
Element* zaGetOverlay(Element* first_child);
void zaCreateOverlay(Element* graph);
// Keeps a frozen copy of the plot's trace under the overlay: 1 when copied
// (or nothing to copy), 0 when it failed.
int zaCopyToOverlay(Element* overlay, Element* plot);
void zaHandleOverlays(Element* graph);
// Stacks the labels of the plots of the graph holding the element; the
// number placed, -1 outside a graph.
int zaUpdatePlotLabels(Element* element);
// An axis's new range carried into its graph (update_parent 1: x, 2: y).
int za_graph_update_axis(Element* axis, int update_parent, float axmin, float axmax);
// One point appended to a plot, from two number texts.
void zaAddPtsToPlot(Element* plot, char* x, char* y);
void zaSetNewNpts(Element* plot);
void zaExpandPlot(Element* plot);
void zaHandleMemory(Element* plot);

// ---- spheres, shapes and gifs ----------------------------------------------------------------
int XSphere(Element* element, Action* action);
int XShape(Element* element, Action* action);
int XGif(Element* element, Action* action);
// The elements whose widget or gadget (and arrays) are their own. A copy the
// kernel makes is a byte copy of its source: until its COPY claims it, it
// borrows the source's and its DELETE must free none of them.
void zaDrawClaim(Element* element);
// true, forgetting the claim, when the element owned what it holds.
bool zaDrawDisown(Element* element);

// ---- cells -----------------------------------------------------------------------------------
int XCell(Element* element, Action* action);
// Points and links of an xcell from the compartments its path names; 1 on
// success. text names the path in the loop warning.
int zaSetCellPath(Element* element, const char* text);
// The xcell's COLOR messages made again from its field (and fieldpath).
void zaSetCellField(Element* element);
// Automatic range of n values by mode (1 or 3: the data's range, 2: widen
// only, else none); 1 when it changed *min and *max.
int get_extrema(float* min, float* max, const double* values, int n, int mode);

// ---- vars and views --------------------------------------------------------------------------
int XVar(Element* element, Action* action);
int XView(Element* element, Action* action);

// The template shapes of the var and view elements: their children
// shape[0], shape[1], ... (xshape elements, at most 50, up to the first
// index missing) and the records the gadgets read them through.
struct varShape;
struct xshape_type;
struct KZconvert;
constexpr int kMaxTemplates = 50;
struct TemplateChildren {
  explicit TemplateChildren(Element* parent);
  xshape_type* child[kMaxTemplates];
  int count;
};
// The two templates every new var and view starts with: a small square of
// colour-scale index 1 and a unit square of index 63, both filled,
// invisible and not clickable.
void MakeTemplateChildren(Element* parent);
// *shapes replaced by n zeroed records when *count is not n. false when the
// memory cannot be had (the old records are kept then).
bool TemplateTable(varShape** shapes, int* count, int n);
// Record i from child i: its gadget, its colour and text colour as indices.
void TemplateRecords(varShape* shapes, const TemplateChildren& children);
// With autolimits and more than one record, each column's template values
// evenly from lo to hi.
void TemplateSpread(varShape* shapes, int n, int autolimits, const double* lo, const double* hi);
// sy of every template's coordinate tables := value (the points rescale
// with it); false when there is no template.
bool ScaleTemplates(Element* parent, const char* value);
// A display mode: the eight columns to the gadget as "0" or "1" through the
// element's rows, the ready-made templates reshaped, then the mode itself as
// field := mode. true when a template was reshaped.
bool ApplyDisplayMode(Element* element, const char* field, const char* mode, const KZconvert* rows, int nrows);
// A template gadget destroyed before the next RESET (its element deleted)
// cuts the owner's records before it, so that its gadget never reads the
// destroyed one. Watch at RESET, for the owner's new records; Unwatch at the
// owner's DELETE.
void WatchTemplates(Element* owner);
void UnwatchTemplates(Element* owner);

// ---- trees -----------------------------------------------------------------------------------
#include <cstdio>
#include <string>

struct xtree_type;
int XTree(Element* element, Action* action);
// Stores a message-arrow definition at index (nmsgtypes appends; a smaller
// index replaces). Missing or empty words take their defaults.
void AddMsgArrow(Element* element, const char* msgsrc, const char* msgdest, const char* msgtype,
                 const char* msgdesttype, const char* fg, int index, const char* fliparrow, const char* script,
                 const char* script_add, const char* script_drop);
// Appends the arrows of every definition to the tree's connections (after
// the layout).
void FindMsgArrows(Element* element);
// ADDMSGARROW and SHOWMSGARROW.
void XTreeAddMsgArrowAction(Element* element, Action* action);
void XTreeShowMsgArrows(Element* element);
// The drop scripts of the definitions for a drag from node a onto node b.
void XTreeDropScripts(Element* element, Action* action, int a, int b);
// The definitions as "call ... ADDMSGARROW" lines of a dump.
void XTreeDumpMsgArrows(Element* element, FILE* file);
// Frees every definition; copies them all into another tree.
void XTreeFreeMsgArrows(xtree_type* tree);
void XTreeCopyMsgArrows(const xtree_type* from, xtree_type* to);
// Appends one connection, growing the three lists by 100 when full.
void XTreeAddConnection(xtree_type* tree, int from, int to, int code);
// Whether node i (an index of coord_elist) counts as marked for "select".
bool XTreeNodeMarked(const xtree_type* tree, int i);
// The text a dump writes for a value: quoted, with the escapes the dump
// reader undoes.
std::string XTreeDumpQuoted(const char* text);
