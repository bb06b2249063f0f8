// The kernel's name registries (actions, object types, classes): a string
// table with linear probing that never wraps around, so that listings in
// "registry-slot order" come out the same on every run.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

struct KRegistry {
  struct Slot {
    const char* key = nullptr;  // null: empty; the table does not copy keys
    void* value = nullptr;
  };
  long size = 0;
  std::vector<Slot> slots;  // size + 1 slots

  explicit KRegistry(long n = 0) { reset(n); }

  void reset(long n) {
    size = n;
    slots.assign(static_cast<size_t>(n + 1), Slot{});
  }

  // Home slot: the sum over the key's bytes (unsigned) of next * 256 + this,
  // the terminating zero counting as the last "next".
  long home(const char* key) const {
    uint64_t sum = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(key);
    for (size_t i = 0; p[i]; ++i) sum += static_cast<uint64_t>(p[i + 1]) * 256u + p[i];
    return size > 0 ? static_cast<long>(sum % static_cast<uint64_t>(size)) : 0;
  }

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
