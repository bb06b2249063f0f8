// Element maps (createmap: a grid of indexed copies, the usual way to build
// a sheet of cells), region masks for connection commands, and the
// two-dimensional projection routines.
#pragma once

#include "kernel/basic_struct.h"

// Lays Nx x Ny copies of `source` under `dest` at (j*dx + ox, i*dy + oy,
// source z), indices 0 .. Nx*Ny-1 with x fastest. With as_object the
// source is an object type's prototype and each copy is made a composite
// that owns its direct children and gets CREATE actions; otherwise COPY
// actions run from the source. 1 on success, 0 on bad arguments or when
// the destination lies inside the source.
int CreateMap(Element* dest, Element* source, int as_object, int Nx, int Ny, float dx, float dy, float ox,
              float oy);
// An array of ny pointers, each to an array of nx null element pointers
// (calloc'd; free each row, then the array). Null on no memory.
Element*** CreateGrid(int nx, int ny);
// Reads a region count at argv[*index] followed by count groups of five
// words (type xl yl xh yh). Returns a new (malloc'd, caller frees) array and
// sets *count and advances *index past the words used; null with a report
// on a short or malformed specification.
mask_type* GetMaskFromArgv(int* count, int* index, int argc, char** argv);

// A 2-D/3-D projection: a 3x3 matrix followed by a translation.
struct ProjectionTransform {
  float m11, m12, m13;
  float m21, m22, m23;
  float m31, m32, m33;
  float tx, ty, tz;
};
struct ProjectionVector {
  float x, y, z;
};
void SetProjectionScale(ProjectionTransform* transform, const ProjectionVector* scale);
void SetProjectionTranslate(ProjectionTransform* transform, const ProjectionVector* offset);
void SetProjectionRotate(ProjectionTransform* transform, const ProjectionVector* angles);
void ProjectionCoordTransform_2D(const ProjectionTransform* transform, float* xout, float* yout, float x, float y);

// createmap element-or-object dest Nx Ny -delta dx dy -origin x y -object
void do_create_map(int argc, char** argv);  // createmap "void"
