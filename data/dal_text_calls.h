// What the post-race commands ask of the layers above for their texts: the
// localised formatter, which expands brace patterns ("{0:d} {1:s}") from an
// argument list that says what each argument is (so a format from the
// language files or a name from a save can never read an argument it was not
// given), and the timer's printing of a time. Installed at start-up; empty,
// both write an empty text.
#pragma once

struct DALFormatArg {
    enum Kind : unsigned char { kInt, kDecimal, kText };
    Kind mKind;
    int mInt;
    double mDecimal;
    const char* mText;
    static DALFormatArg Int(int v) { return {kInt, v, 0.0, nullptr}; }
    static DALFormatArg Decimal(double v) { return {kDecimal, 0, v, nullptr}; }
    static DALFormatArg Text(const char* v) { return {kText, 0, 0.0, v}; }
};

struct DALTextCalls {
    // At most size characters with the end; a null format writes "".
    void (*mFormat)(char* buffer, int size, const char* format, const DALFormatArg* args, int count) = nullptr;
    // A time in 1/4000 s with the timer's format flags, into at least 32 characters.
    void (*mPrintTime)(int ticks, int flags, char* out) = nullptr;
    // The localised text of a hash; null when the language files have none.
    const char* (*mLocalized)(unsigned hash) = nullptr;
};
inline constinit DALTextCalls gDALTextCalls;

namespace DALText {

inline void Format(char* buffer, int size, const char* format, const DALFormatArg* args, int count) {
    if (size <= 0) return;
    buffer[0] = '\0';
    if (gDALTextCalls.mFormat != nullptr && format != nullptr) gDALTextCalls.mFormat(buffer, size, format, args, count);
}
template <int N>
void Format(char* buffer, int size, const char* format, const DALFormatArg (&args)[N]) {
    Format(buffer, size, format, args, N);
}
inline const char* Localized(unsigned hash) {
    return gDALTextCalls.mLocalized != nullptr ? gDALTextCalls.mLocalized(hash) : nullptr;
}
inline void PrintTime(char* out, int ticks, int flags) {
    out[0] = '\0';
    if (gDALTextCalls.mPrintTime != nullptr) gDALTextCalls.mPrintTime(ticks, flags, out);
}

} // namespace DALText
