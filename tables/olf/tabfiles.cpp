// The binary channel-table file: TABSAVE writes the gate tables of a
// channel element, TABREAD reads them back into tables of the same sizes.
//
// Version 4 layout (native byte order, packed): byte version, double probe
// 4.0, int32 object kind, int32 gate count, then per gate int32 dimension,
// int32 tables per gate (2), int32 xdivs, doubles xmin xmax dx, and the
// pairs A[i] B[i]. A probe that does not read as 4.0 means the file was
// written with the other byte order. Versions 1-3 are read too.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "shell/errors.h"
#include "tables/olf/olf.h"
#include "tables/olf/olf_internal.h"

namespace {

constexpr int kTabChannelKind = 20;
constexpr int kTab2DChannelKind = 21;
constexpr int kTabCurrentKind = 26;
constexpr int kVersion = 4;

// One gate's pair of tables: 1-D for a tabchannel, 2-D otherwise.
struct Gate {
  interpol_struct* a = nullptr;
  interpol_struct* b = nullptr;
  interpol2d_struct* a2 = nullptr;
  interpol2d_struct* b2 = nullptr;
  int dimension() const { return a2 ? 2 : 1; }
};

// The object kind by the element's type name; 0 for "tabflux", -1 for
// anything else.
int KindOf(Element* e) {
  object_type* base = BaseObject(e);
  const char* name = base && base->name ? base->name : "";
  if (!std::strcmp(name, "tabchannel")) return kTabChannelKind;
  if (!std::strcmp(name, "tab2Dchannel")) return kTab2DChannelKind;
  if (!std::strcmp(name, "tabcurrent")) return kTabCurrentKind;
  if (!std::strcmp(name, "tabflux")) return 0;
  return -1;
}

// The allocated gates, X then Y then Z.
std::vector<Gate> GateList(Element* e, int kind) {
  std::vector<Gate> gates;
  auto add2 = [&](short alloced, interpol2d_struct* a, interpol2d_struct* b) {
    if (alloced && a && b && a->table && b->table) {
      Gate g;
      g.a2 = a;
      g.b2 = b;
      gates.push_back(g);
    }
  };
  if (kind == kTabChannelKind) {
    tab_channel_type* c = static_cast<tab_channel_type*>(e);
    const Gate all[3] = {{c->X_A, c->X_B}, {c->Y_A, c->Y_B}, {c->Z_A, c->Z_B}};
    const short flags[3] = {c->X_alloced, c->Y_alloced, c->Z_alloced};
    for (int g = 0; g < 3; ++g)
      if (flags[g] && all[g].a && all[g].b && all[g].a->table && all[g].b->table) gates.push_back(all[g]);
  } else if (kind == kTab2DChannelKind) {
    tab2channel_type* c = static_cast<tab2channel_type*>(e);
    add2(c->X_alloced, c->X_A, c->X_B);
    add2(c->Y_alloced, c->Y_A, c->Y_B);
    add2(c->Z_alloced, c->Z_A, c->Z_B);
  } else if (kind == kTabCurrentKind) {
    tab_current_type* c = static_cast<tab_current_type*>(e);
    add2(c->alloced, c->G_tab, c->I_tab);
  }
  return gates;
}

template <class T>
void Put(FILE* fp, T v) {
  std::fwrite(&v, sizeof v, 1, fp);
}

// A file read whole, with reads that stop at its end.
struct Reader {
  std::vector<unsigned char> bytes;
  size_t pos = 0;
  bool swap = false;
  bool ok = true;
  bool Raw(void* out, size_t n, bool swapped) {
    if (pos + n > bytes.size()) {
      ok = false;
      return false;
    }
    unsigned char tmp[8];
    std::memcpy(tmp, bytes.data() + pos, n);
    if (swapped)
      for (size_t i = 0; i < n / 2; ++i) std::swap(tmp[i], tmp[n - 1 - i]);
    std::memcpy(out, tmp, n);
    pos += n;
    return true;
  }
  int32_t Int() {
    int32_t v = 0;
    Raw(&v, sizeof v, swap);
    return v;
  }
  double Real() {
    double v = 0.0;
    Raw(&v, sizeof v, swap);
    return v;
  }
};

}  // namespace

int32_t tabiread(FILE* fp, int swap) {
  unsigned char b[4] = {0, 0, 0, 0};
  if (std::fread(b, 1, 4, fp) != 4) return 0;
  if (swap) {
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
  }
  int32_t v;
  std::memcpy(&v, b, 4);
  return v;
}

double tabfread(FILE* fp, int swap) {
  unsigned char b[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  if (std::fread(b, 1, 8, fp) != 8) return 0.0;
  if (swap)
    for (int i = 0; i < 4; ++i) std::swap(b[i], b[7 - i]);
  double v;
  std::memcpy(&v, b, 8);
  return v;
}

int TabChannel_SAVE(Element* element, Action* action) {
  if (action->argc != 1 || !action->argv) {
    ReportError(" usage: TABSAVE filename\n");
    return 0;
  }
  int kind = KindOf(element);
  if (kind == 0) return 0;
  if (kind < 0) {
    ReportError(" TABSAVE bug #1\n");
    return 0;
  }
  std::vector<Gate> gates = GateList(element, kind);
  if (gates.empty()) return 0;
  const char* name = action->argv[0];
  FILE* fp = std::fopen(name, "wb");
  if (!fp) {
    ReportError(" can't open file '%s'\n", name);
    return 0;
  }
  Put<unsigned char>(fp, kVersion);
  Put<double>(fp, 4.0);
  Put<int32_t>(fp, kind);
  Put<int32_t>(fp, static_cast<int32_t>(gates.size()));
  for (const Gate& g : gates) {
    Put<int32_t>(fp, g.dimension());
    Put<int32_t>(fp, 2);
    if (g.dimension() == 1) {
      Put<int32_t>(fp, g.a->xdivs);
      Put<double>(fp, g.a->xmin);
      Put<double>(fp, g.a->xmax);
      Put<double>(fp, g.a->dx);
      // The B table shares A's geometry; TABCREATE makes them together.
      for (int i = 0; i <= g.a->xdivs; ++i) {
        Put<double>(fp, g.a->table[i]);
        Put<double>(fp, i <= g.b->xdivs ? g.b->table[i] : 0.0);
      }
      continue;
    }
    const interpol2d_struct* a = g.a2;
    const interpol2d_struct* b = g.b2;
    Put<int32_t>(fp, a->xdivs);
    Put<double>(fp, a->xmin);
    Put<double>(fp, a->xmax);
    Put<double>(fp, a->dx);
    Put<int32_t>(fp, a->ydivs);
    Put<double>(fp, a->ymin);
    Put<double>(fp, a->ymax);
    Put<double>(fp, a->dy);
    for (int i = 0; i <= a->xdivs; ++i)
      for (int j = 0; j <= a->ydivs; ++j) {
        Put<double>(fp, a->table[i][j]);
        Put<double>(fp, i <= b->xdivs && j <= b->ydivs ? b->table[i][j] : 0.0);
      }
  }
  if (std::fclose(fp) != 0) ReportError(" can't write file '%s'\n", name);
  return 0;
}

namespace {

// One gate's tables as a file holds them, read and checked before any
// live table changes.
struct Staged {
  double xmin = 0, xmax = 0, dx = 0;
  double ymin = 0, ymax = 0, dy = 0;
  std::vector<double> a, b;  // the A and B entries, row by row for two dimensions
};

// The whole file into r; false after the report when it cannot be opened.
bool LoadFile(const char* name, Reader* r) {
  FILE* fp = std::fopen(name, "rb");
  if (!fp) {
    ReportError(" can't open file '%s'\n", name);
    return false;
  }
  unsigned char chunk[65536];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, fp)) > 0;) r->bytes.insert(r->bytes.end(), chunk, chunk + got);
  std::fclose(fp);
  return true;
}

void ReportTruncated(const char* name) { ReportError(" can't read file '%s': the file ends early\n", name); }

// The head of the file: its version (the first positive of up to four
// bytes; a version 4 file then tells its byte order by the double 4.0), the
// object type and the number of tables, which must be those of the element.
// The version, or 0 after the report.
int ReadHead(Reader* r, const char* name, int kind, size_t gates) {
  int version = 0;
  int last = 0;
  for (int i = 0; i < 4 && r->pos < r->bytes.size(); ++i) {
    last = static_cast<signed char>(r->bytes[r->pos++]);
    if (last > 0) {
      version = last;
      break;
    }
  }
  if (version == 0 || version > kVersion || (version == 2 && kind == kTabCurrentKind)) {
    ReportError(" can't read file '%s': wrong version #%d\n", name, last);
    return 0;
  }
  if (version == 4) {
    double probe = 0.0;
    r->Raw(&probe, sizeof probe, false);
    r->swap = !(probe == 4.0);
  }
  int32_t file_kind = r->Int();
  if (!r->ok) return ReportTruncated(name), 0;
  if (file_kind != kind) {
    ReportError(" can't read file '%s': wrong object type (%d)\n", name, file_kind);
    return 0;
  }
  int32_t count = r->Int();
  if (!r->ok) return ReportTruncated(name), 0;
  if (count != static_cast<int32_t>(gates)) {
    ReportError(" can't read file '%s': wrong number of tables (%d)\n", name, count);
    return 0;
  }
  return version;
}

// The entries of a two-dimensional gate, after its xdivs; false after the report.
bool ReadGate2D(Reader* r, const char* name, const Gate& g, int32_t xdivs, Staged* s) {
  if (xdivs != g.a2->xdivs || xdivs != g.b2->xdivs) {
    ReportError(" can't read file '%s': wrong xdivs for table (%d: %d)\n", name, xdivs, g.a2->xdivs);
    return false;
  }
  s->xmin = r->Real();
  s->xmax = r->Real();
  s->dx = r->Real();
  int32_t ydivs = r->Int();
  if (!r->ok) return ReportTruncated(name), false;
  if (ydivs != g.a2->ydivs || ydivs != g.b2->ydivs) {
    ReportError(" can't read file '%s': wrong ydivs for table (%d: %d)\n", name, ydivs, g.a2->ydivs);
    return false;
  }
  s->ymin = r->Real();
  s->ymax = r->Real();
  s->dy = r->Real();
  size_t n = static_cast<size_t>(xdivs + 1) * static_cast<size_t>(ydivs + 1);
  s->a.resize(n);
  s->b.resize(n);
  for (size_t i = 0; i < n; ++i) {
    s->a[i] = r->Real();
    s->b[i] = r->Real();
  }
  if (!r->ok) return ReportTruncated(name), false;
  return true;
}

// The entries of a one-dimensional gate, after its xdivs (a version 1 file
// holds one pair fewer); false after the report.
bool ReadGate1D(Reader* r, const char* name, int version, const Gate& g, int32_t xdivs, Staged* s) {
  if (xdivs != g.a->xdivs || xdivs != g.b->xdivs) {
    ReportError("can't read file '%s': wrong xdivs for table (%d: %d)\n", name, xdivs, g.a->xdivs);
    return false;
  }
  s->xmin = r->Real();
  s->xmax = r->Real();
  s->dx = r->Real();
  int pairs = version == 1 ? xdivs : xdivs + 1;
  s->a.resize(static_cast<size_t>(pairs));
  s->b.resize(static_cast<size_t>(pairs));
  for (int i = 0; i < pairs; ++i) {
    s->a[static_cast<size_t>(i)] = r->Real();
    s->b[static_cast<size_t>(i)] = r->Real();
  }
  if (!r->ok) return ReportTruncated(name), false;
  return true;
}

// One gate: its dimension, (from version 2) its table type, its xdivs and
// entries; false after the report.
bool ReadGate(Reader* r, const char* name, int version, const Gate& g, Staged* s) {
  const int expect = g.dimension();
  int32_t dim = r->Int();
  if (!r->ok) return ReportTruncated(name), false;
  if (dim != expect) {
    ReportError("can't read file '%s': wrong dimension of table (%d: %d)\n", name, expect, dim);
    return false;
  }
  if (version >= 2) {
    int32_t per_gate = r->Int();
    if (!r->ok) return ReportTruncated(name), false;
    if (per_gate != 2) {
      ReportError("can't read file '%s': wrong type of table (%d: %d)\n", name, 2, per_gate);
      return false;
    }
  }
  int32_t xdivs = r->Int();
  if (!r->ok) return ReportTruncated(name), false;
  return expect == 2 ? ReadGate2D(r, name, g, xdivs, s) : ReadGate1D(r, name, version, g, xdivs, s);
}

// The staged geometry and entries into the gate's A and B tables.
void InstallGate(const Gate& g, const Staged& s) {
  if (g.dimension() == 2) {
    for (interpol2d_struct* t : {g.a2, g.b2}) {
      t->xmin = s.xmin;
      t->xmax = s.xmax;
      t->dx = s.dx;
      t->invdx = 1.0 / s.dx;
      t->ymin = s.ymin;
      t->ymax = s.ymax;
      t->dy = s.dy;
      t->invdy = 1.0 / s.dy;
    }
    const int cols = g.a2->ydivs + 1;
    for (size_t i = 0; i < s.a.size(); ++i) {
      g.a2->table[i / cols][i % cols] = s.a[i];
      g.b2->table[i / cols][i % cols] = s.b[i];
    }
    return;
  }
  for (interpol_struct* t : {g.a, g.b}) {
    t->xmin = s.xmin;
    t->xmax = s.xmax;
    t->dx = s.dx;
    t->invdx = 1.0 / s.dx;
  }
  for (size_t i = 0; i < s.a.size(); ++i) {
    g.a->table[i] = s.a[i];
    g.b->table[i] = s.b[i];
  }
}

}  // namespace

int TabChannel_READ(Element* element, Action* action) {
  if (action->argc != 1 || !action->argv) {
    ReportError(" usage: TABREAD filename\n");
    return 0;
  }
  std::string path = Pathname(element);
  int kind = KindOf(element);
  if (kind <= 0) {
    if (kind < 0) ReportError(" TABREAD bug #1\n");
    ReportError(" no tables allocated in %s\n", path.c_str());
    return 0;
  }
  std::vector<Gate> gates = GateList(element, kind);
  if (gates.empty()) {
    ReportError(" no tables allocated in %s\n", path.c_str());
    return 0;
  }
  const char* name = action->argv[0];
  Reader r;
  if (!LoadFile(name, &r)) return 0;
  // Everything is read and checked before any table changes, so a bad
  // file leaves the live tables as they were.
  int version = ReadHead(&r, name, kind, gates.size());
  if (version == 0) return 0;
  std::vector<Staged> staged(gates.size());
  for (size_t k = 0; k < gates.size(); ++k)
    if (!ReadGate(&r, name, version, gates[k], &staged[k])) return 0;
  for (size_t k = 0; k < gates.size(); ++k) InstallGate(gates[k], staged[k]);
  return 0;
}
