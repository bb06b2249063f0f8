// The netCDF back end of the file-format layer: one dataset per file record,
// reached through the netCDF library's version-2 calls. Variables are netCDF
// variables, attributes global or variable attributes, time the float64
// coordinate variable "SimulationTime" over the unlimited dimension of that
// name.
#pragma once

#include "diskio/absff.h"

struct Netcdf_Diskio_Interface : Absff_Diskio_Interface {
  int ncid;          // dataset id
  short data_mode;   // 1: data mode, 0: define mode (our copy of the library's)
};

struct Netcdf_Variable_Interface : Absff_Variable_Interface {
  int varid;
};

struct Netcdf_Metadata_Interface : Absff_Metadata_Interface {
  char* attname;     // own copy of the netCDF name
  short dirty;       // changed since last read from or written to the dataset
};

AbsffFile* Netcdf_ConstructFile(const char* path, char mode);
int Netcdf_IsA(const char* path);
// 1 when the classic header of the file at `path` claims nothing the file
// cannot hold (a file that is not classic netCDF passes); 0 after naming
// what is wrong.
int Netcdf_HeaderFits(const char* path);
void Netcdf_Funcinit_Diskio(AbsffFile* file);
void Netcdf_PrintNotice();

int Abs_Type_To_nc_type(int type);
int nc_type_To_Abs_Type(int nctype);
void* Netcdf_Convert_To_nc_type(void* values, int type, int64_t n);
void* Netcdf_AllocValues(int type, int64_t n);
void* Netcdf_ReallocValues(void* values, int type, int64_t n);

// Variables and attributes.
AbsffVar* Netcdf_ConstructVar(AbsffFile* file, const char* name, int type, Absff_VariableShape* shape);
AbsffVar* Netcdf_ConstructCoordVar(AbsffFile* file, const char* name);
AbsffAttr* Netcdf_ConstructGlobalAttr(AbsffFile* file, const char* name, int type, int64_t count);
int Netcdf_UpdateDimensionSize(AbsffVar* var);

// Mode switches shared by both files of the back end.
void Netcdf_EnterDefineMode(AbsffFile* file);
void Netcdf_EnterDataMode(AbsffFile* file);
