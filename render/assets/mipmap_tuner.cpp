#include "render/assets/mipmap_tuner.h"

#include "sim/attrib/attrib.h"

#include <cstring>

namespace {
constexpr Attrib::Key kMipMapBiasClass = 0x63519000u;
constexpr Attrib::Key kMipMapBiasCollection = 0xEEC2271Au;
// The collection's eight floats, by tuner slot: the byte offset of each.
constexpr int kOffsets[MipMapTuner::kNumBiases] = {20, 28, 24, 16, 12, 4, 0, 8};
} // namespace

MipMapTuner& MipMapTuner::Get() {
    static MipMapTuner sTuner;
    return sTuner;
}

void MipMapTuner::Update() {
    const Attrib::Collection* c = Attrib::FindCollection(kMipMapBiasClass, kMipMapBiasCollection);
    if (!c || !c->GetClass() || c->GetClass()->GetLayoutSize() < kNumBiases * sizeof(float)) return;
    // The fixed layout read in place, once per frame: no instance bound, nothing counted or allocated.
    const unsigned char* layout = static_cast<const unsigned char*>(c->GetLayout());
    if (!layout) return;
    for (int i = 0; i < kNumBiases; ++i) std::memcpy(&mBias[i], layout + kOffsets[i], sizeof(float));
}
