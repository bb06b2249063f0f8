// The widget-element library: element types that each wrap one widget of
// the widget set inside an xform. What the types share: their handlers, the
// record of which elements own their widgets, and the steps every CREATE and
// COPY takes to put a widget into the enclosing form.
#pragma once

#include <X11/Intrinsic.h>

#include "gui/widg/widg_struct.h"
#include "kernel/kernel.h"

struct KZconvert;

void DATA_widg();
void STARTUP_widg();
void LIBRARY_widg();

int XForm(Element* element, Action* action);
int XLabel(Element* element, Action* action);
int XButton(Element* element, Action* action);
int XToggle(Element* element, Action* action);
int XDialog(Element* element, Action* action);
int XText(Element* element, Action* action);
int Ximage(Element* element, Action* action);
int XFastPlot(Element* element, Action* action);

// xtextload "void": shows the words after the element, one a line, in an
// xtext's editor.
void do_xtextload(int argc, char** argv);
// Writes text to the file at path, replacing its content. Always 0.
int WriteTextFile(const char* path, const char* text);
// The xtext's editor as other libraries reach it, through the function
// registry under these names: nothing (or nullptr) for an element that is
// no xtext.
void XtextShowText(Element* element, const char* text);
char* XtextCurrentText(Element* element);

// ---- ownership -----------------------------------------------------------------------------
// The kernel's copy starts as a byte copy of its source, so a copy that was
// refused shares the source's widget and texts. Only an element whose own
// CREATE or COPY succeeded is recorded here, and only such an element frees
// anything at DELETE.
void WidgClaim(Element* element);
bool WidgOwns(Element* element);
// Forgets the element; whether it owned its widget and texts.
bool WidgDisown(Element* element);

// ---- shared steps -----------------------------------------------------------------------------
// A managed Framed named after the element inside the form, unmapped, whose
// child is of child_class and gets every resource of args the Framed does
// not know itself. The child; nullptr when no widget could be made.
Widget WidgMakeFramed(Element* element, Widget form, WidgetClass child_class, const Arg* args, Cardinal n);
// Maps the Framed around the element's widget and reads the geometry back.
void WidgMapAndMeasure(Element* element);
// CREATE of every widget element but the form: its Framed in the nearest
// form (the message when there is none), the callback when the type reports
// events, the owned fields' first values (init, when given), the creation
// options, the map and the geometry. 0 when no form encloses the element.
int WidgCreateInForm(Element* element, Action* action, WidgetClass child_class, const Arg* args, Cardinal n,
                     bool reports_events, const char* no_form_message, void (*init)(Element*) = nullptr);
// COPY of a widget element that can be copied: in the nearest form (the
// message when there is none), own(copy) makes the texts it shares with its
// source its own, and the copy gets a Framed of its own labelled with its
// name, which it owns from then on (its texts too, should no widget be
// made), the owned fields' values from table, the callback when the type
// reports events, the map and the geometry. 0 when no form encloses the
// copy or no widget could be made.
int WidgCopyInForm(Element* copy, WidgetClass child_class, void (*own)(Element*), const KZconvert* table, int rows,
                   bool reports_events);
// Destroys the Framed around a widget (with the widget inside it).
void WidgDestroyFramed(Widget widget);
// SET of a field the handler stores itself: the value goes into `field`
// (which owns its text: the old one is freed), and then to the widget
// through the table as if the script had set `name` to the stored copy.
void WidgStoreAndPush(Element* element, char** field, const char* name, const char* value, const KZconvert* table,
                      int rows);
// Replaces an owned text field by a copy of value (NULL stays NULL).
void WidgReplaceText(char** field, const char* value);
// The trace line of the handlers, at debug level 2 and above.
void WidgTrace(const char* handler, Element* element, Action* action);
