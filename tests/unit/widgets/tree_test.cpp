// The Tree gadget, its layouts and its label pool. Layout expectations by
// hand from the rules: children are visited in the reverse of their list
// order, one column per leaf, an empty column between trees, a grid of
// columns of floor(sqrt(n - 0.5)) + 1. Pixels: a draw of 200 x 200 over
// 0..1 maps world (x, y) to (200 x, 200 (1 - y)); node shapes are given in
// pixel coordinates (pc), so their points are exact pixel offsets.
#include "tests/unit/widgets/xserver.h"  // gtest before the X headers: X defines None

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/widgets/templateshape.h"
#include "tests/unit/widgets/xinput.h"
#include "widgets/coredrawP.h"
#include "widgets/resources.h"
#include "widgets/treeP.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using xtest::XServer;

constexpr unsigned long kSteelBlue = 0xb0c4de;

std::vector<xtree_leaf_type> Nodes(int n) {
  std::vector<xtree_leaf_type> v(static_cast<size_t>(n));
  for (auto& node : v) node = {0, 0, 0, nullptr, 0, 0, -1, -1, nullptr};
  return v;
}

TEST(TreeLayout, ParentWithThreeChildren) {
  auto nodes = Nodes(4);
  int parent[] = {-1, 0, 0, 0};
  ZaTreeLinks links;
  ZaTreeLayout(nodes.data(), 4, parent, "up", &links);
  ASSERT_EQ(links.from.size(), 3u);
  // The last listed child comes first: code 0; the others get ~3.
  int to[] = {3, 2, 1}, code[] = {0, ~3, ~3};
  for (size_t k = 0; k < 3; k++) {
    EXPECT_EQ(links.from[k], 0);
    EXPECT_EQ(links.to[k], to[k]);
    EXPECT_EQ(links.codes[k], code[k]);
  }
  EXPECT_EQ(nodes[0].xpts, 0);
  EXPECT_EQ(nodes[0].ypts, 0);
  EXPECT_EQ(nodes[3].xpts, 0);
  EXPECT_EQ(nodes[2].xpts, 1);
  EXPECT_EQ(nodes[1].xpts, 2);
  EXPECT_EQ(nodes[1].ypts, 1);
  // Left: depth to negative x, the column to y; down: depth to negative y.
  ZaTreeLayout(nodes.data(), 4, parent, "left", nullptr);
  EXPECT_EQ(nodes[1].xpts, -1);
  EXPECT_EQ(nodes[1].ypts, 2);
  EXPECT_EQ(nodes[0].xpts, 0);
  ZaTreeLayout(nodes.data(), 4, parent, "down", nullptr);
  EXPECT_EQ(nodes[1].ypts, -1);
  EXPECT_EQ(nodes[1].xpts, 2);
  ZaTreeLayout(nodes.data(), 4, parent, "right", nullptr);
  EXPECT_EQ(nodes[1].xpts, 1);
}

TEST(TreeLayout, SeparateRootsAndTruncation) {
  // Two single roots: the later listed first, an empty column between.
  auto two = Nodes(2);
  int none[] = {-1, -1};
  ZaTreeLayout(two.data(), 2, none, "up", nullptr);
  EXPECT_EQ(two[1].xpts, 0);
  EXPECT_EQ(two[0].xpts, 2);
  // A truncated parent of two children beside a single root (listed last,
  // so placed first): the parent takes one column, its children none, and
  // no connections are made.
  auto nodes = Nodes(4);
  int parent[] = {-1, 0, 0, -1};
  nodes[0].shapeflags = ZaTREE_TRUNCATED;
  ZaTreeLinks links;
  ZaTreeLayout(nodes.data(), 4, parent, "up", &links);
  EXPECT_TRUE(links.from.empty());
  EXPECT_EQ(nodes[3].xpts, 0);
  EXPECT_EQ(nodes[0].xpts, 2);
  EXPECT_TRUE(nodes[1].shapeflags & ZaTREE_HIDDEN);
  EXPECT_TRUE(nodes[2].shapeflags & ZaTREE_HIDDEN);
  EXPECT_TRUE(nodes[0].shapeflags & ZaTREE_TRUNCATED);
  // A single root after it would stand at column 4.
  auto five = Nodes(5);
  int parent5[] = {-1, -1, 1, 1, -1};
  five[1].shapeflags = ZaTREE_TRUNCATED;
  ZaTreeLayout(five.data(), 5, parent5, "up", nullptr);
  EXPECT_EQ(five[4].xpts, 0);
  EXPECT_EQ(five[1].xpts, 2);
  EXPECT_EQ(five[0].xpts, 4);
  // Expanded again: the children show and are joined.
  nodes[0].shapeflags = 0;
  ZaTreeLinks again;
  ZaTreeLayout(nodes.data(), 4, parent, "up", &again);
  EXPECT_EQ(again.from.size(), 2u);
  EXPECT_FALSE(nodes[1].shapeflags & ZaTREE_HIDDEN);
  EXPECT_EQ(nodes[2].xpts, 2);
  EXPECT_EQ(nodes[1].xpts, 3);
  // A leaf cannot stay truncated.
  auto leaf = Nodes(1);
  leaf[0].shapeflags = ZaTREE_TRUNCATED;
  ZaTreeLayout(leaf.data(), 1, none, "up", nullptr);
  EXPECT_EQ(leaf[0].shapeflags, 0);
}

TEST(TreeLayout, Grids) {
  // Column counts per grid: 4 nodes 2 + 2, 5 nodes 3 + 2, 10 nodes 4 + 4 + 2.
  struct Case {
    int n;
    std::vector<int> per_column;
  } cases[] = {{4, {2, 2}}, {5, {3, 2}}, {10, {4, 4, 2}}, {1, {1}}};
  for (const Case& c : cases) {
    auto nodes = Nodes(c.n);
    ZaTreeGridLayout(nodes.data(), c.n, "up");
    std::vector<int> count;
    for (auto& node : nodes) {
      size_t x = static_cast<size_t>(node.xpts);
      if (count.size() <= x) count.resize(x + 1, 0);
      EXPECT_EQ(node.ypts, count[x]) << "n " << c.n;
      count[x]++;
    }
    EXPECT_EQ(count, c.per_column) << "n " << c.n;
  }
  auto nodes = Nodes(5);
  ZaTreeGridLayout(nodes.data(), 5, "m2");
  EXPECT_EQ(nodes[3].xpts, 1);
  EXPECT_EQ(nodes[3].ypts, 1);
  ZaTreeGridLayout(nodes.data(), 5, "s");
  EXPECT_EQ(nodes[2].xpts, 2);
  EXPECT_EQ(nodes[2].ypts, -0.25f);
  EXPECT_EQ(nodes[3].ypts, 0.25f);
  ZaTreeGridLayout(nodes.data(), 5, "L");  // rows of 3, odd places half up
  EXPECT_EQ(nodes[4].xpts, 1);
  EXPECT_EQ(nodes[4].ypts, 1.25f);
  ZaTreeGridLayout(nodes.data(), 5, "d");
  EXPECT_EQ(nodes[4].xpts, 0);
  EXPECT_EQ(nodes[4].ypts, 4);
  nodes[0].xpts = 7;
  ZaTreeGridLayout(nodes.data(), 5, "m0");  // no rows: nothing placed
  ZaTreeGridLayout(nodes.data(), 5, "q");
  EXPECT_EQ(nodes[0].xpts, 7);
}

TEST(TreeLabels, NamesStayValidWhenThePoolGrows) {
  auto nodes = Nodes(40);
  ZaTreeLabels pool;
  pool.Restart(8 * 40);
  std::vector<size_t> at;
  for (int i = 0; i < 40; i++) at.push_back(pool.Add(("compartment[" + std::to_string(i) + "]").c_str()));
  EXPECT_GT(pool.capacity(), 320u);
  EXPECT_EQ((pool.capacity() - 320) % 200, 0u);
  pool.Bind(nodes.data(), 40, at);
  for (int i = 0; i < 40; i++)
    EXPECT_EQ(std::string(nodes[static_cast<size_t>(i)].ptname), "compartment[" + std::to_string(i) + "]");
  // A restart keeps the room and writes from the beginning again.
  size_t room = pool.capacity();
  pool.Restart(8);
  EXPECT_EQ(pool.capacity(), room);
  EXPECT_EQ(pool.Add("a"), 0u);
}

// ---------------------------------------------------------------------------

struct TreeTest : ::testing::Test {
  XServer server;
  void SetUp() override {
    if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.Start("640x480x24"));
  }
};

struct Record {
  int bits, has_item, item;
};
std::vector<Record> records;
void Keep(Widget, XtPointer, XtPointer call) {
  auto* info = static_cast<ZaEventInfo*>(call);
  records.push_back({info->bits, info->has_item, info->item});
}

void Typed(Widget w, const char* resource, const char* text) {
  ZaXtVaSetValues(w, XtVaTypedArg, resource, XtRString, text, static_cast<int>(std::strlen(text) + 1), nullptr);
}

unsigned long PixelAt(Widget draw, int x, int y) {
  XImage* im = XGetImage(ZkDisplay(), XtWindow(draw), x, y, 1, 1, AllPlanes, ZPixmap);
  unsigned long v = XGetPixel(im, 0, 0);
  XDestroyImage(im);
  return v;
}

constexpr unsigned long kWhite = 0xffffff, kRed = 0xff0000, kGray = 0xbebebe;

// A tree of nodes drawn as filled squares of 10 x 10 pixels.
struct Scene {
  double sx[4] = {-5, -5, 5, 5}, sy[4] = {-5, 5, 5, -5}, sz[4] = {};
  Widget shapes[2] = {};
  std::vector<xtree_leaf_type> nodes;
  std::vector<int> from, to, codes;
  Widget draw = nullptr, tree = nullptr;
  explicit Scene(int n) : nodes(Nodes(n)) {
    Widget shell = XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, ZkDisplay(),
                                      XtNallowShellResize, True, nullptr);
    draw = XtVaCreateManagedWidget("draw", coredrawWidgetClass, shell, XtNwidth, 200, XtNheight, 200, XtNborderWidth,
                                   0, nullptr);
    shapes[0] = tshape::Make(draw, "shape0", sx, sy, sz, 4, 6, kWhite);
    Typed(shapes[0], "pixflags", "2049");  // pc, not visible
    shapes[1] = tshape::Make(draw, "shape1", sx, sy, sz, 4, 0, kWhite);
    Typed(shapes[1], "pixflags", "2049");
    tree = XtVaCreateManagedWidget("tree", treeObjectClass, draw, nullptr);
    XtAddCallback(tree, XtNcallback, Keep, nullptr);
  }
  void Hand() {
    XtVaSetValues(tree, XtNshapes, shapes, XtNnshapes, 2, XtNshapechange, 1, XtNptlist, nodes.data(), XtNncoords,
                  static_cast<int>(nodes.size()), XtNfromlist, from.data(), XtNtolist, to.data(), XtNarrowflags,
                  codes.data(), XtNnlist, static_cast<int>(from.size()), nullptr);
    ZaProjectTree(tree);
  }
  void Show() {
    XtRealizeWidget(XtParent(draw));
    XtMapWidget(XtParent(draw));
    xinput::Pump();
  }
  int Distance(int x, int y) {
    Dimension d = 0;
    (*reinterpret_cast<PixClassRec*>(XtClass(tree))->pix_class.select_distance)(tree, static_cast<Position>(x),
                                                                                static_cast<Position>(y), &d);
    return static_cast<int>(d);
  }
};

TreePart& TP(Widget w) { return reinterpret_cast<TreeObject>(w)->tree; }
PixPart& PP(Widget w) { return reinterpret_cast<TreeObject>(w)->pix; }

TEST_F(TreeTest, NodesShadowsAndConnections) {
  InChild(server.display(), [] {
    ZkInitialize();
    Scene s(4);
    // A parent at (100, 50), its first child (node 2) at (50, 125), node 1
    // at (150, 125); a truncated node at (100, 175).
    float pos[4][2] = {{0.5f, 0.75f}, {0.75f, 0.375f}, {0.25f, 0.375f}, {0.5f, 0.125f}};
    for (int i = 0; i < 4; i++)
      s.nodes[static_cast<size_t>(i)].xpts = pos[i][0], s.nodes[static_cast<size_t>(i)].ypts = pos[i][1];
    s.nodes[3].shapeflags = ZaTREE_TRUNCATED;
    s.from = {0, 0};
    s.to = {2, 1};
    s.codes = {0, ~2};
    s.Hand();
    s.Show();
    // The squares.
    XCHECK_EQ(PixelAt(s.draw, 103, 47), kWhite);
    XCHECK_EQ(PixelAt(s.draw, 104, 54), kWhite);
    XCHECK_EQ(PixelAt(s.draw, 106, 50), kSteelBlue);
    // The truncated node: in place, at (+2, +2) in highlight2 (gray), at
    // (+4, +4) in its colour.
    XCHECK_EQ(PixelAt(s.draw, 96, 171), kWhite);    // the first copy only
    XCHECK_EQ(PixelAt(s.draw, 98, 173), kGray);     // the second, over the first
    XCHECK_EQ(PixelAt(s.draw, 107, 182), kWhite);   // the third only
    XCHECK_EQ(PixelAt(s.draw, 108, 172), kSteelBlue);
    // The line from the first child to the parent starts on the child; the
    // elbow of node 1 runs back by half the parent-to-first-child step,
    // ((50 - 100) / 2, (125 - 50) / 2) = (-25, 37), to (175, 88), and across
    // from the first child's line at (75, 88).
    unsigned long black = BlackPixel(ZkDisplay(), 0);
    XCHECK_EQ(PixelAt(s.draw, 50, 125), black);
    XCHECK_EQ(PixelAt(s.draw, 120, 88), black);
    XCHECK_EQ(PixelAt(s.draw, 76, 88), black);
    XCHECK_EQ(PixelAt(s.draw, 174, 88), black);
    XCHECK_EQ(PixelAt(s.draw, 120, 85), kSteelBlue);
    xinput::Shot(s.draw, "tree_nodes");
  });
}

TEST_F(TreeTest, ArrowsLengthsAndFanning) {
  InChild(server.display(), [] {
    ZkInitialize();
    Scene s(6);
    // 0 -> 1 across the window (160 pixels) three times; 2 -> 3 exactly 60
    // pixels; 4 -> 5 59 pixels.
    float pos[6][2] = {{0.1f, 0.5f}, {0.9f, 0.5f}, {0.1f, 0.25f}, {0.4f, 0.25f}, {0.5f, 0.125f}, {0.795f, 0.125f}};
    for (int i = 0; i < 6; i++) {
      s.nodes[static_cast<size_t>(i)].xpts = pos[i][0];
      s.nodes[static_cast<size_t>(i)].ypts = pos[i][1];
      s.nodes[static_cast<size_t>(i)].shapeindex = 1;  // outlines only
    }
    int red = static_cast<int>(ZaTREE_ARROW + kRed);
    s.from = {0, 0, 0, 2, 4};
    s.to = {1, 1, 1, 3, 5};
    s.codes = {red, red, red, red, red};
    s.Hand();
    s.Show();
    XCHECK_EQ(TP(s.tree).coords[5].x - TP(s.tree).coords[4].x, 59);
    // The shaft runs 20 pixels in from both ends; duplicates at -4, +4
    // across (y grows downward: +o dx / L off y).
    XCHECK_EQ(PixelAt(s.draw, 100, 100), kRed);
    XCHECK_EQ(PixelAt(s.draw, 100, 104), kRed);
    XCHECK_EQ(PixelAt(s.draw, 100, 96), kRed);
    XCHECK_EQ(PixelAt(s.draw, 100, 102), kSteelBlue);
    XCHECK_EQ(PixelAt(s.draw, 30, 100), kSteelBlue);   // inside the 20-pixel inset
    // The head: from the tip (160, 100) back to (154, 102) and (154, 98).
    XCHECK_EQ(PixelAt(s.draw, 154, 102), kRed);
    XCHECK_EQ(PixelAt(s.draw, 154, 98), kRed);
    // 60 pixels: drawn; 59: not.
    XCHECK_EQ(PixelAt(s.draw, 50, 150), kRed);
    XCHECK_EQ(PixelAt(s.draw, 130, 175), kSteelBlue);
    xinput::Shot(s.draw, "tree_arrows");
  });
}

TEST_F(TreeTest, PickingHighlightAndChosenMarks) {
  InChild(server.display(), [] {
    ZkInitialize();
    Scene s(2);
    s.nodes[0].xpts = 0.5f, s.nodes[0].ypts = 0.5f;  // (100, 100)
    s.nodes[1].xpts = 0.25f, s.nodes[1].ypts = 0.25f;  // (50, 150)
    s.Hand();
    s.Show();
    // Exactly 20 pixels (400 squared) picks; 21 does not.
    XCHECK_EQ(s.Distance(120, 100), 20);
    XCHECK_EQ(PP(s.tree).item_index, 0);
    XCHECK_EQ(s.Distance(121, 100), 10000);
    XCHECK_EQ(PP(s.tree).item_index, -1);
    XCHECK_EQ(s.Distance(55, 150), 5);
    XCHECK_EQ(PP(s.tree).item_index, 1);
    // A click: highlighted while pressed (red outline one pixel outside the
    // square), chosen not toggled under hlmode none; the outline is erased on release.
    xinput::MoveTo(XtWindow(s.draw), 101, 101);
    records.clear();
    xinput::Button(1, true);
    XCHECK(s.nodes[0].shapeflags & ZaTREE_HIGHLIGHTED);
    XCHECK_EQ(PixelAt(s.draw, 94, 100), kRed);
    xinput::Button(1, false);
    XCHECK_EQ(s.nodes[0].shapeflags & (ZaTREE_HIGHLIGHTED | ZaTREE_CHOSEN | ZaTREE_ERASE), 0);
    XCHECK_EQ(PixelAt(s.draw, 94, 100), kSteelBlue);
    XCHECK_EQ(records.size(), 1u);
    if (!records.empty()) {
      XCHECK_EQ(records[0].bits, 0x9);
      XCHECK_EQ(records[0].item, 0);
    }
    // Under "one" each click toggles the chosen mark; chosen nodes are
    // drawn in highlight2.
    Typed(s.tree, XtNhlmode, "one");
    XCHECK_EQ(TP(s.tree).hlmode, ZaHL_ONE);
    usleep(450000);
    xinput::Click(XtWindow(s.draw), 101, 101, 1);
    XCHECK(s.nodes[0].shapeflags & ZaTREE_CHOSEN);
    XCHECK_EQ(PixelAt(s.draw, 100, 100), kGray);
    usleep(450000);
    xinput::Click(XtWindow(s.draw), 101, 101, 1);
    XCHECK(!(s.nodes[0].shapeflags & ZaTREE_CHOSEN));
    // treemode: 1 whatever was asked at creation; a later setting is kept.
    XCHECK_EQ(TP(s.tree).treemode, 1);
    Typed(s.tree, XtNtreemode, "graph");
    XCHECK_EQ(TP(s.tree).treemode, 2);
    // A label longer than 49 characters is cut to 49.
    std::string long_name(60, 'n');
    s.nodes[0].ptname = s.nodes[1].ptname = long_name.data();
    ZaUpdateTree(s.tree);
    XCHECK_EQ(std::string(TP(s.tree).text), std::string(49, 'n'));
  });
}

TEST_F(TreeTest, ShapesThatGrowAndShapesThatAreMissing) {
  InChild(server.display(), [] {
    ZkInitialize();
    xtest::CaptureOutput("treeshapes");
    Scene s(2);
    s.nodes[0].xpts = 0.5f, s.nodes[0].ypts = 0.5f;
    s.nodes[1].shapeindex = 7;
    s.Hand();
    s.Show();
    XCHECK(xtest::Captured("treeshapes", ".out").find("Warning Tree: looking up undefined shape 7\n") !=
           std::string::npos);
    // Shape 0 gets 300 points behind the gadget's back (no shapechange):
    // the next projection makes room before anything copies them.
    std::vector<double> x(300), y(300), z(300);
    for (int j = 0; j < 300; j++) x[static_cast<size_t>(j)] = 5 * std::cos(j * 0.021), y[static_cast<size_t>(j)] = 5 * std::sin(j * 0.021);
    XtVaSetValues(s.shapes[0], "npts", 300, "xpts", x.data(), "ypts", y.data(), "zpts", z.data(), nullptr);
    ZaProjectTree(s.tree);
    xinput::Pump();
    ZaUpdateTree(s.tree);
    XCHECK(TP(s.tree).allocpts >= 300);
    XCHECK_EQ(PixelAt(s.draw, 100, 100), kWhite);
    XCHECK(xtest::Captured("treeshapes", ".out").find("allocation error") == std::string::npos);
    // Draw mode 3 draws only the label.
    s.nodes[0].ptname = const_cast<char*>("soma");
    XtVaSetValues(s.shapes[0], "drawmode", 3, nullptr);
    ZaProjectTree(s.tree);
    xinput::Pump();
    XImage* im = XGetImage(ZkDisplay(), XtWindow(s.draw), 0, 0, 200, 200, AllPlanes, ZPixmap);
    int white = 0, black = 0;
    for (int y = 0; y < 200; y++)
      for (int x = 0; x < 200; x++) {
        unsigned long v = XGetPixel(im, x, y);
        white += v == kWhite;
        black += v == BlackPixel(ZkDisplay(), 0);
      }
    XDestroyImage(im);
    XCHECK_EQ(white, 0);
    XCHECK(black > 0);
  });
}

}  // namespace
