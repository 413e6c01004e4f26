// The development car browser's text panel on "UI_DebugCarCustomize.fng":
// its field labels, the vehicle and preset ride browsed, the current part
// with its place among the slot's parts and kits, and a help panel listing
// the browser's commands. Every text is plain, never localised.
#pragma once
#include "fe/ui/menu_screen.h"

class FeDebugCarCustomizeScreen : public MenuScreen {
public:
    static constexpr const char* kPackage = "UI_DebugCarCustomize.fng";
    static constexpr u32 kHelpPanel = 0x17B1F254, kHelpToggle = 0x243F4B37;
    static constexpr u32 kVehicleName = 0x03E40712, kPresetName = 0x03E40716;
    static constexpr u32 kPartPlace = 0x03E40714, kKitPlace = 0x03E40715;
    static constexpr u32 kPartText = 0xB1027477, kPartName = 0xEFFE7224, kCarTypeName = 0xD6D32016,
                         kMaterialName = 0x06A81554;
    static constexpr const char* kBadData = "BAD DATA!";

    explicit FeDebugCarCustomizeScreen(ScreenConstructorData* data);
    ~FeDebugCarCustomizeScreen() override;
    void Setup();
    void ToggleHelp();
    bool IsHelpShown() const { return mHelpShown; }
    // A null name leaves its string as it is.
    void RefreshPresetRideData(const char* vehicleName, const char* presetName);
    // Numbers are 1-based; a null text shows kBadData.
    void RefreshPartData(int partNumber, int partCount, int kitNumber, int kitCount, const char* partText,
                         const char* partName, const char* carTypeName, const char* materialName);

    static FeDebugCarCustomizeScreen* sInstance;

private:
    bool mHelpShown = true; // Setup toggles it off
};
