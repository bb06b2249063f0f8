// The Gif gadget: a GIF picture inside a draw, centred on the gadget's
// projected position.
#pragma once

#include <X11/Intrinsic.h>

#include "widgets/image.h"  // the picture resources share the Image's names
#include "widgets/pix.h"

extern WidgetClass gifObjectClass;
