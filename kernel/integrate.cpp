// Integration of dy/dt = A - B*y: one routine shared by every handler whose
// state obeys such an equation (membrane potentials, gates, concentrations).
//
// The multistep methods keep past derivatives (Adams-Bashforth) or past
// values (Gear) in a blocked "passive_buffer" child of the integrated
// element. That child is looked up by name only once per (element, name):
// afterwards a remembered pointer is checked against the element's children,
// which costs a pointer walk of a few entries and no name lookup.
#include "kernel/exp_euler.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "kernel/event.h"
#include "kernel/schedule.h"
#include "kernel/wildcard.h"
#include "shell/errors.h"
#include "shell/shell_commands.h"
#include "sys/getopt.h"

namespace {

// Entries are matched by the address of the name, not by its text. Two equal texts at different
// addresses get separate entries that lead to the same child. Should an address later hold another
// text, the text test in IsChildNamed rejects the entry and the child is searched for again.
struct HistoryKey {
  Element* parent;
  const char* name;
  bool operator==(const HistoryKey& o) const { return parent == o.parent && name == o.name; }
};
struct HistoryKeyHash {
  size_t operator()(const HistoryKey& k) const {
    return std::hash<const void*>()(k.parent) * 31u + std::hash<const void*>()(k.name);
  }
};

std::unordered_map<HistoryKey, Element*, HistoryKeyHash>& HistoryCache() {
  static std::unordered_map<HistoryKey, Element*, HistoryKeyHash> cache;
  return cache;
}

// Only a passive buffer has the ring layout the methods read and write; a
// same-named child of any other type is smaller and must not be taken for one.
bool IsHistoryBuffer(Element* e) {
  object_type* base = BaseObject(e);
  return base && base->name && std::strcmp(base->name, "passive_buffer") == 0;
}

// The remembered buffer is trusted only while it is still a child of parent
// under that name: an element may have been deleted or replaced since.
bool IsChildNamed(Element* parent, Element* candidate, const char* name) {
  // The candidate is only compared by address until it turns up among the living children. A
  // remembered pointer to an element that has been freed is therefore never read through.
  for (Element* c = parent->child; c; c = c->next)
    if (c == candidate) return c->name && std::strcmp(c->name, name) == 0 && IsHistoryBuffer(c);
  return false;
}

// Takes the first child with this name whatever its index or type, so the caller must still test
// the type.
Element* FindChildByName(Element* parent, const char* name) {
  for (Element* c = parent->child; c; c = c->next)
    if (c->name && std::strcmp(c->name, name) == 0) return c;
  return nullptr;
}

// Solves y1 = y + dt/2 * ((A - B*y) + (A - B*y1)) for y1, which needs no iteration because the
// equation is linear. With y = 0, A = 1, B = 1 and dt = 0.1 it gives 0.1 / 1.05 = 0.0952.
inline double Trapezoid(double y, double A, double B, double dt) {
  return ((1.0 - B * dt / 2.0) * y + A * dt) / (1.0 + B * dt / 2.0);
}

// A and B are held constant over the whole step; only y differs between the four slopes. With y =
// 1, A = 0, B = 1 and dt = 0.1 the result is 0.9048375, against an exact 0.9048374.
inline double RungeKutta4(double y, double A, double B, double dt) {
  double k1 = dt * (A - B * y);
  double k2 = dt * (A - B * (y + k1 / 2.0));
  double k3 = dt * (A - B * (y + k2 / 2.0));
  double k4 = dt * (A - B * (y + k3));
  return y + (k1 + 2.0 * k2 + 2.0 * k3 + k4) / 6.0;
}

}  // namespace

void ClearIntegrateCache() { HistoryCache().clear(); }

// Tries the remembered pointer, then a search by name, then creation. A null return means no
// history can be kept, and the integration routines here then take a step that needs none.
Element* GetHistoryBuffer(Element* parent, const char* name, int nslots) {
  if (!parent || !name) return nullptr;
  auto& cache = HistoryCache();
  HistoryKey key{parent, name};
  Element* buffer = nullptr;
  auto it = cache.find(key);
  if (it != cache.end() && IsChildNamed(parent, it->second, name)) {
    buffer = it->second;
  } else {
    buffer = FindChildByName(parent, name);
    if (buffer && !IsHistoryBuffer(buffer)) {
      ReportError("IntegrateMethod: '%s' is not a passive_buffer; no history is kept\n", Pathname(buffer));
      // Nothing is remembered on this path, so the next call searches again and recovers once the
      // other child is gone.
      return nullptr;
    }
    if (!buffer) {
      if (debug > 1 && nslots == 2) {
        std::printf("IntegrateMethod: Adams-Bashforth 2 step: ");
        std::puts("creating buffer");
      }
      buffer = Create("passive_buffer", name, parent, nullptr, 0);
      if (!buffer) return nullptr;
      Block(buffer);
    }
    // This also overwrites a stale entry for the same key.
    cache[key] = buffer;
  }
  Buffer* b = static_cast<Buffer*>(buffer);
  // The test runs for remembered buffers too, so a change from a 2-step to a 5-step method grows
  // the ring by the shortfall. A buffer larger than needed is left alone.
  if (b->size < nslots) ExpandBuffer(b, nslots - b->size);
  return buffer;
}

// The buffer holds derivatives, not values. The formulas take the stored entries to be one dt
// apart and do not look at their times. In each formula the weights add up to the divisor (23 - 16
// + 5 = 12), so a constant derivative gives the plain Euler step.
double AdamsBashforthStep(Buffer* buffer, int order, double y, double f, double dt) {
  // Each older entry is asked for only when the newer one exists, so testing the oldest one a
  // formula needs covers all of them.
  Event* f1 = PreviousEvent(buffer, 0);
  Event* f2 = f1 ? PreviousEvent(buffer, 1) : nullptr;
  Event* f3 = f2 ? PreviousEvent(buffer, 2) : nullptr;
  Event* f4 = f3 ? PreviousEvent(buffer, 3) : nullptr;
  double result;
  if (order >= 5 && f4)
    result = y + dt * (1901.0 * f - 2774.0 * f1->magnitude + 2616.0 * f2->magnitude -
                       1274.0 * f3->magnitude + 251.0 * f4->magnitude) / 720.0;
  else if (order >= 4 && f3)
    result = y + dt * (55.0 * f - 59.0 * f1->magnitude + 37.0 * f2->magnitude - 9.0 * f3->magnitude) / 24.0;
  else if (order >= 3 && f2)
    result = y + dt * (23.0 * f - 16.0 * f1->magnitude + 5.0 * f2->magnitude) / 12.0;
  else if (order >= 2 && f1)
    result = y + dt * (1.5 * f - 0.5 * f1->magnitude);
  else
    result = y + dt * f;
  // Stored only after the formulas have run, since f1 to f4 must be the derivatives of earlier
  // steps and not f itself.
  PutEvent(buffer, BUFFER_WRAP, f);
  return result;
}

double GearStep(Buffer* buffer, double y, double A, double B, double dt) {
  double h = 1.5 * dt;
  Event* y1 = PreviousEvent(buffer, 0);
  double result;
  if (y1)
    result = (4.0 * y - y1->magnitude + 2.0 * h * A) / (3.0 * (1.0 + 2.0 * h * B / 3.0));
  else
    result = ((1.0 - B * h / 2.0) * y + h * A) / (1.0 + B * h / 2.0);
  PutEvent(buffer, BUFFER_WRAP, result);
  return result;
}

// Predicts with forward Euler, then repeats the trapezoidal corrector on its own result until it
// settles on the value Trapezoid gives directly. With y = 0, A = 1, B = 1 and dt = 0.1 the
// estimates run 0.1, 0.095, 0.09525 towards 0.095238.
double Euler_Predictor_Corrector(double y, double A, double B, double dt) {
  // The corrector settles only for B*dt < 2; beyond that the bound ends it.
  constexpr int max_iterations = 1000;
  double p = y + dt * (A - B * y);
  double c = p;
  for (int i = 0; i < max_iterations; ++i) {
    c = y + (dt / 2.0) * (2.0 * A - B * y - B * p);
    double change = (c - p) / c;
    p = c;
    // The comparison is negated so that a NaN ends the loop as well, for example 0/0 when both
    // estimates are zero.
    if (!(std::fabs(change) >= 1e-6)) break;
  }
  return c;
}

double IntegrateOtherMethod(int method, Element* element, const char* buffer_name, double y, double A,
                            double B, double dt) {
  switch (method) {
    case FEULER_INT:
      return y + (A - B * y) * dt;
    case EPC_INT:
      return Euler_Predictor_Corrector(y, A, B, dt);
    case TRAPEZOIDAL_INT:
      return Trapezoid(y, A, B, dt);
    case RK_INT:
      return RungeKutta4(y, A, B, dt);
    case GEAR_INT: {
      Buffer* b = static_cast<Buffer*>(GetHistoryBuffer(element, buffer_name, 2));
      if (!b) return Trapezoid(y, A, B, 1.5 * dt);
      return GearStep(b, y, A, B, dt);
    }
    case AB2_INT:
    case AB3_INT:
    case AB4_INT:
    case AB5_INT: {
      double f = A - B * y;
      // The method number serves as both the order and the number of slots: AB4_INT is 4.
      // Renumbering these constants would break both uses.
      Buffer* b = static_cast<Buffer*>(GetHistoryBuffer(element, buffer_name, method));
      if (!b) return y + dt * f;
      return AdamsBashforthStep(b, method, y, f, dt);
    }
    // Methods 10 and 11 also end up here, as they have no case of their own.
    default:
      return ExpEulerStep(y, A, B, dt);
  }
}

double DirectIntegrate(int method, Element* element, const char* buffer_name, double y, double dydt,
                       double dt) {
  switch (method) {
    case FEULER_INT:
      return y + dydt * dt;
    case AB2_INT:
    case AB3_INT: {
      // A null element or one without a parent has nowhere to keep history, so the step falls back
      // to forward Euler.
      Buffer* b = element ? static_cast<Buffer*>(GetHistoryBuffer(element->parent, buffer_name, method))
                          : nullptr;
      if (!b) return y + dt * dydt;
      return AdamsBashforthStep(b, method, y, dydt, dt);
    }
    default:
      ReportError("integration method %d unavailable\n", method);
      return 0.0;
  }
}

// Accepts only the numbers meant for the setmethod command. The predictor-corrector, Gear,
// trapezoidal and Runge-Kutta numbers are refused although IntegrateOtherMethod handles them. The
// shell's silent setting hides the method's name but does not change the result.
int check_method(int method) {
  const char* text = nullptr;
  switch (method) {
    case -1: text = "Forward Euler\n"; break;
    case 0: text = "Exponential Euler\n"; break;
    case 2: text = "Adams-Bashforth 2-step\n"; break;
    case 3: text = "Adams-Bashforth 3-step\n"; break;
    case 4: text = "Adams-Bashforth 4-step\n"; break;
    case 5: text = "Adams-Bashforth 5-step\n"; break;
    case 10: text = "Backward Euler. Note : applies only to hsolve elements\n"; break;
    case 11: text = "Crank-Nicolson. Note : applies only to hsolve elements\n"; break;
  }
  if (text) {
    if (IsSilent() <= 0) std::fputs(text, stdout);
    return 1;
  }
  ReportError("Invalid method: %d\n"
              "  Valid methods :\n"
              "  -1\t: Forward Euler\n"
              "  0\t: Exponential Euler\n"
              "  2\t: Adams-Bashforth 2-step\n"
              "  3\t: Adams-Bashforth 3-step\n"
              "  4\t: Adams-Bashforth 4-step\n"
              "  5\t: Adams-Bashforth 5-step\n"
              " 10\t: Backward Euler - only for hsolve elements\n"
              " 11\t: Crank-Nicolson - only for hsolve elements\n",
              method);
  return 0;
}

namespace {

// Writes into the object type itself, so every element that shares the type changes method with
// it.
void SetObjectMethod(Element* element, int method) {
  object_type* object = element->object;
  if (!object) return;
  // The Hines solver's own methods concern only its object type.
  if (method > 9 && (!object->name || std::strcmp(object->name, "hsolve") != 0)) return;
  object->method = static_cast<short>(method);
}

}  // namespace

// Reaches types only through the elements of this tree; a type that none of them uses keeps its
// method. Setting a shared type repeatedly does no harm.
void SetIntMethods(Element* element, int method) {
  if (!element) return;
  SetObjectMethod(element, method);
  ElementStack* stack = NewPutElementStack(element);
  if (!stack) return;
  while (Element* e = NewFastNextElement(TRAVERSE_COMPONENTS, stack)) SetObjectMethod(e, method);
  NewFreeElementStack(stack);
}

void do_set_method(int argc, char** argv) {
  initopt(argc, argv, "[path] method");
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
  }
  // The count includes the command name: 2 is a method alone, 3 a path and a method.
  if (status < 0 || optargc < 2 || optargc > 3) {
    printoptusage(argc, argv);
    std::puts("If no path is specified then the method is globally changed");
    return;
  }
  const char* path = optargc == 3 ? optargv[1] : nullptr;
  short method = static_cast<short>(std::strtol(optargv[optargc - 1], nullptr, 10));
  // Tested before either form of the command runs, so a refused number changes nothing.
  if (!check_method(method)) return;
  if (!path) {
    SetIntMethods(RootElement(), method);
    return;
  }
  ElementList* list = WildcardGetElement(path, 0);
  for (int i = 0; i < list->count; ++i) {
    Element* e = list->elements[i];
    object_type* object = e->object;
    if (!object) continue;
    if (object->name && std::strcmp(object->name, "neutral") == 0) continue;
    if (object->method == method) continue;
    if (method > 9 && (!object->name || std::strcmp(object->name, "hsolve") != 0)) continue;
    // The method belongs to the type, so the matched elements move to a modified copy and elements
    // outside the path keep the old one. For matched types X, X, Y, X the first turn gives one
    // copy to all three X elements; the later X turns find the method already set and skip, and Y
    // gets its own copy.
    object_type* copy = ObjectModify(object);
    if (!copy) continue;
    copy->method = method;
    // Later elements of the same type share the one copy.
    for (int j = i; j < list->count; ++j)
      if (list->elements[j]->object == object) list->elements[j]->object = copy;
  }
  FreeElementList(list);
}
