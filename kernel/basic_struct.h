// The kernel's own records: the object-type record, the element header that
// begins every element, and the small structs of the older connection scheme
// and of region masks and maps.
//
// The field-table generator reads this file, so declarations stay plain:
// one declarator per line, fields in their documented order. Object types
// extend element_type by inheritance (struct compartment_type : element_type),
// never with virtual functions, so that field offsets are plain offsets.
#pragma once

struct element_type;
struct object_type;
struct segment_type;
struct projection_type;
struct connection_type;
struct Action;
struct ActionList;
struct ClassList;
struct MsgList;
struct FieldList;
struct Msg;

// Type names the field tables use for pointers.
typedef element_type Element;
typedef object_type KorvaleObject;
typedef segment_type Segment;
typedef projection_type Projection;
typedef connection_type Connection;

// A function pointer as the tables store it (the same type as the shell's
// command-table entries); object handlers are stored as PFI and called as
// int handler(Element*, Action*) (see ActionFunc in kernel/kernel.h).
typedef int (*PFI)(int, char**);

// A registered object type.
struct object_type {
  char* name;
  char* type;              // struct name behind the element header; key of the field tables
  int size;                // bytes of every element of the type
  PFI function;            // the handler; may be null
  int flags;               // OBJECT_PRIVATE_COPY, OBJECT_OWNS_DATA
  ClassList* classes;      // the type's classes ("class" in the documentation; a C++ keyword)
  ActionList* valid_actions;
  MsgList* valid_msgs;
  FieldList* fieldlist;
  char* description;
  char* author;
  short method;            // integration method of every element of the type
  Element* defaults;       // prototype element copied by create
  KorvaleObject* super;    // the type this one derives from
};

struct mask_type {
  short type;              // 1 includes, any other value excludes
  float xl;
  float yl;
  float xh;
  float yh;
};

struct region_type {
  short type;
  int xl;
  int yl;
  int xh;
  int yh;
};

struct region_mask_type {
  int xmin;
  int xmax;
  int ymin;
  int ymax;
  char** map;
};

struct delay_table_type {
  int xmin;
  int xmax;
  int ymin;
  int ymax;
  float** table;
};

struct map_type {
  float wxmin;
  float wymin;
  float dx;
  float dy;
  int xmax;
  int ymax;
  Element*** grid;
};

struct segment_map_type {
  float wxmin;
  float wymin;
  float dx;
  float dy;
  int xmax;
  int ymax;
  Segment*** grid;
};

struct rel_connection_type {
  short x;
  short y;
  short weight;
  char* specific;
};

// The header of every element.
struct element_type {
  char* name;
  int index;               // among same-named siblings; 0 = not shown in paths
  object_type* object;
  short flags;             // ELEMENT_CLOCK_MASK, ELEMENT_BLOCKED, ELEMENT_MARKER, ELEMENT_HSOLVED, ...
  short nextfields;        // number of extended-field slots
  char** extfields;
  float x;
  float y;
  float z;
  unsigned int nmsgin;
  Msg* msgin;
  Msg* msgintail;
  unsigned int nmsgout;
  Msg* msgout;
  Msg* msgouttail;
  KorvaleObject* compositeobject;
  Element* componentof;
  Element* parent;
  Element* child;
  Element* next;
};

struct converging_connection_type : element_type {
  Connection* connection;
  Projection* src_projection;
};

struct from_element_type {
  Element* element;
  from_element_type* next;
};

struct projection_parm_type {
  char* name;
  char* type;
  segment_map_type* dst_map;
  region_mask_type* src_region_mask;
  region_mask_type* dst_region_mask;
  delay_table_type* delay_table;
  int target;
  int rel_connection_tmax;
  float time_resolution;   // s
  short transform;
  float matrix[3][3];
  float translate[3];
  int* rel_connection_nentries;
  rel_connection_type** rel_connection;
  PFI rel_connection_func;
  PFI fill_rel_connection_func;
};

struct info_type {
  char* name;
  char* type;
  int address;
  short indirection;
  int type_size;
  int offset;
  short field_indirection;
  int field_size;
  short dimensions;
  int dimension_size[4];
  short function;
  short function_type;
  short struct_type;
};

struct Gelement_type : element_type {
  float x0;
  float y0;
  float z0;
};

// A projection of the older connection scheme.
struct projection_type : element_type {
  KorvaleObject* connection_object;
  Connection* connection;  // first connection record
};

struct segment_type : element_type {
  float activation;
};

struct Gsegment_type : element_type {
  float x0;
  float y0;
  float z0;
  float activation;
};

struct basic_element_type : element_type {
  map_type* map;
};

// A connection record of a projection (never an element of the tree): the
// leading part of every record of a connection object type.
struct connection_type {
  Segment* target;         // destination element
  Connection* next;        // next record of the projection's list
  float weight;
  float delay;             // simulation time units
};
