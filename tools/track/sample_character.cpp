// The sample disc's cinematic character (see sample_character.h).
#include "tools/track/sample_character.h"

#include "tools/track/scenery_solids.h"

namespace kltools {

SolidDesc SampleCharacterSolid() {
    SolidDesc s;
    s.mName = kSampleCharacterModel;
    s.mTextures.assign(std::begin(kSampleCharacterTextures), std::end(kSampleCharacterTextures));
    s.mLightMaterials = {"DEFAULT"};
    s.mVertexFormat = 0;
    for (const CharacterBoxDesc& box : kSampleCharacterBoxes) AddSolidBox(s, box.mLo, box.mHi, box.mTexture);
    SetSolidBounds(s);
    return s;
}

} // namespace kltools
