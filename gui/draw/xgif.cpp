// xgif: a Gif gadget in the nearest draw element above, showing the picture
// file its filename names. The picture is read whenever the name changes; a
// file that cannot be read leaves the gadget without a picture (the loader
// says why) and everything else goes on.
#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>

#include <cstring>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "gui/za.h"
#include "kernel/owned_text.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "shell/debug.h"
#include "shell/shell.h"
#include "widgets/coredraw.h"
#include "widgets/gif.h"
#include "widgets/pix.h"
#include "widgets/resources.h"

namespace {

const KZconvert kGifRows[] = {
    {"tx", XtNpixX},     {"ty", XtNpixY}, {"tz", XtNpixZ}, {"filename", XtNfilename},
    {"srcx", XtNsrcx},   {"srcy", XtNsrcy}, {"dstx", XtNdstx}, {"dsty", XtNdsty},
};
constexpr int kGifRowCount = static_cast<int>(sizeof kGifRows / sizeof kGifRows[0]);

Widget GadgetOf(const xgif_type* g) { return reinterpret_cast<Widget>(g->widget); }

// A new name: the element keeps its own copy and hands that to the gadget,
// which reads the picture when the text differs from the one it shows.
void SetFilename(xgif_type* g, const char* name) {
  char* old = g->filename;
  g->filename = nullptr;
  DirectSetElement(g, "filename", name ? name : "");
  if (g->filename) {
    char field[] = "filename";
    char* words[] = {field, g->filename, nullptr};
    kz_convert(g, kGifRows, kGifRowCount, 2, words);
  }
  // The gadget holds a copy of its own, so the old text can go now.
  FreeString(old);
}

void DeleteGif(xgif_type* g) {
  if (!zaDrawDisown(g)) {
    // A refused copy: the gadget and the texts are its source's.
    g->widget = nullptr;
    g->filename = g->format = nullptr;
    return;
  }
  FreeString(g->filename);
  FreeString(g->format);
  g->filename = g->format = nullptr;
  if (Widget w = GadgetOf(g)) {
    Widget draw = XtParent(w);
    XtDestroyWidget(w);
    ZaDrawForceExpose(draw);
  }
  g->widget = nullptr;
}

}  // namespace

int XGif(Element* element, Action* action) {
  xgif_type* g = static_cast<xgif_type*>(element);
  if (debug > 1) ActionHeader("XGif", element, action);
  switch (action->type) {
    case PROCESS:
    case INIT:
    case RESET:
      return 0;
    case SET:
      if (action->argc == 2 && std::strcmp(action->argv[0], "filename") == 0) {
        SetFilename(g, action->argv[1]);
        return 1;
      }
      return zaSetPixFields(element, action, kGifRows, kGifRowCount);
    case CREATE:
      if (!zaMakePixGadget(element, action->argv[1], gifObjectClass, &g->widget)) return 0;
      PutOwnedText(&g->format, "gif");
      zaParseCreateArgs(element, action->argc - 2, action->argv + 2);
      return 1;
    case COPY:
      // Not copied: the copy, which still holds this element's gadget and
      // texts, is removed again without touching them.
      if (auto* copy = static_cast<xgif_type*>(action->data)) {
        copy->widget = nullptr;
        copy->filename = copy->format = nullptr;
      }
      return 0;
    case DELETE:
      DeleteGif(g);
      return 0;
    case XUPDATE:
      if (action->argc >= 1) zk_convert(element, kGifRows, kGifRowCount, action->argc, action->argv);
      return 0;
    default:
      zaExecuteFunction(element, action, g->script, g->value);
      return 0;
  }
}
