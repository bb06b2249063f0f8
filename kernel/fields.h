// Field access by name: field texts resolved against the generated field
// tables, value conversion to and from text, the setfield/getfield/showfield
// family, object field lists with protections, and extended/indirect fields
// stored on single elements.
#ifndef KORVALE_KERNEL_FIELDS_H
#define KORVALE_KERNEL_FIELDS_H

#include <cstdio>

struct element_type;
struct object_type;
struct Action;
struct ActionList;
struct FieldInfo;
struct Slot;
typedef element_type Element;

// ---------------------------------------------------------------------------
// Field lists of object types

// Protections (bits 0-2 of FieldList::flags).
enum {
  FIELD_READWRITE = 0,
  FIELD_READONLY = 1,
  FIELD_HIDDEN = 2,
};
constexpr int FIELD_PROT_MASK = 0x7;
constexpr int FIELD_PERMANENT = 0x8;
// Kinds (bits 0x70 of FieldList::flags).
constexpr int FIELD_KIND_MASK = 0x70;
constexpr int FIELD_STRUCT = 0x00;
constexpr int FIELD_EXTENDED = 0x10;
constexpr int FIELD_INDIRECT = 0x20;

// An indirect field stands for `field` of the element at `path` (relative
// paths start at the element that owns the field). Each field-list entry owns
// its own copies of both texts, so copies of an object type never share them.
struct IndirectFieldRef {
  char* path;
  char* field;
};

// 16 bytes of per-entry data: the slot index of an extended field, or the
// target of an indirect field.
union FieldListInfo {
  int slot;
  IndirectFieldRef ind;
};

struct FieldList {
  char* name;
  FieldList* next;
  int flags;
  char* description;
  FieldListInfo info;
};

FieldList* FindFieldList(FieldList* first, const char* name);
int AddFieldList(object_type* object, const char* name);
int DelFieldList(object_type* object, const char* name);
void FieldListFree(object_type* object);
int FieldListExists(object_type* object, const char* name);
int GetFieldListProt(object_type* object, const char* name);
int SetFieldListProt(object_type* object, const char* name, int prot);
int GetFieldListType(object_type* object, const char* name);
int SetFieldListType(object_type* object, const char* name, int kind);
FieldListInfo* GetFieldListInfo(object_type* object, const char* name);
char* GetFieldListDesc(object_type* object, const char* name);
int SetFieldListDesc(object_type* object, const char* name, const char* text);
int FieldIsPermanent(object_type* object, const char* name);
void FieldListMakePermanent(object_type* object);
void CopyFieldList(object_type* from, object_type* to);
// Equal names and flags, order ignored. Extended entries must also agree on
// their slot index and indirect entries on their target, so that elements
// sharing one cached object type read the right slot and the right target.
int FieldListEqual(FieldList* a, FieldList* b);
int AddDefaultFieldList(object_type* object);
void DisplayFieldList(object_type* object);
int SetFieldListDebug(int on);
int GetFieldListDebug();

// Field-list iterator.
struct FieldListIterator {
  object_type* object;
  FieldList* current;
};
FieldListIterator* FLIOpen(object_type* object);
int FLIValid(FieldListIterator* it);
void FLINext(FieldListIterator* it);
char* FLIName(FieldListIterator* it);
int FLIType(FieldListIterator* it);
int FLIProt(FieldListIterator* it);
FieldListInfo* FLIInfo(FieldListIterator* it);
int FLIFind(FieldListIterator* it, const char* name);
void FLIClose(FieldListIterator* it);

// ---------------------------------------------------------------------------
// Extended and indirect fields on elements

int AddExtField(Element* element);
int SetExtField(Element* element, const char* field, const char* value);
char* GetExtField(Element* element, const char* field);
int DelExtField(Element* element, int index);
void DelAllExtFields(Element* element);
int CopyExtFields(Element* from, Element* to);
long MemUsageExtFields(Element* element);
void DisplayExtFields(Element* element);
// Appends " name" for every extended and indirect field: `text` (a
// CopyString text or NULL) is released and a new CopyString text returned.
char* AddExtFieldsToString(Element* element, char* text);

// Slot data of a message whose source is an extended or indirect field.
struct ExtFieldSlotData {
  Element* element;
  int slot;            // extended field
  char* path;          // indirect field: own copies of the target
  char* field;
};
typedef double (*ExtFieldReadFunc)(Slot* slot);
void* GetExtFieldAdr(Element* element, const char* field, ExtFieldReadFunc* func);
void FreeExtFieldAdr(void* data, ExtFieldReadFunc func);
char* GetExtFieldNameByAdr(Element* element, void* data);
// Message read functions; the slot's data pointer is an ExtFieldSlotData.
double ExtFieldMessageData(Slot* slot);
double IndFieldMessageData(Slot* slot);

// ---------------------------------------------------------------------------
// Field texts and addresses

// Type codes of GetDatatype / GetFieldAdr (message-slot types).
enum { FIELD_TYPE_OTHER = 0, FIELD_TYPE_CHAR = 1, FIELD_TYPE_SHORT = 2,
       FIELD_TYPE_INT = 3, FIELD_TYPE_FLOAT = 4, FIELD_TYPE_DOUBLE = 5 };

int ComputeMode(const char* text);
int ComputeIndirection(const char* text);
// Every array index is checked against its declared dimension, and an index
// through a pointer field that points at a registered table against the
// table's size; out-of-range indices give "invalid array indexing".
char* CalculateAddress(char* base, const char* type, const char* field, FieldInfo* info);
int CalculateOffset(const char* type, const char* field, FieldInfo* info);
int StructSize(const char* type);
int IndexOffset(int i, int* index, int* dims, int ndims);
char* GetFieldAdr(Element* element, const char* field, int* datatype);
// The same for a message slot: a field that holds a table of pointers
// (float** and the like) has no value a slot can read, so its code is
// FIELD_TYPE_OTHER.
char* GetSlotFieldAdr(Element* element, const char* field, int* datatype);
int GetDatatype(const char* type);
// The identifier part of a field text, in a buffer reused by every call.
char* FieldNameProper(const char* text);

// Bounds of arrays reached through pointer fields: a library that stores a
// table behind a pointer field registers a function that, given the struct
// holding the pointer field (`owner`), that field's record (info->name is
// "struct_type.field") and the pointer's value, gives how many values the
// table holds, or -1 when it does not know that field. Indexing such a
// pointer at or past the end is refused with "invalid array indexing".
typedef long (*PointerExtentFunc)(const char* owner, const FieldInfo* info, const void* pointer);
void AddPointerExtentFunc(PointerExtentFunc func);
// How many values of `size` bytes can be read from `address` on, when it
// lies in an array of the element's record, in an array one of its pointer
// fields reaches with a known extent, or in such an array of a struct one
// of its pointer fields points at (a table's entries behind its
// interpol_struct pointer). -1 when it lies in none of them.
long ValuesReadableAt(Element* element, const void* address, int size);
// How a value that an element's record reaches is found again: in the
// record (or in a struct one of its pointer fields points at) at a fixed
// place, or `index` values into an array behind one of those pointer fields
// (a row of a table of rows, too). A source may replace or resize such an
// array at any time (a table made anew); following the route at each read
// finds the array and its length as they are then. Found once, by name
// (FindValueRoute); followed by offsets and the one extent function that
// knows the array (FollowValueRoute).
enum { VALUE_ROUTE_NONE = 0, VALUE_ROUTE_FIXED = 1, VALUE_ROUTE_POINTER = 2 };
struct ValueRoute {
  int kind = VALUE_ROUTE_NONE;
  int size = 0;       // bytes of one value
  long hop = -1;      // offset in the record of the pointer to the struct the route goes through; -1: none
  long owner = 0;     // offset of the struct holding the array pointer, from the record or that struct
  long field = 0;     // FIXED: offset of the value from there; POINTER: of the array pointer in its owner
  long row = -1;      // row of a table of rows; -1: a plain array
  long index = 0;     // values from the start of the array (or row)
  long extent = 0;    // values readable when the route was found (FIXED: always)
  const FieldInfo* info = nullptr;  // the array pointer's field
  int known_by = -2;  // the extent function that knows the array: -1 the kernel's own
};
// False (and a NONE route) when the address lies in none of those places.
bool FindValueRoute(Element* element, const void* address, int size, ValueRoute* route);
// The address the route reaches now, and in *readable how many values can
// be read from it; null (and 0) when the array has gone or no longer reaches
// that far.
const void* FollowValueRoute(const Element* element, const ValueRoute& route, long* readable);

// ---------------------------------------------------------------------------
// Values

// A library's own name for an integer type (a typedef in its struct header):
// values of that type name read and write as those of `base` ("int",
// "unsigned long" ...).
void AddValueTypeAlias(const char* name, const char* base);

char* GetValue(char* address, FieldInfo* info);
int PutValue(char* address, FieldInfo* info, const char* value);
// A format longer than 9 characters, or one that is not a single double
// conversion ("%0.10g", "%e" ...), is refused and the old one kept (0).
void sim_set_float_format(const char* format);
int sim_set_float_format_checked(const char* format);
const char* sim_get_float_format();

// ---------------------------------------------------------------------------
// Setting

int SetElement(Element* element, const char* field, const char* value);
int CallSetActions(ActionList* entry, Element* element, Action* action);
int DirectSetElement(Element* element, const char* field, const char* value);
int SetField(char* address, const char* type, const char* field, const char* value);

// ---------------------------------------------------------------------------
// Reading and showing

char* FieldValue(Element* element, object_type* object, const char* field);
char* ElmFieldValue(Element* element, const char* field);
char* GetFieldStr(char* base, const char* type, const char* field, int* found);
void DisplayField(Element* element, object_type* object, const char* field);
void FieldFormat(const char* name, const char* text);
void DisplayOneField(char* address, const char* type, const char* field);
void DisplayFields(Element* element, object_type* object, char* address, const char* type,
                   const char* start, int skip);
void ShowObject(object_type* object);
void ShowBasic(Element* element);
void ShowSpecific(Element* element);
void ShowAll(Element* element);
void ShowField(Element* element, const char* field);
int IsGElement(Element* element);

// ---------------------------------------------------------------------------
// Commands (registered by the basic library's start-up)

void do_set(int argc, char** argv);                // setfield, "void"
char* do_getfield(int argc, char** argv);          // getfield, "char*"
void do_show(int argc, char** argv);               // showfield, "void"
char** do_getfields(int argc, char** argv);        // getfieldnames, "char**"
int do_addfield(int argc, char** argv);            // addfield
int do_deletefield(int argc, char** argv);         // deletefield
int do_setfieldprot(int argc, char** argv);        // setfieldprot

#endif
