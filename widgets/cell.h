// The Cell gadget: the morphology of a neuron in a draw widget. One point
// per compartment, links that join the points into a tree, a diameter and a
// value per point; each compartment is a thick line or a disc whose width
// follows its diameter and whose colour follows its value through the
// colour scale. A click near a compartment reports the point's index.
//
// Beside the gadget: the steps that turn a set of compartments and the
// messages between them into the gadget's link lists, for the element type
// that shows cells.
#pragma once

#include <X11/Intrinsic.h>

#include <vector>

extern WidgetClass cellObjectClass;

#define XtNcolmin "colmin"
#define XtNcolmax "colmax"
#define XtNdiamin "diamin"
#define XtNdiamax "diamax"
#define XtNdiarange "diarange"
#define XtNnpts "npts"
#define XtNsoma "soma"
#define XtNxpts "xpts"
#define XtNypts "ypts"
#define XtNzpts "zpts"
#define XtNnames "names"
#define XtNdia "dia"
#define XtNcolor "color"
#define XtNcolorscale "colorscale"
#define XtNncols "ncols"
#define XtNfromlist "fromlist"
#define XtNtolist "tolist"
#define XtNshapelist "shapelist"
#define XtNnlist "nlist"
#define XtNcellmode "cellmode"

// cellmode: the points are the compartments' end coordinates, or their
// middles.
enum : int { ZaCELL_END_COORDS = 0, ZaCELL_MIDDLE_COORDS = 1 };

// Redraws the cell over the current picture with the current projection.
void ZaUpdateCell(Widget cell);

Boolean ZaCvtStringToCellmode(Display* dpy, XrmValue* args, Cardinal* num_args, XrmValue* from, XrmValue* to,
                              XtPointer* converter_data);

// The soma chosen from the diameters: the widest compartment when it stands
// out from the mean, else -1; a single compartment is its own soma.
int ZaCellFindSoma(const double* dia, int n);

// Link-drawing codes of one end (a link's low nibble is its tolist end, the
// high nibble its fromlist end).
enum : int { ZaCELL_BRANCHED = 1, ZaCELL_LEAF = 2, ZaCELL_SOMA = 4 };

// Builds the links of n compartments. sources[m] lists, in message order,
// the indices of the compartments that send compartment m a message (-1
// for a sender that is no compartment; the element type finds the indices
// through its pointer table, za_hash_find). Every link joins a lower index
// (from) to a higher one (to); a compartment without any sender is linked
// to itself. Outside middle mode a link whose from end is a leaf is turned
// round (but for the link at the soma's position in the list). At most
// capacity links are written. Answers the number of links, or -1 when the
// compartments make more links than there are compartments (a looped cell)
// or more than capacity.
int ZaCellMakeLinks(int n, const std::vector<std::vector<int>>& sources, int soma, int cellmode, int* fromlist,
                    int* tolist, int* shapelist, int capacity);
