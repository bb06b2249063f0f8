// The text object: one arbitrarily long multi-line text kept in an element,
// loaded from action words (so that a dump can rebuild it) and written into
// dump and save files as a call of its LOAD action.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kinetics/kin/kin.h"
#include "kinetics/kin/kin_struct.h"
#include "kernel/library.h"
#include "shell/debug.h"
#include "shell/script_words.h"

namespace {

constexpr int kInitialBuffer = 1000;

// Loads words w1 .. wk as the text w1 \n w2 ... wk; the buffer only grows.
void text_load_str(text_type* t, int count, char** words) {
  size_t needed = 0;
  for (int i = 0; i < count; ++i) needed += std::strlen(words[i]) + 1;
  if (static_cast<size_t>(t->len) < needed || !t->str) {
    char* grown = static_cast<char*>(std::realloc(t->str, needed));
    if (!grown) {
      ErrorMessage("text", "out of memory for the text", t);
      return;
    }
    t->str = grown;
    t->len = static_cast<int>(needed);
  }
  char* out = t->str;
  for (int i = 0; i < count; ++i) {
    size_t n = std::strlen(words[i]);
    std::memcpy(out, words[i], n);
    out += n;
    if (i + 1 < count) *out++ = '\n';
  }
  *out = '\0';
}

// The text as one call of the element's LOAD with a word per line; the
// words are quoted so that LOAD gets every line back exactly, and nothing
// in the text can end a word early or run as a command.
void text_dump(text_type* t, FILE* f) {
  if (!f) return;
  std::fprintf(f, "call %s LOAD \\\n", Pathname(t));
  WriteScriptLineWords(f, t->str ? t->str : "");
}

// The xtext element a TO_XTEXT or FROM_XTEXT names: nullptr for a path that
// names nothing (passed over silently) and, after a report, for an element
// of another type, whose first field is no text editor.
Element* XtextNamed(text_type* t, const char* path) {
  Element* e = path ? GetElement(path) : nullptr;
  if (!e) return nullptr;
  if (!ElementIsA(e, "xtext")) {
    ReportError("text '%s': '%s' is not an xtext element\n", Pathname(t), path);
    return nullptr;
  }
  return e;
}

// The editor belongs to the interface's widget-element library, above this
// one: it offers its routines through the kit's hooks.
void ToXtext(text_type* t, const char* path) {
  Element* e = XtextNamed(t, path);
  auto show = GetTextWidgetHooks().show;
  if (e && show) show(e, t->str ? t->str : "");
}

void FromXtext(text_type* t, const char* path) {
  Element* e = XtextNamed(t, path);
  auto current = GetTextWidgetHooks().current;
  const char* text = e && current ? current(e) : nullptr;
  if (!text) return;
  size_t needed = std::strlen(text) + 1;
  if (static_cast<size_t>(t->len) < needed || !t->str) {
    char* grown = static_cast<char*>(std::realloc(t->str, needed));
    if (!grown) {
      ErrorMessage("text", "out of memory for the text", t);
      return;
    }
    t->str = grown;
    t->len = static_cast<int>(needed);
  }
  std::memcpy(t->str, text, needed);
}

}  // namespace

int TextFunc(Element* element, Action* action) {
  text_type* t = static_cast<text_type*>(element);
  if (debug > 1) ActionHeader("Reaction", element, action);
  switch (action->type) {
    case CREATE:
      t->str = static_cast<char*>(std::calloc(kInitialBuffer, 1));
      t->len = t->str ? kInitialBuffer : 0;
      return 1;
    case COPY: {
      // The copy owns a buffer of its own; 1 lets the copy go ahead.
      text_type* c = static_cast<text_type*>(action->data);
      if (!c) return 1;
      // Room for the whole text even when the source's buffer size was set
      // below it by other means than SET.
      size_t size = t->len > 0 ? static_cast<size_t>(t->len) : 1;
      if (t->str) size = std::max(size, std::strlen(t->str) + 1);
      c->str = static_cast<char*>(std::calloc(size, 1));
      c->len = c->str ? static_cast<int>(size) : 0;
      if (c->str && t->str) std::memcpy(c->str, t->str, std::strlen(t->str) + 1);
      return 1;
    }
    case DELETE:
      std::free(t->str);
      t->str = nullptr;
      t->len = 0;
      return 0;
    case SET:
      if (action->argc == 2 && action->argv && std::strcmp(action->argv[0], "str") == 0) {
        text_load_str(t, 1, action->argv + 1);
        return 1;
      }
      return 0;
    case LOAD:
      if (action->argc > 0 && action->argv) text_load_str(t, action->argc, action->argv);
      return 1;
    case SAVE: {
      if (action->argc != 1 || !action->argv || !t->str || !t->str[0]) return 0;
      FILE* f = std::fopen(action->argv[0], "a");
      if (!f) return 0;
      text_dump(t, f);
      std::fclose(f);
      return 0;
    }
    case DUMP:
      if (action->argc == 1 && action->argv && std::strcmp(action->argv[0], "post") == 0)
        text_dump(t, static_cast<FILE*>(action->data));
      return 0;
    case TO_XTEXT:
      if (action->argc == 1 && action->argv) ToXtext(t, action->argv[0]);
      return 0;
    case FROM_XTEXT:
      if (action->argc == 1 && action->argv) FromXtext(t, action->argv[0]);
      return 0;
    default:
      return 0;
  }
}
