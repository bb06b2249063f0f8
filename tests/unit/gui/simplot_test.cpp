// Plotting a column of a data file: the files are made here, a netCDF file
// with the time coordinate SimulationTime and an FMT1 file written byte by
// byte (80-byte label, start time, step, count, type 4, positions, frames of
// float32). Expected points: time t0 + i dt for every skip-th value i, the
// value plus the offset, both printed with "%g".
#include "tests/unit/gui/za_fixture.h"

#include <netcdf.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "gui/draw/draw_struct.h"

namespace {

using zatest::Capture;
using Points = std::vector<std::pair<std::string, std::string>>;

// SimulationTime, a, b and c over 4 records: t = 0.5 + 0.25 i; c = 10 (i + 1).
void MakeNetcdf(const char* path) {
  int nc = 0, dim = 0, var[4] = {};
  ASSERT_EQ(nc_create(path, NC_CLOBBER, &nc), NC_NOERR);
  nc_def_dim(nc, "SimulationTime", NC_UNLIMITED, &dim);
  const char* names[4] = {"SimulationTime", "a", "b", "c"};
  for (int v = 0; v < 4; v++) nc_def_var(nc, names[v], NC_FLOAT, 1, &dim, &var[v]);
  nc_enddef(nc);
  for (size_t i = 0; i < 4; i++) {
    float values[4] = {0.5f + 0.25f * static_cast<float>(i), 1.0f * static_cast<float>(i), -1.0f,
                       10.0f * static_cast<float>(i + 1)};
    for (int v = 0; v < 4; v++) nc_put_var1_float(nc, var[v], &i, &values[v]);
  }
  ASSERT_EQ(nc_close(nc), NC_NOERR);
}

// Two columns over 25 frames starting at time 2 with step 0.1: column 0
// holds the frame number i, column 1 holds 100 + i.
void MakeFmt1(const char* path) {
  FILE* f = std::fopen(path, "wb");
  ASSERT_NE(f, nullptr);
  char label[80] = "FMT1";
  std::fwrite(label, 1, 80, f);
  float start = 2.0f, step = 0.1f;
  int count = 2, type = 4;
  std::fwrite(&start, sizeof start, 1, f);
  std::fwrite(&step, sizeof step, 1, f);
  std::fwrite(&count, sizeof count, 1, f);
  std::fwrite(&type, sizeof type, 1, f);
  float positions[6] = {};
  std::fwrite(positions, sizeof(float), 6, f);
  for (int i = 0; i < 25; i++) {
    float frame[2] = {static_cast<float>(i), 100.0f + static_cast<float>(i)};
    std::fwrite(frame, sizeof(float), 2, f);
  }
  std::fclose(f);
}

struct Simplot : ::testing::Test {
  void SetUp() override {
    zatest::EnsureStarted();
    MakeNetcdf("za_data.nc");
    MakeFmt1("za_data.fmt1");
  }
};

Points Read(const char* path, int cell, int skip, float offset, int* ok, std::string* err) {
  Points points;
  Capture([&] {
    *ok = zaSimplotReadColumn(path, cell, skip, offset,
                              [&](const char* x, const char* y) { points.emplace_back(x, y); });
  }, err);
  return points;
}

TEST_F(Simplot, ColumnsOfBothFormats) {
  struct Case {
    const char* path;
    int cell, skip;
    float offset;
    int ok;
    Points points;
    const char* err;
  } cases[] = {
      // Cell 2 of a netCDF file is c, the variable after SimulationTime, a and b.
      {"za_data.nc", 2, 1, 0, 1, {{"0.5", "10"}, {"0.75", "20"}, {"1", "30"}, {"1.25", "40"}}, ""},
      {"za_data.nc", 0, 2, 1, 1, {{"0.5", "1"}, {"1", "3"}}, ""},
      {"za_data.nc", 3, 1, 0, 0, {}, "xsimplot error: invalid cell '3' specified\n"},
      {"za_data.nc", -1, 1, 0, 0, {}, "xsimplot error: invalid cell '-1' specified\n"},
      // FMT1 has no time coordinate: cell 0 is column 0; every tenth value
      // plus 1, the time advancing 10 steps of 0.1 per point.
      {"za_data.fmt1", 0, 10, 1, 1, {{"2", "1"}, {"3", "11"}, {"4", "21"}}, ""},
      {"za_data.fmt1", 1, 12, 0, 1, {{"2", "100"}, {"3.2", "112"}, {"4.4", "124"}}, ""},
      {"za_data.fmt1", 2, 1, 0, 0, {}, "xsimplot error: invalid cell '2' specified\n"},
      // A step below 1 is refused before the file is opened.
      {"za_data.nc", 2, 0, 0, 0, {}, ""},
      {"za_data.nc", 2, -3, 0, 0, {}, ""},
  };
  for (const Case& c : cases) {
    int ok = -1;
    std::string err;
    Points p = Read(c.path, c.cell, c.skip, c.offset, &ok, &err);
    EXPECT_EQ(ok, c.ok) << c.path << " cell " << c.cell;
    EXPECT_EQ(p, c.points) << c.path << " cell " << c.cell;
    // The file layer tells which format it found; xsimplot's own report comes last.
    EXPECT_TRUE(err.ends_with(c.err)) << err;
    EXPECT_EQ(err.find("xsimplot") == std::string::npos, !*c.err) << err;
  }
  int ok = -1;
  std::string err;
  Read("za_no_such_file", 0, 1, 0, &ok, &err);
  EXPECT_EQ(ok, 0);
  EXPECT_NE(err.find("za_no_such_file"), std::string::npos) << err;
}

// ---- the command, on a real graph -----------------------------------------------------------

xplot_type* PlotAt(const std::string& path) { return reinterpret_cast<xplot_type*>(GetElement(path.c_str())); }

// The points of a plot as xsimplot's texts would give them.
Points PointsOf(xplot_type* p) {
  Points points;
  if (!p) return points;
  for (int i = 0; i < p->npts; i++) {
    char x[32], y[32];
    std::snprintf(x, sizeof x, "%g", p->xpts->table[i]);
    std::snprintf(y, sizeof y, "%g", p->ypts->table[i]);
    points.emplace_back(x, y);
  }
  return points;
}

// The files are made by the test itself; the kernel starts in the child,
// where the display is open.
struct SimplotCommand : xtest::OnXvfb {
  void SetUp() override {
    xtest::OnXvfb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    MakeNetcdf("za_data.nc");
    MakeFmt1("za_data.fmt1");
  }
};

void MakeGraph(const char* tag) {
  zatest::StartChild(tag, zatest::kCountXErrors);
  zatest::Do({"create", "xform", "/f"});
  zatest::Do({"create", "xgraph", "/f/g"});
  zatest::Do({"create", "neutral", "/x"});
}

TEST_F(SimplotCommand, PlotsIntoTheOverlay) {
  xtest::InChild(server.display(), [] {
    MakeGraph("simplot_overlay");
    std::string err;
    Capture([] { zatest::Run({"xsimplot", "/f/g", "za_data.nc", "-cell", "2"}); }, &err);
    XCHECK_EQ(err.find("xsimplot"), std::string::npos);
    xplot_type* p = PlotAt("/f/g/xoverlay/2 0");
    XCHECK(p != nullptr);
    XCHECK(PointsOf(p) == (Points{{"0.5", "10"}, {"0.75", "20"}, {"1", "30"}, {"1.25", "40"}}));
    XCHECK_EQ(std::string(p && p->fg ? p->fg : ""), "Black");

    // Overlay, colour, the ignored options; the plot is made even for a bad cell.
    Capture([] {
      zatest::Run({"xsimplot", "/f/g", "za_data.fmt1", "-overlay", "1", "-color", "red", "-old", "-gain", "2",
                   "-skip", "20"});
    }, &err);
    XCHECK_EQ(err.rfind("xsimplot: -gain option is not implemented\n", 0), 0u);
    p = PlotAt("/f/g/xoverlay/0 1");
    XCHECK(p != nullptr);
    XCHECK(PointsOf(p) == (Points{{"2", "0"}, {"4", "20"}}));
    XCHECK_EQ(std::string(p && p->fg ? p->fg : ""), "red");
    Capture([] { zatest::Run({"xsimplot", "/f/g", "za_data.nc", "-cell", "3"}); }, &err);
    XCHECK(err.ends_with("xsimplot error: invalid cell '3' specified\n"));
    p = PlotAt("/f/g/xoverlay/3 0");
    XCHECK(p != nullptr);
    XCHECK(PointsOf(p).empty());
    XCHECK_EQ(zatest::XErrors(), 0);
  });
}

TEST_F(SimplotCommand, RefusesWithTheUsage) {
  xtest::InChild(server.display(), [] {
    MakeGraph("simplot_usage");
    const std::string usage =
        "usage: xsimplot graphelm pathtofile -cell cellnum -skip skipby -overlay overlaynum -offset overlayoffset "
        "-color col -gain gainval -old\n";
    struct Case {
      std::vector<std::string> words;
      std::string err;
    } cases[] = {
        // A step of 0 or below would never end.
        {{"xsimplot", "/f/g", "za_data.nc", "-cell", "1", "-skip", "0"}, usage},
        {{"xsimplot", "/f/g", "za_data.nc", "-cell", "1", "-skip", "-2"}, usage},
        {{"xsimplot", "/f/g", "za_data.nc", "-cell", "1", "-bogus", "3"},
         "xsimplot: Unknown command option '-bogus'\nxsimplot: Error while processing option -bogus\n" + usage},
        {{"xsimplot", "/f/g"}, usage},
        {{"xsimplot", "/x", "za_data.nc"}, "Error in 'xsimplot': /x is not a graph \n"},
        {{"xsimplot", "/nothing", "za_data.nc"}, "Error in 'xsimplot': /nothing is not a graph \n"},
    };
    for (auto& c : cases) {
      std::string err;
      Capture([&] { zatest::Run(c.words); }, &err);
      XCHECK_EQ(err, c.err);
    }
    // Nothing was plotted: not even the overlay was made.
    XCHECK(GetElement("/f/g/xoverlay") == nullptr);
    XCHECK_EQ(zatest::XErrors(), 0);
  });
}

}  // namespace
