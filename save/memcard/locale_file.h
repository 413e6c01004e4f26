// The game's memory-card message file read in place: text ids to wide
// strings in the current language. The file is untrusted: the constructor
// checks every offset, count and id-table entry against its size first, and
// a file that fails answers no string at all (its fault, with the file's
// name and the offset, is reported once and kept).
#pragma once
#include "platform/os_types.h"

#include <string>

namespace Uq::Core {

enum LocaleState : int { kLocaleLanguage = 0, kLocaleLanguages = 1, kLocaleStrings = 2, kLocaleUsesIdTable = 3 };

class Locale {
public:
    // data: the whole file, 2-aligned, kept by the caller for the object's
    // life. characterType not 0: the strings are turned into the machine's
    // order in place (nothing on this little-endian host).
    Locale(void* data, u32 size, const char* name, int characterType);

    bool IsValid() const { return mValid; }
    const std::string& GetError() const { return mError; }

    int GetState(int state) const;
    // Languages outside the file's are ignored.
    void SetLanguage(int language);
    // Null for an id the file does not hold.
    const char16_t* GetString(int textId) const;
    // The id table's string index for textId, or -1.
    int GetStringIDByIndex(u16 textId) const;
    static int Compare(const void* key, const void* entry);

private:
    bool Check(u32 size);
    bool Refuse(u32 offset, const char* fault);
    u32 Word(u32 offset) const;

    const u8* mData;
    int mLanguage = 0;
    int mLanguages = 0;
    bool mValid = false;
    std::string mName;
    std::string mError;
};

} // namespace Uq::Core
