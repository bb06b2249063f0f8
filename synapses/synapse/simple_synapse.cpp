// synapse and defsynapse: the target's activation grows by weight times the
// event's magnitude.
#include <string>

#include "kernel/library.h"
#include "synapses/synapse/synapse.h"

// Event, CREATE, CHECK and SHOW handlers of a connection that keeps no memory of past events: an
// event changes only the target's activation. Without a target it returns 0 and changes nothing.
int SimpleSynapse(Connection* c, Action*, Projection*, Event* event, double) {
  if (!c->target) return 0;
  c->target->activation = static_cast<float>(c->target->activation + static_cast<double>(c->weight) * event->magnitude);
  return 1;
}

int CREATE_SimpleSynapse(Connection* c, Action*, Projection*, Segment*) {
  c->weight = 1.0f;
  return 1;
}

int CHECK_SimpleSynapse(Connection* c, Action*, Projection* p) {
  int ok = 1;
  std::string from = Pathname(p);
  std::string to = Pathname(c->target);
  // A negative weight is a warning and a negative delay an error, but either makes the result 0.
  // Both tests run, so one call can report both.
  if (c->weight < 0) {
    ReportWarning("connection from '%s' to '%s' has a negative weight\n", from.c_str(), to.c_str());
    ok = 0;
  }
  if (c->delay < 0) {
    ReportError("connection from '%s' to '%s' has a negative delay\n", from.c_str(), to.c_str());
    ok = 0;
  }
  return ok;
}

int SynapseField(Element* record, Action* action) {
  auto* c = reinterpret_cast<Connection*>(record);
  const char* field = static_cast<const char*>(action->data);
  if (!field) {
    action->passback = nullptr;
    return 0;
  }
  if (std::string(field) != "target") return 0;
  // The kernel reads the text before the next display.
  static std::string text;
  // Being static, the text outlives the return, as the pointer in passback needs; the next call
  // for "target" overwrites it.
  text = Pathname(c->target);
  action->passback = text.data();
  return 1;
}
