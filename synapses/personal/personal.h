// The personal library: weight and delay rules for the connection records
// of projections, from the planar geometry of the network (x and y of the
// elements; z is ignored), and two commands over element fields.
#pragma once

#include "kernel/kernel.h"

// Commands.
void ExpWeight(int argc, char** argv);             // expweight "void"
void RadialDelay(int argc, char** argv);           // radialdelay "void"
void AffWeight(int argc, char** argv);             // affweight "void"
void AffDelay(int argc, char** argv);              // affdelay "void"
float ExpSum(int argc, char** argv);               // expsum "float"
void SpatialDistField(int argc, char** argv);      // setspatialfield "void"
void do_NormalizeSynapses(int argc, char** argv);  // normalize_synapses "void"
void ScaleWeight(int argc, char** argv);           // scaleweight "void"

// Offered to compiled callers only; 1 on success.
int AbsExpWeight(int argc, char** argv);    // as expweight, distance from the origin
int GaussianWeight(int argc, char** argv);  // path sigma maxval [minval]
