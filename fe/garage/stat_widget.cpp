// The statistics rows and the car form's change, name, mode and tier.
#include "fe/garage/stat_widget.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "foundation/base/name_hash.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Formats the numbered name and looks it up by its FEHashUpper hash. Numbers in the package start
// at 1, so callers with a zero-based row pass i + 1.
FEObject* StatsFindNamed(const char* package, const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return FE::Object::FindObject(package, FEHashUpper(name));
}

FEString* StatsFindNamedString(const char* package, const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return FE::String::FindString(package, FEHashUpper(name));
}

// Clamps each channel to 0..255 before packing, so an overflow cannot spill into the neighbouring
// channel. Alpha 255, red 300, green -5 and blue 16 give 0xFFFF0010.
u32 StatsPackedColour(const DALVehicleCommands::LevelColour& c) {
    const auto channel = [](int v) { return u32(v < 0 ? 0 : v > 255 ? 255 : v); };
    return channel(c.mAlpha) << 24 | channel(c.mRed) << 16 | channel(c.mGreen) << 8 | channel(c.mBlue);
}

} // namespace

FECustomizeStatsWidget::FECustomizeStatsWidget(const char* package, int count, float minimum, float maximum)
    : mCount(count > 0 ? count : 0) {
    mBars = new FEStatsBar*[mCount];
    mBarObjects = new FEObject*[mCount];
    mLevels = new FEString*[mCount];
    mNames = new FEString*[mCount];
    for (int i = 0; i < mCount; ++i) {
        mBarObjects[i] = StatsFindNamed(package, "STATS_BAR_%d", i + 1);
        // The bar is created even when its objects were not found, which is why SetValue can use
        // mBars[i] without a null check while it tests the other three arrays.
        mBars[i] = new FEStatsBar(minimum, maximum, mBarObjects[i], StatsFindNamed(package, "STATS_BACKING_%d", i + 1));
        mLevels[i] = StatsFindNamedString(package, "STATS_LEVEL_%d", i + 1);
        mNames[i] = StatsFindNamedString(package, "STATS_HEADER_%d", i + 1);
    }
}

// Frees the bars and the four arrays. The objects and strings were looked up in the package, not
// created here, so they are left alone.
FECustomizeStatsWidget::~FECustomizeStatsWidget() {
    for (int i = 0; i < mCount; ++i) delete mBars[i];
    delete[] mBars;
    delete[] mBarObjects;
    delete[] mLevels;
    delete[] mNames;
}

void FECustomizeStatsWidget::SetValue(unsigned index, unsigned nameText, unsigned level, float value) {
    // The index is unsigned, so a negative row converts to a huge number and is turned away too.
    // The cast is sound because the constructor never lets mCount fall below 0.
    if (index >= unsigned(mCount)) return;
    DALVehicleCommands::GetLevelColour colour{int(level)};
    colour.Execute();
    if (mBarObjects[index] != nullptr) FE::Object::SetColor(mBarObjects[index], StatsPackedColour(colour.mColour));
    if (mLevels[index] != nullptr) FE::String::Printf(mLevels[index], "{0:d}", {FE::String::LocArg::Int(int(level) + 1)});
    mBars[index]->SetValue(0, value);
    if (mNames[index] != nullptr) FE::String::SetLanguageHash(mNames[index], nameText);
}

FECustomizeCarStatsWidget::FECustomizeCarStatsWidget(const char* package, int count, float minimum, float maximum)
    : FECustomizeStatsWidget(package, count, minimum, maximum) {
    if (package != nullptr) std::snprintf(mPackage, sizeof mPackage, "%s", package);
}

void FECustomizeCarStatsWidget::FormatChange(float change, char* out, int size) {
    // Rounds the size up, so the smallest change still shows: 0.001 gives 0.4 and reads "+1", and
    // -0.126 gives 50.4 and reads "-51". The sign is taken from change itself, and exactly 0 reads
    // "+0".
    const int n = int(std::ceil(std::fabs(change * 400.0f)));
    FE::String::LocSNPrintf(out, size, change < 0.0f ? "-{0:d}" : "+{0:d}", {FE::String::LocArg::Int(n)});
}

void FECustomizeCarStatsWidget::SetValue(unsigned index, unsigned nameText, unsigned level, float value, float change) {
    // The base row is drawn first; the delta string is looked up on each call, not cached like the
    // other rows' objects.
    FECustomizeStatsWidget::SetValue(index, nameText, level, value);
    char text[8];
    FormatChange(change, text, sizeof text);
    if (FEString* delta = StatsFindNamedString(mPackage, "STATS_DELTA_%d", int(index) + 1)) {
        FE::String::Printf(delta, "{0:s}", {FE::String::LocArg::Text(text)});
    }
}

void FECustomizeCarStatsWidget::Setup(const DALVehicleCommands::CarInfo& info) {
    FE::String::SetLanguageHash(FE::String::FindString(mPackage, FEHashUpper("CAR_TYPE_DATA")), info.mNameHash);
    // The command turns the mode number into both the text used for the name and the icon texture,
    // so Execute must run before either is read.
    DALVehicleCommands::GetModeHashes mode{int(info.mMode)};
    mode.Execute();
    FE::String::SetLanguageHash(FE::String::FindString(mPackage, FEHashUpper("MODE_TYPE_DATA")), mode.mText);
    FE::Image::SetTextureHash(FE::Image::FindImage(mPackage, "MODE_ICON_GRIP"), mode.mIcon);
}

void FECustomizeCarStatsWidget::SetTier(unsigned char tier) { FESetTierBadge(mPackage, tier); }

void FESetTierBadge(const char* package, int tier) {
    char name[32];
    // The texture name is hashed with bStringHash, unlike object names, which go through
    // FEHashUpper. Tier 3 selects "CAR_TIER_3".
    std::snprintf(name, sizeof name, "CAR_TIER_%d", tier);
    FE::Image::SetTextureHash(FE::Image::FindImage(package, "CAR_TIER"), bStringHash(name));
}
