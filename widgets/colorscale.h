// The one colormap, visual and depth of the widget set, the 64-entry colour
// scale that the cell, var, view and tree displays index 0-63, scale files,
// and the ZaPixel resource type (a scale index or an X colour name).
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xutil.h>

void ZaInitColorscale();
int ZaColorSupported();
// Loads a scale file found on SIMPATH; quiet != 0 keeps a missing file silent.
void ZaMakeCmap(const char* filename, int quiet);
int ZaHaveCreatedKorvaleCmap();
Colormap ZaGetUsedColormap();
Visual* ZaGetUsedVisual();
int ZaGetUsedDepth();
Pixel* ZaColorscale();
int ZaNcolors();
// 0 for a null widget or a failed conversion.
Pixel ZaGetPixelFromString(Widget w, const char* text);
Boolean ZaCvtStringToPixel(Display* dpy, XrmValue* args, Cardinal* num_args, XrmValue* from, XrmValue* to,
                           XtPointer* converter_data);
// A visual of the template's depth and class (nothing else is compared);
// the caller frees it with XFree. nullptr when none matches.
XVisualInfo* ZaGetVisual(XVisualInfo* templ);
int ZaCreatePrivateColormap(Colormap* cmap, XVisualInfo** vinfo, int depth);

// Whether loads allocate shared read-only colours (else they store into the
// 64 cells owned since set-up).
int ZaReadOnlyVisual();

// The screen queries the set-up relies on. The virtual server refuses depths
// 1 and 4 and single-cell screens, so tests put their own answers here;
// nullptr restores the server's.
struct ZaScreenQueries {
  int (*cells)(Display* dpy, int screen);
  // An array the caller frees with XFree, as XListDepths gives it.
  int* (*depths)(Display* dpy, int screen, int* count);
  int (*default_depth)(Display* dpy, int screen);
};
void ZaSetScreenQueries(const ZaScreenQueries* queries);
