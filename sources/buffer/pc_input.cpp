// The getinput and clearbuffer commands: fill the event buffers below a
// parent from a compact description of random trains or listed times, and
// empty one buffer.
//
// getinput reads its whole description first and inserts events only once
// the description is complete, so a description that ends early changes no
// buffer.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/library.h"
#include "kernel/random.h"
#include "shell/builtins.h"
#include "sources/buffer/buffer.h"
#include "sources/buffer/buffer_struct.h"
#include "sys/getopt.h"

namespace {

enum class Mode { RANDOM, MODULATED, DEFINE_ALL, DEFINE_STRENGTH, DEFINE_PATTERN };

struct ModeName {
  const char* text;
  Mode mode;
};
const ModeName kModes[] = {
    {"RANDOM", Mode::RANDOM},
    {"RANDOM MODULATED", Mode::MODULATED},
    {"DEFINE ALL", Mode::DEFINE_ALL},
    {"DEFINE STRENGTH", Mode::DEFINE_STRENGTH},
    {"DEFINE PATTERN", Mode::DEFINE_PATTERN},
};

struct Rect {
  float xmin, ymin, xmax, ymax;
  bool Holds(const Element* e) const { return xmin <= e->x && e->x <= xmax && ymin <= e->y && e->y <= ymax; }
};

// One group of a rectangle mode: the rectangle and the numbers that follow
// it (the random parameters, or times with or without amplitudes).
struct Group {
  Rect rect{};
  std::vector<float> numbers;
};

struct Triple {
  float x, y, amplitude;
};

// The words after the mode word, read one number at a time; running out is
// recorded rather than read past.
class Words {
 public:
  Words(char** words, int count) : words_(words), count_(count) {}
  bool Next(float* value) {
    if (pos_ >= count_) return false;
    *value = Atof(words_[pos_++]);
    return true;
  }
  bool NextInt(long* value) {
    if (pos_ >= count_) return false;
    *value = std::strtol(words_[pos_++], nullptr, 10);
    return true;
  }

 private:
  char** words_;
  int count_;
  int pos_ = 0;
};

bool ReadRect(Words& in, Rect* r) {
  return in.Next(&r->xmin) && in.Next(&r->ymin) && in.Next(&r->xmax) && in.Next(&r->ymax);
}

// Groups of a rectangle mode, up to the closing rectangle (negative xmin).
// `fixed` numbers follow each rectangle in the random modes; the DEFINE
// modes take times (with an amplitude each when `pairs`) up to a negative
// time.
bool ReadGroups(Words& in, int fixed, bool pairs, std::vector<Group>* groups) {
  for (;;) {
    Group g;
    if (!ReadRect(in, &g.rect)) return false;
    if (g.rect.xmin < 0.0f) return true;
    if (fixed > 0) {
      g.numbers.resize(static_cast<size_t>(fixed));
      for (float& v : g.numbers)
        if (!in.Next(&v)) return false;
    } else {
      for (;;) {
        float t;
        if (!in.Next(&t)) return false;
        if (t < 0.0f) break;
        g.numbers.push_back(t);
        if (pairs) {
          float a;
          if (!in.Next(&a)) return false;
          g.numbers.push_back(a);
        }
      }
    }
    groups->push_back(std::move(g));
  }
}

// The buffer elements below the parent, in the kernel's pre-order walk
// (blocked subtrees and inactive components left out).
std::vector<Buffer*> Candidates(Element* parent) {
  std::vector<Buffer*> out;
  int stack = PutElementStack(parent);
  while (Element* e = NextElement(TRAVERSE_SKIP_BLOCKED, ClassID("buffer"), stack)) out.push_back(static_cast<Buffer*>(e));
  FreeElementStack(stack);
  return out;
}

void Insert(Buffer* b, float time, double magnitude) {
  Event ev{time, magnitude};
  InsertEvent(b, &ev, BUFFER_WRAP);
}

// A random train into one element: each step t of its own clock in
// [tstart, tend) gets an event when probability(t) >= a uniform draw.
template <class Probability>
void RandomTrain(Buffer* b, float tstart, float tend, double magnitude, Probability probability) {
  float dt = static_cast<float>(OwnPeriod(b));
  if (!(tend > tstart)) return;
  for (float t = tstart; t < tend;) {
    float p = probability(t, dt);
    if (p >= Q_RNG()) Insert(b, t, magnitude);
    float next = t + dt;
    if (!(next > t)) {
      // A clock of period 0, or a period too small to advance t: the
      // train would never end.
      ReportWarning("getinput: the clock period of '%s' does not advance time from %g\n", Pathname(b), t);
      return;
    }
    t = next;
  }
}

void RunRandom(const std::vector<Group>& groups, Element* parent, bool modulated) {
  for (const Group& g : groups) {
    const std::vector<float>& n = g.numbers;
    for (Buffer* b : Candidates(parent)) {
      if (!g.rect.Holds(b)) continue;
      if (!modulated) {
        float rate = n[0], amplitude = n[1];
        RandomTrain(b, n[2], n[3], amplitude, [rate](float, float dt) { return rate * dt; });
      } else {
        float high = n[0], low = n[1], period = n[4], phase = n[5];
        RandomTrain(b, n[2], n[3], 1.0, [=](float t, float) {
          double arg = t * 6.2831853072 / period + phase * 2.0 * 3.1415926536 / 360.0;
          return static_cast<float>(low + (high - low) * (1.0 + std::sin(arg)) * 0.5);
        });
      }
    }
  }
}

void RunDefine(const std::vector<Group>& groups, Element* parent, bool pairs) {
  size_t stride = pairs ? 2 : 1;
  for (const Group& g : groups) {
    for (size_t i = 0; i + stride - 1 < g.numbers.size(); i += stride) {
      float t = g.numbers[i];
      double a = pairs ? g.numbers[i + 1] : 1.0;
      for (Buffer* b : Candidates(parent))
        if (g.rect.Holds(b)) Insert(b, t, a);
    }
  }
}

// DEFINE PATTERN: n triples, then times up to a negative one.
bool ReadPattern(Words& in, std::vector<Triple>* triples, std::vector<float>* times) {
  long n;
  if (!in.NextInt(&n)) return false;
  for (long i = 0; i < n; ++i) {
    Triple tr;
    if (!in.Next(&tr.x) || !in.Next(&tr.y) || !in.Next(&tr.amplitude)) return false;
    triples->push_back(tr);
  }
  for (;;) {
    float t;
    if (!in.Next(&t)) return false;
    if (t < 0.0f) return true;
    times->push_back(t);
  }
}

void RunPattern(const std::vector<Triple>& triples, const std::vector<float>& times, Element* parent) {
  if (triples.empty()) return;
  for (float t : times) {
    for (Buffer* b : Candidates(parent)) {
      for (const Triple& tr : triples) {
        if (tr.x == b->x && tr.y == b->y) {
          Insert(b, t, tr.amplitude);
          break;
        }
      }
    }
  }
}

}  // namespace

void do_get_input(int argc, char** argv) {
  initopt(argc, argv, "parent-element ...");
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
  }
  if (status != OPT_DONE) {
    printoptusage(argc, argv);
    return;
  }
  char** words = optargv;
  int nwords = optargc;
  const char* parentword = words[1];
  Element* parent = GetElement(GetPathComponent(parentword));
  if (!parent) {
    std::printf("could not find element '%s'\n", parentword);
    return;
  }
  if (!parent->child) {
    std::printf("'%s' not a parent element\n", parentword);
    return;
  }
  if (debug >= 1) std::printf("%s %s\n", words[0], parentword);

  const ModeName* mode = nullptr;
  if (nwords > 2)
    for (const ModeName& m : kModes)
      if (std::strcmp(words[2], m.text) == 0) mode = &m;
  if (!mode) {
    ReportError("Error in input specification\n");
    return;
  }
  Words in(words + 3, nwords - 3);
  bool complete = false;
  std::vector<Group> groups;
  std::vector<Triple> triples;
  std::vector<float> times;
  switch (mode->mode) {
    case Mode::RANDOM: complete = ReadGroups(in, 4, false, &groups); break;
    case Mode::MODULATED: complete = ReadGroups(in, 6, false, &groups); break;
    case Mode::DEFINE_ALL: complete = ReadGroups(in, 0, false, &groups); break;
    case Mode::DEFINE_STRENGTH: complete = ReadGroups(in, 0, true, &groups); break;
    case Mode::DEFINE_PATTERN: complete = ReadPattern(in, &triples, &times); break;
  }
  if (!complete) {
    // The description must end with its closing rectangle or time.
    ReportError("Error in input specification: '%s' ends before its closing negative value\n", mode->text);
    return;
  }
  switch (mode->mode) {
    case Mode::RANDOM: RunRandom(groups, parent, false); break;
    case Mode::MODULATED: RunRandom(groups, parent, true); break;
    case Mode::DEFINE_ALL: RunDefine(groups, parent, false); break;
    case Mode::DEFINE_STRENGTH: RunDefine(groups, parent, true); break;
    case Mode::DEFINE_PATTERN: RunPattern(triples, times, parent); break;
  }
}

void do_clear_buffer(int argc, char** argv) {
  if (!parse_plain(argc, argv, "buffer-element")) return;
  Element* element = GetElement(optargv[1]);
  if (!element) {
    InvalidPath(optargv[0], optargv[1]);
    return;
  }
  if (!CheckClass(element, ClassID("buffer"))) {
    ReportError("%s is not a buffer element\n", Pathname(element));
    return;
  }
  Buffer* b = static_cast<Buffer*>(element);
  b->current = b->start;
  b->end = b->start;
}
