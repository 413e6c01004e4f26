// The jukebox: the first profile's licensed-music playlist on
// "FEJukebox.fng", three songs a page. The player listens to a song, says in
// which parts of the game it may play, reorders the list and resets every
// song to playable; leaving restarts the music player with the play state.
#pragma once
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/widgets/array_scroller.h"

// One row: the song's info, title, artist, album and playable state.
class JukeboxSlot : public ArraySlot {
public:
    JukeboxSlot(const char* package, FEObject* info, FEObject* title, FEObject* artist, FEObject* album,
                FEObject* state);
    void Update(ArrayDatum* datum, bool selected, FEObject* cursor) override;
    const char* mPackage;
    FEObject* mInfo;
    FEObject* mTitle;
    FEObject* mArtist;
    FEObject* mAlbum;
    FEObject* mState;
};

struct JukeboxDatum : public ArrayDatum {
    explicit JukeboxDatum(int song) : ArrayDatum(0, 0), mSongIndex(song) {}
    int mSongIndex;
};

class FeJukeboxScreen : public ArrayScrollerMenu {
public:
    static constexpr int kRows = 3;
    static constexpr u32 kHeaderCaption = 0x4B2CF2D1, kHeaderIcon = 0xD6494A2A, kPlayStateText = 0xCA74A2FA;
    static constexpr u32 kFilterOnText = 0x262890FE, kFilterOffText = 0x34EDA240;
    // Header caption and icon by display mode 1, 2, 3, then any other.
    static constexpr u32 kModeCaptions[4] = {0xEBC07EEA, 0xFE356407, 0x93D58A0C, 0x881F8EFA};
    static constexpr u32 kModeIcons[4] = {0xAD55F10B, 0x0D586732, 0x775B2071, 0};

    explicit FeJukeboxScreen(ScreenConstructorData* data);
    ~FeJukeboxScreen() override;
    static FeJukeboxScreen* mInstance;

    void AddVibelist(int song) { AddDatum(new JukeboxDatum(song)); }
    int GetCurrentSongIndex() const;
    void RefreshHeader() override;
    void RefreshPlayState();
    bool IsReorderMode() const { return mReorderMode; }
    void SetReorderMode(bool on) { mReorderMode = on; }
    int GetDisplayMode() const { return mDisplayMode; }

private:
    bool mReorderMode = false;
    int mDisplayMode = 1;
};

class JukeboxStateManager : public FEStateManager {
public:
    static constexpr const char* kPackage = "FEJukebox.fng";
    static constexpr u32 kSoundTemplate = 0xB2A35983;
    static constexpr u32 kResetText = 0x25B3C0DE;
    static constexpr int kStateList = 0, kStateReset = 1;

    JukeboxStateManager(FEStateManager* parent, int entry);
    ~JukeboxStateManager() override;
    const char* GetFlowName() const override { return "JukeboxStateManager"; }
    void Start() override { Push(kPackage, kStateList); }
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandlePadAccept() override;
    void HandlePadLeft(u32) override { ChangePlayability(-1, 7); }
    void HandlePadRight(u32) override { ChangePlayability(1, 8); }
    void HandlePadUp() override { MoveSong(1); }
    void HandlePadDown() override { MoveSong(-1); }
    void HandlePadButton(int button) override;
    void HandlePadBack() override;
    void HandleShowDialog() override;
    void HandleButtonPressed(u32 hash) override;
    void HandleResetToDefault();
    bool IsChanged() const { return mChanged; }

private:
    void SetupVibelist();
    void ChangePlayability(int step, int sound);
    void MoveSong(int step);
    int mSongIndex = -1;
    bool mChanged = false;
};
