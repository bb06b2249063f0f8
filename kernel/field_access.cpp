// Field access by name: field texts resolved against the generated field
// tables, and conversion of field values to and from text.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/event.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell.h"

namespace {

// Bytes of one stored pointer: arrays of pointers and pointer tables step by it.
constexpr long kPointerSize = static_cast<long>(sizeof(void*));
// The float format holds at most this many characters.
constexpr size_t kMaxFloatFormat = 9;

std::string float_format = "%0.10g";
std::string value_buffer;
std::string proper_buffer;
std::vector<PointerExtentFunc> extent_funcs;
std::vector<std::pair<std::string, std::string>> type_aliases;

// The type name the value conversions go by.
const char* value_type(const FieldInfo* info) {
  const char* t = info->type ? info->type : "";
  for (const auto& [name, base] : type_aliases)
    if (name == t) return base.c_str();
  return t;
}

void invalid_indexing() {
  ReportError("invalid array indexing\n");
}

bool names_field(const FieldInfo& info, const char* field) {
  const char* dot = info.name ? std::strrchr(info.name, '.') : nullptr;
  return dot && std::strcmp(dot + 1, field) == 0;
}

// The kernel's own records that point at arrays whose length they keep:
// the event ring of every buffer (size events) and the extended-field slots
// of every element (nextfields). Each derived struct has its own table
// entry for the field, at the offset of the base record.
template <typename Record, typename Member>
long member_offset(Member Record::*member) {
  static const Record probe{};
  return reinterpret_cast<const char*>(&(probe.*member)) - reinterpret_cast<const char*>(&probe);
}

long kernel_extent(const char* owner, const FieldInfo& info) {
  const char* t = info.type ? info.type : "";
  if (info.indirection == 1 && info.offset == member_offset(&buffer_type::event) &&
      !std::strcmp(t, "event_type") && names_field(info, "event")) {
    const buffer_type* b = reinterpret_cast<const buffer_type*>(owner);
    int capacity = BufferCapacity(b);
    return capacity >= 0 && capacity < b->size ? capacity : b->size;
  }
  if (info.indirection == 2 && info.offset == member_offset(&element_type::extfields) &&
      !std::strcmp(t, "char") && names_field(info, "extfields"))
    return reinterpret_cast<const element_type*>(owner)->nextfields;
  return -1;
}

// Number of values reachable from `pointer`, the value of the pointer field
// `info` of the struct at `owner`; -1 when no registered function knows.
// *which tells who knew: -1 the kernel, else the index of the function.
long pointer_extent(const char* owner, const FieldInfo& info, const void* pointer, int* which = nullptr) {
  long known = kernel_extent(owner, info);
  if (known >= 0) {
    if (which) *which = -1;
    return known;
  }
  for (size_t i = 0; i < extent_funcs.size(); ++i) {
    long n = extent_funcs[i](owner, &info, pointer);
    if (n >= 0) {
      if (which) *which = static_cast<int>(i);
      return n;
    }
  }
  return -1;
}

// The same asked of the one that knew it before.
long extent_by(int which, const char* owner, const FieldInfo& info, const void* pointer) {
  if (which == -1) return kernel_extent(owner, info);
  if (which < 0 || static_cast<size_t>(which) >= extent_funcs.size()) return -1;
  return extent_funcs[static_cast<size_t>(which)](owner, &info, pointer);
}

// Reads the bracket groups of `rest` (from its first '['). 0 when one is
// malformed, negative, or there are more than four.
bool read_indices(const char* rest, int* idx, int* n) {
  *n = 0;
  for (const char* p = std::strchr(rest, '['); p; p = std::strchr(p + 1, '[')) {
    int v = 0;
    if (std::sscanf(p + 1, "%d", &v) != 1 || !std::strchr(p + 1, ']') || v < 0) return false;
    if (*n >= 4) return false;
    idx[(*n)++] = v;
  }
  return true;
}

bool key_info(const char* type, const std::string& name, FieldInfo* info) {
  std::string key = std::string(type) + "." + name;
  return GetInfo(key.c_str(), info) != 0;
}

// ---- how far an address reaches --------------------------------------------------------

// The fields named in a struct's field-name list, in order.
std::vector<std::string> field_names(const char* type) {
  std::vector<std::string> names;
  const char* list = type ? FieldHashFind(type) : nullptr;
  if (!list) return names;
  const char* p = list;
  while (*p) {
    const char* end = p;
    while (*end && *end != '\n' && *end != ' ' && *end != '\t') ++end;
    if (end > p) names.emplace_back(p, end);
    p = *end ? end + 1 : end;
  }
  return names;
}

// A struct type with fields of its own that does not begin with the element
// header: other elements reached through pointers (parent, child ...) are
// not searched.
bool searchable_struct(const char* type) {
  if (!type || GetDatatype(type) != FIELD_TYPE_OTHER || !FieldHashFind(type)) return false;
  FieldInfo probe{};
  std::string t = type;
  return !(GetInfo((t + ".parent").c_str(), &probe) && GetInfo((t + ".msgin").c_str(), &probe));
}

// Values of `size` bytes readable from `at` when it lies in [first, first +
// n * size); -1 otherwise.
long rest_of(const char* first, long n, int size, const char* at) {
  if (!first || n <= 0 || at < first || at >= first + n * size) return -1;
  return (first + n * size - at) / size;
}

// Where the search stands: the element's record, and when it has gone
// through one of its pointers to another struct, that pointer's offset in
// the record and the struct's address.
struct Search {
  const char* record;
  long hop = -1;
  const char* hop_base = nullptr;
  ValueRoute* route = nullptr;
  const char* origin() const { return hop >= 0 ? hop_base : record; }
};

// Values of `size` bytes readable from `at` inside the struct of `type` at
// `base`: its arrays of that size, the arrays of that size its pointer
// fields reach with a known extent, and, `depth` pointers further, the
// same inside the structs they point at. -1 when `at` lies in none. With a
// route to fill, it says how the value is reached from the record.
long values_at(const Search& s, const char* base, const char* type, const char* at, int size, int depth) {
  for (const std::string& name : field_names(type)) {
    FieldInfo info{};
    if (!key_info(type, name, &info) || info.function) continue;
    long count = 1;
    for (int d = 0; d < info.dimensions && d < 4; ++d) count *= info.dimension_size[d];
    if (count <= 0) continue;
    const char* field = base + info.offset;
    const bool value_type = GetDatatype(info.type) != FIELD_TYPE_OTHER;
    if (info.indirection == 0) {
      if (value_type) {
        if (info.size == size) {
          long n = rest_of(field, count, size, at);
          if (n >= 0) {
            if (s.route) {
              *s.route = ValueRoute{};
              s.route->kind = VALUE_ROUTE_FIXED;
              s.route->hop = s.hop;
              s.route->field = at - s.origin();
              s.route->extent = n;
            }
            return n;
          }
        }
      } else if (info.size > 0 && at >= field && at < field + count * info.size && searchable_struct(info.type)) {
        // An embedded struct (or an array of them): the one holding `at`.
        const char* inner = field + (at - field) / info.size * info.size;
        long n = values_at(s, inner, info.type, at, size, depth);
        if (n >= 0) return n;
      }
      continue;
    }
    // Pointer fields (an array of them, too), each pointer by itself.
    for (long k = 0; k < count; ++k) {
      const char* slot = field + k * kPointerSize;
      const char* ptr = *reinterpret_cast<const char* const*>(slot);
      if (!ptr) continue;
      auto behind = [&](long row, const char* array, long n, int which) {
        if (!s.route) return;
        *s.route = ValueRoute{};
        s.route->kind = VALUE_ROUTE_POINTER;
        s.route->hop = s.hop;
        s.route->owner = base - s.origin();
        s.route->field = slot - base;
        s.route->row = row;
        s.route->index = (at - array) / size;
        s.route->extent = n;
        s.route->info = InfoHashFind(info.name);
        s.route->known_by = which;
      };
      if (value_type && info.size == size && info.indirection == 1) {
        int which = -2;
        long n = rest_of(ptr, pointer_extent(base, info, ptr, &which), size, at);
        if (n >= 0) {
          behind(-1, ptr, n, which);
          return n;
        }
      } else if (value_type && info.size == size && info.indirection == 2) {
        // A table of rows: each row asks for its own extent.
        long rows = pointer_extent(base, info, ptr);
        for (long r = 0; r < rows; ++r) {
          const char* row = reinterpret_cast<const char* const*>(ptr)[r];
          if (!row) continue;
          int which = -2;
          long n = rest_of(row, pointer_extent(base, info, row, &which), size, at);
          if (n >= 0) {
            behind(r, row, n, which);
            return n;
          }
        }
      } else if (!value_type && info.indirection == 1 && depth > 0 && searchable_struct(info.type)) {
        Search further = s;
        if (s.hop < 0) {
          further.hop = slot - s.record;
          further.hop_base = ptr;
        }
        long n = values_at(further, ptr, info.type, at, size, depth - 1);
        if (n >= 0) return n;
      }
    }
  }
  return -1;
}

// Row-major element offset of an array field, or -1 past a declared bound.
long array_offset(const FieldInfo& info, const int* idx, int n) {
  long sum = 0;
  for (int i = 0; i < n; ++i) {
    if (idx[i] >= info.dimension_size[i]) return -1;
    long stride = 1;
    for (int j = i + 1; j < n; ++j) stride *= info.dimension_size[j];
    sum += idx[i] * stride;
  }
  return sum * (info.indirection > 0 ? kPointerSize : info.size);
}

bool has_fmt_conversion(const std::string& f) {
  // One double conversion (e f g E G a A) with flags, width and precision;
  // anything else could make printf read arguments that are not there.
  int conversions = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    if (i + 1 < f.size() && f[i + 1] == '%') { ++i; continue; }
    size_t j = i + 1;
    while (j < f.size() && std::strchr("-+ #0", f[j])) ++j;
    while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j]))) ++j;
    if (j < f.size() && f[j] == '.') {
      ++j;
      while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j]))) ++j;
    }
    if (j >= f.size() || !std::strchr("efgEGaA", f[j])) return false;
    ++conversions;
    i = j;
  }
  return conversions == 1;
}

}  // namespace

void AddPointerExtentFunc(PointerExtentFunc func) {
  if (func) extent_funcs.push_back(func);
}

long ValuesReadableAt(Element* element, const void* address, int size) {
  if (!element || !element->object || !element->object->type || !address || size <= 0) return -1;
  const char* record = reinterpret_cast<const char*>(element);
  return values_at(Search{record}, record, element->object->type, static_cast<const char*>(address), size, 1);
}

bool FindValueRoute(Element* element, const void* address, int size, ValueRoute* route) {
  if (!route) return false;
  *route = ValueRoute{};
  if (!element || !element->object || !element->object->type || !address || size <= 0) return false;
  const char* record = reinterpret_cast<const char*>(element);
  Search s{record};
  s.route = route;
  if (values_at(s, record, element->object->type, static_cast<const char*>(address), size, 1) < 0) {
    *route = ValueRoute{};
    return false;
  }
  route->size = size;
  return true;
}

const void* FollowValueRoute(const Element* element, const ValueRoute& route, long* readable) {
  if (readable) *readable = 0;
  if (!element || route.kind == VALUE_ROUTE_NONE || route.size <= 0) return nullptr;
  const char* origin = reinterpret_cast<const char*>(element);
  if (route.hop >= 0) {
    origin = *reinterpret_cast<const char* const*>(origin + route.hop);
    if (!origin) return nullptr;
  }
  if (route.kind == VALUE_ROUTE_FIXED) {
    if (readable) *readable = route.extent;
    return origin + route.field;
  }
  if (!route.info) return nullptr;
  const char* owner = origin + route.owner;
  const char* array = *reinterpret_cast<const char* const*>(owner + route.field);
  if (!array) return nullptr;
  if (route.row >= 0) {
    long rows = extent_by(route.known_by, owner, *route.info, array);
    if (route.row >= rows) return nullptr;
    array = reinterpret_cast<const char* const*>(array)[route.row];
    if (!array) return nullptr;
  }
  long n = extent_by(route.known_by, owner, *route.info, array);
  if (route.index >= n) return nullptr;
  if (readable) *readable = n - route.index;
  return array + route.index * route.size;
}

int ComputeMode(const char* text) {
  if (!text) return 0;
  for (const char* p = text; *p; ++p) {
    if (*p == '.') return 1;
    if (*p == '-') return 2;
    if (*p == '[') return 3;
  }
  return 0;
}

int ComputeIndirection(const char* text) {
  if (!text) return 0;
  int n = 0;
  for (const char* p = text; *p && *p != '-' && *p != '.' && *p != '['; ++p)
    if (*p == '*') ++n;
  return n;
}

int IndexOffset(int i, int* index, int* dims, int ndims) {
  if (!index || !dims) return 0;
  int r = index[i];
  for (int j = i + 1; j < ndims; ++j) r *= dims[j];
  return r;
}

char* FieldNameProper(const char* text) {
  proper_buffer.clear();
  if (text) {
    const char* p = text;
    while (*p && !(std::isalpha(static_cast<unsigned char>(*p)) || *p == '_')) ++p;
    while (*p && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_')) proper_buffer += *p++;
  }
  return proper_buffer.data();
}

int StructSize(const char* type) {
  FieldInfo info{};
  if (!type || !GetInfo(type, &info)) return 0;
  return info.size;
}

int GetDatatype(const char* type) {
  if (!type) return FIELD_TYPE_OTHER;
  if (!std::strcmp(type, "char")) return FIELD_TYPE_CHAR;
  if (!std::strcmp(type, "short")) return FIELD_TYPE_SHORT;
  if (!std::strcmp(type, "int")) return FIELD_TYPE_INT;
  if (!std::strcmp(type, "float")) return FIELD_TYPE_FLOAT;
  if (!std::strcmp(type, "double")) return FIELD_TYPE_DOUBLE;
  return FIELD_TYPE_OTHER;
}

char* CalculateAddress(char* base, const char* type, const char* field, FieldInfo* out) {
  if (!base || !type || !field) return nullptr;
  int mode = ComputeMode(field);
  int stars = ComputeIndirection(field);
  const char* p = field;
  for (int s = stars; s > 0 && *p; ++p)
    if (*p == '*') --s;
  const char* end = p;
  while (*end && *end != '.' && *end != '-' && *end != '[') ++end;
  std::string name(p, end);
  int idx[4] = {0, 0, 0, 0};
  int n = 0;
  if (mode == 3 && !read_indices(end, idx, &n)) {
    invalid_indexing();
    return nullptr;
  }
  FieldInfo info{};
  if (!key_info(type, name, &info)) return nullptr;

  char* addr = base + info.offset;
  if (n == info.dimensions) {
    long off = array_offset(info, idx, n);
    if (off < 0) {
      invalid_indexing();
      return nullptr;
    }
    addr += off;
  } else if (info.indirection < n) {
    invalid_indexing();
    return nullptr;
  } else if (n > 0) {
    if (info.dimensions > 0) {
      // Indices through pointers on an array field (an array of pointers
      // named with fewer indices than dimensions) have no defined layout.
      invalid_indexing();
      return nullptr;
    }
    for (int k = 0; k < n; ++k) {
      char* ptr = *reinterpret_cast<char**>(addr);
      if (!ptr) return nullptr;
      // Every level asks: a table of rows (double**) knows the extent of
      // its rows as well as of itself.
      bool last_level = info.indirection - k <= 1;
      long extent = pointer_extent(base, info, ptr);
      // A text whose buffer no library knows is indexed within its
      // characters: the terminator and what lies past it are not the field's.
      if (extent < 0 && last_level && info.type && !std::strcmp(info.type, "char"))
        extent = static_cast<long>(std::strlen(ptr));
      if (extent >= 0 && idx[k] >= extent) {
        invalid_indexing();
        return nullptr;
      }
      addr = ptr + static_cast<long>(idx[k]) * (last_level ? info.size : kPointerSize);
    }
    info.indirection = static_cast<short>(info.indirection - n);
  }

  const char* rest = end;
  if (mode == 3) {
    const char* close = std::strrchr(end, ']');
    rest = close ? close + 1 : end + std::strlen(end);
  }
  if (*rest == '.') {
    if (info.indirection > 0) return nullptr;  // a pointer holds no struct to step into
    addr = CalculateAddress(addr, info.type, rest + 1, &info);
    if (!addr) return nullptr;
  } else if (*rest == '-') {
    if (rest[1] != '>' || info.indirection < 1) return nullptr;
    char* ptr = *reinterpret_cast<char**>(addr);
    if (!ptr) return nullptr;
    FieldInfo inner{};
    addr = CalculateAddress(ptr, info.type, rest + 2, &inner);
    if (!addr) return nullptr;
    info = inner;
  } else if (*rest) {
    return nullptr;  // text after the indices that is neither '.' nor "->"
  }

  if (stars >= 1 && stars <= info.indirection) {
    for (int s = 0; s < stars; ++s) {
      addr = *reinterpret_cast<char**>(addr);
      if (!addr) return nullptr;
    }
    info.indirection = static_cast<short>(info.indirection - stars);
  }
  if (out) *out = info;
  return addr;
}

int CalculateOffset(const char* type, const char* field, FieldInfo* out) {
  if (!type || !field) return -1;
  if (std::strchr(field, '*') || std::strchr(field, '-')) return -2;
  const char* end = field;
  while (*end && *end != '[' && *end != '.') ++end;
  std::string name(field, end);
  int idx[4] = {0, 0, 0, 0};
  int n = 0;
  if (*end == '[') {
    if (!read_indices(end, idx, &n)) return -2;
  }
  FieldInfo info{};
  if (!key_info(type, name, &info)) return -1;
  if (n != info.dimensions) return n == info.indirection ? -2 : -1;
  long off = array_offset(info, idx, n);
  if (off < 0) return -2;  // past a bound: the address path reports it
  long total = info.offset + off;
  const char* dot = std::strchr(field, '.');
  if (dot) {
    if (info.indirection > 0) return -1;
    FieldInfo inner{};
    int sub = CalculateOffset(info.type, dot + 1, &inner);
    if (sub < 0) return sub;
    total += sub;
    info = inner;
  }
  if (out) *out = info;
  return static_cast<int>(total);
}

char* GetFieldAdr(Element* element, const char* field, int* datatype) {
  if (!element || !field || !element->object) return nullptr;
  FieldInfo info{};
  char* addr = CalculateAddress(reinterpret_cast<char*>(element), element->object->type, field, &info);
  if (!addr) return nullptr;
  if (datatype) *datatype = GetDatatype(info.type);
  return addr;
}

char* GetSlotFieldAdr(Element* element, const char* field, int* datatype) {
  if (!element || !field || !element->object) return nullptr;
  FieldInfo info{};
  char* addr = CalculateAddress(reinterpret_cast<char*>(element), element->object->type, field, &info);
  if (!addr) return nullptr;
  // A single pointer stays typed: the plot widgets follow such a slot to the
  // array it points to.
  if (datatype) *datatype = info.indirection > 1 ? FIELD_TYPE_OTHER : GetDatatype(info.type);
  return addr;
}

// ---- values -----------------------------------------------------------------

int sim_set_float_format_checked(const char* format) {
  if (!format) return 0;
  std::string f = format;
  if (f.size() > kMaxFloatFormat || !has_fmt_conversion(f)) return 0;
  float_format = f;
  return 1;
}

void sim_set_float_format(const char* format) { sim_set_float_format_checked(format); }

const char* sim_get_float_format() { return float_format.c_str(); }

static void format_double(double v) {
  char buf[128];
  // The format is checked to hold exactly one double conversion.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(buf, sizeof buf, float_format.c_str(), v);
#pragma GCC diagnostic pop
  value_buffer = buf;
}

static void format_pointer(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "&%d",
                static_cast<int>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p))));
  value_buffer = buf;
}

void AddValueTypeAlias(const char* name, const char* base) {
  if (name && base) type_aliases.emplace_back(name, base);
}

char* GetValue(char* address, FieldInfo* info) {
  value_buffer.clear();
  if (!address || !info) return value_buffer.data();
  const char* t = value_type(info);
  char buf[64];
  if (info->function) {
    PFI f = *reinterpret_cast<PFI*>(address);
    const char* name = GetFuncName(f);
    if (name) value_buffer = name;
    else format_pointer(reinterpret_cast<void*>(f));
  } else if (!std::strcmp(t, "char") && info->indirection == 1) {
    const char* s = *reinterpret_cast<char**>(address);
    if (!s) value_buffer = "nil";
    else value_buffer = s;
  } else if (!std::strcmp(t, "char") && info->indirection == 0) {
    value_buffer = std::string(1, *address);
  } else if (!std::strcmp(t, "char")) {
    // char** and deeper: no text form.
  } else if (info->indirection >= 1) {
    format_pointer(*reinterpret_cast<void**>(address));
  } else if (!std::strcmp(t, "int")) {
    std::snprintf(buf, sizeof buf, "%d", *reinterpret_cast<int*>(address));
    value_buffer = buf;
  } else if (!std::strcmp(t, "float")) {
    format_double(static_cast<double>(*reinterpret_cast<float*>(address)));
  } else if (!std::strcmp(t, "double")) {
    format_double(*reinterpret_cast<double*>(address));
  } else if (!std::strcmp(t, "short")) {
    std::snprintf(buf, sizeof buf, "%d", *reinterpret_cast<short*>(address));
    value_buffer = buf;
  } else if (!std::strcmp(t, "unsigned char")) {
    std::snprintf(buf, sizeof buf, "%d", *reinterpret_cast<unsigned char*>(address));
    value_buffer = buf;
  } else if (!std::strcmp(t, "unsigned short")) {
    std::snprintf(buf, sizeof buf, "%d", *reinterpret_cast<unsigned short*>(address));
    value_buffer = buf;
  } else if (!std::strcmp(t, "unsigned long") && info->size == static_cast<int>(sizeof(unsigned long))) {
    std::snprintf(buf, sizeof buf, "%lu", *reinterpret_cast<unsigned long*>(address));
    value_buffer = buf;
  }
  return value_buffer.data();
}

int PutValue(char* address, FieldInfo* info, const char* value) {
  if (!address || !info || !value) return 0;
  const char* t = value_type(info);
  if (info->function) {
    PFI f = GetFuncAddress(value);
    if (!f) {
      std::printf("could not find function '%s'\n", value);
      return 0;
    }
    *reinterpret_cast<PFI*>(address) = f;
    return 1;
  }
  bool is_char = !std::strcmp(t, "char");
  if (info->indirection >= 1 && !is_char) {
    std::printf("unable to assign to type '%s'\n", t);
    return 0;
  }
  if (!std::strcmp(t, "int")) {
    *reinterpret_cast<int*>(address) = static_cast<int>(std::strtol(value, nullptr, 10));
  } else if (!std::strcmp(t, "float")) {
    *reinterpret_cast<float*>(address) = Atof(value);
  } else if (!std::strcmp(t, "double")) {
    *reinterpret_cast<double*>(address) = Atod(value);
  } else if (!std::strcmp(t, "short")) {
    *reinterpret_cast<short*>(address) = static_cast<short>(std::strtol(value, nullptr, 10));
  } else if (!std::strcmp(t, "unsigned char")) {
    *reinterpret_cast<unsigned char*>(address) = static_cast<unsigned char>(std::strtol(value, nullptr, 10));
  } else if (!std::strcmp(t, "unsigned short")) {
    *reinterpret_cast<unsigned short*>(address) =
        static_cast<unsigned short>(std::strtol(value, nullptr, 10));
  } else if (!std::strcmp(t, "unsigned long") && info->size == static_cast<int>(sizeof(unsigned long))) {
    *reinterpret_cast<unsigned long*>(address) = std::strtoul(value, nullptr, 10);
  } else if (is_char) {
    if (info->indirection == 0) *address = static_cast<char>(std::strtol(value, nullptr, 10));
    // The previous string may be shared with a prototype element, so it is not released.
    else if (info->indirection == 1) *reinterpret_cast<char**>(address) = CopyString(value);
  } else {
    std::printf("unable to assign to type '%s'\n", t);
    return 0;
  }
  return 1;
}

char* GetFieldStr(char* base, const char* type, const char* field, int* found) {
  FieldInfo info{};
  char* addr = CalculateAddress(base, type, field, &info);
  if (!addr) {
    if (found) *found = 0;
    return nullptr;
  }
  if (found) *found = 1;
  return GetValue(addr, &info);
}

int SetField(char* address, const char* type, const char* field, const char* value) {
  if (!address) {
    ReportError("SetField : NULL address for field '%s'. Unable to set\n", field ? field : "");
    return 0;
  }
  if (!field) {
    ReportError("SetField : must give a field to set");
    return 0;
  }
  FieldInfo info{};
  int off = CalculateOffset(type, field, &info);
  if (off < 0) {
    ReportError("SetField : could not make assignment to '%s'\n", field);
    return 0;
  }
  return PutValue(address + off, &info, value);
}
