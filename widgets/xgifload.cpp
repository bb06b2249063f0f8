// GIF decoding, median-cut quantization and conversion into X images.
#include "widgets/xgifload.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "shell/script.h"
#include "widgets/colorscale.h"
#include "widgets/zanto.h"

namespace {

// Messages sent here directly bypass the error hook; GifError falls back to it only when no hook
// is set. The text goes through %s, so a percent sign in it is printed as it stands.
void LoadMessage(const char* text) {
  std::fprintf(stderr, "xgifload: %s\n", text);
  std::fflush(stderr);
}

// giflib passes back only its own record, so the handle given to DGifOpen is recovered from
// UserData. From there GifRead picks the installed hook.
int ReadThroughHandle(GifFileType* file, GifByteType* buffer, int length) {
  return GifRead(buffer, length, static_cast<GifHandle*>(file->UserData));
}

// Lets a unique_ptr own the handle, so each early return in XGIFLoad releases the giflib record,
// the input and the hooks through GifFree.
struct HandleCloser {
  void operator()(GifHandle* h) const { GifFree(h); }
};
using HandlePtr = std::unique_ptr<GifHandle, HandleCloser>;

// ---- Median-cut quantization ----------------------------------------------

constexpr int kBins = 32;  // per axis: the top 5 bits of a component
// Bounds the box pool and the colour arrays of Quantable. ZaGifQuantize clamps its argument to
// 1-256 because build_EImage_quantable does not check.
constexpr int kMaxColours = 256;

// Flattens three bin numbers of 0-31 into 0-32767, red in the highest place: Bin(1, 2, 3) is (1 *
// 32 + 2) * 32 + 3 = 1091.
int Bin(int r, int g, int b) { return (r * kBins + g) * kBins + b; }

// A block of colour space in bin units. The links are part of the box, so it can be in only one
// list at a time, free or used, and must be unlinked before it is pushed elsewhere.
struct ColourBox {
  ColourBox* next;
  ColourBox* prev;
  int min[3], max[3];  // inclusive bin ranges of red, green, blue
  long total;          // pixels inside
};

// One array serves two phases: the box functions read histogram as counts, then MapBins overwrites
// it with colour indices. After MapBins no function that counts pixels may run on the same table.
struct Quantable {
  unsigned short red[kMaxColours], green[kMaxColours], blue[kMaxColours];
  // Pixel count of each bin, finally the index of its chosen colour (-1 empty).
  std::vector<int> histogram = std::vector<int>(kBins * kBins * kBins, 0);
  // Only the first ncolours entries of the three colour arrays are set; it stays 0 for a picture
  // without pixels.
  int ncolours = 0;
};

int HistAt(const Quantable& q, const int c[3]) { return q.histogram[static_cast<size_t>(Bin(c[0], c[1], c[2]))]; }

// Whether the plane `value` of axis `axis` holds a non-empty bin inside the
// box's ranges of the two other axes.
bool PlaneHolds(const Quantable& q, const ColourBox& box, int axis, int value) {
  // The two other axes follow cyclically, so one pair of loops serves all three: for axis 1
  // (green) they are 2 (blue) and 0 (red).
  int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
  int c[3];
  c[axis] = value;
  for (c[a1] = box.min[a1]; c[a1] <= box.max[a1]; c[a1]++)
    for (c[a2] = box.min[a2]; c[a2] <= box.max[a2]; c[a2]++)
      if (HistAt(q, c) != 0) return true;
  return false;
}

// Red first, then green within the new red range, then blue.
void Shrink(const Quantable& q, ColourBox& box) {
  // Only empty end planes are cut off, so the box keeps its pixels and total stays right.
  // Afterwards the first and last plane on each axis hold pixels, which SplitBox relies on to get
  // two non-empty halves.
  for (int axis = 0; axis < 3; axis++) {
    if (box.min[axis] >= box.max[axis]) continue;
    for (int v = box.min[axis]; v <= box.max[axis]; v++)
      if (PlaneHolds(q, box, axis, v)) {
        box.min[axis] = v;
        break;
      }
    // Raising min may have left a single plane, and that plane is known to hold pixels, so the
    // search from the top is not needed.
    if (box.min[axis] >= box.max[axis]) continue;
    for (int v = box.max[axis]; v >= box.min[axis]; v--)
      if (PlaneHolds(q, box, axis, v)) {
        box.max[axis] = v;
        break;
      }
  }
}

// A box of one bin cannot be cut further, however many pixels it holds. Ranges are inclusive, so
// min equal to max means one plane.
bool Splittable(const ColourBox& b) { return b.min[0] < b.max[0] || b.min[1] < b.max[1] || b.min[2] < b.max[2]; }

// The head is taken by reference because removing the first box has to move it. The box must be in
// the list that head starts; otherwise the wrong head would be changed.
void Unlink(ColourBox*& head, ColourBox* b) {
  if (b->prev) b->prev->next = b->next;
  else head = b->next;
  if (b->next) b->next->prev = b->prev;
  b->next = b->prev = nullptr;
}

// Overwrites both links, so a box still in another list would break that list.
void PushFront(ColourBox*& head, ColourBox* b) {
  b->prev = nullptr;
  b->next = head;
  if (head) head->prev = b;
  head = b;
}

// Cuts old in two along its longest axis near the median pixel: made takes the lower planes, old
// keeps the upper ones. old must be splittable and already shrunk, and made must hold no data
// still needed, since its ranges and total are replaced.
void SplitBox(Quantable& q, ColourBox* old, ColourBox* made) {
  int extent[3];
  for (int a = 0; a < 3; a++) extent[a] = old->max[a] - old->min[a];
  // Ties go to red before green and green before blue. With extents 4, 4, 2 the cut is along red.
  int axis = extent[0] >= extent[1] && extent[0] >= extent[2] ? 0 : extent[1] >= extent[2] ? 1 : 2;
  int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
  // Pixels per plane along the chosen axis, indexed by absolute bin number and not by offset from
  // min; hence kBins entries.
  long projection[kBins] = {};
  int c[3];
  for (c[axis] = old->min[axis]; c[axis] <= old->max[axis]; c[axis]++)
    for (c[a1] = old->min[a1]; c[a1] <= old->max[a1]; c[a1]++)
      for (c[a2] = old->min[a2]; c[a2] <= old->max[a2]; c[a2]++) projection[c[axis]] += HistAt(q, c);
  // The scan stops at the plane where the running sum reaches half the pixels. That plane goes to
  // the upper box: counts 3, 9, 4, 4 in planes 4-7 give half = 10, stop at 5, and made gets plane
  // 4 alone with 3 pixels.
  long half = old->total / 2, sum = 0;
  int i = old->min[axis];
  for (; i <= old->max[axis]; i++) {
    sum += projection[i];
    if (sum >= half) break;
  }
  // If the first plane alone reaches half, the lower box would be empty, so it is given that
  // plane. Counts 10, 0, 5, 5 in planes 4-7 stop at 4 and move to 5: made is 4-4 with 10 pixels,
  // old is 5-7 with 10.
  if (i == old->min[axis]) i++;
  // Summed again because sum includes the plane at which the scan stopped, and that plane usually
  // belongs to old.
  long below = 0;
  for (int v = old->min[axis]; v < i; v++) below += projection[v];
  // The ranges are copied before old->min changes, so made starts with the full box and differs
  // only in its upper limit on the cut axis.
  std::copy(old->min, old->min + 3, made->min);
  std::copy(old->max, old->max + 3, made->max);
  made->max[axis] = i - 1;
  made->total = below;
  old->min[axis] = i;
  old->total -= below;
  // The cut can leave empty planes at the edges of either half. In the example with planes 5-7 and
  // counts 0, 5, 5, old shrinks to 6-7.
  Shrink(q, *made);
  Shrink(q, *old);
}

// The candidate colours of one 64-level cell, nearest first.
struct Candidate {
  int colour;
  int distance;
};

std::vector<Candidate> CellCandidates(const Quantable& q, const int ref[3]) {
  // A component of 0-255 shifted right by 6 gives 0-3, so colour space falls into 4 x 4 x 4 = 64
  // cells.
  int cell[3] = {ref[0] >> 6, ref[1] >> 6, ref[2] >> 6};
  std::vector<Candidate> list;
  int bound = 99999999;
  auto comp = [&q](int j, int a) { return static_cast<int>(a == 0 ? q.red[j] : a == 1 ? q.green[j] : q.blue[j]); };
  std::vector<bool> inside(static_cast<size_t>(q.ncolours), false);
  for (int j = 0; j < q.ncolours; j++) {
    if ((comp(j, 0) >> 6) != cell[0] || (comp(j, 1) >> 6) != cell[1] || (comp(j, 2) >> 6) != cell[2]) continue;
    inside[static_cast<size_t>(j)] = true;
    // Distance 0 puts the colours lying in the cell itself at the front after sorting.
    list.push_back({j, 0});
    int s = 0;
    for (int a = 0; a < 3; a++) {
      int d = comp(j, a) - ref[a];
      if (d < 32) d = 63 - d;
      s += d * d;
    }
    bound = std::min(bound, s);
  }
  for (int j = 0; j < q.ncolours; j++) {
    if (inside[static_cast<size_t>(j)]) continue;
    int s = 0;
    for (int a = 0; a < 3; a++) {
      int v = comp(j, a);
      // Distance to the 64 levels starting at ref, zero within them. With ref 64 the span is
      // 64-127: a value of 40 is 24 away, and 140 is 13 away.
      int d = v < ref[a] ? ref[a] - v : v > ref[a] + 63 ? v - (ref[a] + 63) : 0;
      s += d * d;
    }
    if (s < bound) list.push_back({j, s});
  }
  // A stable sort keeps candidates of equal distance in table order, so the outcome does not
  // depend on the library's sort.
  std::stable_sort(list.begin(), list.end(),
                   [](const Candidate& x, const Candidate& y) { return x.distance < y.distance; });
  return list;
}

// Replaces each pixel count by the index of a chosen colour. Needs the colour arrays and ncolours
// complete, and destroys the counts, so it must be the last step of the quantization.
void MapBins(Quantable& q) {
  std::vector<std::vector<Candidate>> cells(64);
  std::vector<bool> built(64, false);
  for (int r = 0; r < kBins; r++)
    for (int g = 0; g < kBins; g++)
      for (int b = 0; b < kBins; b++) {
        int& bin = q.histogram[static_cast<size_t>(Bin(r, g, b))];
        if (bin == 0) {
          // 0 is a valid colour index, so an empty bin needs a different mark.
          bin = -1;
          continue;
        }
        // Bins are compared by their lower corner on the 0-255 scale; bin 9 stands for 72.
        int ref[3] = {8 * r, 8 * g, 8 * b};
        // Cell number 0-63 in the same nested order as Bin. Bins (9, 0, 17) give ref 72, 0, 136,
        // cell parts 1, 0, 2 and number (1 * 4 + 0) * 4 + 2 = 18.
        int cell = ((ref[0] >> 6) * 4 + (ref[1] >> 6)) * 4 + (ref[2] >> 6);
        // A list is built when the first non-empty bin of its cell turns up and is reused for the
        // others, so at most 64 lists are made instead of one for each bin.
        if (!built[static_cast<size_t>(cell)]) {
          cells[static_cast<size_t>(cell)] = CellCandidates(q, ref);
          built[static_cast<size_t>(cell)] = true;
        }
        int best = 9999999, choice = 0;
        for (const Candidate& c : cells[static_cast<size_t>(cell)]) {
          // The list is in ascending order, so once one entry's distance reaches best, those of
          // all later entries do too.
          if (c.distance >= best) break;
          int dr = ref[0] - q.red[c.colour], dg = ref[1] - q.green[c.colour], db = ref[2] - q.blue[c.colour];
          int d = dr * dr + dg * dg + db * db;
          // The strict comparison lets the earlier candidate win a tie.
          if (d < best) {
            best = d;
            choice = c.colour;
          }
        }
        bin = choice;
      }
}

// Counts the pixels in bins, splits the most populated box until max_colours boxes exist or none
// can be split, takes the middle of each box as its colour and lets MapBins assign the bins. q
// must be freshly made, as counts are added to the histogram, and max_colours must be 1-256.
void build_EImage_quantable(Quantable& q, const unsigned char* rgb, size_t npixels, int max_colours) {
  ColourBox first{};
  // Starts inverted, so that the first pixel sets both limits. The limits found this way are
  // already tight, and the first box needs no Shrink.
  first.min[0] = first.min[1] = first.min[2] = kBins;
  first.max[0] = first.max[1] = first.max[2] = -1;
  for (size_t p = 0; p < npixels; p++) {
    int c[3] = {rgb[3 * p] >> 3, rgb[3 * p + 1] >> 3, rgb[3 * p + 2] >> 3};
    q.histogram[static_cast<size_t>(Bin(c[0], c[1], c[2]))]++;
    for (int a = 0; a < 3; a++) {
      first.min[a] = std::min(first.min[a], c[a]);
      first.max[a] = std::max(first.max[a], c[a]);
    }
  }
  first.total = static_cast<long>(npixels);
  // Without pixels the ranges are still inverted and there is nothing to split; ncolours stays 0.
  if (npixels == 0) return;

  // The lists point into this vector, so it must not be resized while they are in use.
  std::vector<ColourBox> pool(static_cast<size_t>(max_colours));
  ColourBox* free_list = nullptr;
  ColourBox* used = nullptr;
  for (size_t i = pool.size(); i-- > 0;) PushFront(free_list, &pool[i]);
  ColourBox* b0 = free_list;
  // Has to come before the copy below, which overwrites the links of b0 with null and would lose
  // the rest of the free list.
  Unlink(free_list, b0);
  *b0 = first;
  PushFront(used, b0);

  while (free_list) {
    ColourBox* widest = nullptr;
    // Boxes are chosen by pixel count, not by size, so heavily used colour ranges get more table
    // entries. Among equal counts the one nearest the front, the most recently made, is split.
    for (ColourBox* b = used; b; b = b->next)
      if (Splittable(*b) && (widest == nullptr || b->total > widest->total)) widest = b;
    // Happens when the picture fills fewer bins than max_colours: each box is then a single bin,
    // and fewer colours are returned.
    if (widest == nullptr) break;
    ColourBox* made = free_list;
    Unlink(free_list, made);
    PushFront(used, made);
    SplitBox(q, widest, made);
  }

  q.ncolours = 0;
  for (ColourBox* b = used; b; b = b->next) {
    int j = q.ncolours++;
    // The middle of the box on the 0-255 scale: bins 3 to 4 give (3 + 4) * 8 / 2 = 28. The largest
    // value possible is (31 + 31) * 8 / 2 = 248, so white becomes 248, 248, 248.
    q.red[j] = static_cast<unsigned short>(((b->min[0] + b->max[0]) * 8) / 2);
    q.green[j] = static_cast<unsigned short>(((b->min[1] + b->max[1]) * 8) / 2);
    q.blue[j] = static_cast<unsigned short>(((b->min[2] + b->max[2]) * 8) / 2);
  }
  MapBins(q);
}

// ---- Colour allocation in a PseudoColor colormap ----------------------------

// Shared colours first; when the server refuses, the nearest colormap entry
// that can be shared. An entry that cannot be shared is marked for the rest
// of the picture, and once every entry is marked the colour takes the
// nearest entry as it stands.
struct ColourAllocator {
  Display* dpy;
  Colormap cmap;
  int entries;
  std::vector<XColor> table;  // read once, on the first refusal
  std::vector<bool> marked;

  unsigned long Allocate(unsigned short r, unsigned short g, unsigned short b) {
    XColor want{};
    want.red = r;
    want.green = g;
    want.blue = b;
    want.flags = DoRed | DoGreen | DoBlue;
    // The server may round the request to what the hardware can show; the pixel it returns is used
    // either way.
    if (XAllocColor(dpy, cmap, &want)) return want.pixel;
    if (entries <= 0) return 0;
    // The table is a snapshot of the colormap. Later colours of the same picture reuse it and the
    // marks without another round trip for the query.
    if (table.empty()) {
      table.resize(static_cast<size_t>(entries));
      for (int i = 0; i < entries; i++) table[static_cast<size_t>(i)].pixel = static_cast<unsigned long>(i);
      XQueryColors(dpy, cmap, table.data(), entries);
      marked.assign(static_cast<size_t>(entries), false);
    }
    auto distance = [&](const XColor& c) {
      // Compares the high bytes only. Squares of at most 255 summed over three axes fit a long
      // easily.
      long dr = (c.red >> 8) - (r >> 8), dg = (c.green >> 8) - (g >> 8), db = (c.blue >> 8) - (b >> 8);
      return dr * dr + dg * dg + db * db;
    };
    // Each pass either returns or marks one more entry, so there are at most as many passes as
    // entries.
    for (;;) {
      int pick = -1;
      for (int i = 0; i < entries; i++)
        if (!marked[static_cast<size_t>(i)] &&
            (pick < 0 || distance(table[static_cast<size_t>(i)]) < distance(table[static_cast<size_t>(pick)])))
          pick = i;
      if (pick < 0) break;
      // Asks for the exact values of an existing entry, which succeeds when the server can share
      // that cell. Another client's private read/write cell is refused and gets marked.
      XColor exact = table[static_cast<size_t>(pick)];
      exact.flags = DoRed | DoGreen | DoBlue;
      if (XAllocColor(dpy, cmap, &exact)) return exact.pixel;
      marked[static_cast<size_t>(pick)] = true;
    }
    // Here the marks are ignored. The cell is not allocated for this client, so its owner may
    // change the colour later.
    int nearest = 0;
    for (int i = 1; i < entries; i++)
      if (distance(table[static_cast<size_t>(i)]) < distance(table[static_cast<size_t>(nearest)])) nearest = i;
    return table[static_cast<size_t>(nearest)].pixel;
  }
};

// Lowest set bit and the number of bits from it to the highest set bit.
void MaskLayout(unsigned long mask, int* shift, int* width) {
  *shift = 0;
  *width = 0;
  // A zero mask would never show a set bit, and the loop below would not end.
  if (mask == 0) return;
  // For the mask 0xF800 this loop gives shift 11 and the next one width 5; for 0x07E0 they give 5
  // and 6.
  while (!(mask & 1)) {
    mask >>= 1;
    (*shift)++;
  }
  while (mask) {
    mask >>= 1;
    (*width)++;
  }
}

// Fits an 8-bit component to the width of a mask by dropping or adding low bits: 200 becomes 25 at
// width 5, and 255 becomes 1020 at width 10. Width 0 gives 0.
unsigned long Scale(unsigned int c, int width) { return width > 8 ? c << (width - 8) : c >> (8 - width); }

}  // namespace

std::vector<int> ZaGifQuantize(const unsigned char* rgb, size_t npixels, int max_colours,
                               std::vector<std::array<int, 3>>* colours) {
  Quantable q;
  // The clamp keeps at least one box for the start and no more colours than the arrays hold.
  build_EImage_quantable(q, rgb, npixels, std::clamp(max_colours, 1, kMaxColours));
  if (colours) {
    colours->clear();
    for (int j = 0; j < q.ncolours; j++) colours->push_back({q.red[j], q.green[j], q.blue[j]});
  }
  std::vector<int> index(npixels);
  // Each pixel was counted into its bin before, so the bin is not empty and holds an index into
  // the colours, not -1.
  for (size_t p = 0; p < npixels; p++)
    index[p] = q.histogram[static_cast<size_t>(Bin(rgb[3 * p] >> 3, rgb[3 * p + 1] >> 3, rgb[3 * p + 2] >> 3))];
  return index;
}

// ---- The handle --------------------------------------------------------------

GifHandle* GifSetup() {
  // calloc leaves file and all hooks null, which the other functions read as "not set".
  auto* handle = static_cast<GifHandle*>(std::calloc(1, sizeof(GifHandle)));
  if (handle == nullptr) return nullptr;
  handle->hooks = static_cast<GifHooks*>(std::calloc(1, sizeof(GifHooks)));
  if (handle->hooks == nullptr) {
    std::free(handle);
    return nullptr;
  }
  return handle;
}

// On success the record belongs to the close hook, and GifClose or GifFree closes the stream. On
// failure nothing is installed and the stream remains the caller's to close.
int GifStdIOInit(GifHandle* handle, FILE* stream, int fd) {
  auto* io = static_cast<GifStdIO*>(std::calloc(1, sizeof(GifStdIO)));
  if (io == nullptr) {
    GifInternError(handle, D_GIF_ERR_NOT_ENOUGH_MEM);
    return 0;
  }
  io->stream = stream;
  io->fd = fd;
  GifSetReadFunc(handle, GifStdRead, io);
  GifSetCloseFunc(handle, GifStdFileClose, io);
  return 1;
}

int GifStdRead(GifByteType* buffer, int length, void* stdio) {
  auto* io = static_cast<GifStdIO*>(stdio);
  if (io == nullptr || io->stream == nullptr || length <= 0) return 0;
  return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(length), io->stream));
}

// Frees the record as well, so it may run only once for each GifStdIO. fd must not be the stream's
// own descriptor, because fclose has closed that already. A failure of either close gives -1, but
// both are tried.
int GifStdFileClose(void* stdio) {
  auto* io = static_cast<GifStdIO*>(stdio);
  if (io == nullptr) return 0;
  int status = 0;
  if (io->stream && io->stream != stdin && std::fclose(io->stream) != 0) status = -1;
  if (io->fd != -1 && close(io->fd) != 0) status = -1;
  std::free(io);
  return status;
}

int GifRead(GifByteType* buffer, int length, GifHandle* handle) {
  if (handle == nullptr || handle->hooks == nullptr || handle->hooks->read == nullptr) return 0;
  return handle->hooks->read(buffer, length, handle->hooks->read_data);
}

void GifError(GifHandle* handle, const char* text) {
  if (text == nullptr) text = "";
  if (handle && handle->hooks && handle->hooks->error)
    handle->hooks->error(text, handle->hooks->error_data);
  else
    LoadMessage(text);
}

void GifInternError(GifHandle* handle, int code) {
  const char* text = GifErrorString(code);
  GifError(handle, text ? text : "Undefined error!");
}

void GifWarning(GifHandle* handle, const char* text) {
  if (handle && handle->hooks && handle->hooks->warning)
    handle->hooks->warning(text ? text : "", handle->hooks->warning_data);
}

void GifInternWarning(GifHandle* handle, int code) {
  const char* text = GifErrorString(code);
  GifWarning(handle, text ? text : "Undefined error!");
}

void GifSetReadFunc(GifHandle* handle, int (*read)(GifByteType*, int, void*), void* data) {
  handle->hooks->read = read;
  handle->hooks->read_data = data;
}

void GifSetCloseFunc(GifHandle* handle, int (*close_hook)(void*), void* data) {
  handle->hooks->close = close_hook;
  handle->hooks->close_data = data;
}

void GifSetErrorFunc(GifHandle* handle, void (*error)(const char*, void*), void* data) {
  handle->hooks->error = error;
  handle->hooks->error_data = data;
}

void GifSetWarningFunc(GifHandle* handle, void (*warning)(const char*, void*), void* data) {
  handle->hooks->warning = warning;
  handle->hooks->warning_data = data;
}

int GifClose(GifHandle* handle) {
  if (handle == nullptr || handle->hooks == nullptr || handle->hooks->close == nullptr) return 0;
  // Copied out first, because the fields are cleared before the hook runs.
  int (*close_hook)(void*) = handle->hooks->close;
  void* data = handle->hooks->close_data;
  // The hook is spent: the stream and the descriptor are closed exactly once.
  handle->hooks->close = nullptr;
  handle->hooks->close_data = nullptr;
  // GifStdIOInit gives both hooks the same record, and closing frees it. Clearing the read hook
  // makes a later GifRead return 0 instead of using freed memory.
  handle->hooks->read = nullptr;
  handle->hooks->read_data = nullptr;
  return close_hook(data);
}

// The giflib record goes first, while the handle it refers to still exists, then the input, then
// the memory. Saved images and colour maps die with the record, so nothing may point into them
// afterwards.
void GifFree(GifHandle* handle) {
  if (handle == nullptr) return;
  if (handle->file) {
    // Opened on a read hook, giflib owns no stream of its own to close.
    int error = 0;
    DGifCloseFile(handle->file, &error);
    handle->file = nullptr;
  }
  GifClose(handle);
  std::free(handle->hooks);
  std::free(handle);
}

// ---- Loading -----------------------------------------------------------------

XImage* XGIFLoad(const char* filename, Widget /*w*/, int* width, int* height) {
  HandlePtr handle(GifSetup());
  if (!handle) {
    LoadMessage("Insufficent memory to instantiate GIF image");
    return nullptr;
  }
  FILE* stream = nullptr;
  if (filename && std::strcmp(filename, "-") == 0)
    stream = stdin;
  else
    stream = SearchForNonScript(filename, "r");
  if (stream == nullptr) {
    LoadMessage("File not found");
    return nullptr;
  }
  // The stream has no owner yet if this fails, so it is closed here. From then on the handle
  // closes it on every way out.
  if (!GifStdIOInit(handle.get(), stream, -1)) {
    if (stream != stdin) std::fclose(stream);
    return nullptr;
  }
  int error = 0;
  handle->file = DGifOpen(handle.get(), ReadThroughHandle, &error);
  if (handle->file == nullptr) {
    GifInternError(handle.get(), error);
    return nullptr;
  }
  GifFileType* gif = handle->file;
  if (DGifSlurp(gif) != GIF_OK) {
    GifInternError(handle.get(), gif->Error);
    return nullptr;
  }
  // Only the first image is shown; a file with none, or one without pixel data, is refused before
  // anything is read from it.
  if (gif->ImageCount < 1 || gif->SavedImages == nullptr || gif->SavedImages[0].RasterBits == nullptr) {
    GifInternError(handle.get(), D_GIF_ERR_NO_IMAG_DSCR);
    return nullptr;
  }
  // The decoded picture is in memory, so the input can be closed early. handle->file stays valid
  // until the reset further down.
  GifClose(handle.get());

  // The picture is the logical screen, grown where the first image reaches
  // past it; the image sits at its own offset and reads its own colour map.
  const SavedImage& image = gif->SavedImages[0];
  const GifImageDesc& desc = image.ImageDesc;
  // A screen 100 wide with an image 20 wide at offset 90 gives a picture 110 wide. This also keeps
  // the copy loop below inside the buffer.
  long pic_w = std::max<long>(gif->SWidth, static_cast<long>(desc.Left) + desc.Width);
  long pic_h = std::max<long>(gif->SHeight, static_cast<long>(desc.Top) + desc.Height);
  // Set before the size check, so the caller gets the size even if the picture is then refused.
  if (width) *width = static_cast<int>(pic_w);
  if (height) *height = static_cast<int>(pic_h);
  size_t npixels = static_cast<size_t>(pic_w) * static_cast<size_t>(pic_h);
  // The limit also keeps npixels * 3 and the later conversions of width and height to int in
  // range.
  if (npixels == 0 || npixels > ZaGifMaxPixels || desc.Width <= 0 || desc.Height <= 0) {
    LoadMessage("Unable to allocate enough memory for image");
    return nullptr;
  }

  // Black and white stand in when the file has neither a local nor a global colour map.
  static const GifColorType kTwoColours[2] = {{0, 0, 0}, {255, 255, 255}};
  const GifColorType* colours = kTwoColours;
  int ncolours = 2;
  const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  if (map && map->Colors && map->ColorCount > 0) {
    colours = map->Colors;
    ncolours = map->ColorCount;
  }

  std::vector<unsigned char> rgb;
  try {
    rgb.resize(npixels * 3);
  } catch (const std::bad_alloc&) {
    LoadMessage("Unable to allocate enough memory for image");
    return nullptr;
  }
  // Outside the image: the screen's background colour when the global map
  // holds it, else black (the vector starts black).
  const ColorMapObject* global = gif->SColorMap;
  // An image that covers the whole picture overwrites each pixel anyway, so the fill is skipped
  // then.
  if (global && global->Colors && gif->SBackGroundColor >= 0 && gif->SBackGroundColor < global->ColorCount &&
      (desc.Width < pic_w || desc.Height < pic_h)) {
    const GifColorType& bg = global->Colors[gif->SBackGroundColor];
    for (size_t p = 0; p < npixels; p++) {
      rgb[3 * p] = bg.Red;
      rgb[3 * p + 1] = bg.Green;
      rgb[3 * p + 2] = bg.Blue;
    }
  }
  // giflib hands interlaced rows over in display order already.
  const size_t iw = static_cast<size_t>(desc.Width), ih = static_cast<size_t>(desc.Height);
  for (size_t y = 0; y < ih; y++) {
    unsigned char* out = &rgb[3 * ((static_cast<size_t>(desc.Top) + y) * static_cast<size_t>(pic_w) +
                                   static_cast<size_t>(desc.Left))];
    const GifByteType* in = image.RasterBits + y * iw;
    for (size_t x = 0; x < iw; x++, out += 3) {
      int index = in[x];
      // A raster byte can be up to 255 while the map may have as few as 2 entries; such pixels
      // become black instead of reading past the map.
      if (index >= ncolours) {
        out[0] = out[1] = out[2] = 0;
        continue;
      }
      out[0] = colours[index].Red;
      out[1] = colours[index].Green;
      out[2] = colours[index].Blue;
    }
  }
  // From here gif, image, desc and colours point to freed memory; only rgb and the two sizes may
  // be used.
  handle.reset();

  Display* dpy = ZkDisplay();
  if (dpy == nullptr) return nullptr;
  return ZaGifToXImage(dpy, rgb.data(), static_cast<int>(pic_w), static_cast<int>(pic_h), ZaGetUsedVisual(),
                       ZaGetUsedColormap(), ZaGetUsedDepth());
}

XImage* ZaGifToXImage(Display* dpy, const unsigned char* rgb, int width, int height, Visual* visual,
                      Colormap cmap, int depth) {
  if (dpy == nullptr || visual == nullptr || rgb == nullptr || width <= 0 || height <= 0) return nullptr;
  // PseudoColor goes through quantization and the colormap; TrueColor and DirectColor build pixels
  // from the visual's masks.
  switch (visual->c_class) {
    case StaticGray:
      LoadMessage("Support for GIF display on StaticGray visuals not implemented.");
      return nullptr;
    case GrayScale:
      LoadMessage("Support for GIF display on GrayScale visuals not implemented.");
      return nullptr;
    case StaticColor:
      LoadMessage("Support for GIF display on StaticColor visuals not implemented.");
      return nullptr;
    default:
      break;
  }
  const size_t npixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  bool pseudo = visual->c_class == PseudoColor;
  std::unique_ptr<Quantable> table;
  if (pseudo) {
    table = std::make_unique<Quantable>();
    build_EImage_quantable(*table, rgb, npixels, kMaxColours);
  }
  // Rows are padded to the unit that suits the depth: 24 gives 32, 15 or 16 gives 16, and 8 gives
  // 8. With 0 as the last argument below, Xlib works out bytes_per_line itself.
  int pad = depth > 16 ? 32 : depth > 8 ? 16 : 8;
  XImage* image = XCreateImage(dpy, visual, static_cast<unsigned int>(depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned int>(width), static_cast<unsigned int>(height), pad, 0);
  if (image == nullptr) {
    LoadMessage("Unable to create X image");
    return nullptr;
  }
  size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
  // Must come from malloc, since XDestroyImage frees the data together with the structure. The
  // size uses bytes_per_line, which includes the padding.
  image->data = static_cast<char*>(std::malloc(bytes ? bytes : 1));
  if (image->data == nullptr) {
    LoadMessage("Unable to allocate memory for image structure");
    XDestroyImage(image);
    return nullptr;
  }
  std::memset(image->data, 0, bytes);

  std::vector<unsigned long> pixel_of(kMaxColours, 0);
  int shift[3] = {}, bits[3] = {};
  if (pseudo) {
    // One allocator serves all colours of the picture, so an entry refused for one colour is not
    // tried again for the next.
    ColourAllocator alloc{dpy, cmap, visual->map_entries, {}, {}};
    for (int j = 0; j < table->ncolours; j++)
      pixel_of[static_cast<size_t>(j)] =
          alloc.Allocate(static_cast<unsigned short>(table->red[j] << 8), static_cast<unsigned short>(table->green[j] << 8),
                         static_cast<unsigned short>(table->blue[j] << 8));
  } else {
    MaskLayout(visual->red_mask, &shift[0], &bits[0]);
    MaskLayout(visual->green_mask, &shift[1], &bits[1]);
    MaskLayout(visual->blue_mask, &shift[2], &bits[2]);
  }

  const int bpp = image->bits_per_pixel;
  // Pixels of 8, 16, 24 or 32 bits are written directly as bytes, which avoids a call per pixel;
  // smaller ones share bytes and are left to XPutPixel.
  const bool whole_bytes = bpp >= 8 && bpp % 8 == 0;
  const int nbytes = bpp / 8;
  const bool msb = image->byte_order == MSBFirst;
  for (int y = 0; y < height; y++) {
    unsigned char* row = reinterpret_cast<unsigned char*>(image->data) + static_cast<size_t>(y) * image->bytes_per_line;
    const unsigned char* in = rgb + 3 * static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; x++, in += 3) {
      unsigned long pixel;
      if (pseudo) {
        int bin = table->histogram[static_cast<size_t>(Bin(in[0] >> 3, in[1] >> 3, in[2] >> 3))];
        pixel = pixel_of[static_cast<size_t>(bin < 0 ? 0 : bin)];
      } else {
        // With the mask 0xF800, a red of 200 becomes 25 and then 25 << 11 = 51200; the three parts
        // occupy separate bits and are joined.
        pixel = Scale(in[0], bits[0]) << shift[0] | Scale(in[1], bits[1]) << shift[1] |
                Scale(in[2], bits[2]) << shift[2];
      }
      if (!whole_bytes) {
        XPutPixel(image, x, y, pixel);
        continue;
      }
      unsigned char* out = row + static_cast<size_t>(x) * static_cast<size_t>(nbytes);
      for (int k = 0; k < nbytes; k++) {
        // Picks the byte of the pixel that belongs at position k. The 16-bit pixel 0x1234 is
        // stored as 34 12, or as 12 34 when the image wants the most significant byte first.
        int byte = msb ? nbytes - 1 - k : k;
        // Shifting by the full width of the type or more is undefined, so bytes beyond it are
        // written as 0.
        out[k] = static_cast<unsigned char>(byte < static_cast<int>(sizeof(unsigned long)) ? pixel >> (8 * byte) : 0);
      }
    }
  }
  return image;
}
