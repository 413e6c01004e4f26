// The number-name table: a linear scan for short tables, bisection over a
// copy sorted by number for long ones.
#include "foundation/base/number_name.h"

#include "foundation/memory/fast_mem.h"

#include <cstring>

namespace {

constexpr char kAllocName[] = "StringToNumber";

// Stable, so that among equal numbers the first of the table stays first;
// enumeration tables are short enough for an insertion sort.
template <class Less>
void InsertionSort(StringToNumberEntry* a, int n, Less less) {
    for (int i = 1; i < n; ++i) {
        StringToNumberEntry e = a[i];
        int j = i;
        for (; j > 0 && less(e, a[j - 1]); --j) a[j] = a[j - 1];
        a[j] = e;
    }
}

} // namespace

StringToNumber::StringToNumber(StringToNumberEntry* table) : mTable(table) {
    while (table && table[mNumEntries].mName) ++mNumEntries;
    if (mNumEntries < kSortedFrom) return;
    const unsigned bytes = static_cast<unsigned>(mNumEntries) * sizeof(StringToNumberEntry);
    mByName = static_cast<StringToNumberEntry*>(gFastMem.Alloc(bytes, kAllocName));
    mByNumber = static_cast<StringToNumberEntry*>(gFastMem.Alloc(bytes, kAllocName));
    std::memcpy(mByName, table, bytes);
    std::memcpy(mByNumber, table, bytes);
    InsertionSort(mByName, mNumEntries,
                  [](const StringToNumberEntry& a, const StringToNumberEntry& b) { return std::strcmp(a.mName, b.mName) < 0; });
    InsertionSort(mByNumber, mNumEntries,
                  [](const StringToNumberEntry& a, const StringToNumberEntry& b) { return a.mNumber < b.mNumber; });
}

StringToNumber::~StringToNumber() {
    if (!mByNumber) return;
    const unsigned bytes = static_cast<unsigned>(mNumEntries) * sizeof(StringToNumberEntry);
    gFastMem.Free(mByName, bytes, kAllocName);
    gFastMem.Free(mByNumber, bytes, kAllocName);
}

const char* StringToNumber::ConvertNumberToString(int number) const {
    if (!mByNumber) {
        for (int i = 0; i < mNumEntries; ++i)
            if (mTable[i].mNumber == number) return mTable[i].mName;
        return nullptr;
    }
    int lo = 0, hi = mNumEntries; // the first entry not below number
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (mByNumber[mid].mNumber < number) lo = mid + 1;
        else hi = mid;
    }
    return lo < mNumEntries && mByNumber[lo].mNumber == number ? mByNumber[lo].mName : nullptr;
}
