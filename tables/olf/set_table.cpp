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

int SetTable(Element* element, int /*argc*/, char** argv, void* data, const char* names) {
  if (!element) return 1;
  if (!argv || !argv[0]) return 0;
  const char* raw = argv[0];
  int prefix = 0;  // 1: &name, the entry array; 2: &&name, the pointer
  if (!std::strncmp(raw, "&&", 2)) prefix = 2;
  else if (raw[0] == '&') prefix = 1;
  std::string name = raw + prefix;
  if (name.empty() || !InNameList(names, name)) return 0;

  const char* value = argv[1] ? argv[1] : "";
  std::string path = Pathname(element);
  enum { COPY_FROM, SHARE, OPERATE, POINTER } kind = COPY_FROM;
  const char* source_text = value;
  char op = 0;
  bool number_operand = false;
  float number = 0.0f;
  if (value[0] == '&') {
    kind = SHARE;
    source_text = value + 1;
  } else if (value[0] == '=') {
    if (std::strlen(value) < 4) {
      ReportError("Cannot set interpol %s %s to invalid value %s\n", path.c_str(), raw, value);
      return 1;
    }
    if (prefix) {
      ReportError("Cannot set interpol pointer %s %s to value %s\n", path.c_str(), raw, value);
      return 1;
    }
    kind = OPERATE;
    op = value[1];
    source_text = value + 3;
    if (!std::strchr(source_text, '/')) {
      number_operand = true;
      number = Atof(source_text);
    }
  } else if (value[0] == '*') {
    // Only the load commands hand a table over this way; typed text never
    // names a table pointer.
    if (!data || data != installing) {
      ReportError("Cannot set interpol %s %s to invalid value %s\n", path.c_str(), raw, value);
      return 1;
    }
    kind = POINTER;
    prefix = 2;
  }

  interpol_struct** field = nullptr;
  switch (FindTableField(element, name.c_str(), &field)) {
    case TABLE_FIELD_MISSING:
      ReportError("could not find table %s on element %s\n", name.c_str(), path.c_str());
      return 1;
    case TABLE_FIELD_PLAIN:
      ReportError("field %s on element %s is not a table\n", raw, path.c_str());
      return 1;
    default:
      break;
  }

  interpol_struct** source_field = nullptr;
  std::string source_path, source_name;
  if (kind != POINTER && !number_operand) {
    source_path = GetParentComponent(source_text);
    source_name = GetBaseComponent(source_text);
    std::string lookup = source_path;
    if (lookup.size() > 1 && lookup.back() == '/') lookup.pop_back();
    Element* source = lookup.empty() ? nullptr : GetElement(lookup.c_str());
    if (!source) {
      ReportError("could not find element %s\n", source_path.c_str());
      return 1;
    }
    switch (FindTableField(source, source_name.c_str(), &source_field)) {
      case TABLE_FIELD_MISSING:
        ReportError("could not find table %s on element %s\n", source_name.c_str(), source_path.c_str());
        return 1;
      case TABLE_FIELD_PLAIN:
        ReportError("field %s on element %s is not a table\n", source_name.c_str(), source_path.c_str());
        return 1;
      default:
        break;
    }
  }
  interpol_struct* dst = *field;
  interpol_struct* src = source_field ? *source_field : nullptr;
  auto error1 = [&] { ReportError("in SetTable, dest table %s %s not allocated\n", path.c_str(), name.c_str()); };
  auto error2 = [&] {
    ReportError("in SetTable, src table %s %s not allocated\n", source_path.c_str(), source_name.c_str());
  };
  auto error3 = [&] {
    ReportError("SetTable: Src table %s %s not allocated\n", source_path.c_str(), source_name.c_str());
  };

  if (kind == POINTER) {
    InterpolAssign(field, static_cast<interpol_struct*>(data));
    return 1;
  }
  if (prefix == 0) {
    if (kind == SHARE) return 1;  // sharing needs & or &&: nothing to do
    if (!dst || !dst->allocated) {
      error1();
      return 1;
    }
    if (kind == COPY_FROM) {
      if (!src || !src->allocated) {
        error2();
        return 1;
      }
      int n = std::min(Count(dst), Count(src));
      if (n > 0) std::memmove(dst->table, src->table, sizeof(double) * static_cast<size_t>(n));
      return 1;
    }
    double* d = dst->table;
    if (number_operand) {
      int n = Count(dst);
      double c = number;
      if (op == 'f') op = '=';
      if (op == 'i') {
        double sum = 0.0;
        for (int k = 0; k < n; ++k, sum += c) d[k] = sum;
      } else {
        Apply(d, n, op, [c](int) { return c; });
      }
      return 1;
    }
    if (!src || !src->allocated) {
      error2();
      return 1;
    }
    if (op == 'f') {
      // Resample the source's whole range into the destination's entries.
      if (dst->xdivs > 0 && dst->table) {
        double step = (src->xmax - src->xmin) / dst->xdivs;
        double x = src->xmin;
        for (int k = 0; k <= dst->xdivs; ++k, x += step) d[k] = TabInterp(src, x);
      }
      return 1;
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
    return 1;
  }
  if (prefix == 1) {
    if (!dst) {
      error1();
      return 1;
    }
    if (kind == SHARE) {
      if (!src) {
        InterpolShareArray(dst, nullptr);
        dst->xdivs = 0;
        dst->allocated = 0;
      } else {
        InterpolShareArray(dst, src->table);
        dst->xdivs = src->xdivs;
        dst->allocated = src->allocated;
      }
      return 1;
    }
    if (!Usable(src)) {
      error3();
      return 1;
    }
    interpol_struct* copy = CopyInterpol(src);
    if (!copy) return 1;
    InterpolShareArray(dst, copy->table);
    dst->xdivs = src->xdivs;
    dst->allocated = src->allocated;
    InterpolFreeIfUnused(copy);
    return 1;
  }
  // &&name: which table the field holds.
  if (kind == SHARE) {
    InterpolAssign(field, src);
    return 1;
  }
  if (!Usable(src)) {
    error3();
    return 1;
  }
  interpol_struct* copy = create_interpol(src->xdivs, src->xmin, src->xmax);
  if (!copy) return 1;
  std::memcpy(copy->table, src->table, sizeof(double) * (static_cast<size_t>(src->xdivs) + 1));
  InterpolAssign(field, copy);
  return 1;
}
