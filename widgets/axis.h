// The Axis gadget: a labelled numeric axis inside a draw, from the gadget's
// position along a direction vector, with ticks and labels chosen for the
// value range and the room the line has on the screen. Its end labels can
// be dragged to rescale or shift the range.
#pragma once

#include <X11/Intrinsic.h>

extern WidgetClass axisObjectClass;

#ifndef XtNlinewidth
#define XtNlinewidth "linewidth"
#define XtNlinestyle "linestyle"
#endif
#ifndef XtNtextcolor
#define XtNtextcolor "textcolor"
#define XtNtextfont "textfont"
#endif
#define XtNaxisTextmode "axisTextmode"
#define XtNunits "units"
#define XtNunitsjustify "unitsjustify"
#ifndef XtNtitle
#define XtNtitle "title"
#endif
#define XtNunitoffset "unitoffset"
#define XtNtitleoffset "titleoffset"
#define XtNlabeloffset "labeloffset"
#define XtNrotatelabels "rotatelabels"
#define XtNticklength "ticklength"
#define XtNtickmode "tickmode"
#define XtNaxx "axx"
#define XtNaxy "axy"
#define XtNaxz "axz"
#define XtNtickx "tickx"
#define XtNticky "ticky"
#define XtNtickz "tickz"
#define XtNaxmin "axmin"
#define XtNaxmax "axmax"
#define XtNlabmin "labmin"
#define XtNlabmax "labmax"
#define XtNaxlength "axlength"
#define XtNrefreshCallback "refreshCallback"

// Two axes of one draw: the texts of `axis` that would overprint those of
// `other` (the x axis's 0 under the y axis's lowest label in a small
// graph) are left out until the axis is projected again.
void ZaAxisKeepClear(Widget axis, Widget other);

Boolean ZaCvtStringToTickmode(Display* dpy, XrmValue* args, Cardinal* num_args, XrmValue* from, XrmValue* to,
                              XtPointer* data);
Boolean ZaCvtStringToAxisTextmode(Display* dpy, XrmValue* args, Cardinal* num_args, XrmValue* from, XrmValue* to,
                                  XtPointer* data);

// A plot that follows an axis's labelled range without a graph: its xmin
// and xmax (or ymin and ymax) are set from the axis's labmin and labmax at
// once and whenever the axis reports; destroying either side unlinks them.
void AddXAxisToPlot(Widget axis, Widget plot);
void DropXAxisFromPlot(Widget axis, Widget plot);
void AddYAxisToPlot(Widget axis, Widget plot);
void DropYAxisFromPlot(Widget axis, Widget plot);
void ZaUpdatePlotX(Widget axis, XtPointer plot, XtPointer call_data);
void ZaUpdatePlotY(Widget axis, XtPointer plot, XtPointer call_data);
void ZaDeleteUpdatePlotXCallback(Widget plot, XtPointer axis, XtPointer call_data);
void ZaDeleteUpdatePlotYCallback(Widget plot, XtPointer axis, XtPointer call_data);
void ZaDeleteDeleteXCallback(Widget axis, XtPointer plot, XtPointer call_data);
void ZaDeleteDeleteYCallback(Widget axis, XtPointer plot, XtPointer call_data);
