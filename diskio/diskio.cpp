// The diskio element: one data file opened through the file-format layer.
// In write mode every SAVE message becomes a column (an automatic variable
// child with its position as an automatic metadata child); in read mode the
// children mirror the file and PROCESS reads the frame of the current time
// into val.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "diskio/diskio.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "shell/script_words.h"
#include "kernel/schedule.h"
#include "shell/builtins.h"
#include "shell/shell.h"

static_assert(sizeof(long) == sizeof(int64_t), "start_time_index is handed to the layer as int64_t");

namespace {

bool IsFMT1(const Kor_Diskio_Type* d) { return d->fileformat && std::strcmp(d->fileformat, "FMT1") == 0; }

int64_t* Index(Kor_Diskio_Type* d) { return reinterpret_cast<int64_t*>(d->start_time_index); }

bool Named(Element* e, const char* name) { return e->name && std::strcmp(e->name, name) == 0; }

bool IsAutoChild(Element* e) {
  return (IsMetadataElement(e) && Named(e, AUTO_ATTNAME)) || (IsVariableElement(e) && Named(e, AUTO_VARNAME));
}

// The lookup key of a time in a coordinate variable: the stored times are
// start + i*dt computed in double, the times asked for are sums of clock
// steps; a tiny relative margin lets equal times meet despite rounding.
std::string TimeKey(double t) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", t + std::fabs(t) * 1e-9);
  return text;
}

// The value at p of a variable of the type, as float.
float ValueAsFloat(const unsigned char* p, int type) {
  switch (type) {
    case ABSFF_UINT8: case ABSFF_UCHAR8: return static_cast<float>(*p);
    case ABSFF_INT8: case ABSFF_CHAR8: return static_cast<float>(static_cast<signed char>(*p));
    case ABSFF_UINT16: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    case ABSFF_INT16: { int16_t v; std::memcpy(&v, p, 2); return v; }
    case ABSFF_UINT32: { uint32_t v; std::memcpy(&v, p, 4); return static_cast<float>(v); }
    case ABSFF_INT32: { int32_t v; std::memcpy(&v, p, 4); return static_cast<float>(v); }
    case ABSFF_UINT64: { uint64_t v; std::memcpy(&v, p, 8); return static_cast<float>(v); }
    case ABSFF_INT64: { int64_t v; std::memcpy(&v, p, 8); return static_cast<float>(v); }
    case ABSFF_FLOAT64: { double v; std::memcpy(&v, p, 8); return static_cast<float>(v); }
    case ABSFF_FLOAT32: { float v; std::memcpy(&v, p, 4); return v; }
    default: return 0.0f;
  }
}

// Messages that read values of the frame go with it.
void FreeFrame(Kor_Diskio_Type* d) {
  if (d->val)
    for (int r = 0; r < d->nx; ++r) {
      if (d->val[r] && d->ny > 0)
        DeleteMsgReferringToData(d, d->val[r], static_cast<size_t>(d->ny) * sizeof(float));
      std::free(d->val[r]);
    }
  std::free(d->val);
  d->val = nullptr;
}

void DestroyCoord(Kor_Diskio_Type* d) {
  if (!d->coordi) return;
  d->coordi->DestructVar(d->coordi);
  std::free(d->coordi);
  d->coordi = nullptr;
}

void DestroyFileRecord(AbsffFile* file) {
  if (!file) return;
  file->DestructChildInterfaces(file);
  file->DestructFile(file);
  std::free(file);
}

// Deletes the children that `which` selects.
template <class Pred>
void DeleteChildren(Element* parent, Pred which) {
  std::vector<Element*> doomed;
  for (Element* c = parent->child; c; c = c->next)
    if (which(c)) doomed.push_back(c);
  for (Element* c : doomed) DeleteElement(c);
}

// The handles of the column variables and positions are no longer valid.
void ForgetColumns(Kor_Diskio_Type* d) {
  std::free(d->autoSAVEavi);
  d->autoSAVEavi = nullptr;
  std::free(d->autoSAVEamdi);
  d->autoSAVEamdi = nullptr;
  FreeFrame(d);
  d->ny = 0;
  d->nx = 0;
  d->valsallocated = 0;
}

}  // namespace

// Smallest index not yet taken by the siblings of that name, starting at
// their count; 0 when there are none.
int ffDetermineNewIndex(Element* first, const char* name) {
  std::vector<int> taken;
  for (Element* e = first; e; e = e->next)
    if (Named(e, name)) taken.push_back(e->index);
  if (taken.empty()) return 0;
  for (int n = static_cast<int>(taken.size());; ++n) {
    bool used = false;
    for (int t : taken) used = used || t == n;
    if (!used) return n;
  }
}

// One metadata child per attribute of the file and one variable child per
// variable, registered with an FMT1 file record by index; then every
// variable's values are loaded.
void ffRecreateHierarchy(Kor_Diskio_Type* d) {
  AbsffFile* file = d->adi;
  if (!file) return;
  const bool fmt1 = IsFMT1(d);
  char* no_words[] = {nullptr};
  Action create{};
  create.name = const_cast<char*>("CREATE");
  create.type = CREATE;
  create.data = d;
  create.argv = no_words;
  for (int pass = 0; pass < 2; ++pass) {
    const bool attrs = pass == 0;
    const int n = attrs ? file->natts : file->nvars;
    char** names = attrs ? file->attnames : file->varnames;
    for (int i = 0; i < n; ++i) {
      if (!names || !names[i]) continue;
      std::string stored = names[i];  // split a copy: the file's list stays whole
      int index = 0;
      char* base = file->RecreateNameAndIndex(file, stored.data(), &index);
      if (!base) continue;
      if (std::strcmp(base, AUTO_INACTIVE) != 0) {
        Element* child = Create(attrs ? "metadata" : "variable", base, d, &create, index);
        if (fmt1) {
          if (attrs) {
            file->SetMetadataInterface(file, index, SelfMetadata_Interface(child));
            ffProtectMetadataFields(child);
          } else {
            file->SetVariableInterface(file, index, SelfVariable_Interface(child));
            ffProtectVariableFields(child);
          }
        }
      }
      std::free(base);
    }
  }
  file->FillAllVariableValues(file);
}

// val becomes one row of ny values, ny being the number of automatic
// variable children, whose records autoSAVEavi lists in child order.
int ffAllocateFrame(Kor_Diskio_Type* d) {
  if (!d) return 0;
  std::vector<AbsffVar*> vars;
  for (Element* c = d->child; c; c = c->next)
    if (IsVariableElement(c) && Named(c, AUTO_VARNAME)) vars.push_back(SelfVariable_Interface(c));
  // A frame of the same width stays where it is, so that messages reading
  // from it keep their slots.
  if (d->val && d->nx == 1 && d->val[0] && !vars.empty() && static_cast<int>(vars.size()) == d->ny) {
    std::free(d->autoSAVEavi);
    d->autoSAVEavi = static_cast<AbsffVar**>(std::calloc(vars.size(), sizeof(AbsffVar*)));
    if (!d->autoSAVEavi) {
      ForgetColumns(d);
      return 0;
    }
    for (size_t j = 0; j < vars.size(); ++j) d->autoSAVEavi[j] = vars[j];
    return 1;
  }
  FreeFrame(d);
  d->nx = 1;
  std::free(d->autoSAVEavi);
  d->autoSAVEavi = nullptr;
  if (vars.empty()) {
    d->ny = 0;
    return 0;
  }
  d->ny = static_cast<int>(vars.size());
  d->autoSAVEavi = static_cast<AbsffVar**>(std::calloc(vars.size(), sizeof(AbsffVar*)));
  d->val = static_cast<float**>(std::calloc(1, sizeof(float*)));
  if (!d->autoSAVEavi || !d->val) {
    ForgetColumns(d);
    return 0;
  }
  for (size_t j = 0; j < vars.size(); ++j) d->autoSAVEavi[j] = vars[j];
  // Each value is read in its own type and kept as float, whatever the
  // width of the column.
  d->val[0] = static_cast<float*>(std::calloc(vars.size(), sizeof(float)));
  if (!d->val[0]) {
    ForgetColumns(d);
    return 0;
  }
  return 1;
}

namespace {

void StoreTable(interpol_struct** field, int n) {
  interpol_struct* t = ffReallocInterpol(*field, n);
  if (t && t != *field) ffAssignInterpol(field, t);
}

void ResetRead(Kor_Diskio_Type* d) {
  AbsffFile* file = d->adi;
  if (!d->coordi) {
    d->start_time = file->GetStartTime(file);
    d->dt = file->GetDt(file);
    d->datatype = file->GetDataType(file);
  } else {
    char* texts[2] = {nullptr, nullptr};
    int64_t start = 0, count = 2;
    d->coordi->GetVarValuesAsString(d->coordi, texts, &start, &count);
    d->start_time = texts[0] ? Atof(texts[0]) : 0.0f;
    d->dt = texts[1] ? Atof(texts[1]) - d->start_time : 0.0f;
    std::free(texts[0]);
    std::free(texts[1]);
    d->datatype = 4;
    d->coordi->ResetFastVarIndexForInput(d->coordi);
  }
  if (!d->valsallocated && ffAllocateFrame(d)) {
    std::free(d->autoSAVEamdi);
    d->autoSAVEamdi = nullptr;
    if (d->ny > 0) {
      std::vector<AbsffAttr*> attrs;
      for (Element* c = d->child; c; c = c->next)
        if (IsMetadataElement(c) && Named(c, AUTO_ATTNAME)) attrs.push_back(SelfMetadata_Interface(c));
      d->autoSAVEamdi = static_cast<AbsffAttr**>(std::calloc(static_cast<size_t>(d->ny), sizeof(AbsffAttr*)));
      for (size_t j = 0; d->autoSAVEamdi && j < attrs.size() && j < static_cast<size_t>(d->ny); ++j)
        d->autoSAVEamdi[j] = attrs[j];
      if (d->autoSAVEamdi && static_cast<int>(attrs.size()) == d->ny) {
        StoreTable(&d->xpts, d->ny);
        StoreTable(&d->ypts, d->ny);
        StoreTable(&d->zpts, d->ny);
        int j = 0;
        if (d->xpts && d->ypts && d->zpts) {
          for (; j < d->ny; ++j) {
            AbsffAttr* a = d->autoSAVEamdi[j];
            float xyz[3] = {0, 0, 0};
            if (!a || a->GetAttrValues(a, xyz, 0, 3) == -1) break;
            d->xpts->table[j] = xyz[0];
            d->ypts->table[j] = xyz[1];
            d->zpts->table[j] = xyz[2];
          }
        }
        if (j == d->ny) d->valsallocated = 1;
      }
    }
  }
  d->start_time_index[0] = 0;
}

// One text attribute of a variable, written into the file at once.
void PutTextAttr(AbsffVar* var, const char* name, const std::string& text) {
  if (text.empty()) return;
  AbsffAttr* a = var->ConstructLocalAttr(var, name, ABSFF_CHAR8, static_cast<int64_t>(text.size()));
  if (!a) return;
  a->SetAttrValues(a, const_cast<char*>(text.data()), 0, static_cast<int64_t>(text.size()));
  a->DestructAttr(a);
  var->FreeChildAttrInterface(var, a);
}

// A column's own attributes say what it holds, so that the file alone tells
// its columns apart: the source element, the field its message reads, and
// the field's unit where the field's declaration names one.
void LabelColumn(AbsffVar* var, Msg* m) {
  if (!var || !m->src || m->nslots < 1) return;
  PutTextAttr(var, "source", Pathname(m->src));
  std::string field = MsgSlotFieldName(m, 0);
  PutTextAttr(var, "field", field);
  if (field.empty() || !m->src->object || !m->src->object->type) return;
  std::string key = std::string(m->src->object->type) + "." + field.substr(0, field.find('['));
  if (const char* unit = FieldUnit(key.c_str())) PutTextAttr(var, "units", unit);
}

Element* CreateAutoChild(Kor_Diskio_Type* d, const char* object, const char* name, bool position) {
  int index = ffDetermineNewIndex(d->child, name);
  const char* position_words[] = {name, object, "-datatype", "float32", "-size", "3", nullptr};
  const char* column_words[] = {name, object, "-datatype", "float32", nullptr};
  Action create{};
  create.name = const_cast<char*>("CREATE");
  create.type = CREATE;
  create.data = d;
  create.argc = position ? 6 : 4;
  create.argv = const_cast<char**>(position ? position_words : column_words);
  return Create(object, name, d, &create, index);
}

// 0 when a child could not be made: the next RESET tries again.
int ResetWrite(Kor_Diskio_Type* d) {
  AbsffFile* file = d->adi;
  const bool fmt1 = IsFMT1(d);
  if (!d->append) {
    bool user_children = false;
    for (Element* c = d->child; c; c = c->next)
      if ((IsMetadataElement(c) || IsVariableElement(c)) && !IsAutoChild(c)) user_children = true;
    DeleteChildren(d, IsAutoChild);
    file->DestructChildInterfaces(file);
    ForgetColumns(d);
    DestroyCoord(d);
    if (d->is_open) {
      file->ResetFile(file);
      file->CloseFile(file);
      d->is_open = 0;
      d->is_writable = 0;
    }
    if (file->OpenFile(file, d->filename, user_children ? 'a' : d->accessmode) != -1) {
      d->is_open = file->is_open;
      d->is_writable = file->is_writable;
      d->coordi = file->ConstructCoordVar(file, TIME_DIMNAME);
      d->start_time_index[0] = 0;
      d->messages_changed = 1;
    }
  }
  d->start_time = static_cast<float>(simulation_time);
  d->dt = static_cast<float>(ffClockStep(d));
  d->datatype = 4;
  int count = 0;
  for (Msg* m : MsgsIn(d))
    if (m->type == DISKIO_SAVE) ++count;
  file->BufferLabel(file, d->fileformat ? d->fileformat : "");
  file->BufferStartTime(file, d->start_time);
  file->BufferDt(file, d->dt);
  file->BufferFrameSize(file, count);
  file->BufferDatatype(file, d->datatype);

  // Each deleted SAVE message retires the pair of columns of the highest index.
  for (; d->messages_deleted > 0; --d->messages_deleted) {
    int n = ffDetermineNewIndex(d->child, AUTO_ATTNAME);
    std::vector<Element*> doomed;
    for (Element* c = d->child; c; c = c->next) {
      if (c->index != n - 1) continue;
      if (IsMetadataElement(c) && Named(c, AUTO_ATTNAME)) {
        if (AbsffAttr* a = SelfMetadata_Interface(c)) a->RenameAttr(a, AUTO_INACTIVE);
        doomed.push_back(c);
      } else if (IsVariableElement(c) && Named(c, AUTO_VARNAME)) {
        if (AbsffVar* v = SelfVariable_Interface(c)) v->RenameVar(v, AUTO_INACTIVE);
        doomed.push_back(c);
      }
    }
    for (Element* c : doomed) DeleteElement(c);
  }
  d->messages_deleted = 0;

  if (d->messages_changed) {
    DeleteChildren(d, IsAutoChild);
    if (fmt1) {
      file->DestructChildInterfaces(file);
      ForgetColumns(d);
    }
    int i = 0;
    for (Msg* m : MsgsIn(d)) {
      if (m->type != DISKIO_SAVE) continue;
      Element* pos = CreateAutoChild(d, "metadata", AUTO_ATTNAME, true);
      if (!pos) return 0;
      if (fmt1) {
        file->SetMetadataInterface(file, pos->index, SelfMetadata_Interface(pos));
        if (!ffProtectMetadataFields(pos)) return 0;
        float xyz[3] = {m->src->x, m->src->y, m->src->z};
        file->SetMetadataValues(file, i, xyz, 0, 3);
      } else {
        AddForwMsg(pos, m->src, m->type, MSGSLOT(m), m->nslots);
      }
      Element* column = CreateAutoChild(d, "variable", AUTO_VARNAME, false);
      if (!column) return 0;
      if (fmt1) {
        file->SetVariableInterface(file, column->index, SelfVariable_Interface(column));
        if (!ffProtectVariableFields(column)) return 0;
      } else {
        AddForwMsg(column, m->src, m->type, MSGSLOT(m), m->nslots);
        LabelColumn(SelfVariable_Interface(column), m);
      }
      ++i;
    }
    Reschedule();
    d->messages_changed = 0;
  }
  return 1;
}

void ProcessRead(Kor_Diskio_Type* d) {
  if (d->nmsgout == 0) return;
  int64_t frame;
  if (d->coordi) {
    std::string key = TimeKey(static_cast<double>(d->start_time_index[0]) * ffClockStep(d));
    frame = d->coordi->FastGetVarIndexForInput(d->coordi, key.c_str());
  } else {
    // The frame at or before the time; the margin keeps a time that a sum of
    // steps puts a hair below a frame's time on that frame.
    double q = (simulation_time - d->time_offset) / d->dt;
    frame = std::isfinite(q) ? static_cast<int64_t>(std::floor(q + 1e-6 + std::fabs(q) * 2e-7)) : -1;
  }
  if (!d->valsallocated && !ffAllocateFrame(d)) {
    ffError("Cannot allocate frames for '%s'\n", d->filename ? d->filename : "");
    return;
  }
  int result = 1;
  int64_t count = 1;
  for (int r = 0; r < d->nx; ++r)
    for (int j = 0; j < d->ny; ++j) {
      AbsffVar* v = d->autoSAVEavi[j];
      unsigned char one[8] = {};
      result = v ? v->GetVarValues(v, one, &frame, &count) : -1;
      if (result != -1) d->val[r][j] = ValueAsFloat(one, v->value_type);
    }
  if (result == -1) ffError("Cannot read values from '%s'\n", d->filename ? d->filename : "");
}

// false: the FMT1 file could not be reopened, and the step does not count.
bool ProcessWrite(Kor_Diskio_Type* d) {
  if (!d->filename) d->filename = Absff_CopyString(d->name);
  AbsffFile* file = d->adi;
  int64_t count = 1;
  if (IsFMT1(d) && file) {
    if (!d->leave_open) {
      file->CloseFile(file);
      if (file->OpenFile(file, d->filename, 'a') == -1) {
        d->is_open = file->is_open;
        d->is_writable = file->is_writable;
        return false;
      }
    }
    int i = 0;
    for (Msg* m : MsgsIn(d)) {
      if (m->type != DISKIO_SAVE || !HasSlots(m, 1)) continue;
      float value = static_cast<float>(SlotValue(m, 0));
      file->SetVariableValues(file, i++, &value, Index(d), &count);
    }
  }
  if (d->coordi) {
    // The time of frame i is start + i*dt, computed in double, never summed.
    double t = static_cast<double>(d->start_time) + static_cast<double>(d->start_time_index[0]) * ffClockStep(d);
    if (d->coordi->value_type == ABSFF_FLOAT64) {
      d->coordi->SetVarValues(d->coordi, &t, Index(d), &count);
    } else {
      std::string text = TimeKey(t);
      char* texts[] = {text.data()};
      d->coordi->SetVarValuesFromString(d->coordi, texts, Index(d), &count);
    }
  }
  if (d->flush && file) file->FlushFile(file);
  return true;
}

int SetField(Kor_Diskio_Type* d, Action* action) {
  if (action->argc != 2) return 0;
  const char* field = action->argv[0];
  const char* value = action->argv[1] ? action->argv[1] : "";
  if (ffSetTable(d, 2, action->argv, action->data, "xpts ypts zpts")) return 1;
  if (std::strcmp(field, "filename") == 0) {
    if (d->filename && std::strcmp(d->filename, value) == 0) return 1;  // the file it has
    // The new file is opened before anything of the old one is let go, so a
    // path that cannot be opened leaves the element as it was.
    char* format = Absff_CopyString(d->fileformat ? d->fileformat : " ");
    AbsffFile* fresh = Absff_CreateDiskio_Interface(value, d->accessmode, &format);
    if (!fresh) {
      std::free(format);
      if (!Absff_Refused()) ffError("Could not open file '%s' with mode '%c' \n", value, d->accessmode);
      std::fprintf(stderr, "Error setting field '%s' on object '%s'\n", field, d->name);
      return 1;
    }
    DeleteChildren(d, [](Element*) { return true; });
    DestroyCoord(d);
    ForgetColumns(d);
    if (d->adi) {
      if (d->adi->is_writable) d->adi->FlushFile(d->adi);
      DestroyFileRecord(d->adi);
    }
    d->adi = fresh;
    std::free(d->filename);
    d->filename = Absff_CopyString(value);
    std::free(d->fileformat);
    d->fileformat = format;
    d->is_open = fresh->is_open;
    d->is_writable = fresh->is_writable;
    d->messages_changed = 1;
    d->coordi = fresh->ConstructCoordVar(fresh, TIME_DIMNAME);
    if (d->accessmode == 'r' || d->accessmode == 'R' || d->accessmode == 'a' || d->accessmode == 'A')
      ffRecreateHierarchy(d);
    if (d->accessmode == 'r') ffAllocateFrame(d);
    return 1;
  }
  if (std::strcmp(field, "fileformat") == 0) {
    bool digits = *value != '\0';
    for (const char* p = value; *p; ++p) digits = digits && *p >= '0' && *p <= '9';
    const char* chosen = nullptr;
    if (digits) {
      long n = std::strtol(value, nullptr, 10);
      if (n >= 1 && n <= ABSFF_NFORMATS) chosen = name2number[n - 1].name;
    } else if (strcasecmp(value, "FMT1") == 0 || strcasecmp(value, "netcdf") == 0) {
      chosen = value;
    }
    if (chosen) {
      char* copy = Absff_CopyString(chosen);
      std::free(d->fileformat);
      d->fileformat = copy;
    }
    return 1;
  }
  if (std::strcmp(field, "append") == 0) {
    if (d->adi) d->adi->SetAppendMode(d->adi, static_cast<short>(std::strtol(value, nullptr, 10)));
    return 0;
  }
  return 0;
}

int Create(Kor_Diskio_Type* d, Action* action) {
  char mode = 'r';
  std::string filename;
  bool have_filename = false;
  char* format = nullptr;
  for (int i = 2; action->argc >= 3 && i + 1 < action->argc; i += 2) {
    const char* option = action->argv[i];
    const char* value = action->argv[i + 1];
    if (!option || !*option || !value) continue;
    if (std::strcmp(option + 1, "filename") == 0) {
      filename = value;
      have_filename = true;
    } else if (std::strcmp(option + 1, "fileformat") == 0) {
      std::free(format);
      format = Absff_CopyString(value);
    } else if (std::strcmp(option + 1, "accessmode") == 0) {
      mode = value[0];
      if (mode == 'a') {
        ffError("Mode '%c' is not yet supported \n", 'a');
        std::fprintf(stderr, "Defaulting to read mode \n");
        mode = 'r';
      }
    }
  }
  if (!format) format = Absff_CopyString(" ");
  if (!have_filename) filename = d->name ? d->name : "";
  AbsffFile* file = Absff_CreateDiskio_Interface(filename.c_str(), mode, &format);
  if (!file) {
    // A file its back end refused has been reported already, with the reason.
    if (!Absff_Refused() && mode == 'r')
      std::fprintf(stderr, "\nFile '%s' not found\n", filename.c_str());
    else if (!Absff_Refused())
      std::fprintf(stderr,
                   "\n\nCheck permissions and/or pathname for '%s'.\nAlso please check that the top-level Makefile "
                   "macro settings \nfor compilation and linking of the '%s' libraries is uncommented.\n\n",
                   filename.c_str(), format ? format : "");
    std::free(format);
    return 0;
  }
  d->adi = file;
  d->filename = Absff_CopyString(filename.c_str());
  d->fileformat = format;
  d->is_open = file->is_open;
  d->is_writable = file->is_writable;
  d->accessmode = mode;
  if (mode == 'r' || mode == 'R' || mode == 'a' || mode == 'A') ffRecreateHierarchy(d);
  d->coordi = file->ConstructCoordVar(file, TIME_DIMNAME);
  // The frame exists from the start, so that messages can read val[0][j]
  // before the first RESET (which keeps a frame of the same width in place).
  if (mode == 'r') ffAllocateFrame(d);
  return 1;
}

int Flush(Kor_Diskio_Type* d, Action* action) {
  if (!d->adi || (d->accessmode != 'a' && d->accessmode != 'w')) return 0;
  static Action forwaction = {const_cast<char*>("UPDATE"), DISKIO_UPDATE, nullptr, 0, nullptr, nullptr};
  Action* passed = action->type == QUIT ? &forwaction : action;
  for (Element* c = d->child; c; c = c->next) CallActionFunc(c, passed);
  return d->adi->FlushFile(d->adi) == -1 ? 0 : 1;
}

// DUMP "pre": the element is made again with its file before its dump
// line sets its fields, since a diskio cannot exist without its file (a
// plain create would look for a file named after the element). The file is
// opened as it was: a file written is written anew.
void DumpCreate(Kor_Diskio_Type* d, Action* action) {
  FILE* f = static_cast<FILE*>(action->data);
  if (!f || action->argc < 1 || std::strcmp(action->argv[0], "pre") != 0 || !d->filename) return;
  auto word = [](const char* text) { return ScriptLineWord(text, text + std::strlen(text)); };
  const char mode[2] = {d->accessmode ? d->accessmode : 'r', '\0'};
  std::fprintf(f, "create diskio %s -filename %s", word(Pathname(d)).c_str(), word(d->filename).c_str());
  if (d->fileformat) std::fprintf(f, " -fileformat %s", word(d->fileformat).c_str());
  std::fprintf(f, " -accessmode %s\n", mode);
}

void Delete(Kor_Diskio_Type* d) {
  if (d->adi && d->adi->is_writable) d->adi->FlushFile(d->adi);
  std::free(d->filename);
  d->filename = nullptr;
  std::free(d->fileformat);
  d->fileformat = nullptr;
  DestroyCoord(d);
  DestroyFileRecord(d->adi);
  d->adi = nullptr;
  ForgetColumns(d);
  for (interpol_struct** t : {&d->xpts, &d->ypts, &d->zpts})
    if (*t) ffAssignInterpol(t, nullptr);
}

}  // namespace

int Kor_Diskio(Element* element, Action* action) {
  auto* d = static_cast<Kor_Diskio_Type*>(element);
  switch (action->type) {
    case CREATE:
      return Create(d, action);
    case SET:
      return SetField(d, action);
    case RESET:
      if (!d->adi) return 0;
      if (d->accessmode == 'r') {
        ResetRead(d);
      } else if (d->accessmode == 'w') {
        if (!ResetWrite(d)) return 0;
      }
      d->header_size = d->adi->GetHeaderSize(d->adi);
      d->already_reset = 1;
      d->currenttime = 0.0f;
      return 0;
    case PROCESS:
      if (d->accessmode == 'r') {
        if (d->adi) ProcessRead(d);
      } else if (d->accessmode == 'w' || d->accessmode == 'a') {
        if (!ProcessWrite(d)) return 0;
      }
      d->start_time_index[0] += 1;
      d->currenttime = static_cast<float>(static_cast<double>(d->currenttime) + ffClockStep(d));
      return 0;
    case SHOW:
      for (auto [name, table] : {std::pair<const char*, interpol_struct*>{"xpts", d->xpts},
                                 {"ypts", d->ypts},
                                 {"zpts", d->zpts}})
        if (int r = ffShowInterpol(action, name, table, d->valsallocated, 50)) return r;
      return 0;
    case DELETE:
      Delete(d);
      return 0;
    case COPY:
      return RefuseCopy(d);
    case DUMP:
      DumpCreate(d, action);
      return 0;
    case DISKIO_FLUSH:
    case DISKIO_UPDATE:
    case QUIT:
      return Flush(d, action);
    case ADDMSGIN: {
      Msg* m = static_cast<Msg*>(action->data);
      if (IsFMT1(d) && d->already_reset) {
        std::fprintf(stderr,
                     "Messages cannot be added to diskio element '%s' supporting fileformat '%s' after being "
                     "reset.\n",
                     d->name, d->fileformat);
        return 0;
      }
      if (m && m->type == DISKIO_SAVE) d->messages_changed = 1;
      return 0;
    }
    case DELETEMSGIN: {
      Msg* m = static_cast<Msg*>(action->data);
      if (IsFMT1(d) && d->already_reset) return 0;
      if (m && m->type == DISKIO_SAVE) {
        d->messages_deleted += 1;
        d->messages_changed = 1;
      }
      return 0;
    }
  }
  return 0;
}
