// Class and instance records of the Text.
#pragma once

#include "widgets/labelP.h"
#include "widgets/text.h"

struct TextClassPart {
  XtPointer extension;
};
struct TextClassRec {
  CoreClassPart core_class;
  ZaCoreClassPart zacore_class;
  LabelClassPart label_class;
  TextClassPart text_class;
};
extern TextClassRec textClassRec;

struct TextPart {
  int point;  // cursor, an index 0 .. textLength
  String initialText;
  XtCallbackList callback;
  Boolean editable;
  int textHeight;  // fixed height in pixels, 0 to fit the text
  char* textBuffer;
  int textLength;
  int bufferSize;
  int scrollOffset;  // 0 or negative: pixels scrolled up
  int lastX, lastY;
  Boolean scrollGrab;
  int contentWidth, contentHeight;
  int thumbCenter, thumbHalf;
  Boolean scrollBar;
  int cursorY;  // baseline of the cursor's line at the last redisplay
};
struct TextRec {
  CorePart core;
  ZaCorePart zacore;
  LabelPart label;
  TextPart text;
};
using TextWidget = TextRec*;
