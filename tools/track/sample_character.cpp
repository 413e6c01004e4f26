// The sample disc's cinematic character (see sample_character.h).
#include "tools/track/sample_character.h"

#include "render/assets/solid_format.h"
#include "tools/track/scenery_solids.h"

namespace kltools {

// Turns the box table into one skinned solid. Each box goes through AddSolidBox, then the strips
// it added gain one skin vertex per index, stored relative to the rest position that
// SampleCharacterBoneRest sums up the parent chain. Bounds are set last, once every vertex is in.
void SampleCharacterBoneRest(int bone, float out[3]) {
    out[0] = out[1] = out[2] = 0.0f;
    // Parents come before their children: the walk up ends at the root.
    for (int b = bone; b >= 0 && b < kSampleCharacterBoneCount; b = kSampleCharacterBones[b].mParent)
        for (int c = 0; c < 3; ++c) out[c] += kSampleCharacterBones[b].mTranslation[c];
}

SolidDesc SampleCharacterSolid() {
    SolidDesc s;
    s.mName = kSampleCharacterModel;
    s.mTextures.assign(std::begin(kSampleCharacterTextures), std::end(kSampleCharacterTextures));
    s.mLightMaterials = {"DEFAULT"};
    s.mVertexFormat = 0;
    for (const CharacterBoxDesc& box : kSampleCharacterBoxes) {
        // Strips before this index belong to earlier boxes and already have their skin vertices;
        // starting at 0 would append theirs again.
        const size_t first = s.mStrips.size();
        AddSolidBox(s, box.mLo, box.mHi, box.mTexture);
        for (size_t i = first; i < s.mStrips.size(); ++i) {
            SolidStripDesc& strip = s.mStrips[i];
            strip.mFlags |= StripFlag::kSkinned;
            for (uint16_t index : strip.mIndices) {
                const SolidVertexDesc& v = s.mVertices[index];
                // AddSolidBox places vertices only at lo or hi, so this test splits them cleanly:
                // the right arm's at z 1.42 take bone 3, those at 2.00 the hand bone.
                const uint8_t bone = v.mPosition[2] > box.mLo[2] ? box.mTopBone : box.mBottomBone;
                float rest[3];
                SampleCharacterBoneRest(bone, rest);
                SolidSkinVertexDesc k;
                for (int c = 0; c < 3; ++c) k.mPosition[c] = v.mPosition[c] - rest[c], k.mNormal[c] = v.mNormal[c];
                k.mUV[0] = v.mUV[0], k.mUV[1] = v.mUV[1];
                k.mBones[0] = k.mBones[1] = bone;
                strip.mSkin.push_back(k);
            }
        }
    }
    SetSolidBounds(s);
    return s;
}

} // namespace kltools
