// Walks over compartment trees and moves of elements with what hangs below
// them. A cell's tree is defined by its axial messages, not by the element
// tree: a compartment's children (distal compartments) send it type-1
// messages (RAXIAL, CONNECTTAIL), its parent sends it the first type-2
// message (AXIAL, CONNECTHEAD, RAXIAL2) that comes from a compartment, and a
// soma has none. Positions are the element header's x, y, z (m); a
// compartment's x0, y0, z0 are the start of its axis.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "celltools/tools/records.h"
#include "celltools/tools/tools.h"
#include "kernel/fields.h"
#include "kernel/msg.h"
#include "kernel/random.h"

namespace {

constexpr int kChannelMsg = 0, kDistalMsg = 1, kProximalMsg = 2;

// A compartment by its own object type, so that script-derived types are
// left out here.
bool IsCompt(Element* e) {
  const char* n = e && e->object && e->object->name ? e->object->name : "";
  return std::strcmp(n, "compartment") == 0 || std::strcmp(n, "symcompartment") == 0;
}

// A message loop cannot make a walk run forever: each compartment is
// entered once per walk.
using Seen = std::unordered_set<Element*>;

// A compartment can be an element child of another and also joined to it by
// axial messages (/soma/dend): the walk then reaches it both through the
// element subtree and through the messages. Each element goes into the list
// once, so that whoever moves the listed elements moves each of them once.
void Subtree(Element* e, ElementList* list, Seen& listed) {
  if (listed.insert(e).second) AddElementToList(e, list);
  for (Element* c = e->child; c; c = c->next) Subtree(c, list, listed);
}

void Dends(Element* compt, ElementList* list, bool with_elements, Seen& seen, Seen& listed) {
  if (!seen.insert(compt).second) return;
  if (with_elements)
    Subtree(compt, list, listed);
  else if (listed.insert(compt).second)
    AddElementToList(compt, list);
  for (Msg* m : MsgsIn(compt))
    if (m->type == kDistalMsg && m->src) Dends(m->src, list, with_elements, seen, listed);
}

void Dendrites(Element* compt, double dx, double dy, double dz, Seen& seen) {
  if (!seen.insert(compt).second) return;
  rel_position_noncomps(compt, dx, dy, dz);
  for (Msg* m : MsgsIn(compt))
    if (m->type == kDistalMsg && m->src && IsCompt(m->src)) Dendrites(m->src, dx, dy, dz, seen);
}

void RanTraverse(Element* q, Element* p, int electrical, int channel, double fx, double fy, double fz, Seen& seen) {
  if (!seen.insert(q).second) return;
  if (p) {
    const double dx = q->x - p->x, dy = q->y - p->y, dz = q->z - p->z;
    const double r1 = Q_RNG(), r2 = Q_RNG(), r3 = Q_RNG();
    const double mx = fx * dx * (1.0 - 2.0 * r1), my = fy * dy * (1.0 - 2.0 * r2), mz = fz * dz * (1.0 - 2.0 * r3);
    Seen moved;
    Dendrites(q, mx, my, mz, moved);
    if (IsCompt(q)) {
      // The factor by which the offset from the parent, standing for the
      // compartment's length, changed; 1 when it had none.
      const double before = std::sqrt(dx * dx + dy * dy + dz * dz);
      const double after = std::sqrt((dx + mx) * (dx + mx) + (dy + my) * (dy + my) + (dz + mz) * (dz + mz));
      const double J = before > 0.0 ? after / before : 1.0;
      compartment_type* c = static_cast<compartment_type*>(q);
      if (electrical) {
        c->Ra = static_cast<float>(c->Ra * J);
        c->Cm = static_cast<float>(c->Cm * J);
        c->Rm = static_cast<float>(c->Rm / J);
      }
      if (channel) {
        for (Msg* m : MsgsIn(q)) {
          if (m->type != kChannelMsg || !m->src || !m->src->object) continue;
          const char* n = m->src->object->name;
          if (std::strcmp(n, "hh_channel") == 0) {
            hh_channel_type* h = static_cast<hh_channel_type*>(m->src);
            h->Gbar = static_cast<float>(h->Gbar * J);
          } else if (std::strcmp(n, "channelC2") == 0) {
            channelC2_type* s = static_cast<channelC2_type*>(m->src);
            s->gmax = static_cast<float>(s->gmax * J);
          }
        }
      }
    }
  }
  for (Msg* m : MsgsIn(q))
    if (m->type == kDistalMsg && m->src && IsCompt(m->src)) RanTraverse(m->src, q, electrical, channel, fx, fy, fz, seen);
}

}  // namespace

void traverse_dends(Element* compt, ElementList* list) {
  Seen seen, listed;
  Dends(compt, list, false, seen, listed);
}

void traverse_ch(Element* element, ElementList* list) {
  AddElementToList(element, list);
  for (Element* c = element->child; c; c = c->next) traverse_ch(c, list);
}

void find_all_kids(Element* element, ElementList* list) {
  list->count = 0;
  traverse_ch(element, list);
}

void traverse_dends_and_ch(Element* compt, ElementList* list) {
  Seen seen, listed;
  Dends(compt, list, true, seen, listed);
}

Element* find_parent_dend(Element* compt) {
  if (!compt) return nullptr;
  for (Msg* m : MsgsIn(compt))
    if (m->type == kProximalMsg && m->src && IsCompt(m->src)) return m->src;
  return nullptr;
}

void FreeEL(ElementList* list) {
  if (!list) return;
  if (list->count > 0) std::free(list->elements);
  std::free(list);
}

namespace {
bool IsSoma(Element* compt) {
  for (Msg* m : MsgsIn(compt))
    if (m->type == kProximalMsg) return m->src == nullptr;
  return true;
}
}  // namespace

void scan_somas(Element* element, ElementList* list) {
  if (IsCompt(element) && IsSoma(element)) {
    AddElementToList(element, list);
    return;
  }
  for (Element* c = element->child; c; c = c->next) scan_somas(c, list);
}

void find_somas(Element* element, ElementList* list) {
  list->count = 0;
  if (IsCompt(element)) {
    AddElementToList(element, list);
    return;
  }
  scan_somas(element, list);
}

void append_all_dends(Element* element, int with_elements, ElementList* list, Seen& listed) {
  ElementList* somas = CreateElementList(16);
  find_somas(element, somas);
  for (int i = 0; i < somas->count; ++i) {
    Seen seen;
    Dends(somas->elements[i], list, with_elements != 0, seen, listed);
  }
  FreeElementList(somas);
}

void find_all_dends(Element* element, int with_elements, ElementList* list) {
  list->count = 0;
  Seen listed;
  append_all_dends(element, with_elements, list, listed);
}

void rel_position(Element* element, double dx, double dy, double dz) {
  element->x = static_cast<float>(element->x + dx);
  element->y = static_cast<float>(element->y + dy);
  element->z = static_cast<float>(element->z + dz);
  for (Element* c = element->child; c; c = c->next) rel_position(c, dx, dy, dz);
}

void abs_position(Element* element, double x, double y, double z) {
  rel_position(element, x - element->x, y - element->y, z - element->z);
}

void rel_position_noncomps(Element* element, double dx, double dy, double dz) {
  element->x = static_cast<float>(element->x + dx);
  element->y = static_cast<float>(element->y + dy);
  element->z = static_cast<float>(element->z + dz);
  for (Element* c = element->child; c; c = c->next)
    if (!IsCompt(c)) rel_position_noncomps(c, dx, dy, dz);
}

void rel_position_dends(Element* compt, double dx, double dy, double dz) {
  Seen seen;
  Dendrites(compt, dx, dy, dz, seen);
}

void Grel_position(Element* element, double dx, double dy, double dz) {
  element->x = static_cast<float>(element->x + dx);
  element->y = static_cast<float>(element->y + dy);
  element->z = static_cast<float>(element->z + dz);
  if (IsGElement(element)) {
    compartment_type* c = static_cast<compartment_type*>(element);
    c->x0 = static_cast<float>(c->x0 + dx);
    c->y0 = static_cast<float>(c->y0 + dy);
    c->z0 = static_cast<float>(c->z0 + dz);
  }
  for (Element* c = element->child; c; c = c->next) Grel_position(c, dx, dy, dz);
}

void Gabs_position(Element* element, double x0, double y0, double z0, double x, double y, double z) {
  const float ox = element->x, oy = element->y, oz = element->z;
  element->x = static_cast<float>(x);
  element->y = static_cast<float>(y);
  element->z = static_cast<float>(z);
  if (IsGElement(element)) {
    compartment_type* c = static_cast<compartment_type*>(element);
    c->x0 = static_cast<float>(x0);
    c->y0 = static_cast<float>(y0);
    c->z0 = static_cast<float>(z0);
  }
  const double dx = element->x - ox, dy = element->y - oy, dz = element->z - oz;
  for (Element* c = element->child; c; c = c->next) {
    if (c->x == ox && c->y == oy && c->z == oz)
      Gabs_position(c, x0, y0, z0, x, y, z);
    else
      Grel_position(c, dx, dy, dz);
  }
}

void ran_traverse(Element* compt, Element* parent, int electrical, int channel, double fx, double fy, double fz) {
  Seen seen;
  RanTraverse(compt, parent, electrical, channel, fx, fy, fz, seen);
}

void rancoord(Element* element, int electrical, int channel, double fx, double fy, double fz) {
  ElementList* somas = CreateElementList(16);
  find_somas(element, somas);
  for (int i = 0; i < somas->count; ++i) ran_traverse(somas->elements[i], nullptr, electrical, channel, fx, fy, fz);
  FreeElementList(somas);
}
