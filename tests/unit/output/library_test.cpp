// What the output library registers, print_out's list and printing, the
// float_format check, and asciidata on hand-written files of every value
// type (expected text: the values written, printed with %d for the integer
// types and %g for float and double).
#include "tests/unit/output/output_fixture.h"

#include "kernel/fields.h"
#include "output/output.h"
#include "output/output_struct.h"

namespace {

// Checks the output library from two sides: shell command lines run through the fixture's Run, and
// direct calls on structs that GetElement returns and the tests cast to their own type. Every test
// starts with an emptied element tree and run directory, so short paths such as /d and bare file
// names can be reused. WriteTyped produces the binary input that asciidata must turn into text;
// the remaining tests look at registration, the printed list and the pointers held by a copied
// element.
class OutputLibrary : public OutputTest {};

TEST_F(OutputLibrary, NineObjectTypesInClassOutput) {
  int output = ClassID("output");
  ASSERT_GT(output, 0);
  for (const char* name : {"print_out", "disk_out", "par_disk_out", "xviewdata", "script_out", "asc_file",
                           "par_asc_file", "res_asc_file", "spikehistory"}) {
    object_type* o = GetObject(name);
    // Stops the test here, because the next line reads o->defaults through this pointer.
    ASSERT_NE(o, nullptr) << name;
    EXPECT_TRUE(CheckClass(o->defaults, output)) << name;
  }
  EXPECT_EQ(GetAction("FLUSH")->type, 1001);
  EXPECT_EQ(GetAction("OUT_OPEN")->type, 1002);
  EXPECT_EQ(GetAction("OUT_WRITE")->type, 1003);
  EXPECT_TRUE(IsCommand("asciidata"));
  EXPECT_NE(GetFuncAddress("do_ascii_convert"), nullptr);
  EXPECT_EQ(GetFieldListProt(GetObject("script_out"), "argv"), FIELD_READONLY);
  EXPECT_EQ(GetFieldListProt(GetObject("disk_out"), "write_error"), FIELD_HIDDEN);

  Run("create asc_file /a");
  Run("create res_asc_file /r");
  Run("create disk_out /d");
  EXPECT_EQ(Run("getfield /a float_format").str(), "%g");
  EXPECT_EQ(Run("getfield /r float_format").str(), "%g");
  auto* d = reinterpret_cast<file_type*>(GetElement("/d"));
  EXPECT_EQ(d->filename, nullptr);
  EXPECT_EQ(d->fp, nullptr);
  // One sum covers five flags; it shows that each is zero as long as none is negative.
  EXPECT_EQ(d->is_open + d->initialize + d->leave_open + d->append + d->flush, 0);
}

// An accepted format may carry flags, width, precision, an l and surrounding text, and %% does not
// count as a conversion. The star forms are refused because printf would take an extra int
// argument for them, and %Lf because it expects a long double. "%5" and "%g%" end inside a
// conversion, and a null pointer must give false as well.
TEST_F(OutputLibrary, FloatFormatTakesExactlyOneFloatingConversion) {
  struct Case {
    const char* format;
    bool ok;
  };
  const Case cases[] = {
      {"%g", true},       {"%.3f", true},  {"%+#012.4e", true}, {"v=%G%%", true}, {"%lf", true},
      {"%a", true},       {"%d", false},   {"%s", false},       {"%n", false},    {"%g %g", false},
      {"%*g", false},     {"%.*f", false}, {"%Lf", false},      {"%", false},     {"%g%", false},
      {"plain", false},   {"", false},     {"%%", false},       {"%5", false},    {nullptr, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsOneFloatConversion(c.format), c.ok) << (c.format ? c.format : "null");
}

TEST_F(OutputLibrary, PrintOutPrintsItsList) {
  Run("create print_out /p");
  Run("create compartment /x");
  auto* p = reinterpret_cast<output_type*>(GetElement("/p"));
  double d = 0.25;
  int i = -7;
  short s = 3;
  AssignOutputData(p, GetElement("/x"), reinterpret_cast<char*>(&d), 5, 8);
  AssignOutputData(p, GetElement("/x"), reinterpret_cast<char*>(&i), 3, 4);
  // Code 5 with 8 bytes goes with the double and code 3 with 4 bytes with the int, as in
  // WriteTyped's files. Code 9 matches no type the printer knows: the entry still joins the list
  // and counts, but prints as unknown type.
  output_data_type* odd = AssignOutputData(p, GetElement("/x"), reinterpret_cast<char*>(&s), 9, 2);
  EXPECT_EQ(CountOutputData(p->data), 3);
  EXPECT_EQ(AssignOutputData(nullptr, nullptr, nullptr, 4, 4), nullptr);
  ASSERT_NE(odd, nullptr);
  Action process{const_cast<char*>("PROCESS"), PROCESS, nullptr, 0, nullptr, nullptr};
  // Emptying the stdio buffer first keeps earlier text out of the captured string.
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  PrintOutput(p, &process);
  std::fflush(stdout);
  // The lines must come in the order of the AssignOutputData calls.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "output '/p'\n"
            "element '/x' : value 0.250000\n"
            "element '/x' : value -7\n"
            "element '/x' : value unknown type\n");
  EXPECT_EQ(DeleteOutputData(p), 1);
  EXPECT_EQ(p->data, nullptr);
}

// A file of three variables and two frames in the given type; frame k holds
// 10 k + i - 1 for variable i.
template <class T>
void WriteTyped(const std::string& path, int32_t type) {
  std::ofstream out(path, std::ios::binary);
  char label[80] = {'F', 'M', 'T', '1'};
  out.write(label, 80);
  float start = 1.0f, dt = 0.5f;
  int32_t n = 3;
  out.write(reinterpret_cast<const char*>(&start), 4);
  out.write(reinterpret_cast<const char*>(&dt), 4);
  out.write(reinterpret_cast<const char*>(&n), 4);
  out.write(reinterpret_cast<const char*>(&type), 4);
  // Three zero coordinates for each of the three variables, 36 bytes, so the first frame begins at
  // byte 132.
  float xyz[9] = {};
  out.write(reinterpret_cast<const char*>(xyz), sizeof xyz);
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 3; ++i) {
      // Frame 0 holds -1, 0, 1 and frame 1 holds 9, 10, 11. These fit every tested type, and the
      // -1 shows whether a reader keeps the sign.
      T v = static_cast<T>(10 * k + i - 1);
      out.write(reinterpret_cast<const char*>(&v), sizeof v);
    }
}

TEST_F(OutputLibrary, AsciidataReadsEveryValueType) {
  WriteTyped<int8_t>("c.fmt1", 1);
  WriteTyped<int16_t>("s.fmt1", 2);
  WriteTyped<int32_t>("i.fmt1", 3);
  WriteTyped<double>("d.fmt1", 5);
  // Start 1, dt 0.5: time 1.6 lies in frame 1.
  for (const char* f : {"c.fmt1", "s.fmt1", "i.fmt1", "d.fmt1"})
    EXPECT_EQ(Run(std::string("asciidata ") + f + " -time 1.6").out, "9\n10\n11\n") << f;
  // Without -time, each frame gives one line for the chosen cell, and -xy puts the frame's time in
  // front: 1 + 0 * 0.5 with -1, then 1 + 1 * 0.5 with 9.
  EXPECT_EQ(Run("asciidata d.fmt1 -cell 0 -xy").out, "1.000000e+00\t-1.000000e+00\n1.500000e+00\t9.000000e+00\n");
  EXPECT_EQ(Run("asciidata c.fmt1 -cell 2").out, "1.000000e+00\n1.100000e+01\n");
  // Time 0.5 lies before the start time 1, so no frame holds it: nothing goes to out and the
  // message goes to err.
  CommandResult before = Run("asciidata d.fmt1 -time 0.5");
  EXPECT_EQ(before.out, "");
  EXPECT_EQ(before.err, "unable to read data at time 0.5. read 0 of 3\n");
}

TEST_F(OutputLibrary, CopiesOwnTheirNamesAndStartClosed) {
  Run("create disk_out /d");
  Run("setfield /d filename orig.fmt1 leave_open 1");
  Run("create compartment /v");
  Run("addmsg /v /d SAVE Em");
  Run("reset");
  Run("step 1");
  Run("copy /d /e");
  auto* d = reinterpret_cast<file_type*>(GetElement("/d"));
  auto* e = reinterpret_cast<file_type*>(GetElement("/e"));
  ASSERT_TRUE(d && e);
  // The original's stream must really be open here, otherwise a null stream in the copy would
  // prove nothing.
  EXPECT_NE(d->fp, nullptr);
  EXPECT_EQ(e->fp, nullptr);
  EXPECT_EQ(e->is_open, 0);
  ASSERT_NE(e->filename, nullptr);
  // Equal text at different addresses: the copy has its own string and does not share the
  // original's.
  EXPECT_NE(e->filename, d->filename);
  EXPECT_STREQ(e->filename, "orig.fmt1");
}

}  // namespace
