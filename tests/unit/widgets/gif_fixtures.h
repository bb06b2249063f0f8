// GIF files for the widget tests, written with giflib's encoder into the
// run directory. Rows are given in display order; an interlaced file gets
// them in the four-pass order (rows 0, 8, 16 ..., then 4, 12 ..., then 2, 6
// ..., then 1, 3 ...), arranged here, not by the decoder under test.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace giftest {

struct RGB {
  int r, g, b;
  bool operator==(const RGB&) const = default;
};

struct GifSpec {
  int screen_w = 0, screen_h = 0;
  std::vector<RGB> global;  // empty: no global colour map
  int background = 0;
  int left = 0, top = 0, w = 0, h = 0;
  std::vector<RGB> local;  // empty: none
  bool interlace = false;
  std::vector<uint8_t> indices;  // w x h, row by row
};

inline ColorMapObject* MakeMap(const std::vector<RGB>& colours) {
  if (colours.empty()) return nullptr;
  int size = 2;
  while (size < static_cast<int>(colours.size())) size *= 2;
  std::vector<GifColorType> c(static_cast<size_t>(size), GifColorType{0, 0, 0});
  for (size_t i = 0; i < colours.size(); i++)
    c[i] = GifColorType{static_cast<GifByteType>(colours[i].r), static_cast<GifByteType>(colours[i].g),
                        static_cast<GifByteType>(colours[i].b)};
  return GifMakeMapObject(size, c.data());
}

// The display rows of an interlaced image in the order they are stored.
inline std::vector<int> InterlaceOrder(int h) {
  std::vector<int> rows;
  const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; pass++)
    for (int y = start[pass]; y < h; y += step[pass]) rows.push_back(y);
  return rows;
}

inline bool WriteGif(const std::string& path, const GifSpec& s) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  if (gif == nullptr) return false;
  ColorMapObject* global = MakeMap(s.global);
  ColorMapObject* local = MakeMap(s.local);
  bool ok = EGifPutScreenDesc(gif, s.screen_w, s.screen_h, 8, s.background, global) == GIF_OK &&
            EGifPutImageDesc(gif, s.left, s.top, s.w, s.h, s.interlace, local) == GIF_OK;
  std::vector<int> rows;
  if (s.interlace)
    rows = InterlaceOrder(s.h);
  else
    for (int y = 0; y < s.h; y++) rows.push_back(y);
  for (int y : rows) {
    if (!ok) break;
    std::vector<GifPixelType> line(s.indices.begin() + y * s.w, s.indices.begin() + (y + 1) * s.w);
    ok = EGifPutLine(gif, line.data(), s.w) == GIF_OK;
  }
  GifFreeMapObject(global);
  GifFreeMapObject(local);
  return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

inline std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The encoder refuses an image without any colour map, so a file without a
// global one is made by cutting the map out of a written file: the flag
// bit of the screen descriptor's packed byte and the 3 x 2^(n+1) bytes
// after the 13-byte header. The LZW data does not depend on the map.
inline bool StripGlobalMap(const std::string& path) {
  std::vector<unsigned char> b = ReadBytes(path);
  if (b.size() < 13 || !(b[10] & 0x80)) return false;
  size_t map_bytes = 3u * (1u << ((b[10] & 7) + 1));
  b[10] = static_cast<unsigned char>(b[10] & 0x70);
  b.erase(b.begin() + 13, b.begin() + 13 + static_cast<long>(map_bytes));
  WriteBytes(path, b);
  return true;
}

// Cuts a global map of 2^(n+1) entries down to its first half, so that the
// upper indices written into the raster lie beyond the map.
inline bool HalveGlobalMap(const std::string& path) {
  std::vector<unsigned char> b = ReadBytes(path);
  if (b.size() < 13 || !(b[10] & 0x80) || (b[10] & 7) == 0) return false;
  size_t entries = 1u << ((b[10] & 7) + 1);
  b[10] = static_cast<unsigned char>((b[10] & 0xf8) | ((b[10] & 7) - 1));
  b.erase(b.begin() + 13 + static_cast<long>(3 * entries / 2), b.begin() + 13 + static_cast<long>(3 * entries));
  WriteBytes(path, b);
  return true;
}

}  // namespace giftest
