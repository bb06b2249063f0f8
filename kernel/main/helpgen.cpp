// Builds the help folder from the program's own tables, so that the pages
// cannot drift from what the program registers:
//
//   korvale_helpgen SOURCE_HELP_DIR OUT_DIR
//
// For every command (its usage line and result type) and every object type
// (classes, actions, messages with their slots, fields with their types and
// protections) OUT_DIR/<topic>.txt holds the hand-written text of
// SOURCE_HELP_DIR/<topic>.txt followed by what the tables say. A source page
// of a topic the program does not register at start-up (an object type made
// by the start-up file, a guide) is copied as it is.
// OUT_DIR/README is SOURCE_HELP_DIR/README followed by an index of every page.
// A topic without a hand-written page still gets its page, marked as such;
// the help tests name every topic that lacks one.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/interp.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "sys/getopt.h"

namespace fs = std::filesystem;

namespace {

// The marker a hand-written page's absence leaves in the generated one.
constexpr const char* kNoText = "(No description has been written for this topic yet.)";

int probe_fd = -1;

void ReportUsage(const char* usage) {
  std::string text = usage ? usage : "";
  text += '\n';
  if (write(probe_fd, text.data(), text.size()) < 0) _exit(2);
  _exit(0);
}

// The usage text a command declares to the option parser, learnt by calling
// it with "-usage" in a child process that ends as soon as the parser is
// set up. A command that parses no options gives "".
std::string ProbeUsage(const FuncEntry& entry, const std::string& scratch) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    probe_fd = fds[1];
    initopt_probe = ReportUsage;
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, STDIN_FILENO);
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
    }
    // Anything a command without option parsing might write stays in the
    // scratch directory, and nothing waits for ever.
    if (chdir(scratch.c_str()) == 0) {
      alarm(2);
      char* words[] = {entry.name, const_cast<char*>("-usage"), nullptr};
      try {
        entry.function(2, words);
      } catch (...) {
      }
    }
    _exit(1);
  }
  close(fds[1]);
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  if (pid <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text.empty() ? "(no arguments)" : text;
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  if (!in) return "";
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The first sentence (or line) of a hand-written page, for the index.
std::string Summary(const std::string& text) {
  std::string s;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') {
      // A paragraph ends at an empty line; a line end inside it is a blank.
      if (i + 1 < text.size() && text[i + 1] == '\n') break;
      if (!s.empty()) s += ' ';
      continue;
    }
    s += c;
    // A sentence ends at a full stop before a blank or a line end.
    bool end = i + 1 >= text.size() || text[i + 1] == ' ' || text[i + 1] == '\n';
    if (c == '.' && end && s.size() > 3) break;
  }
  if (s.size() > 70) s = s.substr(0, 67) + "...";
  return s;
}

std::string FieldType(const object_type* object, const FieldList* f) {
  int kind = f->flags & FIELD_KIND_MASK;
  if (kind == FIELD_EXTENDED) return "extended";
  if (kind == FIELD_INDIRECT) {
    std::string t = "indirect";
    if (f->info.ind.path && f->info.ind.field)
      t += std::string(" (") + f->info.ind.path + " " + f->info.ind.field + ")";
    return t;
  }
  if (!object->type) return "";
  std::string key = std::string(object->type) + "." + f->name;
  FieldInfo* info = InfoHashFind(key.c_str());
  if (!info || !info->type) return "";
  std::string t = info->type;
  for (int i = 0; i < info->indirection; ++i) t += "*";
  if (info->function) t += " (function)";
  for (int d = 0; d < info->dimensions && d < 4; ++d) t.append("[").append(std::to_string(info->dimension_size[d])).append("]");
  return t;
}

std::string CommandSection(const FuncEntry& entry, const std::string& scratch) {
  std::string usage = ProbeUsage(entry, scratch);
  std::string s = "Command\n";
  if (usage.empty())
    s += "  usage:   " + std::string(entry.name) + " (its words are read by the command itself, not declared)\n";
  else if (usage == "(no arguments)")
    s += "  usage:   " + std::string(entry.name) + "\n";
  else
    s += "  usage:   " + std::string(entry.name) + " " + usage + "\n";
  s += "  result:  " + std::string(entry.type && *entry.type ? entry.type : "void") + "\n";
  const char* fn = GetFuncName(entry.function);
  if (fn && std::strcmp(fn, "???")) s += "  function: " + std::string(fn) + "\n";
  return s;
}

std::string ObjectSection(object_type* object) {
  std::ostringstream s;
  s << "Object type\n";
  s << "  datatype: " << (object->type ? object->type : "") << " (" << object->size << " bytes)\n";
  s << "  classes: ";
  for (ClassList* c = object->classes; c; c = c->next) {
    const char* cn = GetClassName(c->id);
    s << " " << (cn ? cn : "?");
  }
  s << "\n  actions: ";
  std::vector<std::string> actions;
  for (ActionList* a = object->valid_actions; a; a = a->next)
    if (a->name) actions.push_back(a->name);
  std::reverse(actions.begin(), actions.end());
  size_t col = 11;
  for (const std::string& a : actions) {
    if (col + a.size() + 1 > 78) {
      s << "\n           ";
      col = 11;
    }
    s << " " << a;
    col += a.size() + 1;
  }
  s << "\n";
  std::vector<const MsgList*> msgs;
  for (MsgList* m = object->valid_msgs; m; m = m->next) msgs.push_back(m);
  std::reverse(msgs.begin(), msgs.end());
  if (!msgs.empty()) {
    s << "\nMessages it takes (type number, name: slots)\n";
    for (const MsgList* m : msgs) {
      s << "  [" << m->type << "] " << (m->name ? m->name : "") << ":";
      for (int i = 0; i < m->nslots; ++i) s << " " << (m->slotnames[i] ? m->slotnames[i] : "");
      if (m->nslots == 0) s << " (no slots)";
      s << "\n";
    }
  }
  s << "\nFields (protection, name, type, [unit] and description)\n";
  // The element header's own fields come first and are the same for every type.
  static const char* const header_fields[] = {"name",      "index",     "object",     "flags",
                                              "nextfields", "extfields", "x",          "y",
                                              "z",         "nmsgin",    "msgin",      "msgintail",
                                              "nmsgout",   "msgout",    "msgouttail", "compositeobject",
                                              "componentof", "parent",  "child",      "next",
                                              "x0",        "y0",        "z0"};
  bool in_header = true;
  for (FieldList* f = object->fieldlist; f; f = f->next) {
    int prot = f->flags & FIELD_PROT_MASK;
    if (in_header) {
      in_header = std::any_of(std::begin(header_fields), std::end(header_fields),
                              [&](const char* h) { return !std::strcmp(h, f->name); });
      if (in_header) continue;
    }
    if (prot == FIELD_HIDDEN) continue;
    const char* label = prot == FIELD_READONLY ? "ro" : "rw";
    char line[256];
    std::snprintf(line, sizeof line, "  %-7s %-18s %-14s", label, f->name, FieldType(object, f).c_str());
    std::string l = line;
    const char* unit = object->type ? FieldUnit((std::string(object->type) + "." + f->name).c_str()) : nullptr;
    if (unit) l += std::string(" [") + unit + "]";
    if (f->description) l += std::string(" ") + f->description;
    while (!l.empty() && l.back() == ' ') l.pop_back();
    s << l << "\n";
  }
  s << "  (and, as every element, name, index, object and the position x, y, z)\n";
  if (object->description && *object->description) {
    std::string d = object->description;
    while (!d.empty() && (d.back() == '\n' || d.back() == ' ')) d.pop_back();
    s << "\nRegistered description\n  " << d << "\n";
  }
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s source-help-dir out-dir\n", argv[0]);
    return 2;
  }
  fs::path src = argv[1];
  fs::path out = argv[2];
  KOROPT_NoX = 1;
  SetSilent(3);
  {
    // The start-up announcements are of no use here.
    int saved = dup(STDOUT_FILENO);
    int devnull = open("/dev/null", O_WRONLY);
    std::fflush(stdout);
    if (devnull >= 0) dup2(devnull, STDOUT_FILENO);
    bool ok = SetupInterp("/proc/self/exe");
    if (ok) {
      SimStartup();
      LOAD_LIBRARIES();
    }
    std::fflush(stdout);
    if (saved >= 0) dup2(saved, STDOUT_FILENO);
    if (devnull >= 0) close(devnull);
    if (saved >= 0) close(saved);
    if (!ok) {
      std::fprintf(stderr, "%s: the program's tables could not be set up\n", argv[0]);
      return 1;
    }
  }

  // topic -> generated sections
  std::map<std::string, std::string> sections;
  std::map<std::string, std::string> kinds;
  char scratch_template[] = "/tmp/korvale_helpgen_XXXXXX";
  const char* scratch = mkdtemp(scratch_template);
  if (!scratch) {
    std::fprintf(stderr, "%s: cannot make a scratch directory\n", argv[0]);
    return 1;
  }
  for (int i = 0; i < NumFuncs(); ++i) {
    const FuncEntry* e = FuncTableEntry(i);
    if (!e || !e->name) continue;
    sections[e->name] += CommandSection(*e, scratch);
    kinds[e->name] += kinds[e->name].empty() ? "command" : ", command";
  }
  for (int i = 0; i < ObjectCount(); ++i) {
    object_type* o = ObjectAt(i);
    if (!o || !o->name) continue;
    std::string& sec = sections[o->name];
    if (!sec.empty()) sec += "\n";
    sec += ObjectSection(o);
    kinds[o->name] += kinds[o->name].empty() ? "object type" : ", object type";
  }

  std::error_code ec;
  fs::remove_all(scratch, ec);
  fs::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "%s: cannot make %s\n", argv[0], out.c_str());
    return 1;
  }
  // Guides: source pages of no registered topic.
  std::map<std::string, std::string> guides;
  for (const auto& entry : fs::directory_iterator(src, ec)) {
    if (entry.path().extension() != ".txt") continue;
    std::string topic = entry.path().stem().string();
    if (!sections.count(topic)) guides[topic] = ReadText(entry.path());
  }

  std::map<std::string, std::string> summaries;
  for (const auto& [topic, sec] : sections) {
    std::string hand = ReadText(src / (topic + ".txt"));
    std::string page;
    if (hand.rfind("##", 0) == 0) {
      page = hand;  // a redirect to another topic's page
    } else {
      std::string text = hand.empty() ? std::string(kNoText) + "\n" : hand;
      if (text.back() != '\n') text += '\n';
      page = topic + "  (" + kinds[topic] + ")\n\n" + text + "\n" + sec;
    }
    summaries[topic] = hand.rfind("##", 0) == 0 ? "see " + hand.substr(2, hand.find_first_of(" \t\n") - 2)
                                                : Summary(hand.empty() ? kNoText : hand);
    std::ofstream(out / (topic + ".txt")) << page;
  }
  for (const auto& [topic, text] : guides) {
    std::ofstream(out / (topic + ".txt")) << text;
    // A title line of the page's own ("kpool  (...)") is not its summary.
    bool titled = text.rfind(topic + "  (", 0) == 0;
    summaries[topic] = text.rfind("##", 0) == 0 ? "see " + text.substr(2, text.find_first_of(" \t\n") - 2)
                                                : Summary(titled ? text.substr(text.find('\n') + 1) : text);
  }

  std::ostringstream readme;
  readme << ReadText(src / "README");
  auto index = [&](const char* title, const char* kind) {
    readme << "\n" << title << "\n";
    for (const auto& [topic, k] : kinds) {
      if (k.find(kind) == std::string::npos) continue;
      char line[200];
      std::snprintf(line, sizeof line, "  %-20s %s", topic.c_str(), summaries[topic].c_str());
      readme << line << "\n";
    }
  };
  if (!guides.empty()) {
    readme << "\nOther pages\n";
    for (const auto& [topic, text] : guides) {
      char line[200];
      std::snprintf(line, sizeof line, "  %-20s %s", topic.c_str(), summaries[topic].c_str());
      readme << line << "\n";
    }
  }
  index("Commands", "command");
  index("Object types", "object type");
  std::ofstream(out / "README") << readme.str();
  return 0;
}
