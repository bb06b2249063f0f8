// What the two projection types share: finding the event buffer, the checks,
// the reset of connection records, and copying connection lists with the tree.
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/event.h"
#include "kernel/library.h"
#include "kernel/schedule.h"
#include "synapses/axon/axon.h"
#include "synapses/axon/axon_struct.h"

namespace {

// Finds a projection's event buffer through its messages, checks and resets its connection
// records, and rebuilds connection lists when projections are created from a prototype or copied.
// CopyConnections does the rebuilding in two passes: it first pairs source elements with their
// copies, then duplicates the records whose targets have a copy. Ownership of a list hangs on
// registration: a registered projection frees its list, while an unregistered one may hold a head
// that belongs to another element, so that head is only cleared.
constexpr int BUFFER_MSG = 0;

Action create_record_action = {const_cast<char*>("CREATE"), CREATE, nullptr, 0, nullptr, nullptr};

}  // namespace

float ElementClockPeriod(const Element* element) {
  // The masked bits of flags are an index into clock_value, so a changed clock shows up at the
  // next call.
  return static_cast<float>(clock_value[element->flags & ELEMENT_CLOCK_MASK]);
}

Element* ProjectionBufferSource(Projection* projection, bool* is_buffer) {
  Msg* last = nullptr;
  for (Msg* m : MsgsIn(projection))
    if (m->type == BUFFER_MSG && HasSlots(m, 1)) last = m;
  if (is_buffer) *is_buffer = false;
  if (!last) return nullptr;
  Element* e = static_cast<Element*>(MSGSLOT(last)[0].data);
  // The slot holds the address of the source's name field, which is the
  // source element itself; any other field would be read as a buffer.
  if (is_buffer) *is_buffer = e == last->src && CheckClass(e, ClassID("buffer"));
  return e;
}

Buffer* ProjectionBuffer(Projection* projection) {
  bool ok = false;
  Element* e = ProjectionBufferSource(projection, &ok);
  return ok ? static_cast<Buffer*>(e) : nullptr;
}

bool BufferHasEvents(const Buffer* b) {
  if (!b || b->size <= 0 || !b->event) return false;
  if (b->start < 0 || b->start >= b->size || b->current < 0 || b->current >= b->size) return false;
  int capacity = BufferCapacity(b);
  // A negative capacity skips this comparison; otherwise a size larger than the capacity counts as
  // having no events.
  if (capacity >= 0 && b->size > capacity) return false;
  // Equal indices mean an empty ring. Current may lie below start once the ring has wrapped: size
  // 8, start 6 and current 1 still hold events.
  return b->current != b->start;
}

void CheckProjections(Projection* p) {
  float period = ElementClockPeriod(p);
  float dt = static_cast<float>(clock_value[0]);
  if (dt > period) {
    ReportError("the projection interval for '%s' (%f) is less than the simulation dt (%f)\n", Pathname(p), period,
                dt);
  }
  ConnectionRecordFunc check = nullptr;
  if (p->connection_object) {
    int script = 0;
    void* f = GetActionFunc(p->connection_object, CHECK, &script, nullptr);
    // A handler written in script cannot be called through this function type, so check stays null
    // and the records get just the tests made here.
    if (f && !script) check = reinterpret_cast<ConnectionRecordFunc>(f);
  }
  for (Connection* c = p->connection; c; c = c->next) {
    if (!c->target) {
      ReportError("NULL destination segment for projection '%s'\n", Pathname(p));
      // A record without a target skips the clock comparison, which would read the target, and the
      // object's own check as well.
      continue;
    }
    if (ElementClockPeriod(c->target) > period) {
      std::string from = Pathname(p);
      ReportWarning("projection '%s' updates more rapidly than segment '%s'\n", from.c_str(), Pathname(c->target));
    }
    if (check) check(c, nullptr, p);
  }
}

void ResetProjections(Projection* p) {
  if (!p->connection_object) return;
  int script = 0;
  void* f = GetActionFunc(p->connection_object, RESET, &script, nullptr);
  if (!f || script) return;
  auto reset = reinterpret_cast<ConnectionRecordFunc>(f);
  for (Connection* c = p->connection; c; c = c->next) reset(c, nullptr, p);
}

void CopyConnections(Element* source_root, Element* destination_root) {
  if (!source_root || !destination_root) return;
  int segment_class = ClassID("segment");
  int projection_class = ClassID("projection");
  std::unordered_map<Element*, Element*> segments;  // source segment -> its copy
  std::vector<std::pair<Projection*, Projection*>> projections;
  auto keep = [&](Element* s, Element* d) {
    // Both tests run on the same pair. A segment goes into the map for looking up targets, and
    // emplace keeps the first copy if the same source comes up again.
    if (CheckClass(s, segment_class)) segments.emplace(s, d);
    if (CheckClass(s, projection_class) && CheckClass(d, projection_class))
      projections.emplace_back(static_cast<Projection*>(s), static_cast<Projection*>(d));
  };
  keep(source_root, destination_root);
  // Both trees are walked in step and paired by position, so they must have the same shape and
  // child order. The walk ends as soon as either tree runs out.
  ElementStack* sw = NewPutElementStack(source_root);
  ElementStack* dw = NewPutElementStack(destination_root);
  if (sw && dw) {
    Element* s;
    Element* d;
    while ((s = NewFastNextElement(2, sw)) && (d = NewFastNextElement(2, dw))) keep(s, d);
  }
  if (sw) NewFreeElementStack(sw);
  if (dw) NewFreeElementStack(dw);

  // This pass waits until the map is complete, because a projection may connect to a segment that
  // comes later in the walk.
  for (auto& [src, dst] : projections) {
    // A list the destination built before is its own; a byte-copied head is
    // still the source's and is only dropped.
    if (IsRegisteredProjection(dst))
      FreeConnectionList(dst);
    else
      dst->connection = nullptr;
    object_type* object = src->connection_object;
    ConnectionCreateFunc create = nullptr;
    if (object) {
      int script = 0;
      void* f = GetActionFunc(object, CREATE, &script, nullptr);
      if (f && !script) create = reinterpret_cast<ConnectionCreateFunc>(f);
    }
    size_t size = sizeof(connection_type);
    // The byte count is never below the base record, and grows to the object's size when its
    // records are larger.
    if (object && object->size > static_cast<int>(size)) size = static_cast<size_t>(object->size);
    for (Connection* c = src->connection; c; c = c->next) {
      auto hit = segments.find(c->target);
      // The connection is dropped, not pointed back at the original segment.
      if (hit == segments.end()) continue;  // a target outside the copied tree
      Connection* r = NewConnectionRecord(object);
      if (!r) {
        ReportError("out of memory\n");
        break;
      }
      Segment* target = static_cast<Segment*>(hit->second);
      // The create action runs before the byte copy, so the source's values replace whatever
      // defaults it set in those bytes.
      if (create) create(r, &create_record_action, dst, target);
      std::memcpy(r, c, size);
      // The byte copy brought over the source's target and next, so both must be set after it;
      // otherwise the new record would lead back into the source's list.
      r->target = target;
      r->next = dst->connection;
      // Adding at the head reverses the order: a source list A, B, C becomes C, B, A.
      dst->connection = r;
    }
    RegisterProjection(dst);
  }
}

int ProjectionCreate(Projection* p, Action* action) {
  Element* prototype = action ? reinterpret_cast<Element*>(action->passback) : nullptr;
  // The head is cleared first, so that no inherited pointer is taken for a list of this element.
  p->connection = nullptr;
  if (prototype && prototype != p && CheckClass(prototype, ClassID("projection")))
    CopyConnections(prototype, p);
  RegisterProjection(p);
  return 1;
}

int ProjectionCopy(Projection* p, Action* action) {
  // The action is sent to the source element, and the new element arrives in action->data.
  Element* copy = action ? static_cast<Element*>(action->data) : nullptr;
  if (copy && CheckClass(copy, ClassID("projection"))) {
    CopyConnections(p, copy);
    RegisterProjection(static_cast<Projection*>(copy));
  }
  return 1;
}

void ProjectionDelete(Projection* p) {
  if (IsRegisteredProjection(p)) {
    // The list is freed while the projection is still registered as its owner, and the
    // registration goes afterwards.
    FreeConnectionList(p);
    ForgetProjection(p);
  } else {
    p->connection = nullptr;
  }
}
