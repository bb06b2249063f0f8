// Typed resource setting (values given as text are converted to each
// resource's own type, form constraints included) and argument-list helpers.
#pragma once

#include <X11/IntrinsicP.h>  // the typed-argument records

// name/value pairs, XtVaTypedArg entries and XtVaNestedList entries, ended
// by nullptr; entries that cannot be converted are dropped with a warning.
void ZaXtVaSetValues(Widget w, ...);
int _ZaXtTypedArgToArg(Widget w, XtTypedArg* typed, Arg* out, XtResourceList resources, Cardinal count);
int _ZaXtNestedArgtoArg(Widget w, XtTypedArgList list, Arg* out, XtResourceList resources, Cardinal count);
// The class's resources, then its Constraint parent's constraint resources;
// the caller frees the list with XtFree.
void GetResources(Widget w, XtResourceList* list, Cardinal* count);
void ZaCopyArgListOverride(Arg* dst, Cardinal* dst_count, const Arg* src, Cardinal src_count);
void ZaCopyUnknownArgs(Widget w, Arg* dst, Cardinal* dst_count, const Arg* src, Cardinal src_count);
void ZaCopyPrefixArgs(Arg* dst, Cardinal* dst_count, const Arg* src, Cardinal src_count, const char* prefix);
// Latin-1 lower case; dst holds the whole text.
void ZaLowerName(char* dst, const char* src);
Boolean ZaSubclassIsSubclass(WidgetClass wc, WidgetClass superclass);
// A colour name (not a scale index) as a pixel of the widget's colormap; 0 on failure.
Pixel ZaPixelFromString(Widget w, const char* name);
