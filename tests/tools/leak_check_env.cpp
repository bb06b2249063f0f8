// Linked into every unit-test program: the leak check of a sanitizer build
// runs when the tests are done, while the kernel's registries the fixtures
// set up are still alive (see sys/leak_check.h).
#include <gtest/gtest.h>

#include "sys/leak_check.h"

namespace {
class LeakCheckAtEnd : public ::testing::Environment {
 public:
  void TearDown() override { CheckLeaksNow(); }
};
const ::testing::Environment* const leak_check_env = ::testing::AddGlobalTestEnvironment(new LeakCheckAtEnd);
}  // namespace
