// Connection records of the projection scheme and the projections that own them.
#include "kernel/projection.h"

#include <cstdlib>
#include <unordered_set>

namespace {

// Holds bare pointers and owns no projection; DropDeadConnections dereferences each one, so a
// projection must be forgotten before its memory goes.
std::unordered_set<Projection*>& Owners() {
  static std::unordered_set<Projection*> owners;
  return owners;
}

long live_records = 0;

}  // namespace

long ConnectionRecordCount() { return live_records; }

Connection* NewConnectionRecord(object_type* object) {
  size_t size = sizeof(connection_type);
  // A null object, or a size below the base struct, leaves the base size.
  if (object && object->size > static_cast<int>(size)) size = static_cast<size_t>(object->size);
  auto* record = static_cast<Connection*>(std::calloc(1, size));
  if (record) ++live_records;
  return record;
}

void FreeConnectionRecord(Connection* record) {
  if (!record) return;
  // Cleared before the free, so the recent connection never points at released memory.
  if (RecentConnection() == reinterpret_cast<Element*>(record)) SetRecentConnection(nullptr);
  std::free(record);
  --live_records;
}

void FreeConnectionList(Projection* projection) {
  if (!projection) return;
  Connection* c = projection->connection;
  // Detached first, so the projection holds no pointer to a record being freed.
  projection->connection = nullptr;
  while (c) {
    Connection* next = c->next;
    FreeConnectionRecord(c);
    c = next;
  }
}

void RegisterProjection(Projection* projection) {
  if (projection) Owners().insert(projection);
}

void ForgetProjection(Projection* projection) { Owners().erase(projection); }

int IsRegisteredProjection(Projection* projection) { return Owners().count(projection) ? 1 : 0; }

int RegisteredProjectionCount() { return static_cast<int>(Owners().size()); }

void DropDeadConnections() {
  for (Projection* p : Owners()) {
    if (p->flags & ELEMENT_DELETED) continue;
    // `link` addresses the pointer leading to c, so head and inner records unlink alike: with A,
    // B, C and B's target deleted, A's next becomes C and C is tested next.
    Connection** link = &p->connection;
    while (Connection* c = *link) {
      // A record without a target is kept.
      if (c->target && (c->target->flags & ELEMENT_DELETED)) {
        *link = c->next;
        FreeConnectionRecord(c);
      } else {
        link = &c->next;
      }
    }
  }
}
