// The interface library: what every graphical element type (the widget
// elements and the draw elements) shares. Element fields travel to and from
// the resources of the element's widget or gadget through a table of
// (field, resource) rows; widget events become the interface actions below,
// which run the commands of the element's script; the commands show, hide,
// redraw and plot into element windows.
//
// Every graphical element keeps its widget (or gadget) in its `widget` field;
// an `xform` also has `shell` and `nested`. The routines here reach those
// fields by name, so that they serve every element type of both libraries.
#pragma once

#include <X11/Intrinsic.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kernel/kernel.h"

// ---- interface actions ------------------------------------------------------------------
enum : int {
  B1DOWN = 1000001,
  B2DOWN = 1000002,
  B3DOWN = 1000003,
  ANYBDOWN = 1000004,
  B1UP = 1000005,
  B2UP = 1000006,
  B3UP = 1000007,
  ANYBUP = 1000008,
  B1DOUBLE = 1000009,
  B2DOUBLE = 1000010,
  B3DOUBLE = 1000011,
  ANYBDOUBLE = 1000012,
  NOBMOVE = 1000013,
  B1MOVE = 1000014,
  B2MOVE = 1000015,
  B3MOVE = 1000016,
  ANYBMOVE = 1000017,
  NOBENTER = 1000018,
  B1ENTER = 1000018,  // an enter without a button reaches scripts as B1ENTER
  B2ENTER = 1000020,
  B3ENTER = 1000021,
  ANYBENTER = 1000022,
  NOBLEAVE = 1000023,
  B1LEAVE = 1000024,
  B2LEAVE = 1000025,
  B3LEAVE = 1000026,
  ANYBLEAVE = 1000027,
  KEYPRESS = 1000028,
  UPDATEFIELDS = 1000029,
  XUPDATE = 1000029,
  ZADRAG = 1000030,
  ZADROP = 1000031,
  ZAWASDROPPED = 1000032,
  ZACOMMAND = 1000033,
};

// ---- start-up --------------------------------------------------------------------------------
void DATA_za();
void STARTUP_za();
// X start-up (unless -nox) and the interface actions.
void xinit();

// ---- field and resource conversion --------------------------------------------------------
struct KZconvert {
  const char* field;     // element field as scripts name it
  const char* resource;  // resource of the element's widget or gadget
};

// SET: "field value" pairs, and a "[x,y,w,h]" geometry among them, pushed to
// the widget. The number of words the geometry took (0 without one).
int kz_convert(Element* element, const KZconvert* table, int rows, int argc, char** argv);
// Every row whose field holds a value, pushed once per row.
void kz_convert_all(Element* element, const KZconvert* table, int rows);
// XUPDATE: the resources argv[0] names read back into the fields.
void zk_convert(Element* element, const KZconvert* table, int rows, int argc, char** argv);
// The geometry, border and colour names; 1 when one was applied.
int zaSpecialSetArg(Widget widget, const char* name, const char* value);
// A top-level form's geometry text in pixels, clamped to [min, max].
int zaConvertGeom(const char* text, int min, int max, int fallback);
// Cuts *cursor at the first terminator; *out a fresh copy of the piece
// (strsave: free it with FreeString). 0, with a message, when there is none.
int parseTo(char terminator, char** cursor, char** out);
// The CREATE options after the object type and the element name.
void zaParseCreateArgs(Element* element, int argc, char** argv);
// The widget's real geometry into xgeom .. hgeom.
void zaGetGeom(Element* element);
void zamemzero(void* buffer, long n);

// ---- events and element scripts --------------------------------------------------------------
// The X Toolkit callback of every widget and gadget: client data the element,
// call data the ZaEventInfo.
void zaCallbackFn(Widget widget, XtPointer element, XtPointer event);
// Runs the commands of the script tagged for the action; value is the text
// <v> stands for. Every word reaches its command as one argument: event
// values are never parsed again, nor passed to the system shell.
void zaExecuteFunction(Element* element, Action* action, const char* script, const char* value);
// Cuts the next ';'-separated command of a writable text into words (the
// first cut at its '.' suffix); the whole first word, suffix included, goes
// to first_word. The text after the command, or NULL after the last one.
char* zaFindNextScript(char* text, std::vector<char*>* words, std::string* first_word);
void do_callfunc(int argc, char** argv);  // callfunc "void"
void zaParseScriptArg(Element* element, const char* field, const char* text);

// A table keyed by pointers (for the cell and tree displays).
struct ZaHashEntry {
  intptr_t key;    // 0: an empty slot
  intptr_t value;  // the owner's index
};
struct ZaHashTable {
  long size;
  ZaHashEntry* slots;  // size entries, zeroed by the owner
};
long za_hash_function(intptr_t key, const ZaHashTable* table);
// A walk from the home slot goes on at slot 0 after the last one, so a
// key finds room anywhere in the table; NULL only when the table is full.
ZaHashEntry* za_hash_find(intptr_t key, ZaHashTable* table);
ZaHashEntry* za_hash_enter(const ZaHashEntry* entry, ZaHashTable* table);

// ---- routines for element types ---------------------------------------------------------------
Widget zaFindParentForm(Element* element);
int zaIsNestedForm(Element* element);
int zaIsNestedOptionSet(Element* element);
Widget zaFindParentDraw(Element* element);
void zaUpdateParentDraw(Element* element);
void zaRedraw(Element* element);
// The element's widget name: name, or name[index]; "default" for none. The
// text lives until the next call.
char* zaFullName(Element* element);
// "cell overlay" for the plots of xsimplot; lives until the next call.
char* zaSimplotName(int cell, int overlay);
struct Absff_Diskio_Interface;
struct Absff_Variable_Interface;
// Releases what xsimplot opened: the time variable, the data column, the file.
// One column of a data file as (time, value + offset) texts, every skip-th
// value; 0 when the file or the column cannot be read (after the report).
int zaSimplotReadColumn(const char* path, int cell, int skip, float offset,
                        const std::function<void(const char*, const char*)>& add);
void zaCleanUp_SimplotDiskioInterfaces(Absff_Diskio_Interface* file, Absff_Variable_Interface* time,
                                       Absff_Variable_Interface* data);

// The element's `widget` field (its widget or gadget); nullptr when it has none.
Widget zaElementWidget(Element* element);
// Whether the element is a window of its own (an xform that is not a nested form).
int zaIsTopLevelForm(Element* element);
// The kernel's move check: refuses (with the error report) a move that would
// take a widget or gadget away from the form or draw whose window it is
// drawn in; its window may be moved, and within one window anything may.
int zaMoveCheck(Element* source, Element* newparent);

// ---- commands ------------------------------------------------------------------------------------
void xinit_defunct(int argc, char** argv);  // xinit "void"
void zaraise(int argc, char** argv);        // xraise "void"
void zalower(int argc, char** argv);        // xlower "void"
void zashow_on_top(int argc, char** argv);  // xshow, xshowontop "void"
void zashow(int argc, char** argv);         // xmap "void"
void zahide(int argc, char** argv);         // xhide "void"
void zaupdate(int argc, char** argv);       // xupdate "void"
void zacolorscale(int argc, char** argv);   // xcolorscale "void"
void zaps(int argc, char** argv);           // xps, setpostscript "void"
void zaflushevents(int argc, char** argv);  // xflushevents "void"
int zagetstat(int argc, char** argv);       // xgetstat "int"
void zasimplot(int argc, char** argv);      // xsimplot "void"

// The draw library's routines that xsimplot uses, found in the function
// registry under these names (the draw library enters them):
//   Element* zaAcquireOverlay(Element* graph);
//   void zaAddPtsToPlot(Element* plot, char* x, char* y);
using ZaAcquireOverlayFunc = Element* (*)(Element*);
using ZaAddPtsToPlotFunc = void (*)(Element*, char*, char*);
// The file layer's routines, entered by the diskio library (their
// declarations beside its file layer say what they do):
//   int Absff_ReadColumn(const char* path, int cell, int skip, float offset, add);
//   void Absff_ReleaseColumn(file, time, data);
using AbsffReadColumnFunc = int (*)(const char*, int, int, float, const std::function<void(const char*, const char*)>&);
using AbsffReleaseColumnFunc = void (*)(Absff_Diskio_Interface*, Absff_Variable_Interface*, Absff_Variable_Interface*);
