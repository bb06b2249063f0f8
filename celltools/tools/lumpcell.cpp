// Two file-to-file converters around the cell parameter file, command
// functions that no command word reaches. do_lump_cell copies a file and
// merges runs of thin unbranched segments into single compartments of the
// same total membrane surface; do_read_tracing turns a tracing file (branch
// order, branch, segment, length and diameter per line) into a cell file
// in relative coordinates with drawn directions. Lengths and diameters are
// in microns.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "celltools/tools/tools.h"
#include "kernel/random.h"
#include "shell/builtins.h"
#include "shell/symtab.h"

namespace {

constexpr double kPi = 3.1415926536;
constexpr int kMaxRun = 10;       // segments in one run
// The sscanf format and argument list in lump_data spell out exactly this many name and density
// pairs, so the three must change together.
constexpr int kMaxChannels = 10;  // channel pairs read from one line

// ---- lumping --------------------------------------------------------------------------------

struct RunSegment {
  std::string name, parent;
  float x = 0, y = 0, z = 0, d = 0;
  std::vector<std::string> channels;
  std::vector<float> dens;
  // Stays 0 until Lump computes it from x, y and z.
  double len = 0;
};

// State shared by the whole lumping pass: do_lump_cell sets the limits and RM and RA, lump_data
// fills the run, and Flush and Lump consume it. There is one instance, so only one conversion can
// be in progress at a time.
struct LumpState {
  float MAX_FRACT = 0, MIN_D = 0, MAX_LAMBDA = 0;
  float RM = 0, RA = 0, CM = 0;
  float mind = 0, maxd = 0;  // diameters of the current run
  std::vector<RunSegment> run;  // segments 1 ... run count - 1, from index 0
} lump;

void WriteCompartment(FILE* out, const RunSegment& s, int* written) {
  std::fprintf(out, "%s  %s  %f  %f  %f  %f", s.name.c_str(), s.parent.c_str(), s.x, s.y, s.z, s.d);
  for (size_t i = 0; i < s.channels.size(); ++i) std::fprintf(out, "  %s  %f", s.channels[i].c_str(), s.dens[i]);
  std::fprintf(out, "\n");
  ++*written;
}

// Segments first..last (indices into the run) as one compartment; false
// when its electrotonic length is above the limit.
bool Lump(int first, int last, RunSegment* out) {
  const int m = last - first + 1;
  double area = 0, dsum = 0;
  const RunSegment& f = lump.run[first];
  std::vector<double> sums(f.channels.size(), 0.0);
  for (int i = first; i <= last; ++i) {
    RunSegment& s = lump.run[i];
    // Stored in the run itself, so f.len below is already set once the first pass of this loop is
    // done.
    s.len = std::sqrt(static_cast<double>(s.x * s.x + s.y * s.y + s.z * s.z));
    area += kPi * s.d * s.len;
    dsum += s.d;
    for (size_t j = 0; j < s.dens.size() && j < sums.size(); ++j) sums[j] += s.dens[j];
  }
  const double d = dsum / m;
  const double L = area / (kPi * d);
  // With RM and RA in SI units and d in microns, this root times 1000 is the length constant in
  // microns, hence the factor in the test below. For d = 4 and RM = RA = 1 the root is 1, a length
  // constant of 1000 microns.
  const double lambda = std::sqrt(d * lump.RM * 0.25 / lump.RA);
  // Written as a negated <= so that a NaN also refuses the merge.
  if (!(L / (1000.0 * lambda) <= lump.MAX_LAMBDA)) return false;
  // The merged compartment keeps the last segment's name, because branches further on name that
  // segment as their parent. The parent comes from the first segment, which ties the run to what
  // precedes it.
  out->name = lump.run[last].name;
  out->parent = f.parent;
  // Stretches the first segment's vector to the new length, so the result points the way the first
  // segment did, whatever the bends after it.
  const double scale = L / f.len;
  out->x = static_cast<float>(f.x * scale), out->y = static_cast<float>(f.y * scale),
  out->z = static_cast<float>(f.z * scale);
  out->d = static_cast<float>(d);
  out->channels = f.channels;
  out->dens.clear();
  // Densities are averaged by position over the m segments, without weighting by area.
  for (double s : sums) out->dens.push_back(static_cast<float>(s / m));
  return true;
}

// Writes the run greedily: from each start it tries the longest stretch first and shortens it from
// the end until Lump accepts. If 0..3 is too long but 0..2 fits, those three become one
// compartment and segment 3 is written unchanged. The run is left empty.
void Flush(FILE* out, int* written) {
  const int n = static_cast<int>(lump.run.size());
  int first = 0;
  while (first < n) {
    bool done = false;
    for (int last = n - 1; last > first; --last) {
      RunSegment s;
      if (Lump(first, last, &s)) {
        WriteCompartment(out, s, written);
        first = last + 1;
        done = true;
        break;
      }
    }
    if (!done) WriteCompartment(out, lump.run[first++], written);
  }
  lump.run.clear();
}

// Bits of the flags word. With none set the file counts as absolute, cartesian and cylindrical.
enum : int { LUMP_RELATIVE = 1, LUMP_POLAR = 2, LUMP_SPHERICAL = 4 };

// Sees a comment close only as the last two characters before the line end; blanks after it hide
// it.
bool EndsWithClose(const std::string& line) {
  size_t n = line.size();
  while (n && (line[n - 1] == '\n' || line[n - 1] == '\r')) --n;
  return n >= 2 && line[n - 2] == '*' && line[n - 1] == '/';
}

// ---- tracing ----------------------------------------------------------------------------------

constexpr int kMaxOrder = 30;

// The segment from which the next higher order branches off, kept per order. With short names,
// branch holds the running counter instead of the branch number of the tracing.
struct Level {
  int branch = 0, segment = 0, parity = 0;
};

}  // namespace

// Takes one compartment line and either adds it to the run or ends the run. Line number 0 is
// reserved for the end of input and only flushes. *run is always one more than the number of
// segments held, so 1 means an empty run. Returns 1, or -1 after reporting an error.
int lump_data(FILE* output, const char* line, int lineno, int flags, int* run, int* written) {
  if (lineno == 0) {
    Flush(output, written);
    *run = 1;
    return 1;
  }
  char name[200], parent[200], ch[kMaxChannels][200];
  float x, y, z, d, dens[kMaxChannels];
  const int n = std::sscanf(line, "%199s%199s%f%f%f%f%199s%f%199s%f%199s%f%199s%f%199s%f%199s%f%199s%f%199s%f%199s%f%199s%f",
                            name, parent, &x, &y, &z, &d, ch[0], &dens[0], ch[1], &dens[1], ch[2], &dens[2], ch[3],
                            &dens[3], ch[4], &dens[4], ch[5], &dens[5], ch[6], &dens[6], ch[7], &dens[7], ch[8],
                            &dens[8], ch[9], &dens[9]);
  if (n < 6) {
    std::fprintf(stderr, "error on line %d :\n", lineno);
    std::fprintf(stderr, "\t%s\nFields incorrect\n", line);
    return -1;
  }
  if (flags & LUMP_POLAR) {
    std::fprintf(stderr, "error: polar mode is not supported\n");
    return -1;
  }
  // The flags start clear, so the input needs a *relative line before its first compartment.
  if (!(flags & LUMP_RELATIVE)) {
    std::fprintf(stderr, "error: absolute mode is not supported\n");
    return -1;
  }
  RunSegment s;
  s.name = name, s.parent = parent, s.x = x, s.y = y, s.z = z, s.d = d;
  // Only complete pairs, as the cell reader takes them.
  for (int i = 0; i < (n - 6) / 2; ++i) s.channels.push_back(ch[i]), s.dens.push_back(dens[i]);

  // Spherical compartments are never merged. While the run is empty they go straight to the
  // output.
  const bool spherical = flags & LUMP_SPHERICAL;
  const int k = *run;
  bool breaks;
  if (k == 1) {
    lump.mind = lump.maxd = d;
    breaks = spherical;
  } else {
    const float mn = d < lump.mind ? d : lump.mind, mx = d > lump.maxd ? d : lump.maxd;
    // A named parent starts a new run, and so does a full one. The diameter spread counts only
    // once the largest exceeds MIN_D: diameters 1 and 1.3 with MAX_FRACT 0.2 break at MIN_D 0.5,
    // but join at MIN_D 2.
    breaks = spherical || s.parent != "." || (mx > lump.MIN_D && (mx - mn) / mn > lump.MAX_FRACT) || k - 1 >= kMaxRun;
    // The range widens only when the segment joins; otherwise the run is judged without it.
    if (!breaks) lump.mind = mn, lump.maxd = mx;
  }
  if (!breaks) {
    lump.run.push_back(std::move(s));
    *run = k + 1;
    return 1;
  }
  if (k > 1) {
    // The old run must be written before this segment is stored: Flush empties the run, and a "."
    // parent refers to the compartment written just before. This segment then opens the next run,
    // so *run becomes 2.
    lump.mind = lump.maxd = d;
    Flush(output, written);
    lump.run.push_back(std::move(s));
    *run = 2;
    return 1;
  }
  WriteCompartment(output, s, written);
  return 1;
}

void do_lump_cell(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage : %s filename newfile max_fract min_d max_lambda\n", argv[0]);
    for (const char* l : {"Lumps together all unbranched segments with diameter\n",
                          "smaller than min_d or a maximum difference in diameter\n",
                          "smaller than max_fract (relative to smallest diameter)\n",
                          "and the new lambda smaller than max_lambda.\n",
                          "Assumes that unbranched segments have parent=='.', while ALL\n",
                          "first comps after branch point should have a named parent.\n",
                          "New diameter is average dia, new length conserves total membrane surface.\n"})
      std::fputs(l, stderr);
    return;
  }
  FILE* in = std::fopen(argv[1], "r");
  if (!in) {
    std::fprintf(stderr, "can't open file '%s'\n", argv[1]);
    return;
  }
  FILE* out = std::fopen(argv[2], "w");
  if (!out) {
    std::fprintf(stderr, "can't open file '%s' for writing\n", argv[2]);
    std::fclose(in);
    return;
  }
  lump.MAX_FRACT = Atof(argv[3]), lump.MIN_D = Atof(argv[4]), lump.MAX_LAMBDA = Atof(argv[5]);
  // Script globals are the starting values; *set_global lines in the file replace them.
  lump.CM = static_cast<float>(GetScriptDouble("CM"));
  lump.RM = static_cast<float>(GetScriptDouble("RM"));
  lump.RA = static_cast<float>(GetScriptDouble("RA"));
  // A pass that stopped on an error returns without flushing, so its segments could still be here.
  lump.run.clear();

  int flags = 0, run = 1, written = 0, read = 0, lineno = 0;
  bool comment = false;
  char buf[200];
  while (std::fgets(buf, sizeof buf, in)) {
    ++lineno;
    std::string line = buf;
    size_t i = line.find_first_not_of(" \t");
    line.erase(0, i == std::string::npos ? line.size() : i);
    // Joins one continuation line: the newline goes, the backslash becomes a blank and the next
    // line is appended. lineno then points at the second of the two.
    if (line.size() >= 2 && line[line.size() - 1] == '\n' && line[line.size() - 2] == '\\') {
      line.erase(line.size() - 1);
      line.back() = ' ';
      if (std::fgets(buf, sizeof buf, in)) {
        ++lineno;
        line += buf;
      }
    }
    const char c = line.empty() ? '\0' : line[0];
    bool compartment = false;
    if (c == '\0' || c == '\n' || c == '\r') {
      std::fputs(line.c_str(), out);
    } else if (c == '*') {
      if (line.compare(0, 2, "*/") != 0) {
        char w1[200] = "", w2[200] = "";
        float v = 0;
        const int n = std::sscanf(line.c_str(), "%199s %199s %f", w1, w2, &v);
        if (n == 3 && !std::strcmp(w1, "*set_global")) {
          if (!std::strcmp(w2, "RM")) lump.RM = v;
          if (!std::strcmp(w2, "RA")) lump.RA = v;
          if (!std::strcmp(w2, "CM")) lump.CM = v;
        } else if (n == 1) {
          if (!std::strcmp(w1, "*relative")) flags |= LUMP_RELATIVE;
          if (!std::strcmp(w1, "*absolute")) flags &= ~LUMP_RELATIVE;
          if (!std::strcmp(w1, "*polar")) flags |= LUMP_POLAR;
          if (!std::strcmp(w1, "*cartesian")) flags &= ~LUMP_POLAR;
          if (!std::strncmp(w1, "*spher", 6)) flags |= LUMP_SPHERICAL;
          if (!std::strncmp(w1, "*cylind", 7)) flags &= ~LUMP_SPHERICAL;
        }
      }
      std::fputs(line.c_str(), out);
      comment = false;
    } else if (c == '/' && line.size() > 1 && (line[1] == '/' || line[1] == '*')) {
      std::fputs(line.c_str(), out);
      if (line[1] == '*') comment = !EndsWithClose(line.substr(2));
    } else if (c == '/') {
      // A slash not followed by another slash or a star begins an element path, thus a compartment
      // name.
      compartment = true;
    } else if (comment) {
      std::fputs(line.c_str(), out);
      if (EndsWithClose(line)) comment = false;
    } else {
      compartment = true;
    }
    if (!compartment) continue;
    if (lump_data(out, line.c_str(), lineno, flags, &run, &written) < 0) {
      std::fclose(in);
      std::fclose(out);
      return;
    }
    ++read;
  }
  // The last run is still held in memory; without this call it would be missing from the output.
  lump_data(out, "", 0, flags, &run, &written);
  std::fclose(in);
  std::fclose(out);
  std::fprintf(stderr, "%s input: %d compartments.\n", argv[1], read);
  std::fprintf(stderr, "%s output: %d compartments.\n", argv[2], written);
}

void do_read_tracing(int argc, char** argv) {
  auto usage = [&] {
    std::fprintf(stderr, "usage : %s [-o] [-s] tracing-file cell-parameter-file\n", argv[0]);
    std::fprintf(stderr, "        -o: copy dendritic tree hierarchy into element\n");
    std::fprintf(stderr, "            hierarchy up to this order (max=10)\n");
    std::fprintf(stderr, "        -s: output short compartment names\n");
  };
  if (argc < 3) {
    usage();
    return;
  }
  int limit = 0, first = 1;
  bool short_names = false;
  // One option at most, and it must come first; -o also takes the next argument as its number.
  if (!std::strcmp(argv[1], "-o")) {
    limit = static_cast<int>(std::strtol(argv[2], nullptr, 10));
    first = 3;
  } else if (!std::strcmp(argv[1], "-s")) {
    short_names = true;
    first = 2;
  }
  std::fprintf(stderr, "%d%d%d\n", limit, first, argc);
  if (first + 1 >= argc) {
    usage();
    return;
  }
  const char* tracing = argv[first];
  const char* cellfile = argv[first + 1];
  FILE* in = std::fopen(tracing, "r");
  if (!in) {
    std::fprintf(stderr, "can't open file '%s'\n", tracing);
    return;
  }
  FILE* out = std::fopen(cellfile, "w");
  if (!out) {
    std::fprintf(stderr, "can't open file '%s' for writing\n", cellfile);
    std::fclose(in);
    return;
  }
  std::fprintf(stderr, "reading '%s'.... \n", tracing);
  std::fprintf(stderr, "writing '%s'.... \n", cellfile);
  std::fprintf(out, "// Original file: '%s'\n\n", tracing);
  std::fprintf(out, "*symmetric\n");
  // do_lump_cell accepts a file only with this mode set, so the result can be fed to it.
  std::fprintf(out, "*relative\n\n");

  Level levels[kMaxOrder + 1];
  // The starting parity 1 and segment 0 let a first dendrite line of order 0, branch 1, segment 1
  // pass as the next segment in sequence.
  int po = 0, pb = 0, ps = 0, pp = 1;  // the previous line's order, branch, segment, parity
  int counter = 0, count = 0, lineno = 0;
  bool soma = false;
  char buf[100];
  // Closes both files; what was written so far stays in the cell file.
  auto fail = [&](const char* what) {
    std::fprintf(stderr, "error on line %d : %s\n", lineno, what);
    std::fclose(in);
    std::fclose(out);
  };
  // The element path of the levels below `order`, for the hierarchy option.
  auto path_to = [&](int order) {
    std::string path = "soma";
    char part[64];
    for (int i = 0; i < order && i < limit; ++i) {
      // Adding 10 for odd parity keeps sibling branches apart: segment 2 gives 02 or 12. This
      // relies on segments staying at 9 or below.
      std::snprintf(part, sizeof part, "/d%2.2d.%2.2d", i, levels[i].segment + 10 * levels[i].parity);
      path += part;
    }
    return path;
  };
  while (std::fgets(buf, sizeof buf, in)) {
    ++lineno;
    const char* p = buf;
    while (*p == ' ' || *p == '\t') ++p;
    // Lines that do not start with a digit, such as headings, are skipped without a message.
    if (!std::isdigit(static_cast<unsigned char>(*p))) continue;
    int order = 0, branch = 0, segment = 0, extra = 0;
    float len = 0, dia = 0;
    const int n = std::sscanf(buf, "%d%d%d%f%f%i", &order, &branch, &segment, &len, &dia, &extra);
    if (n < 5) return fail("missing fields");
    if (!(len > 0.0f) || !(dia > 0.0f)) return fail("bad length or diameter");
    if (order > kMaxOrder) return fail("order too big");
    if (segment > 9) return fail("segment too big");
    // A negative order has no level to hang from.
    if (order < 0) return fail("negative order");
    // The first data line must be order, branch and segment 0; its length goes into z.
    if (!soma) {
      if (order != 0 || branch != 0 || segment != 0) return fail("no soma");
      std::fprintf(out, "soma  none 0  0 %f  %f\n", len, dia);
      soma = true;
      ++count;
      continue;
    }
    // Neighbouring branches of one order differ in parity, so a change of parity at the same order
    // marks a new branch.
    const int parity = (order + branch) % 2;
    int need_segment = 1;
    if (order > po + 1) return fail("skipped order");
    if (order == po + 1) {
      // Must precede the increment, as counter still numbers the branch being left. Lower entries
      // stay intact, so a later return to a lower order finds its parent there.
      levels[po] = {short_names ? counter : pb, ps, pp};
      ++counter;
    } else if (order < po) {
      ++counter;
    } else if (parity != pp) {
      if (branch != pb + 1) return fail("bad branchID");
      ++counter;
    } else {
      // Same order and parity means the same branch continues, so segments must follow without
      // gaps.
      need_segment = ps + 1;
      if (segment == need_segment && ps > 0 && branch != pb) return fail("bad branchID");
    }
    if (segment != need_segment) return fail("bad segment number");

    char name[64];
    std::string cname;
    if (short_names) {
      std::snprintf(name, sizeof name, "d%2.2d.%d.%d", order, counter, segment);
      cname = name;
    } else if (limit > 0) {
      if (order < limit) {
        std::snprintf(name, sizeof name, "/d%2.2d.%2.2d", order, segment + 10 * parity);
        // With limit 2 and levels[0] at segment 2, parity 1, an order 1 segment 1 of even parity
        // becomes soma/d00.12/d01.01.
        cname = path_to(order) + name;
      } else {
        std::snprintf(name, sizeof name, "den%2.2d.%d.%d", order, branch, segment);
        cname = path_to(order) + name;
      }
    } else {
      std::snprintf(name, sizeof name, "den%2.2d.%d.%d", order, branch, segment);
      cname = name;
    }
    std::string parent = ".";
    // Only the first segment of a branch names its parent; the others write ".", the preceding
    // compartment. do_lump_cell relies on this to find where runs start.
    if (segment == 1) {
      if (order == 0) {
        parent = "soma";
      } else {
        const int j = order - 1;
        // Must match the name formats above, or the parent would not be found under the name it
        // was written with.
        std::snprintf(name, sizeof name, short_names ? "d%2.2d.%d.%d" : "den%2.2d.%d.%d", j, levels[j].branch,
                      levels[j].segment);
        if (!short_names && limit > 0)
          parent = j >= limit ? path_to(order) + name : path_to(order);
        else
          parent = name;
      }
    }
    const double u = Q_RNG(), v = Q_RNG();
    const double l = len;
    // For u between 0 and 1, y lies within 2 microns either way, or within a third of the length
    // for segments up to 3 microns. It thus stays below l and the root below is real.
    const double y = l > 3.0 ? 4.0 * u - 2.0 : (2.0 * l / 3.0) * u - l / 3.0;
    const double r = std::sqrt(l * l - y * y);
    // In radians: the base angle grows with the order and v spreads it by 0.2617 either way, so
    // order 0 covers 0 to 0.5234.
    const double angle = (order * 0.0436 + 0.2617) + (0.5234 * v - 0.2617);
    double x = r * std::cos(angle);
    // Odd and even branches grow to opposite sides. Since x, y and z are built from r and y, the
    // drawn vector keeps the traced length.
    if (parity % 2 != 0) x = -x;
    const double z = r * std::sin(angle);
    if (segment == 1)
      std::fprintf(out, "%s  %s  %f  %f  %f  %f\n", cname.c_str(), parent.c_str(), x, y, z, dia);
    else
      std::fprintf(out, "%s  .  %f  %f  %f  %f\n", cname.c_str(), x, y, z, dia);
    ++count;
    po = order, pb = branch, ps = segment, pp = parity;
  }
  std::fprintf(stderr, "OK, %d compartments\n", count);
  std::fclose(in);
  std::fclose(out);
}
