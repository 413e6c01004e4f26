// Scene data chunks for fixtures and the sample disc.
#include "tools/anim/anim_scene_writer.h"

#include "foundation/base/name_hash.h"
#include "anim/lib/channel_format.h"
#include "anim/lib/fn_anim.h"
#include "tools/anim/anim_bank_writer.h"
#include "tools/anim/anim_chunk_append.h"
#include "tools/anim/sample_character_skeleton.h"
#include "tools/anim/skeleton_writer.h"

#include <cstring>

namespace kltools {

namespace {
// A record child whose record begins at the next 16-byte boundary of the image; out's
// offset 0 lies at a 16-byte boundary.
void AppendRecord(std::vector<uint8_t>& out, uint32_t id, const std::vector<uint8_t>& record) {
    size_t payloadAt = out.size() + 8;
    size_t pad = (AnimSceneFormat::kRecordAlignment - payloadAt % AnimSceneFormat::kRecordAlignment) % AnimSceneFormat::kRecordAlignment;
    std::vector<uint8_t> payload(pad, 0);
    payload.insert(payload.end(), record.begin(), record.end());
    while (payload.size() % 4 != 0) payload.push_back(0);
    AppendChunk(out, id, payload);
}
void Identity(float* m) {
    for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0f : 0.0f;
}
} // namespace

AnimCharacterRecord CharacterRecord(const std::string& instance, const std::string& skeleton, const std::string& anim,
                                    int placement) {
    AnimCharacterRecord r{};
    r.mType = AnimSceneFormat::kCharacter;
    r.mInstanceHash = bStringHash(instance.c_str());
    Identity(r.mLocalMatrix);
    r.mModelHashes[0] = bStringHash(instance.c_str());
    r.mAnims[0] = anim.empty() ? 0 : bStringHash(anim.c_str());
    r.mSkeletonHash = skeleton.empty() ? 0 : bStringHash(skeleton.c_str());
    r.mPlacement = placement;
    return r;
}

AnimPropRecord PropRecord(const std::string& instance, const std::string& model) {
    AnimPropRecord r{};
    r.mType = AnimSceneFormat::kProp;
    r.mInstanceHash = bStringHash(instance.c_str());
    Identity(r.mLocalMatrix);
    r.mModelHashes[0] = bStringHash(model.c_str());
    return r;
}

std::vector<uint8_t> WriteAnimScenePayload(const std::vector<AnimSceneDesc>& scenes, size_t payloadAt) {
    std::vector<uint8_t> payload;
    const size_t base = payloadAt % AnimSceneFormat::kRecordAlignment;
    for (const AnimSceneDesc& s : scenes) {
        // Offsets in body are from a 16-byte boundary: the payload starts base bytes after one.
        std::vector<uint8_t> body;
        body.resize(base + payload.size());
        AnimSceneHeader h{};
        h.mSceneHash = bStringHash(s.mName.c_str());
        std::strncpy(h.mNamePrefix, s.mPrefix.c_str(), AnimSceneFormat::kNamePrefixSize - 1);
        h.mKind = int16_t(s.mKind);
        h.mAnimatesCars = s.mAnimatesCars ? 1 : 0;
        h.mLengthFrames = s.mLengthFrames;
        std::strncpy(h.mOverlayName, s.mOverlay.c_str(), AnimSceneFormat::kOverlayNameSize - 1);
        std::vector<uint8_t> header(sizeof h);
        std::memcpy(header.data(), &h, sizeof h);
        AppendChunk(body, AnimSceneFormat::kChunkSceneHeader, header);
        for (const auto& e : s.mEntities) AppendRecord(body, AnimSceneFormat::kChunkEntityRecord, e);
        for (const CAnimClipSegment& c : s.mClips) {
            std::vector<uint8_t> r(CAnimClipSegment::kRecordSize);
            std::memcpy(&r[0], &c.mId, 4);
            std::memcpy(&r[4], &c.mFirstFrame, 2);
            std::memcpy(&r[6], &c.mStartFrame, 2);
            std::memcpy(&r[8], &c.mFrameCount, 2);
            AppendRecord(body, AnimSceneFormat::kChunkClipSegment, r);
        }
        payload.insert(payload.end(), body.begin() + std::ptrdiff_t(base + payload.size()), body.end());
    }
    return payload;
}

std::vector<uint8_t> WriteAnimSceneChunk(const std::vector<AnimSceneDesc>& scenes) {
    std::vector<uint8_t> out;
    AppendChunk(out, AnimSceneFormat::kChunkSceneData, WriteAnimScenePayload(scenes, 8));
    return out;
}

namespace {
// An intro of the sample disc: a flag girl and a driver seated in car 1, the
// clips named by the scene's prefix.
AnimSceneDesc IntroScene(const std::string& name, const std::string& prefix) {
    AnimSceneDesc d;
    d.mName = name;
    d.mPrefix = prefix;
    d.mKind = AnimSceneFormat::kRaceStart;
    d.mAnimatesCars = true;
    d.mLengthFrames = 90;
    AnimCharacterRecord girl = CharacterRecord("FlagGirl", kSampleFlagGirlSkeleton, prefix + "_FlagGirl", 0);
    girl.mAltAnim = girl.mAnims[0];
    // Rows of the local matrix: she faces the grid (+x) from her place ahead of it.
    girl.mLocalMatrix[12] = kSampleFlagGirlPlace[0];
    girl.mLocalMatrix[13] = kSampleFlagGirlPlace[1];
    d.mEntities.push_back(RecordBytes(girl));
    d.mEntities.push_back(RecordBytes(CharacterRecord("Driver1", kSampleSkeletonName, prefix + "_Driver", -1)));
    d.mClips.push_back(CAnimClipSegment{0, 0, 90, bStringHash("FlagGirl")});
    return d;
}
} // namespace

AnimSceneDesc SampleIntroScene() { return IntroScene("Intro03", kSampleIntroPrefix); }

AnimSceneDesc SampleWheelieIntroScene() { return IntroScene(kSampleWheelieIntroSceneName, kSampleWheelieIntroPrefix); }

AnimSceneDesc SampleCrowdScene() {
    AnimSceneDesc d;
    d.mName = "TracksideCharHD";
    d.mPrefix = "TS";
    d.mKind = AnimSceneFormat::kNoCars;
    d.mLengthFrames = 60;
    for (int i = 0; i < kSampleCrowdSpectators; ++i) {
        const std::string name = "Spectator" + std::to_string(i + 1);
        AnimCharacterRecord r = CharacterRecord(name, kSampleSkeletonName, "TS_Idle", AnimSceneFormat::kPlacementFixed);
        r.mLocalMatrix[12] = 1.5f * float(i); // rows: a row along x until placement moves them
        d.mEntities.push_back(RecordBytes(r));
        d.mClips.push_back(CAnimClipSegment{0, 0, 60, bStringHash(name.c_str())});
    }
    return d;
}

std::vector<uint8_t> SampleCrowdBank() {
    using UqGL4Anim::AnimTypeId;
    constexpr uint16_t kFrames = 60;
    AnimBankWriter w;
    // A gentle sway of the root along y and back.
    const uint32_t stream = w.AddDeltaStream({{0, 0.01f, 0}, {0, 1, 0}}, 8,
                                             std::vector<std::vector<uint16_t>>(kFrames - 1, {1, 0}));
    w.AddAnim("TS_Idle", w.AddCompound(0, kFrames, {w.AddDeltaChan(AnimTypeId::DeltaLerpChan, stream, kFrames,
                                                                     {uint16_t(UqGL4Anim::kSQTTranslation + 1),
                                                                      uint16_t(UqGL4Anim::kSQTTranslation + 2)})}));
    return w.Write("trackside_crowd");
}

namespace {
// An intro's bank: the flag girl's and the driver's clips and one clip for
// each of the six cars, driving up to its place (x back from the player's
// car, y to its right).
std::vector<uint8_t> IntroBank(const std::string& prefix, const std::string& bankName, const float (&places)[6][2]) {
    using UqGL4Anim::AnimTypeId;
    constexpr uint16_t kFrames = 90;
    constexpr unsigned kBone1 = 12 + UqGL4Anim::kSQTTranslation;
    AnimBankWriter w;
    // A value stepping by 0.1 a frame (forward along x), and a lane held at base.
    auto ramp = [&](float lane) {
        return w.AddDeltaStream({{0, 0.1f, 0}, {lane, 1, 0}}, 8, std::vector<std::vector<uint16_t>>(kFrames - 1, {1, 0}));
    };
    auto clip = [&](const std::string& name, uint32_t stream, std::vector<uint16_t> outputs) {
        w.AddAnim(name, w.AddCompound(0, kFrames, {w.AddDeltaChan(AnimTypeId::DeltaLerpChan, stream, kFrames, outputs)}));
    };
    // The flag girl's clip waves the hand that holds her flag out to her right
    // (-y) and back, 0.3 m each way in half a second, at the height it has at
    // rest; her hips and feet stay where she stands.
    constexpr unsigned kHand = 12 * kSampleCharacterHandBone + UqGL4Anim::kSQTTranslation;
    constexpr int kWaveHalf = 15; // frames out, then as many back
    constexpr float kWaveStep = 0.02f;
    const CharacterBoneDesc& hand = kSampleCharacterBones[kSampleCharacterHandBone];
    std::vector<std::vector<uint16_t>> wave;
    for (int f = 0; f + 1 < kFrames; ++f) wave.push_back({uint16_t((f / kWaveHalf) % 2), 0}); // 0 out, 1 back
    const uint32_t waving =
        w.AddDeltaStream({{-kWaveStep, 2 * kWaveStep, hand.mTranslation[1]}, {0, 0, hand.mTranslation[2]}}, 8, wave);
    clip(prefix + "_FlagGirl", waving, {uint16_t(kHand + 1), uint16_t(kHand + 2)});
    clip(prefix + "_Driver", ramp(0), {uint16_t(UqGL4Anim::kSQTTranslation + 2), uint16_t(UqGL4Anim::kSQTTranslation + 1)});
    // The cars drive up to their places, car 1 to the scene's origin (where
    // the players' car stands) and the others to their places from it: the
    // scene's -x is the grid's forward and its +y the cars' right. Their bone
    // turns half round about the up axis so the nose points the way they go.
    // Car clips play at half rate: 45 of their frames span the scene's 90.
    // A car of the scene without a clip would stay deactivated.
    constexpr unsigned kRotation1 = 12 + UqGL4Anim::kSQTRotation;
    constexpr uint16_t kCarFrames = kFrames / 2 + 1;
    constexpr float kStep = 0.2f;
    auto car = [&](const std::string& name, float endX, float endY) {
        const float runUp = kStep * float(kCarFrames - 1);
        const uint32_t stream = w.AddDeltaStream({{0, -kStep, endX + runUp}, {0, 0, endY}, {0, 0, 1.0f}, {0, 0, 0}}, 8,
                                                 std::vector<std::vector<uint16_t>>(kCarFrames - 1, {1, 0, 0, 0}));
        w.AddAnim(name, w.AddCompound(0, kCarFrames,
                                      {w.AddDeltaChan(AnimTypeId::DeltaLerpChan, stream, kCarFrames,
                                                      {uint16_t(kBone1), uint16_t(kBone1 + 1), uint16_t(kRotation1 + 2),
                                                       uint16_t(kRotation1 + 3)})}));
    };
    for (int i = 0; i < 6; ++i) car(prefix + "ZPM_Car" + std::to_string(i + 1) + "_t", places[i][0], places[i][1]);
    return w.Write(bankName);
}
} // namespace

std::vector<uint8_t> SampleIntroBank() {
    // The race's start grid's six places from the first, as the sample races
    // lay it along the road: two columns 6 m apart, each car 4 m behind the
    // one before.
    const float places[6][2] = {{0.0f, 0.0f}, {4.0f, 6.0f}, {8.0f, 0.0f}, {12.0f, 6.0f}, {16.0f, 0.0f}, {20.0f, 6.0f}};
    return IntroBank(kSampleIntroPrefix, "nis_intro03", places);
}

std::vector<uint8_t> SampleWheelieIntroBank() {
    // Three columns 3.5 m apart, each car 4 m behind the one before, so a car
    // stands 12 m behind the one ahead in its column. At the launch every
    // nose lifts and the steering straightens under it: a car only 8 m
    // behind, swerving round the one ahead, ran off the road before it came
    // down.
    return IntroBank(kSampleWheelieIntroPrefix, "nis_intro05", kSampleWheelieIntroPlaces);
}

} // namespace kltools
