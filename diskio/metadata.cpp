// The metadata element: one attribute of the file its diskio element holds
// open, global under the diskio element, of a variable under a variable
// element. Its type, size and values are set and shown as text.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diskio/diskio.h"
#include "kernel/fields.h"
#include "kernel/msg.h"

namespace {

// Ties a metadata element to one attribute of an open data file through the interface pointer
// amdi. CREATE makes that interface under the parent variable or, failing a variable parent, in
// the file, and applies an initial value last. SET and SHOW then turn text into the attribute's
// type, size and values and back, while DELETE destroys the interface and clears amdi. The buffer
// below is shared by the elements handled here, so the text a SHOW passes back holds only until
// the next SHOW that fills it.
std::string show_buffer;  // the text the last SHOW answered

const char* FormatOf(Kor_Diskio_Type* d) { return d && d->fileformat ? d->fileformat : ""; }
char ModeOf(Kor_Diskio_Type* d) { return d ? d->accessmode : ' '; }

// Returns 1 once amdi is set, and 0 when no diskio is above, the format refuses the name or the
// interface cannot be made. Without options the attribute is one ABSFF_CHAR8 item.
int Create(Kor_Metadata_Type* m, Action* action) {
  Kor_Diskio_Type* d = OwningDiskio(m);
  if (!d) {
    ffError("At least 1 ancestor must be of type diskio");
    return 0;
  }
  if (d->fileformat && std::strcmp(d->fileformat, "FMT1") == 0 && std::strcmp(m->name, AUTO_ATTNAME) != 0) {
    std::fprintf(stderr, "Fileformat '%s' does not allow for creation of arbitrary metadata '%s'.\n", d->fileformat,
                 m->name);
    return 0;
  }
  AbsffFile* file = ParentDiskio_Interface(m);
  AbsffVar* var = ParentVariable_Interface(m);
  if (!file) return 0;
  char* stored = file->CreateIndexedName(file, m->name, m->index);
  int64_t size = 1;
  int type = ABSFF_CHAR8;
  const char* value_field = nullptr;
  const char* value_text = nullptr;
  // Options come in pairs from argv[2] on, and option + 1 skips the first character of the option
  // word. A datatype whose code is negative leaves the default type in place.
  for (int i = 2; i + 1 < action->argc; i += 2) {
    const char* option = action->argv[i];
    const char* value = action->argv[i + 1];
    if (!option || !*option || !value) continue;
    const char* name = option + 1;
    if (std::strcmp(name, "size") == 0) size = Absff_Atol(value);
    if (std::strcmp(name, "datatype") == 0 && ffTypeCode(value) >= 0) type = ffTypeCode(value);
    if (std::strstr(name, "value")) {
      value_field = name;
      value_text = value;
    }
  }
  if (IsVariableElement(m->parent))
    m->amdi = var ? var->ConstructLocalAttr(var, stored, type, size) : nullptr;
  else
    m->amdi = file->ConstructGlobalAttr(file, stored, type, size);
  std::free(stored);
  if (!m->amdi) {
    if (d->accessmode == 'r') ffError("File accessmode '%c' does not allow creating metadata '%s'", 'r', m->name);
    return 0;
  }
  // The value waits until amdi exists, because Set has no attribute to write to before that.
  if (value_field) SetElement(m, value_field, value_text);
  return 1;
}

// Answering 0 for datatype or size leaves the kernel to store the field. Answering 1 after a
// refusal ends the setting, so the element does not take on a type or size the file rejected.
int Set(Kor_Metadata_Type* m, Action* action) {
  if (action->argc != 2) return 0;
  const char* field = action->argv[0];
  const char* value = action->argv[1] ? action->argv[1] : "";
  Kor_Diskio_Type* d = OwningDiskio(m);
  AbsffAttr* a = m->amdi;
  if (std::strcmp(field, "datatype") == 0) {
    if (a && a->SetAttrType(a, ffTypeCode(value)) == -1) {
      ffError("Format '%s' or file accessmode '%c' does not allow setting type for metadata '%s'", FormatOf(d),
              ModeOf(d), m->name);
      return 1;
    }
    return 0;
  }
  if (std::strcmp(field, "size") == 0) {
    if (a && a->SetAttrSize(a, Absff_Atol(value)) == -1) {
      ffError("Format '%s' or file accessmode '%c' does not allow setting size for metadata '%s'", FormatOf(d),
              ModeOf(d), m->name);
      return 1;
    }
    return 0;
  }
  if (std::strstr(field, "value")) {
    int type = a ? a->GetAttrType(a) : ABSFF_CHAR8;
    std::vector<char*> texts = ffValueTexts(value, type);
    int count = static_cast<int>(texts.size());
    // A character attribute is resized to the number of new texts before they are written; other
    // types keep their size.
    if (a && ffIsCharType(type)) a->SetAttrSize(a, count);
    long first = ffParseIndexedField(field);
    if (first < 0) first = 0;
    if (a && a->SetAttrValuesFromString(a, texts.data(), first, count) == -1)
      ffError("Probably a wrong index '%d' or number of values to set'%d' provided\nOr format '%s' or file "
              "accessmode '%c' does not allow setting values for metadata '%s'",
              static_cast<int>(first), count, FormatOf(d), ModeOf(d), m->name);
    ffFreeTexts(texts);
    return 1;
  }
  return 0;
}

int Show(Kor_Metadata_Type* m, Action* action) {
  const char* field = static_cast<const char*>(action->data);
  AbsffAttr* a = m->amdi;
  if (!a || !field) return 0;
  if (std::strcmp(field, "datatype") == 0) {
    int type = a->GetAttrType(a);
    show_buffer = type >= 0 && type < ABSFF_NTYPES ? name2type[type] : "";
    action->passback = show_buffer.data();
    return 1;
  }
  if (std::strcmp(field, "size") == 0) {
    m->size = static_cast<int>(a->GetAttrSize(a));
    return 0;
  }
  if (std::strstr(field, "value")) {
    show_buffer.clear();
    int type = a->GetAttrType(a);
    long index = ffParseIndexedField(field);
    int64_t start = index > 0 ? index : 0, count = 1;
    // A negative index means the field carried none. A character attribute is then read whole,
    // while index 0 or a numeric type reads a single item: index 3 gives start 3 and count 1.
    if (ffIsCharType(type) && index < 0) {
      start = 0;
      count = a->GetAttrSize(a);
    }
    std::vector<char*> texts(static_cast<size_t>(count > 0 ? count : 0), nullptr);
    if (a->GetAttrValuesAsString(a, texts.data(), start, count) == -1) {
      // The buffer was cleared above, so a failed read passes back an empty text.
      ffError("Wrong index ('%d') or number of values ('%d')", static_cast<int>(start), static_cast<int>(count));
      ffFreeTexts(texts);
    } else {
      show_buffer = ffJoinTexts(texts, type);
    }
    action->passback = show_buffer.data();
    return 1;
  }
  return 0;
}

}  // namespace

int Kor_Metadata(Element* element, Action* action) {
  auto* m = static_cast<Kor_Metadata_Type*>(element);
  switch (action->type) {
    case CREATE:
      return Create(m, action);
    case SET:
      return Set(m, action);
    case SHOW:
      return Show(m, action);
    case ADDMSGIN: {
      Msg* msg = static_cast<Msg*>(action->data);
      // Only a DISKIO_SAVE message arriving at the automatic attribute matters here. The sender's
      // x, y and z are stored as items 0 to 2 when the message is added, not at each step.
      if (msg && msg->type == DISKIO_SAVE && m->amdi && m->name && std::strcmp(m->name, AUTO_ATTNAME) == 0 &&
          msg->src) {
        float xyz[3] = {msg->src->x, msg->src->y, msg->src->z};
        m->amdi->SetAttrValues(m->amdi, xyz, 0, 3);
      }
      return 0;
    }
    case DISKIO_FLUSH:
    case DISKIO_UPDATE:
      if (!m->amdi) return 0;
      return m->amdi->FlushAttr(m->amdi) == -1 ? 0 : 1;
    // The kernel copies elements byte by byte, so a copy would hold the same amdi and both DELETEs
    // would destroy it.
    case COPY:
      return RefuseCopy(m);
    case DELETE:
      if (m->amdi) {
        m->amdi->DestructAttr(m->amdi);
        // The interface is released through whichever interface holds it: the variable's if there
        // is one above, else the file's.
        if (AbsffVar* var = ParentVariable_Interface(m))
          var->FreeChildAttrInterface(var, m->amdi);
        else if (AbsffFile* file = ParentDiskio_Interface(m))
          file->FreeChildInterface(file, m->amdi);
        m->amdi = nullptr;
      }
      return 0;
    case RESET:
    case PROCESS:
      return 0;
  }
  return 0;
}
