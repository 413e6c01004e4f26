// The solids of the sample scenery's props (trees, sign boards, lamp posts,
// the grandstand): plain boxes in model space, under the model names the
// scenery sections place, so that every scenery handle finds a solid.
#pragma once
#include "tools/render/solid_writer.h"

namespace kltools {

namespace SceneryModelNames {
constexpr const char* kTree = "TREE_OAK";
constexpr const char* kTreeMedium = "TREE_OAK_MED";
constexpr const char* kTreeLow = "TREE_OAK_LOW";
constexpr const char* kSignBoard = "SIGN_BOARD";
constexpr const char* kLampPost = "LAMP_POST";
constexpr const char* kGrandstand = "GRANDSTAND";
constexpr const char* kGrandstandLow = "GRANDSTAND_LOW";
} // namespace SceneryModelNames

// The lamp post's light: one marker at the top of the pole, type 0, value 0.
constexpr const char* kLampFlareMarkerName = "LAMP_FLARE";
constexpr float kLampPostHeight = 6.0f; // metres

// Appends one solid for each prop model the sample scenery names.
void AppendSceneryPropSolids(SolidListDesc* list);

} // namespace kltools
