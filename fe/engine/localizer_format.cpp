// The localised formatter. Format strings come from the tables, so they are
// treated as data: each placeholder names an argument of a typed list, and a
// placeholder that does not match its argument prints nothing.
#include "fe/engine/localizer.h"

#include "foundation/base/bprintf.h"

#include <cmath>
#include <cstring>

namespace Uq {
namespace Localizer {

// The Setup functions rewrite this record from the table samples or the built-in ones, and the
// Format functions read it. A formatter run between a language change and SetupFormats would still
// print the old style, so SetCurrentLanguage runs the setup itself.
LanguageDetails LocalizerManager::sDetails;
// FormatDate's template: the sample with its day, month and year letters replaced by '0'. The
// offsets in sDetails point into it, so both must come from the same sample.
char LocalizerManager::sDatePattern[100];
char LocalizerManager::sTimePattern[30];
int LocalizerManager::sFormatFaults = 0;

namespace {

constexpr int kMaxPlaceholders = 10;

// Bounded appends into the caller's buffer; size counts the end.
struct Out {
    char* mBuffer;
    int mSize;
    int mLength = 0;
    // Characters that do not fit are dropped: with size 6, mLength stops at 5 and End still has
    // its byte. A size of 0 or less takes nothing.
    void Put(char c) {
        if (mLength < mSize - 1) mBuffer[mLength++] = c;
    }
    // Null appends nothing. The bound n is tested before the character is read, so text without a
    // terminator can be passed, as FormatTime does.
    void Put(const char* s, int n = -1) {
        for (int i = 0; s && (n < 0 || i < n) && s[i]; ++i) Put(s[i]);
    }
    int End() {
        if (mSize > 0) mBuffer[mLength] = 0;
        return mLength;
    }
};

// Room for the widest double with separators and nine decimals.
constexpr int kScratch = 512;

bool IsNumberSeparator(unsigned char c) { return c == '.' || c == ',' || c == ' ' || c == 0xA0; }

} // namespace

void LocalizerManager::SetCurrentLanguage(int language) {
    sCurrentLanguage = language;
    // Stored before SetupFormats, which reads it: type 2 skips the table lookups and takes the
    // built-in samples.
    sLanguageType = language == 21 ? 1 : (language == 22 ? 2 : 0);
    SetupFormats();
}

// Takes digits off the value from the highest power of ten down, then the decimals, and rounds the
// finished text. A separator goes in where the number of digits left is a multiple of group:
// 1234567 with group 3 gets one at 6 and at 3 digits left, giving 1,234,567. A group of 0 or less
// turns separators off.
int LocalizerManager::FormatNumberInternal(char* buffer, int size, char thousands, int group, char decimal,
                                           int decimals, double value) {
    Out out{buffer, size};
    // NaN would pass both digit clamps below, and converting it to int is undefined.
    if (!std::isfinite(value)) value = 0.0;
    if (value < 0) {
        out.Put('-');
        value = -value;
    }
    if (decimals < 0) decimals = 0;
    if (decimals > 9) decimals = 9;
    char s[kScratch];
    int n = 0;
    double p = 1.0;
    int digits = 1;
    while (p * 10.0 <= value && digits < 309) {
        p *= 10.0;
        ++digits;
    }
    bool first = true;
    if (value < 1.0) {
        s[n++] = '0';
    } else {
        for (int left = digits; left > 0; --left) {
            double d = std::floor(value / p);
            if (d > 9) d = 9;
            if (d < 0) d = 0;
            if (group > 0 && !first && left % group == 0) s[n++] = thousands;
            s[n++] = static_cast<char>('0' + static_cast<int>(d));
            value -= d * p;
            if (value < 0) value = 0;
            p /= 10.0;
            first = false;
        }
    }
    if (decimals > 0) {
        s[n++] = decimal;
        for (int i = 0; i < decimals; ++i) {
            value *= 10.0;
            double d = std::floor(value);
            if (d > 9) d = 9;
            s[n++] = static_cast<char>('0' + static_cast<int>(d));
            value -= d;
        }
    }
    // Round half up, carrying over nines and separators.
    if (value * 10.0 >= 5.0) {
        // Walks back from the last digit, turning nines into zeros until a digit can be raised.
        // 9999.999 with two decimals is first 9,999.99 with about 0.9 left over, and becomes
        // 0,000.00 with i at -1.
        int i = n - 1;
        for (; i >= 0; --i) {
            if (s[i] < '0' || s[i] > '9') continue;
            if (s[i] == '9') s[i] = '0';
            else {
                ++s[i];
                break;
            }
        }
        // No digit could take the carry, so a 1 goes in front: 0,000.00 becomes 10,000.00.
        if (i < 0) {
            std::memmove(s + 1, s, static_cast<size_t>(n));
            s[0] = '1';
            ++n;
        }
    }
    s[n] = 0;
    out.Put(s);
    return out.End();
}

int LocalizerManager::FormatNumber(char* buffer, int size, int value) {
    Out out{buffer, size};
    // Negating as unsigned keeps the lowest int defined: -2147483648 has no positive int, but
    // 2147483648 fits in unsigned.
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    if (value < 0) out.Put('-');
    char s[32];
    int n = 0, inGroup = 0;
    const int group = sDetails.mGroup;
    do {
        if (group > 0 && inGroup == group) {
            s[n++] = sDetails.mThousands;
            inGroup = 0;
        }
        s[n++] = static_cast<char>('0' + magnitude % 10);
        ++inGroup;
        magnitude /= 10;
    } while (magnitude);
    while (n > 0) out.Put(s[--n]);
    return out.End();
}

int LocalizerManager::FormatNumber(char* buffer, int size, double value, int decimals) {
    return FormatNumberInternal(buffer, size, sDetails.mThousands, sDetails.mGroup, sDetails.mDecimal, decimals, value);
}

int LocalizerManager::FormatCurrency(char* buffer, int size, double value) {
    Out out{buffer, size};
    const LanguageDetails& d = sDetails;
    // The sign is taken off here so that it comes before a leading symbol: -5 prints as -$5.00
    // with the built-in sample. Left in, FormatNumberInternal would put it between the symbol and
    // the digits.
    if (value < 0) {
        out.Put('-');
        value = -value;
    }
    if (d.mCurrencySymbolBefore) out.Put(d.mCurrencySymbol);
    char s[kScratch];
    FormatNumberInternal(s, kScratch, d.mCurrencyThousands, d.mCurrencyGroup, d.mCurrencyDecimal,
                         d.mCurrencyHasDecimals ? 2 : 0, value);
    out.Put(s);
    if (!d.mCurrencySymbolBefore) out.Put(d.mCurrencySymbol);
    return out.End();
}

// Writes exactly digits characters, padded with zeros and without a terminator, so it can fill a
// field inside a longer text. Higher digits and the sign are lost: in two digits, 149 is 49 and
// 2008 is 08.
void LocalizerManager::IntToString(char* buffer, int value, int digits) {
    unsigned v = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    for (int i = digits - 1; i >= 0; --i) {
        buffer[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
}

// Takes value as hundredths and writes it left-aligned, like digits after a decimal point. In one
// digit 34 gives 3 and 45 rounds up to 5; in three digits 5 gives 050.
void LocalizerManager::DecimalToString(char* buffer, int value, int digits) {
    char repr[16];
    if (value < 0) value = 0;
    int n = value < 10 ? bSNPrintf(repr, sizeof(repr), "0%d", value) : bSNPrintf(repr, sizeof(repr), "%d", value);
    for (int i = 0; i < digits; ++i) buffer[i] = i < n ? repr[i] : '0';
    // A last 9 is not rounded: the carry would reach digits before the field.
    if (digits > 0 && digits < n && repr[digits] >= '5' && buffer[digits - 1] != '9') ++buffer[digits - 1];
}

int LocalizerManager::FormatDate(char* buffer, int size, int day, int month, int year) {
    char s[sizeof(sDatePattern)];
    std::memcpy(s, sDatePattern, sizeof(s));
    const LanguageDetails& d = sDetails;
    const int length = static_cast<int>(std::strlen(s));
    // A field that the sample lacks has offset -1 and is left out. The digit count comes from the
    // sample too, so a two-letter year shows 2008 as 08.
    auto field = [&](int offset, int digits, char sep, int value) {
        if (offset < 0 || offset + digits > length) return;
        IntToString(s + offset, value, digits);
        if (sep && offset + digits < length) s[offset + digits] = sep;
    };
    field(d.mDayOffset, d.mDayDigits, d.mDaySep, day);
    field(d.mMonthOffset, d.mMonthDigits, d.mMonthSep, month);
    field(d.mYearOffset, d.mYearDigits, d.mYearSep, year);
    Out out{buffer, size};
    out.Put(s);
    return out.End();
}

int LocalizerManager::FormatTime(char* buffer, int size, int hours, int minutes, int seconds, int hundredths,
                                 int flags) {
    const LanguageDetails& d = sDetails;
    char pattern[sizeof(sTimePattern)];
    std::memcpy(pattern, sTimePattern, sizeof(pattern));
    const int length = static_cast<int>(std::strlen(pattern));
    if (flags & kTimeZeroDashes)
        for (int i = 0; i < length; ++i)
            if (pattern[i] == '-') pattern[i] = '0';
    const bool forceHours = (flags & kTimeForceHours) != 0;
    struct Field {
        int mOffset, mDigits;
        char mSep;
        int mValue;
    };
    const Field fields[3] = {{d.mHoursOffset, d.mHoursDigits, d.mHoursSep, hours},
                             {d.mMinutesOffset, d.mMinutesDigits, d.mMinutesSep, minutes},
                             {d.mSecondsOffset, d.mSecondsDigits, d.mSecondsSep, seconds}};
    // Picks the first field to show: 0 hours, 1 minutes, 2 seconds, 3 when all three are zero.
    // 0:05:03 starts at the minutes unless kTimeForceHours is set. The loop after it passes over
    // fields that the sample lacks.
    int lead = hours != 0 || forceHours ? 0 : (minutes != 0 ? 1 : (seconds != 0 ? 2 : 3));
    while (lead < 3 && fields[lead].mOffset < 0) ++lead;
    char s[sizeof(sTimePattern) + 16];
    int n = 0;
    bool leadingRemoved = false;
    if (lead == 3) {
        s[n++] = '0';
        if (d.mLeadingZero) s[n++] = '0';
        if (d.mFractionOffset >= 0 && d.mFractionDigits > 0) {
            s[n++] = d.mSecondsSep ? d.mSecondsSep : '.';
            DecimalToString(s + n, hundredths, d.mFractionDigits);
            n += d.mFractionDigits;
        }
    } else {
        // Offsets in sDetails count from the start of the whole pattern, so positions in s are
        // shifted back by start. In hh:mm:ss.ff a time led by its seconds starts at 6, and the
        // fraction at 9 lands at 3.
        const int start = fields[lead].mOffset;
        for (int i = start; i < length; ++i) s[n++] = pattern[i];
        for (int f = lead; f < 3; ++f) {
            const Field& fl = fields[f];
            if (fl.mOffset < start || fl.mOffset + fl.mDigits > length) continue;
            IntToString(s + fl.mOffset - start, fl.mValue, fl.mDigits);
            if (fl.mSep && fl.mOffset + fl.mDigits < length) s[fl.mOffset + fl.mDigits - start] = fl.mSep;
        }
        if (d.mFractionOffset >= start && d.mFractionOffset + d.mFractionDigits <= length)
            DecimalToString(s + d.mFractionOffset - start, hundredths, d.mFractionDigits);
        // A leading value wider than its field keeps its high digits (149 hours
        // in a two-digit field is 149, not 49).
        const Field& lf = fields[lead];
        char high[12];
        int highDigits = 0;
        {
            unsigned v = lf.mValue < 0 ? 0u : unsigned(lf.mValue);
            // Drops the digits that IntToString has already written. The rest is collected lowest
            // first: 12345 in a two-digit field leaves 123, held as 321 and reversed when put in
            // front.
            for (int p = 0; p < lf.mDigits; ++p) v /= 10;
            for (; v && highDigits < 10; v /= 10) high[highDigits++] = static_cast<char>('0' + v % 10);
        }
        // The strict comparison leaves a free byte, which the sign needs when it moves the text
        // right.
        if (highDigits > 0 && n + highDigits < static_cast<int>(sizeof(s))) {
            std::memmove(s + highDigits, s, static_cast<size_t>(n));
            for (int i = 0; i < highDigits; ++i) s[i] = high[highDigits - 1 - i];
            n += highDigits;
        }
        // Removes the padding zero in front, so 05:03.00 becomes 5:03.00. leadingRemoved tells the
        // sign step that a character has been saved.
        if (fields[lead].mValue < 10 && !d.mLeadingZero && !forceHours && n > 0) {
            std::memmove(s, s + 1, static_cast<size_t>(n - 1));
            --n;
            leadingRemoved = true;
        }
    }
    if (flags & (kTimeMinus | kTimePlus)) {
        const char sign = (flags & kTimeMinus) ? '-' : '+';
        std::memmove(s + 1, s, static_cast<size_t>(n));
        s[0] = sign;
        ++n;
        // The sign takes the place of a removed zero: -5:03.00 is as wide as 05:03.00. When no
        // zero was removed the last character is given up instead, unless kTimeKeepLast asks for
        // the full +12:03.00.
        if (!leadingRemoved && !(flags & kTimeKeepLast)) --n;
    }
    // Cuts three characters, a separator and two fraction digits: 12:03.00 becomes 12:03.
    if (flags & kTimeNoFraction) n = n >= 3 ? n - 3 : 0;
    Out out{buffer, size};
    out.Put(s, n);
    return out.End();
}

// The first separator in the sample is the thousands one and its index is the group size; later
// ones set the decimal character, the last winning. XXX XXX,XX gives a space, 3 and a comma. A
// sample therefore has to show a thousands separator before its decimal one.
void LocalizerManager::SetupNumberFormat() {
    LanguageDetails& d = sDetails;
    const char* sample = sLanguageType == 2 ? nullptr : SearchForString(sNumberHash);
    if (!sample || !*sample) {
        if (sLanguageType != 2) bReleasePrintf("Localizer: Invalide number format string\n");
        sample = "XXX,XXX.XX";
    }
    d.mThousands = ',';
    d.mGroup = 3;
    d.mDecimal = '.';
    bool thousandsSet = false;
    for (int i = 0; sample[i]; ++i) {
        if (!IsNumberSeparator(static_cast<unsigned char>(sample[i]))) continue;
        if (!thousandsSet) {
            d.mThousands = sample[i];
            d.mGroup = i;
            thousandsSet = true;
        } else d.mDecimal = sample[i];
    }
}

void LocalizerManager::SetupCurrencyFormat() {
    LanguageDetails& d = sDetails;
    const char* sample = sLanguageType == 2 ? nullptr : SearchForString(sCurrencyHash);
    if (!sample || !*sample) {
        if (sLanguageType != 2) bReleasePrintf("Localizer: Invalide currency format string\n");
        sample = "$XXX,XXX.XX";
    }
    d.mCurrencySymbol[0] = 0;
    d.mCurrencyThousands = '-';
    d.mCurrencyGroup = 3;
    d.mCurrencyDecimal = '-';
    d.mCurrencyHasDecimals = false;
    d.mCurrencySymbolBefore = false;
    int xs = 0, symbolLength = 0;
    bool thousandsSet = false, symbolTaken = false;
    for (int i = 0; sample[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(sample[i]);
        if (c == 'X') {
            if (xs == 0 && i > 0) {
                // The symbol field holds 9 characters and its end.
                symbolLength = i < 9 ? i : 9;
                std::memcpy(d.mCurrencySymbol, sample, static_cast<size_t>(symbolLength));
                d.mCurrencySymbol[symbolLength] = 0;
                d.mCurrencySymbolBefore = true;
                symbolTaken = true;
                // From here on this marks where the digits begin, without the cut to 9, because
                // the group size is measured from it: in $XXX,XXX.XX the comma at 4 less 1 gives
                // 3.
                symbolLength = i;
            }
            ++xs;
            continue;
        }
        if (xs == 0) continue;
        if (c == '.' || c == ',' || c == ' ') {
            if (!thousandsSet) {
                d.mCurrencyThousands = static_cast<char>(c);
                d.mCurrencyGroup = i - symbolLength;
                thousandsSet = true;
            } else {
                d.mCurrencyDecimal = static_cast<char>(c);
                d.mCurrencyHasDecimals = true;
            }
        } else if (c == 0xA0 && !symbolTaken &&
                   ((xs == 6 && !d.mCurrencyHasDecimals) || (xs == 8 && d.mCurrencyHasDecimals))) {
            // The copy starts at the no-break space itself, so the gap before a trailing symbol is
            // part of the symbol. strncpy adds no end when the source fills 9 characters, so the
            // next line writes it.
            std::strncpy(d.mCurrencySymbol, sample + i, 9);
            d.mCurrencySymbol[9] = 0;
            symbolTaken = true;
            break;
        }
    }
}

void LocalizerManager::SetupDateFormat() {
    LanguageDetails& d = sDetails;
    const char* sample = sLanguageType == 2 ? nullptr : SearchForString(sDateHash);
    if (!sample || !*sample) {
        if (sLanguageType != 2) bReleasePrintf("Localizer: Invalide date format string\n");
        sample = "dd/MM/yyyy";
    }
    // The -1 marks a field not seen yet. The loop relies on it to record a field's first position,
    // so offsets from the former language have to go first.
    d.mDayOffset = d.mMonthOffset = d.mYearOffset = -1;
    d.mDayDigits = d.mMonthDigits = d.mYearDigits = 0;
    d.mDaySep = d.mMonthSep = d.mYearSep = 0;
    int n = 0;
    for (; sample[n] && n < static_cast<int>(sizeof(sDatePattern)) - 1; ++n) {
        const char c = sample[n];
        int *offset = nullptr, *digits = nullptr;
        if (c == 'd' || c == 'D') offset = &d.mDayOffset, digits = &d.mDayDigits;
        else if (c == 'm' || c == 'M') offset = &d.mMonthOffset, digits = &d.mMonthDigits;
        else if (c == 'y' || c == 'Y') offset = &d.mYearOffset, digits = &d.mYearDigits;
        if (offset) {
            if (*offset < 0) *offset = n;
            ++*digits;
            sDatePattern[n] = '0';
        } else sDatePattern[n] = c;
    }
    sDatePattern[n] = 0;
    // Gives the character after a field, or 0 when the field is absent or ends the text. In
    // dd/MM/yyyy the day and month get '/' and the year gets 0.
    auto sepAfter = [&](int offset, int digits) { return offset >= 0 && offset + digits < n ? sample[offset + digits] : 0; };
    d.mDaySep = sepAfter(d.mDayOffset, d.mDayDigits);
    d.mMonthSep = sepAfter(d.mMonthOffset, d.mMonthDigits);
    d.mYearSep = sepAfter(d.mYearOffset, d.mYearDigits);
}

void LocalizerManager::SetupTimeFormat() {
    LanguageDetails& d = sDetails;
    const char* sample = sLanguageType == 2 ? nullptr : SearchForString(sTimeHash);
    if (!sample || !*sample) {
        if (sLanguageType != 2) bReleasePrintf("Localizer: Invalide time format string\n");
        sample = "hh:mm:ss.ff";
    }
    d.mHoursOffset = d.mMinutesOffset = d.mSecondsOffset = d.mFractionOffset = -1;
    d.mHoursDigits = d.mMinutesDigits = d.mSecondsDigits = d.mFractionDigits = 0;
    int n = 0;
    for (; sample[n] && n < static_cast<int>(sizeof(sTimePattern)) - 1; ++n) {
        const char c = sample[n];
        int *offset = nullptr, *digits = nullptr;
        // Unlike in the date sample, capitals do not count here and stay as plain text.
        // hh:mm:ss.ff gives offsets 0, 3, 6 and 9 with two digits each.
        if (c == 'h') offset = &d.mHoursOffset, digits = &d.mHoursDigits;
        else if (c == 'm') offset = &d.mMinutesOffset, digits = &d.mMinutesDigits;
        else if (c == 's') offset = &d.mSecondsOffset, digits = &d.mSecondsDigits;
        else if (c == 'f') offset = &d.mFractionOffset, digits = &d.mFractionDigits;
        if (offset) {
            if (*offset < 0) *offset = n;
            ++*digits;
            sTimePattern[n] = '-';
        } else sTimePattern[n] = c;
    }
    sTimePattern[n] = 0;
    auto sepAfter = [&](int offset, int digits) { return offset >= 0 && offset + digits < n ? sample[offset + digits] : 0; };
    d.mHoursSep = sepAfter(d.mHoursOffset, d.mHoursDigits);
    d.mMinutesSep = sepAfter(d.mMinutesOffset, d.mMinutesDigits);
    d.mSecondsSep = sepAfter(d.mSecondsOffset, d.mSecondsDigits);
}

void LocalizerManager::SetupFormats() {
    SetupNumberFormat();
    SetupTimeFormat();
    SetupCurrencyFormat();
    SetupDateFormat();
}

int LocalizerManager::FormatStringExplicit(char* buffer, int size, const char* format, const LocArg* args,
                                           int count) {
    Out out{buffer, size};
    if (!format || size <= 0) return out.End();
    bool faulted = false;
    auto fault = [&](const char* what) {
        ++sFormatFaults;
        if (!faulted) bReleasePrintf("Localizer: %s in format \"%s\"\n", what, format);
        faulted = true;
    };
    int placeholders = 0;
    for (const char* p = format; *p;) {
        if (p[0] == '{' && p[1] == '{') {
            // Both braces are printed, not one, and what follows is plain text, so {{0:d}} comes
            // out unchanged.
            out.Put("{{");
            p += 2;
            continue;
        }
        if (*p != '{') {
            out.Put(*p++);
            continue;
        }
        const char* close = std::strchr(p, '}');
        if (!close) {
            out.Put(p);
            break;
        }
        const char* colon = static_cast<const char*>(std::memchr(p, ':', static_cast<size_t>(close - p)));
        const char* body = p;
        // Moved on before the checks, so that a refused placeholder is skipped whole.
        p = close + 1;
        if (++placeholders > kMaxPlaceholders) {
            fault("more than 10 placeholders");
            continue;
        }
        // The argument number is the one digit before the colon, which limits it to 0 to 9. {:d}
        // and {0d} both fail here.
        if (!colon || colon == body + 1 || colon[-1] < '0' || colon[-1] > '9' || colon + 1 >= close) {
            fault("a placeholder without an argument number and type");
            continue;
        }
        const int number = colon[-1] - '0';
        const char type = colon[1];
        int precision = 3;
        if (const char* dot = static_cast<const char*>(std::memchr(body, '.', static_cast<size_t>(close - body))))
            if (dot + 1 < close && dot[1] >= '0' && dot[1] <= '9') precision = dot[1] - '0';
        // Letters not listed count as text, so {0:x} is refused for an int argument and prints a
        // text argument as it is.
        const LocArg::Kind wanted = (type == 'd' || type == 'h') ? LocArg::kInt
                                    : (type == 'f' || type == '$') ? LocArg::kDecimal
                                                                   : LocArg::kText;
        if (number >= count || args[number].mKind != wanted) {
            fault("a placeholder whose argument is missing or of another type");
            continue;
        }
        const LocArg& a = args[number];
        char s[kScratch];
        switch (type) {
        case 'd': FormatNumber(s, kScratch, a.mInt); out.Put(s); break;
        case 'f':
            FormatNumberInternal(s, kScratch, sDetails.mThousands, sDetails.mGroup, sDetails.mDecimal, precision,
                                 a.mDecimal);
            out.Put(s);
            break;
        case '$': FormatCurrency(s, kScratch, a.mDecimal); out.Put(s); break;
        // The argument is the hash of another string, while for '~' it is a label that is hashed
        // first. A string that is not found gives the default string, or nothing if that is
        // missing too.
        case 'h': out.Put(GetPackedString(static_cast<uint32_t>(a.mInt), true)); break;
        case '~': out.Put(a.mText ? GetPackedString(StringHash(a.mText), true) : nullptr); break;
        default: out.Put(a.mText); break;
        }
    }
    return out.End();
}

} // namespace Localizer
} // namespace Uq

namespace {
// The defaults hold before any language is set.
const bool sDefaultFormats = (Uq::Localizer::LocalizerManager::SetupFormats(), true);
} // namespace
