// synapseA remembers the last event; synapseB adds a plastic part to its
// weight that each event moves towards maxweight and that decays between
// events at `rate`, decayed lazily when the next event arrives.
#include <cmath>

#include "kernel/library.h"
#include "kernel/schedule.h"
#include "synapses/synapse/synapse.h"
#include "synapses/synapse/synapse_struct.h"

int SynapseA(Connection* record, Action*, Projection*, Event* event, double) {
  auto* c = static_cast<synapseA_type*>(record);
  if (!c->target) return 0;
  c->target->activation = static_cast<float>(c->target->activation + static_cast<double>(c->weight) * event->magnitude);
  c->time = static_cast<float>(simulation_time);
  c->state = static_cast<float>(event->magnitude);
  return 1;
}

int SynapseB(Connection* record, Action*, Projection*, Event* event, double) {
  auto* c = static_cast<synapseB_type*>(record);
  if (!c->target) return 0;
  double decay = std::exp(static_cast<double>(c->rate) * (static_cast<double>(c->time) - simulation_time));
  float g = static_cast<float>(decay * c->state);
  float w = c->weight + g;
  c->target->activation = static_cast<float>(c->target->activation + static_cast<double>(w) * event->magnitude);
  c->time = static_cast<float>(simulation_time);
  c->state = g + c->scale * (c->maxweight - g);
  return 1;
}

int RESET_SynapseB(Connection* record, Action*, Projection*) {
  auto* c = static_cast<synapseB_type*>(record);
  c->time = 0.0f;
  c->state = 0.0f;
  return 1;
}
