// The Pix gadget: the windowless base of every drawable object in a draw
// widget. A plain pix draws a crosshair through its projected position.
#pragma once

#include <X11/Intrinsic.h>

extern WidgetClass pixObjectClass;

#define XtNpixX "pixX"
#define XtNpixY "pixY"
#define XtNpixZ "pixZ"
#define XtNpixflags "pixflags"
#ifndef XtNforeground
#define XtNforeground "foreground"
#endif

// Bits of pixflags.
enum : int {
  ZaPIX_VISIBLE_NOT = 0x1,
  ZaPIX_CLICKABLE_NOT = 0x2,
  ZaPIX_IS_SELECTED = 0x4,
  ZaPIX_IS_ICON = 0x8,
  ZaPIX_UPDATE_ALL_ON_SET = 0x10,
  ZaPIX_UPDATE_SELF_ON_SET_NOT = 0x20,
  ZaPIX_UPDATE_WITH_UNDRAW = 0x40,
  ZaPIX_UPDATE_ALL_ON_STEP = 0x80,
  ZaPIX_UPDATE_SELF_ON_STEP_NOT = 0x100,
  ZaPIX_MOVE = 0x200,
  ZaPIX_RESIZABLE_NOT = 0x400,
  ZaPIX_PIXEL_COORDS = 0x800,
  ZaPIX_PERCENT_COORDS = 0x1000,
  ZaPIX_HLT1 = 0x2000,
  ZaPIX_HLT2 = 0x4000,
  ZaPIX_HLT3 = 0x8000,
  ZaPIX_IS_FLAT = 0x10000,
  ZaPIX_PIXEL_OFFSET = 0x20000,
  ZaPIX_PERCENT_OFFSET = 0x40000,
  ZaPIX_FLUSH_NOT = 0x80000,
  ZaPIX_TRANSLATIONS_NOT = 0x100000,
};
// A change of one of these bits re-projects the gadget and redraws its draw.
constexpr int ZaPIX_CHANGE_MASK = 0x17f805;

// Runs the gadget's project operation; with redraw != 0 asks its draw for
// one full redraw.
void ZaProjectAndDrawPix(Widget pix, int redraw);
