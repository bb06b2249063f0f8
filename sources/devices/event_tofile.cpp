// event_tofile: writes the simulation time to a text file, one line per
// input at or above the threshold in each step; the file's form is the one
// the timetable reads back.
#include <cstdio>

#include "kernel/library.h"
#include "kernel/schedule.h"
#include "sources/devices/devices.h"
#include "sources/devices/devices_struct.h"

namespace {

constexpr int EVENT_INPUT = 0;

void CloseFile(event_tofile_type* ev) {
  if (ev->fp) std::fclose(ev->fp);
  ev->fp = nullptr;
}

void OpenFile(event_tofile_type* ev) {
  if (ev->open) CloseFile(ev);
  // Without a file name there is nothing to open.
  ev->fp = ev->fname && ev->fname[0] ? std::fopen(ev->fname, "w") : nullptr;
  if (!ev->fp) {
    std::printf("unable to open file '%s' \n", ev->fname ? ev->fname : "");
    return;
  }
  ev->open = 1;
}

inline const char* Name(const event_tofile_type* ev) { return ev->fname ? ev->fname : ""; }

}  // namespace

int Event_tofile(Element* element, Action* action) {
  event_tofile_type* ev = static_cast<event_tofile_type*>(element);
  if (debug > 1) ActionHeader("Event_tofile", element, action);
  switch (action->type) {
    case PROCESS:
      if (!ev->open) return 1;
      for (Msg* m : MsgsIn(ev)) {
        if (m->type != EVENT_INPUT || !HasSlots(m, 1)) continue;
        if (!(SlotValue(m, 0) >= ev->threshold)) continue;
        if (ev->fp)
          std::fprintf(ev->fp, "%f\n", static_cast<float>(simulation_time));
        else
          std::printf("file '%s' is not open \n", Name(ev));
      }
      return 1;
    case RESET:
    case OPEN:
      OpenFile(ev);
      return 1;
    case CLOSE:
      if (ev->open) CloseFile(ev);
      ev->open = 0;
      return 1;
    case FLUSH:
      if (!ev->open) return 1;
      if (ev->fp)
        std::fflush(ev->fp);
      else
        std::printf("file '%s' is not open \n", Name(ev));
      return 1;
    case COPY: {
      // A copy records to its own file once it is reset or opened.
      event_tofile_type* copy = static_cast<event_tofile_type*>(action->data);
      if (!copy) return 0;
      copy->fp = nullptr;
      copy->open = 0;
      return 1;
    }
    case DELETE:
      CloseFile(ev);
      ev->open = 0;
      return 1;
  }
  return 0;
}
