// The localised string tables and the localised formatter: strings found by
// the hash of their label in up to a few loaded categories, packed 8-bit text
// widened through the loaded character table, and format strings whose
// placeholders name an argument and a type, expanded with the current
// language's number, currency, date and time samples.
#pragma once
#include "foundation/base/ptr32.h"
#include "foundation/files/chunk_format.h"
#include "fe/engine/loc_format.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace Uq {
namespace Localizer {

// An entry in place in its chunk: the stored offset becomes a 32-bit address.
struct StringEntry {
    uint32_t mHash;
    Ptr32<const char> mString;
};
static_assert(sizeof(StringEntry) == sizeof(LocFormat::StoredEntry));

struct Category {
    char mName[LocFormat::kCategoryNameBytes];
    uint32_t mCount; // 0: a free slot
    const char* mStringData;
    StringEntry* mEntries; // null: free or unloaded
    const bChunk* mChunk;
};

// One argument of a format string. Format strings are data: the argument list
// says what each argument is, and a placeholder of another type prints nothing.
struct LocArg {
    enum Kind : uint8_t { kInt, kDecimal, kText };
    Kind mKind;
    int mInt;
    double mDecimal;
    const char* mText;
    static LocArg Int(int v) { return {kInt, v, 0.0, nullptr}; }
    static LocArg Decimal(double v) { return {kDecimal, 0, v, nullptr}; }
    static LocArg Text(const char* v) { return {kText, 0, 0.0, v}; }
};
using LocArgs = std::initializer_list<LocArg>;

// The current language's formats (defaults in the comments).
struct LanguageDetails {
    char mDecimal = '.', mThousands = ',';
    int mGroup = 3;
    int mHoursOffset = -1, mHoursDigits = 0;
    char mHoursSep = ':';
    int mMinutesOffset = -1, mMinutesDigits = 0;
    char mMinutesSep = ':';
    int mSecondsOffset = -1, mSecondsDigits = 0;
    char mSecondsSep = ':';
    int mFractionOffset = -1, mFractionDigits = 0;
    int mMonthOffset = -1, mMonthDigits = 2;
    char mMonthSep = '/';
    int mDayOffset = -1, mDayDigits = 2;
    char mDaySep = '/';
    int mYearOffset = -1, mYearDigits = 4;
    char mYearSep = 0;
    char mCurrencySymbol[10] = "$";
    char mCurrencyThousands = ',';
    int mCurrencyGroup = 3;
    char mCurrencyDecimal = '.';
    bool mCurrencyHasDecimals = false;
    bool mCurrencySymbolBefore = true;
    bool mLeadingZero = false;
};

// FormatTime flags.
constexpr int kTimeMinus = 0x01, kTimePlus = 0x02, kTimeZeroDashes = 0x04, kTimeKeepLast = 0x08,
              kTimeNoFraction = 0x10, kTimeForceHours = 0x20;

class LocalizerManager {
public:
    static uint32_t StringHash(const char* label) { return LocFormat::StringHash(label); }

    // Clears every category (at most 8) and the character table.
    static void Initialize(int maxCategories);
    // Chunk loaders. A refused chunk (wrong id, damaged, no free slot) leaves
    // nothing loaded and its reason in LastError().
    static bool LoadLanguage(bChunk* chunk);
    static bool UnloadLanguage(bChunk* chunk);
    static bool LoadHistogram(bChunk* chunk);
    static bool UnloadHistogram(bChunk* chunk);
    static const std::string& LastError() { return sError; }

    static const char* SearchForString(uint32_t hash);
    static const char* SearchForString(uint32_t hash, const Category& category);
    static bool DoesStringExist(uint32_t hash) { return SearchForString(hash) != nullptr; }
    // With useDefault, a missing string reads as the default string (may still be null).
    static const char* GetPackedString(uint32_t hash, bool useDefault);
    // Copies at most size - 1 bytes and terminates; false when there is no string.
    static bool GetPackedString(char* buffer, int size, uint32_t hash, bool useDefault);

    // Packed text to 16-bit characters, at most size with the end; false when a
    // code failed (written as "_").
    static bool PackedToUCS2(char16_t* buffer, int size, const char* packed);
    // 16-bit text to packed bytes, at most size with the end; false when a
    // character could not be packed (skipped).
    static bool UCS2ToPacked(char* buffer, int size, const char16_t* text);

    static const Category* GetCategory(int slot);
    static int GetCategoryCount() { return sLoadedCount; }
    static bool HasHistogram() { return sTable != nullptr; }

    // 0 normally, 1 for language 21, 2 for 22 (built-in formats).
    static void SetCurrentLanguage(int language);
    static int GetCurrentLanguage() { return sCurrentLanguage; }
    static int GetLanguageType() { return sLanguageType; }

    static uint32_t sDefaultStringHash, sNumberHash, sCurrencyHash, sDateHash, sTimeHash;

    // Formatting. Buffers are packed text; size counts the end. Each returns
    // the number of characters written (without the end).
    static int FormatStringExplicit(char* buffer, int size, const char* format, const LocArg* args, int count);
    static int FormatStringExplicit(char* buffer, int size, const char* format, LocArgs args) {
        return FormatStringExplicit(buffer, size, format, args.begin(), static_cast<int>(args.size()));
    }
    static int FormatStringExplicit(char* buffer, int size, uint32_t formatHash, LocArgs args) {
        return FormatStringExplicit(buffer, size, GetPackedString(formatHash, true), args);
    }
    static int FormatNumber(char* buffer, int size, int value);
    static int FormatNumber(char* buffer, int size, double value, int decimals);
    static int FormatNumberInternal(char* buffer, int size, char thousands, int group, char decimal, int decimals,
                                    double value);
    static int FormatCurrency(char* buffer, int size, double value);
    static int FormatDate(char* buffer, int size, int day, int month, int year);
    static int FormatTime(char* buffer, int size, int hours, int minutes, int seconds, int hundredths, int flags);
    static void IntToString(char* buffer, int value, int digits);
    static void DecimalToString(char* buffer, int value, int digits);

    // Read the samples from the tables (or the defaults); run on a language
    // change and after every string chunk load.
    static void SetupNumberFormat();
    static void SetupCurrencyFormat();
    static void SetupDateFormat();
    static void SetupTimeFormat();
    static void SetupFormats();

    static LanguageDetails sDetails;
    // Type mismatches and overlong format strings seen so far (each reported once).
    static int FormatFaults() { return sFormatFaults; }

private:
    static Category sCategories[8];
    static int sMaxCategories, sLoadedCount;
    static const uint16_t* sTable;
    static uint32_t sTableCount;
    static const bChunk* sTableChunk;
    static int sCurrentLanguage, sLanguageType;
    static std::string sError;
    static char sDatePattern[100], sTimePattern[30];
    static int sFormatFaults;
    friend struct FormatAccess;
};

} // namespace Localizer
} // namespace Uq
