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
constexpr const char* kTrafficCone = "TRAFFIC_CONE"; // drawn for the knockable props
constexpr const char* kRoadSign = "ROAD_SIGN";
constexpr const char* kBarrel = "OIL_BARREL";
constexpr const char* kStartGantry = "START_GANTRY";
constexpr const char* kCheckpointMarker = "CHECKPOINT_MARKER";
} // namespace SceneryModelNames

// The knockable props' half extents in render space (x forward, y left, z up):
// the sample cone and road sign of tools/attrib, turned.
constexpr float kSampleConeHalfExtentsRender[3] = {0.2f, 0.2f, 0.38f};
constexpr float kSampleSignHalfExtentsRender[3] = {0.05f, 0.35f, 1.1f};
constexpr float kSampleBarrelHalfExtentsRender[3] = {0.3f, 0.3f, 0.45f};
constexpr float kSampleGantryHalfExtentsRender[3] = {0.25f, 0.25f, 2.5f};

// The model the race status shows over the next checkpoint (its name's own
// hash is not this key).
constexpr uint32_t kCheckpointMarkerHash = 0x738B1F9Bu;

// The lamp post's light: one marker at the top of the pole, type 0, value 0.
constexpr const char* kLampFlareMarkerName = "LAMP_FLARE";
constexpr float kLampPostHeight = 6.0f; // metres
// How far each placed model reaches across the ground from its origin (its
// boxes' corners), which its place keeps clear of the road.
constexpr float kTreeRadius = 3.54f;       // the crown, 5 m square
constexpr float kSignBoardRadius = 2.01f;  // the board, 4 m wide
constexpr float kLampPostRadius = 0.15f;
constexpr float kGrandstandRadius = 10.6f; // 20 m by 6.5 m with its roof

// A box from lo to hi (model axes, z up) as one strip per face; the bottom
// face is left out, as it stands on the ground.
void AddSolidBox(SolidDesc& s, const float lo[3], const float hi[3], uint8_t texture);
// The solid's bounds from its vertices (it has at least one).
void SetSolidBounds(SolidDesc& s);

// Appends one solid for each prop model the sample scenery names.
void AppendSceneryPropSolids(SolidListDesc* list);

} // namespace kltools
