// One-dimensional interpolation tables: creation, counted ownership,
// resampling, rescaling, private copies, the SHOW printer, lookup of a table
// field by name and the loadtab form that dumps store tables in.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "tables/olf/olf.h"
#include "tables/olf/olf_internal.h"

namespace {

// Element fields holding each table made here, and headers using each entry
// array made here.
std::unordered_map<const interpol_struct*, int> header_users;
// Entry arrays are counted apart from headers because InterpolShareArray lets several headers use
// one array. A pointer not found in its map was not made here, and the hold and drop functions
// leave it alone.
std::unordered_map<const double*, int> array_users;

// The entries start at zero and the array starts with one user, the header about to receive it.
// Null comes back for a count of zero or less, or one whose size in bytes would not fit a long.
double* NewArray(long n) {
  if (n <= 0 || n > (LONG_MAX / static_cast<long>(sizeof(double)))) return nullptr;
  double* a = static_cast<double*>(std::calloc(static_cast<size_t>(n), sizeof(double)));
  if (a) array_users[a] = 1;
  return a;
}

void ArrayDrop(double* a) {
  if (!a) return;
  auto it = array_users.find(a);
  if (it == array_users.end()) return;  // not ours
  if (--it->second <= 0) {
    // The entry goes before the memory does, since a later allocation may return the same address
    // and must be counted from new.
    array_users.erase(it);
    std::free(a);
  }
}

void ArrayHold(double* a) {
  auto it = a ? array_users.find(a) : array_users.end();
  if (it != array_users.end()) ++it->second;
}

void FreeHeader(interpol_struct* t) {
  header_users.erase(t);
  // The entries are freed here just when no other header shares them.
  ArrayDrop(t->table);
  std::free(t);
}

std::string Num(double v) {
  // Shortest of %.15g and %.17g that reads back as the same double.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  // 0.1 reads back exactly from 15 digits; one third does not and is written as
  // 0.33333333333333331.
  if (std::strtod(buf, nullptr) != v) std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

}  // namespace

// ---- ownership -----------------------------------------------------------------------------

void InterpolHold(interpol_struct* t) {
  auto it = t ? header_users.find(t) : header_users.end();
  if (it != header_users.end()) ++it->second;
}

void InterpolDrop(interpol_struct* t) {
  auto it = t ? header_users.find(t) : header_users.end();
  if (it == header_users.end()) return;
  // A table that was made but never held stands at 0, so dropping it frees it as well.
  if (--it->second <= 0) FreeHeader(t);
}

void InterpolAssign(interpol_struct** field, interpol_struct* t) {
  if (!field) return;
  interpol_struct* old = *field;
  // The new table is held before the old one is dropped. When both are the same table with one
  // user, the count goes from 1 to 2 and back; the other order would free it in between.
  InterpolHold(t);
  *field = t;
  if (old != t) InterpolDrop(old);
  else InterpolDrop(t);  // the same table again: one user, not two
}

// Tells a table made here that nobody holds, 0, from a pointer not made here, -1.
int InterpolUsers(const interpol_struct* t) {
  auto it = t ? header_users.find(t) : header_users.end();
  return it == header_users.end() ? -1 : it->second;
}

int InterpolArrayUsers(const double* a) {
  auto it = a ? array_users.find(a) : array_users.end();
  return it == array_users.end() ? -1 : it->second;
}

void InterpolShareArray(interpol_struct* t, double* a) {
  if (!t || t->table == a) return;
  // Holding first keeps the new array counted before the old one may be freed. xdivs is not
  // changed, so the array needs at least xdivs + 1 entries.
  ArrayHold(a);
  ArrayDrop(t->table);
  t->table = a;
}

void InterpolFreeIfUnused(interpol_struct* t) {
  auto it = t ? header_users.find(t) : header_users.end();
  // Frees a table that was made but not stored in a field; one with users is left alone.
  if (it != header_users.end() && it->second <= 0) FreeHeader(t);
}

void SetSpacing(interpol_struct* t) {
  // With 0 divisions over a range of some width the floating division gives infinity, and invdx
  // becomes 0.
  t->dx = (t->xmax - t->xmin) / t->xdivs;
  // A vanishing (or undefined) spacing would make every lookup divide by it.
  t->invdx = std::fabs(t->dx) > 1e-50 ? 1.0 / t->dx : 1.0;
}

// ---- creation ----------------------------------------------------------------------------------

interpol_struct* create_interpol(int xdivs, double xmin, double xmax) {
  // A table has xdivs + 1 entries, a number that must itself fit an int because loops and dumps
  // count that way.
  if (xdivs < 0 || xdivs == INT_MAX) {
    std::fprintf(stderr, "Error while creating table: %d divisions\n", xdivs);
    return nullptr;
  }
  interpol_struct* t = static_cast<interpol_struct*>(std::calloc(1, sizeof(interpol_struct)));
  if (!t) return nullptr;
  t->table = NewArray(static_cast<long>(xdivs) + 1);
  if (!t->table) {
    std::free(t);
    std::fprintf(stderr, "Error while creating table: out of memory for %d divisions\n", xdivs);
    return nullptr;
  }
  t->xmin = xmin;
  t->xmax = xmax;
  t->xdivs = xdivs;
  SetSpacing(t);
  t->sx = t->sy = 1.0;
  t->ox = t->oy = 0.0;
  t->allocated = 1;
  t->calc_mode = LIN_INTERP;
  // A new table has no users yet. The caller stores it with InterpolAssign, which makes the count
  // 1, or gives it back with InterpolFreeIfUnused.
  header_users[t] = 0;
  return t;
}

// The old values are not carried over: the new entries are zero. If the allocation fails the old
// array is already given up and table is null. The spacing is not worked out here.
int alloc_interpoltable(interpol_struct* t, int xdivs) {
  if (!t || xdivs < 0 || xdivs == INT_MAX) return 0;
  t->xdivs = xdivs;
  ArrayDrop(t->table);
  t->table = NewArray(static_cast<long>(xdivs) + 1);
  return t->table ? 1 : 0;
}

int InterpolGrowInPlace(interpol_struct* t, int xdivs) {
  if (!t || !t->table || xdivs < t->xdivs || xdivs == INT_MAX) return 0;
  // Only a table that one field holds, with an entry array of its own, may
  // move: nothing else can be left pointing at the old entries.
  auto header = header_users.find(t);
  // The iterator points into the map rather than at the entries, so it still serves to erase the
  // old address after realloc has moved them.
  auto array = array_users.find(t->table);
  if (header == header_users.end() || header->second != 1 || array == array_users.end() || array->second != 1)
    return 0;
  size_t old_n = static_cast<size_t>(t->xdivs) + 1, n = static_cast<size_t>(xdivs) + 1;
  double* grown = static_cast<double*>(std::realloc(t->table, n * sizeof(double)));
  // A failed realloc leaves the old block as it was, so the table is unchanged.
  if (!grown) return 0;
  // realloc does not clear what it adds. Growing from 4 to 8 divisions zeroes entries 5 to 8.
  std::memset(grown + old_n, 0, (n - old_n) * sizeof(double));
  array_users.erase(array);
  array_users[grown] = 1;
  t->table = grown;
  t->xdivs = xdivs;
  // The range stays the same, so the step shrinks: 10 divisions over 0 to 10 grown to 20 give a
  // step of 0.5.
  SetSpacing(t);
  return 1;
}

// The caller must go on with the returned table, because t may have been freed. A new table starts
// with zero entries and a range of 0 to n, a step of 1; nothing is copied from the old one.
interpol_struct* realloc_interpol(interpol_struct* t, int n) {
  if (t && t->allocated && t->table && t->xdivs >= n) return t;
  // A table still held by element fields is released when the caller stores
  // the new one in its place (InterpolAssign); one held by nobody goes now.
  InterpolFreeIfUnused(t);
  return create_interpol(n, 0.0, static_cast<double>(n));
}

// ---- resampling --------------------------------------------------------------------------------

namespace {

// The old table's linear value at position u (old index units).
inline double LinearAt(const double* old, int m, double u) {
  // For u = 2.25 the result lies a quarter of the way from entry 2 to entry 3. From m upwards it
  // is the last entry, so that old[m + 1] is not read.
  int i = static_cast<int>(u);
  if (i < m) return old[i] + (u - i) * (old[i + 1] - old[i]);
  return old[m];
}

}  // namespace

// Resamples the entries to n divisions over the same range. The new values go into a fresh array,
// and until that is complete t is unchanged, so each early return leaves the table as it was.
int fill_table(interpol_struct* t, int n, short mode) {
  if (!t || !t->table) {
    std::printf("Error : NULL table. Filling aborted\n");
    return 0;
  }
  if (n < 3 || n == INT_MAX) {
    std::printf("Error : %d divisions for table is invalid. Filling aborted\n", n);
    return 0;
  }
  if (mode == C_SPLINE_FILL) {
    std::printf("C_SPLINE_FILL not yet implemented\n");
    return 0;
  }
  if (mode != B_SPLINE_FILL && mode != LINEAR_FILL) return 0;
  const int m = t->xdivs;
  if (mode == B_SPLINE_FILL && m < 2) {
    // The spline needs four neighbouring entries.
    std::printf("Error : %d divisions in the table are too few for B_SPLINE_FILL. Filling aborted\n", m);
    return 0;
  }
  const double* old = t->table;
  double* fresh = NewArray(static_cast<long>(n) + 1);
  if (!fresh) {
    std::printf("Error : %d divisions for table is invalid. Filling aborted\n", n);
    return 0;
  }
  // Width of one new division in old index units: going from 10 to 40 divisions gives 0.25.
  const double c = static_cast<double>(m) / n;
  double u = 0.0;
  int k = 0;
  if (mode == LINEAR_FILL) {
    // u is built by repeated addition and may end slightly above m; LinearAt then gives the last
    // entry.
    for (k = 0; k <= n; ++k, u += c) fresh[k] = LinearAt(old, m, u);
  } else {
    constexpr double kSixth = 1.0 / 6.0, kHalf = 0.5, kTwoThirds = 2.0 / 3.0;
    fresh[0] = LinearAt(old, m, u);
    u += c;
    k = 1;
    // The spline reads one entry before i and two after it, so the start of the table, up to old
    // index 2, is filled linearly.
    for (; k <= n && static_cast<int>(u) < 2; ++k, u += c) fresh[k] = LinearAt(old, m, u);
    for (; k <= n; ++k, u += c) {
      int i = static_cast<int>(u);
      // i + 2 must not pass the last entry. With 10 old divisions the spline runs up to i = 8, and
      // the loop below fills the rest linearly.
      if (i > m - 2) break;
      double s = u - i, s2 = s * s, s3 = s2 * s;
      // The weights of a uniform cubic B-spline, which add up to 1. At s = 0 they are 1/6, 2/3,
      // 1/6 and 0, so the curve smooths the entries instead of passing through them.
      double b0 = -s3 * kSixth + s2 * kHalf - s * kHalf + kSixth;
      double b1 = s3 * kHalf - s2 + kTwoThirds;
      double b2 = -s3 * kHalf + s2 * kHalf + s * kHalf + kSixth;
      double b3 = s3 * kSixth;
      fresh[k] = b0 * old[i - 1] + b1 * old[i] + b2 * old[i + 1] + b3 * old[i + 2];
    }
    for (; k <= n; ++k, u += c) fresh[k] = LinearAt(old, m, u);
  }
  // Drops this header's use alone; another header that shares the old array keeps the old values.
  ArrayDrop(t->table);
  t->table = fresh;
  t->xdivs = n;
  SetSpacing(t);
  return 1;
}

// ---- rescaling ---------------------------------------------------------------------------------

void scale_table(interpol_struct* t, const char* name, const char* value) {
  // The table is changed in place, so all fields that hold it see the new scale. A caller who
  // wants to rescale for one element alone makes a private copy first with one_tab_dup_func.
  if (!t || !name) return;
  double sx = t->sx, sy = t->sy, ox = t->ox, oy = t->oy;
  double* target = nullptr;
  if (!std::strcmp(name, "sx")) target = &sx;
  else if (!std::strcmp(name, "sy")) target = &sy;
  else if (!std::strcmp(name, "ox")) target = &ox;
  else if (!std::strcmp(name, "oy")) target = &oy;
  else return;
  // Without a readable number the target keeps its present value, and the steps below then change
  // nothing of substance.
  if (value) std::sscanf(value, "%lf", target);
  if (!(oy == t->oy) || !(sy == t->sy)) {
    // A scale of practically zero cannot be divided out, so the entries keep their size and just
    // the offset moves.
    double f = std::fabs(t->sy) < 1e-30 ? 1.0 : sy / t->sy;
    if (t->table)
      for (int i = 0; i <= t->xdivs; ++i) t->table[i] = (t->table[i] - t->oy) * f + oy;
  }
  // The x scale moves the range and leaves the entries alone: 0 to 10 with sx going from 1 to 2
  // becomes 0 to 20, and ox going from 0 to 5 then makes it 5 to 25.
  t->xmin = (t->xmin - t->ox) * sx / t->sx + ox;
  t->xmax = (t->xmax - t->ox) * sx / t->sx + ox;
  t->sx = sx;
  t->sy = sy;
  t->ox = ox;
  t->oy = oy;
  // The spacing depends on the range just changed; without this, lookups would still use the old
  // step.
  SetSpacing(t);
}

// ---- private copies ------------------------------------------------------------------------------

interpol_struct* CopyInterpol(const interpol_struct* old) {
  interpol_struct* t = create_interpol(old->xdivs, old->xmin, old->xmax);
  if (!t) return nullptr;
  // The assignment below overwrites the table pointer, so the new array is remembered here.
  // Otherwise it would be lost, and both headers would use the old array with a count of one.
  double* own = t->table;
  *t = *old;  // every header field, range, steps, scale and modes included
  t->table = own;
  if (old->table) std::memcpy(own, old->table, sizeof(double) * (static_cast<size_t>(old->xdivs) + 1));
  return t;
}

void one_tab_dup_func(interpol_struct** tp) {
  if (!tp || !*tp) return;
  interpol_struct* t = CopyInterpol(*tp);
  // The field loses its use of the shared table and becomes the single user of the copy. If the
  // copy cannot be made, the field keeps the shared table.
  if (t) InterpolAssign(tp, t);
}

void tab_dup_func(interpol_struct** a, interpol_struct** b) {
  one_tab_dup_func(a);
  one_tab_dup_func(b);
}

// ---- SHOW --------------------------------------------------------------------------------------

namespace {

// Entries printed into lines that wrap before 76 characters, each line
// beginning with the index label of its first entry.
struct EntryLines {
  // The line being built. The caller sets it to the first label, and Flush has to print what is
  // left after the last Add.
  std::string line;
  void Add(const std::string& label, double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%g", v);
    // The test comes before the entry is added, so an entry that would not fit starts a new line
    // under its own label.
    if (line.size() + std::strlen(text) > 76) {
      std::printf("%s\n", line.c_str());
      line = label;
    }
    line += ' ';
    line += text;
  }
  void Flush() { std::printf("%s\n", line.c_str()); }
};

std::string Label1(int i) {
  char b[24];
  std::snprintf(b, sizeof b, " [%3d] ", i);
  return b;
}

std::string Label2(int i, int j) {
  char b[40];
  std::snprintf(b, sizeof b, " [%3d][%3d] ", i, j);
  return b;
}

}  // namespace

int ShowInterpol(Action* action, const char* name, void* table, short dimension, int max) {
  const char* asked = action ? static_cast<const char*>(action->data) : nullptr;
  // 0 means that another table was asked for, so a caller such as DiskIn can try its tables in
  // turn; 1 means the request was answered here.
  if (!asked || !name || std::strcmp(asked, name) != 0) return 0;
  if (!table || dimension == 0) {
    action->passback = const_cast<char*>("Interpol struct: Not allocated");
    return 1;
  }
  if (dimension != 1 && dimension != 2) {
    action->passback = const_cast<char*>("Interpol struct: unknown table dimension");
    return 1;
  }
  if (dimension == 1) {
    interpol_struct* t = static_cast<interpol_struct*>(table);
    std::printf("%-20s = Interpol struct: \n", name);
    std::printf("  %-10s %-10s %-5s %-5s %-5s %-10s\n", "allocated", "calc_mode", "xdivs", "xmin", "xmax", "dx");
    std::printf("  %-10d %-10d %-5d %-5g %-5g %-10g\n", t->allocated, t->calc_mode, t->xdivs, t->xmin, t->xmax,
                t->dx);
    if (!t->allocated || !t->table) {
      action->passback = const_cast<char*>("array in interpol not allocated\n");
      return 1;
    }
    // max is the highest index shown, not a number of entries. With 100 divisions and max 50,
    // entries 0 to 50 are printed and 50 are reported as left out.
    int last = t->xdivs < max ? t->xdivs : max;
    EntryLines out;
    out.line = Label1(0);
    for (int i = 0; i <= last; ++i) out.Add(Label1(i), t->table[i]);
    out.Flush();
    if (max < t->xdivs) std::printf("   .... %d entries not displayed\n", t->xdivs - max);
  } else {
    interpol2d_struct* t = static_cast<interpol2d_struct*>(table);
    std::printf("%-20s = Interpol2D struct: \n", name);
    std::printf("  %-10s %-10s %-5s %-5s %-5s %-8s %-5s %-5s %-5s %-8s\n", "allocated", "calc_mode", "xdivs", "xmin",
                "xmax", "dx", "ydivs", "ymin", "ymax", "dy");
    std::printf("  %-10d %-10d %-5d %-5g %-5g %-8g %-5d %-5g %-5g %-8g\n", t->allocated, t->calc_mode, t->xdivs,
                t->xmin, t->xmax, t->dx, t->ydivs, t->ymin, t->ymax, t->dy);
    if (!t->allocated || !t->table) {
      action->passback = const_cast<char*>("array in interpol not allocated\n");
      return 1;
    }
    // Each direction is cut on its own: 100 by 100 divisions with max 50 show 51 * 51 = 2601 of
    // 10201 entries, leaving 7600.
    int lastx = t->xdivs < max ? t->xdivs : max;
    int lasty = t->ydivs < max ? t->ydivs : max;
    EntryLines out;
    out.line = Label2(0, 0);
    long shown = 0;
    for (int i = 0; i <= lastx; ++i)
      for (int j = 0; j <= lasty; ++j, ++shown) out.Add(Label2(i, j), t->table[i][j]);
    out.Flush();
    long total = (static_cast<long>(t->xdivs) + 1) * (static_cast<long>(t->ydivs) + 1);
    if (total > shown) std::printf("   .... %ld entries not displayed\n", total - shown);
  }
  action->passback = const_cast<char*>("End of interpol display");
  return 1;
}

// ---- fields that hold tables ----------------------------------------------------------------------

TableFieldKind FindTableField(Element* element, const char* field, interpol_struct*** where) {
  // Cleared at once, so where is set for the result TABLE_FIELD_1D and null for the others.
  if (where) *where = nullptr;
  if (!element || !element->object || !element->object->type || !field) return TABLE_FIELD_MISSING;
  FieldInfo info{};
  char* addr = CalculateAddress(reinterpret_cast<char*>(element), element->object->type, field, &info);
  if (!addr) return TABLE_FIELD_MISSING;
  if (GetDatatype(info.type) != FIELD_TYPE_OTHER) return TABLE_FIELD_PLAIN;
  // Only a pointer to a 1-D table may be read as one; any other pointer
  // field counts as not a table.
  if (info.indirection != 1 || !info.type || std::strcmp(info.type, "interpol_struct") != 0)
    return TABLE_FIELD_PLAIN;
  // This is the address of the field, not of the table, so that a caller can replace the table
  // through InterpolAssign. The field may still hold null.
  if (where) *where = reinterpret_cast<interpol_struct**>(addr);
  return TABLE_FIELD_1D;
}

interpol_struct* GetTabByName(Element* element, const char* field) {
  interpol_struct** where = nullptr;
  std::string path = Pathname(element);
  switch (FindTableField(element, field, &where)) {
    case TABLE_FIELD_MISSING:
      ReportError("could not find table %s on element %s\n", field ? field : "", path.c_str());
      return nullptr;
    case TABLE_FIELD_PLAIN:
      ReportError("field %s on element %s is not a table\n", field, path.c_str());
      return nullptr;
    default:
      break;
  }
  // The field is a table field but none has been made for it, which is reported apart from a wrong
  // name.
  if (!*where) {
    ReportError("table %s on element %s has not been allocated\n", field, path.c_str());
    return nullptr;
  }
  return *where;
}

// ---- dumps ---------------------------------------------------------------------------------------

int DumpInterpol(FILE* fp, Element* element, interpol_struct* t, const char* field) {
  if (!fp || !t) return 0;
  // The trailing backslash continues the command, so the entries that follow belong to the same
  // loadtab line.
  std::fprintf(fp, "loadtab %s %s %d %d %s %s \\\n", Pathname(element), field, t->calc_mode, t->xdivs,
               Num(t->xmin).c_str(), Num(t->xmax).c_str());
  size_t length = 0;
  const int n = t->xdivs + 1;
  for (int i = 0; i < n; ++i) {
    std::string text = " ";
    // A header without entries is written as zeros, so that the number of values still matches the
    // divisions given above.
    text += Num(t->table ? t->table[i] : 0.0);
    // Lines are broken before they pass 76 characters. The test on length keeps a break from
    // coming before the first entry of a line.
    if (length > 0 && length + text.size() > 76) {
      std::fputs(" \\\n", fp);
      length = 0;
    }
    std::fputs(text.c_str(), fp);
    length += text.size();
    // After each 200 entries a new command carries on: 450 entries break after 200 and after 400.
    // The second test avoids a continuation with nothing in it when the entries end exactly there.
    if ((i + 1) % 200 == 0 && i + 1 < n) {
      std::fputs("\nloadtab -continue \\\n", fp);
      length = 0;
    }
  }
  std::fputs("\n", fp);
  return 1;
}
