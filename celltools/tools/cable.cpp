// Passive properties of a built cell seen from its soma. rallcalcRm treats
// every compartment as a finite cable with a sealed end (hyperbolic
// tangents of the electrotonic lengths), calcRm as a lumped compartment;
// both give an input conductance in siemens despite their names. calcCm
// sums the membrane capacitance (F) of the compartments below an element.
//
// For a compartment k: L = sqrt(Ra/Rm) (its electrotonic length) and
// G_inf = 1/sqrt(Ra Rm) (its characteristic conductance, S).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "celltools/tools/records.h"
#include "celltools/tools/tools.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/wildcard.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "sys/getopt.h"

namespace {

using Seen = std::unordered_set<Element*>;

compartment_type* C(Element* e) { return static_cast<compartment_type*>(e); }

// The distal children of a compartment, each once: a child joined by
// several RAXIAL messages (a tail weight above 1) counts once, and a
// compartment met before in this walk (a message loop) is not entered again.
std::vector<Element*> Children(Element* compt, Seen& seen) {
  std::vector<Element*> kids;
  for (Msg* m : MsgsIn(compt))
    if (m->type == 1 && m->src && IsCompartmentType(m->src) && seen.insert(m->src).second) kids.push_back(m->src);
  return kids;
}

float Bj(Element* j, float X, Seen& seen) {
  float sum = 0.0f;
  for (Element* k : Children(j, seen)) {
    const float ra = C(k)->Ra, rm = C(k)->Rm;
    const float T = static_cast<float>(std::tanh(std::sqrt(static_cast<double>(ra / rm))));
    const float prod = ra * rm;
    const float B = Bj(k, prod, seen);
    const float frac = (B + T) / (1.0f + B * T);
    sum = static_cast<float>(sum + frac * std::sqrt(static_cast<double>(X / prod)));
  }
  return sum;
}

float A(Element* s, Seen& seen) {
  float sum = 0.0f;
  for (Element* k : Children(s, seen)) {
    const float ra = C(k)->Ra, rm = C(k)->Rm;
    const float T = static_cast<float>(std::tanh(std::sqrt(static_cast<double>(ra / rm))));
    const float prod = ra * rm;
    const float B = Bj(k, prod, seen);
    const float frac = (B + T) / (B * T + 1.0f);
    sum = static_cast<float>(sum + frac * std::sqrt(1.0 / prod));
  }
  return sum;
}

float Gcompt(Element* k, Seen& seen) {
  float a = 1.0f / C(k)->Rm;
  for (Element* c : Children(k, seen)) a += Gcompt(c, seen);
  return static_cast<float>(1.0 / (C(k)->Ra + 1.0 / a));
}

float Gsoma(Element* s, Seen& seen) {
  float g = 1.0f / C(s)->Rm;
  for (Element* c : Children(s, seen)) g += Gcompt(c, seen);
  return g;
}

// The soma of the two conductance commands; null after the report.
Element* Soma(int argc, char** argv) {
  if (!parse_plain(argc, argv, "soma-element")) return nullptr;
  Element* e = GetElement(optargv[1]);
  if (!e) {
    std::printf("element '%s' not found\n", optargv[1]);
    return nullptr;
  }
  if (!IsCompartmentType(e)) {
    std::printf("element '%s' is not a (sym)compartment\n", optargv[1]);
    return nullptr;
  }
  return e;
}

}  // namespace

float calcBj(Element* compt, double X) {
  Seen seen{compt};
  return Bj(compt, static_cast<float>(X), seen);
}

float calcA(Element* compt) {
  Seen seen{compt};
  return A(compt, seen);
}

float calcGn(Element* compt) { return static_cast<float>(calcA(compt) + 1.0 / C(compt)->Rm); }

float calcRm(Element* compt, double G, double x) {
  const float a = calcA(compt), rm = C(compt)->Rm, g = static_cast<float>(G);
  const float q = static_cast<float>((-a + std::sqrt(static_cast<double>(a * a) + 4.0 * g / rm)) / (2.0 / rm));
  return static_cast<float>(x) / (q * q);
}

float gcompt(Element* compt) {
  Seen seen{compt};
  return Gcompt(compt, seen);
}

float gsoma(Element* compt) {
  Seen seen{compt};
  return Gsoma(compt, seen);
}

float do_rall_calc_Rm(int argc, char** argv) {
  Element* soma = Soma(argc, argv);
  if (!soma) return 0.0f;
  return static_cast<float>(calcA(soma) + 1.0 / C(soma)->Rm);
}

float do_calc_Rm(int argc, char** argv) {
  Element* soma = Soma(argc, argv);
  if (!soma) return 0.0f;
  return gsoma(soma);
}

float do_sumCm(int argc, char** argv) {
  if (!parse_plain(argc, argv, "[parent-element]")) return 0.0f;
  if (optargc > 2) {
    printoptusage(argc, argv);
    return 0.0f;
  }
  const std::string parent = optargc > 1 ? optargv[1] : ".";
  const std::string path = parent + "/##[TYPE=compartment]";
  if (!GetElement(parent.c_str())) {
    std::printf("no elements found on '%s'\n", path.c_str());
    return 0.0f;
  }
  std::unique_ptr<ElementList, void (*)(ElementList*)> list(WildcardGetElement(path.c_str(), 0), FreeElementList);
  float sum = 0.0f;
  for (int i = 0; i < list->count; ++i) sum += C(list->elements[i])->Cm;
  return sum;
}
