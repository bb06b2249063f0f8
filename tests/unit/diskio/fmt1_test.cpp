// The FMT1 back end on files in a run directory of each test. Written files
// are checked byte by byte against the FMT1 layout (96-byte fixed header,
// 12 bytes of position per column, frames of N float32); read files are
// written by the test itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "diskio/absff.h"
#include "diskio/interface/fmt1/fmt1.h"

namespace {

// Each test works in an emptied directory of its own name, made the current one, so the tests can
// use bare file names without meeting each other's files.
class Fmt1 : public testing::Test {
 protected:
  void SetUp() override {
    start_ = std::filesystem::current_path();
    auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // Beside the test program in the build tree, wherever it is started from.
    dir_ = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "diskio_runs" / info->name();
    // Clearing happens before the test and not after it: files of the last run stay for
    // inspection, yet cannot upset checks such as the one that missing.fmt1 does not exist.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override { std::filesystem::current_path(start_); }
  std::filesystem::path start_, dir_;
  // What the latest bind call in VariableBindingAndGrowth wrote to standard error.
  std::string last_err_;
};

// A file that cannot be opened gives an empty vector, so a size check fails where a read would.
std::vector<unsigned char> Bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Copies the bytes out, so the offset needs no alignment. Past the end the result is zero, which
// is why the size of the file is asserted before fields expected to be 0 are compared.
template <class T>
T At(const std::vector<unsigned char>& b, size_t off) {
  T v{};
  if (off + sizeof v <= b.size()) std::memcpy(&v, b.data() + off, sizeof v);
  return v;
}

// A writer of N float32 columns through the layer, as a diskio element
// drives it: header buffered, every column and position registered.
struct Writer {
  // Null when the file could not be constructed; Step does not check this, so a test must do so
  // first.
  AbsffFile* file;
  int n;
  // Borrowed: the variables are registered with the file and go when the destructor takes down its
  // child interfaces.
  std::vector<AbsffVar*> vars;
  Writer(const char* path, char mode, int columns, int type = ABSFF_FLOAT32) : n(columns) {
    file = FMT1_ConstructFile(path, mode);
    if (!file) return;
    file->BufferLabel(file, "FMT1");
    file->BufferStartTime(file, 0.0);
    file->BufferDt(file, 0.5);
    file->BufferFrameSize(file, n);
    // The type stays 4 for float64 columns too, since their values reach the disk as float32.
    file->BufferDatatype(file, 4);
    for (int i = 0; i < n; ++i) {
      Absff_VariableShape* shape = Absff_ConstructDefaultShape(FMT1_DIMNAME);
      char* name = file->CreateIndexedName(file, FMT1_VARNAME, i);
      AbsffVar* v = file->ConstructVar(file, name, type, shape);
      // The text made by CreateIndexedName belongs to the caller and is freed once the variable
      // has been constructed; the same holds for the attribute name below.
      std::free(name);
      Absff_DestructDefaultShape(&shape);
      // Values are later set by slot number, so slot i has to hold column i.
      file->SetVariableInterface(file, i, v);
      vars.push_back(v);
      name = file->CreateIndexedName(file, FMT1_ATTNAME, i);
      AbsffAttr* a = file->ConstructGlobalAttr(file, name, ABSFF_FLOAT32, 3);
      std::free(name);
      file->SetMetadataInterface(file, i, a);
      // Column 0 gets 1, 2, 3 and column 1 gets 4, 5, 6, so the positions of two columns read 1 to
      // 6 in the file and a swap would show.
      float xyz[3] = {float(3 * i + 1), float(3 * i + 2), float(3 * i + 3)};
      file->SetMetadataValues(file, i, xyz, 0, 3);
    }
  }
  // Stores one value per column at index frame. This only fills the buffers; the frame reaches the
  // disk with the next FlushFile.
  void Step(int64_t frame, std::vector<double> values) {
    for (int i = 0; i < n; ++i) {
      int64_t start = frame, count = 1;
      // The value is handed over by address without its type, so it must already have the width of
      // the column: a float passed to a float64 column would be read beyond its 4 bytes.
      if (vars[static_cast<size_t>(i)]->value_type == ABSFF_FLOAT64) {
        double v = values[static_cast<size_t>(i)];
        file->SetVariableValues(file, i, &v, &start, &count);
      } else {
        float v = static_cast<float>(values[static_cast<size_t>(i)]);
        file->SetVariableValues(file, i, &v, &start, &count);
      }
    }
  }
  ~Writer() {
    if (!file) return;
    // The children go first, then what the file holds, and the record itself last, because the
    // functions being called are reached through it.
    file->DestructChildInterfaces(file);
    file->DestructFile(file);
    std::free(file);
  }
};

// Skips the header and 12 bytes per column (120 bytes for two columns) and returns the rest in
// file order, frame after frame. Fewer than 4 bytes at the end are ignored.
std::vector<float> Frames(const std::vector<unsigned char>& b, int n) {
  std::vector<float> v;
  for (size_t off = 96 + 12 * static_cast<size_t>(n); off + 4 <= b.size(); off += 4) v.push_back(At<float>(b, off));
  return v;
}

TEST_F(Fmt1, FlushWritesHeaderPositionsAndFrames) {
  {
    // The inner scope ends this writer, and with it its hold on the file, before the same file is
    // opened for appending.
    Writer w("two.fmt1", 'w', 2);
    ASSERT_NE(w.file, nullptr);
    w.Step(0, {10, 20});
    w.Step(1, {11, 21});
    ASSERT_EQ(w.file->FlushFile(w.file), 1);
    std::vector<unsigned char> b = Bytes("two.fmt1");
    // 96 bytes of header, 2 x 12 of positions and 2 frames x 2 columns x 4 bytes: 136 in all.
    ASSERT_EQ(b.size(), 96u + 24 + 16);
    // Five bytes are compared so that the zero after the label is checked as well.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()), 5), std::string("FMT1\0", 5));
    EXPECT_EQ(At<float>(b, 80), 0.0f);
    EXPECT_EQ(At<float>(b, 84), 0.5f);
    EXPECT_EQ(At<int32_t>(b, 88), 2);
    EXPECT_EQ(At<int32_t>(b, 92), 4);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(At<float>(b, 96 + 4 * k), float(k + 1));
    EXPECT_EQ(Frames(b, 2), (std::vector<float>{10, 20, 11, 21}));
    ASSERT_EQ(w.file->FlushFile(w.file), 1);
    EXPECT_EQ(Bytes("two.fmt1"), b);  // the same bytes again
    // The buffer still holds frames 0 and 1; only frame 2 may be added by the flush that follows.
    w.Step(2, {12, 22});
    ASSERT_EQ(w.file->FlushFile(w.file), 1);
    EXPECT_EQ(Frames(Bytes("two.fmt1"), 2), (std::vector<float>{10, 20, 11, 21, 12, 22}));
  }
  // Append mode on a labelled file: no header, only frames not yet written.
  Writer a("two.fmt1", 'a', 2);
  ASSERT_NE(a.file, nullptr);
  a.file->SetAppendMode(a.file, 1);
  // Frame numbers count within this writer's own buffer, so they start at 0 again although the
  // file already holds three frames.
  a.Step(0, {13, 23});
  ASSERT_EQ(a.file->FlushFile(a.file), 1);
  // A flush with no new frame adds nothing, in append mode as well.
  ASSERT_EQ(a.file->FlushFile(a.file), 1);
  EXPECT_EQ(Frames(Bytes("two.fmt1"), 2), (std::vector<float>{10, 20, 11, 21, 12, 22, 13, 23}));
}

// Closed and reopened for every step, as a diskio element without
// leave_open does: each frame is in the file once.
TEST_F(Fmt1, ReopenedEveryStepWritesEachFrameOnce) {
  Writer w("steps.fmt1", 'w', 2);
  ASSERT_NE(w.file, nullptr);
  for (int k = 0; k < 4; ++k) {
    // The constructor has already opened the file for the first step, so only later steps reopen
    // it, in mode 'a' to keep what is there.
    if (k > 0) {
      ASSERT_EQ(w.file->OpenFile(w.file, "steps.fmt1", 'a'), 1);
    }
    // The frame number goes on rising across the closings: the buffers and the count of frames
    // already written have to outlive CloseFile.
    w.Step(k, {double(k), double(-k)});
    ASSERT_EQ(w.file->FlushFile(w.file), 1);
    w.file->CloseFile(w.file);
  }
  std::vector<unsigned char> b = Bytes("steps.fmt1");
  EXPECT_EQ(b.size(), 96u + 24 + 4 * 8);
  // The float comparison treats 0 and -0 as equal, so the sign of the first zero is not tested.
  EXPECT_EQ(Frames(b, 2), (std::vector<float>{0, -0.0f, 1, -1, 2, -2, 3, -3}));
}

// A float64 column is written as the float32 of each of its own values.
TEST_F(Fmt1, EightByteColumnsKeepTheirValues) {
  Writer w("wide.fmt1", 'w', 2, ABSFF_FLOAT64);
  ASSERT_NE(w.file, nullptr);
  w.Step(0, {0.1, 2.5});
  w.Step(1, {-3.25, 1e10});
  ASSERT_EQ(w.file->FlushFile(w.file), 1);
  // 0.1 has no exact binary form, so the file is expected to hold the float nearest to it, 0.1f,
  // and not the double.
  EXPECT_EQ(Frames(Bytes("wide.fmt1"), 2), (std::vector<float>{0.1f, 2.5f, -3.25f, 1e10f}));
}

// A file of 3 columns, 10 frames and 5 bytes more, written here: column i
// of frame f holds 100 f + i; position i is (i, 10 i, 100 i).
void WriteThreeColumns(const char* path) {
  std::ofstream out(path, std::ios::binary);
  // The remaining bytes of the label are zero. With the four 4-byte fields that follow, the fixed
  // header comes to 80 + 16 = 96 bytes.
  char label[80] = {'F', 'M', 'T', '1'};
  out.write(label, 80);
  float start = 2.0f, dt = 0.25f;
  int32_t n = 3, type = 4;
  out.write(reinterpret_cast<char*>(&start), 4);
  out.write(reinterpret_cast<char*>(&dt), 4);
  out.write(reinterpret_cast<char*>(&n), 4);
  out.write(reinterpret_cast<char*>(&type), 4);
  for (int i = 0; i < 3; ++i)
    for (float v : {float(i), float(10 * i), float(100 * i)}) out.write(reinterpret_cast<char*>(&v), 4);
  for (int f = 0; f < 10; ++f)
    for (int i = 0; i < 3; ++i) {
      float v = float(100 * f + i);
      out.write(reinterpret_cast<char*>(&v), 4);
    }
  // Five bytes are less than one frame of 3 x 4 = 12. The data after the 132 bytes of header and
  // positions is 125 bytes long, and 125 / 12 rounds down to 10 frames.
  out.write("junk!", 5);
}

TEST_F(Fmt1, ReadingRebuildsColumnsAndPositions) {
  WriteThreeColumns("three.fmt1");
  AbsffFile* file = FMT1_ConstructFile("three.fmt1", 'r');
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->is_writable, 0);
  ASSERT_EQ(file->nvars, 3);
  ASSERT_EQ(file->natts, 3);
  EXPECT_STREQ(file->varnames[0], "autoSAVE_diskio");
  EXPECT_STREQ(file->varnames[2], "autoSAVE_diskio-_2");
  EXPECT_STREQ(file->attnames[1], "auto3-DPosSAVE_diskio-_1");
  EXPECT_EQ(file->GetStartTime(file), 2.0f);
  EXPECT_EQ(file->GetDt(file), 0.25f);
  EXPECT_EQ(file->GetHeaderSize(file), 96 + 36);
  EXPECT_EQ(file->GetDataType(file), 4);
  for (int i = 0; i < 3; ++i) {
    // The requested type is wrong on purpose and no shape is given: when reading, the file decides
    // both, so the variable comes out as float32 with length 10.
    AbsffVar* v = file->ConstructVar(file, file->varnames[i], ABSFF_INT8, nullptr);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->value_type, ABSFF_FLOAT32);
    EXPECT_EQ(v->var_shape->dimsizes[0], 10);
    EXPECT_EQ(static_cast<FMT1_Variable_Interface*>(v)->capacity, 10);
    file->SetVariableInterface(file, i, v);
    // Type and count are wrong here too; the attribute still comes back as the three floats of a
    // position.
    AbsffAttr* a = file->ConstructGlobalAttr(file, file->attnames[i], ABSFF_INT8, 1);
    ASSERT_NE(a, nullptr);
    file->SetMetadataInterface(file, i, a);
    // Starting from -1 matters for column 0, whose position is (0, 0, 0): with zeros here a copy
    // that never happened would go unnoticed.
    float xyz[3] = {-1, -1, -1};
    ASSERT_EQ(a->GetAttrValues(a, xyz, 0, 3), 1);
    EXPECT_EQ(std::vector<float>(xyz, xyz + 3), (std::vector<float>{float(i), float(10 * i), float(100 * i)}));
  }
  auto* fmt = static_cast<FMT1_Diskio_Interface*>(file);
  // Constructing the variables gives them their length; the values are loaded by the fill calls,
  // here for column 1 alone, whose frame f must hold 100 f + 1.
  ASSERT_EQ(file->FillVariableValues(file, 1), 1);
  std::vector<float> column(10);
  int64_t start = 0, count = 10;
  ASSERT_EQ(fmt->frame_vars[1]->GetVarValues(fmt->frame_vars[1], column.data(), &start, &count), 1);
  for (int f = 0; f < 10; ++f) EXPECT_EQ(column[static_cast<size_t>(f)], float(100 * f + 1));
  ASSERT_EQ(file->FillAllVariableValues(file), 1);
  start = 9;
  count = 1;
  float last = 0;
  ASSERT_EQ(fmt->frame_vars[2]->GetVarValues(fmt->frame_vars[2], &last, &start, &count), 1);
  // Frame 9 of column 2 holds 100 x 9 + 2.
  EXPECT_EQ(last, 902.0f);
  // Index 10 is one past the last frame. The trailing bytes do not count as a frame, so the read
  // is refused.
  start = 10;
  EXPECT_EQ(fmt->frame_vars[2]->GetVarValues(fmt->frame_vars[2], &last, &start, &count), -1);
  file->DestructChildInterfaces(file);
  file->DestructFile(file);
  std::free(file);
}

TEST_F(Fmt1, ReadModeRefusesMissingAndForeignFilesAndCreatesNothing) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(FMT1_ConstructFile("missing.fmt1", 'r'), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "File 'missing.fmt1' not found or has no data in it\n"
            "File 'missing.fmt1' does not seem to be a FMT1 file \n");
  EXPECT_FALSE(std::filesystem::exists("missing.fmt1"));
  // The two files fail for different reasons: this one has the right label but fewer than 96
  // bytes, the next is long enough but has no label. The unnamed streams close at the end of their
  // statements, so both files are complete before they are opened.
  std::ofstream("short.fmt1") << "FMT1 but far too short";
  std::ofstream("text.fmt1") << std::string(100, 'x');
  for (const char* path : {"short.fmt1", "text.fmt1"}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(FMT1_ConstructFile(path, 'r'), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("File '") + path + "' does not seem to be a FMT1 file \n");
  }
}

TEST_F(Fmt1, FactoryChoosesAndNamesTheFormat) {
  WriteThreeColumns("three.fmt1");
  struct Case {
    const char* name;  // null: a null text
    const char* path;
    char mode;
    bool opens;
    const char* after;
    std::vector<std::string> messages;  // lines expected among standard error's
  };
  // An unknown format falls back to FMT1 when writing, as a new file has no content to judge by;
  // when reading, the format is deduced from the file. A null name goes straight to that
  // deduction. An empty message list means that no message is checked, not that none is printed.
  const Case cases[] = {
      {"fmt1", "three.fmt1", 'r', true, "FMT1", {}},
      {" ", "new.fmt1", 'w', true, "FMT1",
       {"The format ' ' is not supported by the interface ", "Defaulting to open file 'new.fmt1' as 'FMT1' in mode 'w'"}},
      {" ", "three.fmt1", 'r', true, "FMT1",
       {"The format ' ' is not supported by the interface ", "Attempting to deduce format from file 'three.fmt1' ..."}},
      {nullptr, "three.fmt1", 'r', true, "FMT1", {"Attempting to deduce format from file 'three.fmt1' ..."}},
      // The netCDF test takes a missing path; its reader then refuses it, and
      // the name tells the format tried last.
      {"FMT1", "absent.fmt1", 'r', false, "netcdf",
       {"Attempting to deduce format from file 'absent.fmt1' ...",
        "File 'absent.fmt1' not found or has no data in it"}},
  };
  for (const Case& c : cases) {
    // The factory may replace the text through the pointer, and the test frees whatever is left,
    // so the name must start out on the heap and not as a literal.
    char* name = c.name ? Absff_CopyString(c.name) : nullptr;
    testing::internal::CaptureStderr();
    AbsffFile* file = Absff_CreateDiskio_Interface(c.path, c.mode, &name);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(file != nullptr, c.opens) << c.path << err;
    EXPECT_STREQ(name, c.after) << c.path;
    // Only the presence of each line is required, since the formats that are tried may print
    // others.
    for (const std::string& m : c.messages) EXPECT_NE(err.find(m + "\n"), std::string::npos) << m << "\n" << err;
    if (!c.name) {
      EXPECT_EQ(err.find("is not supported"), std::string::npos);
    }
    if (file) {
      file->DestructChildInterfaces(file);
      file->DestructFile(file);
      std::free(file);
    }
    std::free(name);
  }
  // Mode 'r' must not leave an empty file behind, whichever formats were tried on the path.
  EXPECT_FALSE(std::filesystem::exists("absent.fmt1"));
}

TEST_F(Fmt1, VariableBindingAndGrowth) {
  AbsffFile* file = FMT1_ConstructFile("vars.fmt1", 'w');
  ASSERT_NE(file, nullptr);
  // Standard error is captured for each call separately, so last_err_ holds the messages of one
  // binding only.
  auto bind = [&](const char* name, int type, Absff_VariableShape* shape) {
    testing::internal::CaptureStderr();
    AbsffVar* v = file->ConstructVar(file, name, type, shape);
    last_err_ = testing::internal::GetCapturedStderr();
    return v;
  };
  Absff_VariableShape* shape = Absff_ConstructDefaultShape(FMT1_DIMNAME);
  // The index in the name need not follow on from others: 3 is accepted while the file has no
  // variables 0 to 2.
  AbsffVar* v = bind("autoSAVE_diskio-_3", ABSFF_FLOAT32, shape);
  ASSERT_NE(v, nullptr);
  auto* fv = static_cast<FMT1_Variable_Interface*>(v);
  EXPECT_EQ(v->var_shape->dimsizes[0], 0);
  EXPECT_EQ(fv->capacity, 20);
  // Indices 0 to 20 make 21 values, one more than the first capacity of 20, so the last write
  // forces the buffer to grow to 40.
  for (int64_t i = 0; i <= 20; ++i) {
    float x = float(i);
    int64_t start = i, count = 1;
    ASSERT_EQ(v->SetVarValues(v, &x, &start, &count), 1);
  }
  EXPECT_EQ(fv->capacity, 40);
  EXPECT_EQ(v->var_shape->dimsizes[0], 21);
  float x = 5;
  // Index 30 fits the capacity of 40 but lies beyond the length of 21. The length grew when a
  // write landed directly at its end; this one leaves a gap.
  int64_t start = 30, count = 1;
  ASSERT_EQ(v->SetVarValues(v, &x, &start, &count), 1);  // stored, length unchanged
  EXPECT_EQ(v->var_shape->dimsizes[0], 21);
  // This variable was never registered with the file, so the test takes it down itself.
  FMT1_DestructVar(v);
  std::free(v);

  // The fixed part of the name may stand anywhere in it: extra letters on both sides are accepted,
  // while "other" below is refused.
  AbsffVar* wide = bind("xautoSAVE_diskioy", ABSFF_FLOAT64, shape);
  EXPECT_NE(wide, nullptr);
  if (wide) {
    FMT1_DestructVar(wide);
    std::free(wide);
  }
  EXPECT_EQ(bind("autoSAVE_diskio", ABSFF_UINT8, shape), nullptr);
  EXPECT_EQ(last_err_, "Sorry:Type 0 not supported by FMT1\n");
  EXPECT_EQ(bind("other", ABSFF_FLOAT32, shape), nullptr);
  // The shape's name is heap memory that is freed along with the shape, so the replacement has to
  // be a heap copy as well. Name and type are valid in the next call, which leaves the dimension
  // name as the reason for the refusal.
  std::free(shape->dimnames[0]);
  shape->dimnames[0] = Absff_CopyString("time");
  EXPECT_EQ(bind("autoSAVE_diskio", ABSFF_FLOAT32, shape), nullptr);
  Absff_DestructDefaultShape(&shape);

  EXPECT_EQ(fmt1_type_To_Abs_Type(2), ABSFF_CHAR8);
  // The two directions report an unknown type differently: -1 towards the layer's types, -100
  // towards those of the file.
  EXPECT_EQ(fmt1_type_To_Abs_Type(7), -1);
  EXPECT_EQ(Abs_Type_To_fmt1_type(ABSFF_UINT16), -100);
  EXPECT_EQ(Abs_Type_To_fmt1_type(ABSFF_FLOAT64), 6);
  file->DestructChildInterfaces(file);
  file->DestructFile(file);
  std::free(file);
}

}  // namespace
