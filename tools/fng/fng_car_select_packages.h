// The car choice and showdown-king packages on the sample disc, from text
// descriptions: "Car_Select.fng" (the step icons along the top with their
// highlight marker, the drop-down of each race mode, the car's slot with its
// arrows and count, the filter toggle, the statistics panel with its tier,
// mode icon and three bars), "FEKingFlow.fng" (the king's background, emblems,
// title, text and event names) and "FEKingFlowRewards.fng" (the cash, the
// reward car's name, tier, mode and bars, the prompt). Panels keep to the
// screen's edges so the garage car stays in view.
#pragma once
#include <string>

namespace kltools {

std::string FngCarSelectDescription();
// packageName: "FEKingFlow.fng" or "FEKingFlowRewards.fng".
std::string FngKingFlowDescription(const char* packageName);

// The career tree's side screens: "FECareerOverview.fng" (the percentage, the
// progress bar with its end marker and the streamed picture),
// "FEMarkerManagement.fng" (each kind's count, the two sold kinds' price lines
// and arrows, the cart's total) and "FeEventRecords.fng" (eleven rows of a
// label and a value, the captions, toggles, preview, scroll bar and the
// row-count scripts).
inline constexpr float kFngOverviewBarLeft = -200.0f, kFngOverviewBarRight = 200.0f;
std::string FngCareerOverviewDescription();
std::string FngMarkerManagementDescription();
std::string FngEventRecordsDescription();

// The race-day editor: "FE_RaceDayCreation.fng" (the five slot tabs, the
// slot's arrows, icon and frame, the four settings rows with bars, values and
// arrows, the define-events button, eight event icons and the captions) and
// "FE_RaceDayDefineEvents_NEW.fng" (nine event lines with highlight and text,
// the list's DELAY_n and STATIC_n scripts, the finish button moved by ITEM_n
// with its frame, caption and group, the four mode icons and markers in two
// panels, the type, race and length rows with their counters, the no-races
// notice and the summary captions).
std::string FngRaceDayCreationDescription();
std::string FngRaceDayDefineEventsDescription();

// Where the step icons stand (screen space, step n at x0 + (n - 1) * pitch).
inline constexpr float kFngCarSelectStepX0 = -200.0f, kFngCarSelectStepPitch = 60.0f, kFngCarSelectStepY = -190.0f;

} // namespace kltools
