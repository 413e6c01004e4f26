// Formatting with a text the game does not own as the format: a localised
// string, which comes from the disc's string tables. Such a text is used as a
// format only when its conversions are exactly the ones the caller passes
// arguments for; any other text (a different count, another conversion, a
// '*' width, %n) is shown as it stands, so a damaged table cannot make the
// formatter read arguments that were never passed or write memory.
#pragma once

enum class bFormatArgs {
    kOneString, // one %s
    kOneInt,    // one %d (or %i)
    kTwoInts,   // two of %d / %i
};

// Whether `format` holds exactly the conversions `args` names; %% is a literal.
// Flags (-+ #0), a width and a precision are accepted; nothing else is.
bool bFormatMatches(const char* format, bFormatArgs args);

// Writes at most size - 1 characters and a terminator into dst: the format
// filled with the arguments `args` names (s for a string, a and b for
// integers) when it matches them, else the format's own text. A null format
// writes an empty text. Returns whether the format was used as one.
bool bCheckedFormat(char* dst, int size, const char* format, bFormatArgs args, const char* s, int a = 0, int b = 0);
