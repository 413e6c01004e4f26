// The subtitler: loading the movie's subtitle file (the language's first,
// else the plain one), its clock over the ticker with pauses left out, and
// the per-tick walk that shows or hides one record a tick.
#include "movie/subtitler.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/localize.h"
#include "foundation/base/name_hash.h"
#include "foundation/base/ticker.h"
#include "foundation/files/bfile.h"
#include "foundation/memory/heap.h"
#include "movie/movie_player.h"
#include "sim/iface/build_region.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// Drives timed text in a front-end package through a table of optional calls, each tested before
// use. BeginningMovie loads the records and ends in OnLoad, where the subclass finds its objects;
// Start then sets the clock going, and Update compares it with the next record and passes a due
// label to OnKeyFrameUpdate. The player reaches the subtitler through one static pointer, which
// the newest instance takes over, so the static notifications go to that one alone.
SubtitlePackageCalls gSubtitlePackage;
SubTitler* SubTitler::s_pCurrentSubtitler = nullptr;

namespace {

const u32 kNullLabel = bStringHash("NULL");

u16 Le16(const u8* p) { return u16(p[0] | p[1] << 8); }
u32 Le32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

void StartScript(const char* package, u32 object, const char* script) {
    if (gSubtitlePackage.mStartScript) gSubtitlePackage.mStartScript(package, object, FEHashUpper(script));
}

class GenericSubTitler final : public SubTitler {
public:
    void OnLoad(const char* movieName) override;
    void OnKeyFrameUpdate(unsigned labelHash) override;

private:
    void* mString = nullptr;  // "SUBTITLES_TEXT"
    void* mBacking = nullptr; // "SUBTITLES_BACKING"
};

// Looks the objects up again for each load, as the package may differ. Without the text object the
// backing is still remembered, but no script starts.
void GenericSubTitler::OnLoad(const char*) {
    const SubtitlePackageCalls& p = gSubtitlePackage;
    mString = p.mFindString ? p.mFindString(mPackageName, FEHashUpper("SUBTITLES_TEXT")) : nullptr;
    mBacking = p.mFindObject ? p.mFindObject(mPackageName, FEHashUpper("SUBTITLES_BACKING")) : nullptr;
    if (!mString) return;
    if (p.mSetText) p.mSetText(mString, "");
    if (p.mSetVisible) p.mSetVisible(mString, false);
    StartScript(mPackageName, FEHashUpper("SUBTITLES_TEXT"), "SHOWSUBS");
}

// Hides on the "NULL" label and also on a label with no text, so an unknown string never leaves an
// empty box. The backing is hidden by moving it far down, not by its visibility, and showing a
// line moves it back to 4 above the text's top edge.
void GenericSubTitler::OnKeyFrameUpdate(unsigned hash) {
    const SubtitlePackageCalls& p = gSubtitlePackage;
    const char* text = p.mLocalizedText ? p.mLocalizedText(hash) : Localize::GetLocalizedString(hash);
    if (hash == kNullLabel || !text || !text[0]) {
        if (mBacking && p.mSetTop) p.mSetTop(mBacking, kSubtitleHiddenTop);
        if (mString && p.mSetText) p.mSetText(mString, "");
        if (mString && p.mSetVisible) p.mSetVisible(mString, false);
        return;
    }
    if (!mString) return;
    if (p.mSetLanguageHash) p.mSetLanguageHash(mString, hash);
    if (mBacking && p.mSetTop && p.mTop) p.mSetTop(mBacking, p.mTop(mString) - 4.0f);
    if (p.mSetVisible) p.mSetVisible(mString, true);
}

// Accepts 1 to 31 letters. The cast matters because isalpha is undefined for negative char values.
bool IsLanguageName(const char* s) {
    if (!s || !s[0] || std::strlen(s) > 31) return false;
    for (; *s; ++s)
        if (!std::isalpha(static_cast<unsigned char>(*s))) return false;
    return true;
}

} // namespace

bool SubtitleFileName(char* out, int size, const char* movie, const char* language) {
    if (!MoviePlayer::IsSafeMovieName(movie)) return false;
    if (language && !IsLanguageName(language)) return false;
    const int n = language ? std::snprintf(out, size_t(size), "SUBTITLES\\%s_%s.sub", movie, language)
                           : std::snprintf(out, size_t(size), "SUBTITLES\\%s.sub", movie);
    // snprintf returns the length it wanted, so a name that would be cut short is refused. In a
    // 64-byte buffer the plain form fits movie names of up to 49 characters: 10 + 49 + 4 = 63.
    return n > 0 && n < size;
}

int PrepareSubtitleRecords(u8* file, int size) {
    // Whole records only: 28 bytes give a limit of 3, and a size of zero or less gives 0.
    const int limit = size > 0 ? size / kSubtitleRecordSize : 0;
    int n = 0;
    // Host order is the file's order: the swap leaves each field as it is.
    // A file without its end record stops at its last whole record.
    while (n < limit && Le16(file + n * kSubtitleRecordSize) != kSubtitleEndTime) ++n;
    return n;
}

SubTitler::SubTitler() { s_pCurrentSubtitler = this; }

SubTitler::~SubTitler() {
    Unload();
    // A newer subtitler may have taken the pointer already, and then it has to stay.
    if (s_pCurrentSubtitler == this) s_pCurrentSubtitler = nullptr;
}

SubTitler* SubTitler::CreateSubTitler() { return new GenericSubTitler; }

bool SubTitler::ShouldShowSubTitles() {
    return gSubtitlePackage.mShouldShowSubtitles ? gSubtitlePackage.mShouldShowSubtitles() : BuildRegion::ShouldShowSubtitles();
}

void SubTitler::OnLoad(const char*) {}

void SubTitler::BeginningMovie(const char* movie, const char* package) {
    if (ShouldShowSubTitles()) Load(movie, package);
    // The movie's own script starts whether or not subtitles are shown or a file was found.
    if (movie && MoviePlayer::IsSafeMovieName(movie)) StartScript(package ? package : "", FEHashUpper(movie), "SHOW");
}

void SubTitler::Load(const char* movie, const char* package) {
    Unload();
    if (!movie) return;
    char name[64];
    // Only a checked movie name reaches a file name: never a path out of the disc's subtitle folder.
    if (!SubtitleFileName(name, sizeof name, movie, Localize::GetLanguageName(Localize::GetCurrentLanguage())) ||
        !bFileExists(name)) {
        // Also reached when the name with the language does not fit the buffer.
        if (!SubtitleFileName(name, sizeof name, movie, nullptr)) return;
    }
    int size = 0;
    u8* file = static_cast<u8*>(bGetFile(name, &size, 0));
    if (file) LoadRecords(file, size, movie, package);
}

// Takes ownership of the file and frees the one held before. The package name has to be set before
// OnLoad, which looks objects up by it, and the zero tick reference holds the records back until
// Start.
void SubTitler::LoadRecords(u8* file, int size, const char* movie, const char* package) {
    Unload();
    mFile = file;
    if (!mFile) return;
    mNextRecord = 0;
    mElapsed = 0.0f;
    mTickReference = 0;
    mRecords = PrepareSubtitleRecords(mFile, size);
    std::snprintf(mPackageName, sizeof mPackageName, "%s", package ? package : "");
    const bool wide = gSubtitlePackage.mWidescreenOption && gSubtitlePackage.mWidescreenOption() != 0;
    StartScript(mPackageName, kSubtitleLayoutObject, wide ? "WIDESCREEN" : "REGULAR");
    OnLoad(movie);
}

void SubTitler::Unload() {
    if (mFile) bFree(mFile);
    mFile = nullptr;
    mRecords = 0;
    mNextRecord = 0;
}

void SubTitler::NotifyFirstFrame() {
    if (s_pCurrentSubtitler) s_pCurrentSubtitler->Start();
}

void SubTitler::NotifyPaused(bool paused) {
    if (s_pCurrentSubtitler) s_pCurrentSubtitler->SetPaused(paused);
}

void SubTitler::Start() {
    mTickReference = bGetTicker();
    if (mTickReference == 0) mTickReference = 1; // 0 means not started
}

// Adds the time since the last call and moves the reference, so no stretch counts twice. The
// reference moves during a pause too, which drops that time. Calling this before Start would set a
// reference and so start the clock; Update therefore checks for zero first.
float SubTitler::GetElapsedTime() {
    const u32 now = bGetTicker();
    if (!mPaused) mElapsed += bGetTickerDifference(mTickReference, now) * 0.001f;
    mTickReference = now ? now : 1;
    return mElapsed;
}

void SubTitler::SetPaused(bool paused) {
    mPaused = paused ? 1 : 0;
    // Resuming: the time paused is never counted.
    if (!paused && mTickReference) mTickReference = bGetTicker() ? bGetTicker() : 1;
}

void SubTitler::Update(unsigned message) {
    if (message != kSubtitleTickMessage || !mFile || !mTickReference) return;
    const float t = GetElapsedTime();
    if (mNextRecord >= mRecords) return;
    const u8* r = mFile + mNextRecord * kSubtitleRecordSize;
    // Whole tenths, cut to the 16 bits a record's time has: 1.96 s gives 19, so a record of time
    // 20 waits for 2.0 s.
    const u32 now = u32(int(t * 10.0f)) & 0xFFFF;
    if (Le16(r) <= now) {
        // One record at most is taken per tick, so after a long gap the overdue ones follow on
        // successive ticks.
        ++mNextRecord;
        OnKeyFrameUpdate(Le32(r + 4));
    }
}
