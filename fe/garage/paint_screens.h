// The paint screen of the paint flow: body (with hood, spoiler, bumpers and
// skirts), wheel spokes or window tint on the colour chooser. The areas of
// the body and of the spokes each gather their colours in one preview group,
// so the garage car shows every area being painted at once.
#pragma once
#include "fe/garage/colour_chooser.h"

class FECustomizePaint : public FeColourChooser {
public:
    static constexpr const char* kPackage = "FEPaint.fng";
    // Area ids, also the texts the area toggle shows.
    static constexpr u32 kAreaBody = 0x7F964B70u, kAreaHood = 0x7F99970Cu, kAreaSpoiler = 0xA8E69AE0u,
                         kAreaBumperFront = 0x56BA4A95u, kAreaBumperRear = 0x8C1F4FB6u, kAreaSkirts = 0xA6B463A6u,
                         kAreaSpokesFront = 0x72A9EE4Bu, kAreaSpokesRear = 0x7F9EE68Cu, kAreaSpokesAll = 0x3F1B5300u,
                         kAreaWindowTint = 0x19A3B1D7u;
    static constexpr u32 kAreaToggleText = 0xBDD29FDEu, kApplyButton = 0x6DBAAF8Cu;
    static constexpr u32 kBodyObject = 0x32105229u, kWheelObject = 0x8ACFA9D9u;

    struct AreaSlots {
        u32 mArea;
        int mSwatchSlot, mGroupSlot;
    };
    // An area id missing from the table: no slot, so nothing is previewed or installed.
    static AreaSlots LookUpArea(u32 area);

    // swatchSlot and groupSlot as the screen factory chose them; the group slot picks the kind (body, wheels, tint).
    FECustomizePaint(ScreenConstructorData* data, int swatchSlot, int groupSlot);
    ~FECustomizePaint() override;

    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    FeCust::ColourPartData GetSelectedColour() override;
    void UpdatePreviewColour() override { UpdatePreviewColour(true, false); }
    void OnSelectionChanged() override {}

    void UpdatePreviewColour(bool delayed, bool undo);
    u32 GetFilterHash() const { return mAreaToggle.GetCurrentHash(); }
    u32 GetGroupHash() const { return mCategoryToggle.GetCurrentHash(); }
    void Setup(u32 areaId, u32 groupId, FeCust::ColourPartData* colour);
    void RefreshSlot();
    void SetupCamera();
    void BackupColour();
    void RevertColour();
    void HideApplyPaintButton(bool hide);
    // The hue under the bar (the screen's own, not a copy) with the grid's swatch and the group's finish.
    PaintSelectablePart* GetSelectedPart();
    void SetFilterHashes(const u32* ids, int count) { mAreaToggle.SetHashArray(ids, count); }

    FEButtonMultiToggle& GetAreaToggle() { return mAreaToggle; }
    u32 GetCameraKey() const { return mCameraKey; }
    bool GetRevertToBackup() const { return mRevertToBackup; }
    void SetRevertToBackup(bool on) { mRevertToBackup = on; }
    bool GetGroupPushed() const { return mGroupPushed; }
    void SetGroupPushed(bool on) { mGroupPushed = on; }
    const ISelectablePart* GetBackup() const { return mBackup; }

    // The slots the factory made the screen with: the screen kind.
    const int mSlots[2];

    // Whether the garage car has a streamed part in the slot; empty: asks the garage scene.
    static inline bool (*sIsInstalled)(int slot) = nullptr;
    static FECustomizePaint* sInstance;

private:
    static bool IsInstalled(int slot);
    bool IsBodyArea() const;

    FEButtonMultiToggle mAreaToggle;
    u32 mCameraKey = 0;
    ISelectablePart* mBackup = nullptr; // owned
    bool mRevertToBackup = true;
    bool mGroupPushed = false;
};
