// The projection scheme's ownership of connection records: a projection's
// DELETE frees its list, records whose target is deleted leave every list
// before the target is freed, copies never share records, and connection
// object types cannot become elements. Counts are of records made and freed
// (ConnectionRecordCount); list orders follow from records being pushed at
// the head.
#include <gtest/gtest.h>
#include "tests/unit/library_loaded.h"

#include <string>
#include <vector>

#include "kernel/copy.h"
#include "kernel/kernel.h"
#include "kernel/projection.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "synapses/simconn/simconn.h"

namespace {

int counter = 0;

Element* Make(const char* object, Element* parent = nullptr) {
  EnsureLibrariesLoaded();
  ResetErrors();
  std::string name = std::string("pt") + std::to_string(counter++);
  return Create(object, name.c_str(), parent ? parent : RootElement(), nullptr, 0);
}

Connection* Connect(Projection* p, Element* target, const char* object = "defsynapse") {
  object_type* type = GetObject(object);
  EXPECT_NE(type, nullptr);
  EXPECT_EQ(CheckConnectionObject(p, type), type);
  return AddConnection(p, target, type, ConnectionCreateFunction(type));
}

std::vector<Element*> Targets(Projection* p) {
  std::vector<Element*> out;
  for (Connection* c = p->connection; c; c = c->next) out.push_back(c->target);
  return out;
}

TEST(Projection, DeleteFreesTheList) {
  auto* p = static_cast<Projection*>(Make("axon"));
  Element* s = Make("synchan");
  long before = ConnectionRecordCount();
  for (int i = 0; i < 5; ++i) ASSERT_NE(Connect(p, s), nullptr);
  EXPECT_EQ(ConnectionRecordCount(), before + 5);
  EXPECT_EQ(p->connection->weight, 1.0f);  // defsynapse's CREATE
  ASSERT_EQ(DeleteElement(p), 1);
  ElementReaper();
  EXPECT_EQ(ConnectionRecordCount(), before);
  DeleteElement(s);
  ElementReaper();
}

TEST(Projection, DeletedTargetsLeaveTheLists) {
  auto* p = static_cast<Projection*>(Make("axonlink"));
  auto* q = static_cast<Projection*>(Make("axon"));
  Element* cell = Make("neutral");
  Element* a = Make("synchan", cell);
  Element* b = Make("synchan");
  Connect(p, a);
  Connect(p, b);
  Connect(p, a);
  Connect(q, a);
  long before = ConnectionRecordCount();
  // Deleting the parent deletes the target with it.
  ASSERT_EQ(DeleteElement(cell), 1);
  EXPECT_EQ(ConnectionRecordCount(), before - 3);
  EXPECT_EQ(Targets(p), std::vector<Element*>{b});
  EXPECT_EQ(q->connection, nullptr);
  ElementReaper();
  DeleteElement(p);
  DeleteElement(q);
  DeleteElement(b);
  ElementReaper();
}

TEST(Projection, CopiesOwnTheirRecords) {
  // A projection with two segments of its own and one outside.
  auto* p = static_cast<Projection*>(Make("axon"));
  Element* inner1 = Create("synchan", "in1", p, nullptr, 0);
  Element* inner2 = Create("synchan", "in2", p, nullptr, 0);
  Element* outer = Make("synchan");
  Connect(p, inner1)->weight = 2.0f;
  Connect(p, outer);
  Connect(p, inner2)->delay = 3.0f;
  ASSERT_EQ(Targets(p), (std::vector<Element*>{inner2, outer, inner1}));

  long before = ConnectionRecordCount();
  std::string dest = "/copy" + std::to_string(counter++);
  char* words[] = {const_cast<char*>("copy"), const_cast<char*>(Pathname(p)), dest.data(), nullptr};
  std::string src = words[1];
  words[1] = src.data();
  do_copy(3, words);
  auto* c = static_cast<Projection*>(GetElement(dest.c_str()));
  ASSERT_NE(c, nullptr);
  Element* c1 = GetElement((dest + "/in1").c_str());
  Element* c2 = GetElement((dest + "/in2").c_str());
  // Only the targets inside the copied tree, in the reverse order.
  EXPECT_EQ(Targets(c), (std::vector<Element*>{c1, c2}));
  EXPECT_EQ(c->connection->weight, 2.0f);
  EXPECT_EQ(c->connection->next->delay, 3.0f);
  EXPECT_EQ(ConnectionRecordCount(), before + 2);
  EXPECT_EQ(Targets(p), (std::vector<Element*>{inner2, outer, inner1}));

  // Deleting the copy frees its two records and leaves the source's three.
  DeleteElement(c);
  ElementReaper();
  EXPECT_EQ(ConnectionRecordCount(), before);
  EXPECT_EQ(Targets(p), (std::vector<Element*>{inner2, outer, inner1}));
  DeleteElement(p);
  DeleteElement(outer);
  ElementReaper();
}

TEST(Projection, ConnectionTypesAreNotElements) {
  EnsureLibrariesLoaded();
  for (const char* type : {"synapse", "defsynapse", "synapseA", "synapseB"})
    EXPECT_EQ(Create(type, "rec", RootElement(), nullptr, 0), nullptr) << type;
}

TEST(Projection, OnlyConnectionTypesMakeRecords) {
  EnsureLibrariesLoaded();
  EXPECT_EQ(NamedConnectionObject("compartment"), nullptr);
  EXPECT_EQ(NamedConnectionObject("nosuchobject"), nullptr);
  EXPECT_NE(NamedConnectionObject("synapseA"), nullptr);
}

}  // namespace
