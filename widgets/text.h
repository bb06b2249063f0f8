// The Text: a scrollable text of any number of lines, editable with control
// keys and the mouse when `editable` is set.
#pragma once

#include <X11/Intrinsic.h>

extern WidgetClass textWidgetClass;

#define XtNpoint "point"
#define XtNinitialText "initialText"
#define XtNeditable "editable"
#define XtNtextHeight "textHeight"

// The current text, owned by the widget: valid until the next edit or
// replacement.
char* ZaGetTextValue(Widget text);
// Replaces the whole text by a copy of text and answers the new buffer;
// multiline 1 draws it line by line. nullptr does nothing.
char* ZaSetTextValue(Widget text, const char* value, int multiline);
