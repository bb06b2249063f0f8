// Routines the diskio, variable and metadata handlers share.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diskio/diskio.h"
#include "kernel/fields.h"
#include "kernel/library.h"
#include "kernel/schedule.h"
#include "shell/errors.h"

// Helpers that the diskio, variable and metadata handlers lean on. An element's kind is told by
// the name of its base object type, and the finders cast an element to its record type only after
// that test, then hand out the record pointer stored there. Value text is cut into heap copies by
// one routine and joined and freed by another, so the texts stay with the caller in between. The
// interpolation-table calls go through function pointers looked up by name, so this code needs no
// direct link to that library.
void ffError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Measuring the text uses up args, so the second formatting pass needs its own copy of the list.
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  // The size passed counts the terminator, which lands on the string's own closing null.
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  std::fprintf(stderr, "Error: %s\n", text.c_str());
}

namespace {

// An element whose base type or type name is missing matches no name.
bool BaseNamed(Element* element, const char* name) {
  object_type* base = BaseObject(element);
  return base && base->name && std::strcmp(base->name, name) == 0;
}

}  // namespace

bool IsDiskioElement(Element* element) { return BaseNamed(element, "diskio"); }
bool IsVariableElement(Element* element) { return BaseNamed(element, "variable"); }
bool IsMetadataElement(Element* element) { return BaseNamed(element, "metadata"); }

int RefuseCopy(Element* element) {
  ReportError("%s '%s' cannot be copied: it holds a record of an open data file; create a new one instead\n",
              element->object ? element->object->name : "diskio", Pathname(element));
  return 0;
}

// Only two levels are searched: the parent, then the grandparent if the parent is a variable.
Kor_Diskio_Type* OwningDiskio(Element* element) {
  if (!element || !element->parent) return nullptr;
  Element* parent = element->parent;
  if (IsDiskioElement(parent)) return static_cast<Kor_Diskio_Type*>(parent);
  if (IsVariableElement(parent) && IsDiskioElement(parent->parent))
    return static_cast<Kor_Diskio_Type*>(parent->parent);
  return nullptr;
}

AbsffFile* ParentDiskio_Interface(Element* element) {
  Kor_Diskio_Type* d = OwningDiskio(element);
  return d ? d->adi : nullptr;
}

AbsffVar* ParentVariable_Interface(Element* element) {
  if (!element || !element->parent || !IsVariableElement(element->parent)) return nullptr;
  return static_cast<Kor_Variable_Type*>(element->parent)->avi;
}

AbsffVar* SelfVariable_Interface(Element* element) {
  return IsVariableElement(element) ? static_cast<Kor_Variable_Type*>(element)->avi : nullptr;
}

AbsffAttr* SelfMetadata_Interface(Element* element) {
  return IsMetadataElement(element) ? static_cast<Kor_Metadata_Type*>(element)->amdi : nullptr;
}

namespace {

// A private copy of the element's object type with the given protections,
// shared through the kernel's cache with every equal copy.
int Protect(Element* element, bool variable) {
  // The type is changed on a copy because other elements may use the same object type.
  object_type* copy = ObjectModify(element->object);
  if (!copy) return 0;
  for (const char* f : {"size", "datatype", "value"}) SetFieldListProt(copy, f, FIELD_READONLY);
  if (variable)
    for (const char* f : {"input", "output"}) SetFieldListProt(copy, f, FIELD_HIDDEN);
  FieldListMakePermanent(copy);
  // The cache may answer an equal type it already holds, so the element must take the returned
  // pointer, not the copy.
  element->object = ObjectCacheCheck(copy);
  return 1;
}

}  // namespace

int ffProtectVariableFields(Element* element) {
  return IsVariableElement(element) ? Protect(element, true) : 0;
}

int ffProtectMetadataFields(Element* element) {
  return IsMetadataElement(element) ? Protect(element, false) : 0;
}

// "val[12]" gives 12, a name without a bracket gives -1, and a bracket without a number, as in
// "val[]", gives 0. A missing closing bracket is tolerated.
long ffParseIndexedField(const char* text) {
  const char* open = text ? std::strchr(text, '[') : nullptr;
  if (!open) return -1;
  std::string inside(open + 1);
  size_t close = inside.find(']');
  if (close != std::string::npos) inside.resize(close);
  long index = 0;
  if (std::sscanf(inside.c_str(), "%ld", &index) != 1) return 0;
  return index;
}

int ffParseWhiteSpacedString(char* text, std::vector<char*>& values) {
  if (!text) return 0;
  int count = 0;
  char* p = text;
  for (;;) {
    while (*p == ' ') ++p;
    char* blank = std::strchr(p, ' ');
    // The last piece is added even when empty: "1 2" gives two texts, while "1 2 " gives "1", "2"
    // and an empty third. An empty string gives one empty text.
    if (!blank) {
      values.push_back(Absff_CopyString(p));
      return count + 1;
    }
    *blank = '\0';
    values.push_back(Absff_CopyString(p));
    ++count;
    p = blank + 1;
  }
}

char* ffCreateName(const char* name, int index) { return Absff_CreateIndexedName(name, index); }

char* ffRecreateName(char* name, int* index) { return Absff_RecreateNameAndIndex(name, index); }

// The text must come from the malloc family, since it may be moved by realloc. If that fails, the
// caller's pointer is left as it was.
void Expand_And_Copy_String(char** text, const char* more) {
  if (!text || !*text || !more) return;
  size_t a = std::strlen(*text), b = std::strlen(more);
  // The two extra bytes hold the blank and the terminator: "ab" and "cde" need 2 + 3 + 2 = 7.
  char* grown = static_cast<char*>(std::realloc(*text, a + b + 2));
  if (!grown) return;
  grown[a] = ' ';
  std::memcpy(grown + a + 1, more, b + 1);
  *text = grown;
}

int ffTypeCode(const char* name) {
  if (!name) return -1;
  // The position in name2type is itself the type code.
  for (int i = 0; i < ABSFF_NTYPES; ++i)
    if (std::strcmp(name2type[i], name) == 0) return i;
  return -1;
}

std::vector<char*> ffValueTexts(const char* text, int type) {
  std::vector<char*> texts;
  if (!text) text = "";
  if (ffIsCharType(type)) {
    // Every character, the terminator included.
    size_t n = std::strlen(text);
    // The bound includes the terminator, so "ab" gives "a", "b" and an empty text.
    for (size_t i = 0; i <= n; ++i) {
      char one[2] = {text[i], '\0'};
      texts.push_back(Absff_CopyString(one));
    }
  } else {
    // The splitter writes nulls into its input, so it works on a copy.
    std::string words(text);
    ffParseWhiteSpacedString(words.data(), texts);
  }
  return texts;
}

void ffFreeTexts(std::vector<char*>& texts) {
  for (char* t : texts) std::free(t);
  texts.clear();
}

// The texts are freed and the vector emptied here, so the caller must not free them again. Words
// "1" and "2" give "1 2 " with the closing blank kept.
std::string ffJoinTexts(std::vector<char*>& texts, int type) {
  std::string out;
  for (char* t : texts) {
    if (t) out += t;
    if (!ffIsCharType(type)) out += ' ';
  }
  ffFreeTexts(texts);
  return out;
}

// ---- interpolation tables of the olf library ------------------------------------------------

namespace {

template <class F>
F TableRoutine(const char* name) {
  F f = LibraryFunction<F>(name);
  if (!f) ReportError("diskio: the interpolation-table routine '%s' is missing (is the olf library loaded?)\n", name);
  return f;
}

}  // namespace

interpol_struct* ffReallocInterpol(interpol_struct* table, int n) {
  // The lookup runs on the first call only, and its result, found or null, is kept for the rest of
  // the run.
  static auto f = TableRoutine<interpol_struct* (*)(interpol_struct*, int)>("realloc_interpol");
  return f ? f(table, n) : nullptr;
}

void ffAssignInterpol(interpol_struct** field, interpol_struct* table) {
  static auto f = TableRoutine<void (*)(interpol_struct**, interpol_struct*)>("InterpolAssign");
  if (f) f(field, table);
}

int ffSetTable(Element* element, int argc, char** argv, void* data, const char* names) {
  static auto f = TableRoutine<int (*)(Element*, int, char**, void*, const char*)>("SetTable");
  return f ? f(element, argc, argv, data, names) : 0;
}

int ffShowInterpol(Action* action, const char* name, void* table, short dimension, int max) {
  static auto f = TableRoutine<int (*)(Action*, const char*, void*, short, int)>("ShowInterpol");
  return f ? f(action, name, table, dimension, max) : 0;
}

double ffClockStep(Element* element) { return element ? GetClock(element->flags & ELEMENT_CLOCK_MASK) : 0.0; }
