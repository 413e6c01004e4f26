// The debug car browser's panel: labels, help and the browsed part's texts.
#include "fe/garage/debug_car_screen.h"

#include "fe/engine/fe_object_api.h"

// Writes every text of the debug browser's panel as plain strings into its package. Building the
// screen fills the labels and closes the help; after that the two refresh methods overwrite single
// strings as the browsed car or part changes. The static pointer gives access to the screen built
// last.
FeDebugCarCustomizeScreen* FeDebugCarCustomizeScreen::sInstance = nullptr;

namespace {

using DebugCarArg = FE::String::LocArg;

struct DebugCarText {
    u32 mString;
    const char* mText;
};

// The string labelled "None" is also kPresetName, so it reads "None" until RefreshPresetRideData
// is given a preset name.
constexpr DebugCarText kDebugCarLabels[] = {
    {0x036DB742, "CarName"},  {0x036DB743, "LookupSlotID"}, {0x036DB744, "Preset"}, {0x036DB745, "BodyKitType"},
    {0x036DB746, "PartInfo"}, {0x036DB747, "PartKitNum"},   {0x036DB748, "BodyKitNum"}, {0xD28B9316, "Name"},
    {0xBF8BFF42, "PartID"},   {0xB271B295, "Car"},          {0xDD51C8B0, "Material"}, {0x03E40716, "None"},
    {0x03E40717, "Stock"},
};

// The first entry shares its string with kHelpToggle: it reads "Hide" while the help is open and
// "Help" once it is closed.
constexpr DebugCarText kDebugCarHelp[] = {
    {0x243F4B37, "Hide"},           {0x243F4B38, "Install Part"},    {0x243F4B39, "Uninstall Part in Slot"},
    {0x243F4B3A, "Free Roam"},      {0x243F4B3B, "Save to Memcard"}, {0x243F4B3C, "Dump Preset Data"},
};

// Plain text through the formatter: "{0:s}" copies it as it is.
void DebugCarPlain(const char* package, u32 string, const char* text) {
    // The text is passed as an argument, not as the format, so braces in a name are not taken for
    // fields.
    FE::String::Printf(package, string, "{0:s}", {DebugCarArg::Text(text)});
}

} // namespace

FeDebugCarCustomizeScreen::FeDebugCarCustomizeScreen(ScreenConstructorData* data) : MenuScreen(data) {
    sInstance = this;
    Setup();
}

FeDebugCarCustomizeScreen::~FeDebugCarCustomizeScreen() {
    // A newer screen may already have taken the pointer, and its entry must survive this one's
    // end.
    if (sInstance == this) sInstance = nullptr;
}

void FeDebugCarCustomizeScreen::Setup() {
    for (const DebugCarText& t : kDebugCarLabels) DebugCarPlain(mPackageName, t.mString, t.mText);
    // This flips the state instead of setting it, so a second call to Setup would open the help.
    ToggleHelp();
}

void FeDebugCarCustomizeScreen::ToggleHelp() {
    mHelpShown = !mHelpShown;
    FEObject* panel = FE::Object::FindObject(mPackageName, kHelpPanel);
    if (mHelpShown) {
        // The texts are written at each opening because closing replaces the first one with
        // "Help".
        for (const DebugCarText& t : kDebugCarHelp) DebugCarPlain(mPackageName, t.mString, t.mText);
        FE::Object::SetVisibility(panel, true);
        return;
    }
    DebugCarPlain(mPackageName, kHelpToggle, "Help");
    FE::Object::SetVisibility(panel, false);
}

void FeDebugCarCustomizeScreen::RefreshPresetRideData(const char* vehicleName, const char* presetName) {
    if (vehicleName) DebugCarPlain(mPackageName, kVehicleName, vehicleName);
    if (presetName) DebugCarPlain(mPackageName, kPresetName, presetName);
}

void FeDebugCarCustomizeScreen::RefreshPartData(int partNumber, int partCount, int kitNumber, int kitCount,
                                                const char* partText, const char* partName, const char* carTypeName,
                                                const char* materialName) {
    FE::String::Printf(mPackageName, kPartPlace, "({0:d} / {1:d})", {DebugCarArg::Int(partNumber), DebugCarArg::Int(partCount)});
    FE::String::Printf(mPackageName, kKitPlace, "({0:d} / {1:d})", {DebugCarArg::Int(kitNumber), DebugCarArg::Int(kitCount)});
    const DebugCarText texts[] = {{kPartText, partText}, {kPartName, partName}, {kCarTypeName, carTypeName},
                                  {kMaterialName, materialName}};
    // Null is replaced here, before the text reaches the formatter, so one missing name does not
    // hide the other three.
    for (const DebugCarText& t : texts) DebugCarPlain(mPackageName, t.mString, t.mText ? t.mText : kBadData);
}
