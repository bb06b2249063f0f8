// String converters of the widget set's keyword types (elevation, button
// type, ...): the text lower-cased and looked up in a table of keywords.
#pragma once

#include <X11/Intrinsic.h>

struct ZaKeyword {
  const char* word;  // lower case
  int value;
};

// Converts from->addr into one int at to; an unknown word gives the
// Intrinsics' string-conversion warning with type_word and fails.
Boolean ZaConvertKeyword(Display* dpy, XrmValue* from, XrmValue* to, const ZaKeyword* table, int count,
                         const char* type_word, int* storage);

// Stores one converted int at to, or at *storage when the caller supplied
// no destination; a destination too small gets the needed size and fails.
Boolean ZaStoreConvertedInt(XrmValue* to, int value, int* storage);

// Stores a converted text (ended by its zero byte) at to, or hands out
// buffer itself, which must outlive the conversion, when the caller
// supplied no destination; a destination too small gets the needed size
// and fails.
Boolean ZaStoreConvertedText(XrmValue* to, const char* buffer);

// A one-letter resource (a draw's transform, an axis): the string's first
// letter where is_letter admits it, stored at to or at *storage; otherwise
// the string-conversion warning with type_word, and failure.
Boolean ZaConvertStringToLetter(Display* dpy, XrmValue* from, XrmValue* to, bool (*is_letter)(char),
                                const char* type_word, char* storage);

// The letter back to a string of one letter, at to or in storage (two
// bytes); a letter is_letter does not admit gives the warning and fails.
Boolean ZaConvertLetterToString(Display* dpy, XrmValue* from, XrmValue* to, bool (*is_letter)(char),
                                char* storage);
