// The layer's base operations on attribute values and variable shapes, the
// text forms of values, the index lookup of a value given as text, and the
// value utilities both back ends share.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diskio/absff.h"

// Keeps attribute and variable values as raw arrays tagged with a type code, and converts them to
// and from text. Absff_TypeWidth underlies this: width 0 marks an unknown type, for which nothing
// is allocated or copied. Attribute functions work on the array held in the AbsffAttr record,
// while variable functions go through the function pointers of AbsffVar, with a temporary array
// between the texts and the back end. Index lookups compare values read back as text and halve the
// range; the fast form keeps its place in fast_index between calls, so it must be reset before
// earlier targets are looked up.
const char* const name2type[ABSFF_NTYPES] = {"uint8",   "int8",    "uint16", "int16",  "uint32",
                                             "int32",   "uint64",  "int64",  "float32", "float64",
                                             "uchar8",  "char8",   "char16", "string"};

// Bytes per element. The 0 for an unknown code doubles as the validity test in the functions
// below, so a new type must get its width here before they accept it. A string element is a
// pointer, not its characters.
int Absff_TypeWidth(int type) {
  switch (type) {
    case ABSFF_UINT8: case ABSFF_INT8: case ABSFF_UCHAR8: case ABSFF_CHAR8: return 1;
    case ABSFF_UINT16: case ABSFF_INT16: return 2;
    case ABSFF_UINT32: case ABSFF_INT32: case ABSFF_FLOAT32: return 4;
    case ABSFF_UINT64: case ABSFF_INT64: case ABSFF_FLOAT64: return 8;
    case ABSFF_STRING: return static_cast<int>(sizeof(char*));
    default: return 0;
  }
}

namespace {

// True when count elements from start lie inside an array of n. With n = 5, start 2 and count 3
// pass (2 + 3 = 5), while count 4 fails. As start must be below n, an empty array has no valid
// range, not even for count 0.
bool ValidRange(int64_t n, int64_t start, int64_t count) {
  return count >= 0 && count <= n && start >= 0 && start < n && start + count <= n;
}

// The null tests come first, so setters can pass on an attribute pointer they have not checked
// themselves.
bool Writable(const AbsffAttr* a) { return a && a->file_interface && a->file_interface->is_writable; }

// Going through memcpy means the buffer needs neither the alignment of T nor to have been declared
// as an array of T. The index i counts elements, not bytes.
template <class T>
T Load(const void* values, int64_t i) {
  T v;
  std::memcpy(&v, static_cast<const char*>(values) + i * static_cast<int64_t>(sizeof(T)), sizeof v);
  return v;
}
template <class T>
void Store(void* values, int64_t i, T v) {
  std::memcpy(static_cast<char*>(values) + i * static_cast<int64_t>(sizeof(T)), &v, sizeof v);
}

// Number of elements in a request, with one count per dimension: counts {2, 3} give 6. A missing
// shape or count gives 0, which callers take as nothing to transfer.
int64_t ShapeCount(const Absff_VariableShape* shape, const int64_t* count) {
  if (!shape || shape->ndims <= 0 || !count) return 0;
  int64_t n = 1;
  for (int d = 0; d < shape->ndims; ++d) n *= count[d];
  return n;
}

}  // namespace

// ---- text forms ----------------------------------------------------------------------------

char* Absff_ValueToString(const void* values, int type, int64_t i) {
  // The result is a fresh copy that the caller frees, or null for a null array or an unknown type.
  if (!values) return nullptr;
  char text[64];
  switch (type) {
    case ABSFF_UINT8:
    case ABSFF_UCHAR8:
      // One-byte types are written as a character, not a number: the value 65 becomes "A". A zero
      // byte gives the empty text, which Absff_StringToValue turns back into 0.
      std::snprintf(text, sizeof text, "%c", Load<unsigned char>(values, i));
      break;
    case ABSFF_INT8:
    case ABSFF_CHAR8:
      std::snprintf(text, sizeof text, "%c", Load<signed char>(values, i));
      break;
    case ABSFF_UINT16: std::snprintf(text, sizeof text, "%d", Load<uint16_t>(values, i)); break;
    case ABSFF_INT16: std::snprintf(text, sizeof text, "%d", Load<int16_t>(values, i)); break;
    case ABSFF_UINT32:
    // Both 32-bit types share the signed form. An unsigned 4294967295 is written as "-1", and
    // reading "-1" back stores the same 32 bits.
    case ABSFF_INT32: std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(Load<uint32_t>(values, i))); break;
    case ABSFF_UINT64:
    case ABSFF_INT64:
      std::snprintf(text, sizeof text, "%ld", static_cast<long>(Load<int64_t>(values, i)));
      break;
    case ABSFF_FLOAT32: std::snprintf(text, sizeof text, "%g", static_cast<double>(Load<float>(values, i))); break;
    case ABSFF_FLOAT64: std::snprintf(text, sizeof text, "%g", Load<double>(values, i)); break;
    case ABSFF_STRING: return Absff_CopyString(Load<const char*>(values, i));
    default: return nullptr;
  }
  return Absff_CopyString(text);
}

// Parses text into slot i. A null text or unknown type returns -1 and leaves the slot as it was,
// so in a zeroed array such an entry stays 0.
int Absff_StringToValue(void* values, int type, int64_t i, const char* text) {
  if (!values || !text) return -1;
  switch (type) {
    case ABSFF_UINT8:
    case ABSFF_UCHAR8:
    case ABSFF_INT8:
    // Takes the first character itself, so "7" stores the character code of 7 and the rest of a
    // longer text is ignored.
    case ABSFF_CHAR8: Store<char>(values, i, text[0]); return 1;
    case ABSFF_UINT16:
    case ABSFF_INT16:
      Store<uint16_t>(values, i, static_cast<uint16_t>(std::strtol(text, nullptr, 10)));
      return 1;
    case ABSFF_UINT32:
    case ABSFF_INT32:
      Store<uint32_t>(values, i, static_cast<uint32_t>(std::strtol(text, nullptr, 10)));
      return 1;
    case ABSFF_UINT64:
    case ABSFF_INT64: Store<int64_t>(values, i, Absff_Atol(text)); return 1;
    case ABSFF_FLOAT32: Store<float>(values, i, Absff_Atof(text)); return 1;
    case ABSFF_FLOAT64: Store<double>(values, i, Absff_Atod(text)); return 1;
    // Stores the pointer, not a copy: the text must outlive the array, and it is not freed along
    // with it.
    case ABSFF_STRING: Store<const char*>(values, i, text); return 1;
    default: return -1;
  }
}

// ---- utilities ---------------------------------------------------------------------------------

void* Absff_AllocDefaultValues(int type, int64_t n) {
  int w = Absff_TypeWidth(type);
  if (w == 0 || n < 0) return nullptr;
  // A count of 0 still allocates one element, so a null result means failure and not an empty
  // array. calloc makes the default value 0.
  return std::calloc(static_cast<size_t>(n > 0 ? n : 1), static_cast<size_t>(w));
}

// realloc may move the array, so the caller must go on with the returned pointer. If it fails, the
// old block comes back, still allocated.
void* Absff_ReallocDefaultValues(void* values, int type, int64_t n) {
  int w = Absff_TypeWidth(type);
  if (w == 0 || n < 0) return values;
  void* grown = std::realloc(values, static_cast<size_t>(n > 0 ? n : 1) * static_cast<size_t>(w));
  return grown ? grown : values;
}

// Text values are pointers the caller owns; copying them would write into
// buffers of unknown size, so the copies refuse the string type (no back
// end of this system stores strings).
int Absff_CopyFromValues(void* dst, const void* src, int type, int64_t n, int64_t start, int64_t count) {
  int w = Absff_TypeWidth(type);
  if (!dst || !src || w == 0 || type == ABSFF_STRING || !ValidRange(n, start, count)) return -1;
  // The offset applies to the source: the selected elements land at the beginning of dst. For
  // float32 with start 2 and count 3, 12 bytes are read from byte 8. memmove allows the two
  // buffers to overlap.
  std::memmove(dst, static_cast<const char*>(src) + start * w, static_cast<size_t>(count * w));
  return 1;
}

int Absff_CopyToValues(void* dst, const void* src, int type, int64_t n, int64_t start, int64_t count) {
  int w = Absff_TypeWidth(type);
  if (!dst || !src || w == 0 || type == ABSFF_STRING || !ValidRange(n, start, count)) return -1;
  // The mirror image of Absff_CopyFromValues: here start and n describe dst, and src is read from
  // its first element.
  std::memmove(static_cast<char*>(dst) + start * w, src, static_cast<size_t>(count * w));
  return 1;
}

Absff_VariableShape* Absff_ConstructDefaultShape(const char* name) {
  auto* s = static_cast<Absff_VariableShape*>(std::calloc(1, sizeof(Absff_VariableShape)));
  if (!s) return nullptr;
  s->ndims = 1;
  s->dimnames = static_cast<char**>(std::calloc(1, sizeof(char*)));
  s->dimsizes = static_cast<int64_t*>(std::calloc(1, sizeof(int64_t)));
  s->dimflags = static_cast<signed char*>(std::calloc(1, 1));
  if (!s->dimnames || !s->dimsizes || !s->dimflags) {
    // The record came zeroed from calloc, so the release function can tell which arrays exist and
    // frees just those.
    Absff_FreeVariableShape(&s);
    return nullptr;
  }
  s->dimnames[0] = Absff_CopyString(name);
  s->dimsizes[0] = 0;
  s->dimflags[0] = -1;
  return s;
}

// Meant for the one-dimensional shape of Absff_ConstructDefaultShape, since it frees one name. The
// caller's pointer is not cleared, unlike in Absff_FreeVariableShape.
void Absff_DestructDefaultShape(Absff_VariableShape** shape) {
  if (!shape || !*shape) return;
  Absff_VariableShape* s = *shape;
  if (s->dimnames) std::free(s->dimnames[0]);
  std::free(s->dimnames);
  std::free(s->dimsizes);
  std::free(s->dimflags);
  std::free(s);
}

char* Absff_CopyString(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

void Absff_FreeString(char* text) { std::free(text); }

// Text that does not begin with a number yields 0, the same as "0", so callers cannot tell the two
// apart. The two functions that follow behave alike.
float Absff_Atof(const char* text) {
  float v = 0;
  if (!text || std::sscanf(text, "%f", &v) != 1) return 0;
  return v;
}

double Absff_Atod(const char* text) {
  double v = 0;
  if (!text || std::sscanf(text, "%lf", &v) != 1) return 0;
  return v;
}

int64_t Absff_Atol(const char* text) {
  long v = 0;
  if (!text || std::sscanf(text, "%ld", &v) != 1) return 0;
  return v;
}

// ---- attributes ----------------------------------------------------------------------------------

int Absff_CreateMetadata(AbsffAttr* a, int type, int64_t count) {
  // Write access is not asked for here, unlike in the setters below, so attributes of a file open
  // for reading can be set up too.
  if (!a || !a->file_interface || count < 0) return -1;
  if (!a->values) {
    void* v = Absff_AllocDefaultValues(type, count);
    if (!v) return -1;
    a->values = v;
  } else if (count > a->value_count) {
    // A larger count than the array holds: a larger array, the old values
    // kept where the type stays, the new ones 0.
    void* v = Absff_AllocDefaultValues(type, count);
    if (!v) return -1;
    int w = Absff_TypeWidth(type);
    // value_type and value_count still describe the old array at this point; they must not be
    // updated before this copy. Widths are compared, not type codes, and the bytes move
    // unconverted.
    if (w == Absff_TypeWidth(a->value_type)) std::memcpy(v, a->values, static_cast<size_t>(a->value_count * w));
    std::free(a->values);
    a->values = v;
  }
  a->value_type = type;
  a->value_count = count;
  return 1;
}

// Old values are dropped, not converted: the attribute keeps its count and starts again from zeros
// in the new type.
int Absff_SetMetadataType(AbsffAttr* a, int type) {
  if (!Writable(a)) return -1;
  std::free(a->values);
  a->values = Absff_AllocDefaultValues(type, a->value_count);
  a->value_type = type;
  return 1;
}

// Growing keeps the old values and zeroes the added ones: going from 2 to 5 float32 values clears
// 12 bytes from byte 8. Shrinking changes the count and leaves the allocation alone.
int Absff_SetMetadataSize(AbsffAttr* a, int64_t count) {
  if (!Writable(a) || count < 0) return -1;
  if (!a->values) {
    a->values = Absff_AllocDefaultValues(a->value_type, count);
  } else if (count > a->value_count) {
    int w = Absff_TypeWidth(a->value_type);
    if (w == 0) return -1;
    void* v = std::realloc(a->values, static_cast<size_t>(count) * static_cast<size_t>(w));
    if (!v) return -1;
    std::memset(static_cast<char*>(v) + a->value_count * w, 0, static_cast<size_t>((count - a->value_count) * w));
    a->values = v;
  }
  a->value_count = count;
  return 1;
}

int Absff_SetMetadataValues(AbsffAttr* a, void* data, int64_t start, int64_t count) {
  if (!Writable(a) || !data || !ValidRange(a->value_count, start, count)) return -1;
  if (!a->values) {
    a->values = Absff_AllocDefaultValues(a->value_type, a->value_count);
    if (!a->values) return -1;
  }
  // The caller handed back the attribute's own array, so the values are already in place.
  if (data == a->values) return 1;
  return Absff_CopyToValues(a->values, data, a->value_type, a->value_count, start, count) == -1 ? -1 : 1;
}

int Absff_SetMetadataValuesFromString(AbsffAttr* a, char** texts, int64_t start, int64_t count) {
  // count is checked before it sizes the temporary array; start is checked later, by
  // Absff_SetMetadataValues.
  if (!texts || !Writable(a) || count < 0 || count > a->value_count) return -1;
  if (a->value_type == ABSFF_STRING) return Absff_SetMetadataValues(a, texts, start, count);
  void* temp = Absff_AllocDefaultValues(a->value_type, count);
  if (!temp) return -1;
  // texts is read from index 0; start shifts the destination alone. A null entry leaves the zero
  // of the fresh array, so 0 is written for it.
  for (int64_t i = 0; i < count; ++i) Absff_StringToValue(temp, a->value_type, i, texts[i]);
  int r = Absff_SetMetadataValues(a, temp, start, count);
  std::free(temp);
  return r;
}

int Absff_GetMetadataType(AbsffAttr* a) { return a && a->file_interface ? a->value_type : -1; }
long Absff_GetMetadataSize(AbsffAttr* a) { return a && a->file_interface ? static_cast<long>(a->value_count) : -1; }

int Absff_GetMetadataValues(AbsffAttr* a, void* data, int64_t start, int64_t count) {
  if (!a || !a->file_interface || !a->values || !data || !ValidRange(a->value_count, start, count)) return -1;
  if (data == a->values) return 1;
  return Absff_CopyFromValues(data, a->values, a->value_type, a->value_count, start, count) == -1 ? -1 : 1;
}

int Absff_GetMetadataValuesAsString(AbsffAttr* a, char** texts, int64_t start, int64_t count) {
  if (!a || !a->file_interface || !a->values || !texts || !ValidRange(a->value_count, start, count) ||
      Absff_TypeWidth(a->value_type) == 0)
    return -1;
  // Each entry is a new allocation that passes to the caller, to be released with
  // Absff_FreeString.
  for (int64_t i = 0; i < count; ++i) texts[i] = Absff_ValueToString(a->values, a->value_type, start + i);
  return 1;
}

// Releases the values, not the record itself. Clearing the pointer makes a second call harmless.
int Absff_DestructMetadata(AbsffAttr* a) {
  if (!a) return -1;
  std::free(a->values);
  a->values = nullptr;
  return 1;
}

// ---- variables ----------------------------------------------------------------------------------

void Absff_FreeVariableShape(Absff_VariableShape** shape) {
  if (!shape || !*shape) return;
  Absff_VariableShape* s = *shape;
  // Half-built shapes arrive here from failed allocations, so the name array may be missing. If it
  // is present, it must hold ndims entries.
  if (s->dimnames)
    for (int d = 0; d < s->ndims; ++d) std::free(s->dimnames[d]);
  std::free(s->dimnames);
  std::free(s->dimsizes);
  std::free(s->dimflags);
  std::free(s);
  *shape = nullptr;
}

// Stores a deep copy, so the caller keeps its own shape. The old shape is freed before the new one
// is read, so the argument must not be the variable's current shape. A null argument just removes
// the shape, and a failed allocation leaves the variable without one.
int Absff_SetVariableShape(AbsffVar* v, Absff_VariableShape* shape) {
  if (!v) return -1;
  Absff_FreeVariableShape(&v->var_shape);
  if (!shape) return 1;
  auto* s = static_cast<Absff_VariableShape*>(std::calloc(1, sizeof(Absff_VariableShape)));
  if (!s) return -1;
  s->ndims = shape->ndims;
  if (shape->ndims > 0) {
    size_t n = static_cast<size_t>(shape->ndims);
    s->dimnames = static_cast<char**>(std::calloc(n, sizeof(char*)));
    s->dimsizes = static_cast<int64_t*>(std::calloc(n, sizeof(int64_t)));
    s->dimflags = static_cast<signed char*>(std::calloc(n, 1));
    if (!s->dimnames || !s->dimsizes || !s->dimflags) {
      Absff_FreeVariableShape(&s);
      return -1;
    }
    for (size_t d = 0; d < n; ++d) {
      // Arrays absent from the source shape become null names, sizes of 0 and flags of 0.
      s->dimnames[d] = Absff_CopyString(shape->dimnames ? shape->dimnames[d] : nullptr);
      s->dimsizes[d] = shape->dimsizes ? shape->dimsizes[d] : 0;
      s->dimflags[d] = shape->dimflags ? shape->dimflags[d] : 0;
    }
  }
  v->var_shape = s;
  return 1;
}

int Absff_SetVariableType(AbsffVar* v, int type) {
  if (!v) return -1;
  v->value_type = type;
  return 1;
}

Absff_VariableShape* Absff_GetVariableShape(AbsffVar* v) { return v ? v->var_shape : nullptr; }
int Absff_GetVariableType(AbsffVar* v) { return v && v->file_interface ? v->value_type : -1; }

// Knows the two float types and gives 0 for other types, so it does not replace Absff_TypeWidth.
// -1 means there is no variable or no file.
long Absff_GetVariableTypeSize(AbsffVar* v) {
  if (!v || !v->file_interface) return -1;
  return v->value_type == ABSFF_FLOAT32 ? 4 : v->value_type == ABSFF_FLOAT64 ? 8 : 0;
}

int Absff_SetVariableValuesFromString(AbsffVar* v, char** texts, int64_t* start, int64_t* count) {
  if (!v || !v->file_interface || !texts || !v->file_interface->is_writable || !v->SetVarValues) return -1;
  if (Absff_TypeWidth(v->value_type) == 0) return -1;
  if (v->value_type == ABSFF_STRING) return v->SetVarValues(v, texts, start, count);
  // The caller must supply as many texts as the product of the counts, laid out in the order in
  // which the back end takes its values.
  int64_t n = ShapeCount(v->var_shape, count);
  if (n <= 0) return -1;
  void* temp = Absff_AllocDefaultValues(v->value_type, n);
  if (!temp) return -1;
  for (int64_t i = 0; i < n; ++i) Absff_StringToValue(temp, v->value_type, i, texts[i]);
  int r = v->SetVarValues(v, temp, start, count);
  std::free(temp);
  return r;
}

// An unknown type, the string type or an empty request returns 1 with texts untouched. Callers
// therefore set their entries to null first and test them afterwards, as CompareValue does. Texts
// that are filled in belong to the caller.
int Absff_GetVariableValuesAsString(AbsffVar* v, char** texts, int64_t* start, int64_t* count) {
  if (!v || !v->file_interface || !texts) return -1;
  int64_t n = ShapeCount(v->var_shape, count);
  // Strings have no text form here: no back end stores them.
  if (Absff_TypeWidth(v->value_type) == 0 || v->value_type == ABSFF_STRING || n <= 0) return 1;
  void* temp = Absff_AllocDefaultValues(v->value_type, n);
  if (!temp) return 1;
  if (v->GetVarValues) v->GetVarValues(v, temp, start, count);
  for (int64_t i = 0; i < n; ++i) texts[i] = Absff_ValueToString(temp, v->value_type, i);
  std::free(temp);
  return 1;
}

void Absff_ConvertVariableValueFromString(AbsffVar* v, const char* text, void* out) {
  if (!v || !text || !out) return;
  // One store, of the variable's own width: the caller's buffer is a float
  // for float32 and a double for float64.
  if (v->value_type == ABSFF_FLOAT32)
    *static_cast<float*>(out) = Absff_Atof(text);
  else if (v->value_type == ABSFF_FLOAT64)
    *static_cast<double*>(out) = Absff_Atod(text);
}

namespace {

// Value i as its text and back: -1 less, 0 equal, 1 greater than the target,
// 2 for anything that does not compare.
int CompareValue(AbsffVar* v, int64_t i, double target64, float target32) {
  char* text = nullptr;
  int64_t start = i, count = 1;
  // A null text counts as a failure even when the read reports success, because the text reader
  // may return without filling it in.
  if (!v->GetVarValuesAsString || v->GetVarValuesAsString(v, &text, &start, &count) == -1 || !text) {
    std::free(text);
    return 2;
  }
  int r = 2;
  if (v->value_type == ABSFF_FLOAT32) {
    float x = 0;
    Absff_ConvertVariableValueFromString(v, text, &x);
    r = x > target32 ? 1 : x == target32 ? 0 : -1;
  } else if (v->value_type == ABSFF_FLOAT64) {
    double x = 0;
    Absff_ConvertVariableValueFromString(v, text, &x);
    r = x > target64 ? 1 : x == target64 ? 0 : -1;
  }
  std::free(text);
  return r;
}

// -1 means that no usable shape exists, as distinct from 0 for an axis without records.
int64_t FirstLength(AbsffVar* v) {
  if (!v->var_shape || v->var_shape->ndims <= 0 || !v->var_shape->dimsizes) return -1;
  return v->var_shape->dimsizes[0];
}

// The first index in [lo, L) whose value is not below the target (L when
// there is none), found by halving: the axis is taken to be in ascending
// order, as a time axis is written, so a lookup costs log2(L) reads however
// many records the file claims. *c is the comparison at that index.
int64_t FirstNotBelow(AbsffVar* v, int64_t lo, int64_t L, double t64, float t32, int* c) {
  int64_t hi = L;
  // With values 0, 10, 20, 30 and target 15, index 2 (20) lowers hi to 2, index 1 (10) raises lo
  // to 2, and the search ends at 2 with *c = 1. A value that cannot be compared (2) is treated as
  // below the target.
  while (lo < hi) {
    int64_t mid = lo + (hi - lo) / 2;
    int r = CompareValue(v, mid, t64, t32);
    if (r == 0 || r == 1)
      hi = mid;
    else
      lo = mid + 1;
  }
  *c = lo < L ? CompareValue(v, lo, t64, t32) : -1;
  return lo;
}

}  // namespace

long Absff_GetVariableIndexForInput(AbsffVar* v, const char* text) {
  if (!v) return 0;
  int64_t L = FirstLength(v);
  if (L < 0) return 0;
  double t64 = 0;
  float t32 = 0;
  if (v->value_type == ABSFF_FLOAT32) Absff_ConvertVariableValueFromString(v, text, &t32);
  if (v->value_type == ABSFF_FLOAT64) Absff_ConvertVariableValueFromString(v, text, &t64);
  if (L <= 0) return 0;
  int c = -1;
  int64_t i = FirstNotBelow(v, 0, L, t64, t32, &c);
  // The first value not below the target lies above it, so the target belongs to the entry before:
  // 15 among 0, 10, 20, 30 gives 1. A target below the first value gives -1.
  if (i < L && c == 1) return static_cast<long>(i - 1);
  if (i < L && c == 0) return static_cast<long>(i);
  // The target lies beyond the last value, as 35 does among 0, 10, 20, 30.
  return -999;
}

// Searches from the last index found, so between resets the targets must not decrease. With values
// 0, 10, 20, 30 and fast_index 2, a target of 5 would give 1 instead of 0.
long Absff_FastGetVariableIndexForInput(AbsffVar* v, const char* text) {
  if (!v) return 0;
  int64_t L = FirstLength(v);
  if (L < 0) L = 0;
  double t64 = 0;
  float t32 = 0;
  if (v->value_type == ABSFF_FLOAT32) Absff_ConvertVariableValueFromString(v, text, &t32);
  if (v->value_type == ABSFF_FLOAT64) Absff_ConvertVariableValueFromString(v, text, &t64);
  int64_t i = v->fast_index;
  // The previous lookup ran past the end, so this one starts over from the first value.
  if (i == -999) v->fast_index = i = 0;
  // Nothing is left to search. On an empty axis this returns the starting index, 0.
  if (i >= L) return static_cast<long>(i);
  int c = -1;
  i = FirstNotBelow(v, i, L, t64, t32, &c);
  if (i < L && c == 1)
    v->fast_index = i - 1;
  else if (i < L && c == 0)
    v->fast_index = i;
  else
    v->fast_index = -999;  // past the last value
  return static_cast<long>(v->fast_index);
}

void Absff_ResetFastVariableIndexForInput(AbsffVar* v) {
  if (v) v->fast_index = 0;
}

// Frees what the record owns and resets those fields, but not the record itself, which
// DestroyCoord, for one, frees after its DestructVar call.
int Absff_DestructVariable(AbsffVar* v) {
  if (!v) return -1;
  if (v->attnames)
    for (int i = 0; i < v->natts; ++i) std::free(v->attnames[i]);
  std::free(v->attnames);
  v->attnames = nullptr;
  v->natts = 0;
  Absff_FreeVariableShape(&v->var_shape);
  return 1;
}
