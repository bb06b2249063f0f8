// Keyword converters: the fixed-size destination rules of every Intrinsics
// converter of the set (a short destination gets the needed size and fails;
// none supplied points at the converter's own storage).
#include "widgets/keywords.h"

#include <cstring>
#include <string>

#include "widgets/resources.h"

// Turns resource texts into ints, strings or single letters and delivers them by the Xt converter
// convention. The keyword lookup hands its result to ZaStoreConvertedInt, while the two letter
// converters store theirs themselves. A False return has two meanings: bad input, which also
// issues a warning, or a short destination, which silently reports the size needed. Storage passed
// in must outlive the call, because the result may point into it.
Boolean ZaConvertKeyword(Display* dpy, XrmValue* from, XrmValue* to, const ZaKeyword* table, int count,
                         const char* type_word, int* storage) {
  const char* text = from && from->addr ? static_cast<const char*>(from->addr) : "";
  // Copying the text first gives the lower-casing a buffer of the right length; the source itself
  // stays unchanged.
  std::string lower(text);
  ZaLowerName(lower.data(), text);
  const ZaKeyword* hit = nullptr;
  // The search stops at the first match, so of two equal words in a table the earlier one counts.
  for (int i = 0; i < count && !hit; i++)
    if (lower == table[i].word) hit = &table[i];
  if (!hit) {
    XtDisplayStringConversionWarning(dpy, text, type_word);
    return False;
  }
  return ZaStoreConvertedInt(to, hit->value, storage);
}

// With a 4-byte int, a destination of size 2 comes back with size 4 and nothing written, so the
// caller can retry with enough room.
Boolean ZaStoreConvertedInt(XrmValue* to, int value, int* storage) {
  if (to->addr) {
    if (to->size < sizeof(int)) {
      to->size = sizeof(int);
      return False;
    }
    *reinterpret_cast<int*>(to->addr) = value;
  } else {
    *storage = value;
    to->addr = reinterpret_cast<XPointer>(storage);
  }
  // Reports the bytes actually used, even if the destination offered was larger.
  to->size = sizeof(int);
  return True;
}

Boolean ZaStoreConvertedText(XrmValue* to, const char* buffer) {
  // The zero byte is counted: "left" needs 5 bytes, and a destination of 4 is refused.
  unsigned int size = static_cast<unsigned int>(std::strlen(buffer) + 1);
  if (to->addr != nullptr) {
    if (to->size < size) {
      to->size = size;
      return False;
    }
    std::memcpy(to->addr, buffer, size);
  } else {
    to->addr = const_cast<XPointer>(buffer);
  }
  to->size = size;
  return True;
}

// Only the first character matters: whatever follows it is ignored, and an empty text offers its
// zero byte to is_letter.
Boolean ZaConvertStringToLetter(Display* dpy, XrmValue* from, XrmValue* to, bool (*is_letter)(char),
                                const char* type_word, char* storage) {
  const char* text = from && from->addr ? static_cast<const char*>(from->addr) : nullptr;
  if (!text || !is_letter(text[0])) {
    // Unlike the keyword converter, a rejected text also clears the destination, so no earlier
    // address or size passes for a result.
    to->addr = nullptr;
    to->size = 0;
    XtDisplayStringConversionWarning(dpy, text ? text : "", type_word);
    return False;
  }
  if (to->addr) {
    if (to->size < 1) {
      to->size = 1;
      return False;
    }
    *to->addr = text[0];
  } else {
    *storage = text[0];
    to->addr = storage;
  }
  to->size = 1;
  return True;
}

Boolean ZaConvertLetterToString(Display* dpy, XrmValue* from, XrmValue* to, bool (*is_letter)(char),
                                char* storage) {
  // A missing source becomes the zero character and is then judged by is_letter like any other.
  char c = from && from->addr ? *from->addr : '\0';
  if (!is_letter(c)) {
    to->addr = nullptr;
    to->size = 0;
    XtDisplayStringConversionWarning(dpy, "", "XtRString");
    return False;
  }
  if (to->addr) {
    // Two bytes are needed, the letter and its terminating zero.
    if (to->size < 2) {
      to->size = 2;
      return False;
    }
    to->addr[0] = c;
    to->addr[1] = '\0';
  } else {
    storage[0] = c;
    storage[1] = '\0';
    to->addr = storage;
  }
  to->size = 2;
  return True;
}
