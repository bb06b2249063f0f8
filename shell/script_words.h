// Text written into script files (dumps, save files) as quoted words that
// the script reader gives back exactly as they were.
#pragma once
#include <cstdio>
#include <string>

// One line of text (begin .. end, no newline in it) as one script word.
// Inside double quotes the reader takes every character as it is, except
// that a quote right after a backslash is kept in the word and the
// backslash dropped. So each quote is written after a backslash and nothing
// in the line can end the word early, expand or run as a command. A
// backslash cannot stand right before a closing quote, and outside quotes
// it continues the line: the backslashes that end the line follow the
// quoted part as {chr 92}, which the reader joins onto the word. A long line
// goes as several adjacent quoted pieces (joined by the reader too) so that
// each stays well below the reader's token limit.
std::string ScriptLineWord(const char* begin, const char* end);

// Writes text as the continued argument words of one command whose first
// part the caller has written: each line but the last as its word, a blank
// and a backslash, a newline; the last line (the text after the last
// newline, possibly empty) as its word and a newline. Words joined by
// newlines give the text back.
void WriteScriptLineWords(FILE* f, const char* text);
