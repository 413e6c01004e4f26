// A 16-bit text file held whole in memory and read line by line, for screens
// that show long texts. Either byte order; line ends become zeros.
#pragma once
#include <cstddef>
#include <vector>

class UnicodeFile {
public:
    // False (and empty) when the file cannot be read or is under 2 bytes.
    bool Load(const char* path);
    bool LoadFromBytes(const void* bytes, size_t size);
    void Unload();
    // The first line (after a byte-order mark), or null when nothing is loaded.
    const char16_t* First();
    // The next non-empty line, or null at the end.
    const char16_t* Next();
    // Splits every line at spaces so that lines run about width characters;
    // a line without spaces stays whole.
    void LineWrap(int width);

private:
    std::vector<char16_t> mText; // the file's characters and one zero after them
    char16_t* mCurrent = nullptr;
    char16_t* Start() { return mText.empty() ? nullptr : mText.data(); }
    char16_t* End() { return mText.empty() ? nullptr : mText.data() + mText.size() - 1; }
};
