// The netCDF back end on datasets in the test's run directory: opening by
// mode, the format test, the constant time slots, coordinates, indexed
// names, the type map, and variables and attributes bound or created. The
// expected values follow from the rules of the back end (a missing file is
// never opened for reading, an existing dataset's type and shape win over
// the proposed ones, fixed dimensions bound every block).
#include <gtest/gtest.h>
#include <netcdf.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "diskio/interface/netcdf/netcdf.h"

namespace {

bool Exists(const char* path) {
  struct stat st{};
  return stat(path, &st) == 0;
}

std::string Contents(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Destroy(AbsffFile* f) {
  if (!f) return;
  f->DestructChildInterfaces(f);
  f->DestructFile(f);
  std::free(f);
}

// A dataset with the coordinate SimulationTime and an int16 variable "n" over it.
void MakeDataset(const char* path) {
  std::remove(path);
  AbsffFile* f = Netcdf_ConstructFile(path, 'w');
  ASSERT_NE(f, nullptr);
  AbsffVar* t = f->ConstructCoordVar(f, "SimulationTime");
  Absff_VariableShape* shape = Absff_ConstructDefaultShape("SimulationTime");
  AbsffVar* n = f->ConstructVar(f, "n", ABSFF_INT16, shape);
  Absff_DestructDefaultShape(&shape);
  ASSERT_NE(t, nullptr);
  ASSERT_NE(n, nullptr);
  short values[3] = {5, 6, 7};
  int64_t start = 0, count = 3;
  EXPECT_EQ(n->SetVarValues(n, values, &start, &count), 1);
  for (AbsffVar* v : {t, n}) {
    v->DestructVar(v);
    f->FreeChildInterface(f, v);
  }
  Destroy(f);
}

TEST(Netcdf, OpeningByMode) {
  MakeDataset("data.nc");
  std::remove("missing.nc");
  { std::ofstream("plain.txt") << "not netcdf\n"; }
  struct Case {
    const char* path;
    char mode;
    bool opens;
    const char* message;  // standard error, exactly
  } cases[] = {
      {"data.nc", 'x', false, ""},
      {"missing.nc", 'r', false, "File 'missing.nc' not found or has no data in it\n"},
      {"plain.txt", 'r', false, "File 'plain.txt' does not seem to be a netcdf file\n"},
      {"plain.txt", 'a', false, ""},
      {"data.nc", 'r', true, "Successfully opened netcdf file 'data.nc' in mode 'r' \n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    AbsffFile* f = Netcdf_ConstructFile(c.path, c.mode);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.path << ' ' << c.mode;
    EXPECT_EQ(f != nullptr, c.opens) << c.path << ' ' << c.mode;
    if (f) {
      EXPECT_EQ(f->is_writable, 0);
      EXPECT_EQ(f->nvars, 2);
      EXPECT_FLOAT_EQ(f->GetStartTime(f), 0.0f);
      EXPECT_FLOAT_EQ(f->GetDt(f), 1.0f);
      EXPECT_EQ(f->GetDataType(f), 4);
      EXPECT_EQ(f->IsCoordVar(f, "SimulationTime"), 1);
      EXPECT_EQ(f->IsCoordVar(f, "simulationtime"), 0);
      EXPECT_EQ(f->IsCoordVar(f, "n"), 0);
    }
    Destroy(f);
  }
  EXPECT_FALSE(Exists("missing.nc"));  // reading never creates
  EXPECT_EQ(Contents("plain.txt"), "not netcdf\n");

  // Mode a on a missing path makes a new writable dataset.
  AbsffFile* fresh = Netcdf_ConstructFile("missing.nc", 'a');
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->is_writable, 1);
  Destroy(fresh);
  EXPECT_TRUE(Exists("missing.nc"));
}

TEST(Netcdf, FormatTest) {
  MakeDataset("data.nc");
  std::remove("gone.nc");
  { std::ofstream("plain.txt") << "x"; }
  testing::internal::CaptureStderr();
  EXPECT_EQ(Netcdf_IsA("data.nc"), 1);
  EXPECT_EQ(Netcdf_IsA("gone.nc"), 1);
  EXPECT_EQ(Netcdf_IsA("plain.txt"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "File 'gone.nc' not found or has no data in it\nFile 'plain.txt' does not seem to be a netcdf file\n");
  EXPECT_FALSE(Exists("gone.nc"));
}

TEST(Netcdf, NamesAndTypes) {
  AbsffFile f{};
  Netcdf_Funcinit_Diskio(&f);
  struct Case {
    const char* stored;
    const char* base;
    int index;
  } cases[] = {{"Vm-_12", "Vm", 12}, {"Vm", "Vm", 0}, {"a-_b-_2", "a", 0}, {"x-_-3", "x", -3}};
  for (const Case& c : cases) {
    std::string text = c.stored;
    int index = 99;
    char* base = f.RecreateNameAndIndex(&f, text.data(), &index);
    EXPECT_STREQ(base, c.base) << c.stored;
    EXPECT_EQ(index, c.index) << c.stored;
    std::free(base);
  }
  char* name = f.CreateIndexedName(&f, "Vm", 3);
  EXPECT_STREQ(name, "Vm-_3");
  std::free(name);
  EXPECT_EQ(Abs_Type_To_nc_type(ABSFF_UINT8), NC_BYTE);
  EXPECT_EQ(Abs_Type_To_nc_type(ABSFF_UINT16), -100);
  EXPECT_EQ(nc_type_To_Abs_Type(NC_BYTE), ABSFF_INT8);  // uint8 comes back as int8
  int one = 1;
  void* fresh = Netcdf_Convert_To_nc_type(&one, ABSFF_INT32, 0);
  EXPECT_NE(fresh, nullptr);
  EXPECT_NE(fresh, static_cast<void*>(&one));
  std::free(fresh);
  EXPECT_EQ(Netcdf_Convert_To_nc_type(&one, ABSFF_UINT16, 1), nullptr);
  EXPECT_EQ(Netcdf_AllocValues(ABSFF_STRING, 2), nullptr);
  EXPECT_EQ(Netcdf_ReallocValues(nullptr, ABSFF_FLOAT32, 2), nullptr);
}

TEST(Netcdf, VariablesAndAttributes) {
  MakeDataset("vars.nc");
  AbsffFile* f = Netcdf_ConstructFile("vars.nc", 'a');
  ASSERT_NE(f, nullptr);
  // An existing variable keeps its type and reports the record dimension.
  Absff_VariableShape* shape = Absff_ConstructDefaultShape("SimulationTime");
  AbsffVar* n = f->ConstructVar(f, "n", ABSFF_FLOAT64, shape);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->GetVarType(n), ABSFF_INT16);
  EXPECT_EQ(n->var_shape->dimflags[0], -1);
  EXPECT_EQ(n->var_shape->dimsizes[0], 3);
  // A fixed dimension of 4 bounds every block; the record dimension grows.
  shape->dimflags[0] = 0;
  shape->dimsizes[0] = 4;
  std::free(shape->dimnames[0]);
  shape->dimnames[0] = Absff_CopyString("four");
  AbsffVar* w = f->ConstructVar(f, "w", ABSFF_INT32, shape);
  Absff_DestructDefaultShape(&shape);
  ASSERT_NE(w, nullptr);
  int values[5] = {1, 2, 3, 4, 5};
  struct Block {
    int64_t start, count;
    int result;
  } blocks[] = {{0, 5, -1}, {-1, 1, -1}, {0, -1, -1}, {4, 1, -1}, {0, 4, 1}};
  for (const Block& b : blocks) {
    int64_t s = b.start, c = b.count;
    EXPECT_EQ(w->SetVarValues(w, values, &s, &c), b.result) << b.start << ' ' << b.count;
  }
  int back[4] = {};
  int64_t s = 0, c = 4;
  EXPECT_EQ(w->GetVarValues(w, back, &s, &c), 1);
  EXPECT_EQ(back[3], 4);
  short more = 9;
  int64_t at = 3, one = 1;
  EXPECT_EQ(n->SetVarValues(n, &more, &at, &one), 1);
  EXPECT_EQ(n->var_shape->dimsizes[0], 4);
  // Renaming: the new name holds, another variable's name is refused.
  EXPECT_EQ(w->RenameVar(w, "w2"), 1);
  EXPECT_EQ(w->IsVarName(w, "w2"), 1);
  EXPECT_EQ(w->IsVarName(w, "w"), 0);
  EXPECT_EQ(w->RenameVar(w, "n"), -1);
  // A created attribute that is never flushed is written when destructed.
  AbsffAttr* a = w->ConstructLocalAttr(w, "scale", ABSFF_FLOAT64, 2);
  ASSERT_NE(a, nullptr);
  double pair[2] = {0.5, 2.0};
  EXPECT_EQ(a->SetAttrValues(a, pair, 0, 2), 1);
  EXPECT_EQ(a->DestructAttr(a), 1);
  w->FreeChildAttrInterface(w, a);
  for (AbsffVar* v : {n, w}) {
    v->DestructVar(v);
    f->FreeChildInterface(f, v);
  }
  Destroy(f);

  AbsffFile* r = Netcdf_ConstructFile("vars.nc", 'r');
  ASSERT_NE(r, nullptr);
  AbsffVar* w2 = r->ConstructVar(r, "w2", ABSFF_FLOAT64, nullptr);
  ASSERT_NE(w2, nullptr);
  ASSERT_EQ(w2->natts, 1);
  EXPECT_STREQ(w2->attnames[0], "scale");
  AbsffAttr* scale = w2->ConstructLocalAttr(w2, "scale", ABSFF_CHAR8, 1);
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(scale->GetAttrType(scale), ABSFF_FLOAT64);
  double got[2] = {};
  EXPECT_EQ(scale->GetAttrValues(scale, got, 0, 2), 1);
  EXPECT_DOUBLE_EQ(got[1], 2.0);
  // Nothing new can be made in a dataset opened for reading.
  EXPECT_EQ(w2->ConstructLocalAttr(w2, "other", ABSFF_CHAR8, 1), nullptr);
  scale->DestructAttr(scale);
  w2->FreeChildAttrInterface(w2, scale);
  w2->DestructVar(w2);
  r->FreeChildInterface(r, w2);
  Destroy(r);
}

}  // namespace
