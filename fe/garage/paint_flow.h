// The paint flow: one paint screen (body, rims or window tint) for the
// customisation flow. A colour chosen goes into the cart on Accept; one kept
// with button 5 is asked about before Back throws it away; photo mode leaves
// the screen and the choice comes back with it.
#pragma once
#include "fe/garage/selectable_part.h"
#include "fe/ui/fe_state_manager.h"

class FECustomizePaintStateManager : public FEStateManager {
public:
    static constexpr const char* kPackage = "FEPaint.fng";
    enum Category : int { kBodyPaint = 0, kRimPaint = 1, kWindowTint = 2 };
    enum State : int { kStateBody = 0, kStateRims = 1, kStateTint = 2, kStatePhotoMode = 3, kStateDropDialog = 4,
                       kStateLeave = 5 };
    static constexpr u32 kTextDropKept = 0xF4680C18u;
    static constexpr int kSoundKeep = 12, kSoundBack = 2;

    // category: what is painted; it is also the entry state.
    FECustomizePaintStateManager(FEStateManager* parent, int category);
    ~FECustomizePaintStateManager() override;
    const char* GetFlowName() const override { return "FECustomizePaintStateManager"; }

    void Start() override;
    void HandleButtonPressed(u32 button) override;
    void HandleChildFlowDone(int exitCode) override;
    bool HandleIsGameMode(int mode) const override;
    void HandlePadAccept() override;
    void HandlePadBack() override;
    void HandlePadButton(int button) override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleShowDialog() override;
    void HandleStateChange() override;
    // Puts a choice saved when photo mode began back on the screen, once it exists.
    void SetupPaintScreen();

    bool AreColoursKept() const { return mColoursKept; }
    bool IsRestorePending() const { return mRestorePending; }
    int GetCategory() const { return mCategory; }

    static FECustomizePaintStateManager* sInstance;

private:
    void KeepColour();
    void StartPhotoMode();

    bool mColoursKept = false;
    bool mRestorePending = false;
    bool mWindowTint = false;
    int mCategory;
    FeCust::ColourPartData mRestoreColour;
    u32 mAreaId = 0;
    u32 mGroupId = 0;
};
