// The widget-element library's loader: field tables and the element types
// that each wrap one widget of the widget set, all of them in the classes
// widget and output.
#include "gui/widg/widg.h"
#include "kernel/fields.h"
#include "kernel/library.h"
#include "kernel/startup.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "widg_info.h"

namespace {

// Each row ties a type name to its record and its one handler, then lists classes, actions,
// messages, described fields and a help text. The actions carry no function of their own here, so
// the handler's switch decides what each one does: xbutton lists COPY, but XButton has no case for
// it and its default branch answers. A message number must agree with the handler's constant:
// xdialog's INPUT is 0 with one slot, value, and XDialog reads slot 0 of messages of type 0. The
// widget fields are declared char* but hold cast widget pointers, not text.
const ObjectRow kWidgetObjects[] = {
    {OBJECT_ROW("xform", xform_type, XForm),
     {"widget", "output"},
     {{"PROCESS"}, {"RESET"}, {"CREATE"}, {"SET"}, {"COPY"}, {"SHOW"}, {"DELETE"}, {"XUPDATE"}},
     {},
     {{"nested", FIELD_READONLY, "Flag to indicate nested/toplevel form"},
      {"widget", FIELD_HIDDEN, "Pointer to widget for form"},
      {"shell", FIELD_HIDDEN, "Pointer to widget for shell"},
      {"outerframe", FIELD_HIDDEN, "Pointer to widget for outer frame"},
      {"middleframe", FIELD_HIDDEN, "Pointer to widget for middle frame"},
      {"innerframe", FIELD_HIDDEN, "Pointer to widget for inner frame"},
      {"label_w", FIELD_HIDDEN, "Pointer to widget for optional label"}},
     "Containing window for other graphical interface objects\n"},
    {OBJECT_ROW("xlabel", xlabel_type, XLabel),
     {"widget", "output"},
     {{"PROCESS"}, {"RESET"}, {"CREATE"}, {"SET"}, {"COPY"}, {"DELETE"}, {"XUPDATE"}},
     {},
     {{"widget", FIELD_HIDDEN, "Pointer to widget for label"}},
     "Static display for a text string\n"},
    {OBJECT_ROW("xbutton", xbutton_type, XButton),
     {"widget", "output"},
     {{"PROCESS"},
      {"RESET"},
      {"CREATE"},
      {"SET"},
      {"COPY"},
      {"DELETE"},
      {"XUPDATE"},
      {"B1DOWN"},
      {"B2DOWN"},
      {"B3DOWN"},
      {"ZACOMMAND"},
      {"ANYBDOWN"}},
     {},
     {{"widget", FIELD_HIDDEN, "Pointer to widget for button"}},
     "executes script actions from button presses\n"},
    {OBJECT_ROW("xtoggle", xtoggle_type, XToggle),
     {"widget", "output"},
     {{"PROCESS"},
      {"RESET"},
      {"CREATE"},
      {"SET"},
      {"COPY"},
      {"DELETE"},
      {"XUPDATE"},
      {"B1DOWN"},
      {"B2DOWN"},
      {"B3DOWN"},
      {"ZACOMMAND"},
      {"ANYBDOWN"},
      {"B1UP"},
      {"B2UP"},
      {"B3UP"},
      {"ANYBUP"}},
     {},
     {{"widget", FIELD_HIDDEN, "Pointer to widget for toggle"}},
     "maintains toggle state and executes script actions from toggle presses\n"},
    {OBJECT_ROW("xdialog", xdialog_type, XDialog),
     {"widget", "output"},
     {{"PROCESS"},
      {"RESET"},
      {"CREATE"},
      {"SET"},
      {"COPY"},
      {"DELETE"},
      {"XUPDATE"},
      {"B1DOWN"},
      {"B2DOWN"},
      {"B3DOWN"},
      {"ZACOMMAND"},
      {"KEYPRESS"},
      {"ANYBDOWN"}},
     {{"INPUT", 0, {"value"}}},
     {{"widget", FIELD_HIDDEN, "Pointer to widget for dialog"}},
     "executes script actions from dialog events\n"},
    {OBJECT_ROW("xtext", xtext_type, XText),
     {"widget", "output"},
     {{"PROCESS"},
      {"RESET"},
      {"CREATE"},
      {"SET"},
      {"COPY"},
      {"DELETE"},
      {"ZACOMMAND"},
      {"KEYPRESS"},
      {"XUPDATE"},
      {"SAVE2"},
      {"B1DOWN"},
      {"B2DOWN"},
      {"B3DOWN"},
      {"ANYBDOWN"},
      {"DUMP"}},
     {},
     {{"hiddentext", FIELD_HIDDEN, "internal field with text pointer"},
      {"widget", FIELD_HIDDEN, "Pointer to widget for text"}},
     "opens a text editing widget\n"},
};

// The rows after the text editor: xtextload is registered right after it.
const ObjectRow kPictureObjects[] = {
    {OBJECT_ROW("ximage", ximage_type, Ximage),
     {"widget", "output"},
     {{"PROCESS"},
      {"RESET"},
      {"CREATE"},
      {"SET"},
      {"COPY"},
      {"DELETE"},
      {"ZACOMMAND"},
      {"B1DOWN"},
      {"B2DOWN"},
      {"B3DOWN"},
      {"ANYBDOWN"},
      {"XUPDATE"},
      {"SAVE2"}},
     {},
     {{"widget", FIELD_HIDDEN, "Pointer to widget for image"}},
     "Displays a gif file\n"},
};

}  // namespace

// The calls run in registration order: the types up to xtext, then the script command, then
// ximage. A new type goes into the table that matches the place it should take in that order.
void STARTUP_widg() {
  RegisterObjectTable(kWidgetObjects);
  AddFunc("xtextload", do_xtextload, "void");
  // The same function is entered twice, as the command xtextload and under its C name. The names
  // are plain strings, so renaming the function in C++ changes neither, and the compiler will not
  // point out a string left behind.
  HashFunc("do_xtextload", do_xtextload, "void");
  // The kinetics text object reaches the editor through these.
  HashFunc("XtextShowText", XtextShowText, "void");
  // The last argument gives the return type as text, written by hand: char* here because this
  // function returns the editor's text, void for the one above, which returns nothing. Change it
  // together with the function's declaration, since nothing ties the two at compile time.
  HashFunc("XtextCurrentText", XtextCurrentText, "char*");
  RegisterObjectTable(kPictureObjects);
}

// DATA_widg comes before STARTUP_widg, so the library's data is set up before the types are
// registered.
void LIBRARY_widg() {
  LibraryHeader("widg", LibraryDate());
  DATA_widg();
  STARTUP_widg();
}
