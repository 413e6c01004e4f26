// A two-way table between numbers and names, used to print enumerations by
// name. The caller's table ends with an entry whose name is null.
#pragma once

struct StringToNumberEntry {
    int mNumber;
    const char* mName; // null ends the table
};

class StringToNumber {
public:
    // From this many entries on, lookups bisect sorted copies (from gFastMem)
    // instead of scanning the table.
    static constexpr int kSortedFrom = 31;

    explicit StringToNumber(StringToNumberEntry* table); // the table must outlive this
    ~StringToNumber();
    StringToNumber(const StringToNumber&) = delete;
    StringToNumber& operator=(const StringToNumber&) = delete;

    // The name of the first entry (in table order) with that number, or null.
    const char* ConvertNumberToString(int number) const;

    int GetNumEntries() const { return mNumEntries; }
    bool IsSorted() const { return mByNumber != nullptr; }
    const StringToNumberEntry* GetSortedByName() const { return mByName; } // null below kSortedFrom

private:
    int mNumEntries = 0;
    StringToNumberEntry* mTable;
    StringToNumberEntry* mByName = nullptr;   // owned, gFastMem
    StringToNumberEntry* mByNumber = nullptr; // owned, gFastMem; equal numbers keep table order
};
