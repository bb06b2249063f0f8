// The kernel's name registries (actions, object types, classes): a string
// table with linear probing that never wraps around, so that listings in
// "registry-slot order" come out the same on every run. The home slot is the
// shell's string hash; the probe differs from the shell's HashTable in one
// point that listings and the "table full" errors depend on: it runs on into
// the spare slot after the last (index size), so a key that finds the end of
// the table taken still has one slot left.
#pragma once

#include <cstring>
#include <vector>

#include "shell/shell.h"

struct KRegistry {
  struct Slot {
    const char* key = nullptr;  // null: empty; the table does not copy keys
    void* value = nullptr;
  };
  long size = 0;
  std::vector<Slot> slots;  // size + 1 slots

  explicit KRegistry(long n = 0) { reset(n); }

  void reset(long n) {
    // A registry made anew keeps what the old one held: records made from
    // it may still point at its names and values.
    if (!slots.empty()) retired().push_back(std::move(slots));
    size = n;
    slots.assign(static_cast<size_t>(n + 1), Slot{});
  }

  static std::vector<std::vector<Slot>>& retired() {
    static std::vector<std::vector<Slot>> old;
    return old;
  }

  // Home slot: the shell's string hash.
  long home(const char* key) const { return hash_home(key, size); }

  Slot* find(const char* key) {
    if (!key || size <= 0) return nullptr;
    for (long i = home(key); i <= size; ++i) {
      Slot& s = slots[static_cast<size_t>(i)];
      if (!s.key) return nullptr;
      if (std::strcmp(s.key, key) == 0) return &s;
    }
    return nullptr;
  }

  // Enters (or replaces an equal key); null when no slot is left along the probe.
  Slot* enter(const char* key, void* value) {
    if (!key || size <= 0) return nullptr;
    for (long i = home(key); i <= size; ++i) {
      Slot& s = slots[static_cast<size_t>(i)];
      if (!s.key || std::strcmp(s.key, key) == 0) {
        s.key = key;
        s.value = value;
        return &s;
      }
    }
    return nullptr;
  }
};
