// The garage's category menu on "FECustomizationMenu.fng": the customisation
// flow lays out its options through the animated menu; the screen adds the
// basket car's statistics and tier, the cash, the title and the look-ahead
// panel that previews the highlighted category.
#pragma once
#include "fe/garage/stat_widget.h"
#include "fe/ui/widgets/anim_menu.h"
#include "save/cardb/vehicle_commands.h"

class FECustomizationMenu : public FEAnimMenu {
public:
    static constexpr const char* kPackage = "FECustomizationMenu.fng";
    static constexpr u32 kTitleText = 0xCFC1136Cu, kCashFormatText = 0xE97F5CFCu;

    explicit FECustomizationMenu(ScreenConstructorData* data);
    ~FECustomizationMenu() override;

    // The car's name and mode, the cash and the statistics and tier of the
    // car with the cart fitted (left as they were when that car cannot be made).
    void Setup(const DALVehicleCommands::CarInfo& info);
    // Shows the panel, then its picture (a texture hash) and its text (a text id).
    void SetLookAheadHashes(u32 textureHash, u32 textHash);
    void ShowLookAheadPanel();
    FECustomizeCarStatsWidget& GetStats() { return mStats; }

    // The live menu; cleared by its destructor only while it still names that menu.
    static FECustomizationMenu* mInstance;

private:
    FECustomizeCarStatsWidget mStats;
};
