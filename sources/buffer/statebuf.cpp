// passive_buffer: history of the multistep integration methods; only reset
// empties it.
#include "kernel/library.h"
#include "sources/buffer/buffer.h"
#include "sources/buffer/buffer_struct.h"

int StateEvent(Element* element, Action* action) {
  Buffer* b = static_cast<Buffer*>(element);
  BufferTrace("StateEvent", DEBUG_StateEvent, element, action);
  switch (action->type) {
    case RESET:
      ClearBuffer(b);
      return 1;
    case DELETE:
      FreeBufferEvents(b);
      return 1;
    default:
      InvalidAction("StateEvent", element, action);
      return 0;
  }
}
