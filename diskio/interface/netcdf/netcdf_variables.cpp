// netCDF variable and attribute records: binding what a dataset holds or
// creating it, the dimensions behind variable shapes, value blocks, renames
// and the write-back of attributes.
#include <netcdf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "diskio/interface/netcdf/netcdf.h"

namespace {

Netcdf_Diskio_Interface* Nc(AbsffFile* f) { return static_cast<Netcdf_Diskio_Interface*>(f); }
Netcdf_Variable_Interface* NcVar(AbsffVar* v) { return static_cast<Netcdf_Variable_Interface*>(v); }
// Like the two casts above, this one is unchecked. It holds because the constructors of this back
// end allocate the larger netCDF records and hand out base pointers to them.
Netcdf_Metadata_Interface* NcAttr(AbsffAttr* a) { return static_cast<Netcdf_Metadata_Interface*>(a); }

// netCDF finds an attribute by variable id and name, with NC_GLOBAL standing in for the id of a
// global attribute. variable_interface must be set before this is called, or a variable's
// attribute would be looked up among the global ones.
int OwnerId(AbsffAttr* a) { return a->variable_interface ? NcVar(a->variable_interface)->varid : NC_GLOBAL; }

char** NameList(int n) {
  char** names = static_cast<char**>(std::calloc(static_cast<size_t>(n), sizeof(char*)));
  for (int i = 0; names && i < n; ++i) names[i] = static_cast<char*>(std::calloc(NC_MAX_NAME + 1, 1));
  return names;
}

// ---- variables ---------------------------------------------------------------------------------

int CreateVar(AbsffVar* var, const char* name, int type, Absff_VariableShape* shape) {
  if (!var || !var->file_interface || !name || !shape) return -1;
  int nctype = Abs_Type_To_nc_type(type);
  if (nctype == -100) {
    std::fprintf(stderr, "Sorry: This type %d not supported in Netcdf\n", type);
    return -1;
  }
  AbsffFile* file = var->file_interface;
  const int ncid = Nc(file)->ncid;
  // Dimensions and variables can be defined only in define mode. The dataset stays there
  // afterwards, and the next read or write of values switches it back.
  Netcdf_EnterDefineMode(file);
  // A shape without dimensions defines a scalar variable, which holds a single value.
  if (shape->ndims <= 0) return ncvardef(ncid, name, static_cast<nc_type>(nctype), 0, nullptr);
  std::vector<int> dims(static_cast<size_t>(shape->ndims));
  for (int d = 0; d < shape->ndims; ++d) {
    // Dimensions are shared by name across the dataset, so an existing one is reused at its own
    // length and the caller's shape is corrected to match. If the shape asks for "x" at 10 and the
    // dataset has "x" at 20, dimsizes becomes 20. HelpConstructVar stores the shape after this
    // call and so records the real length.
    int id = ncdimid(ncid, shape->dimnames[d]);
    if (id == -1) {
      // A flag of -1 asks for the record dimension, and its entry in dimsizes is then ignored.
      long length = shape->dimflags[d] == -1 ? NC_UNLIMITED : static_cast<long>(shape->dimsizes[d]);
      id = ncdimdef(ncid, shape->dimnames[d], length);
    } else {
      int ndims = 0, nvars = 0, natts = 0, unlimited = -1;
      ncinquire(ncid, &ndims, &nvars, &natts, &unlimited);
      long length = 0;
      ncdiminq(ncid, id, nullptr, &length);
      shape->dimflags[d] = id == unlimited ? -1 : 0;
      shape->dimsizes[d] = length;
    }
    // A failed ncdimdef puts -1 here. ncvardef rejects that as a dimension id, so the failure
    // still reaches the caller as -1.
    dims[static_cast<size_t>(d)] = id;
  }
  return ncvardef(ncid, name, static_cast<nc_type>(nctype), shape->ndims, dims.data());
}

AbsffAttr* ConstructAttr(AbsffFile* file, AbsffVar* var, const char* name, int type, int64_t count);

AbsffAttr* ConstructLocalAttr(AbsffVar* var, const char* name, int type, int64_t count) {
  if (!var || !var->file_interface) return nullptr;
  return ConstructAttr(var->file_interface, var, name, type, count);
}

// In the classic format a variable's type and dimensions are fixed by its definition and a
// variable cannot be removed, so these three slots refuse.
int NoShape(AbsffVar*, Absff_VariableShape*) { return -1; }
int NoType(AbsffVar*, int) { return -1; }
int NoDelete(AbsffVar*) { return -1; }

// Start and count must lie within every fixed dimension; the record
// dimension is not bounded.
bool RangeFits(Absff_VariableShape* s, const int64_t* start, const int64_t* count) {
  for (int d = 0; d < s->ndims; ++d) {
    if (start[d] < 0 || count[d] < 0) return false;
    if (s->dimflags[d] != -1 && (count[d] > s->dimsizes[d] || start[d] >= s->dimsizes[d])) return false;
  }
  return true;
}

// The number of values in a block is the product of its counts: {3, 4} gives 12, and a zero count
// in one dimension gives 0.
int64_t BlockSize(Absff_VariableShape* s, const int64_t* count) {
  int64_t n = 1;
  for (int d = 0; d < s->ndims; ++d) n *= count[d];
  return n;
}

// Copies the current dimension lengths from the dataset into the record's shape, which is how
// growth of the record dimension becomes visible. Names and flags are not touched, and the loop
// stops at the smaller of the two ranks so that neither array is overrun.
int ReadLengths(AbsffVar* var) {
  Absff_VariableShape* s = var->var_shape;
  if (!s) return -1;
  const int ncid = Nc(var->file_interface)->ncid;
  std::vector<int> dims(NC_MAX_VAR_DIMS);
  nc_type t;
  int nd = 0, na = 0;
  if (ncvarinq(ncid, NcVar(var)->varid, nullptr, &t, &nd, dims.data(), &na) == -1) return -1;
  int result = 1;
  for (int d = 0; d < s->ndims && d < nd; ++d) {
    long length = 0;
    result = ncdiminq(ncid, dims[static_cast<size_t>(d)], nullptr, &length) == -1 ? -1 : 1;
    if (result != -1) s->dimsizes[d] = length;
  }
  return result;
}

// Values go straight to the library and are not kept in the record. A scalar ignores start and
// count, which may then be null; otherwise both are required and checked before the mode switch.
int SetVarValues(AbsffVar* var, void* values, int64_t* start, int64_t* count) {
  if (!var || !var->file_interface || !var->file_interface->is_writable || !var->var_shape) return -1;
  Absff_VariableShape* s = var->var_shape;
  if (s->ndims > 0 && (!start || !count || !RangeFits(s, start, count))) return -1;
  AbsffFile* file = var->file_interface;
  Netcdf_EnterDataMode(file);
  int64_t n = s->ndims > 0 ? BlockSize(s, count) : 1;
  void* prepared = Netcdf_Convert_To_nc_type(values, var->value_type, n);
  // Null values and unsupported types are caught here, as the conversion answers null for both.
  if (!prepared) return -1;
  const int ncid = Nc(file)->ncid;
  int r;
  if (s->ndims <= 0) {
    long zero = 0;
    r = ncvarput1(ncid, NcVar(var)->varid, &zero, prepared);
  } else {
    // The version-2 calls take long for start and count while the layer uses int64_t, so both are
    // copied element by element.
    std::vector<long> st(start, start + s->ndims), ct(count, count + s->ndims);
    r = ncvarput(ncid, NcVar(var)->varid, st.data(), ct.data(), prepared);
  }
  // The conversion may have returned values itself, which belongs to the caller and must not be
  // freed.
  if (prepared != values) std::free(prepared);
  if (r == -1) return -1;
  // A write beyond the last record extends the record dimension: with 5 records, start 5 and count
  // 2 make it 7. Without this refresh the record's shape would still say 5.
  ReadLengths(var);
  return 1;
}

int GetVarValues(AbsffVar* var, void* values, int64_t* start, int64_t* count) {
  if (!var || !var->file_interface || !var->var_shape || !values) return -1;
  if (Abs_Type_To_nc_type(var->value_type) == -100) return -1;
  AbsffFile* file = var->file_interface;
  // Reading needs data mode too, so a read right after a definition ends define mode. A dataset
  // opened for reading starts in data mode, and this does nothing for it.
  Netcdf_EnterDataMode(file);
  Absff_VariableShape* s = var->var_shape;
  const int ncid = Nc(file)->ncid;
  if (s->ndims <= 0) {
    long zero = 0;
    return ncvarget1(ncid, NcVar(var)->varid, &zero, values) == -1 ? -1 : 1;
  }
  if (!start || !count || !RangeFits(s, start, count)) return -1;
  std::vector<long> st(start, start + s->ndims), ct(count, count + s->ndims);
  return ncvarget(ncid, NcVar(var)->varid, st.data(), ct.data(), values) == -1 ? -1 : 1;
}

// Lengths are refreshed first so that the index is worked out against the dataset's present size.
// Failure of that refresh is -999 here, not the usual -1.
long GetIndex(AbsffVar* var, const char* text) {
  if (Netcdf_UpdateDimensionSize(var) == -1) return -999;
  return Absff_GetVariableIndexForInput(var, text);
}

long FastGetIndex(AbsffVar* var, const char* text) {
  if (Netcdf_UpdateDimensionSize(var) == -1) return -999;
  return Absff_FastGetVariableIndexForInput(var, text);
}

// The name is fetched from the dataset on each call, so a name changed by RenameVar is matched at
// once.
int IsVarName(AbsffVar* var, const char* name) {
  if (!var || !var->file_interface || !name) return 0;
  char current[NC_MAX_NAME + 1] = {};
  nc_type t;
  int nd = 0, na = 0;
  std::vector<int> dims(NC_MAX_VAR_DIMS);
  if (ncvarinq(Nc(var->file_interface)->ncid, NcVar(var)->varid, current, &t, &nd, dims.data(), &na) == -1)
    return 0;
  return std::strcmp(current, name) == 0 ? 1 : 0;
}

int RenameVar(AbsffVar* var, const char* name) {
  if (!var || !var->file_interface || !var->file_interface->is_writable || !name) return -1;
  AbsffFile* file = var->file_interface;
  // The library accepts a longer name only in define mode. Data mode is restored and the dataset
  // synced even if the rename fails, and the result reports the rename alone.
  Netcdf_EnterDefineMode(file);
  int r = ncvarrename(Nc(file)->ncid, NcVar(var)->varid, name);
  Netcdf_EnterDataMode(file);
  ncsync(Nc(file)->ncid);
  return r == -1 ? -1 : 1;
}

// There is nothing to write, since SetVarValues holds nothing back; the answer only tells whether
// the file is writable.
int FlushVar(AbsffVar* var) {
  return var && var->file_interface && var->file_interface->is_writable ? 1 : -1;
}

int FreeChildAttr(AbsffVar*, AbsffAttr* attr) {
  std::free(attr);
  return 1;
}

int DestructVar(AbsffVar* var) {
  if (!var || !var->file_interface) return -1;
  return Absff_DestructVariable(var);
}

void FuncinitVariable(AbsffVar* v) {
  v->CreateVar = CreateVar;
  v->ConstructLocalAttr = ConstructLocalAttr;
  v->SetVarShape = NoShape;
  v->SetVarType = NoType;
  v->SetVarValues = SetVarValues;
  v->SetVarValuesFromString = Absff_SetVariableValuesFromString;
  v->GetVarShape = Absff_GetVariableShape;
  v->GetVarType = Absff_GetVariableType;
  v->GetVarTypeSize = Absff_GetVariableTypeSize;
  v->GetVarValues = GetVarValues;
  v->GetVarValuesAsString = Absff_GetVariableValuesAsString;
  v->GetVarIndexForInput = GetIndex;
  v->FastGetVarIndexForInput = FastGetIndex;
  v->ResetFastVarIndexForInput = Absff_ResetFastVariableIndexForInput;
  v->IsVarName = IsVarName;
  v->RenameVar = RenameVar;
  v->DeleteVar = NoDelete;
  v->FlushVar = FlushVar;
  v->FreeChildAttrInterface = FreeChildAttr;
  v->DestructVar = DestructVar;
}

// An existing variable is bound as the dataset describes it, and the type and shape arguments are
// then ignored. Only when the name is not found is a variable created, which needs a writable file
// and a shape.
int HelpConstructVar(AbsffFile* file, AbsffVar* var, const char* name, int type, Absff_VariableShape* shape) {
  FuncinitVariable(var);
  // Set before the first step that can fail: on failure Netcdf_ConstructVar calls DestructVar,
  // which refuses a record without a file.
  var->file_interface = file;
  const int ncid = Nc(file)->ncid;
  int id = name ? ncvarid(ncid, name) : -1;
  if (id != -1) {
    NcVar(var)->varid = id;
    int ndims = 0, nvars = 0, natts = 0, unlimited = -1;
    ncinquire(ncid, &ndims, &nvars, &natts, &unlimited);
    nc_type t;
    int nd = 0, na = 0;
    std::vector<int> dims(NC_MAX_VAR_DIMS);
    ncvarinq(ncid, id, nullptr, &t, &nd, dims.data(), &na);
    Absff_VariableShape s{};
    std::vector<char*> names(static_cast<size_t>(nd > 0 ? nd : 1), nullptr);
    std::vector<int64_t> sizes(static_cast<size_t>(nd > 0 ? nd : 1), 0);
    std::vector<signed char> flags(static_cast<size_t>(nd > 0 ? nd : 1), 0);
    // The shape s only points into these vectors, so they must outlive the call to
    // Absff_SetVariableShape. They hold at least one element, even for a scalar.
    std::vector<std::vector<char>> buffers(static_cast<size_t>(nd > 0 ? nd : 1), std::vector<char>(NC_MAX_NAME + 1));
    for (int d = 0; d < nd; ++d) {
      long length = 0;
      ncdiminq(ncid, dims[static_cast<size_t>(d)], buffers[static_cast<size_t>(d)].data(), &length);
      names[static_cast<size_t>(d)] = buffers[static_cast<size_t>(d)].data();
      sizes[static_cast<size_t>(d)] = length;
      flags[static_cast<size_t>(d)] = dims[static_cast<size_t>(d)] == unlimited ? -1 : 0;
    }
    s.ndims = nd;
    s.dimnames = names.data();
    s.dimsizes = sizes.data();
    s.dimflags = flags.data();
    Absff_SetVariableShape(var, &s);
    var->value_type = nc_type_To_Abs_Type(t);
    if (na > 0) {
      var->attnames = NameList(na);
      if (var->attnames) {
        var->natts = na;
        for (int i = 0; i < na; ++i) ncattname(ncid, id, i, var->attnames[i]);
      }
    }
    return 1;
  }
  if (!file->is_writable || !shape) return -1;
  int created = CreateVar(var, name, type, shape);
  if (created == -1) return -1;
  // This has to follow CreateVar, which may have replaced sizes and flags in shape with those of
  // dimensions already in the dataset.
  Absff_SetVariableShape(var, shape);
  // The caller's type is kept, not the one netCDF stores: a variable created as ABSFF_UINT8 keeps
  // that type in this record, but binding it again later gives ABSFF_INT8.
  var->value_type = type;
  NcVar(var)->varid = created;
  return 1;
}

// ---- attributes --------------------------------------------------------------------------------

int CreateAttr(AbsffAttr* attr, int type, int64_t count) {
  if (Abs_Type_To_nc_type(type) == -100) {
    std::fprintf(stderr, "Sorry:Type %d not supported by Netcdf\n", type);
    return -1;
  }
  if (Absff_CreateMetadata(attr, type, count) == -1) return -1;
  // A created attribute exists only in the record until FlushAttr or DestructAttr writes it, and
  // this mark is what makes DestructAttr do so.
  NcAttr(attr)->dirty = 1;
  return 1;
}

int SetAttrType(AbsffAttr* attr, int type) {
  if (Abs_Type_To_nc_type(type) == -100) {
    std::fprintf(stderr, "Sorry:Type %d not supported by Netcdf\n", type);
    return -1;
  }
  if (Absff_SetMetadataType(attr, type) == -1) return -1;
  NcAttr(attr)->dirty = 1;
  return 1;
}

int SetAttrSize(AbsffAttr* attr, int64_t count) {
  if (Absff_SetMetadataSize(attr, count) == -1) return -1;
  NcAttr(attr)->dirty = 1;
  return 1;
}

int SetAttrValues(AbsffAttr* attr, void* data, int64_t start, int64_t count) {
  // The layer's setter runs first, so a refused change leaves dirty as it was and causes no write
  // later.
  if (Absff_SetMetadataValues(attr, data, start, count) == -1) return -1;
  NcAttr(attr)->dirty = 1;
  return 1;
}

// Steps 2 and 3 of a flush: the attribute replaced in the dataset by the
// record's values; the dataset is left in define mode.
int WriteAttr(AbsffAttr* attr) {
  auto* a = NcAttr(attr);
  AbsffFile* file = attr->file_interface;
  const int ncid = Nc(file)->ncid;
  Netcdf_EnterDefineMode(file);
  // The result is ignored because an attribute that was created but never flushed is not in the
  // dataset yet, and deleting it fails as expected.
  ncattdel(ncid, OwnerId(attr), a->attname);
  Netcdf_EnterDataMode(file);
  ncsync(ncid);
  Netcdf_EnterDefineMode(file);
  int type = Absff_GetMetadataType(attr);
  long n = Absff_GetMetadataSize(attr);
  // An empty attribute still gets room for one value, so that null can only mean failure; ncattput
  // is then given a length of 0.
  void* copy = Absff_AllocDefaultValues(type, n > 0 ? n : 1);
  if (!copy) return -1;
  if (n > 0) Absff_GetMetadataValues(attr, copy, 0, n);
  void* prepared = Netcdf_Convert_To_nc_type(copy, type, n);
  int r = -1;
  if (prepared)
    r = ncattput(ncid, OwnerId(attr), a->attname, static_cast<nc_type>(Abs_Type_To_nc_type(type)),
                 static_cast<int>(n), prepared);
  // For ABSFF_INT32 the conversion made a second block that needs its own free. For other types
  // prepared is copy itself, and freeing both would release it twice.
  if (prepared && prepared != copy) std::free(prepared);
  std::free(copy);
  return r == -1 ? -1 : 1;
}

int FlushAttr(AbsffAttr* attr) {
  if (!attr || !attr->file_interface || !attr->file_interface->is_writable || !NcAttr(attr)->attname) return -1;
  if (WriteAttr(attr) == -1) return -1;
  NcAttr(attr)->dirty = 0;
  return 1;
}

// Pending changes are written out before the record goes, or dropped if the file is read-only. If
// the write fails, the function returns before releasing anything, so the record and its name
// remain intact.
int DestructAttr(AbsffAttr* attr) {
  if (!attr || !attr->file_interface) return -1;
  auto* a = NcAttr(attr);
  if (!attr->file_interface->is_writable) {
    a->dirty = 0;
  } else if (a->dirty) {
    if (!a->attname || WriteAttr(attr) == -1) return -1;
    a->dirty = 0;
  }
  std::free(a->attname);
  a->attname = nullptr;
  return Absff_DestructMetadata(attr);
}

int DeleteAttr(AbsffAttr* attr) {
  if (!attr || !attr->file_interface || !attr->file_interface->is_writable) return -1;
  auto* a = NcAttr(attr);
  AbsffFile* file = attr->file_interface;
  Netcdf_EnterDefineMode(file);
  if (!a->attname || ncattdel(Nc(file)->ncid, OwnerId(attr), a->attname) == -1) return -1;
  // Without this, DestructAttr would find a dirty record and write the attribute back into the
  // dataset it was just deleted from.
  a->dirty = 0;
  DestructAttr(attr);
  // The file pointer was taken from attr at the start, because DestructAttr has torn the record
  // down by now.
  Netcdf_EnterDataMode(file);
  return ncsync(Nc(file)->ncid) == -1 ? -1 : 1;
}

int RenameAttr(AbsffAttr* attr, const char* name) {
  if (!attr || !attr->file_interface || !attr->file_interface->is_writable || !name) return -1;
  auto* a = NcAttr(attr);
  AbsffFile* file = attr->file_interface;
  Netcdf_EnterDefineMode(file);
  if (!a->attname) return -1;
  if (ncattrename(Nc(file)->ncid, OwnerId(attr), a->attname, name) == -1) {
    // An attribute the dataset does not hold yet (created, not flushed)
    // takes its new name in the record: it is written under that name.
    nc_type t;
    int length = 0;
    // The rename is accepted without the dataset only if the record is dirty and the old name is
    // absent there. If the old name is present, the library had another reason to refuse, such as
    // the new name being taken, and the record keeps its name.
    if (!a->dirty || ncattinq(Nc(file)->ncid, OwnerId(attr), a->attname, &t, &length) != -1) return -1;
  }
  std::free(a->attname);
  a->attname = Absff_CopyString(name);
  Netcdf_EnterDataMode(file);
  return ncsync(Nc(file)->ncid) == -1 ? -1 : 1;
}

void FuncinitMetadata(AbsffAttr* a) {
  a->CreateAttr = CreateAttr;
  a->SetAttrType = SetAttrType;
  a->SetAttrSize = SetAttrSize;
  a->SetAttrValues = SetAttrValues;
  a->SetAttrValuesFromString = Absff_SetMetadataValuesFromString;
  a->GetAttrType = Absff_GetMetadataType;
  a->GetAttrSize = Absff_GetMetadataSize;
  a->GetAttrValues = Absff_GetMetadataValues;
  a->GetAttrValuesAsString = Absff_GetMetadataValuesAsString;
  a->RenameAttr = RenameAttr;
  a->DeleteAttr = DeleteAttr;
  a->FlushAttr = FlushAttr;
  a->DestructAttr = DestructAttr;
}

// If the dataset holds the attribute, its type, length and values are loaded and the type and
// count arguments are ignored. Otherwise a dirty record is created, which needs a writable file.
AbsffAttr* ConstructAttr(AbsffFile* file, AbsffVar* var, const char* name, int type, int64_t count) {
  auto* a = static_cast<Netcdf_Metadata_Interface*>(std::calloc(1, sizeof(Netcdf_Metadata_Interface)));
  if (!a) return nullptr;
  FuncinitMetadata(a);
  a->file_interface = file;
  // OwnerId reads this field, so it must be in place before the inquiry below.
  a->variable_interface = var;
  const int ncid = Nc(file)->ncid;
  nc_type t;
  int length = 0;
  if (!name || ncattinq(ncid, OwnerId(a), name, &t, &length) == -1) {
    if (!file->is_writable || CreateAttr(a, type, count) == -1) {
      std::free(a);
      return nullptr;
    }
    a->attname = Absff_CopyString(name);
    return a;
  }
  a->attname = Absff_CopyString(name);
  short writable = file->is_writable;
  file->is_writable = 1;  // the layer's setters fill the record from the dataset
  int code = nc_type_To_Abs_Type(t);
  Absff_SetMetadataSize(a, length);
  Absff_SetMetadataType(a, code);
  void* values = Absff_AllocDefaultValues(code, length > 0 ? length : 1);
  if (values && length > 0 && ncattget(ncid, OwnerId(a), name, values) != -1)
    Absff_SetMetadataValues(a, values, 0, length);
  std::free(values);
  // The caller's setting is put back after the load; otherwise a file opened for reading would
  // pass as writable from here on.
  file->is_writable = writable;
  // The record now mirrors the dataset, so destroying it unchanged writes nothing.
  a->dirty = 0;
  return a;
}

}  // namespace

AbsffVar* Netcdf_ConstructVar(AbsffFile* file, const char* name, int type, Absff_VariableShape* shape) {
  if (!file) return nullptr;
  auto* v = static_cast<Netcdf_Variable_Interface*>(std::calloc(1, sizeof(Netcdf_Variable_Interface)));
  if (!v) return nullptr;
  if (HelpConstructVar(file, v, name, type, shape) == -1) {
    // The record's contents are released first and the record itself is freed separately, so the
    // caller gets null and has nothing to clean up.
    DestructVar(v);
    std::free(v);
    return nullptr;
  }
  return v;
}

// The default shape is needed only while the variable is bound or created, and it is destroyed
// whether or not that worked. An existing variable of this name is returned with its own type,
// which need not be ABSFF_FLOAT64.
AbsffVar* Netcdf_ConstructCoordVar(AbsffFile* file, const char* name) {
  Absff_VariableShape* shape = Absff_ConstructDefaultShape(name);
  AbsffVar* v = Netcdf_ConstructVar(file, name, ABSFF_FLOAT64, shape);
  Absff_DestructDefaultShape(&shape);
  return v;
}

AbsffAttr* Netcdf_ConstructGlobalAttr(AbsffFile* file, const char* name, int type, int64_t count) {
  return file ? ConstructAttr(file, nullptr, name, type, count) : nullptr;
}

int Netcdf_UpdateDimensionSize(AbsffVar* var) {
  // GetVarShape must succeed before var_shape is read on the next line.
  if (!var || !var->file_interface || !var->GetVarShape(var)) return -1;
  // A scalar has no lengths to refresh, so it succeeds without asking the dataset.
  if (var->var_shape->ndims <= 0) return 1;
  return ReadLengths(var);
}
