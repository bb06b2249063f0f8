// Texts that setfield copies into the char* fields of elements. The old
// value of such a field may be a prototype's text or one that the object
// type manages itself, so a field is only ever released when the kernel put
// the text there and the field still holds it. Copies of an element share
// the text, counted, until the last holder lets it go.
#pragma once

#include <cstddef>

// Puts a fresh copy of `value` (or null) into the field at `slot`,
// releasing the text the kernel put there before.
void PutOwnedText(char** slot, const char* value);
// The record at `dst` is a byte copy of the `size` bytes at `src`: its
// fields share the texts the kernel put into the source.
void ShareOwnedTexts(const void* src, void* dst, size_t size);
// The `size` bytes at `record` are about to be freed: release what the
// kernel put there.
void ReleaseOwnedTexts(void* record, size_t size);
