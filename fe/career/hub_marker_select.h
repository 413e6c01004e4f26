// The reward marker choice after a won or dominated race day: up to five
// face-down markers in a row; the player turns one over and receives it,
// with the basket's cash. On the dominated basket's screen the marker picked
// from the won basket stays revealed at its place and cannot be picked.
#pragma once
#include "fe/ui/widgets/array_scroller.h"

class FEHubStateManager;

class FeMarkerSelectionScreen : public ArrayScrollerMenu {
public:
    static constexpr int kSlots = 5;
    struct MarkerInfo {
        int mKind = 0; // FEMarkerManager::ePossibleMarker; 0: an empty slot
        u32 mValue = 0; // the amount of a cash marker
        u32 mExtra = 0; // the car handle of a part marker
    };
    struct ScreenData {
        int mBasketFlag = 0; // 0 the won basket, 1 the dominated basket
        MarkerInfo mMarkers[kSlots];
        int mCash = 0; // the cash that comes with the basket
    };
    // The marker picked from the won basket, as the marker manager keeps it.
    struct WinMarker {
        MarkerInfo mMarker;
        int mSlot = -1; // 0..4; anything else: none
        u32 mIcon = 0;
    };

    static FeMarkerSelectionScreen* mInstance;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FeMarkerSelectionScreen(data); }
    explicit FeMarkerSelectionScreen(ScreenConstructorData* data);
    ~FeMarkerSelectionScreen() override;

    // The face-down markers and the won basket's revealed one (flag 1).
    void Init(const ScreenData& data);
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    // Turns over the current marker and gives it, with the basket's cash.
    void UtilizeMarker(FEHubStateManager* flow);
    // Empties the scroller and the basket.
    void ClearMarkers();

    // The marker manager's win-screen marker as a held marker: none (slot -1)
    // when its kind is 0 or its saved slot lies outside the five cards.
    static WinMarker ReadWinMarker();

    const ScreenData& GetData() const { return mData; }
    bool IsUsed() const { return mUsed; }
    int GetRevealedSlot() const { return mWinMarker.mSlot; }
    int GetChosenSlot() const { return mChosenSlot; }
    // The slot each face-down marker the player may pick stands at, in row order.
    int GetPickableSlot(int index) { return index >= 0 && GetDatumAt(index) ? int(GetDatumAt(index)->mDescHash) : -1; }
    int CountPickable() const { return CountData(); }

private:
    ScreenData mData;
    bool mUsed = false;
    WinMarker mWinMarker;
    int mChosenSlot = -1;
    int mRevealedIcon = 0, mChosenIcon = 0; // FEStreamedIcon handles; 0 none
};
