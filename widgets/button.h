// The Button: a push, hold or toggle button with an "on" face drawn sunken
// and an "off" face drawn raised, each a framed label.
#pragma once

#include <X11/Intrinsic.h>

extern WidgetClass buttonWidgetClass;

#define XtNonlabel "onlabel"
#define XtNofflabel "offlabel"
#define XtNonbg "onbg"
#define XtNoffbg "offbg"
#define XtNonfg "onfg"
#define XtNofffg "offfg"
#define XtNonfont "onfont"
#define XtNofffont "offfont"
#define XtNradiodata "radiodata"
#define XtNradiogroup "radiogroup"
#define XtNstate "state"
#define XtNtype "type"
#define ZaRButtonType "ZaButtonType"

enum { ZaBUTTON_PRESS = 0, ZaBUTTON_HOLD = 1, ZaBUTTON_TOGGLE = 2 };

// Maps the face that matches the state.
void MapChild(Widget button);
