// Wildcard paths: comma-separated path lists whose components may be name
// patterns ("#", "##", "?") with bracketed tests on index, object type,
// class, position or any numeric field.
//
//     ElementList* list = WildcardGetElement("/cell/##[TYPE=compartment]", 0);
//     ... list->count, list->elements[i] ...
//     FreeElementList(list);
//
// The result order is fixed: paths in text order; within a path, for each
// element matched by the previous component, its matches in child order
// ("##": pre-order). Duplicates are kept.
#pragma once

#include <string>

struct element_type;
struct ElementList;

// Traversal flag bits (shared with the tree traversals).
constexpr int WILDCARD_SKIP_BLOCKED = 1;      // leave out blocked elements in "#" and "##"
constexpr int WILDCARD_WITH_COMPONENTS = 2;   // include components of other composites

// Operators of a bracketed test.
enum {
  PATH_OP_ANY = 0,
  PATH_OP_GT = 1,
  PATH_OP_LT = 2,
  PATH_OP_GE = 3,
  PATH_OP_LE = 4,
  PATH_OP_EQ = 5,
  PATH_OP_NE = 6,
  PATH_OP_AND = 7,   // "&", recognised by LocateOp but never reached from a path
};

struct PathTest {
  char kind;         // 'i' index, 't' type name, 'o' ISA, 'c' class, 'x' 'y' 'z', 'f' field
  std::string text;  // type name, ISA name or field name
  short op;          // PATH_OP_*
  float value;       // number compared with (class id for 'c')
  PathTest* next;
};

struct PathInfo {
  std::string name;            // the component, cut at its first "[" once parsed
  PathTest* tests = nullptr;   // newest first
  PathInfo() = default;
  PathInfo(const PathInfo&) = delete;
  PathInfo& operator=(const PathInfo&) = delete;
  ~PathInfo();
};

// Never null; free with FreeElementList. flags: WILDCARD_* bits.
ElementList* WildcardGetElement(const char* text, int flags);
ElementList* SubWildcardGetElement(const char* path, int flags);
void FillList(element_type* elm, ElementList* list, int flags, PathInfo* pinfo);
void GetPathInfo(const char* component, PathInfo* pinfo);
PathTest* AddTest(PathInfo* pinfo);
void ClearPinfo(PathInfo* pinfo);
int CheckOptions(element_type* elm, PathTest* tests);
int MatchWildcard(const char* name, const char* pattern);
// Reads the operator at *pos and advances past it; -1 when none.
int LocateOp(const char** pos);
// Copies the identifier at text into ident; returns where it ends.
const char* GetIdent(const char* text, std::string& ident);
const char* NextDelimiter(const char* text);
const char* CloseDelimiter(const char* text);
// Copies the first component of path into component; the rest after its "/", or null.
const char* LocalPath(const char* path, std::string& component);
