// The rule for texts setfield puts into element fields (kernel/owned_text.h),
// on plain records: the sanitizer build turns any text freed too early
// (a copy reading it), freed twice or never freed into a failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/owned_text.h"
#include "shell/shell.h"

namespace {

struct Record {
  int number;
  char* name;
  char* label;
};

TEST(OwnedText, SettingAgainReplacesAndReleasingFreesAndClears) {
  Record r{1, nullptr, nullptr};
  PutOwnedText(&r.name, "first");
  char* first = r.name;
  PutOwnedText(&r.name, "second");
  EXPECT_STREQ(r.name, "second");
  EXPECT_NE(r.name, first);
  PutOwnedText(&r.label, nullptr);
  EXPECT_EQ(r.label, nullptr);
  ReleaseOwnedTexts(&r, sizeof r);
  EXPECT_EQ(r.name, nullptr);
  EXPECT_EQ(r.number, 1);
}

TEST(OwnedText, CopiesShareTheTextUntilTheLastOneLetsGo) {
  // Both orders of release: the text lives while any copy holds it.
  for (bool source_first : {true, false}) {
    SCOPED_TRACE(source_first);
    Record a{0, nullptr, nullptr};
    PutOwnedText(&a.name, "shared");
    Record b = a;
    ShareOwnedTexts(&a, &b, sizeof a);
    Record& first = source_first ? a : b;
    Record& last = source_first ? b : a;
    ReleaseOwnedTexts(&first, sizeof first);
    EXPECT_EQ(first.name, nullptr);
    ASSERT_NE(last.name, nullptr);
    EXPECT_STREQ(last.name, "shared");
    ReleaseOwnedTexts(&last, sizeof last);
    EXPECT_EQ(last.name, nullptr);
  }
}

TEST(OwnedText, AFieldTheOwnerReplacedIsLeftToIt) {
  Record a{0, nullptr, nullptr};
  PutOwnedText(&a.name, "kernel");
  Record b = a;
  ShareOwnedTexts(&a, &b, sizeof a);
  // The copy's handler makes a text of its own (and frees it itself).
  char* own = CopyString("own");
  b.name = own;
  ReleaseOwnedTexts(&b, sizeof b);
  EXPECT_EQ(b.name, own);
  EXPECT_STREQ(a.name, "kernel");
  FreeString(own);
  // A handler that freed the kernel's text and cleared the field: the
  // kernel frees nothing more.
  FreeString(a.name);
  a.name = nullptr;
  ReleaseOwnedTexts(&a, sizeof a);
  EXPECT_EQ(a.name, nullptr);
}

}  // namespace
