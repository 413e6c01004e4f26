// The event records screen's registration while it exists.
#include "fe/career/fe_stats_screen.h"

FEStatsScreen* FEStatsScreen::sInstance = nullptr;

FEStatsScreen::FEStatsScreen(ScreenConstructorData* data) : MenuScreen(data) { sInstance = this; }

FEStatsScreen::~FEStatsScreen() {
    if (sInstance == this) sInstance = nullptr;
}
