// The vinyl (or decal) choice on "FEVinylSelect.fng": the vinyls offered for
// the car in groups (the right trigger steps the groups, left and right the
// vinyls of one), the car region the vinyl is placed on, black or white for
// a decal that takes no colour, and the garage camera for the region. The
// highlighted vinyl is previewed at once; accept and back are the flow's.
#pragma once
#include "fe/garage/vinyl_part.h"
#include "fe/ui/menu_screen.h"

class FeVinylSelection : public MenuScreen {
public:
    static constexpr const char* kPackage = "FEVinylSelect.fng";
    static constexpr int kNumGroups = 40;
    static constexpr int kStartRegion = 5;
    static constexpr int kNumRegionTexts = 10;
    static constexpr u32 kRegionTexts[kNumRegionTexts] = {0x6EB60ABDu, 0x6EB60ABEu, 0x6EB60ABFu, 0x6EB60AC0u,
                                                          0x6EB60AC1u, 0x6EB60AC2u, 0x6EB60AC3u, 0x6EB60AC4u,
                                                          0x6EB60AC5u, 0x4577628Du};
    static constexpr u32 kRegionString = 0x9149E0D2u, kCountString = 0x84DFD1CAu, kCountFormat = 0x483F6065u,
                         kGroupString = 0x3460C78Fu, kColourPrompt = 0x25E4706Bu;
    static constexpr u32 kDecalTitle = 0x0652B7FCu, kVinylTitle = 0xB6923882u;
    static constexpr u32 kCareerOnlyObject = 0xC35E41CFu;
    // White and black steps of a decal that takes no colour.
    static constexpr u8 kMonoSaturation = 13, kWhiteBrightness = 0, kBlackBrightness = 8;

    explicit FeVinylSelection(ScreenConstructorData* data);
    ~FeVinylSelection() override;
    void Setup(int region, bool decal);
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;

    void ChangeRegion(bool next);
    void ChangeGroup(bool next);
    void SetVinylRegionCamera();
    void RefreshScreen();
    void SetBlackWhiteIfDecal(bool black);

    // The region text shown for a region; 0 without regions.
    u32 RegionText(int region) const;
    VinylSelectablePart* GetHighlighted();
    int GetRegion() const { return mRegion; }
    int GetRegionCount() const { return mRegionCount; }
    int GetGroupCount() const { return mGroupCount; }
    int GetVinylIndex() const { return mVinylIndex; }
    bool IsBlack() const { return mBlack; }
    u32 GetCameraKey() const { return mCameraKey; }

    static FeVinylSelection* sInstance;

private:
    bTList<VinylSelectablePart>& CurrentGroup();
    bool IsMonoDecal();

    bTList<VinylSelectablePart> mGroups[kNumGroups]; // owned
    u8 mGroupOrder[kNumGroups] = {};
    bool mBlack = true;
    DBCarPart mVinylPaint;
    int mVinylIndex = 0;
    int mGroupIndex = 0;
    int mGroupCount = 0;
    int mRegionCount = 0;
    int mRegion = kStartRegion;
    u32 mCameraKey = 0;
    bool mDecal = false;
};
