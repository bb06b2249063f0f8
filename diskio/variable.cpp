// The variable element: one variable of the file its parent diskio element
// holds open. It writes the value of its SAVE messages once per step, reads
// the value of the current time, and sets and shows its type, size and
// values as text.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diskio/diskio.h"
#include "kernel/fields.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "shell/builtins.h"

namespace {

// Moves values between simulation messages and one variable of an open data file, held through the
// interface avi. CREATE builds the variable from a shape and options, recreates metadata children
// for attributes already in the file, and makes coordi, the coordinate variable that turns a time
// into an index. RESET prepares the write index and the lookup, and each PROCESS then either
// writes incoming values at that index or reads the value for the current time, before moving the
// index on by one. SET and SHOW reach the same interface as text, and SHOW answers share the
// buffer below.
std::string show_buffer;  // the text the last SHOW answered

const char* FormatOf(Kor_Diskio_Type* d) { return d && d->fileformat ? d->fileformat : ""; }
char ModeOf(Kor_Diskio_Type* d) { return d ? d->accessmode : ' '; }

// Gives 0 for a null variable, a missing shape and a scalar alike.
int Dims(AbsffVar* v) {
  Absff_VariableShape* s = v ? v->GetVarShape(v) : nullptr;
  return s && s->ndims > 0 ? s->ndims : 0;
}

// Start and count arrays of a block along the first dimension, one entry
// per dimension (at least one), the other dimensions at index 0.
struct Block {
  std::vector<int64_t> start, count;
  Block(AbsffVar* v, int64_t first, int64_t n) {
    // A scalar still gets one entry, so start[0] and count[0] below exist. With three dimensions,
    // first 5 and n 2, start becomes {5, 0, 0} and count {2, 1, 1}.
    size_t dims = static_cast<size_t>(Dims(v) > 0 ? Dims(v) : 1);
    start.assign(dims, 0);
    count.assign(dims, 1);
    start[0] = first;
    count[0] = n;
  }
};

// Nudges the time upward by a billionth of its size, so that a stored time equal but for rounding
// does not lie just above the key. 0.5 becomes about 0.5000000005 and -2 about -1.999999998, while
// 0 stays 0. Seventeen digits carry a double through text unchanged.
std::string TimeKey(double t) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", t + (t < 0 ? -t : t) * 1e-9);
  return text;
}

// The value at index i of the variable as a number (0 when it cannot be read).
bool ReadValue(AbsffVar* v, int64_t i, double* out) {
  // A failed read returns false and leaves *out untouched; Process and Show then keep the previous
  // output.
  Block b(v, i, 1);
  char* text = nullptr;
  if (v->GetVarValuesAsString(v, &text, b.start.data(), b.count.data()) == -1 || !text) {
    std::free(text);
    return false;
  }
  *out = Atod(text);
  std::free(text);
  return true;
}

int Create(Kor_Variable_Type* v, Action* action) {
  Element* parent = v->parent;
  if (!IsDiskioElement(parent)) {
    ffError("Immediate parent should be a 'diskio' element\n");
    return 0;
  }
  auto* d = static_cast<Kor_Diskio_Type*>(parent);
  if (d->fileformat && std::strcmp(d->fileformat, "FMT1") == 0 && std::strcmp(v->name, AUTO_VARNAME) != 0) {
    std::fprintf(stderr, "Fileformat '%s' does not allow for creation of arbitrary variable '%s'\n", d->fileformat,
                 v->name);
    return 0;
  }
  AbsffFile* file = ParentDiskio_Interface(v);
  if (!file) return 0;
  Absff_VariableShape* shape = Absff_ConstructDefaultShape(TIME_DIMNAME);
  if (!shape) return 0;
  char* stored = file->CreateIndexedName(file, v->name, v->index);
  int type = ABSFF_FLOAT64;
  const char* value_field = nullptr;
  const char* value_text = nullptr;
  // Options take effect in the order given, so a later one sees the shape and type left by those
  // before it. After a scalar valuetype, size and domain are ignored because no dimension is left.
  for (int i = 2; i + 1 < action->argc; i += 2) {
    const char* option = action->argv[i];
    const char* value = action->argv[i + 1];
    if (!option || !*option || !value) continue;
    const char* name = option + 1;
    if (std::strcmp(name, "size") == 0 && shape->ndims > 0) {
      if (strcasecmp(value, "unlimited") == 0) {
        shape->dimflags[0] = -1;
      } else {
        shape->dimflags[0] = 0;
        shape->dimsizes[0] = Absff_Atol(value);
      }
    }
    if (std::strcmp(name, "datatype") == 0 && ffTypeCode(value) >= 0) type = ffTypeCode(value);
    if (std::strcmp(name, "valuetype") == 0 && std::strcmp(value, "scalar") == 0) shape->ndims = 0;
    if (std::strcmp(name, "domain") == 0 && shape->ndims > 0) {
      std::free(shape->dimnames[0]);
      shape->dimnames[0] = Absff_CopyString(value);
    }
    // The name valuetype also contains "value" and must be kept out, or its word would be stored
    // as data.
    if (std::strcmp(name, "valuetype") != 0 && std::strstr(name, "value")) {
      value_field = name;
      value_text = value;
      // Text fixes the dimension at its length plus one for the terminator, so "abc" gives 4. This
      // relies on the type read so far: datatype has to precede the value, and an unlimited
      // dimension is left alone.
      if (ffIsCharType(type) && shape->ndims > 0 && shape->dimflags[0] != -1)
        shape->dimsizes[0] = static_cast<int64_t>(std::strlen(value)) + 1;
    }
  }
  v->avi = file->ConstructVar(file, stored, type, shape);
  Absff_DestructDefaultShape(&shape);
  if (!v->avi) {
    if (d->accessmode == 'r') ffError("File accessmode '%c' disallows variable '%s' creation", 'r', v->name);
    std::free(stored);
    return 0;
  }
  if (file->IsCoordVar(file, stored)) {
    std::free(stored);
    return 0;
  }
  std::free(stored);
  // A file opened for append or reading may already hold attributes for this variable, and each
  // named one becomes a metadata child. The action has argc 0, so the children are made without
  // options.
  if (d->accessmode == 'a' || d->accessmode == 'r') {
    char* no_words[] = {nullptr};
    Action create{};
    create.name = const_cast<char*>("CREATE");
    create.type = CREATE;
    create.data = v;
    create.argv = no_words;
    for (int i = 0; i < v->avi->natts; ++i) {
      if (!v->avi->attnames || !v->avi->attnames[i]) continue;
      std::string name = v->avi->attnames[i];
      int index = 0;
      // Splits the stored name back into an element name and index, the reverse of
      // CreateIndexedName above. The returned base is freed after use.
      char* base = file->RecreateNameAndIndex(file, name.data(), &index);
      if (!base) continue;
      ::Create("metadata", base, v, &create, index);
      std::free(base);
    }
  }
  // The first dimension's name selects the coordinate variable. A scalar has none, so coordi stays
  // unset and no lookup by time takes place.
  Absff_VariableShape* s = v->avi->GetVarShape(v->avi);
  if (s && s->ndims >= 1 && s->dimnames && s->dimnames[0])
    v->coordi = file->ConstructCoordVar(file, s->dimnames[0]);
  // Comes last because Set reports an error while avi is null.
  if (value_field) SetElement(v, value_field, value_text);
  return 1;
}

void Process(Kor_Variable_Type* v) {
  // Kept so that a later SHOW of output looks up the time of this step.
  v->input = simulation_time;
  auto* d = static_cast<Kor_Diskio_Type*>(v->parent);
  bool saved = false;
  for (Msg* m : MsgsIn(v)) {
    if (m->type != DISKIO_SAVE || !HasSlots(m, 1)) continue;
    // Set even when the file is not writable, so an incoming save always suppresses the read
    // below.
    saved = true;
    double value = SlotValue(m, 0);
    float narrowed = static_cast<float>(value);
    if (d && d->is_writable && v->avi) {
      // The index moves only at the end of the step, so several saves in one step write the same
      // place and the last one stays.
      Block b(v->avi, v->start_time_index[0], 1);
      // Numbers go to the file in their own binary form, not through text.
      if (v->avi->value_type == ABSFF_FLOAT32) {
        v->avi->SetVarValues(v->avi, &narrowed, b.start.data(), b.count.data());
      } else if (v->avi->value_type == ABSFF_FLOAT64) {
        v->avi->SetVarValues(v->avi, &value, b.start.data(), b.count.data());
      } else {
        // Other types go through text with six significant digits: 1234567 is written as
        // 1.23457e+06.
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(narrowed));
        char* texts[] = {text};
        v->avi->SetVarValuesFromString(v->avi, texts, b.start.data(), b.count.data());
      }
    }
    // The output field takes the float value even when the file received the full double: a saved
    // 0.1 shows as about 0.100000001.
    v->output = narrowed;
  }
  // Reading happens only when this variable or its diskio has outgoing messages to feed.
  if (!saved && (v->nmsgout > 0 || (d && d->nmsgout > 0)) && v->coordi && v->avi) {
    std::string key = TimeKey(simulation_time);
    long i = v->coordi->FastGetVarIndexForInput(v->coordi, key.c_str());
    double out = 0;
    if (ReadValue(v->avi, i, &out)) v->output = out;
  }
  // Advances on every step, saved or not, so the index keeps pace with the clock; a step without a
  // save leaves its place unwritten.
  v->start_time_index[0] += 1;
}

int Set(Kor_Variable_Type* v, Action* action) {
  if (action->argc != 2) return 0;
  const char* field = action->argv[0];
  const char* value = action->argv[1] ? action->argv[1] : "";
  auto* d = IsDiskioElement(v->parent) ? static_cast<Kor_Diskio_Type*>(v->parent) : nullptr;
  if (std::strcmp(field, "datatype") == 0) {
    // The type it has already is no change (a dump read back sets it so).
    if (v->avi && v->avi->GetVarType(v->avi) == ffTypeCode(value)) return 0;
    if (v->avi && v->avi->SetVarType(v->avi, ffTypeCode(value)) == -1) {
      ffError("Format '%s' or file accessmode '%c' does not allow setting type for variable '%s'", FormatOf(d),
              ModeOf(d), v->name);
      return 1;
    }
    return 0;
  }
  if (std::strstr(field, "value")) {
    int type = v->avi ? v->avi->GetVarType(v->avi) : ABSFF_FLOAT64;
    std::vector<char*> texts = ffValueTexts(value, type);
    long first = ffParseIndexedField(field);
    if (first < 0) first = 0;
    int count = static_cast<int>(texts.size());
    // Starts as a failure so that a variable without an interface reports the error too.
    int result = -1;
    if (v->avi) {
      Block b(v->avi, first, count);
      result = v->avi->SetVarValuesFromString(v->avi, texts.data(), b.start.data(), b.count.data());
    }
    if (result == -1)
      ffError("Probably a wrong index ('%d') or number of values to set ('%d') provided\nOr format '%s' or file "
              "accessmode '%c' does not allow setting values for variable '%s'",
              static_cast<int>(first), count, FormatOf(d), ModeOf(d), v->name);
    ffFreeTexts(texts);
    return 1;
  }
  if (std::strcmp(field, "size") == 0) {
    Absff_VariableShape* own = v->avi ? v->avi->GetVarShape(v->avi) : nullptr;
    if (!own) return 1;
    // Asking for the size it already has succeeds without touching the file, even where the format
    // forbids resizing.
    if (own->ndims > 0 && own->dimsizes && own->dimsizes[0] == Absff_Atol(value)) return 0;
    // The new size is tried on a copy, so the variable's own shape is not altered here if
    // SetVarShape refuses. The copy is freed either way.
    AbsffVar scratch{};
    Absff_SetVariableShape(&scratch, own);  // a copy to change
    if (scratch.var_shape && scratch.var_shape->ndims > 0) scratch.var_shape->dimsizes[0] = Absff_Atol(value);
    int result = v->avi->SetVarShape(v->avi, scratch.var_shape);
    Absff_FreeVariableShape(&scratch.var_shape);
    if (result == -1) {
      ffError("Format '%s' or file accessmode '%c' does not allow setting size for variable '%s'", FormatOf(d),
              ModeOf(d), v->name);
      return 1;
    }
    return 0;
  }
  return 0;
}

int Show(Kor_Variable_Type* v, Action* action) {
  const char* field = static_cast<const char*>(action->data);
  if (!v->avi || !field) return 0;
  AbsffVar* a = v->avi;
  if (std::strcmp(field, "datatype") == 0) {
    int type = a->GetVarType(a);
    show_buffer = type >= 0 && type < ABSFF_NTYPES ? name2type[type] : "";
    action->passback = show_buffer.data();
    return 1;
  }
  if (std::strcmp(field, "size") == 0) {
    Absff_VariableShape* s = a->GetVarShape(a);
    if (!s) return 0;
    // A scalar has no dimension to read and counts as size 1.
    v->size = s->ndims > 0 ? static_cast<int>(s->dimsizes[0]) : 1;
    return 0;
  }
  if (std::strstr(field, "value")) {
    show_buffer.clear();
    int type = a->GetVarType(a);
    long index = ffParseIndexedField(field);
    int64_t start = index > 0 ? index : 0, count = 1;
    // Without an index, text is shown whole along the first dimension; numbers show one item, the
    // first by default.
    if (ffIsCharType(type) && Dims(a) >= 1 && index < 0) {
      start = 0;
      count = a->GetVarShape(a)->dimsizes[0];
    }
    std::vector<char*> texts(static_cast<size_t>(count > 0 ? count : 0), nullptr);
    Block b(a, start, count);
    // An empty dimension skips the read and shows as empty text rather than as an error.
    if (count > 0 && a->GetVarValuesAsString(a, texts.data(), b.start.data(), b.count.data()) == -1) {
      ffError("Wrong index ('%d') or number of values ('%d')", static_cast<int>(start), static_cast<int>(count));
      ffFreeTexts(texts);
    } else {
      show_buffer = ffJoinTexts(texts, type);
    }
    action->passback = show_buffer.data();
    return 1;
  }
  if (std::strcmp(field, "output") == 0) {
    // Refreshes output for the time of the last PROCESS and answers 0, leaving the field itself to
    // be shown. Without coordi the stored output stands.
    if (v->coordi) {
      std::string key = TimeKey(v->input);
      long i = v->coordi->GetVarIndexForInput(v->coordi, key.c_str());
      double out = 0;
      if (ReadValue(a, i, &out)) v->output = out;
    }
    return 0;
  }
  return 0;
}

}  // namespace

int Kor_Variable(Element* element, Action* action) {
  auto* v = static_cast<Kor_Variable_Type*>(element);
  switch (action->type) {
    case CREATE:
      return Create(v, action);
    case RESET: {
      Element* parent = v->parent;
      // Both steps are narrowed to float, so differences below float precision raise no warning. A
      // real mismatch is reported, but the reset goes on.
      float own = static_cast<float>(ffClockStep(v));
      float theirs = static_cast<float>(ffClockStep(parent));
      if (parent && own != theirs) {
        ffError("Clock rate (%e) of variable '%s[%d]' does not match that (%e) of parent diskio", own, v->name,
                v->index, theirs);
        std::fprintf(stderr, "Data written to or retrieved from this variable may be inaccurate.\n");
      }
      // In append mode the index is kept, so a new run continues behind the records already
      // written instead of overwriting them.
      if (IsDiskioElement(parent) && !static_cast<Kor_Diskio_Type*>(parent)->append) v->start_time_index[0] = 0;
      // Process uses the fast lookup, which has to start afresh when simulation time starts over.
      if (v->coordi) v->coordi->ResetFastVarIndexForInput(v->coordi);
      return 0;
    }
    case PROCESS:
      Process(v);
      return 0;
    case SET:
      return Set(v, action);
    case SHOW:
      return Show(v, action);
    case DISKIO_FLUSH:
    case DISKIO_UPDATE: {
      if (!v->avi) return 0;
      // The children, such as metadata, get the action before the variable itself is flushed.
      // Their answers are not used; the result is that of FlushVar alone.
      for (Element* c = v->child; c; c = c->next) CallActionFunc(c, action);
      return v->avi->FlushVar(v->avi) == -1 ? 0 : 1;
    }
    case COPY:
      return RefuseCopy(v);
    case DELETE: {
      if (v->avi) {
        v->avi->DestructVar(v->avi);
        if (AbsffFile* file = ParentDiskio_Interface(v)) file->FreeChildInterface(file, v->avi);
        v->avi = nullptr;
      }
      // The coordinate variable was made for this element alone and is freed here directly, unlike
      // avi, which is released through the file.
      if (v->coordi) {
        v->coordi->DestructVar(v->coordi);
        std::free(v->coordi);
        v->coordi = nullptr;
      }
      return 0;
    }
    case ADDMSGIN:
      return 0;
  }
  return 0;
}
