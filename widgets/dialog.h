// The Dialog: a one-line input field with a label button, in a frame. A
// Return in the field reports as a button-1 press carrying the text.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>

extern WidgetClass dialogWidgetClass;

#ifndef XtNvalue
#define XtNvalue "value"
#endif

// Replaces the text of the input field.
void ZaSetDialogValue(Widget dialog, const char* text);
// Forwards what the label button and the input field report to the
// dialog's own callback list (client data: the dialog).
void ZaCallDialogCallbackFn(Widget w, XtPointer dialog, XtPointer record);
