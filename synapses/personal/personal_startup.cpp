// The personal library's loader: the projection weight and delay rules.
#include "kernel/library.h"
#include "kernel/startup.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "synapses/personal/personal.h"

// Registers the rules by name, the shell commands twice: AddFunc takes the command name and
// HashFunc the C++ name, both with the return type as text. LIBRARY_personal is the entry point
// and runs the header, data and startup steps in that order.
void DATA_personal() {}

void STARTUP_personal() {
  AddFunc("expweight", ExpWeight, "void");
  HashFunc("ExpWeight", ExpWeight, "void");
  AddFunc("radialdelay", RadialDelay, "void");
  HashFunc("RadialDelay", RadialDelay, "void");
  AddFunc("affweight", AffWeight, "void");
  HashFunc("AffWeight", AffWeight, "void");
  AddFunc("affdelay", AffDelay, "void");
  HashFunc("AffDelay", AffDelay, "void");
  AddFunc("expsum", ExpSum, "float");
  HashFunc("ExpSum", ExpSum, "float");
  AddFunc("setspatialfield", SpatialDistField, "void");
  HashFunc("SpatialDistField", SpatialDistField, "void");
  AddFunc("normalize_synapses", do_NormalizeSynapses, "void");
  HashFunc("do_NormalizeSynapses", do_NormalizeSynapses, "void");
  AddFunc("scaleweight", ScaleWeight, "void");
  HashFunc("ScaleWeight", ScaleWeight, "void");
  // No AddFunc call here, so these two get no command name; "int" matches their result, 0 after a
  // usage error.
  HashFunc("AbsExpWeight", AbsExpWeight, "int");
  HashFunc("GaussianWeight", GaussianWeight, "int");
}

void LIBRARY_personal() {
  LibraryHeader("personal", LibraryDate());
  DATA_personal();
  STARTUP_personal();
}
