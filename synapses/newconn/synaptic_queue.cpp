// The pending spike-event queue of a synaptic channel. Every channel keeps
// its own pool of small nodes, allocated in blocks and recycled through a
// free list; queued events wait on the pending list in delivery order, each
// holding its step count as the difference from the event in front, so that
// a step without due events costs one decrement of the head.
#include <cstdlib>
#include <vector>

#include "kernel/library.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"

namespace {

inline void PushFree(Synchan_type* c, SynapticEvent* node) {
  node->next = c->FreeSynapticEvents;
  c->FreeSynapticEvents = node;
}

// Puts a freshly allocated block in front of the free list.
int AddBlockToFreeList(Synchan_type* c, int count) {
  SynapticEvent* first = nullptr;
  SynapticEvent* last = nullptr;
  if (!AllocateSynapticEventNodes(c, count, &first, &last)) return 0;
  last->next = c->FreeSynapticEvents;
  c->FreeSynapticEvents = first;
  return 1;
}

inline bool ReadDouble(FILE* f, double* v) { return f && std::fread(v, sizeof(double), 1, f) == 1; }

}  // namespace

int FullPoolSize(const Synchan_type* c) {
  float product = static_cast<float>(c->nsynapses) * c->nodes_per_synapse;
  int n = static_cast<int>(product);
  // A negative nodes_per_synapse (refused by SET, but reachable through a
  // prototype default) must not give a negative pool.
  return n > 0 ? n : 0;
}

int DemandBlockSize(const Synchan_type* c) {
  float product = static_cast<float>(c->nsynapses) * c->nodes_per_synapse;
  int n = static_cast<int>(static_cast<double>(product) * 0.5) + 1;
  return n > 0 ? n : 1;
}

int AllocateSynapticEventNodes(Synchan_type* c, int count, SynapticEvent** first, SynapticEvent** last) {
  if (count < 1) count = 1;
  SynapticEvent* block = static_cast<SynapticEvent*>(std::calloc(static_cast<size_t>(count), sizeof(SynapticEvent)));
  if (!block) {
    ErrorMessage("Synchan", "Could not allocate memory for spike events.", c);
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    block[i].block_head = i == 0 ? 1 : 0;
    block[i].synapse_index = 0;
    block[i].steps = 0;
    block[i].next = i + 1 < count ? &block[i + 1] : nullptr;
  }
  c->event_buffer_size += count;
  c->allocednodes += 1;
  *first = block;
  *last = &block[count - 1];
  return 1;
}

void RemovePendingSynapticEvents(Synchan_type* c) {
  SynapticEvent* head = c->PendingSynapticEvents;
  if (!head) return;
  SynapticEvent* tail = head;
  while (tail->next) tail = tail->next;
  tail->next = c->FreeSynapticEvents;
  c->FreeSynapticEvents = head;
  c->PendingSynapticEvents = nullptr;
  c->pending_events = 0;
}

void FreeSynapticEventLists(Synchan_type* c) {
  if (!c->PendingSynapticEvents && !c->FreeSynapticEvents) return;
  RemovePendingSynapticEvents(c);
  // A block's nodes lie anywhere on the list: find every block first and
  // release them only once the walk is over.
  std::vector<SynapticEvent*> blocks;
  for (SynapticEvent* n = c->FreeSynapticEvents; n; n = n->next)
    if (n->block_head) blocks.push_back(n);
  for (SynapticEvent* b : blocks) std::free(b);
  c->event_buffer_size = 0;
  c->list_alloced = 0;
  c->allocednodes = 0;
  c->FreeSynapticEvents = nullptr;
  c->PendingSynapticEvents = nullptr;
  c->pending_events = 0;
}

SynapticEvent* TakeFreeSynapticEvent(Synchan_type* c) {
  if (!c->FreeSynapticEvents && !AddBlockToFreeList(c, DemandBlockSize(c))) return nullptr;
  SynapticEvent* node = c->FreeSynapticEvents;
  c->FreeSynapticEvents = node->next;
  node->next = nullptr;
  return node;
}

int InsertSynapticEvent(Synchan_type* c, SynapticEvent* node, unsigned int due) {
  unsigned int r = due;
  SynapticEvent** link = &c->PendingSynapticEvents;
  while (*link && r > (*link)->steps) {
    r -= (*link)->steps;
    link = &(*link)->next;
  }
  SynapticEvent* behind = *link;
  if (behind) behind->steps -= r;
  node->steps = r;
  node->next = behind;
  *link = node;
  c->pending_events += 1;
  return link == &c->PendingSynapticEvents;
}

void DropSynapseEvents(Synchan_type* c, int removed) {
  SynapticEvent** link = &c->PendingSynapticEvents;
  while (*link) {
    SynapticEvent* n = *link;
    if (n->synapse_index == removed) {
      *link = n->next;
      // The events behind keep their delivery steps.
      if (n->next) n->next->steps += n->steps;
      PushFree(c, n);
      c->pending_events -= 1;
      continue;
    }
    if (n->synapse_index > removed) n->synapse_index = static_cast<unsigned short>(n->synapse_index - 1);
    link = &n->next;
  }
}

int SizeSynapticEventPool(Synchan_type* c) {
  int a = FullPoolSize(c);
  if (a == 0) return 1;
  RemovePendingSynapticEvents(c);
  if (c->list_alloced == 1) return 1;
  if (!AddBlockToFreeList(c, a)) return 0;
  c->list_alloced = 1;
  return 1;
}

int ResizeSynapticEventPool(Synchan_type* c) {
  if (c->list_alloced != 1) return 1;
  RemovePendingSynapticEvents(c);
  int a = c->event_buffer_size;
  int b = FullPoolSize(c);
  if (a == b) return 1;
  if (b > a) return AddBlockToFreeList(c, b - a);
  FreeSynapticEventLists(c);
  if (b > 0) {
    if (!AddBlockToFreeList(c, b)) return 0;
    c->list_alloced = 1;
  }
  return 1;
}

int SaveSizeSynapticEvents(Synchan_type* c) { return 2 * c->pending_events + 1; }

void SaveSynapticEvents(Synchan_type* c, FILE* f) {
  if (!f) return;
  std::vector<double> v;
  v.reserve(static_cast<size_t>(SaveSizeSynapticEvents(c)));
  v.push_back(c->pending_events + 0.5);
  for (SynapticEvent* n = c->PendingSynapticEvents; n; n = n->next) {
    v.push_back(n->steps + 0.5);
    v.push_back(n->synapse_index + 0.5);
  }
  std::fwrite(v.data(), sizeof(double), v.size(), f);
}

int RestoreSynapticEvents(Synchan_type* c, int* remaining, FILE* f) {
  double value;
  if (!ReadDouble(f, &value)) {
    ErrorMessage("Synchan", "Invalid savedata", c);
    return 0;
  }
  *remaining -= 1;
  // A count outside the int range cannot match the record.
  if (!(value >= 0.0) || value >= 1e9 ||
      2.0 * static_cast<double>(static_cast<int>(value)) != static_cast<double>(*remaining)) {
    ErrorMessage("Synchan", "Invalid savedata", c);
    return 0;
  }
  int count = static_cast<int>(value);
  RemovePendingSynapticEvents(c);
  if (c->list_alloced == 0) {
    int a = FullPoolSize(c);
    if (a != 0) {
      if (!AddBlockToFreeList(c, a)) return 0;
      c->list_alloced = 1;
    }
  }
  SynapticEvent* tail = nullptr;
  for (int k = 0; k < count; ++k) {
    double pair[2];
    size_t got = f ? std::fread(pair, sizeof(double), 2, f) : 0;
    if (got < 2) {
      *remaining -= static_cast<int>(got);
      c->pending_events = k;
      ErrorMessage("Synchan", "Invalid savedata", c);
      return 0;
    }
    *remaining -= 2;
    double index = pair[1];
    if (!(index >= 0.0) || index >= static_cast<double>(c->nsynapses) || !(pair[0] >= 0.0) ||
        pair[0] >= 4294967296.0) {
      c->pending_events = k;
      ErrorMessage("Synchan", "Invalid savedata", c);
      return 0;
    }
    SynapticEvent* node = TakeFreeSynapticEvent(c);
    if (!node) {
      c->pending_events = k;
      return 0;
    }
    node->synapse_index = static_cast<unsigned short>(static_cast<int>(index));
    node->steps = static_cast<unsigned int>(pair[0]);
    node->next = nullptr;
    if (tail) tail->next = node;
    else c->PendingSynapticEvents = node;
    tail = node;
  }
  c->pending_events = count;
  return 1;
}
