// The table text commands: loadtab (tables typed on command lines, the form
// dumps store them in), file2tab (tables read from a text file of numbers)
// and tab2file (tables or gate quantities written to a text file).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "sys/getopt.h"
#include "tables/olf/olf.h"
#include "tables/olf/olf_internal.h"

namespace {

// A loadtab spread over several commands, between its full command and the
// one that fills its last entry. The element is kept by path: it may be
// deleted in between.
struct PendingLoad {
  // The table belongs to this record until InstallPending hands it on or DropPending releases it.
  // A null table means that no load is under way.
  interpol_struct* table = nullptr;
  std::string element;
  std::string field;
  // Index of the next entry to fill. The table is complete once it has passed xdivs, because a
  // table has xdivs + 1 entries.
  int next = 0;
};
// There is a single pending load for the whole program, so loads of two tables cannot be
// interleaved: a new full command drops the unfinished one.
PendingLoad pending;

void DropPending() {
  InterpolFreeIfUnused(pending.table);
  pending = PendingLoad{};
}

// Copies the arguments from first on into the table, from where the last command stopped. Values
// beyond the last entry are ignored: with xdivs = 2, three are stored and a fourth is dropped.
void StoreValues(int first, int argc, char** argv) {
  interpol_struct* t = pending.table;
  for (int i = first; i < argc && pending.next <= t->xdivs; ++i) t->table[pending.next++] = Atod(argv[i]);
}

// The record is copied and cleared before anything can fail, so a finished load is not pending any
// more, whether or not its element still exists.
void InstallPending() {
  interpol_struct* t = pending.table;
  std::string path = pending.element, field = pending.field;
  pending = PendingLoad{};
  Element* e = GetElement(path.c_str());
  if (!e) {
    std::printf("could not find element %s\n", path.c_str());
    // The element was deleted between the commands, so nothing will take the table and it is
    // released here.
    InterpolFreeIfUnused(t);
    return;
  }
  InstallTable(e, field.c_str(), t);
}

}  // namespace

// Handles three forms: a full command that starts a load, -cont with more values, and -end with
// the last ones. A table that fits into one command is installed at once.
void LoadTab(int argc, char** argv) {
  const char* cmd = argc > 0 && argv[0] ? argv[0] : "loadtab";
  if (argc < 2) {
    std::printf("usage: %s element table calc_mode xdivs xmin xmax [values...]\n", cmd);
    std::printf("or, for continuation loadtabs: -cont [values...]\n");
    std::printf("or, for the last loadtab: -end [values...]\n");
    return;
  }
  // Two characters are enough to recognise a continuation, so "-c" and "-cont" are the same.
  bool cont = !std::strncmp(argv[1], "-c", 2);
  bool end = !std::strncmp(argv[1], "-e", 2);
  if (cont || end) {
    if (!pending.table) {
      ReportError("LoadTab: continuation requires prior 'loadtab' \n command with full specification\n");
      return;
    }
    StoreValues(2, argc, argv);
    // -end installs the table even when values are missing. A -cont that fills the last entry
    // installs it as well, and a later -end then finds nothing pending.
    if (end || pending.next > pending.table->xdivs) InstallPending();
    return;
  }
  if (argc < 8) {
    std::printf("usage: %s element table calc_mode xdivs xmin xmax [values...]\n", cmd);
    std::printf("or, for continuation loadtabs: -cont [values...]\n");
    return;
  }
  Element* e = GetElement(argv[1]);
  if (!e) {
    std::printf("could not find element %s\n", argv[1]);
    return;
  }
  // An earlier unfinished load is dropped only now, so a command with too few arguments or an
  // unknown element leaves it intact.
  DropPending();
  int mode = static_cast<int>(std::strtol(argv[3], nullptr, 10));
  long xdivs = std::strtol(argv[4], nullptr, 10);
  // The limits are tested while the number is still a long, before the cast to int could change
  // it.
  interpol_struct* t = xdivs < 0 || xdivs > 100000000 ? nullptr
                                                       : create_interpol(static_cast<int>(xdivs), Atod(argv[5]), Atod(argv[6]));
  if (!t) {
    std::printf("%s: cannot make a table of %ld divisions\n", cmd, xdivs);
    return;
  }
  t->calc_mode = static_cast<short>(mode);
  pending.table = t;
  // The path comes from the element that was found, not from the typed text, and is what
  // InstallPending looks up later.
  pending.element = Pathname(e);
  pending.field = argv[2];
  pending.next = 0;
  // Arguments 1 to 6 are the element, table, mode, divisions and range, so the values start at 7.
  StoreValues(7, argc, argv);
  if (pending.next > t->xdivs) InstallPending();
}

// ---- file2tab ------------------------------------------------------------------------------

namespace {

constexpr const char* kFileToTabUsage =
    "filename element table -table2 table -table3 table -xy xdivs -skiplines number -calc_mode mode -autofill table \n";

// Skips `lines` newline-ended lines; false at the end of the file first.
bool SkipLines(FILE* fp, int lines) {
  // Works character by character, so long lines need no buffer. A last line without a newline does
  // not count as skipped, and zero lines succeed without reading.
  for (int n = 0; n < lines;) {
    int c = std::fgetc(fp);
    if (c == EOF) return false;
    if (c == '\n') ++n;
  }
  return true;
}

// Gives xdivs + 1 entries, or null for a negative xdivs or when the table cannot be made. Callers
// have to test the result.
interpol_struct* MakeTable(int xdivs, double xmin, double xmax, short mode) {
  interpol_struct* t = xdivs < 0 ? nullptr : create_interpol(xdivs, xmin, xmax);
  if (t) t->calc_mode = mode;
  return t;
}

// The has flags record that an option was given, apart from its text. xdivs matters just for the
// xy form, since the columns form takes its size from the file.
struct FileToTabOptions {
  std::string table2, table3, autofill;
  bool xy = false, has2 = false, has3 = false, has_auto = false;
  int xdivs = 100, skiplines = 0;
  short mode = NO_INTERP;
};

// The command's options into o; false after the report or the usage.
bool ReadFileToTabOptions(int argc, char** argv, FileToTabOptions* o) {
  const char* cmd = argv[0];
  initopt(argc, argv, kFileToTabUsage);
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    if (!std::strcmp(Q_optopt, "-table2")) {
      o->has2 = true;
      o->table2 = optargv[1];
    } else if (!std::strcmp(Q_optopt, "-table3")) {
      o->has3 = true;
      o->table3 = optargv[1];
    } else if (!std::strcmp(Q_optopt, "-xy")) {
      o->xy = true;
      o->xdivs = static_cast<int>(std::strtol(optargv[1], nullptr, 10));
      // The xy form spreads the range of x over xdivs steps, so at least one is needed.
      if (o->xdivs <= 0) {
        ReportError("%s: xdivs for xy mode must be >= 1", cmd);
        return false;
      }
    } else if (!std::strcmp(Q_optopt, "-skiplines")) {
      o->skiplines = static_cast<int>(std::strtol(optargv[1], nullptr, 10));
      // A negative count is reported, but the command goes on with 0 and does not stop.
      if (o->skiplines < 0) {
        ReportError("%s: skiplines must be > 0\n", cmd);
        o->skiplines = 0;
      }
    } else if (!std::strcmp(Q_optopt, "-calc_mode")) {
      o->mode = static_cast<short>(std::strtol(optargv[1], nullptr, 10));
    } else if (!std::strcmp(Q_optopt, "-autofill")) {
      o->has_auto = true;
      o->autofill = optargv[1];
    }
  }
  if (status < 0) {
    printoptusage(argc, argv);
    return false;
  }
  // The xy form yields one table, and autofill puts its index table in the second place, so
  // neither leaves room for -table2.
  if ((o->has_auto || o->xy) && o->has2) {
    printoptusage(argc, argv);
    std::printf("Cannot specify an extra table and the xy or autofill options together\n");
    return false;
  }
  return true;
}

constexpr const char* kTooFew = "too few entries in file for the tables asked for";

// The xy form: the pairs (x, y) of the file, the table's xdivs + 1 entries
// interpolated at even steps over the range of x (the last y fills the
// rest). rewind goes back to the first pair. False when no table was made:
// *why is the report to give, or null when one was given.
bool ReadXY(FILE* fp, const FileToTabOptions& o, const char* cmd, const std::function<bool()>& rewind,
            interpol_struct** table, const char** why) {
  *why = nullptr;
  // The first pass over the pairs finds the range of x and counts them. The table can be made only
  // after that, so the file is read a second time to fill it.
  double least = 1e10, greatest = -1e10;
  float x, y;
  int pairs = 0;
  while (std::fscanf(fp, "%f %f", &x, &y) == 2) {
    if (x < least) least = x;
    else if (x > greatest) greatest = x;
    ++pairs;
  }
  // The rewind reports its own failure, so *why stays null and the caller adds no second message.
  if (!rewind()) return false;
  // Catches a file without pairs as well, because the starting values leave greatest far below
  // least.
  if (!(greatest > least)) {
    ReportError("%s : x range too small in file \n", cmd);
    return false;
  }
  // The table goes straight into the caller's pointer, so the caller can release it if a later
  // step here fails.
  interpol_struct* t = *table = MakeTable(o.xdivs, least, greatest, o.mode);
  double x0, y0, x1, y1;
  if (!t || std::fscanf(fp, "%lf %lf", &x0, &y0) != 2) {
    *why = kTooFew;
    return false;
  }
  t->table[0] = y0;
  int k = 0;
  double last_y = y0;
  if (pairs <= 1) {
    for (int i = 0; i <= o.xdivs; ++i) t->table[i] = y0;
    k = o.xdivs + 1;
  } else {
    // g is the x of entry k and moves on by the table's step as entries are filled, while x0 and
    // x1 are the ends of the current segment.
    double g = least;
    while (std::fscanf(fp, "%lf %lf", &x1, &y1) == 2) {
      last_y = y1;
      // A segment fills the entries with x0 <= g < x1, possibly none. For the pairs (0,0), (1,10),
      // (2,30) and xdivs = 4 the step is 0.5: the first segment gives 0 and 5, the second 10 and
      // 20. The test on k keeps rounding in g from running past the table.
      while (x0 < x1 && k <= o.xdivs && x0 <= g && g < x1) {
        float frac = static_cast<float>((g - x0) / (x1 - x0));
        t->table[k] = (1.0 - frac) * y0 + frac * y1;
        ++k;
        g += t->dx;
      }
      x0 = x1;
      y0 = y1;
    }
  }
  // The upper end is not inside a segment, so the last entry is filled here with the final y, 30
  // in the example above.
  for (; k <= o.xdivs; ++k) t->table[k] = last_y;
  return true;
}

// The columns form: the n numbers of the file as rows of cols (1 to 3)
// values, column i into tabs[i]; a row cut short ends the reading. False
// when there is not one whole row.
bool ReadColumns(FILE* fp, int n, int cols, short mode, interpol_struct** tabs) {
  // Numbers left over after the last whole row are not used: 10 numbers in 3 columns make 3 rows,
  // and the tables get 2 divisions, that is 3 entries.
  int rows = n / cols;
  if (rows < 1) return false;
  // Tables made before a failure stay in tabs, and the caller releases them. The file has no x in
  // this form, so the range is set to 0 to 1.
  for (int i = 0; i < cols; ++i) tabs[i] = MakeTable(rows - 1, 0.0, 1.0, mode);
  for (int i = 0; i < cols; ++i)
    if (!tabs[i]) return false;
  float v[3];
  for (int j = 0; j < rows; ++j) {
    int got = 0;
    while (got < cols && std::fscanf(fp, "%f", &v[got]) == 1) ++got;
    // A row goes into the tables once it has been read whole, so the columns stay in step. Entries
    // after a short row keep the values the tables were made with.
    if (got < cols) break;
    for (int i = 0; i < cols; ++i) tabs[i]->table[j] = v[i];
  }
  return true;
}

}  // namespace

// Counts the numbers in the file, reads them again into up to three tables, and installs these
// under the names given. The element receives nothing until the reading has succeeded.
void FileToTab(int argc, char** argv) {
  const char* cmd = argv[0];
  FileToTabOptions o;
  if (!ReadFileToTabOptions(argc, argv, &o)) return;
  std::string filename = optargv[1], path = optargv[2], table1 = optargv[3];
  FILE* fp = std::fopen(filename.c_str(), "r");
  if (!fp) {
    ReportError("%s: could not open file %s\n", cmd, filename.c_str());
    return;
  }
  Element* e = GetElement(path.c_str());
  if (!e) {
    std::fclose(fp);
    ReportError("%s: could not find element %s\n", cmd, path.c_str());
    return;
  }
  // Returns to the first number after the skipped lines. It is needed for the count, for the
  // reading and, inside ReadXY, for the second pass, and it reports its own failure.
  auto rewind_and_skip = [&]() {
    std::rewind(fp);
    if (!SkipLines(fp, o.skiplines)) {
      ReportError("%s: EOF encountered before skiplines=%d lines read\n", cmd, o.skiplines);
      return false;
    }
    return true;
  };
  if (!rewind_and_skip()) {
    std::fclose(fp);
    return;
  }
  // Counting stops at the first text that is not a number, so whatever follows it does not take
  // part in the sizes.
  int n = 0;
  float f;
  while (std::fscanf(fp, "%f", &f) == 1) ++n;
  if (n == 0) {
    std::fclose(fp);
    ReportError("%s: Zero entries in file \n", cmd);
    return;
  }
  // An uneven count draws a warning and the command goes on with the whole rows.
  if ((o.xy && n % 2) || (o.has3 && n % 3) || (o.has2 && !o.has3 && n % 2))
    ReportWarning("%s: # of entries %d in file does not divide evenly into number of tables\n", cmd, n);
  if (!rewind_and_skip()) {
    std::fclose(fp);
    return;
  }

  interpol_struct* tabs[3] = {nullptr, nullptr, nullptr};
  // The single way out after a failure once tables may exist: it closes the file and releases what
  // was made. A null why means that the message was already given.
  auto fail = [&](const char* why) {
    std::fclose(fp);
    for (interpol_struct* t : tabs) InterpolFreeIfUnused(t);
    if (why) ReportError("%s: %s\n", cmd, why);
  };
  if (o.xy) {
    const char* why = nullptr;
    if (!ReadXY(fp, o, cmd, rewind_and_skip, &tabs[0], &why)) return fail(why);
  } else if (!ReadColumns(fp, n, o.has3 ? 3 : o.has2 ? 2 : 1, o.mode, tabs)) {
    return fail(kTooFew);
  }
  if (o.has_auto) {
    // The index table takes the second place; a second column read above
    // has no name to go under then.
    InterpolFreeIfUnused(tabs[1]);
    // n - 1 divisions give n entries holding their own index, so a file of 5 numbers gives 0, 1,
    // 2, 3, 4.
    tabs[1] = MakeTable(n - 1, 0.0, 1.0, o.mode);
    if (!tabs[1]) return fail(kTooFew);
    for (int i = 0; i < n; ++i) tabs[1]->table[i] = i;
  }
  std::fclose(fp);
  // Place i of names goes with place i of tabs. A null name means that the table there is not
  // wanted.
  const std::string* names[3] = {&table1, o.has_auto ? &o.autofill : (o.has2 ? &o.table2 : nullptr),
                                 o.has3 ? &o.table3 : nullptr};
  for (int i = 0; i < 3; ++i) {
    if (!tabs[i]) continue;
    // The tables are handed to InstallTable one by one; those without a name are released here,
    // since nothing else refers to them.
    if (names[i]) InstallTable(e, names[i]->c_str(), tabs[i]);
    else InterpolFreeIfUnused(tabs[i]);
  }
}

// ---- tab2file ------------------------------------------------------------------------------

void TabToFile(int argc, char** argv) {
  // Options, element and table names are checked first, then the file is opened, and the rows are
  // written in the form the mode asks for.
  static const char* kUsage = "file-name element table -table2 table -table3 table -mode mode -nentries n -overwrite\n";
  std::string table2, table3, mode = "y";
  bool has2 = false, has3 = false, overwrite = false;
  long nentries = 0;
  initopt(argc, argv, kUsage);
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    if (!std::strcmp(Q_optopt, "-table2")) {
      has2 = true;
      table2 = optargv[1];
    } else if (!std::strcmp(Q_optopt, "-table3")) {
      has3 = true;
      table3 = optargv[1];
    } else if (!std::strcmp(Q_optopt, "-mode")) {
      mode = optargv[1];
    } else if (!std::strcmp(Q_optopt, "-nentries")) {
      nentries = std::strtol(optargv[1], nullptr, 10);
    } else if (!std::strcmp(Q_optopt, "-overwrite")) {
      overwrite = true;
    }
  }
  if (status < 0) {
    printoptusage(argc, argv);
    std::printf("mode can be y, xy, alpha, beta, tau, minf index. 'y' is default\n");
    return;
  }
  // The first letter stands for the mode. An empty text has to become 'y', because strchr finds
  // the terminating null in its string and a zero m would match the lists below.
  char m = mode.empty() ? 'y' : mode[0];
  if (std::strchr("aitx", m) && (has2 || has3)) {
    printoptusage(argc, argv);
    std::printf("in modes: alpha tau xy index ; one table must be specified\n");
    return;
  }
  // beta and minf are formed from A and B together, with A as the first table and B as -table2.
  if (std::strchr("bm", m) && !has2) {
    printoptusage(argc, argv);
    std::printf("in modes: beta minf ; two tables must be specified\n");
    return;
  }
  std::string filename = optargv[1], path = optargv[2], name = optargv[3];
  Element* e = GetElement(path.c_str());
  if (!e) {
    std::printf("Element '%s' not found\n", path.c_str());
    return;
  }
  interpol_struct* t1 = GetTabByName(e, name.c_str());
  if (!t1) return;
  interpol_struct* t2 = nullptr;
  interpol_struct* t3 = nullptr;
  if (has2 && !(t2 = GetTabByName(e, table2.c_str()))) return;
  if (has3 && !(t3 = GetTabByName(e, table3.c_str()))) return;
  // A -table3 without -table2 is not written.
  if (!t2) t3 = nullptr;
  // Opened after the names have been resolved, so a refused command neither creates the file nor
  // empties it. Without -overwrite the rows are added at its end.
  FILE* fp = std::fopen(filename.c_str(), overwrite ? "w" : "a");
  if (!fp) {
    std::printf("Could not open file %s\n", filename.c_str());
    return;
  }
  bool two = std::strchr("bm", m) || t2;
  // L is the last index that can be read from each table taking part. With 3000 and 100 divisions,
  // rows 0 to 100 can be written.
  long L = t1->xdivs;
  if (two && t2) L = std::min<long>(L, t2->xdivs);
  if (t3 && !std::strchr("aitxbm", m)) L = std::min<long>(L, t3->xdivs);
  // Tables without entries write nothing.
  auto has_entries = [](const interpol_struct* t) { return t && t->table; };
  // An L of -1 makes the loop below run zero times, so no missing entry is read.
  if (!has_entries(t1) || (t2 && !has_entries(t2)) || (t3 && !has_entries(t3))) L = -1;
  // Without -nentries, or with a number not below L, the rows run to the end of the shortest
  // table.
  long last = nentries > 0 && nentries < L ? nentries : L;
  for (long i = 0; i <= last; ++i) {
    double x1 = i * t1->dx + t1->xmin;
    double a = t1->table[i];
    switch (m) {
      case 'x': std::fprintf(fp, "%f\t%f\n", x1, a); break;
      case 'a': std::fprintf(fp, "%f  %f\n", x1, a); break;
      // Expects the B table of a tabchannel gate, where the entry is alpha + beta, so 500 is
      // written as 0.002.
      case 't': std::fprintf(fp, "%f\t%f\n", x1, 1.0 / a); break;
      case 'i': std::fprintf(fp, "%ld\t%f\n", i, a); break;
      // beta = (alpha + beta) - alpha, placed on the x scale of the second table.
      case 'b': std::fprintf(fp, "%f\t%f\n", i * t2->dx + t2->xmin, t2->table[i] - a); break;
      // minf = alpha/(alpha + beta), for example 125/500 = 0.25.
      case 'm': std::fprintf(fp, "%f\t%f\n", x1, a / t2->table[i]); break;
      // Mode y, and letters without a case of their own, write the bare entries side by side, one
      // column for each table.
      default:
        if (t3) std::fprintf(fp, "%g\t%g\t%g\n", a, t2->table[i], t3->table[i]);
        else if (t2) std::fprintf(fp, "%g\t%g\n", a, t2->table[i]);
        else std::fprintf(fp, "%g\n", a);
        break;
    }
  }
  std::fclose(fp);
}
