#include "kernel/owned_text.h"

#include <cstdlib>
#include <map>
#include <unordered_map>

#include "shell/shell.h"

namespace {

struct OwnedTexts {
  std::map<char**, char*> by_slot;         // field -> text the kernel put there
  std::unordered_map<char*, int> holders;  // text -> number of fields holding it
};

OwnedTexts& Owned() {
  static OwnedTexts owned;
  return owned;
}

// Forgets the text the kernel put at `it`; the last holder frees it when
// the field still holds it (an object type that replaced or freed the text
// has taken it over).
std::map<char**, char*>::iterator Release(OwnedTexts& o, std::map<char**, char*>::iterator it) {
  char** slot = it->first;
  char* text = it->second;
  auto h = o.holders.find(text);
  bool last = h != o.holders.end() && --h->second <= 0;
  if (last) o.holders.erase(h);
  if (*slot == text) {
    if (last) std::free(text);
    *slot = nullptr;
  }
  return o.by_slot.erase(it);
}

}  // namespace

void PutOwnedText(char** slot, const char* value) {
  OwnedTexts& o = Owned();
  char* fresh = value ? CopyString(value) : nullptr;
  auto it = o.by_slot.find(slot);
  if (it != o.by_slot.end()) Release(o, it);
  *slot = fresh;
  if (!fresh) return;
  o.by_slot[slot] = fresh;
  o.holders[fresh] += 1;
}

void ShareOwnedTexts(const void* src, void* dst, size_t size) {
  OwnedTexts& o = Owned();
  if (o.by_slot.empty()) return;
  const char* from = static_cast<const char*>(src);
  char* to = static_cast<char*>(dst);
  auto it = o.by_slot.lower_bound(reinterpret_cast<char**>(const_cast<char*>(from)));
  auto end = o.by_slot.lower_bound(reinterpret_cast<char**>(const_cast<char*>(from + size)));
  std::map<char**, char*> shared;
  for (; it != end; ++it) {
    if (*it->first != it->second) continue;
    char** copy = reinterpret_cast<char**>(to + (reinterpret_cast<char*>(it->first) - from));
    if (*copy != it->second) continue;
    shared[copy] = it->second;
  }
  for (auto& [slot, text] : shared) {
    // An entry left at this address by a record freed without release:
    // forget it without touching the field, which holds the shared text.
    auto old = o.by_slot.find(slot);
    if (old != o.by_slot.end()) {
      auto h = o.holders.find(old->second);
      if (h != o.holders.end() && --h->second <= 0) o.holders.erase(h);
      o.by_slot.erase(old);
    }
    o.by_slot[slot] = text;
    o.holders[text] += 1;
  }
}

void ReleaseOwnedTexts(void* record, size_t size) {
  OwnedTexts& o = Owned();
  if (o.by_slot.empty()) return;
  char* from = static_cast<char*>(record);
  auto it = o.by_slot.lower_bound(reinterpret_cast<char**>(from));
  auto end = o.by_slot.lower_bound(reinterpret_cast<char**>(from + size));
  while (it != end) it = Release(o, it);
}
