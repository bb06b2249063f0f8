// A routine of another library found by name through the kit: the caller
// gets it only as the type it was registered with; a caller that expects
// another type gets nothing and the fault is reported under the routine's
// name, and a name no library registered gives nothing, quietly, for the
// caller to report as a missing library.
#include <string>

#include "tests/unit/kernel/kernel_fixture.h"

namespace {

double Halve(double x) { return x / 2; }

TEST(LibraryFunction, OnlyTheRegisteredTypeIsHandedOut) {
  EnsureKernel();
  HashFunc("library_function_halve", Halve, "double");
  auto halve = LibraryFunction<double (*)(double)>("library_function_halve");
  ASSERT_NE(halve, nullptr);
  EXPECT_EQ(halve(3.0), 1.5);

  testing::internal::CaptureStdout();
  const bool float_refused = LibraryFunction<float (*)(float)>("library_function_halve") == nullptr;
  const std::string wrong = testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  const bool missing_refused = LibraryFunction<double (*)(double)>("library_function_missing") == nullptr;
  const std::string missing = testing::internal::GetCapturedStdout();
  ResetErrors();
  EXPECT_TRUE(float_refused);
  EXPECT_NE(wrong.find("** Error"), std::string::npos) << wrong;
  EXPECT_NE(wrong.find("'library_function_halve'"), std::string::npos) << wrong;
  EXPECT_TRUE(missing_refused);
  EXPECT_EQ(missing, "");
}

}  // namespace
