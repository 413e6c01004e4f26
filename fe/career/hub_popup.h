// The popup beside the selected hub on the career and race-day maps: a short
// window with the hub's name, state and a few lines about it (one of three
// panels by the hub's kind) and, with the details open, the grid of up to
// eight event icons with the highlighted event's name, type, length and
// track picture, the track record and, on showdown and king tiers, the
// progress bars. The map screen owns one, tells it which hub is selected,
// switches its mode, moves its event highlight and places it every frame.
//
// Track pictures stream in one at a time: asking for another while one is on
// its way only remembers the latest request, and a picture that arrives after
// the popup is gone is unloaded at once.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"
#include "sim/iface/fe_map_hub.h"

class FEGroup;
class FEImage;
class FEObject;

class FEMapHubPopupWindow {
public:
    static constexpr u8 kModeHidden = 0, kModeShort = 1, kModeDetails = 2;
    enum Direction : int { kLeft = 1, kRight = 2, kUp = 3, kDown = 4 };
    static constexpr int kGridWidth = 4;
    static constexpr int kMaxBarSegments = 13;
    static constexpr int kKingRecordsShown = 10;
    static constexpr u32 kNoTexture = 0xFFFFFFFFu;
    static constexpr u32 kDetailsSoundTemplate = 0x2A442C5C;
    static constexpr int kSoundLeft = 13, kSoundNoLeft = 28, kSoundRight = 14, kSoundNoRight = 29;
    static constexpr int kDalWidescreen = 5065, kDalSpeedoUnits = 5052;
    static constexpr float kMilesPerKm = 0.621504f;
    // Objects the popup names.
    static constexpr u32 kPositionGroup = 0xE88B4C52, kTrackPicture = 0x588C893A, kModeLabel = 0xBC928EF5,
                         kPanelA = 0x356E9C6A, kPanelB = 0x63969463, kPanelC = 0xE7F68E6A, kEventName = 0xECB3BFC0,
                         kEventModeIcon = 0x08007B4C, kEventLength = 0x072353F8, kRecordValue = 0x30A0F138,
                         kRecordHolder = 0xA05CD9FC, kBarFilledScript = 0x4F90CF9B;
    // Language strings the popup shows.
    static constexpr u32 kTextModeShort = 0x9E800967, kTextModeDetails = 0xBC666AE6, kTextOutOf = 0x483F6065,
                         kTextDominated = 0x28A34713, kTextWon = 0x3343C112, kTextUnlocked = 0x4966610D,
                         kTextLocked = 0xEC4F3284, kTextKm = 0x61279603, kTextMiles = 0x49870DB2,
                         kTextHeats = 0xCB807C71, kTextLaps = 0x2B1D728C, kTextOneRun = 0x8FF0681D,
                         kTextSharedHolder = 0xF5B386C6, kTextCash = 0xE97F5CFC;

    explicit FEMapHubPopupWindow(const char* package);
    ~FEMapHubPopupWindow();
    FEMapHubPopupWindow(const FEMapHubPopupWindow&) = delete;
    FEMapHubPopupWindow& operator=(const FEMapHubPopupWindow&) = delete;

    void NewHubSelected(FEMapHub* hub);
    void SetDisplayMode(u8 mode);
    // Only with the details open and a hub shown.
    void MoveHighlight(int direction);
    void SetPosition(const bVector2& zoom, const bVector2& pan);
    void DisplayInfo();
    void SetPopupHighlights(u8 oldEvent, bool keepOldIcon);
    // The short window's panel now shown, or null.
    FEObject* LoadPreviewWindow(bool restart);
    void LoadTexturePreview(u32 texture);
    void ShowTexturePreview(u32 texture);
    // Segments 1..filled filled, up to total inactive, the rest to 13 hidden.
    void SetupShowDownBar(const char* format, u8 filled, u8 total);
    static void TextureLoadedCallback(void* texture);

    FEMapHub* GetHub() const { return mHub; }
    u8 GetMode() const { return mMode; }
    u8 GetEvent() const { return mEvent; }
    u32 GetPendingTexture() const { return mPendingTexture; }
    u32 GetLoadedTexture() const { return mLoadedTexture; }
    u32 GetQueuedTexture() const { return mQueuedTexture; }
    bool IsSoundTemplatePushed() const { return mSoundTemplatePushed; }

    static FEMapHubPopupWindow* sInstance;

private:
    void SetProgressBars(const FEMapHub& hub);
    void SetKindTexts(const FEMapHub& hub);
    void SetEventGrid(const FEMapHub& hub);
    void SetTrackRecord(const FEMapHub& hub);
    void DescribeEvent(const FEMapEvent& event);
    const FEMapTier* FindTier(const FEMapHub& hub, const FEMapTier** previous) const;

    const char* mPackage;
    FEGroup* mInfoPanel = nullptr;
    FEGroup* mPositionGroup = nullptr;
    FEGroup* mRacewayInfo = nullptr;
    FEGroup* mMapInfo = nullptr;
    FEImage* mPointer = nullptr;
    FEMapHub* mHub = nullptr;
    u8 mMode = kModeHidden;
    u8 mEvent = 0;
    u32 mPendingTexture = kNoTexture;
    u32 mLoadedTexture = kNoTexture;
    u32 mQueuedTexture = kNoTexture;
    int mWidescreen = 0;
    bool mSoundTemplatePushed = false;
};
