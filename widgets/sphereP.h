// Class and instance records of the Sphere gadget.
#pragma once

#include "widgets/pixP.h"
#include "widgets/sphere.h"

struct SphereClassPart {
  XtPointer extension;
};
struct SphereClassRec {
  RectObjClassPart rect_class;
  PixClassPart pix_class;
  SphereClassPart sphere_class;
};
extern SphereClassRec sphereClassRec;

struct SpherePart {
  float r;                // radius, world units
  Dimension pix_radius;   // radius in draw pixels, from the last projection
};
struct SphereRec {
  ObjectPart object;
  RectObjPart rectangle;
  PixPart pix;
  SpherePart sphere;
};
using SphereObject = SphereRec*;
