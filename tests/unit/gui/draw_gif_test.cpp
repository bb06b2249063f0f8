// The xgif element on a virtual X server, in an xcoredraw whose draw widget
// is made 200 x 200 pixels with the range 0..1: the position (0.5, 0.5)
// projects to (100, 100), so a 64 x 32 picture is drawn with its top-left
// corner at (100 - 32, 100 - 16) = (68, 84). The window's pixels there are the
// fixture's own colours, (r << 16) | (g << 8) | b. A missing file and a
// file cut short leave the element without a picture and say why (the
// loader's "File not found", giflib's text); the program goes on.
#include "tests/unit/gui/za_fixture.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "tests/unit/widgets/gif_fixtures.h"
#include "tests/unit/widgets/xinput.h"
#include "widgets/gifP.h"
#include "widgets/zanto.h"

namespace {

using giftest::GifSpec;
using xtest::InChild;

int& x_errors = zatest::XErrors();

using zatest::Do;

Widget W(const char* path) { return zatest::ElementWidget(path); }

// 64 x 32 through a palette in which every index is its own colour.
GifSpec Picture() {
  GifSpec s;
  s.screen_w = s.w = 64;
  s.screen_h = s.h = 32;
  for (int i = 0; i < 256; i++) s.global.push_back({i, 255 - i, (i * 5) % 256});
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 64; x++) s.indices.push_back(static_cast<uint8_t>(x + 64 * (y % 4)));
  return s;
}
unsigned long PictureAt(int x, int y) {
  int i = x + 64 * (y % 4);
  return static_cast<unsigned long>(i) << 16 | static_cast<unsigned long>(255 - i) << 8 |
         static_cast<unsigned long>((i * 5) % 256);
}

// Window pixels that differ from want(x, y).
int Mismatches(Widget draw, const std::function<unsigned long(int, int)>& want) {
  xinput::Pump();
  XSync(XtDisplay(draw), False);
  XImage* got = XGetImage(XtDisplay(draw), XtWindow(draw), 0, 0, draw->core.width, draw->core.height, AllPlanes,
                          ZPixmap);
  if (got == nullptr) return -1;
  int bad = 0;
  for (int y = 0; y < draw->core.height; y++)
    for (int x = 0; x < draw->core.width; x++) bad += XGetPixel(got, x, y) != want(x, y);
  XDestroyImage(got);
  return bad;
}

struct DrawGif : xtest::OnXvfb {};

TEST_F(DrawGif, PictureOnItsPositionAndBadFilesGoOn) {
  InChild(server.display(), [] {
    zatest::StartChild("xgif", zatest::kCountXErrors);
    XCHECK(giftest::WriteGif("small.gif", Picture()));
    std::vector<unsigned char> bytes = giftest::ReadBytes("small.gif");
    giftest::WriteBytes("cut.gif", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 40));
    xtest::WriteFile("text.gif", "not a picture\n");

    Do({"create", "xform", "/f", "[0,0,400,400]"});
    Do({"create", "xcoredraw", "/f/d"});
    Do({"xshow", "/f"});
    xinput::Pump();
    Widget d = W("/f/d");
    XCHECK(d != nullptr);
    if (!d) return;
    XtResizeWidget(d, 200, 200, 0);
    xinput::Pump();
    unsigned long bg = d->core.background_pixel;
    auto background = [bg](int, int) { return bg; };
    auto placed = [bg](int x, int y) {
      if (x < 68 || x >= 68 + 64 || y < 84 || y >= 84 + 32) return bg;
      return PictureAt(x - 68, y - 84);
    };

    Do({"create", "xgif", "/f/d/g", "-tx", "0.5", "-ty", "0.5", "-filename", "small.gif"});
    auto* g = reinterpret_cast<xgif_type*>(GetElement("/f/d/g"));
    XCHECK(g != nullptr);
    if (!g) return;
    XCHECK_EQ(std::string(g->format), "gif");
    XCHECK_EQ(std::string(g->filename), "small.gif");
    Widget gadget = W("/f/d/g");
    GifPart& part = reinterpret_cast<GifObject>(gadget)->gif;
    XCHECK(part.image != nullptr);
    XCHECK(part.filename != g->filename);  // the gadget keeps a copy of its own
    XCHECK_EQ(part.wx, 64);
    XCHECK_EQ(part.wy, 32);
    XCHECK_EQ(Mismatches(d, placed), 0);
    // The same name again reads nothing new.
    XImage* image = part.image;
    Do({"setfield", "/f/d/g", "filename", "small.gif"});
    XCHECK(part.image == image);

    // A missing file, a file cut short and a file that is no GIF: no
    // picture, a message, and the element still answers.
    std::string before = xtest::Captured("xgif", ".err");
    Do({"setfield", "/f/d/g", "filename", "missing.gif"});
    XCHECK(part.image == nullptr);
    std::string err = xtest::Captured("xgif", ".err").substr(before.size());
    XCHECK_EQ(err, "xgifload: File not found\n");
    XCHECK_EQ(Mismatches(d, background), 0);
    for (const char* bad : {"cut.gif", "text.gif"}) {
      before = xtest::Captured("xgif", ".err");
      Do({"setfield", "/f/d/g", "filename", bad});
      XCHECK(part.image == nullptr);
      err = xtest::Captured("xgif", ".err").substr(before.size());
      XCHECK(err.rfind("xgifload: ", 0) == 0);
      XCHECK(err.size() > std::string("xgifload: \n").size());
    }
    Do({"setfield", "/f/d/g", "filename", "small.gif"});
    XCHECK(part.image != nullptr);
    XCHECK_EQ(Mismatches(d, placed), 0);

    // Not copied: the refused copy leaves the source's gadget and name.
    Do({"copy", "/f/d/g", "/f/d/g2"});
    ElementReaper();
    XCHECK(GetElement("/f/d/g2") == nullptr);
    XCHECK(W("/f/d/g") == gadget);
    XCHECK_EQ(std::string(g->filename), "small.gif");
    Do({"setfield", "/f/d/g", "srcx", "10"});
    XCHECK_EQ(part.srcx, 10);
    Do({"delete", "/f/d/g"});
    ElementReaper();
    XCHECK_EQ(Mismatches(d, background), 0);
    XCHECK_EQ(x_errors, 0);
  });
}

}  // namespace
