// The ximage element: a GIF picture in a form. The widget loads the file
// whenever its name changes; the element runs no script.
#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <cstring>

#include "gui/widg/widg.h"
#include "gui/za.h"
#include "kernel/owned_text.h"
#include "kernel/library.h"
#include "shell/shell.h"
#include "widgets/frame.h"
#include "widgets/image.h"
#include "widgets/zanto.h"

namespace {

const KZconvert kImageTable[] = {
    {"filename", "filename"}, {"srcx", "srcx"}, {"srcy", "srcy"}, {"dstx", "dstx"}, {"dsty", "dsty"},
};
constexpr int kImageRows = 5;

ximage_type* I(Element* e) { return static_cast<ximage_type*>(e); }

void StartGif(Element* e) { PutOwnedText(&I(e)->format, "gif"); }

int Create(ximage_type* im, Action* action) {
  Arg args[1];
  XtSetArg(args[0], const_cast<String>(XtNelevation), 2);
  return WidgCreateInForm(im, action, imageWidgetClass, args, 1, true,
                          "Ximage: At least one ancestor must be an xform", StartGif);
}

int Set(ximage_type* im, Action* action) {
  if (action->argc < 1 || !action->argv) return 0;
  if (action->argc == 2 && !std::strcmp(action->argv[0], "filename")) {
    WidgStoreAndPush(im, &im->filename, "filename", action->argv[1], kImageTable, kImageRows);
    return 1;
  }
  kz_convert(im, kImageTable, kImageRows, action->argc, action->argv);
  return 0;
}

int Delete(ximage_type* im) {
  if (!WidgDisown(im)) return 0;
  FreeString(im->filename);
  FreeString(im->format);
  im->filename = im->format = nullptr;
  WidgDestroyFramed(reinterpret_cast<Widget>(im->widget));
  im->widget = nullptr;
  return 0;
}

}  // namespace

int Ximage(Element* element, Action* action) {
  ximage_type* im = I(element);
  WidgTrace("XImage", element, action);
  switch (action->type) {
    case CREATE:
      return Create(im, action);
    case SET:
      return Set(im, action);
    case DELETE:
      return Delete(im);
    case XUPDATE:
      if (action->argc >= 1) zk_convert(im, kImageTable, kImageRows, action->argc, action->argv);
      return 0;
    case SAVE2: {
      // An empty record keeps restore in step with the records after it.
      static const double kNone = 0;
      SaveDoubles(action, &kNone, 0);
      return 0;
    }
    default:
      // Presses, PROCESS, RESET, ZACOMMAND; COPY's 0 refuses the copy.
      return 0;
  }
}
