// The sample disc's garage screens, from text descriptions: the blueprint
// summary (rows of figures, three statistic bars, the tier badge and mode
// icon), the cars-and-blueprints screen, the repair choice, my cars, the
// race-mode choice, the car lot, the showcase, the tuning, the dyno, the
// category menu, the part list, the window tints, the debug car browser's
// panel and the sculpt screen. Objects are named as the
// garage code finds them; each package answers its leave messages at once
// and hands the pads to its screen.
#pragma once
#include <string>

namespace kltools {

inline constexpr const char* kFngGarageScreenPackages[] = {
    "FEBlueprint_Summary.fng", "FECarsBlueprints.fng", "FEGarageRepairDialog.fng", "FeMyCarsManager.fng",
    "FE_ModeSelect.fng",       "FECarLot.fng",         "FeShowcase.fng",           "FECustomization_TUNING.fng",
    "FEDyno.fng",              "FECustomizationMenu.fng", "FECustomizePart_LIST.fng",
    "FeVisualWindowTint.fng",  "UI_DebugCarCustomize.fng", "FEPaint.fng", "FE_Autosculpt.fng",
    "FEVinylsLayerList.fng",   "FEVinylSelect.fng",    "FeVinylModify.fng",
};

// One of kFngGarageScreenPackages; "" for another name.
std::string FngGarageScreenDescription(const char* packageName);


} // namespace kltools
