// The garage's list of the parts of one car slot (or of the performance or
// handling packages) on "FECustomizePart_LIST.fng": four visible rows of
// name, stage and price; the highlighted row is previewed on the garage car
// and the statistics show the change it would make. The rules of buying the
// previewed part live here too, for the customisation flow to call.
#pragma once
#include "data/dal_race_modes.h"
#include "fe/garage/selectable_part.h"
#include "fe/garage/stat_widget.h"
#include "fe/ui/widgets/array_scroller.h"
#include "save/cardb/vehicle_commands.h"
#include "save/cardb/vehicle_stats.h"

#include <memory>

class FEString;
class RideInfo;

// One listed part; the datum owns it.
struct CustomizePartArrayDatum : public ArrayDatum {
    CustomizePartArrayDatum(ISelectablePart* part, bool sculpt) : ArrayDatum(0, 0), mIsSculpt(sculpt), mPart(part) {}
    ~CustomizePartArrayDatum() override { delete mPart; }
    CustomizePartArrayDatum(const CustomizePartArrayDatum&) = delete;
    CustomizePartArrayDatum& operator=(const CustomizePartArrayDatum&) = delete;
    // Previews the part; a sculpt part first stops fast sculpting and lights
    // the hood's sculpt zones only for a hood.
    void SetSelected();

    bool mIsSculpt;
    ISelectablePart* mPart; // owned; never null
};

// Row n (1..4): "UNDER_OPTION_%d" with the strings "LIST_DATA_%d",
// "LIST_STAGE_DATA_%d" and "PART_PRICE_DATA_%d"; strings the package lacks stay null.
class CustomizePartArraySlot : public ArraySlot {
public:
    CustomizePartArraySlot(const char* package, int row);
    void Update(ArrayDatum* datum, bool selected, FEObject* cursor) override;

    FEString* mName;
    FEString* mStage;
    FEString* mPrice;
};

class FECustomizePartList : public ArrayScrollerMenu {
public:
    static constexpr const char* kPackage = "FECustomizePart_LIST.fng";
    static constexpr int kRows = 4;
    static constexpr u32 kInstalledText = 0x4BB5B97Du, kOwnedText = 0xF58D6D7Au, kStageFormat = 0x555558D9u;
    static constexpr u32 kSculptHelpText = 0x663D2A11u, kSelectHelpText = 0xAC258B54u;
    static constexpr u32 kPerformancePackagesText = 0xD6597228u;
    // The handling packages' title by race mode: grip, drift, drag, speed.
    static constexpr u32 kHandlingPackagesText[4] = {0x75819800u, 0xE92EEDFCu, 0x86D4D5DFu, 0xC25C2110u};
    enum ePackageType { kPerformancePackages = 0, kHandlingPackages = 1 };

    explicit FECustomizePartList(ScreenConstructorData* data);
    ~FECustomizePartList() override;

    // The parts of slot (sculpt parts with sculpt; option and secondSlot go
    // to the sculpt part query unchanged, 165 for no second slot).
    void Setup(int slot, const DALVehicleCommands::CarInfo& info, bool sculpt, bool option, int secondSlot);
    // The packages of a type.
    void Setup(int packageType, const DALVehicleCommands::CarInfo& info);
    // Cash, the car's name and mode, and the basket car's statistics as the base of every change.
    void SetupScreenElements(const DALVehicleCommands::CarInfo& info);
    // Takes every part off list: the listable ones become rows, the others
    // are destroyed. Opens on the previewed part, else on the installed one
    // the cart agrees with, else on the first; -1 and no row for none.
    // Returns the number of rows.
    int SetupPartList(bTList<ISelectablePart>& list, bool sculpt);
    // The highlighted part: its logo, the statistics (kept for a car of no
    // mode) and the help line.
    void SetSelectedPart(ISelectablePart* part);
    // The statistics of the car as previewed, with their change from the basket car's.
    void UpdateSlotSliders();
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;

    // ---- Buying the previewed part (player 0's top preview) ----
    // Its price less that of the cart's item of the same kind; 0 without a preview.
    static int PriceToBuy();
    // Cash (id 6005: the career's less the cart) covers PriceToBuy; true without a preview.
    static bool CanAffordPreview();
    // When affordable, moves the preview into cart 0 in place of its kind's
    // item and returns true; otherwise nothing changes (the part stays previewed).
    static bool BuyPreview();
    // Leaving a list: the previews go and the garage car is rebuilt at once.
    static void DiscardPreview();

    bool IsSculptList() const { return mIsSculptList; }
    DALVehicleCommands::RaceMode GetRaceMode() const { return mRaceMode; }
    FECustomizeCarStatsWidget& GetStats() { return mStats; }

    // What the list asks of the rest of the garage; tests replace them.
    struct Calls {
        // A car of the customised type for a statistic; null when it cannot be made.
        RideInfo* (*mNewTemporaryRide)() = nullptr;
        // The three bars of a car; false leaves out unchanged.
        bool (*mSliderStats)(RideInfo* ride, u32 vehicleKey, DALVehicleCommands::RaceMode mode,
                             DALVehicleCommands::SliderBar out[3]) = nullptr;
        // The parts of a slot (its sculpt parts with sculpt); unset, the
        // slot's standard or sculptable parts.
        void (*mSlotParts)(int slot, bTList<ISelectablePart>& list, bool sculpt, bool option, int secondSlot) = nullptr;
        // The packages of a type; unset, the customised car's packages of the type.
        void (*mPackageParts)(bTList<ISelectablePart>& list, int packageType) = nullptr;
    };
    static Calls sCalls;
    static FECustomizePartList* sInstance;

private:
    void HideRowsFrom(int first);

    bool mIsSculptList = false;
    DALVehicleCommands::RaceMode mRaceMode = DALVehicleCommands::RaceMode::Any;
    FECustomizeCarStatsWidget mStats;
    bool mHaveBaseStats = false;
    DALVehicleCommands::SliderBar mBaseStats[3]; // the basket car's, set by SetupScreenElements
};

// Shared by the menu and the list: a temporary car of the customised type
// (null when it cannot be made), the car's vehicle key, and its bars and tier.
std::unique_ptr<RideInfo> FECustomizeTemporaryRide();
u32 FECustomizeVehicleKey();
bool FECustomizeSliderStats(RideInfo* ride, DALVehicleCommands::RaceMode mode, DALVehicleCommands::SliderBar out[3]);
int FECustomizeTier(RideInfo* ride, DALVehicleCommands::RaceMode mode);
// The cash (id 6005) into the package's "CASH_DATA" in the localised format text (else "{0:d}").
void FECustomizeWriteCash(const char* package, u32 formatText);
