// The formatter: one pass over the format, each conversion built into a local
// buffer and stored with its sign or prefix and padding.
#include "foundation/base/bprintf.h"

#include "foundation/base/ticker.h"
#include "platform/os_report.h"
#include "platform/os_types.h"

#include <climits>
#include <cstring>

// Expands printf-style formats into memory or, in terminal mode, through a small put buffer to a
// user callback. The public wrappers describe the destination in a bOutputInfo and call _bOutput,
// which parses one conversion at a time, fetches its argument and picks a formatter. Number
// formatters build their digits in a local buffer and leave prefix and padding to Emit, while
// _stuff_char and _stuff_str keep to the capacity. The locale, the terminal channel, the put
// buffer and the timing totals are globals shared by the calls.
float bVSPrintfTime = 0.0f;
int bVSPrintfCount = 0;
bPrintfLocale g_locale = {'.', ',', 3};
bool EnableReleasePrintf = false;
char bBufferedTerminalChannel = 0;

namespace {

// Precision is cut here so that every conversion fits its buffer, whatever a
// format read from data asks for.
constexpr int kMaxPrecision = 512;
// Integer or fraction digits, one separator per digit at worst, 309 integer
// digits of the largest double, its separators, the point and a carry digit.
constexpr int kConvBuffer = 2 * kMaxPrecision + 2 * 310 + 16;

enum Flags : unsigned {
    kLeft = 1,
    kPlus = 2,
    kSpace = 4,
    kAlternate = 8,
    kZero = 16,
    kGroup = 32,
};

// Tells how an integer argument is fetched. A lone 'l' has no entry, because it leaves the default
// of 32 bits.
enum class Size { kDefault, kShort, kLong64 };

struct Conversion {
    unsigned mFlags = 0;
    int mWidth = 0;
    // Set for a width from '*' even when that is 0; FormatVector needs to tell this from no width
    // at all.
    bool mWidthGiven = false;
    int mPrecision = -1; // -1: none
};

struct Out {
    bOutputInfo* mInfo;
    int mCount = 0;

    // One place is held back for the terminator: a capacity of 10 is full at 9 characters. A
    // terminal has no limit.
    bool Full() const { return !mInfo->mTerminal && mCount >= mInfo->mCapacity - 1; }
};

// Stores one character: in terminal mode it is put and counted; otherwise it is
// stored only while it fits, and a character that does not fit is not counted.
void _stuff_char(Out& out, char c) {
    bOutputInfo* info = out.mInfo;
    if (info->mTerminal) {
        bBufferedPutChar(c);
        ++out.mCount;
        return;
    }
    if (out.mCount >= info->mCapacity - 1) return;
    // With no destination the character is still counted below, within the capacity.
    if (info->mDest) *info->mDest++ = c;
    ++out.mCount;
}

// Stores as much of s as fits, in one copy. With a capacity of 10 and 6 characters stored, 3 more
// are taken and the rest is dropped without being counted.
void _stuff_str(Out& out, const char* s, int length) {
    bOutputInfo* info = out.mInfo;
    if (info->mTerminal) {
        // Goes one character at a time because the put buffer may fill and flush in the middle of
        // the string.
        for (int i = 0; i < length; ++i) _stuff_char(out, s[i]);
        return;
    }
    int room = info->mCapacity - out.mCount - 1;
    int n = length < room ? length : room;
    if (n <= 0) return;
    if (info->mDest) {
        std::memcpy(info->mDest, s, static_cast<size_t>(n));
        info->mDest += n;
    }
    out.mCount += n;
}

// A zero or negative n stores nothing, so callers need not check their padding. The test for a
// full buffer ends a huge width early.
void StuffRepeat(Out& out, char c, int n) {
    for (; n > 0 && !out.Full(); --n) _stuff_char(out, c);
}

// Stores prefix and body padded to the width: spaces before the sign, zeros
// between sign and digits with '0', spaces after with '-'.
void Emit(Out& out, const Conversion& conv, const char* prefix, int prefixLen, const char* body, int bodyLen) {
    // For -42 in width 6 the padding is 6 - 1 - 2 = 3: "   -42", with '0' "-00042", with '-' "-42
    // ". It is negative when the text is wider than the width, which then adds nothing and cuts
    // nothing.
    int pad = conv.mWidth - prefixLen - bodyLen;
    bool left = conv.mFlags & kLeft;
    // '-' overrides '0', since zeros after the digits would change the number.
    bool zero = (conv.mFlags & kZero) && !left;
    if (!left && !zero) StuffRepeat(out, ' ', pad);
    _stuff_str(out, prefix, prefixLen);
    if (zero) StuffRepeat(out, '0', pad);
    _stuff_str(out, body, bodyLen);
    if (left) StuffRepeat(out, ' ', pad);
}

// Writes at most one character and returns how many. A minus comes before the flags, and '+' wins
// over a space.
int SignPrefix(const Conversion& conv, bool negative, char* prefix) {
    if (negative) prefix[0] = '-';
    else if (conv.mFlags & kPlus) prefix[0] = '+';
    else if (conv.mFlags & kSpace) prefix[0] = ' ';
    else return 0;
    return 1;
}

// The size check also protects the callers, which take a digit count modulo the group size.
bool Grouping(const Conversion& conv) { return (conv.mFlags & kGroup) && g_locale.mGroupSize > 0; }

// Adds one to the last digit of buf[0..len), carrying through '9's and over
// points and separators; a carry out of the first digit adds a leading '1'.
int RoundUp(char* buf, int len) {
    // "9.99" turns into "0.00" while the carry passes the point, then gets its leading digit and
    // returns as "10.00" with length 5. The buffer must have a byte to spare for this.
    for (int i = len - 1; i >= 0; --i) {
        if (buf[i] < '0' || buf[i] > '9') continue;
        if (buf[i] != '9') {
            ++buf[i];
            return len;
        }
        buf[i] = '0';
    }
    std::memmove(buf + 1, buf, static_cast<size_t>(len));
    buf[0] = '1';
    return len + 1;
}

// Takes args by reference so that _bOutput's list moves on past the argument, and conv by value
// because a precision changes its flags here.
void FormatInteger(Out& out, Conversion conv, char type, Size size, va_list& args) {
    const bool isSigned = type == 'd' || type == 'i';
    u64 value;
    s64 extended; // the argument sign-extended from its width
    if (size == Size::kLong64) {
        value = isSigned ? static_cast<u64>(va_arg(args, long long)) : va_arg(args, unsigned long long);
        extended = static_cast<s64>(value);
    } else if (size == Size::kShort) {
        // A short arrives promoted to int, so only its low 16 bits count: 70000 prints as 4464.
        unsigned raw = static_cast<unsigned>(va_arg(args, int)) & 0xFFFFu;
        extended = static_cast<s16>(raw);
        value = isSigned ? static_cast<u64>(extended) : raw;
    } else {
        unsigned raw = va_arg(args, unsigned);
        extended = static_cast<s32>(raw);
        value = isSigned ? static_cast<u64>(extended) : raw;
    }
    bool negative = false;
    if (isSigned && static_cast<s64>(value) < 0) {
        negative = true;
        // Unsigned subtraction gives the magnitude even of the lowest 64-bit value, whose negation
        // does not fit a signed type.
        value = 0 - value;
    }

    int base = 10;
    if (type == 'o') base = 8;
    else if (type == 'x' || type == 'X') base = 16;
    else if (type == 'b') base = 2;
    const char* digitSet = (type == 'x') ? "0123456789abcdef" : "0123456789ABCDEF";

    // A negative value that fits in w hexadecimal digits prints in exactly w.
    if (base == 16 && conv.mWidth > 0 && conv.mWidth < 16) { // 16 digits already show all 64 bits
        int bits = 4 * conv.mWidth;
        // -1 at width 4 gives -1 >> 16 = -1, so the value is masked to FFFF. -70000 gives -2, does
        // not fit, and keeps all eight digits.
        if ((extended >> bits) == -1) value &= (u64(1) << bits) - 1;
    }

    // Taken before the digit loop divides value down to zero; the 0x prefix below depends on it.
    const bool nonZero = value != 0;
    // At least one digit, so zero prints as "0". Only an explicit precision of 0 makes zero print
    // no digits.
    int precision = 1;
    if (conv.mPrecision >= 0) {
        precision = conv.mPrecision;
        // A precision cancels zero padding: 7 with "%05.3d" is "  007".
        conv.mFlags &= ~kZero;
    }
    const bool group = Grouping(conv);

    char buf[kConvBuffer];
    int pos = kConvBuffer;
    int digits = 0;
    // Digits are written backwards from the buffer's end. With groups of three, 1234567 gets its
    // separators before the 4th and 7th digit from the right: "1,234,567".
    while (precision > 0 || value != 0) {
        if (group && digits > 0 && digits % g_locale.mGroupSize == 0) buf[--pos] = g_locale.mGroupSeparator;
        buf[--pos] = digitSet[value % static_cast<u64>(base)];
        value /= static_cast<u64>(base);
        ++digits;
        --precision;
    }
    // '#' guarantees a leading octal zero without doubling one: 8 becomes "010". It also supplies
    // the digit when a precision of 0 left none.
    if (type == 'o' && (conv.mFlags & kAlternate) && (pos == kConvBuffer || buf[pos] != '0')) buf[--pos] = '0';

    char prefix[2];
    int prefixLen = 0;
    if (isSigned) {
        // '+' and space act on signed conversions only.
        prefixLen = SignPrefix(conv, negative, prefix);
    } else if ((conv.mFlags & kAlternate) && nonZero && (type == 'x' || type == 'X')) {
        prefix[0] = '0';
        prefix[1] = (type == 'x') ? 'x' : 'X';
        prefixLen = 2;
    }
    Emit(out, conv, prefix, prefixLen, buf + pos, kConvBuffer - pos);
}

// Builds fixed or exponent notation of a non-negative finite value into buf.
int BuildFloat(char* buf, double v, const Conversion& conv, char type) {
    // Every type but 'f' takes exponent form here, 'g' and 'G' included.
    const bool exponentForm = type != 'f';
    const bool group = Grouping(conv) && !exponentForm;
    const char point = (conv.mFlags & kGroup) ? g_locale.mDecimalPoint : '.';
    int exponent = 0;
    // Zero must skip the scaling, because multiplying it by ten would never reach 1.0. Other
    // values end in 1 to 10: 1234 becomes 1.234 with exponent 3.
    if (exponentForm && v != 0.0) {
        while (v >= 10.0) {
            v /= 10.0;
            ++exponent;
        }
        while (v < 1.0) {
            v *= 10.0;
            --exponent;
        }
    }

    // The integer digits, from the largest power of ten not above the value.
    double power = 1.0;
    int intDigits = 1;
    // For 1234.5 this stops at power 1000 with four integer digits. A value below 1 keeps the
    // single digit 0.
    while (power * 10.0 <= v) {
        power *= 10.0;
        ++intDigits;
    }
    int len = 0;
    for (int i = 0; i < intDigits; ++i) {
        // Counts the digits still to come: 1234567 gets a separator where 6 and where 3 remain.
        if (group && i > 0 && (intDigits - i) % g_locale.mGroupSize == 0) buf[len++] = g_locale.mGroupSeparator;
        int d = static_cast<int>(v / power);
        // Rounding in the division can give a quotient just outside 0 to 9, which would not be a
        // digit character.
        d = d < 0 ? 0 : (d > 9 ? 9 : d);
        v -= d * power;
        buf[len++] = static_cast<char>('0' + d);
        power /= 10.0;
    }
    if (v < 0.0) v = 0.0;

    // Precision 0 drops the point as well, unless '#' asks for it.
    if (conv.mPrecision != 0 || (conv.mFlags & kAlternate)) buf[len++] = point;
    for (int i = 0; i < conv.mPrecision; ++i) {
        v *= 10.0;
        int d = static_cast<int>(v);
        d = d < 0 ? 0 : (d > 9 ? 9 : d);
        v -= d;
        buf[len++] = static_cast<char>('0' + d);
    }
    // The remainder after the last digit decides, with a half going up: 2.5 at precision 0 leaves
    // 0.5 and becomes "3".
    if (v * 10.0 >= 5.0) len = RoundUp(buf, len);

    if (exponentForm) {
        buf[len++] = (type == 'E' || type == 'G') ? 'E' : 'e';
        buf[len++] = exponent < 0 ? '-' : '+';
        int e = exponent < 0 ? -exponent : exponent;
        // The exponent has three digits, enough for any double: 1500 prints as "1.500e+003".
        buf[len++] = static_cast<char>('0' + e / 100 % 10);
        buf[len++] = static_cast<char>('0' + e / 10 % 10);
        buf[len++] = static_cast<char>('0' + e % 10);
    }
    return len;
}

void FormatDouble(Out& out, Conversion conv, char type, double value) {
    u64 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const u32 high = static_cast<u32>(bits >> 32);
    // An exponent field of all ones marks infinity or NaN. These must leave here, since
    // BuildFloat's loops would not end on infinity.
    if (((high >> 20) & 0x7FF) == 0x7FF) {
        const char* text = high == 0xFFF00000u ? "-1.#INF" : "1.#QNAN";
        Emit(out, conv, "", 0, text, static_cast<int>(std::strlen(text)));
        return;
    }
    // The default is three places, so 1.5 prints as "1.500".
    if (conv.mPrecision < 0) conv.mPrecision = 3;
    if (conv.mPrecision > kMaxPrecision) conv.mPrecision = kMaxPrecision;
    const bool negative = value < 0.0;
    if (negative) value = -value;
    char buf[kConvBuffer];
    int len = BuildFloat(buf, value, conv, type);
    char prefix[1];
    int prefixLen = SignPrefix(conv, negative, prefix);
    Emit(out, conv, prefix, prefixLen, buf, len);
}

// Prints a 16.16 fixed-point number with integer arithmetic, two places by default: 0x18000 is
// whole 1 and fraction 32768, which gives "1.50".
void FormatFixed16(Out& out, Conversion conv, s32 value) {
    const bool negative = value < 0;
    // Subtracting as unsigned also handles the lowest value, whose magnitude 0x80000000 does not
    // fit an s32.
    const u32 magnitude = negative ? 0u - static_cast<u32>(value) : static_cast<u32>(value);
    u32 whole = magnitude >> 16;
    u32 fraction = magnitude & 0xFFFFu;
    int precision = conv.mPrecision < 0 ? 2 : (conv.mPrecision > kMaxPrecision ? kMaxPrecision : conv.mPrecision);

    char buf[kConvBuffer];
    // The whole part is at most 32768, so five digits suffice.
    char digits[8];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole);
    int len = 0;
    while (n) buf[len++] = digits[--n];
    if (!(precision == 0 && fraction == 0)) buf[len++] = '.';
    for (int i = 0; i < precision; ++i) {
        // The fraction stays below 65536, so ten times it fits in 32 bits; the next digit appears
        // above bit 16.
        fraction *= 10;
        buf[len++] = static_cast<char>('0' + (fraction >> 16));
        fraction &= 0xFFFFu;
    }
    if (((fraction * 10) >> 16) >= 5) len = RoundUp(buf, len);

    char prefix[1];
    int prefixLen = SignPrefix(conv, negative, prefix);
    Emit(out, conv, prefix, prefixLen, buf, len);
}

void FormatVector(Out& out, const Conversion& conv, int count, const float* v) {
    if (!v) {
        _stuff_str(out, "(null)", 6);
        return;
    }
    // Starts afresh, so the components take width and precision but none of the flags.
    Conversion component;
    component.mWidth = conv.mWidth;
    component.mPrecision = conv.mPrecision;
    // Only when the format gives neither: 1.5 and 2 then print as "[    1.50,    2.00]". Width and
    // precision apply to each component, not to the whole vector.
    if (!conv.mWidthGiven && conv.mPrecision < 0) {
        component.mWidth = 8;
        component.mPrecision = 2;
    }
    _stuff_char(out, '[');
    for (int i = 0; i < count; ++i) {
        if (i) _stuff_char(out, ',');
        FormatDouble(out, component, 'f', v[i]);
    }
    _stuff_char(out, ']');
}

void FormatString(Out& out, const Conversion& conv, const char* s) {
    // The replacement text obeys width and precision like any string: "%.3s" of null prints "(nu".
    if (!s) s = "(null)";
    int len = 0;
    if (conv.mPrecision >= 0) {
        while (len < conv.mPrecision && s[len]) ++len; // s need not be terminated within the precision
    } else {
        len = static_cast<int>(std::strlen(s));
    }
    Emit(out, conv, "", 0, s, len);
}

// Leaves p on the first character that is not a digit. With no digits it returns 0, so "%.f" means
// precision 0.
int ReadNumber(const char*& p) {
    int n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (n < 100000000) n = n * 10 + (*p - '0'); // saturates instead of overflowing
    }
    return n;
}

} // namespace

int _bOutput(bOutputInfo* info, const char* fmt, va_list argsIn) {
    Out out{info};
    va_list args;
    // Works on a copy, so the caller's list stays where it was. The copy is also a true va_list
    // object, which FormatInteger can take by reference.
    va_copy(args, argsIn);
    if (info->mTerminal) bBufferedTerminalChannel = static_cast<char>(info->mTerminalChannel);

    const char* p = fmt;
    while (*p) {
        if (*p != '%') {
            // Plain text up to the next '%' is stored in one piece.
            const char* run = p;
            while (*p && *p != '%') ++p;
            _stuff_str(out, run, static_cast<int>(p - run));
            continue;
        }
        ++p;
        if (*p == '%') {
            _stuff_char(out, *p++);
            continue;
        }
        Conversion conv;
        // Flags may come in any order and be repeated. A '0' here is a flag, which is why a width
        // starts with 1 to 9.
        for (;; ++p) {
            if (*p == '-') conv.mFlags |= kLeft;
            else if (*p == '+') conv.mFlags |= kPlus;
            else if (*p == ' ') conv.mFlags |= kSpace;
            else if (*p == '#') conv.mFlags |= kAlternate;
            else if (*p == '0') conv.mFlags |= kZero;
            else if (*p == '$') conv.mFlags |= kGroup;
            else break;
        }
        if (*p == '*') {
            ++p;
            int w = va_arg(args, int);
            if (w < 0) {
                conv.mFlags |= kLeft;
                // A negative '*' width means left-aligned: -8 is '-' with width 8. INT_MIN has no
                // positive counterpart in an int, hence its own case.
                w = w == INT_MIN ? INT_MAX : -w;
            }
            conv.mWidth = w;
            conv.mWidthGiven = true;
        } else if (*p >= '1' && *p <= '9') {
            conv.mWidth = ReadNumber(p);
            conv.mWidthGiven = true;
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                ++p;
                int prec = va_arg(args, int);
                // A negative '*' precision counts as none given.
                conv.mPrecision = prec < 0 ? -1 : prec;
            } else {
                conv.mPrecision = ReadNumber(p);
            }
        }
        // The cut holds for strings too: "%.600s" stores at most 512 characters.
        if (conv.mPrecision > kMaxPrecision) conv.mPrecision = kMaxPrecision;
        Size size = Size::kDefault;
        for (;;) {
            if (*p == 'h') {
                size = Size::kShort;
                ++p;
            } else if (*p == 'l') {
                ++p;
            } else if ((*p == 'I' || *p == 'i') && p[1] == '6' && p[2] == '4') {
                // The 'i' is matched only together with its 64, so "%i64d" reads 64 bits while a
                // plain "%i" is still a conversion.
                size = Size::kLong64;
                p += 3;
            } else {
                break;
            }
        }
        const char type = *p;
        // The format ended inside a conversion: it is dropped, and no value argument is fetched
        // for it.
        if (!type) break;
        ++p;
        switch (type) {
        case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'b':
            FormatInteger(out, conv, type, size, args);
            break;
        case 'p': {
            // Eight digits; a host address above 4 GB keeps its high digits.
            uintptr_t address = reinterpret_cast<uintptr_t>(va_arg(args, void*));
            const bool alt = (conv.mFlags & kAlternate) && address != 0;
            conv.mFlags &= ~kZero; // the precision of 8 cancels '0'
            char buf[24];
            int pos = sizeof(buf);
            // Runs for at least eight digits and on while address has more, so 0x1234 becomes
            // "00001234".
            for (int digits = 0; digits < 8 || address; ++digits, address >>= 4) buf[--pos] = "0123456789ABCDEF"[address & 0xF];
            Emit(out, conv, alt ? "0X" : "", alt ? 2 : 0, buf + pos, static_cast<int>(sizeof(buf)) - pos);
            break;
        }
        case 'c': {
            char c = static_cast<char>(va_arg(args, int));
            // The length is given as 1, so a zero character is stored and counted like any other.
            Emit(out, conv, "", 0, &c, 1);
            break;
        }
        case 's':
            FormatString(out, conv, va_arg(args, const char*));
            break;
        case 'f': case 'e': case 'E': case 'g': case 'G':
            FormatDouble(out, conv, type, va_arg(args, double));
            break;
        case 'z':
            FormatFixed16(out, conv, va_arg(args, s32));
            break;
        case 'v':
            // The digit after 'v' is the number of components. Without one from 2 to 4, the 'v' is
            // stored as text and no argument is taken.
            if (*p >= '2' && *p <= '4') {
                int count = *p++ - '0';
                FormatVector(out, conv, count, va_arg(args, const float*));
            } else {
                _stuff_char(out, type);
            }
            break;
        default:
            // Not a conversion (this includes 'n', which would write memory): stored as it stands.
            _stuff_char(out, type);
            break;
        }
    }
    va_end(args);

    // The put buffer may still hold the tail of the text. In memory, mDest has moved past the last
    // character, and the byte held back by the capacity takes the terminator.
    if (info->mTerminal) bFlushBufferedPutChar();
    else if (info->mDest) *info->mDest = 0;
    return out.mCount;
}

// Returns the number of characters stored, not the length the full text would need as the standard
// vsnprintf does. A size of zero or less comes straight back and dst is not touched.
int bVSNPrintf(char* dst, int size, const char* fmt, va_list args) {
    if (size <= 0) return size;
    bOutputInfo info = {dst, size, 0, 0};
    return _bOutput(&info, fmt, args);
}

int bSNPrintf(char* dst, int size, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int n = bVSNPrintf(dst, size, fmt, args);
    va_end(args);
    return n;
}

int bVSPrintf(char* dst, const char* fmt, va_list args) {
    unsigned start = bGetTicker();
    // INT_MAX means no real limit: dst must have room for the whole text and its terminator.
    bOutputInfo info = {dst, INT_MAX, 0, 0};
    int n = _bOutput(&info, fmt, args);
    // Only calls through this function, bSPrintf's included, add to the time and the count.
    bVSPrintfTime += bGetTickerDifference(start, bGetTicker());
    ++bVSPrintfCount;
    return n;
}

int bSPrintf(char* dst, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int n = bVSPrintf(dst, fmt, args);
    va_end(args);
    return n;
}

// Applies to conversions with the '$' flag only. A group size of 0 turns the separators off.
void bPrintfSetLocaleInfo(char point, char separator, char groupSize) {
    g_locale.mDecimalPoint = point;
    g_locale.mGroupSeparator = separator;
    g_locale.mGroupSize = groupSize;
}

int bVPrintf(const char* fmt, va_list args) {
    char text[1024]; // longer text is cut: this is diagnostic output
    int n = bVSNPrintf(text, sizeof(text), fmt, args);
    // Goes through "%s" so that percent signs in the text are not expanded a second time.
    OSReport("%s", text);
    return n;
}

int bReleasePrintf(const char* fmt, ...) {
    if (!EnableReleasePrintf) return 0;
    va_list args;
    va_start(args, fmt);
    int n = bVPrintf(fmt, args);
    va_end(args);
    return n;
}

namespace {
bUserPutStringFunction sUserPutString = nullptr;
// True while the callback runs, so output it prints itself does not call it again.
bool sInUserPutString = false;
char sPutBuffer[128];
int sPutPosition = 0;
} // namespace

// Null removes the callback, after which HandleUserPutString returns false.
void bSetUserPutStringFunction(bUserPutStringFunction fn) { sUserPutString = fn; }

bool HandleUserPutString(char channel, const char* text) {
    // False means that no callback took the text, either because none is set or because this call
    // came from inside it.
    if (!sUserPutString || sInUserPutString) return false;
    sInUserPutString = true;
    bool result = sUserPutString(channel, text);
    sInUserPutString = false;
    return result;
}

void bReleasePutString(char channel, const char* text) {
    // With release printing off, the text is dropped and the callback is not called.
    if (EnableReleasePrintf) HandleUserPutString(channel, text);
}

void bBufferedPutChar(char c) {
    sPutBuffer[sPutPosition++] = c;
    // Flushing at 127 leaves the last of the 128 bytes for the terminator that
    // bFlushBufferedPutChar writes.
    if (sPutPosition >= 127) bFlushBufferedPutChar();
}

void bFlushBufferedPutChar() {
    sPutBuffer[sPutPosition] = 0;
    // Runs for an empty buffer too: text of exactly 127 characters is flushed when full and once
    // more, empty, at the end of _bOutput.
    bReleasePutString(bBufferedTerminalChannel, sPutBuffer);
    sPutPosition = 0;
}
