// Save and restore of every registered object type that answers SAVE2 and
// RESTORE2, driven by the generated field tables rather than by lists kept
// by hand: every float and double of the type's record (nested structs and
// fixed arrays included, the element header left out) is set to a value of
// its own, the element is saved, and the record is restored into a fresh
// element. A field whose value the record carries is a saved field and must
// come back exactly; every other field must keep the fresh element's
// value, so that a restore neither loses a saved value nor writes into the
// wrong field. A field added to a type's record is covered as soon as its
// SAVE2 writes it. Records a type keeps in an array of its own (a synaptic
// channel's synapses, counted by nsynapses) are walked the same way, the
// channel given one synapse first. (The spike generator saves the time since
// its last spike, which at time 0, in a test program of its own, is the
// field itself.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "tests/unit/library_loaded.h"

namespace {

// Fields that a restore sets, by design, from the saved values rather than
// to one of them; "type.field" -> why.
const std::map<std::string, const char*> kDerivedOnRestore = {
    // The record holds the concentration; the deviation from the base is
    // worked out again over the base the pool has now.
    {"Ca_concen.C", "restored as Ca - Ca_base"},
    // The buffers save the free form; the bound form is what is left of the total.
    {"fixbuffer.Bbound", "restored as Btot - Bfree"},
    {"fixbuffer.prev_bound", "restored as Btot - prev_free"},
    {"difbuffer.Bbound", "restored as Btot - Bfree"},
    {"difbuffer.prev_bound", "restored as Btot - prev_free"},
};

// Types whose record holds no field of their element record; type -> why.
const std::map<std::string, const char*> kNoFieldRecord = {
    {"hsolve", "saves the solver's arrays, which exist only once it is set up"},
};

// One float or double inside an element record, or inside the array that
// the record's pointer at `array` (a byte offset; -1: none) leads to.
struct Leaf {
  std::string name;  // "field", "field[2]", "field.member", "synapse[0].X"
  int array;
  int offset;        // bytes from the start of the record or of the array
  bool is_float;
};

std::vector<std::string> FieldNames(const char* strct) {
  std::vector<std::string> names;
  const char* list = FieldHashFind(strct);
  std::istringstream in(list ? list : "");
  for (std::string name; std::getline(in, name);)
    if (!name.empty()) names.push_back(name);
  return names;
}

// An array the record owns: the pointer `name` and the count n<name>s of its entries.
struct Array {
  std::string name, type;
  int pointer, count;  // byte offsets of the pointer and of the short count
};

void CollectLeaves(const std::string& strct, int array, int base, const std::string& prefix,
                   const std::set<std::string>& skip, std::vector<Leaf>& out, std::vector<Array>* arrays) {
  for (const std::string& name : FieldNames(strct.c_str())) {
    if (skip.count(name)) continue;
    const FieldInfo* fi = InfoHashFind((strct + "." + name).c_str());
    if (!fi || fi->function || fi->size <= 0) continue;
    if (fi->indirection) {
      const FieldInfo* n = InfoHashFind((strct + ".n" + name + "s").c_str());
      if (arrays && fi->indirection == 1 && !fi->dimensions && n && !std::strcmp(n->type, "short") &&
          FieldHashFind(fi->type))
        arrays->push_back({name, fi->type, base + fi->offset, base + n->offset});
      continue;
    }
    int count = 1;
    for (int d = 0; d < fi->dimensions; ++d) count *= fi->dimension_size[d];
    const std::string type = fi->type;
    const bool scalar = type == "double" || type == "float";
    // A member of struct type has a table of its own.
    if (!scalar && !InfoHashFind(type.c_str())) continue;
    for (int i = 0; i < count; ++i) {
      std::string leaf = prefix + name;
      if (fi->dimensions) leaf += "[" + std::to_string(i) + "]";
      const int at = base + fi->offset + i * fi->size;
      if (scalar)
        out.push_back({leaf, array, at, type == "float"});
      else
        CollectLeaves(type, array, at, leaf + ".", {}, out, nullptr);
    }
  }
}

char* At(Element* e, const Leaf& l) {
  char* record = reinterpret_cast<char*>(e);
  if (l.array < 0) return record + l.offset;
  char* entries;
  std::memcpy(&entries, record + l.array, sizeof entries);
  return entries + l.offset;
}

double Get(Element* e, const Leaf& l) {
  const char* p = At(e, l);
  float f;
  double d;
  if (l.is_float) return std::memcpy(&f, p, sizeof f), f;
  return std::memcpy(&d, p, sizeof d), d;
}

void Put(Element* e, const Leaf& l, double v) {
  char* p = At(e, l);
  const float f = static_cast<float>(v);
  if (l.is_float)
    std::memcpy(p, &f, sizeof f);
  else
    std::memcpy(p, &v, sizeof v);
}

// Distinct, exact in a float, and far from any default a type sets.
double Distinct(size_t k) { return 5000.0 + 0.5 * static_cast<double>(k); }

int Call(Element* e, int type, FILE* f) {
  Action a{const_cast<char*>(type == SAVE2 ? "SAVE2" : "RESTORE2"), type, f, 0, nullptr, nullptr};
  return CallActionFunc(e, &a);
}

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool TakesSpikes(object_type* o) {
  for (MsgList* m = o->valid_msgs; m; m = m->next)
    if (m->name && !std::strcmp(m->name, "SPIKE")) return true;
  return false;
}

short Count(Element* e, int offset) {
  short n;
  std::memcpy(&n, reinterpret_cast<char*>(e) + offset, sizeof n);
  return n;
}

}  // namespace

TEST(SaveRestoreFields, EveryTypeGivesBackTheFieldsItSaves) {
  EnsureLibrariesLoaded();
  std::set<std::string> header;
  for (const std::string& name : FieldNames("element_type")) header.insert(name);
  ASSERT_FALSE(header.empty());
  const char* file = "saverestore_fields.bin";  // in the test's run directory

  int covered = 0;
  std::set<std::string> seen_derived, seen_no_field;
  for (int i = 0; i < ObjectCount(); ++i) {
    object_type* o = ObjectAt(i);
    if (!o || !o->name || !o->type) continue;
    // The widgets that save write an empty record and restore nothing.
    if (!GetActionListByType(o, SAVE2) || !GetActionListByType(o, RESTORE2)) continue;
    const std::string type = o->name;
    SCOPED_TRACE(type);
    Element* a = Create(o->name, "saved", RootElement(), nullptr, 0);
    Element* b = Create(o->name, "fresh", RootElement(), nullptr, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::vector<Leaf> leaves;
    std::vector<Array> arrays;
    CollectLeaves(o->type, -1, 0, "", header, leaves, &arrays);
    if (!arrays.empty() && TakesSpikes(o)) {
      // One synapse on each, from a spike generator.
      if (!GetElement("/spikes")) Create("spikegen", "spikes", RootElement(), nullptr, 0);
      RunLine("addmsg /spikes /saved SPIKE");
      RunLine("addmsg /spikes /fresh SPIKE");
    }
    for (const Array& r : arrays) {
      ASSERT_EQ(Count(a, r.count), Count(b, r.count)) << r.name;
      const int size = InfoHashFind(r.type.c_str())->size;
      for (int i = 0; i < Count(a, r.count); ++i)
        CollectLeaves(r.type, r.pointer, i * size, r.name + "[" + std::to_string(i) + "].", {}, leaves, nullptr);
    }
    for (size_t k = 0; k < leaves.size(); ++k) Put(a, leaves[k], Distinct(k));
    std::vector<double> fresh;
    for (const Leaf& l : leaves) fresh.push_back(Get(b, l));

    FILE* f = std::fopen(file, "w+b");
    ASSERT_NE(f, nullptr);
    Call(a, SAVE2, f);
    const long end = std::ftell(f);
    std::rewind(f);
    int32_t n = -1;
    ASSERT_EQ(std::fread(&n, sizeof n, 1, f), 1u);
    ASSERT_GE(n, 0);
    ASSERT_EQ(end, static_cast<long>(sizeof n + sizeof(double) * static_cast<size_t>(n)))
        << "the record's count does not match the values written";
    std::set<double> record;
    for (int v = 0; v < n; ++v) {
      double x = 0;
      ASSERT_EQ(std::fread(&x, sizeof x, 1, f), 1u);
      record.insert(x);
    }

    std::rewind(f);
    const int before = ErrorCount();
    EXPECT_EQ(Call(b, RESTORE2, f), 0);
    EXPECT_EQ(ErrorCount(), before) << "restoring its own record was reported";
    EXPECT_EQ(std::ftell(f), end) << "the restore did not read exactly the record";
    std::fclose(f);

    int saved = 0;
    for (size_t k = 0; k < leaves.size(); ++k) {
      const std::string key = type + "." + leaves[k].name;
      const double now = Get(b, leaves[k]);
      if (kDerivedOnRestore.count(key)) {
        seen_derived.insert(key);
        continue;
      }
      if (record.count(Distinct(k))) {
        ++saved;
        EXPECT_EQ(now, Distinct(k)) << leaves[k].name << " is saved but lost on restore";
      } else {
        EXPECT_TRUE(Same(now, fresh[k])) << leaves[k].name << " is not saved but the restore set it to " << now;
      }
    }
    if (kNoFieldRecord.count(type))
      seen_no_field.insert(type);
    else
      EXPECT_GT(saved, 0) << "its record holds none of its fields";
    ++covered;
    DeleteElement(a);
    DeleteElement(b);
  }
  std::remove(file);
  // The walk must reach the many types that save their state.
  EXPECT_GT(covered, 30);
  // Every exclusion must still stand for a type that is walked.
  for (const auto& [key, why] : kDerivedOnRestore) EXPECT_TRUE(seen_derived.count(key)) << key << ": " << why;
  for (const auto& [key, why] : kNoFieldRecord) EXPECT_TRUE(seen_no_field.count(key)) << key << ": " << why;
}
