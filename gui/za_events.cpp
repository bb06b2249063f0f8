// From a widget event to script code: the interface actions an event
// becomes, the commands of an element's script that run for each action
// with their placeholders filled in, drag and drop between elements, the
// callfunc command and the pointer-keyed table of the cell and tree
// displays.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui/za.h"
#include "kernel/fields.h"
#include "shell/interp.h"
#include "shell/shell.h"
#include "shell/symtab.h"
#include "sys/getopt.h"
#include "widgets/zacore.h"

namespace {

// ---- the event path's state, shared by every element --------------------------------------
int last_event_bits = 0;
long last_drag_time = 0;

// What the last drag recorded: the source, its value then, and its event.
struct DragRecord {
  std::string path;
  std::string value;
  ZaEventInfo event{};
  std::string event_ret;  // the event's text, kept with the copy
};
DragRecord drag;

std::string ValueField(Element* element) {
  if (!element || !element->object) return "";
  const char* v = FieldValue(element, element->object, "value");
  return v ? v : "";
}

void RecordDrag(Element* element, Action* action) {
  drag.path = Pathname(element);
  drag.value = ValueField(element);
  drag.event = ZaEventInfo{};
  drag.event_ret.clear();
  if (auto* info = static_cast<ZaEventInfo*>(action->data)) {
    drag.event = *info;
    if (info->ret && !info->has_item) {
      drag.event_ret = info->ret;
      drag.event.ret = drag.event_ret.data();
    }
  }
}

// ZAWASDROPPED to the drag's source, while the record names the target.
void ReportDrop(Element* target, Action* action) {
  Element* source = GetElement(drag.path.c_str());
  if (!source) return;
  struct Restore {
    Action* action;
    int type;
    void* data;
    char* name;
    std::string path;
    ~Restore() {
      action->type = type;
      action->data = data;
      action->name = name;
      drag.path = path;
    }
  } restore{action, action->type, action->data, action->name, drag.path};
  action->type = ZAWASDROPPED;
  action->data = &drag.event;
  drag.path = Pathname(target);
  CallActionFunc(source, action);
}

struct ScriptTag {
  int action;
  const char* suffix;
  char mode;
};
const ScriptTag kTags[] = {
    {B1DOWN, "d1", 'd'},      {B2DOWN, "d2", 'd'},       {B3DOWN, "d3", 'd'},
    {B1UP, "u1", 'u'},        {B2UP, "u2", 'u'},         {B3UP, "u3", 'u'},
    {B1DOUBLE, "D1", 'D'},    {B2DOUBLE, "D2", 'D'},     {B3DOUBLE, "D3", 'D'},
    {B1MOVE, "m1", 'm'},      {B2MOVE, "m2", 'm'},       {B3MOVE, "m3", 'm'},
    {B1ENTER, "e1", 'e'},     {B2ENTER, "e2", 'e'},      {B3ENTER, "e3", 'e'},
    {B1LEAVE, "l1", 'l'},     {B2LEAVE, "l2", 'l'},      {B3LEAVE, "l3", 'l'},
    {KEYPRESS, "key", 'k'},   {XUPDATE, "x", 'x'},       {ZADRAG, "drag", 'y'},
    {ZADROP, "drop", 'p'},    {ZAWASDROPPED, "wasdropped", 'w'}, {ZACOMMAND, "command", 'c'},
};

const ScriptTag* TagOf(int action) {
  for (const ScriptTag& t : kTags)
    if (t.action == action) return &t;
  return nullptr;
}

bool IsScriptFunction(const char* name) {
  ScriptValue* v = SymtabLook(GlobalSymbols, name);
  return v && v->type == ScriptValue::FUNCTION;
}

// The system shell must never see a line made from event values, so the
// shell fallback for unknown command words is off while a script runs.
struct AutoshellOff {
  int saved = Autoshell();
  AutoshellOff() { SetAutoshell(0); }
  ~AutoshellOff() { SetAutoshell(saved); }
};

bool IsRedirection(const std::string& w) { return w == "|" || w == ">" || w == ">>"; }

// Runs one command of a script. Every word reaches the command as one
// argument; only a redirection the script itself wrote is honoured, and a
// pipe only when no event value would become part of its shell line.
void RunWords(std::vector<std::string>& words, const std::vector<bool>& literal) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(words.size());
  AutoshellOff guard;
  if (IsScriptFunction(argv[0])) {
    ExecuteFunction(argc, argv.data());
    return;
  }
  int redirect_at = -1;
  for (int k = 1; k < argc - 1 && redirect_at < 0; k++)
    if (literal[static_cast<size_t>(k)] && IsRedirection(words[static_cast<size_t>(k)])) redirect_at = k;
  if (redirect_at >= 0 && words[static_cast<size_t>(redirect_at)] == "|")
    for (int k = redirect_at + 1; k < argc; k++)
      if (!literal[static_cast<size_t>(k)]) {
        std::printf("%s: event values cannot be piped to a shell command; not run\n", argv[0]);
        return;
      }
  ScriptValue r = ExecuteTypedCommand(argc, argv.data(), redirect_at);
  FreeScriptValue(&r);
}

}  // namespace

void zaCallbackFn(Widget, XtPointer client_data, XtPointer call_data) {
  auto* element = static_cast<Element*>(client_data);
  auto* info = static_cast<ZaEventInfo*>(call_data);
  if (!element || !info) return;
  int bits = info->bits;
  int button = bits & 7;
  bool b1 = button == 1, b2 = button == 2, b3 = button == 4, anyb = button != 0;
  int specific = 0, any = 0;
  auto pick = [&](int a1, int a2, int a3, int none) { return b1 ? a1 : b2 ? a2 : b3 ? a3 : none; };
  if (bits & ZaPRESS) {
    specific = pick(B1DOWN, B2DOWN, B3DOWN, 0);
    any = anyb ? ANYBDOWN : 0;
  }
  if (bits & ZaRELEASE) {
    specific = pick(B1UP, B2UP, B3UP, 0);
    any = anyb ? ANYBUP : 0;
  }
  if (bits & ZaDOUBLE) {
    specific = pick(B1DOUBLE, B2DOUBLE, B3DOUBLE, 0);
    any = anyb ? ANYBDOUBLE : 0;
  }
  if (bits & ZaMOTION) {
    specific = pick(B1MOVE, B2MOVE, B3MOVE, NOBMOVE);
    any = anyb ? ANYBMOVE : 0;
  }
  if (bits & ZaENTER) {
    if (last_event_bits == ZaDRAG && info->time == last_drag_time)
      specific = ZADROP;
    else
      specific = pick(B1ENTER, B2ENTER, B3ENTER, NOBENTER);
    any = anyb ? ANYBENTER : 0;
  }
  if (bits & ZaLEAVE) {
    specific = pick(B1LEAVE, B2LEAVE, B3LEAVE, NOBLEAVE);
    any = anyb ? ANYBLEAVE : 0;
  }
  if (bits & ZaKEY) {
    specific = KEYPRESS;
    any = 0;
  }
  if (bits & ZaFIELDS_CHANGED) {
    specific = XUPDATE;
    any = 0;
  }
  if (bits & ZaDRAG) {
    last_event_bits = bits;
    last_drag_time = info->time;
    specific = ZADRAG;
    any = 0;
  }
  if (bits & ZaDROP) {
    any = 0;
    if (last_event_bits == ZaDRAG && info->time == last_drag_time) specific = ZADROP;
  }
  // A leave between a drag and the following enter keeps the drag's record.
  if (!(bits & ZaLEAVE)) last_event_bits = bits;
  if (specific == 0 && any == 0) return;

  // A gadget that picks one of several items reports the item's index.
  std::string ret = info->has_item ? std::to_string(info->item) : info->ret ? info->ret : "";
  // Room for any float in "%f" (FLT_MAX has 39 digits before the point).
  char text[64];
  if (specific == KEYPRESS)
    std::snprintf(text, sizeof text, "%ld", info->time);
  else
    std::snprintf(text, sizeof text, "%d", bits);
  std::vector<std::string> words = {ret, text};
  // A coordinate that is not a number counts as set.
  if (!(info->x == 0.0f) || !(info->y == 0.0f) || !(info->z == 0.0f))
    for (float v : {info->x, info->y, info->z}) {
      std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
      words.push_back(text);
    }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  Action action{};
  action.data = info;
  action.argc = static_cast<int>(words.size());
  action.argv = argv.data();
  if (specific != 0) {
    action.type = specific;
    CallActionFunc(element, &action);
  }
  if (any != 0) {
    action.type = any;
    action.data = info;
    action.argc = static_cast<int>(words.size());
    action.argv = argv.data();
    CallActionFunc(element, &action);
  }
}

char* zaFindNextScript(char* text, std::vector<char*>* words, std::string* first_word) {
  words->clear();
  first_word->clear();
  if (!text) return nullptr;
  while (*text == ' ') text++;
  char* end = std::strchr(text, ';');
  char* rest = nullptr;
  if (end) {
    *end = '\0';
    rest = end + 1;
  }
  for (char* p = text;;) {
    while (*p == ' ' || *p == '\t') *p++ = '\0';
    if (!*p) break;
    words->push_back(p);
    while (*p && *p != ' ' && *p != '\t') p++;
  }
  if (words->empty()) {
    // An empty command is one empty word.
    words->push_back(text);
    return rest;
  }
  *first_word = (*words)[0];
  if (char* dot = std::strchr((*words)[0], '.')) *dot = '\0';
  return rest;
}

void zaExecuteFunction(Element* element, Action* action, const char* script, const char* value) {
  if (!element || !action) return;
  if (!script) {
    if (action->type == ZADRAG) RecordDrag(element, action);
    if (action->type == ZADROP) ReportDrop(element, action);
    return;
  }
  const ScriptTag* tag = TagOf(action->type);
  if (!tag) return;
  // What an event script prints shows at once, also when the output is a
  // pipe or a file and the shell waits for no command (and when the script
  // ends in an error).
  struct FlushAfter {
    ~FlushAfter() {
      std::fflush(stdout);
      std::fflush(stderr);
    }
  } flush_after;
  std::string path = Pathname(element);
  std::string s, S, d, D, k;
  std::vector<std::string> appended;
  switch (action->type) {
    case KEYPRESS:
      if (action->argc >= 2 && action->argv[1]) k = action->argv[1];
      break;
    case ZADRAG:
      RecordDrag(element, action);
      s = d = drag.path;
      S = D = drag.value;
      break;
    case ZADROP:
      s = drag.path;
      S = drag.value;
      d = path;
      D = ValueField(element);
      break;
    case ZAWASDROPPED:
      s = path;
      S = drag.value;
      d = drag.path;
      D = ValueField(GetElement(drag.path.c_str()));
      break;
    case ZACOMMAND:
      for (int i = 0; i < action->argc; i++) appended.push_back(action->argv[i] ? action->argv[i] : "");
      break;
  }
  std::string x = "0", y = "0", z = "0";
  if (action->argc >= 5 && std::strchr("dumpw", tag->mode)) {
    x = action->argv[2] ? action->argv[2] : "0";
    y = action->argv[3] ? action->argv[3] : "0";
    z = action->argv[4] ? action->argv[4] : "0";
  }
  std::string v = value ? value : "";

  // The script is cut in place, in a copy of its own length.
  std::vector<char> buffer(script, script + std::strlen(script) + 1);
  char* next = buffer.data();
  std::vector<char*> cut;
  std::string first;
  while (next) {
    next = zaFindNextScript(next, &cut, &first);
    if (cut.empty() || !cut[0][0]) continue;
    const char* dot = std::strchr(first.c_str(), '.');
    bool runs = false;
    if (!dot)
      runs = tag->mode == 'u' || tag->mode == 'd';
    else if (std::strlen(dot + 1) == 1)
      runs = dot[1] == tag->mode;
    else
      runs = std::strcmp(dot + 1, tag->suffix) == 0;
    if (!runs) continue;
    std::vector<std::string> words;
    std::vector<bool> literal;
    words.emplace_back(cut[0]);
    literal.push_back(true);
    for (size_t i = 1; i < cut.size(); i++) {
      const char* w = cut[i];
      size_t len = std::strlen(w);
      const std::string* with = nullptr;
      if (len > 2 && w[0] == '<' && w[len - 1] == '>') switch (w[1]) {
          case 'v': with = &v; break;
          case 'w':
          case 'n': with = &path; break;
          case 's': with = &s; break;
          case 'S': with = &S; break;
          case 'd': with = &d; break;
          case 'D': with = &D; break;
          case 'k': with = &k; break;
          case 'x': with = &x; break;
          case 'y': with = &y; break;
          case 'z': with = &z; break;
        }
      words.push_back(with ? *with : std::string(w));
      literal.push_back(with == nullptr);
    }
    for (const std::string& a : appended) {
      words.push_back(a);
      literal.push_back(false);
    }
    RunWords(words, literal);
  }
  if (action->type == ZADROP) ReportDrop(element, action);
}

void do_callfunc(int argc, char** argv) {
  initopt(argc, argv, "funcname ...");
  if (Q_getopt(argc, argv) != 0 || optargc < 2) {
    printoptusage(argc, argv);
    return;
  }
  std::vector<std::string> words(optargv + 1, optargv + optargc);
  std::vector<char*> args;
  for (std::string& w : words) args.push_back(w.data());
  args.push_back(nullptr);
  AutoshellOff guard;
  ExecuteFunction(static_cast<int>(words.size()), args.data());
}

void zaParseScriptArg(Element* element, const char* field, const char* text) {
  if (!element || !field || !text) return;
  std::string t = text;
  size_t at = t.find("<widget>");
  if (at != std::string::npos) t.replace(at, 8, Pathname(element));
  DirectSetElement(element, field, t.c_str());
}

// ---- the pointer-keyed table ------------------------------------------------------------------
static_assert(sizeof(ZaHashEntry) == 16, "an entry is two 64-bit words");

long za_hash_function(intptr_t key, const ZaHashTable* table) {
  if (!table || table->size <= 0) return 0;
  int64_t k = static_cast<int64_t>(key);
  int64_t h = ((k >> 8) | (k & 0xff)) % static_cast<int64_t>(table->size);
  if (h < 0) h += table->size;
  return static_cast<long>(h);
}

ZaHashEntry* za_hash_find(intptr_t key, ZaHashTable* table) {
  if (key == 0 || !table || table->size <= 0 || !table->slots) return nullptr;
  long i = za_hash_function(key, table);
  for (long probes = 0; probes < table->size; probes++, i = (i + 1) % table->size) {
    ZaHashEntry* slot = &table->slots[i];
    if (slot->key == 0) return nullptr;
    if (slot->key == key) return slot;
  }
  return nullptr;
}

ZaHashEntry* za_hash_enter(const ZaHashEntry* entry, ZaHashTable* table) {
  if (!entry || !table || table->size <= 0 || !table->slots) return nullptr;
  long i = za_hash_function(entry->key, table);
  for (long probes = 0; probes < table->size; probes++, i = (i + 1) % table->size) {
    ZaHashEntry* slot = &table->slots[i];
    if (slot->key == 0 || slot->key == entry->key) {
      *slot = *entry;
      return slot;
    }
  }
  return nullptr;
}
