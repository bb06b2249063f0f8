// GIF pictures as X images: decoding through giflib behind a small handle
// with read, close, error and warning hooks, median-cut quantization for
// PseudoColor visuals and the conversion into the visual's pixel format.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xutil.h>
#include <gif_lib.h>

#include <array>
#include <cstdio>
#include <vector>

// The decoder's input and reports. The error hook, when set, replaces the
// message the loader prints.
struct GifHooks {
  int (*read)(GifByteType* buffer, int length, void* data);
  int (*close)(void* data);
  void* read_data;
  void* close_data;
  void (*error)(const char* text, void* data);
  void (*warning)(const char* text, void* data);
  void* error_data;
  void* warning_data;
};

// giflib's file record (null until the decoder is open) and the hooks.
struct GifHandle {
  GifFileType* file;
  GifHooks* hooks;
};

// The stream shared by the standard hooks; fd is -1 for none.
struct GifStdIO {
  FILE* stream;
  int fd;
};

// A handle with empty hooks, or nullptr when out of memory.
GifHandle* GifSetup();
// Installs the standard read and close hooks on the stream; 0 (after
// reporting "not enough memory") when out of memory.
int GifStdIOInit(GifHandle* handle, FILE* stream, int fd);
int GifStdRead(GifByteType* buffer, int length, void* stdio);
// Closes the stream (standard input stays open), then the descriptor when
// it is not -1.
int GifStdFileClose(void* stdio);
// The decoder's only way to read: the read hook; 0 without one. A short read
// is reported by the decoder itself.
int GifRead(GifByteType* buffer, int length, GifHandle* handle);
// The error hook with the text, else "xgifload: %s\n" on standard error.
// The program goes on.
void GifError(GifHandle* handle, const char* text);
// GifError with giflib's text of the code.
void GifInternError(GifHandle* handle, int code);
void GifWarning(GifHandle* handle, const char* text);
void GifInternWarning(GifHandle* handle, int code);
void GifSetReadFunc(GifHandle* handle, int (*read)(GifByteType*, int, void*), void* data);
void GifSetCloseFunc(GifHandle* handle, int (*close)(void*), void* data);
void GifSetErrorFunc(GifHandle* handle, void (*error)(const char*, void*), void* data);
void GifSetWarningFunc(GifHandle* handle, void (*warning)(const char*, void*), void* data);
// Runs the close hook once; later calls do nothing.
int GifClose(GifHandle* handle);
// Closes the input if still open, frees giflib's record, the hooks and the
// handle. nullptr is ignored.
void GifFree(GifHandle* handle);

// The picture of a GIF file found on SIMPATH ("-" reads standard input) as
// an image for the colour set-up's visual, colormap and depth; nullptr
// after a message on failure. width and height receive the picture's size
// once the file has been decoded. The caller destroys the image with
// XDestroyImage. The widget is not used.
XImage* XGIFLoad(const char* filename, Widget w, int* width, int* height);

// The conversion step of XGIFLoad for a given visual: rgb holds width x
// height pixels of red, green, blue bytes. Colours are allocated in cmap for
// PseudoColor visuals.
XImage* ZaGifToXImage(Display* dpy, const unsigned char* rgb, int width, int height, Visual* visual,
                      Colormap cmap, int depth);

// The median-cut quantization of rgb (npixels pixels) to at most
// max_colours (1-256) colours: the chosen colours in table order, and the
// index of each pixel's colour.
std::vector<int> ZaGifQuantize(const unsigned char* rgb, size_t npixels, int max_colours,
                               std::vector<std::array<int, 3>>* colours);

// Pictures above this many pixels are refused rather than allocated.
constexpr size_t ZaGifMaxPixels = size_t{1} << 26;
