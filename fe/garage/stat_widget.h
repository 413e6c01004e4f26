// The performance bars a garage, car-choice or reward screen shows: a fixed
// number of rows of a coloured bar, its level number and its name; the car
// form adds each row's change as signed text, the car's name, its race
// mode's name and icon, and its tier badge. The screens feed them with the
// data layer's statistics commands.
#pragma once
#include "fe/ui/widgets/streamed_icon.h"
#include "platform/os_types.h"
#include "save/cardb/vehicle_commands.h"
#include "save/cardb/vehicle_stats.h"

class FEString;

class FECustomizeStatsWidget {
public:
    // Rows 1..count: "STATS_BAR_%d" on "STATS_BACKING_%d", "STATS_LEVEL_%d"
    // and "STATS_HEADER_%d"; objects the package lacks stay null.
    FECustomizeStatsWidget(const char* package, int count, float minimum, float maximum);
    // Virtual: the car form is deleted through this type as well.
    virtual ~FECustomizeStatsWidget();
    FECustomizeStatsWidget(const FECustomizeStatsWidget&) = delete;
    FECustomizeStatsWidget& operator=(const FECustomizeStatsWidget&) = delete;

    // The row's bar in its level's colour, level + 1 as its number, its bar
    // filled to value and its name text. A row outside the widget is ignored.
    virtual void SetValue(unsigned index, unsigned nameText, unsigned level, float value);
    int GetCount() const { return mCount; }

protected:
    int mCount;
    FEStatsBar** mBars;
    FEObject** mBarObjects;
    FEString** mLevels;
    FEString** mNames;
};

class FECustomizeCarStatsWidget : public FECustomizeStatsWidget {
public:
    static constexpr int kPackageNameBytes = 128;
    FECustomizeCarStatsWidget(const char* package, int count, float minimum, float maximum);

    using FECustomizeStatsWidget::SetValue;
    // As the plain row, then the change into "STATS_DELTA_%d": "+n" or "-n",
    // n = ceil(|400 x change|), so a whole bar of the usual range reads 100.
    virtual void SetValue(unsigned index, unsigned nameText, unsigned level, float value, float change);
    // The car's name, its mode's name and the mode's icon.
    void Setup(const DALVehicleCommands::CarInfo& info);
    // The badge texture "CAR_TIER_%d", the tier as it is.
    void SetTier(unsigned char tier);
    const char* GetPackage() const { return mPackage; }

    // The change as the row writes it (8 characters at most).
    static void FormatChange(float change, char* out, int size);

private:
    char mPackage[kPackageNameBytes] = {};
};

// The tier badge of a package's "CAR_TIER" image: the texture "CAR_TIER_%d".
void FESetTierBadge(const char* package, int tier);
