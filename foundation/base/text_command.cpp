// Text command files: the word syntax, the word table and the forward reads
// of commands and typed arguments. Loading files and includes live in
// text_command_file.cpp.
#include "foundation/base/text_command.h"

#include "foundation/base/bprintf.h"
#include "foundation/base/bstring.h"
#include "foundation/memory/heap.h"
#include "platform/os_report.h"

#include <cstdarg>

namespace {

// Turns script text into a flat table of words and reads that table forward through one cursor.
// Init empties the script, Parse copies the words into a buffer and adds their entries, splicing
// includes in as it meets them, and ComputeDistances then links each entry to the next command.
// The command and argument readers share mCurrentEntry, which stands one past the last entry read;
// GetPositionName steps back from it to name that entry. Failures go through Error, which may
// return, so the readers also supply a fallback value.
constexpr char kIncludeCommand[] = "INCLUDESCRIPT:";
constexpr int kPositionNameSize = 128;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == '='; }

} // namespace

VezevEdozer::VezevEdozer() {}

VezevEdozer::~VezevEdozer() { FreeAll(); }

void VezevEdozer::FreeAll() {
    for (int i = 0; i < mNumFiles; ++i) {
        bFree(mFiles[i].mWords);
        mFiles[i].mWords = nullptr;
        mFiles[i].mName[0] = '\0';
    }
    mNumFiles = 0;
    bFree(mEntries);
    mEntries = nullptr;
    mNumEntries = mEntryCapacity = 0;
    mCurrentEntry = 0;
}

// name and text must not point into this script's own names or words, since FreeAll clears them
// before Parse reads. The error function and the file budget carry over.
void VezevEdozer::Init(const char* name, const char* text, int length) {
    FreeAll();
    mOverBudget = false;
    mErrorText[0] = '\0';
    Parse(name, text, length);
    ComputeDistances();
}

void VezevEdozer::AddEntry(int file, bool isCommand, u32 offset, int line) {
    if (mNumEntries == mEntryCapacity) {
        int capacity = mNumEntries * 4 / 3 + 1;
        Entry* grown = static_cast<Entry*>(bMalloc(capacity * static_cast<int>(sizeof(Entry)), BMALLOC_LOW_END));
        for (int i = 0; i < mNumEntries; ++i) grown[i] = mEntries[i];
        bFree(mEntries);
        mEntries = grown;
        mEntryCapacity = capacity;
    }
    Entry& e = mEntries[mNumEntries++];
    e.mFile = static_cast<u8>(file);
    e.mIsCommand = isCommand ? 1 : 0;
    e.mDistance = 0;
    e.mOffset = offset;
    e.mLine = static_cast<u16>(line > 0xFFFF ? 0xFFFF : line);
    e.mUnused = 0;
}

// Every word, terminated, goes into one buffer of length + 1 bytes: a word of
// n characters consumes at least n bytes of text and is followed by a
// separator or the end, and quoting only ever shortens it.
void VezevEdozer::Parse(const char* name, const char* text, int length) {
    if (!text || length < 0) length = 0;
    mNumFiles = 1;
    bSafeStrCpy(mFiles[0].mName, name, kFileNameSize);
    char* words = static_cast<char*>(bMalloc(length + 1, BMALLOC_LOW_END));
    mFiles[0].mWords = words;
    mEntryCapacity = length / 16 + 32;
    mEntries = static_cast<Entry*>(bMalloc(mEntryCapacity * static_cast<int>(sizeof(Entry)), BMALLOC_LOW_END));
    mNumEntries = 0;

    int pos = 0;
    int line = 1;
    int out = 0;
    for (;;) {
        while (pos < length) {
            char c = text[pos];
            // Tested ahead of IsSeparator, which also accepts a line feed but would skip it
            // without counting the line.
            if (c == '\n') {
                ++line;
                ++pos;
            } else if (IsSeparator(c)) {
                ++pos;
            } else if (c == '/' && pos + 1 < length && text[pos + 1] == '/') {
                while (pos < length && text[pos] != '\n') ++pos;
            } else {
                break;
            }
        }
        if (pos >= length) break;

        const int wordLine = line;
        const int start = out;
        bool quoted = false;
        while (pos < length) {
            char c = text[pos];
            if (c == '\r') { // never part of a word
                ++pos;
                if (!quoted) break;
                continue;
            }
            if (c == '"') {
                // Inside quotes a doubled quote stands for one: in "a""b" the first opens, the
                // pair gives one character and the last closes, leaving a"b.
                if (quoted && pos + 1 < length && text[pos + 1] == '"') {
                    words[out++] = '"';
                    pos += 2;
                } else {
                    quoted = !quoted;
                    ++pos;
                }
                continue;
            }
            if (!quoted && IsSeparator(c)) break;
            if (c == '\n') ++line;
            words[out++] = c;
            ++pos;
        }
        words[out++] = '\0';

        // out is already past the terminator, so out - 2 is the last character, and an empty word
        // fails the length test. Quotes leave no trace, so a quoted word ending in a colon is a
        // command too.
        const bool isCommand = out - start >= 2 && words[out - 2] == ':';
        if (isCommand)
            for (char* p = words + start; *p; ++p) *p = bFoldUpper(*p);
        AddEntry(0, isCommand, static_cast<u32>(start), wordLine);

        const int n = mNumEntries;
        // Fires on the first argument only, once its entry is in the table, so the included words
        // land right behind it. Commands are already upper case, hence the exact comparison.
        if (n >= 2 && !isCommand && IsCommandAt(n - 2) && bStrCmp(GetWord(n - 2), kIncludeCommand) == 0)
            HandleIncludeScript(words + start);
    }
}

// Walks backwards with next at the nearest command after i, or at the table's end. For "FIRST: a b
// SECOND: d" the distances come out as 3, 2, 1, 2, 1. Each is at least 1, which keeps the loop in
// GetNextCommand moving.
void VezevEdozer::ComputeDistances() {
    int next = mNumEntries;
    for (int i = mNumEntries - 1; i >= 0; --i) {
        int d = next - i;
        mEntries[i].mDistance = static_cast<u16>(d > 0xFFFF ? 0xFFFF : d);
        if (IsCommandAt(i)) next = i;
    }
}

const char* VezevEdozer::GetWord(int index) const {
    if (index < 0 || index >= mNumEntries) return nullptr;
    const Entry& e = mEntries[index];
    return mFiles[e.mFile].mWords + e.mOffset;
}

const char* VezevEdozer::GetNextCommand() {
    int i = mCurrentEntry;
    while (i < mNumEntries && !IsCommandAt(i)) i += mEntries[i].mDistance;
    // The cursor stays where it was, so arguments left after the last command can still be read.
    if (i >= mNumEntries) return nullptr;
    mCurrentEntry = i + 1;
    return GetWord(i);
}

// Commands with other names are consumed on the way, so a failed search has used up all that were
// left. name needs its colon, as the table keeps it.
const char* VezevEdozer::GetNextCommand(const char* name) {
    for (const char* c = GetNextCommand(); c; c = GetNextCommand())
        if (bStrICmp(c, name) == 0) return c;
    return nullptr;
}

const char* VezevEdozer::GetCommandArgument(const char* command) {
    mCurrentEntry = 0;
    if (!GetNextCommand(command)) {
        Error("Could not find command %s in %s\n", command, mNumFiles > 0 ? mFiles[0].mName : "");
        return nullptr;
    }
    return GetNextArgument();
}

bool VezevEdozer::IsAnotherArgument() const { return mCurrentEntry < mNumEntries && !IsCommandAt(mCurrentEntry); }

const char* VezevEdozer::GetNextArgument() {
    if (!IsAnotherArgument()) return nullptr;
    return GetWord(mCurrentEntry++);
}

const char* VezevEdozer::GetNextArgumentString() {
    const char* w = GetNextArgument();
    if (!w) Error("Not enough arguments in %s\n", GetPositionName());
    return w;
}

int VezevEdozer::GetNextArgumentInt() {
    const char* w = GetNextArgumentString();
    if (!w) return 0;
    if (bStrICmp(w, "yes") == 0 || bStrICmp(w, "true") == 0) return 1;
    if (bStrICmp(w, "no") == 0 || bStrICmp(w, "false") == 0) return 0;
    // Only the start of the word is judged: 12abc passes and gives 12, while +3 is refused.
    if ((w[0] == '0' && w[1] == 'x') || bIsDigit(w[0]) || w[0] == '-') return bStrToLong(w);
    Error("Expected a number but found %s in %s\n", w, GetPositionName());
    return 0;
}

short VezevEdozer::GetNextArgumentShort() {
    int v = GetNextArgumentInt();
    if (v < -32768 || v > 65535) Error("Parameter %d wouldn't fit into short in %s\n", v, GetPositionName());
    return static_cast<short>(v);
}

float VezevEdozer::GetNextArgumentFloat() {
    const char* w = GetNextArgumentString();
    return w ? bStrToFloat(w, nullptr) : 0.0f;
}

bVector3 VezevEdozer::GetNextArgumentVector3() {
    // Read into locals because C++ leaves the evaluation order of call arguments open, and the
    // words must be taken in x, y, z order.
    float x = GetNextArgumentFloat();
    float y = GetNextArgumentFloat();
    float z = GetNextArgumentFloat();
    return bVector3(x, y, z);
}

const char* VezevEdozer::GetPositionName() const {
    static char sPosition[kPositionNameSize];
    // During Parse the cursor is still 0, so a refused include is reported with the main file's
    // name and no line.
    int last = mCurrentEntry - 1;
    if (last < 0 || last >= mNumEntries) {
        bSafeStrCpy(sPosition, mNumFiles > 0 ? mFiles[0].mName : "", kPositionNameSize);
    } else {
        const Entry& e = mEntries[last];
        bSNPrintf(sPosition, kPositionNameSize, "line %d in %s", e.mLine, mFiles[e.mFile].mName);
    }
    return sPosition;
}

void VezevEdozer::Error(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    bVSNPrintf(mErrorText, kErrorTextSize, fmt, args);
    va_end(args);
    if (mErrorFunction) mErrorFunction(mErrorText);
}

// The "%s" keeps percent signs in script words from being taken as format directives.
void VezevEdozer::DefaultErrorFunction(const char* text) { OSPanic(__FILE__, __LINE__, "%s", text); }
