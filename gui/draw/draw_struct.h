// Records of the draw library: the element types that own a draw widget or
// one of its gadgets. Every pix element type begins with the fields of
// xpix_type, in this order, so that the routines shared by all of them
// (the pixflags setting, the callbacks) read them in place.
#pragma once

#include "kernel/basic_struct.h"

// The draw windows. Each begins with the seven text fields of every
// widget element: the draw widget (inside its frame), its colours and the
// frame's geometry in its form.
struct xcoredraw_type : element_type {
  char* widget;    // the draw widget (hidden)
  char* fg;
  char* bg;
  char* xgeom;
  char* ygeom;
  char* wgeom;
  char* hgeom;
  float xmin;      // world range shown, x to the right, y upward
  float xmax;
  float ymin;
  float ymax;
  int drawflags;
  char* script;
};

// A view along one axis.
struct xdumbdraw_type : element_type {
  char* widget;
  char* fg;
  char* bg;
  char* xgeom;
  char* ygeom;
  char* wgeom;
  char* hgeom;
  char* axis;      // "x", "y" or "z": the axis looked along
  float xmin;
  float xmax;
  float ymin;
  float ymax;
  float zmin;
  float zmax;
  int drawflags;
  char* script;
};

// A 3-D view with rotation and perspective.
struct xdraw_type : element_type {
  char* widget;
  char* fg;
  char* bg;
  char* xgeom;
  char* ygeom;
  char* wgeom;
  char* hgeom;
  char* transform; // view mode: x, y, z, X, Y, Z, o (oblique), p (perspective)
  float xmin;
  float xmax;
  float ymin;
  float ymax;
  float zmin;
  float zmax;
  float wx;        // extent of the x range
  float wy;        // extent of the y range (view "z") or of the z range
  float cx;        // centres of the three ranges
  float cy;
  float cz;
  float vx;        // view vector
  float vy;
  float vz;
  float rv;        // perspective distance and offset
  float rz;
  int drawflags;
  char* script;
};

// A plain Pix gadget in the nearest draw element above. Its fields lead every
// pix element's record (plot, axis, sphere, shape, gif, cell, var, view, tree):
// those derive from it, and the pix routines read them through it.
struct xpix_type : element_type {
  char* widget;    // the gadget (hidden)
  char* fg;        // colour name or colour-scale index of the gadget's foreground
  char* script;    // commands run on the interface actions
  float tx;        // position of the gadget, world units (or pixels / percent by pixflags)
  float ty;
  float tz;
  char* value;     // the text scripts see as <v>
  int pixflags;    // the pix flag word, kept equal to the gadget's
};

// ---- graphs, plots and axes ------------------------------------------------------------------
#include "tables/olf/olf_struct.h"  // the point tables of xplot

// A graph: a Graph widget in a frame of its form, with two axes, a title
// and one xplot child per PLOT or PLOTSCALE message added to it.
struct xgraph_type : element_type {
  char* widget;    // the Graph widget (hidden)
  char* fg;
  char* bg;
  char* xgeom;
  char* ygeom;
  char* wgeom;
  char* hgeom;
  float xmin;      // the data rectangle, data units
  float xmax;
  float ymin;
  float ymax;
  float cdxmin;    // the world frame around the unit plotting square
  float cdxmax;
  float cdymin;
  float cdymax;
  float xoffset;   // offset between successive plots, data units
  float yoffset;
  int drawflags;
  char* script;
  short overlay;   // not 0: each RESET after a run keeps frozen copies of the traces
  short processed; // 1 after a PROCESS since the last RESET (hidden)
  char* title;
  char* xlabel;
  char* XUnits;
  char* ylabel;
  char* YUnits;
  char* xaxis_w;   // stored only
  char* yaxis_w;
  int overlay_no;  // generation of the frozen copies being made
};

// One trace: its points in two growable tables whose entry arrays the
// Plot gadget reads in place, and, in a graph, a label gadget.
struct xplot_type : xpix_type {
  // widget: the Plot gadget (hidden)
  // fg: colour of the trace and its label
  // tx: position of the plot's box, world units
  interpol_struct* xpts;
  interpol_struct* ypts;
  int npts;        // points held
  int linewidth;
  char* linestyle;
  float xmin;      // data rectangle mapped onto the box
  float ymin;
  float xmax;
  float ymax;
  float wx;        // size of the box, world units
  float wy;
  float input;     // last input value (for the slope)
  int plot_placement;
  char* memory_mode;  // first letter: squish, halve, roll, oscope, limit, else expand
  int auto_mode;   // bit 0x10: ysquish recomputed before each compression
  int sensitivity;
  int do_slope;    // 1: plot the time derivative of the input
  float xsquish;
  float ysquish;   // compression threshold on y, data units
  int allocated_pts;  // capacity of the tables (their xdivs)
  int compressed_pts; // points below this index are compressed already
  char* labelpix;  // the label gadget (hidden)
  int notxpts;     // 1: x is the simulation time; 0: an X message gives it
  short processed; // hidden
};

// A labelled numeric axis.
struct xaxis_type : xpix_type {
  // widget: the Axis gadget (hidden)
  // tx: start of the axis, world units
  int linewidth;
  char* linestyle;
  char* textcolor;
  char* textmode;  // draw, fill, radraw, rafill, no
  char* textfont;
  char* units;
  char* title;
  float unitoffset;
  float titleoffset;
  float ticklength;
  int tickmode;
  float labeloffset;
  int rotatelabels;
  float axx;       // direction of the axis
  float axy;
  float axz;
  float axmin;     // value range
  float axmax;
  float axlength;  // length in multiples of the direction
  float tickx;     // tick vector
  float ticky;
  float tickz;
  float labmin;    // first and last labelled values
  float labmax;
  int update_parent;  // 1: sets its graph's x range, 2: the y range
};

// ---- spheres, shapes and gifs ----------------------------------------------------------------
#include "tables/olf/olf_struct.h"  // the coordinate tables of xshape

// A Sphere gadget: a disc whose world radius is r.
struct xsphere_type : xpix_type {
  float r;         // radius, world units
};

// A Shape gadget drawing the points of three coordinate tables. The tables'
// entry arrays are the gadget's xpts, ypts, zpts; npts of them are drawn.
struct xshape_type : xpix_type {
  // value: 200 bytes of its own: at most 199 characters
  interpol_struct* xpts;
  interpol_struct* ypts;
  interpol_struct* zpts;
  int allocated_pts;  // entries in each table (the three grow together)
  int npts;           // points in use
  char* pts;          // not used
  char* drawmode;
  int linewidth;
  char* linestyle;
  char* capstyle;
  char* joinstyle;
  char* text;
  char* textcolor;
  char* textmode;
  char* textfont;
};

// A Gif gadget showing a picture file; the gadget's filename resource
// points at this element's own copy of the name.
struct xgif_type : xpix_type {
  char* filename;
  char* format;    // "gif"
  int srcx;        // top-left corner, in the picture, of the part shown (pixels)
  int srcy;
  int dstx;
  int dsty;
};


// ---- cells -----------------------------------------------------------------------------------
#include "tables/olf/olf_struct.h"

// A cell in a draw element: one point per compartment (from the elements
// of class membrane under `path`), the links between them worked out from
// their messages, and a colour value (and diameter) per point fed by
// messages on every step. The element owns every table and array; its Cell
// gadget reads them in place.
struct xcell_type : xpix_type {
  // widget: the Cell gadget (hidden)
  // fg: not passed to the gadget
  // tx: position of the gadget, world units
  // value: path of the compartment picked last (200 bytes, made at CREATE)
  interpol_struct* xpts;   // per point: coordinates, world units
  interpol_struct* ypts;
  interpol_struct* zpts;
  interpol_struct* dia;    // per point: diameter (the compartment's units)
  interpol_struct* color;  // per point: the value coloured by
  float colmin;    // colour range
  float colmax;
  float diamin;    // diameter range
  float diamax;
  float diarange;  // < 0: pixel width of a diamax compartment; else world units per diameter unit
  int soma;        // index of the soma point; -1: chosen from the diameters
  char** names;    // per point: the compartment's full path (owned copies)
  char* path;      // wildcard path of the compartments
  char* field;     // field that the COLOR messages carry
  char* fieldpath; // elements carrying `field`, relative to each compartment; empty: the compartments
  int autocol;     // automatic range: 0 off, 1 (or 3) from the data, 2 widen only
  int autodia;
  char* labelmode; // not used
  char* cellmode;  // "endcoords", or beginning with "m": middle coordinates
  int allocated_interps;  // entries in each table
  int allocated_pts;      // room in the link arrays, names and fieldref
  int npts;
  int* fromlist;   // links: the two point indices and the drawing codes
  int* tolist;
  int* shapelist;
  int nlist;
  int nfield;      // COLOR messages expected per step
  int* fieldref;   // for the i-th COLOR message, the point it colours
};

// ---- vars and views --------------------------------------------------------------------------
struct varShape;     // a template record of the Var and View gadgets
struct ElementList;

// A Var gadget showing up to five values at one place, interpolated between
// the template shapes shape[0], shape[1], ... below it. The gadget reads
// `values` and the template records in place.
struct xvar_type : xpix_type {
  varShape* shapes;      // one record per template child, owned here
  int nshapes;
  char* mode;            // not used
  char* varmode;
  double value_min[5];   // per column, the value of the first template (autolimits)
  double value_max[5];   // per column, the value of the last template
  double values[5];      // the current value of each column
  int color_val;         // column (1-5, 0 none) driving each display parameter
  int morph_val;
  int xoffset_val;
  int yoffset_val;
  int zoffset_val;
  int text_val;
  int textcolor_val;
  int linethickness_val;
  int autolimits;        // spread the template values from value_min to value_max
  double sizescale;      // last size factor given to the templates
};

// A View gadget showing values at many points at once, from messages or
// from the elements a wildcard path finds, with the same kind of template
// children as xvar. The gadget reads the value columns, the tables'
// entries and the template records in place.
struct xview_type : xpix_type {
  // value: the text the scripts see (a buffer of its own)
  varShape* shapes;      // one record per template child, owned here
  int nshapes;
  char* mode;            // not used
  char* viewmode;
  double value_min[5];   // per column, the value of the first template (autolimits)
  double value_max[5];   // per column, the value of the last template
  float* values[5];      // the value columns, max_ncoords entries each
  int color_val;         // column (1-5, 0 none) driving each display parameter
  int morph_val;
  int xoffset_val;
  int yoffset_val;
  int zoffset_val;
  int text_val;
  int textcolor_val;
  int linethickness_val;
  int autolimits;        // spread the template values between the limits
  double sizescale;      // last size factor given to the templates
  interpol_struct* xpts; // the points, one table entry each (world units)
  interpol_struct* ypts;
  interpol_struct* zpts;
  int ncoords;           // number of points
  int max_ncoords;       // room in the tables and the value columns
  int autoscale;         // 0 off, 2 widen the limits to the values, else fit them
  int undraw_by_blanking;  // not used
  char* path;            // wildcard path of the elements placed at the points
  char* relpath;         // the elements whose fields are shown, relative to path
  char* field;           // read into column 1; "msgin" / "msgout" read message slots
  char* field2;          // read into column 2
  char* msgpath;         // only messages from or to these elements
  char* msgtype;
  int msgslotno;
  char* valuemode;       // what a click hands the script: "path", "index" or "lookup"
  int allocated_pts;     // not used
  int viewflags;         // where the points and values come from
  ElementList* coord_elist;
  ElementList* value_elist;
  ElementList* msg_elist;
};

// ---- trees -----------------------------------------------------------------------------------
struct ElementList;
struct ZaHashTable;

// One node of a tree display, shared with the Tree gadget (which declares
// the same record; whichever header comes first defines it).
#ifndef ZA_XTREE_LEAF_TYPE
#define ZA_XTREE_LEAF_TYPE
struct xtree_leaf_type {
  float xpts, ypts, zpts;
  char* ptname;
  int shapeindex;
  int shapeflags;
  long fg;
  long textfg;
  void* elm;
};
#endif

// One message-arrow definition of an xtree: which nodes may be sources and
// destinations, which message type counts, the arrow colour and direction,
// and the commands a drag of one node onto another runs.
struct xtree_msgarrow_type {
  char* msgtype;       // message type of the destination's object type, or "all"
  char* msgdesttype;   // object type the destination must be (or derive from), or "all"
  char* msgsrc;        // "all", "select" or wildcard paths
  char* msgdest;
  char* msgfgstr;      // arrow colour; "none" draws no arrows
  int msgfg;           // its pixel
  int fliparrow;       // nonzero: arrows point from the destination to the source
  char* script;        // run on every matching drop
  char* script_add;    // run on a matching drop when the message does not exist
  char* script_drop;   // run on a matching drop when it does
};

// Elements (or object types) as the nodes of a Tree gadget, joined by the
// lines of the hierarchy and by arrows for the messages between them.
struct xtree_type : xpix_type {
  // value: 200 bytes: the clicked node's path for the scripts
  char** shapes;        // the Shape gadgets of the "shape" children (Widget), owned array
  char** shapevals;     // their value texts: the keys that choose a node's shape
  int nshapes;
  char* arrowmode;
  char* treemode;       // tree, treenotrunc, custom, grid, geometry, obj_grid, obj_custom
  char* namemode;       // "auto", or object type names whose nodes are labelled
  double sizescale;     // scale of the shapes' points
  xtree_leaf_type* ptlist;
  char* _ptnames;       // label pool
  char* _currptname;    // its first free byte
  int _ptnamesize;
  int ncoords;
  char* path;           // wildcard paths shown, or object type names in the obj modes
  char* iconfunc;
  char* treefg;
  char* msgpathmode;
  char* highlight1;
  char* highlight2;
  char* hlmode;
  char* orientation;
  ElementList* select_elist;
  ElementList* coord_elist;   // the shown elements, in node order
  ZaHashTable* coord_hash;    // element to node index
  int* fromlist;
  int* tolist;
  int* arrowflags;
  int nlist;
  int max_nlist;
  xtree_msgarrow_type* msgarrows;
  int nmsgtypes;
  int max_nmsgtypes;
};
