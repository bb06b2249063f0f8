// The xtext element: a multi-line text editor in a form. Its text lives in
// the widget: loaded from a file on the script search path, given directly,
// replaced by xtextload, written back to its file at save and written into
// dump files as an xtextload command that rebuilds it.
#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gui/widg/widg.h"
#include "gui/za.h"
#include "kernel/library.h"
#include "shell/script.h"
#include "shell/script_words.h"
#include "shell/shell.h"
#include "widgets/frame.h"
#include "widgets/label.h"
#include "widgets/text.h"
#include "widgets/zanto.h"

namespace {

const KZconvert kTextTable[] = {
    {"editable", "editable"},
    {"font", "font"},
};
constexpr int kTextRows = 2;

// initialtext is a buffer of this size whose last two bytes stay zero.
constexpr size_t kInitialSize = 500;
constexpr size_t kInitialKept = 498;

xtext_type* X(Element* e) { return static_cast<xtext_type*>(e); }
Widget W(xtext_type* t) { return reinterpret_cast<Widget>(t->widget); }

void KeepInitial(xtext_type* t, const char* text) {
  if (!t->initialtext || !text) return;
  std::strncpy(t->initialtext, text, kInitialKept);
}

void StartEmpty(Element* e) {
  X(e)->initialtext = static_cast<char*>(std::calloc(kInitialSize, 1));
  X(e)->filename = nullptr;
  X(e)->hiddentext = nullptr;
}

int Create(xtext_type* t, Action* action) {
  Arg args[4];
  XtSetArg(args[0], const_cast<String>(XtNeditable), False);
  XtSetArg(args[1], const_cast<String>(XtNtextHeight), 200);
  XtSetArg(args[2], XtNjustify, ZaJUSTIFY_LEFT);
  XtSetArg(args[3], const_cast<String>(XtNelevation), 2);
  return WidgCreateInForm(t, action, textWidgetClass, args, 4, true, "Xtext: At least one ancestor must be an xform",
                          StartEmpty);
}

// The whole file, read to its end.
bool ReadWhole(FILE* f, std::string* out) {
  out->clear();
  char buffer[8192];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->append(buffer, n);
  return !std::ferror(f);
}

// The field-value pairs in order; the first that loads or sets the text
// ends the action.
int Set(xtext_type* t, Action* action) {
  if (action->argc < 1 || !action->argv) return 0;
  for (int i = 0; i + 1 < action->argc; i += 2) {
    const char* field = action->argv[i];
    const char* value = action->argv[i + 1] ? action->argv[i + 1] : "";
    if (!std::strcmp(field, "filename")) {
      if (!*value) continue;
      char* name = CopyString(value);
      if (!name) {
        ZkError("%s", "Unable to allocate memory for text filename in text widget");
      } else {
        FreeString(t->filename);
        t->filename = name;
      }
      FILE* f = SearchForNonScript(value, "r");
      if (!f) {
        ZkError("%s", "Cannot open file for text widget");
        // The name is kept, as an assignment by the kernel would keep it.
        if (name) return 1;
        continue;
      }
      std::string text;
      ReadWhole(f, &text);
      std::fclose(f);
      if (W(t)) ZaSetTextValue(W(t), text.c_str(), 1);
      return 1;
    }
    if (!std::strcmp(field, "initialtext")) {
      KeepInitial(t, value);
      if (W(t)) ZaSetTextValue(W(t), value, 1);
      return 1;
    }
    kz_convert(t, kTextTable, kTextRows, action->argc - i, action->argv + i);
  }
  return 0;
}

// The widget's buffer as it is now. The widget replaces its buffer only
// inside an insertion, which it reports, so from its first report on this
// is the text it last reported.
const char* CurrentText(xtext_type* t) {
  if (!t->hiddentext || !W(t)) return nullptr;
  t->hiddentext = ZaGetTextValue(W(t));
  return t->hiddentext;
}

void WriteDump(xtext_type* t, FILE* f) {
  const char* text = CurrentText(t);
  if (!f || !text) return;
  // Each line a quoted word that the reader gives back as it was.
  std::fprintf(f, "xtextload %s \\\n", Pathname(t));
  WriteScriptLineWords(f, text);
}

int Delete(xtext_type* t) {
  if (!WidgDisown(t)) return 0;
  FreeString(t->filename);
  std::free(t->initialtext);
  t->filename = t->initialtext = nullptr;
  t->hiddentext = nullptr;  // the widget's buffer goes with the widget
  WidgDestroyFramed(W(t));
  t->widget = nullptr;
  return 0;
}

}  // namespace

int WriteTextFile(const char* path, const char* text) {
  FILE* f = path && *path ? std::fopen(path, "w") : nullptr;
  if (!f) {
    ZkError("%s", "Cannot open output file for text widget");
    return 0;
  }
  if (text) std::fputs(text, f);
  std::fclose(f);
  return 0;
}

void do_xtextload(int argc, char** argv) {
  const char* command = argc > 0 && argv && argv[0] ? argv[0] : "xtextload";
  if (argc < 3) {
    std::printf("usage: %s xtext_element line1 ...\n", command);
    return;
  }
  Element* e = GetElement(argv[1]);
  if (!e) {
    ReportError("could not find element %s\n", argv[1]);
    return;
  }
  if (!ElementIsA(e, "xtext")) {
    ReportError("%s is not an xtext_element\n", argv[1]);
    std::printf("usage: %s xtext_element line1 ...\n", command);
    return;
  }
  std::string text;
  for (int i = 2; i < argc; i++) {
    if (i > 2) text += '\n';
    text += argv[i] ? argv[i] : "";
  }
  if (Widget w = W(X(e))) ZaSetTextValue(w, text.c_str(), 1);
}

void XtextShowText(Element* element, const char* text) {
  if (!element || !ElementIsA(element, "xtext") || !text) return;
  if (Widget w = W(X(element))) ZaSetTextValue(w, text, 1);
}

char* XtextCurrentText(Element* element) {
  if (!element || !ElementIsA(element, "xtext")) return nullptr;
  Widget w = W(X(element));
  return w ? ZaGetTextValue(w) : nullptr;
}

int XText(Element* element, Action* action) {
  xtext_type* t = X(element);
  WidgTrace("XText", element, action);
  switch (action->type) {
    case CREATE:
      return Create(t, action);
    case SET:
      return Set(t, action);
    case KEYPRESS:
      // The event's text is the widget's buffer as it was reported.
      if (action->argc >= 1 && W(t)) t->hiddentext = ZaGetTextValue(W(t));
      return 0;
    case PROCESS:
      if (const char* text = CurrentText(t)) KeepInitial(t, text);
      return 0;
    case SAVE2:
      WriteTextFile(t->filename, W(t) ? ZaGetTextValue(W(t)) : nullptr);
      // The parameter file gets an empty record, so that restore stays
      // in step with the records after it.
      static const double kNone = 0;
      SaveDoubles(action, &kNone, 0);
      return 0;
    case DUMP:
      if (action->argc == 1 && action->argv && !std::strcmp(action->argv[0], "post"))
        WriteDump(t, static_cast<FILE*>(action->data));
      return 0;
    case DELETE:
      return Delete(t);
    case XUPDATE:
      if (action->argc >= 1) zk_convert(t, kTextTable, kTextRows, action->argc, action->argv);
      return 0;
    default:
      return 0;
  }
}
