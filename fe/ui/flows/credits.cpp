// The credits roll and its flow.
#include "fe/ui/flows/credits.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/core/fe_package.h"
#include "fe/engine/core/fe_wide_string.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/fe_object_render.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/engine/localize.h"
#include "foundation/base/name_hash.h"
#include "fe/ui/fe_manager.h"
#include "sim/iface/build_region.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
// The front end's wall clock (1/4000 s), which runs from the input log, so a
// replayed run rolls the same lines on the same frames.
unsigned CreditsTicker() { return gFEManagerCalls.mRealTimer ? unsigned(gFEManagerCalls.mRealTimer()) : 0u; }
// The clock counts 4000 ticks a second, which is 4 a millisecond: 1000 ticks are the 250 ms gap
// between lines.
constexpr float kTickerPerMs = 4.0f;
} // namespace

// ---- Roll lines --------------------------------------------------------------------------

void CreditsRollLines::AddLineToBuffer(const char* text, int length) {
    // The text is copied and clipped to 127 characters, so the terminator always fits. Of a
    // 159-character stretch the first 127 are kept and the other 32 are dropped.
    Line line{};
    const int n = std::min(length, kLineBytes - 1);
    std::memcpy(line.data(), text, size_t(n));
    line[size_t(n)] = 0;
    mLines.push_back(line);
}

void CreditsRollLines::AddSingle(const char* piece, int length) { AddLineToBuffer(piece, length); }

// For 200 characters with spaces at 5, 11 and so on, the check at 80 cuts at the space at 77, the
// check at 160 cuts at 155, and the last 45 characters follow after the loop. A piece of exactly
// 80 never reaches index 80 and stays whole.
void CreditsRollLines::AddMultiple(const char* piece, int length) {
    int cut = 0, lastSpace = -1;
    for (int i = 0; i < length; ++i) {
        // The space is noted before the cut is tested, so a space exactly at index 80 is itself
        // the place of the cut.
        if (piece[i] == ' ') lastSpace = i;
        if (i > 0 && i % kCutEvery == 0) {
            // A stretch with no space since the last cut is cut where it stands,
            // so a long word never runs into the next cut.
            const int end = lastSpace > cut ? lastSpace : i;
            AddLineToBuffer(piece + cut, end - cut);
            cut = end; // the space starts the next line
        }
    }
    // A remainder of one character is dropped, which also covers a lone space left behind by the
    // last cut. 161 letters without a space give two lines of 80 and nothing more.
    if (length - cut >= 2) AddLineToBuffer(piece + cut, length - cut);
}

// The pieces are copied into mLines, so neither the caller's text nor the local buffer has to
// outlive the call. Null adds nothing, and neither do empty pieces between carets.
void CreditsRollLines::AddStringToBuffer(const char* text) {
    if (text == nullptr) return;
    char localised[kLocalisedChars + 1];
    if (text[0] == '$') {
        // The rest names a string: hashed as text, never used as a format.
        if (!Localize::GetLocalizedString(localised, sizeof localised, bStringHash(text + 1))) localised[0] = 0;
        localised[kLocalisedChars] = 0;
        text = localised;
    }
    const char* piece = text;
    for (;;) {
        const char* caret = std::strchr(piece, '^');
        const int length = caret ? int(caret - piece) : int(std::strlen(piece));
        if (length > 0) {
            if (length < kCutEvery) AddSingle(piece, length);
            else AddMultiple(piece, length);
        }
        if (caret == nullptr) break;
        piece = caret + 1;
    }
}

// ---- The screen --------------------------------------------------------------------------

FeCreditsScreen* FeCreditsScreen::sInstance = nullptr;

// The instance is set here because the flow's HandleScreenConstructed reaches the screen through
// it.
FeCreditsScreen::FeCreditsScreen(ScreenConstructorData* data) : MenuScreen(data) {
    sInstance = this;
    mNextLine = 0;
    InitBuffer();
}

// The list owns its FinishedLine nodes but not the objects they point to, so just the nodes are
// deleted. The instance is cleared only if it is still this screen, so a newer one keeps its
// place.
FeCreditsScreen::~FeCreditsScreen() {
    mRollLines.Clear();
    mCreditsText.Unload();
    if (sInstance == this) sInstance = nullptr;
    while (FinishedLine* f = mFinished.RemoveHead()) delete f;
}

// The region matters just for language 0. In Europe, with that language named ENGLISH, the path
// becomes "CREDITS\UK_ENGLISH.TXT".
void FeCreditsScreen::GetCreditsFileName(char* out, int size) {
    const int language = Localize::GetCurrentLanguage();
    const char* prefix = "";
    const char* name = Localize::GetLanguageName(language);
    if (language == 0) {
        if (BuildRegion::IsAmerica()) prefix = "NA_";
        else if (BuildRegion::IsEurope()) prefix = "UK_";
        else name = "GERMAN";
    }
    std::snprintf(out, size_t(size), "CREDITS\\%s%s.TXT", prefix, name);
}

bool FeCreditsScreen::LoadCreditsFile() {
    char path[64];
    GetCreditsFileName(path, sizeof path);
    const bool ok = sLoadCreditsFile ? sLoadCreditsFile(mCreditsText, path) : mCreditsText.Load(path);
    if (!ok) {
        std::fprintf(stderr, "credits: %s could not be read; nothing rolls\n", path);
        return false;
    }
    mCreditsText.LineWrap(kWrapWidth);
    return true;
}

// The lines are cleared before the load, so a file that cannot be read leaves an empty roll, and
// SpawnNextLine then returns without doing anything.
void FeCreditsScreen::InitBuffer() {
    mRollLines.Clear();
    if (LoadCreditsFile()) {
        char line[CreditsRollLines::kLocalisedChars + 1];
        for (const char16_t* l = mCreditsText.First(); l; l = mCreditsText.Next()) {
            FEWideString wide(l);
            wide.ConvertFromSpecial(line, sizeof line);
            mRollLines.AddStringToBuffer(line);
        }
    }
    mNextLine = 0;
}

// This runs once the package exists, since the template is looked up in it. The clock is restarted
// here, so the first line also waits out the gap.
void FeCreditsScreen::Setup(bool endOfGame) {
    mEndOfGame = endOfGame;
    mTemplateLine = FE::Object::FindObject(mPackageName, kTemplateLine);
    cFEng::Get().QueuePackageMessage(endOfGame ? kMsgStartEndGame : kMsgStartLooping, mPackageName, nullptr);
    mLastTicker = CreditsTicker();
    mElapsedMs = 0.0f;
    InitBuffer();
}

// The time since the last call is added up and the mark is moved on, so no tick counts twice. The
// unsigned difference survives a wrap of the clock: from 0xFFFFFF9C to 100 is 200 ticks, or 50 ms.
float FeCreditsScreen::GetElapsedTime() {
    const unsigned now = CreditsTicker();
    mElapsedMs += float(now - mLastTicker) / kTickerPerMs;
    mLastTicker = now;
    return mElapsedMs;
}

void FeCreditsScreen::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    MenuScreen::NotificationMessage(message, object, param1, param2);
    // Finished lines go first, so a place they free can be filled on the same tick. The clock is
    // read last and only if a line may start; time spent waiting is not lost, because the next
    // reading covers it.
    if (message == FEPackageManager::kScreenTick) {
        CleanupOldLines();
        if (mCanSpawn && mLiveLines < kMaxLiveLines && GetElapsedTime() > kSpawnGapMs) {
            SpawnNextLine();
            mCanSpawn = false;
            mElapsedMs = 0.0f;
        }
    } else if (message == kMsgLineFinished) {
        // The line is just noted here and removed on the next tick, so it still exists while its
        // own message is being handled.
        if (object != nullptr) mFinished.AddTail(new FinishedLine(object));
    } else if (message == kMsgCanSpawn) {
        mCanSpawn = true;
    }
}

void FeCreditsScreen::CleanupOldLines() {
    FEPackage* package = GetPackage();
    while (FinishedLine* f = mFinished.RemoveHead()) {
        // The pointer may be stale if a line was reported twice, so it is only compared with the
        // package's objects and not followed until it is found there.
        FEObject* line = f->mLine;
        delete f;
        // Only the clones this screen made are removed; a second report of
        // the same line finds it gone.
        bool ours = false;
        for (FEMinNode* n = package ? package->mObjects.GetHead() : nullptr; n; n = n->mNext)
            if (n == line && line != mTemplateLine) ours = true;
        // Skipping here keeps mLiveLines right: it falls once for a removed line, however often
        // that line was reported.
        if (!ours) continue;
        package->mObjects.RemNode(line);
        // The cached render goes before the object it was made for is deleted.
        cFEngRender::mInstance->RemoveCachedRender(line);
        delete line;
        --mLiveLines;
        if (line == mLastSpawned) {
            mLastSpawned = nullptr;
            if (mEndOfGame)
                if (FEStateManager* root = FEStateManager::GetRoot()) root->OnPadAccept();
        }
    }
}

void FeCreditsScreen::SpawnNextLine() {
    FEPackage* package = GetPackage();
    if (mTemplateLine == nullptr || package == nullptr || mRollLines.Count() == 0) return;
    if (mNextLine >= unsigned(mRollLines.Count())) mNextLine = 0;
    const char* text = mRollLines.Get(int(mNextLine++));
    const bool header = text[0] == '#';
    if (header) ++text;
    FEObject* line = mTemplateLine->Clone(false);
    // The template may be hidden by its flags, so the clone starts with none set.
    line->mFlags = 0;
    if (line->mData && mTemplateLine->mData) *line->mData = *mTemplateLine->mData;
    char script[32];
    std::snprintf(script, sizeof script, "%s%s", mEndOfGame ? "ROLLCREDIT_ENDGAME" : "ROLLCREDIT", header ? "_HEADER" : "");
    if (line->mType == FE_String) FE::String::SetString(line, FEWideString(text).GetString());
    package->mObjects.AddTail(line);
    line->SetScript(FEHash(script), true);
    mLastSpawned = line;
    ++mLiveLines;
}

// ---- The flow ----------------------------------------------------------------------------

void FECreditsStateManager::Start() {
    // The second argument becomes the current state, which the handlers below test: 1 for the
    // end-of-game roll and 0 for the looping one. Any other entry point pushes nothing.
    if (mEntryPoint == kEntryEndOfGame) Push(kPackage, 1);
    else if (mEntryPoint == kEntryLooping) Push(kPackage, 0);
}

void FECreditsStateManager::HandleScreenConstructed(MenuScreen*) {
    if (FeCreditsScreen::sInstance == nullptr) return;
    if (mCurrentState == 1) FeCreditsScreen::sInstance->Setup(true);
    else if (mCurrentState == 0) FeCreditsScreen::sInstance->Setup(false);
}

// CleanupOldLines comes through here too: when the latest line of an end-of-game roll has gone, it
// sends the root a pad accept.
void FECreditsStateManager::HandlePadAccept() {
    if (mCurrentState == 1) Exit(true);
}

void FECreditsStateManager::HandlePadBack() {
    if (mCurrentState == 0) Exit(true);
}

void FECreditsStateManager::HandleRefresh() {
    if (mCurrentState == 0) cFEng::Get().QueuePackageMessage(FeCreditsScreen::kMsgStartLooping, kPackage, nullptr);
}
