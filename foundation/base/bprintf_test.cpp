// The formatter against a table of formats, the bounded forms' truncation,
// the refusal of %n and the buffered release-print path.
#include "foundation/base/bprintf.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Formats through bVSNPrintf into a stack buffer and returns a copy, so every table entry owns its
// text after the buffer is gone. A result is cut at 4095 characters, so longer output needs a
// buffer of its own.
std::string F(const char* fmt, ...) {
    char buf[4096];
    va_list args;
    va_start(args, fmt);
    bVSNPrintf(buf, sizeof(buf), fmt, args);
    va_end(args);
    return buf;
}

// g_locale is shared by the whole program. The copy is taken when the guard is constructed and put
// back by the destructor, so a changed separator cannot leak into the tests that run later.
struct LocaleGuard {
    bPrintfLocale mSaved = g_locale;
    ~LocaleGuard() { g_locale = mSaved; }
};

} // namespace

// The fixed-point inputs are the wanted value times 65536: 0x18000 is 1.5, and 0x1FFFF is just
// under 2, so one decimal rounds up to 2.0. In the hexadecimal cases a width of 4 drops only
// leading f digits: 0xFFFF8000 gives 8000, while 0x12345 keeps all five digits.
TEST(BPrintf, FormatsTheConversionsOfTheSystem) {
    const float vec[3] = {1.0f, 2.0f, 3.0f};
    // 1.25 is exact in binary, so printing it with one decimal tests a true tie, which is expected
    // to round away from zero to 1.3.
    const float vec2[2] = {1.25f, -2.0f};
    // Its address is the argument of the %n case; a value other than 7 after the table is built
    // means that the formatter wrote through it.
    int untouched = 7;
    struct Case {
        std::string mGot;
        const char* mWant;
    } cases[] = {
        // 16.16 fixed point
        {F("%z", 0x18000), "1.50"},
        {F("%.0z", 0x20000), "2"},
        {F("%z", -0x18000), "-1.50"},
        {F("%.1z", 0x1FFFF), "2.0"},   // rounding carries into the integer part
        {F("%6z|", 0x28000), "  2.50|"},
        // vectors
        {F("%v3", vec), "[    1.00,    2.00,    3.00]"},
        {F("%.1v2", vec2), "[1.3,-2.0]"},
        {F("%v2", static_cast<const float*>(nullptr)), "(null)"},
        // grouping and locale
        {F("%$d", 1234567), "1,234,567"},
        {F("%$d", -123), "-123"},
        {F("%$.2f", 1234567.5), "1,234,567.50"},
        // hexadecimal width rule
        {F("%4x", 0xFFFFFFFFu), "ffff"},
        {F("%8x", 0xFFFFFFFFu), "ffffffff"},
        {F("%4x", 0x12345), "12345"},
        {F("%4x", 0xFFFF8000u), "8000"},
        {F("%x", 0xFFFFFFFFu), "ffffffff"},
        {F("%#x", 0), "0"},
        {F("%#x", 255), "0xff"},
        {F("%#X", 255), "0XFF"},
        // other integer conversions
        {F("%#o", 8), "010"},
        {F("%#o", 0), "0"},
        {F("%b", 5), "101"},
        {F("%u", -1), "4294967295"},
        {F("%d", std::numeric_limits<int>::min()), "-2147483648"},
        {F("%hd", 0x18000), "-32768"},
        {F("%I64d", 1ll << 40), "1099511627776"},
        {F("%i64x", 0x123456789abull), "123456789ab"},
        {F("%ld", 12), "12"},
        {F("%p", reinterpret_cast<void*>(0x1234)), "00001234"},
        {F("%#p", reinterpret_cast<void*>(0x1234)), "0X00001234"},
        // flags, width and precision
        {F("%-5d|", 42), "42   |"},
        {F("%05d", -42), "-0042"},
        {F("%+d", 5), "+5"},
        {F("% d", 5), " 5"},
        {F("%5.3d", 7), "  007"},
        {F("%05.3d", 7), "  007"}, // a precision cancels '0'
        {F("%.0d", 0), ""},
        {F("%*d|", -4, 7), "7   |"},
        {F("%*d", 3, 7), "  7"},
        // floats
        {F("%.0f", 2.5), "3"},
        {F("%f", 1.0), "1.000"},
        {F("%e", 2.0), "2.000e+000"},
        {F("%e", 250.0), "2.500e+002"},
        {F("%E", 0.05), "5.000E-002"},
        {F("%g", 2.0), "2.000e+000"},
        {F("%G", 2.0), "2.000E+000"},
        {F("%e", 0.0), "0.000e+000"},
        {F("%f", -1.5), "-1.500"},
        {F("%.2f", 9.999), "10.00"},   // a carry out of the first digit adds a '1'
        {F("%.*f", 1, 2.25), "2.3"},
        {F("%#.0f", 3.0), "3."},
        {F("%08.2f", -3.25), "-0003.25"},
        {F("%f", -HUGE_VAL), "-1.#INF"},
        {F("%f", HUGE_VAL), "1.#QNAN"}, // only the high word 0xFFF00000 reads as infinite
        {F("%f", std::nan("")), "1.#QNAN"},
        {F("%9f|", -HUGE_VAL), "  -1.#INF|"},
        // strings and characters
        {F("%s", static_cast<const char*>(nullptr)), "(null)"},
        {F("%.3s", "abcdef"), "abc"},
        {F("%-4s|", "ab"), "ab  |"},
        {F("%3c", 'A'), "  A"},
        // literal text
        {F("100%%"), "100%"},
        {F("%q"), "q"},
        {F("ab%n", &untouched), "abn"}, // %n writes nothing
    };
    // All the formatting has already happened while the array was initialised; the loop only
    // compares. The wanted text is repeated in the message to identify the failing entry.
    for (const Case& c : cases) EXPECT_EQ(c.mGot, c.mWant) << c.mWant;
    EXPECT_EQ(untouched, 7);
}

TEST(BPrintf, LocaleChangesPointAndSeparator) {
    // Must be constructed before the first bPrintfSetLocaleInfo, or it would save the changed
    // locale.
    LocaleGuard guard;
    bPrintfSetLocaleInfo(',', '.', 3);
    EXPECT_EQ(F("%$.1f", 1234.5), "1.234,5");
    EXPECT_EQ(F("%.1f", 1234.5), "1234.5"); // without '$' the point stays '.'
    bPrintfSetLocaleInfo('.', ',', 0);
    EXPECT_EQ(F("%$d", 1234567), "1234567");
}

TEST(BPrintf, BoundedFormsTruncateAndReturnWhatTheyStored) {
    char buf[16];
    std::memset(buf, 'x', sizeof(buf));
    // Size 4 leaves room for three characters and the terminator, and the result is those 3, not
    // the 5 of the full number.
    EXPECT_EQ(bSNPrintf(buf, 4, "%d", 12345), 3);
    EXPECT_STREQ(buf, "123");
    // Padding counts against the size too: nine blanks come before the digit, so only blanks fit.
    EXPECT_EQ(bSNPrintf(buf, 4, "%10d", 1), 3);
    EXPECT_STREQ(buf, "   ");
    EXPECT_EQ(bSNPrintf(buf, 1, "abc"), 0);
    EXPECT_STREQ(buf, "");

    // Filled again so that the check of buf[0] shows that sizes 0 and -5 do not even store a
    // terminator.
    std::memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(bSNPrintf(buf, 0, "abc"), 0);
    EXPECT_EQ(bSNPrintf(buf, -5, "abc"), -5);
    EXPECT_EQ(buf[0], 'x');

    // The counter runs for the whole program, so only its increase can be tested.
    int calls = bVSPrintfCount;
    EXPECT_EQ(bSPrintf(buf, "%s-%d", "car", 7), 5);
    EXPECT_STREQ(buf, "car-7");
    EXPECT_EQ(bVSPrintfCount, calls + 1);
}

// Precision and width read from a data file cannot overrun the conversion buffer.
TEST(BPrintf, HugePrecisionIsCut) {
    static char big[4096];
    // The expected 512 is the digit limit of one conversion. The two calls below add "1." in front
    // of 512 decimals, which makes 514.
    EXPECT_EQ(bSNPrintf(big, sizeof(big), "%.100000d", 5), 512);
    EXPECT_EQ(bSNPrintf(big, sizeof(big), "%.100000f", 1.0), 514);
    EXPECT_EQ(bSNPrintf(big, sizeof(big), "%.100000z", 0x10000), 514);
    EXPECT_EQ(bSNPrintf(big, 64, "%999999999d", 1), 63);
    EXPECT_EQ(bSNPrintf(big, 64, "%999999999x", 1), 63); // the hexadecimal width rule must not overflow
    EXPECT_EQ(bSNPrintf(big, sizeof(big), "%.100000s", "abc"), 3);
}

namespace {
// The hook is a plain function pointer without a context argument, so it reports to the test
// through these variables.
std::string sPut;
char sPutChannel = 0;
int sPutCalls = 0;
// Starts as true so that the test's check for false passes only if the hook ran and its nested
// call was refused.
bool sNestedResult = true;
bool CollectPut(char channel, const char* text) {
    // Appends, because the text of one format call can arrive in several pieces.
    sPut += text;
    sPutChannel = channel;
    ++sPutCalls;
    sNestedResult = HandleUserPutString(channel, "nested"); // the hook is not entered again
    return true;
}

int Terminal(int channel, const char* fmt, ...) {
    // Terminal mode needs no destination, so the pointer is null and the capacity 0; the third
    // member, set to 1, sends characters to bBufferedPutChar.
    bOutputInfo info = {nullptr, 0, 1, static_cast<unsigned char>(channel)};
    va_list args;
    va_start(args, fmt);
    int n = _bOutput(&info, fmt, args);
    va_end(args);
    return n;
}
} // namespace

TEST(BPrintf, TerminalModeGoesThroughTheBufferedPutString) {
    EnableReleasePrintf = true;
    // Both the flag and the hook have to be set before any output, since release printing is
    // silent by default.
    bSetUserPutStringFunction(CollectPut);
    sPut.clear();
    sPutCalls = 0;
    // 190 letters and 10 digits make 200 characters: 127 fill the buffer once and the remaining 73
    // wait for the flush.
    std::string text(190, 'a');
    EXPECT_EQ(Terminal(5, "%s%d", text.c_str(), 1234567890), 200);
    EXPECT_EQ(sPut, text + "1234567890");
    EXPECT_EQ(sPutCalls, 2); // 127 characters, then the rest on the final flush
    EXPECT_EQ(sPutChannel, 5);
    EXPECT_FALSE(sNestedResult);

    // The hook stays installed here, so a call count of 0 shows that the flag alone silences the
    // output.
    EnableReleasePrintf = false;
    sPutCalls = 0;
    bReleasePutString(1, "silent");
    EXPECT_EQ(sPutCalls, 0);
    EXPECT_EQ(bReleasePrintf("%d", 5), 0);
    // Removes the hook for later tests and also sets up the last check, where no hook means false.
    bSetUserPutStringFunction(nullptr);
    EXPECT_FALSE(HandleUserPutString(0, "x"));
}
