// Path texts: an element's full path, the split of a path text into its
// parts, path lookup, and the growable element list.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/kernel.h"
#include "kernel/wildcard.h"
#include "shell/errors.h"
#include "shell/shell.h"

namespace {

constexpr size_t PATH_RING_SIZE = 1000;
char path_ring[PATH_RING_SIZE];
size_t path_ring_pos = 0;

}  // namespace

// "[index]" as a path writes it ("[%d]"), into buf (16 bytes); its
// length. Without formatting: every path built or matched takes it for
// each indexed element on the way.
size_t IndexText(int index, char* buf) {
  char digits[12];
  int n = 0;
  auto magnitude = static_cast<unsigned>(index);
  if (index < 0) magnitude = 0u - magnitude;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  size_t len = 0;
  buf[len++] = '[';
  if (index < 0) buf[len++] = '-';
  while (n) buf[len++] = digits[--n];
  buf[len++] = ']';
  return len;
}

namespace {

// Component texts are returned in buffers each function reuses; they grow
// with the text instead of bounding it.
char* Keep(std::string& buf, const char* text, size_t n) {
  buf.assign(text, n);
  return buf.data();
}

bool IsComponentAdmitted(Element* e) { return !e->componentof || e->componentof == ActiveElement; }

}  // namespace

char* Pathname(Element* element) {
  if (!element) return const_cast<char*>("NULL");
  if (!element->parent) return const_cast<char*>("/");
  size_t length = 0;
  for (Element* e = element; e->parent; e = e->parent) {
    length += 1 + std::strlen(e->name ? e->name : "");
    if (e->index != 0) {
      char buf[16];
      length += IndexText(e->index, buf);
    }
    if (length >= 999) return const_cast<char*>("(pathname too long)");
  }
  if (length + 1 >= PATH_RING_SIZE - path_ring_pos) path_ring_pos = 0;
  char* out = path_ring + path_ring_pos;
  path_ring_pos += length + 1;
  // Written from the end, so the components come out top down.
  size_t pos = length;
  out[pos] = '\0';
  for (Element* e = element; e->parent; e = e->parent) {
    if (e->index != 0) {
      char buf[16];
      const size_t n = IndexText(e->index, buf);
      pos -= n;
      std::memcpy(out + pos, buf, n);
    }
    size_t nl = std::strlen(e->name ? e->name : "");
    pos -= nl;
    std::memcpy(out + pos, e->name ? e->name : "", nl);
    out[--pos] = '/';
  }
  return out;
}

char* GetParentComponent(const char* path) {
  static std::string buf;
  if (!path) return Keep(buf, "", 0);
  const char* slash = std::strrchr(path, '/');
  if (!slash) return Keep(buf, "", 0);
  return Keep(buf, path, static_cast<size_t>(slash - path) + 1);
}

char* GetBaseComponent(const char* path) {
  static std::string buf;
  if (!path) return Keep(buf, "", 0);
  const char* slash = std::strrchr(path, '/');
  const char* base = slash ? slash + 1 : path;
  const char* colon = std::strchr(base, ':');
  return Keep(buf, base, colon ? static_cast<size_t>(colon - base) : std::strlen(base));
}

char* GetPathComponent(const char* text) {
  static std::string buf;
  if (!text) return Keep(buf, "", 0);
  const char* colon = std::strchr(text, ':');
  return Keep(buf, text, colon ? static_cast<size_t>(colon - text) : std::strlen(text));
}

char* GetFieldComponent(const char* text) {
  static std::string buf;
  if (!text) return Keep(buf, "", 0);
  const char* colon = std::strchr(text, ':');
  return colon ? Keep(buf, colon + 1, std::strlen(colon + 1)) : Keep(buf, "", 0);
}

int GetIndexComponent(const char* text) {
  if (!text) return 0;
  const char* b = std::strchr(text, '[');
  int n = 0;
  if (!b || std::sscanf(b + 1, "%d", &n) != 1) return 0;
  return n;
}

char* GetNameAndIndex(const char* text, int* index) {
  static std::string buf;
  if (index) *index = 0;
  if (!text) return nullptr;
  const char* b = std::strchr(text, '[');
  if (index) *index = GetIndexComponent(text);
  return Keep(buf, text, b ? static_cast<size_t>(b - text) : std::strlen(text));
}

int GetTreeCount(const char* component, int* ok) {
  if (ok) *ok = 1;
  if (!component) return 0;
  const char* p = component;
  while (*p && *p != '/' && *p != '[') ++p;
  if (*p != '[') return 0;
  ++p;
  if (*p < '0' || *p > '9') {
    if (ok) *ok = 0;
    return 0;
  }
  long value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p - '0');
    // An index beyond an int cannot name any element.
    if (value > 2147483647L) {
      if (ok) *ok = 0;
      return 0;
    }
    ++p;
  }
  if (*p != ']') {
    if (ok) *ok = 0;
    return 0;
  }
  return static_cast<int>(value);
}

char* GetTreeName(const char* component) {
  static std::string buf;
  if (!component) return Keep(buf, "", 0);
  size_t n = std::strcspn(component, "/[");
  return Keep(buf, component, n);
}

const char* AdvancePathname(const char* path) {
  const char* slash = std::strchr(path, '/');
  return slash ? slash + 1 : path + std::strlen(path);
}

int HasElementField(const char* text) { return text && *text && std::strchr(text, ':') ? 1 : 0; }

char* SpecificField(const char* text) {
  const char* dot = text ? std::strchr(text, '.') : nullptr;
  if (!dot) {
    std::printf("invalid specific field\n");
    return nullptr;
  }
  return const_cast<char*>(dot + 1);
}

int ParseConnection(char* text, int* first, int* last, ElementList** list) {
  char* colon = text ? std::strchr(text, ':') : nullptr;
  if (!colon) return 0;
  *colon = '\0';
  const char* sel = colon + 1;
  if (*sel == '@') {
    if (list) *list = WildcardGetElement(sel + 1, 0);
    return 4;
  }
  if (*sel == '#') return 3;
  if (std::strchr(sel, '-')) {
    if (first) *first = 0;
    if (last) *last = 0;
    std::sscanf(sel, "%d-%d", first, last);
    return 2;
  }
  if (first) *first = std::atoi(sel);
  return 1;
}

// ---- Lookup ----------------------------------------------------------------------

Element* GetChildElement(Element* parent, const char* name, int index) {
  if (!parent) return nullptr;
  // Many siblings: the parent's child index answers at once, above all when
  // there is no such child (the destination of a copy, looked up before it
  // is made). Only a component hidden from the caller sends it to the walk,
  // which may find an admitted child of the same name and index beyond it.
  Element* indexed = nullptr;
  if (name && LookupIndexedChild(parent, name, index, &indexed) && (!indexed || IsComponentAdmitted(indexed)))
    return indexed;
  for (Element* c = parent->child; c; c = c->next) {
    if (!IsComponentAdmitted(c)) continue;
    if (c->index != index) continue;
    if (!name || (c->name && std::strcmp(c->name, name) == 0)) return c;
  }
  return nullptr;
}

Element* GetElement(const char* path) {
  if (!path) return nullptr;
  Element* hit;
  if (path[0] == '/') {
    hit = ElementHashFind(path);
  } else {
    // With the root working, the key begins "//" and never matches.
    std::string key = Pathname(WorkingElement());
    key += '/';
    key += path;
    hit = ElementHashFind(key.c_str());
  }
  if (hit) return hit;

  Element* current;
  const char* p = path;
  if (*p == '/') {
    current = RootElement();
    ++p;
  } else {
    current = WorkingElement();
  }
  while (*p) {
    if (!current) return nullptr;
    int ok = 1;
    std::string name = GetTreeName(p);
    int index = GetTreeCount(p, &ok);
    if (!ok) return nullptr;
    if (name == "..")
      current = current->parent;
    else if (name == ".")
      ;
    else if (name == "^")
      current = RecentElement();
    else
      current = GetChildElement(current, name.c_str(), index);
    p = AdvancePathname(p);
  }
  return current;
}

Element* FindElement(Element* first, const char* text) {
  int n = 0;
  char* name = GetNameAndIndex(text, &n);
  if (!name) return nullptr;
  std::string wanted = name;
  int seen = 0;
  for (Element* e = first; e; e = e->next) {
    if (!e->name || wanted != e->name) continue;
    if (n < 0 || seen == n) return e;
    ++seen;
  }
  return nullptr;
}

int ChangeWorkingElement(const char* path) {
  Element* e = GetElement(path);
  if (!e) {
    ReportError("cannot change to '%s' from '%s'\n", path, Pathname(WorkingElement()));
    return 1;
  }
  SetWorkingElement(e);
  return 0;
}

// ---- Element lists ------------------------------------------------------------------

ElementList* CreateElementList(int n) {
  ElementList* list = static_cast<ElementList*>(std::calloc(1, sizeof(ElementList)));
  if (!list) return nullptr;
  if (n > 0) {
    list->elements = static_cast<Element**>(std::calloc(static_cast<size_t>(n), sizeof(Element*)));
    if (list->elements) list->capacity = n;
  }
  return list;
}

void ExpandElementList(int n, ElementList* list) {
  if (!list || n <= 0) return;
  size_t room = static_cast<size_t>(list->capacity) + static_cast<size_t>(n);
  Element** grown = static_cast<Element**>(std::realloc(list->elements, room * sizeof(Element*)));
  if (!grown) return;
  std::memset(grown + list->capacity, 0, static_cast<size_t>(n) * sizeof(Element*));
  list->elements = grown;
  list->capacity = static_cast<int>(room);
}

void AddElementToList(Element* element, ElementList* list) {
  if (!list) return;
  // Grows by at least 100 and geometrically, so building a list of n
  // elements costs O(n) copying.
  if (list->count >= list->capacity) ExpandElementList(list->capacity > 100 ? list->capacity : 100, list);
  if (list->count >= list->capacity) return;  // no memory: the list stays as it was
  list->elements[list->count++] = element;
}

void FreeElementList(ElementList* list) {
  if (!list) return;
  std::free(list->elements);
  std::free(list);
}

int IsElementInList(Element* element, ElementList* list) {
  if (!list) return 0;
  for (int i = 0; i < list->count; ++i)
    if (list->elements[i] == element) return 1;
  return 0;
}
