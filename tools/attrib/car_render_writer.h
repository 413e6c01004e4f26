// Writes the car renderer's ecar records into an attribute vault, over the
// runtime's keys: tyre offsets, kit wheel offsets, the wheel sizes and the
// drawn front wheels' lock and turning rate, and the glass bursts' emitter groups.
#pragma once
#include "tools/attrib/vault_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

struct ECarSpec {
    std::vector<float> mTireOffsets;          // 4 x (x, y, z, tyre radius); empty: none
    std::vector<int8_t> mKitWheelOffsetFront; // mm, by kit art index
    std::vector<int8_t> mKitWheelOffsetRear;
    std::vector<float> mWheelSizes;           // one per wheel
    std::vector<float> mKitWheelSizes;        // (front, rear) per kit art index
    float mMaxTireSteer = 0.0f;               // degrees, the drawn front wheels' lock; 0: not written
    float mSteerRired = 0.0f;                 // degrees/s the drawn front wheels turn at; 0: not written
    uint32_t mGlassEffect = 0; // the emittergroup every window and lamp of the car bursts with; 0: none written
};

// The render attributes of the ecar class (their types "UMath::Vector4" 16,
// "char" 1, "float" 4 and "AxlePair" 8 must be in the database), and a
// record's entries for them; the class itself is the camera writer's.
void AddECarRenderDefinitions(AttribClassSpec& ecar);
void AddECarRenderEntries(AttribCollectionSpec& car, const ECarSpec& desc);
// The sample car's: its tyres, kit wheel offsets, wheel sizes, drawn steering and glass.
ECarSpec SampleECarRender();

} // namespace kltools
