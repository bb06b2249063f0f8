// Assignment of table fields by SET: copying, sharing, element-wise
// operations and installing a table handed over by the load commands.
//
//   field form   name      the entries of the table, in place
//                &name     its entry array
//                &&name    the field's pointer
//   value form   path/field        copy from that element's table
//                &path/field       share it
//                =op x operand     element-wise op with a number or a table
//                *...              the table being installed by loadtab/file2tab
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/kernel.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "tables/olf/olf.h"
#include "tables/olf/olf_internal.h"

namespace {

interpol_struct* installing = nullptr;

bool InNameList(const char* names, const std::string& name) {
  static const char kSeparators[] = " \t,:;/.-|!";
  std::string list = names ? names : "";
  size_t pos = 0;
  while (pos < list.size()) {
    size_t start = list.find_first_not_of(kSeparators, pos);
    if (start == std::string::npos) break;
    size_t end = list.find_first_of(kSeparators, start);
    if (end == std::string::npos) end = list.size();
    if (list.compare(start, end - start, name) == 0) return true;
    pos = end;
  }
  return false;
}

int Count(const interpol_struct* t) { return t && t->allocated && t->table ? t->xdivs + 1 : 0; }
bool Usable(const interpol_struct* t) { return t && t->allocated && t->xdivs > 0 && t->table; }

// Entry-wise operations on dst[0..n) with s(k) the second operand.
template <class Operand>
void Apply(double* d, int n, char op, Operand s) {
  switch (op) {
    case '*': for (int k = 0; k < n; ++k) d[k] *= s(k); break;
    case '+': for (int k = 0; k < n; ++k) d[k] += s(k); break;
    case '-': for (int k = 0; k < n; ++k) d[k] -= s(k); break;
    case '/': for (int k = 0; k < n; ++k) d[k] /= s(k); break;
    case '=': for (int k = 0; k < n; ++k) d[k] = s(k); break;
    default: break;
  }
}

}  // namespace

void InterpolInstallBegin(interpol_struct* t) { installing = t; }
void InterpolInstallEnd() { installing = nullptr; }
interpol_struct* InterpolInstalling() { return installing; }

void InstallTable(Element* element, const char* field, interpol_struct* t) {
  if (!t) return;
  char set_name[] = "SET";
  std::string f = field ? field : "";
  char value[] = "*loadtab";
  char* words[3] = {f.data(), value, nullptr};
  Action set{set_name, SET, t, 2, words, nullptr};
  InterpolInstallBegin(t);
  if (element) CallActionFunc(element, &set);
  InterpolInstallEnd();
  InterpolFreeIfUnused(t);
}

namespace {

// What a setting asks for, read from its field and value texts.
struct Setting {
  int prefix = 0;  // 1: &name, the entry array; 2: &&name, the pointer
  enum { COPY_FROM, SHARE, OPERATE, POINTER } kind = COPY_FROM;
  const char* source_text = "";
  char op = 0;
  bool number_operand = false;
  float number = 0.0f;
};

// The names the reports of one setting give.
struct SettingNames {
  std::string path, name, source_path, source_name;
  void DestNotAllocated() const {
    ReportError("in SetTable, dest table %s %s not allocated\n", path.c_str(), name.c_str());
  }
  void SrcNotAllocated() const {
    ReportError("in SetTable, src table %s %s not allocated\n", source_path.c_str(), source_name.c_str());
  }
  void SrcNotUsable() const {
    ReportError("SetTable: Src table %s %s not allocated\n", source_path.c_str(), source_name.c_str());
  }
};

// The value's form into s; false after the report when it cannot be used.
bool ReadValue(Setting* s, const char* raw, const char* value, const std::string& path, void* data) {
  s->source_text = value;
  if (value[0] == '&') {
    s->kind = Setting::SHARE;
    s->source_text = value + 1;
  } else if (value[0] == '=') {
    if (std::strlen(value) < 4) {
      ReportError("Cannot set interpol %s %s to invalid value %s\n", path.c_str(), raw, value);
      return false;
    }
    if (s->prefix) {
      ReportError("Cannot set interpol pointer %s %s to value %s\n", path.c_str(), raw, value);
      return false;
    }
    s->kind = Setting::OPERATE;
    s->op = value[1];
    s->source_text = value + 3;
    if (!std::strchr(s->source_text, '/')) {
      s->number_operand = true;
      s->number = Atof(s->source_text);
    }
  } else if (value[0] == '*') {
    // Only the load commands hand a table over this way; typed text never
    // names a table pointer.
    if (!data || data != installing) {
      ReportError("Cannot set interpol %s %s to invalid value %s\n", path.c_str(), raw, value);
      return false;
    }
    s->kind = Setting::POINTER;
    s->prefix = 2;
  }
  return true;
}

// The table field `name` of element (element_path in the reports): false
// after the report when there is none. field_word is the field's name as
// the report of a plain field gives it.
bool FindTable(Element* element, const std::string& name, const std::string& element_path, const char* field_word,
               interpol_struct*** field) {
  switch (FindTableField(element, name.c_str(), field)) {
    case TABLE_FIELD_MISSING:
      ReportError("could not find table %s on element %s\n", name.c_str(), element_path.c_str());
      return false;
    case TABLE_FIELD_PLAIN:
      ReportError("field %s on element %s is not a table\n", field_word, element_path.c_str());
      return false;
    default:
      return true;
  }
}

// The source table path/field the value names: false after the report.
bool FindSource(const char* text, SettingNames* names, interpol_struct*** field) {
  names->source_path = GetParentComponent(text);
  names->source_name = GetBaseComponent(text);
  std::string lookup = names->source_path;
  if (lookup.size() > 1 && lookup.back() == '/') lookup.pop_back();
  Element* source = lookup.empty() ? nullptr : GetElement(lookup.c_str());
  if (!source) {
    ReportError("could not find element %s\n", names->source_path.c_str());
    return false;
  }
  return FindTable(source, names->source_name, names->source_path, names->source_name.c_str(), field);
}

// name =op number: every entry of dst with the number.
void OperateWithNumber(interpol_struct* dst, char op, double c) {
  double* d = dst->table;
  int n = Count(dst);
  if (op == 'f') op = '=';
  if (op == 'i') {
    double sum = 0.0;
    for (int k = 0; k < n; ++k, sum += c) d[k] = sum;
  } else {
    Apply(d, n, op, [c](int) { return c; });
  }
}

// name =op path/field: the entries of dst from those of src.
void OperateWithTable(interpol_struct* dst, const interpol_struct* src, char op) {
  double* d = dst->table;
  if (op == 'f') {
    // Resample the source's whole range into the destination's entries.
    if (dst->xdivs > 0 && dst->table) {
      double step = (src->xmax - src->xmin) / dst->xdivs;
      double x = src->xmin;
      for (int k = 0; k <= dst->xdivs; ++k, x += step) d[k] = TabInterp(src, x);
    }
    return;
  }
  int n = std::min(Count(dst), Count(src));
  const double* s = src->table;
  switch (op) {
    case 'E': for (int k = 0; k < n; ++k) d[k] = std::exp(2.302585093 * s[k]); break;
    case 'e': for (int k = 0; k < n; ++k) d[k] = std::exp(s[k]); break;
    case 'L': for (int k = 0; k < n; ++k) d[k] = s[k] > 0 ? std::log10(s[k]) : 0.0; break;
    case 'l': for (int k = 0; k < n; ++k) d[k] = s[k] > 0 ? std::log(s[k]) : 0.0; break;
    case 'i': {
      double sum = 0.0;
      for (int k = 0; k < n; ++k) {
        double here = s[k];
        d[k] = sum;
        sum += here;
      }
      break;
    }
    default:
      Apply(d, n, op, [s](int k) { return s[k]; });
      break;
  }
}

// name: the entries of the table, in place.
void SetEntries(interpol_struct* dst, interpol_struct* src, const Setting& s, const SettingNames& names) {
  if (s.kind == Setting::SHARE) return;  // sharing needs & or &&: nothing to do
  if (!dst || !dst->allocated) {
    names.DestNotAllocated();
    return;
  }
  if (s.kind == Setting::OPERATE && s.number_operand) {
    OperateWithNumber(dst, s.op, s.number);
    return;
  }
  if (!src || !src->allocated) {
    names.SrcNotAllocated();
    return;
  }
  if (s.kind == Setting::COPY_FROM) {
    int n = std::min(Count(dst), Count(src));
    if (n > 0) std::memmove(dst->table, src->table, sizeof(double) * static_cast<size_t>(n));
    return;
  }
  OperateWithTable(dst, src, s.op);
}

// &name: the entry array, shared with the source or a copy of it.
void SetEntryArray(interpol_struct* dst, interpol_struct* src, const Setting& s, const SettingNames& names) {
  if (!dst) {
    names.DestNotAllocated();
    return;
  }
  if (s.kind == Setting::SHARE) {
    if (!src) {
      InterpolShareArray(dst, nullptr);
      dst->xdivs = 0;
      dst->allocated = 0;
    } else {
      InterpolShareArray(dst, src->table);
      dst->xdivs = src->xdivs;
      dst->allocated = src->allocated;
    }
    return;
  }
  if (!Usable(src)) {
    names.SrcNotUsable();
    return;
  }
  interpol_struct* copy = CopyInterpol(src);
  if (!copy) return;
  InterpolShareArray(dst, copy->table);
  dst->xdivs = src->xdivs;
  dst->allocated = src->allocated;
  InterpolFreeIfUnused(copy);
}

// &&name: which table the field holds, the source or a copy of it.
void SetTablePointer(interpol_struct** field, interpol_struct* src, const Setting& s, const SettingNames& names) {
  if (s.kind == Setting::SHARE) {
    InterpolAssign(field, src);
    return;
  }
  if (!Usable(src)) {
    names.SrcNotUsable();
    return;
  }
  interpol_struct* copy = create_interpol(src->xdivs, src->xmin, src->xmax);
  if (!copy) return;
  std::memcpy(copy->table, src->table, sizeof(double) * (static_cast<size_t>(src->xdivs) + 1));
  InterpolAssign(field, copy);
}

}  // namespace

int SetTable(Element* element, int /*argc*/, char** argv, void* data, const char* names) {
  if (!element) return 1;
  if (!argv || !argv[0]) return 0;
  const char* raw = argv[0];
  Setting setting;
  if (!std::strncmp(raw, "&&", 2)) setting.prefix = 2;
  else if (raw[0] == '&') setting.prefix = 1;
  SettingNames report;
  report.name = raw + setting.prefix;
  if (report.name.empty() || !InNameList(names, report.name)) return 0;

  const char* value = argv[1] ? argv[1] : "";
  report.path = Pathname(element);
  if (!ReadValue(&setting, raw, value, report.path, data)) return 1;

  interpol_struct** field = nullptr;
  if (!FindTable(element, report.name, report.path, raw, &field)) return 1;
  if (setting.kind == Setting::POINTER) {
    InterpolAssign(field, static_cast<interpol_struct*>(data));
    return 1;
  }
  interpol_struct** source_field = nullptr;
  if (!setting.number_operand && !FindSource(setting.source_text, &report, &source_field)) return 1;
  interpol_struct* src = source_field ? *source_field : nullptr;
  if (setting.prefix == 0) SetEntries(*field, src, setting, report);
  else if (setting.prefix == 1) SetEntryArray(*field, src, setting, report);
  else SetTablePointer(field, src, setting, report);
  return 1;
}
