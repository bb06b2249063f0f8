// Wildcard path expansion into element lists.
#include "kernel/wildcard.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "shell/builtins.h"
#include "shell/errors.h"

namespace {

// Upper limit on the comma-separated paths taken from one text; WildcardGetElement ignores what
// follows the hundredth.
constexpr int MAX_WILDCARD_PATHS = 100;

bool is_ident_end(char c) {
  return c == '\0' || c == '!' || c == '<' || c == '=' || c == '>' || c == '[' || c == ']';
}

bool is_op_char(char c) { return c == '>' || c == '<' || c == '=' || c == '!' || c == '&'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A component of another composite element is visible only to its own
// composite's handler, or when the caller asks for components.
bool admitted(Element* e, int flags) {
  return (flags & WILDCARD_WITH_COMPONENTS) || !e->componentof || e->componentof == ActiveElement;
}

bool blocked(Element* e) { return (e->flags & ELEMENT_BLOCKED) != 0; }

// The text after an operator, up to the closing bracket.
std::string bracket_text(const char* p) {
  // Everything up to the bracket is kept, blanks included, so a blank after the operator becomes
  // part of the name that is compared.
  const char* q = p;
  while (*q && *q != ']') ++q;
  return std::string(p, q);
}

// Only the element pointers are added. The source list is unchanged and still has to be freed by
// its owner.
void append_list(ElementList* to, ElementList* from) {
  for (int i = 0; i < from->count; ++i) AddElementToList(from->elements[i], to);
}

}  // namespace

PathInfo::~PathInfo() { ClearPinfo(this); }

// New tests go to the front, so CheckOptions sees them in reverse order of writing. The result is
// the same, since all of them must hold.
PathTest* AddTest(PathInfo* pinfo) {
  PathTest* t = new PathTest{};
  t->kind = 0;
  t->op = PATH_OP_ANY;
  t->value = 0.0f;
  t->next = pinfo->tests;
  pinfo->tests = t;
  return t;
}

void ClearPinfo(PathInfo* pinfo) {
  if (!pinfo) return;
  PathTest* t = pinfo->tests;
  while (t) {
    PathTest* n = t->next;
    delete t;
    t = n;
  }
  // Resetting the pointer makes a second call harmless, which matters because the destructor
  // clears again after explicit calls.
  pinfo->tests = nullptr;
}

// Skips ahead to the next operator and leaves *pos just behind it: from "<>3]" it returns
// PATH_OP_NE with *pos at "3]". It returns -1 if a bracket or the end comes first, or for a "!"
// without "=".
int LocateOp(const char** pos) {
  const char* p = *pos;
  for (;;) {
    char c = *p;
    if (c == '\0' || c == '[' || c == ']') {
      *pos = p;
      return -1;
    }
    if (is_op_char(c)) break;
    ++p;
  }
  int op = -1;
  switch (p[0]) {
    case '>':
      if (p[1] == '=') { op = PATH_OP_GE; p += 2; }
      else { op = PATH_OP_GT; p += 1; }
      break;
    case '<':
      if (p[1] == '=') { op = PATH_OP_LE; p += 2; }
      else if (p[1] == '>') { op = PATH_OP_NE; p += 2; }
      else { op = PATH_OP_LT; p += 1; }
      break;
    case '=': op = PATH_OP_EQ; p += 1; break;
    case '!':
      if (p[1] == '=') { op = PATH_OP_NE; p += 2; }
      break;
    case '&': op = PATH_OP_AND; p += 1; break;
  }
  *pos = p;
  return op;
}

// Returns the position of the character that ended the name, not the one after it: "x>5" gives "x"
// and a pointer to ">", where LocateOp can start.
const char* GetIdent(const char* text, std::string& ident) {
  const char* p = text;
  while (!is_ident_end(*p)) ++p;
  ident.assign(text, p);
  return p;
}

// Null means that there is nothing more to parse: either the text ended or a "]" came without its
// "[", which is reported first.
const char* NextDelimiter(const char* text) {
  for (const char* p = text; p && *p; ++p) {
    if (*p == '[') return p;
    if (*p == ']') {
      ReportError("missing '[' delimiter\n");
      return nullptr;
    }
  }
  return nullptr;
}

const char* CloseDelimiter(const char* text) {
  const char* p = text;
  for (; *p; ++p) {
    if (*p == ']') return p + 1;
    if (*p == '[') {
      ReportError("missing ']' delimiter\n");
      // Stays on the "[" so that the next NextDelimiter call takes it as the start of a new test.
      return p;
    }
  }
  return p;
}

// Splits at the first slash: "a/b" gives "a" and returns "b". Null marks the last component,
// whereas "a/" returns a pointer to an empty string. A leading slash gives an empty component.
const char* LocalPath(const char* path, std::string& component) {
  if (!path) {
    component.clear();
    return nullptr;
  }
  const char* slash = std::strchr(path, '/');
  if (!slash) {
    component = path;
    return nullptr;
  }
  component.assign(path, slash);
  return slash + 1;
}

void GetPathInfo(const char* component, PathInfo* pinfo) {
  pinfo->name = component ? component : "";
  ClearPinfo(pinfo);
  // pos points into the buffer of pinfo->name, so the name must not change while the loop runs.
  // The bracket part is cut off only at the end.
  const char* pos = pinfo->name.c_str();
  std::string ident;
  bool any_test = false;
  for (;;) {
    const char* open = NextDelimiter(pos);
    if (!open) break;
    const char* after = GetIdent(open + 1, ident);
    if (ident.empty()) {
      // Empty brackets keep AddTest's PATH_OP_ANY, so "soma[]" accepts every index.
      AddTest(pinfo)->kind = 'i';
      any_test = true;
      pos = CloseDelimiter(open + 1);
      continue;
    }
    if (is_digit(ident[0])) {
      // A range becomes two tests that must both hold: "[2-5]" is index >= 2 and index <= 5, both
      // ends included. The lower bound relies on Atof reading just the number before the dash.
      size_t dash = ident.find('-');
      if (dash != std::string::npos) {
        PathTest* lo = AddTest(pinfo);
        lo->kind = 'i';
        lo->op = PATH_OP_GE;
        lo->value = Atof(ident.c_str());
        PathTest* hi = AddTest(pinfo);
        hi->kind = 'i';
        hi->op = PATH_OP_LE;
        hi->value = Atof(ident.c_str() + dash + 1);
      } else {
        PathTest* t = AddTest(pinfo);
        t->kind = 'i';
        t->op = PATH_OP_EQ;
        t->value = Atof(ident.c_str());
      }
      any_test = true;
      pos = CloseDelimiter(open + 1);
      continue;
    }
    const char* q = after;
    int op = LocateOp(&q);
    bool coord = ident == "x" || ident == "y" || ident == "z";
    if (op < 0) {
      std::printf("illegal operator in the path specification '%s'\n", coord ? after : ident.c_str());
      break;
    }
    PathTest* t = AddTest(pinfo);
    t->op = static_cast<short>(op);
    any_test = true;
    // These names count only in capitals; any other word except x, y and z is taken as the name of
    // a field.
    if (ident == "TYPE" || ident == "OBJECT") {
      t->kind = 't';
      t->text = bracket_text(q);
    } else if (ident == "ISA") {
      t->kind = 'o';
      t->text = bracket_text(q);
    } else if (ident == "CLASS") {
      t->kind = 'c';
      std::string cname = bracket_text(q);
      int id = ClassID(cname.c_str());
      if (id == 0) {
        ReportError("invalid class '%s'.\n", cname.c_str());
      }
      t->value = static_cast<float>(id);
    } else if (coord) {
      // The letter itself is the kind, matching the 'x', 'y' and 'z' cases in CheckOptions.
      t->kind = ident[0];
      t->value = Atof(q);
    } else {
      t->kind = 'f';
      t->text = ident;
      t->value = Atof(q);
    }
    pos = CloseDelimiter(q);
  }
  // A component without any test means index 0, so "soma" is the same as "soma[0]", and "#" alone
  // takes only children of index 0. One accepted test lifts this: "soma[x>1]" looks at every
  // index.
  if (!any_test) {
    PathTest* t = AddTest(pinfo);
    t->kind = 'i';
    t->op = PATH_OP_EQ;
    t->value = 0.0f;
  }
  size_t bracket = pinfo->name.find('[');
  if (bracket != std::string::npos) pinfo->name.erase(bracket);
}

namespace {

bool compare(float a, short op, float b) {
  switch (op) {
    case PATH_OP_ANY: return true;
    case PATH_OP_GT: return a > b;
    case PATH_OP_LT: return a < b;
    // Written as negations, these two also hold when a value is NaN, while the strict comparisons
    // and equality then fail.
    case PATH_OP_GE: return !(a < b);
    case PATH_OP_LE: return !(a > b);
    case PATH_OP_EQ: return a == b;
    case PATH_OP_NE: return a != b;
    case PATH_OP_AND: return (static_cast<long>(a) & static_cast<long>(b)) != 0;
  }
  return false;
}

}  // namespace

// Returns 1 only if every test holds, and therefore also for an empty list. An unknown kind fails
// the element.
int CheckOptions(element_type* elm, PathTest* tests) {
  for (PathTest* t = tests; t; t = t->next) {
    switch (t->kind) {
      case 'c':
        if (t->op == PATH_OP_EQ && !CheckClass(elm, static_cast<int>(t->value))) return 0;
        if (t->op == PATH_OP_NE && CheckClass(elm, static_cast<int>(t->value))) return 0;
        break;
      case 't': {
        const char* name = (elm->object && elm->object->name) ? elm->object->name : "";
        bool same = t->text == name;
        if (t->op == PATH_OP_EQ && !same) return 0;
        if (t->op == PATH_OP_NE && same) return 0;
        break;
      }
      case 'o': {
        int isa = ElementIsA(elm, t->text.c_str());
        if (t->op == PATH_OP_EQ ? isa != 1 : isa != 0) return 0;
        break;
      }
      case 'i':
        if (!compare(static_cast<float>(elm->index), t->op, t->value)) return 0;
        break;
      case 'x':
        if (!compare(elm->x, t->op, t->value)) return 0;
        break;
      case 'y':
        if (!compare(elm->y, t->op, t->value)) return 0;
        break;
      case 'z':
        if (!compare(elm->z, t->op, t->value)) return 0;
        break;
      case 'f': {
        char* v = ElmFieldValue(elm, t->text.c_str());
        // An element without the field fails the test whatever the operator, so "!=" does not
        // select it either. Values that exist are compared as numbers, not as text.
        if (!v) return 0;
        if (!compare(Atof(v), t->op, t->value)) return 0;
        break;
      }
      default:
        return 0;
    }
  }
  return 1;
}

int MatchWildcard(const char* name, const char* pattern) {
  if (!name || !pattern) return 0;
  size_t nlen = std::strlen(name);
  size_t plen = std::strlen(pattern);
  const char* q = std::strchr(pattern, '?');
  if (q) {
    // Only the first run of "?" is a wildcard; a later "?" is literal.
    if (nlen != plen) return 0;
    size_t start = static_cast<size_t>(q - pattern);
    size_t end = start;
    while (end < plen && pattern[end] == '?') ++end;
    return std::strncmp(name, pattern, start) == 0 &&
           std::strcmp(name + end, pattern + end) == 0;
  }
  const char* h = std::strchr(pattern, '#');
  if (h) {
    // "#" stands for any run of characters, even none: "so#a" needs the start "so" and the end
    // "a", and "soma#" matches "soma" itself.
    size_t pre = static_cast<size_t>(h - pattern);
    const char* suffix = h + 1;
    size_t slen = std::strlen(suffix);
    if (pre > nlen || slen > nlen) return 0;
    return std::strncmp(name, pattern, pre) == 0 && std::strcmp(name + nlen - slen, suffix) == 0;
  }
  return std::strcmp(name, pattern) == 0;
}

void FillList(element_type* elm, ElementList* list, int flags, PathInfo* pinfo) {
  if (!elm || !list || !pinfo) return;
  const std::string& name = pinfo->name;
  // "^", "." and ".." name one element directly, so tests in brackets after them are not applied.
  if (name == "^") {
    Element* r = RecentElement();
    if (r && admitted(r, flags)) AddElementToList(r, list);
    return;
  }
  if (name == ".") {
    AddElementToList(elm, list);
    return;
  }
  if (name == "..") {
    if (elm->parent) AddElementToList(elm->parent, list);
    return;
  }
  if (name == "##") {
    ElementStack* stack = NewPutElementStack(elm);
    if (!stack) return;
    // The walk gets the flags itself, so there is no call to admitted here, unlike for the other
    // patterns.
    while (Element* e = NewFastNextElement(flags, stack))
      if (CheckOptions(e, pinfo->tests)) AddElementToList(e, list);
    NewFreeElementStack(stack);
    return;
  }
  if (name == "#") {
    for (Element* c = elm->child; c; c = c->next) {
      if ((flags & WILDCARD_SKIP_BLOCKED) && blocked(c)) continue;
      if (admitted(c, flags) && CheckOptions(c, pinfo->tests)) AddElementToList(c, list);
    }
    return;
  }
  bool pattern = name.find_first_of("#?") != std::string::npos;
  for (Element* c = elm->child; c; c = c->next) {
    if (!admitted(c, flags)) continue;
    const char* cname = c->name ? c->name : "";
    // The name is empty when the component is only brackets, such as "[TYPE=x]". It then fits
    // every child and the tests alone decide.
    bool match = pattern ? MatchWildcard(cname, name.c_str()) != 0 : (name.empty() || name == cname);
    if (match && CheckOptions(c, pinfo->tests)) AddElementToList(c, list);
  }
}

// Expands the path one level at a time: the elements found for one component are the starting
// points for the next. The caller must free the list, which may be empty but is built on every
// path through the function.
ElementList* SubWildcardGetElement(const char* path, int flags) {
  if (!path) path = "";
  // A path that names an element as it stands is answered here, without any pattern matching or
  // tests.
  if (Element* e = GetElement(path)) {
    ElementList* one = CreateElementList(1);
    AddElementToList(e, one);
    return one;
  }
  ElementList* current = CreateElementList(1);
  const char* p = path;
  if (*p == '/') {
    AddElementToList(RootElement(), current);
    ++p;
  } else {
    AddElementToList(WorkingElement(), current);
  }
  PathInfo pinfo;
  while (*p) {
    const char* slash = std::strchr(p, '/');
    std::string comp = slash ? std::string(p, slash) : std::string(p);
    p = slash ? slash + 1 : p + std::strlen(p);
    // Skips what doubled or trailing slashes leave behind, so "/a//b" is read as "/a/b".
    if (comp.empty()) continue;
    GetPathInfo(comp.c_str(), &pinfo);
    ElementList* next = CreateElementList(current->count > 0 ? current->count : 1);
    for (int i = 0; i < current->count; ++i) FillList(current->elements[i], next, flags, &pinfo);
    ClearPinfo(&pinfo);
    // The old list can go only after every one of its elements has been expanded into next. Once a
    // level finds nothing, the remaining components add nothing and the result is empty.
    FreeElementList(current);
    current = next;
  }
  return current;
}

ElementList* WildcardGetElement(const char* text, int flags) {
  if (!text || !*text) return CreateElementList(0);
  std::string copy = text;
  std::vector<std::string> pieces;
  size_t start = 0;
  // The split comes before any component is parsed, so a comma inside brackets separates paths
  // too. "a,b," gives two paths, while ",a" gives an empty one and "a".
  while (pieces.size() < static_cast<size_t>(MAX_WILDCARD_PATHS)) {
    size_t comma = copy.find(',', start);
    if (comma == std::string::npos) {
      // A comma at the very end closes the list without an empty path.
      if (start < copy.size() || pieces.empty()) pieces.push_back(copy.substr(start));
      break;
    }
    pieces.push_back(copy.substr(start, comma - start));
    start = comma + 1;
    if (start >= copy.size()) break;
  }
  // The list of a single path is handed on as it is, with no merging.
  if (pieces.size() == 1) return SubWildcardGetElement(pieces[0].c_str(), flags);
  std::vector<ElementList*> lists;
  int total = 0;
  for (const std::string& piece : pieces) {
    lists.push_back(SubWildcardGetElement(piece.c_str(), flags));
    total += lists.back()->count;
  }
  ElementList* result = CreateElementList(total > 0 ? total : 1);
  // The results are joined in the order of the paths, and no check is made here for an element
  // that several of them found.
  for (ElementList* l : lists) {
    append_list(result, l);
    FreeElementList(l);
  }
  return result;
}
