// The jukebox screen and its flow.
#include "fe/ui/flows/jukebox.h"

#include "data/dal_manager.h"
#include "fe/engine/core/fe_wide_string.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "messages/message.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "save/dal_options.h"
#include "save/jukebox.h"
#include "save/save_game_calls.h"
#include "save/user_profile.h"

#include <cstdio>

namespace {

// Points into the current profile's own jukebox, or is null when there is no profile. Callers test
// for null each time and fetch it afresh rather than keep it.
Jukebox* Playlist() {
    UserProfile* profile = UserProfile::Get();
    return profile ? &profile->GetJukebox() : nullptr;
}

// The songs the jukebox shows: every entry but the playlist's last.
int ShownSongs() {
    // Ten entries give nine rows, songs 0 to 8. The empty test keeps an empty playlist at 0
    // instead of -1.
    const Jukebox* songs = Playlist();
    return songs && !songs->empty() ? int(songs->size()) - 1 : 0;
}

} // namespace

// ---- Rows --------------------------------------------------------------------------------

JukeboxSlot::JukeboxSlot(const char* package, FEObject* info, FEObject* title, FEObject* artist, FEObject* album,
                         FEObject* state)
    : ArraySlot(info), mPackage(package), mInfo(info), mTitle(title), mArtist(artist), mAlbum(album), mState(state) {}

void JukeboxSlot::Update(ArrayDatum* datum, bool selected, FEObject* cursor) {
    ArraySlot::Update(datum, selected, cursor);
    FEObject* const texts[4] = {mTitle, mArtist, mAlbum, mState};
    const Jukebox* songs = Playlist();
    const auto* song = static_cast<JukeboxDatum*>(datum);
    // A row may have no datum, and the playlist can be gone or shorter than when the datum was
    // made, so the index is checked against its present size before it is used.
    const bool shown = song != nullptr && songs != nullptr && song->mSongIndex >= 0 &&
                       song->mSongIndex < int(songs->size());
    // Visibility is set before the early return, so a row that has lost its song hides its old
    // texts instead of leaving them on screen.
    for (FEObject* text : texts) FE::Object::SetVisibility(text, shown);
    if (!shown) return;
    // Until the music attributes carry their texts, a row names its song by
    // its place in the song mapping and its collection key.
    const JukeboxEntry& entry = (*songs)[unsigned(song->mSongIndex)];
    char line[64];
    // The stored place counts from 0 and the text from 1: place 0 reads "SONG 1".
    std::snprintf(line, sizeof line, "SONG %d", int(entry.mSongIndex) + 1);
    FE::String::SetString(mTitle, FEWideString(line).GetString());
    std::snprintf(line, sizeof line, "%08X", unsigned(entry.mSongKey));
    FE::String::SetString(mArtist, FEWideString(line).GetString());
    FE::String::SetString(mAlbum, u"");
    FE::String::SetString(mState, entry.mPlayability ? u"ON" : u"OFF");
}

// ---- The screen --------------------------------------------------------------------------

FeJukeboxScreen* FeJukeboxScreen::mInstance = nullptr;

FeJukeboxScreen::FeJukeboxScreen(ScreenConstructorData* data) : ArrayScrollerMenu(data, 1, kRows, true, false) {
    mInstance = this;
    char name[5][32];
    // The package numbers its objects from 1, so the first row looks up "VIBELIST_INFO_1",
    // "VIBELIST_TITLE_1" and so on. The order of the formats must match the order of JukeboxSlot's
    // arguments, since the objects are handed over by position.
    for (int n = 1; n <= kRows; ++n) {
        const char* const formats[5] = {"VIBELIST_INFO_%d", "VIBELIST_TITLE_%d", "VIBELIST_ARTIST_%d",
                                        "VIBELIST_ALBUM_%d", "VIBELIST_STATE_%d"};
        FEObject* objects[5];
        for (int i = 0; i < 5; ++i) {
            FE::String::SNPrintf(name[i], sizeof name[i], formats[i], n);
            objects[i] = FE::Object::FindObject(mPackageName, FEHashUpper(name[i]));
        }
        AddSlot(new JukeboxSlot(mPackageName, objects[0], objects[1], objects[2], objects[3], objects[4]));
    }
    // The destructor sends the same message with false, so the two stay paired over the screen's
    // life.
    MControlWayscore(true, 0, 0, 0).Send(Verude::kPortJuke);
}

FeJukeboxScreen::~FeJukeboxScreen() {
    MControlWayscore(false, 0, 0, 0).Send(Verude::kPortJuke);
    // If a newer screen has already put itself in mInstance, the older one's end must not wipe it
    // out.
    if (mInstance == this) mInstance = nullptr;
}

int FeJukeboxScreen::GetCurrentSongIndex() const {
    const auto* datum = static_cast<const JukeboxDatum*>(GetCurrentDatum());
    return datum ? datum->mSongIndex : -1;
}

void FeJukeboxScreen::RefreshHeader() {
    ArrayScrollerMenu::RefreshHeader();
    RefreshPlayState();
    // Display modes 1 to 3 become table places 0 to 2, and anything else, 0 included, falls to
    // place 3. The caption and icon tables therefore need four entries each, in the same order.
    const int mode = mDisplayMode >= 1 && mDisplayMode <= 3 ? mDisplayMode - 1 : 3;
    FE::String::SetLanguageHash(mPackageName, kHeaderCaption, kModeCaptions[mode]);
    FEObject* icon = FE::Object::FindObject(mPackageName, kHeaderIcon);
    // A zero hash means the mode has no icon: the texture is left alone and the next line hides
    // the object.
    if (kModeIcons[mode] != 0) FE::Image::SetTextureHash(icon, kModeIcons[mode]);
    FE::Object::SetVisibility(icon, kModeIcons[mode] != 0);
    char name[32];
    for (int n = 1; n <= GetRows(); ++n) {
        FE::String::SNPrintf(name, sizeof name, "VIBELIST_INDEX_%d", n);
        // Rows are numbered by their place in the whole list, not on the screen: with the top
        // index at 5, the first row shows 6.
        FE::String::Printf(mPackageName, FEHashUpper(name), "{0:d}", {FE::String::LocArg::Int(n + GetTopIndex())});
    }
}

void FeJukeboxScreen::RefreshPlayState() {
    int filter = 0;
    gTheDALManager.GetInt(DALOptions::kVibelistClassFilter, filter);
    FE::String::SetLanguageHash(mPackageName, kPlayStateText, filter ? kFilterOnText : kFilterOffText);
}

// ---- The flow ----------------------------------------------------------------------------

JukeboxStateManager::JukeboxStateManager(FEStateManager* parent, int entry) : FEStateManager(parent, entry) {
    // Pushed for the flow's whole life and popped in the destructor, so the sounds in use before
    // come back when the flow goes.
    if (FESound::mInstance) FESound::mInstance->PushSoundTemplate(kSoundTemplate);
}

JukeboxStateManager::~JukeboxStateManager() {
    if (FESound::mInstance) FESound::mInstance->PopSoundTemplate();
}

// The list can be filled only now, because SetupVibelist reaches the screen through mInstance,
// which the screen's constructor sets.
void JukeboxStateManager::HandleScreenConstructed(MenuScreen*) {
    if (mCurrentState == kStateList) SetupVibelist();
}

void JukeboxStateManager::SetupVibelist() {
    FeJukeboxScreen* screen = FeJukeboxScreen::mInstance;
    if (screen == nullptr) return;
    // Clearing first keeps a second set-up from listing the songs twice. The position is set
    // before the header is refreshed, as the row numbers come from the top index, and mSongIndex
    // is read last so that it names the song the cursor really starts on.
    screen->ClearData();
    for (int song = 0; song < ShownSongs(); ++song) screen->AddVibelist(song);
    screen->SetInitialPosition(0, -1);
    screen->RefreshHeader();
    mSongIndex = screen->GetCurrentSongIndex();
}

void JukeboxStateManager::HandlePadAccept() {
    if (mCurrentState != kStateList) return;
    FESound::Play(1);
    const FeJukeboxScreen* screen = FeJukeboxScreen::mInstance;
    const Jukebox* songs = Playlist();
    // Stays -1 without a screen or a current row, and the range check below then sends nothing.
    // The sound has played by then either way.
    const int song = screen ? screen->GetCurrentSongIndex() : -1;
    if (songs != nullptr && song >= 0 && song < int(songs->size()))
        MPlayJukeboxSong(u64((*songs)[unsigned(song)].mSongKey)).Enqueue(Verude::kPortFrontend, 0);
}

void JukeboxStateManager::ChangePlayability(int step, int sound) {
    FeJukeboxScreen* screen = FeJukeboxScreen::mInstance;
    // Outside reorder mode a step changes the song's playability; MoveSong has the opposite test,
    // so one step never does both.
    if (mCurrentState != kStateList || screen == nullptr || screen->IsReorderMode()) return;
    mChanged = true;
    gTheDALManager.IncrementInt(DALOptions::kVibelistSongPlayability, step, screen->GetCurrentSongIndex());
    screen->RefreshHeader();
    FESound::Play(sound);
}

void JukeboxStateManager::MoveSong(int step) {
    FeJukeboxScreen* screen = FeJukeboxScreen::mInstance;
    if (mCurrentState != kStateList || screen == nullptr || !screen->IsReorderMode()) return;
    const int now = screen->GetCurrentSongIndex();
    // mSongIndex remembers the song index last seen. If the list's current one is still the same,
    // the step moved nothing and no position is written.
    if (now == mSongIndex) return;
    gTheDALManager.IncrementInt(DALOptions::kVibelistSongPosition, step, now);
    screen->RefreshHeader();
    mSongIndex = now;
}

void JukeboxStateManager::HandlePadButton(int button) {
    if (mCurrentState != kStateList || button != 5) return;
    // Only the state changes here; HandleShowDialog puts up the question for kStateReset and
    // HandleButtonPressed takes the answer.
    ShowDialog(kStateReset);
    FESound::Play(12);
}

void JukeboxStateManager::HandleShowDialog() {
    if (mCurrentState == kStateReset) FEDialogScreen::ShowYesNo(Localize::GetLocalizedString(kResetText));
}

void JukeboxStateManager::HandleButtonPressed(u32 hash) {
    if (mCurrentState != kStateReset) return;
    if (hash == FEDialogScreen::GetButtonHash(0)) {
        PopBack(mPreviousState);
    } else if (hash == FEDialogScreen::GetButtonHash(1)) {
        // Button 0 only closes the dialog, while button 1 closes it and then resets, so the flow
        // has been sent back before the songs are changed.
        PopBack(mPreviousState);
        HandleResetToDefault();
    }
}

void JukeboxStateManager::HandleResetToDefault() {
    // Sets every shown song to playable. The playlist's last entry, which has no row, is left as
    // it was, and so is the order of the songs.
    for (int song = 0; song < ShownSongs(); ++song) gTheDALManager.SetInt(DALOptions::kVibelistSongPlayability, 1, song);
    mChanged = true;
    if (FeJukeboxScreen::mInstance) FeJukeboxScreen::mInstance->RefreshHeader();
}

void JukeboxStateManager::HandlePadBack() {
    if (mCurrentState != kStateList) return;
    // The exit result is 1 once playability was stepped or reset during this flow, else 0. What
    // follows uses only locals and globals, none of the flow's own members; keep it so, since the
    // flow has already been told to end.
    Exit(mChanged ? 1 : 0, true);
    int playState = 0;
    gTheDALManager.GetInt(DALOptions::kPlayState, playState);
    if (gSaveSoundCalls.mInitializeVibelist) gSaveSoundCalls.mInitializeVibelist(true, playState);
    FESound::Play(2);
}
