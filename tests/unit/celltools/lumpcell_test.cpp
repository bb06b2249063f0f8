// The cell-file lumping and the tracing-file conversion, file to file.
// Expected lines are worked by hand from the rules: a lumped run keeps the
// summed membrane surface sum(pi d_i l_i), takes the mean diameter, and is
// accepted while L / (1000 lambda) <= max_lambda with lambda =
// sqrt(d RM / (4 RA)) (RM 1 ohm m^2, RA 1 ohm m here, so lambda = 0.5 for
// d = 1 um).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "celltools/tools/tools.h"
#include "kernel/kernel.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "shell/symtab.h"
#include "tests/unit/celltools/cell_globals.h"

namespace {

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs a converter on the words; its error-stream text.
std::string Convert(void (*command)(int, char**), std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStderr();
  command(static_cast<int>(words.size()), argv.data());
  return testing::internal::GetCapturedStderr();
}

std::string Lump(const std::string& input, const char* fract, const char* mind, const char* lambda) {
  WriteFile("lump_in.p", input);
  return Convert(do_lump_cell, {"lumpcell", "lump_in.p", "lump_out.p", fract, mind, lambda});
}

const char* kHeader = "*relative\n";

TEST(LumpCell, ThreeThinSegmentsBecomeOne) {
  EnsureCellGlobals();
  // Surface pi (10 + 10 + 10) at d 1: length 30 along the first offset;
  // L/(1000 lambda) = 30/500 = 0.06. Densities are averaged over the three
  // for the first segment's channels: Na (120 + 90 + 60)/3 = 90, K 30/3.
  const std::string in = std::string(kHeader) +
                         "soma none 0 0 20 20\n"
                         "a soma 10 0 0 1 Na 120 K 30\n"
                         "b . 10 0 0 1 Na 90\n"
                         "c . 0 10 0 1 Na 60\n";
  std::string err = Lump(in, "0.1", "2", "1");
  EXPECT_EQ(ReadAll("lump_out.p"),
            "*relative\n"
            "soma  none  0.000000  0.000000  20.000000  20.000000\n"
            "c  soma  30.000000  0.000000  0.000000  1.000000  Na  90.000000  K  10.000000\n");
  EXPECT_EQ(err, "lump_in.p input: 4 compartments.\nlump_out.p output: 2 compartments.\n");
  // No group passes a limit of 0.001 (a pair is already 20/500 = 0.04).
  Lump(in, "0.1", "2", "0.001");
  EXPECT_EQ(ReadAll("lump_out.p"),
            "*relative\n"
            "soma  none  0.000000  0.000000  20.000000  20.000000\n"
            "a  soma  10.000000  0.000000  0.000000  1.000000  Na  120.000000  K  30.000000\n"
            "b  .  10.000000  0.000000  0.000000  1.000000  Na  90.000000\n"
            "c  .  0.000000  10.000000  0.000000  1.000000  Na  60.000000\n");
}

TEST(LumpCell, RunsBreakAtSpreadNamedParentsAndTenSegments) {
  EnsureCellGlobals();
  // d 3 and 3.1 spread by 0.033 <= 0.1 and join: surface pi 61, mean
  // d 3.05, length 61/3.05 = 20. d 4 spreads the run by 1/3 and starts the
  // next; a named parent always starts one.
  Lump(std::string(kHeader) +
           "a soma 10 0 0 3\n"
           "b . 10 0 0 3.1\n"
           "c . 10 0 0 4\n"
           "d a 0 5 0 0.5\n",
       "0.1", "2", "1");
  EXPECT_EQ(ReadAll("lump_out.p"),
            "*relative\n"
            "b  soma  20.000000  0.000000  0.000000  3.050000\n"
            "c  .  10.000000  0.000000  0.000000  4.000000\n"
            "d  a  0.000000  5.000000  0.000000  0.500000\n");
  // Eleven unbranched segments of 1 um: the first ten are lumped (length
  // 10), the eleventh starts a new run and stands alone.
  std::string in = kHeader;
  in += "s1 soma 1 0 0 1\n";
  for (int i = 2; i <= 11; ++i) in += "s" + std::to_string(i) + " . 1 0 0 1\n";
  std::string err = Lump(in, "0.1", "2", "1");
  EXPECT_EQ(ReadAll("lump_out.p"),
            "*relative\n"
            "s10  soma  10.000000  0.000000  0.000000  1.000000\n"
            "s11  .  1.000000  0.000000  0.000000  1.000000\n");
  EXPECT_EQ(err, "lump_in.p input: 11 compartments.\nlump_out.p output: 2 compartments.\n");
}

TEST(LumpCell, ModesCommentsAndSettings) {
  EnsureCellGlobals();
  // Spherical lines are written as they are; a comment opened and closed
  // on one line leaves the lumping on; a comment line after buffered
  // segments comes out ahead of them; RA 4 halves lambda (0.25 at d 1).
  Lump(std::string(kHeader) +
           "*spherical\n"
           "soma none 0 0 20 20\n"
           "*cylindrical\n"
           "/* one line */\n"
           "a soma 100 0 0 1\n"
           "// note\n"
           "b . 100 0 0 1\n"
           "*set_global RA 4\n",
       "0.1", "2", "0.7");
  // 200/(1000 * 0.25) = 0.8 > 0.7: a and b stay apart.
  EXPECT_EQ(ReadAll("lump_out.p"),
            "*relative\n*spherical\n"
            "soma  none  0.000000  0.000000  20.000000  20.000000\n"
            "*cylindrical\n/* one line */\n// note\n*set_global RA 4\n"
            "a  soma  100.000000  0.000000  0.000000  1.000000\n"
            "b  .  100.000000  0.000000  0.000000  1.000000\n");
  EXPECT_EQ(Lump("a soma 1 0 0 1\n", "0.1", "2", "1"), "error: absolute mode is not supported\n");
  EXPECT_EQ(Lump("*relative\n*polar\na soma 1 0 0 1\n", "0.1", "2", "1"), "error: polar mode is not supported\n");
  EXPECT_EQ(Lump("*relative\na soma 1 0\n", "0.1", "2", "1"), "error on line 2 :\n\ta soma 1 0\n\nFields incorrect\n");
  EXPECT_EQ(Lump("// nothing\n", "0.1", "2", "1"), "lump_in.p input: 0 compartments.\nlump_out.p output: 0 compartments.\n");
  EXPECT_EQ(ReadAll("lump_out.p"), "// nothing\n");
  EXPECT_NE(Convert(do_lump_cell, {"lumpcell", "a"}).find("usage : lumpcell filename newfile max_fract min_d max_lambda"),
            std::string::npos);
}

// The compartment lines of a converted tracing file: name, parent, x, y, z, d.
struct Line {
  std::string name, parent;
  double x, y, z, d;
};
std::vector<Line> Lines(const std::string& path) {
  std::vector<Line> out;
  std::istringstream in(ReadAll(path));
  std::string l;
  while (std::getline(in, l)) {
    if (l.empty() || l[0] == '/' || l[0] == '*') continue;
    std::istringstream w(l);
    Line r;
    w >> r.name >> r.parent;
    if (r.name == "soma") {
      std::string skip;
      w >> r.x >> r.y >> r.z >> r.d;
    } else {
      w >> r.x >> r.y >> r.z >> r.d;
    }
    out.push_back(r);
  }
  return out;
}

TEST(ReadTracing, NamesParentsAndOffsets) {
  EnsureCellGlobals();
  WriteFile("tree.txt",
            "# a traced cell\n"
            "0 0 0 20 15\n"
            "0 1 1 5 2\n"
            "0 1 2 5 2\n"
            "0 2 1 2.5 2\n"
            "1 7 1 6 1\n");
  std::string err = Convert(do_read_tracing, {"readtracing", "tree.txt", "tree.p"});
  EXPECT_NE(err.find("OK, 5 compartments\n"), std::string::npos) << err;
  const std::string text = ReadAll("tree.p");
  EXPECT_EQ(text.rfind("// Original file: 'tree.txt'\n\n*symmetric\n*relative\n\nsoma  none 0  0 20.000000  15.000000\n", 0),
            0u)
      << text;
  std::vector<Line> l = Lines("tree.p");
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[1].name, "den00.1.1");
  EXPECT_EQ(l[1].parent, "soma");
  EXPECT_EQ(l[2].name, "den00.1.2");
  EXPECT_EQ(l[2].parent, ".");
  EXPECT_EQ(l[3].name, "den00.2.1");
  EXPECT_EQ(l[3].parent, "soma");
  // One order up from den00.2.1: its parent is where the walk went up.
  EXPECT_EQ(l[4].name, "den01.7.1");
  EXPECT_EQ(l[4].parent, "den00.2.1");
  const double len[5] = {0, 5, 5, 2.5, 6};
  for (int i = 1; i < 5; ++i) {
    EXPECT_NEAR(std::sqrt(l[i].x * l[i].x + l[i].y * l[i].y + l[i].z * l[i].z), len[i], 1e-5) << i;
    if (len[i] > 3) {
      EXPECT_GE(l[i].y, -2.0);
      EXPECT_LT(l[i].y, 2.0);
    } else {
      EXPECT_GE(l[i].y, -len[i] / 3);
      EXPECT_LT(l[i].y, len[i] / 3);
    }
  }
  // Parity (order + branch) odd turns x negative: 0+1 for den00.1.*, even
  // for den00.2.1; the angles stay within (0, 0.57) rad, so x keeps its sign.
  EXPECT_LT(l[1].x, 0.0);
  EXPECT_GT(l[3].x, 0.0);
  // Short names count the branches.
  Convert(do_read_tracing, {"readtracing", "-s", "tree.txt", "short.p"});
  std::vector<Line> s = Lines("short.p");
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[1].name, "d00.0.1");
  EXPECT_EQ(s[3].name, "d00.1.1");
  EXPECT_EQ(s[4].name, "d01.2.1");
  EXPECT_EQ(s[4].parent, "d00.1.1");
}

TEST(ReadTracing, HierarchyUpToAnOrder) {
  EnsureCellGlobals();
  WriteFile("tree.txt", "0 0 0 20 15\n0 1 1 5 2\n0 1 2 5 2\n0 2 1 2.5 2\n1 7 1 6 1\n");
  // Limit 1: order 0 compartments become soma/d00.NN with NN = segment +
  // 10 parity; an order-1 one hangs below the path of the level it came
  // from (den00.2.1: segment 1, parity 0), its name following the path.
  const std::string err = Convert(do_read_tracing, {"readtracing", "-o", "1", "tree.txt", "hier.p"});
  EXPECT_EQ(err.rfind("135\n", 0), 0u) << err;
  std::vector<Line> l = Lines("hier.p");
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[1].name, "soma/d00.11");
  EXPECT_EQ(l[1].parent, "soma");
  EXPECT_EQ(l[2].name, "soma/d00.12");
  EXPECT_EQ(l[2].parent, ".");
  EXPECT_EQ(l[3].name, "soma/d00.01");
  EXPECT_EQ(l[4].name, "soma/d00.01den01.7.1");
  EXPECT_EQ(l[4].parent, "soma/d00.01");
}

TEST(ReadTracing, BadLinesStopTheConversion) {
  EnsureCellGlobals();
  struct Case {
    const char* second;
    const char* message;
  } cases[] = {
      {"0 4 1 5 2\n", "error on line 3 : bad branchID\n"},
      {"0 3 2 5 2\n", "error on line 3 : bad branchID\n"},
      {"0 1 3 5 2\n", "error on line 3 : bad segment number\n"},
      {"2 1 1 5 1\n", "error on line 3 : skipped order\n"},
      {"0 1 2 0 2\n", "error on line 3 : bad length or diameter\n"},
      {"0 1 2\n", "error on line 3 : missing fields\n"},
      {"31 1 1 5 2\n", "error on line 3 : order too big\n"},
      {"0 1 10 5 2\n", "error on line 3 : segment too big\n"},
  };
  for (const Case& c : cases) {
    WriteFile("bad.txt", std::string("0 0 0 20 15\n0 1 1 5 2\n") + c.second);
    const std::string err = Convert(do_read_tracing, {"readtracing", "bad.txt", "bad.p"});
    EXPECT_NE(err.find(c.message), std::string::npos) << c.second << err;
    EXPECT_EQ(err.find("OK,"), std::string::npos);
    EXPECT_EQ(Lines("bad.p").size(), 2u) << c.second;
  }
  WriteFile("bad.txt", "0 1 1 5 2\n");
  EXPECT_NE(Convert(do_read_tracing, {"readtracing", "bad.txt", "bad.p"}).find("error on line 1 : no soma\n"),
            std::string::npos);
  EXPECT_NE(Convert(do_read_tracing, {"readtracing", "x"}).find("usage : readtracing [-o] [-s] "), std::string::npos);
  EXPECT_NE(Convert(do_read_tracing, {"readtracing", "nofile.txt", "out.p"}).find("can't open file 'nofile.txt'"),
            std::string::npos);
}

}  // namespace
