/*
 * Writes cut-scene candidates and two kinds of camera collections into a vault. Each general
 * function adds its class first, sized from the number of items, and then one collection per item,
 * keyed by the hash of the item's name. Candidates keep all their settings as entries, while the
 * camera classes use a layout struct whose text field is filled through a layout pointer. The
 * sample functions only supply the data and hand it to the general ones.
 */
#include "tools/attrib/nis_candidate_writer.h"

#include "anim/cinematics/nis_candidate_format.h"
#include "camera/ice_user/generic_cameras_format.h"
#include "tools/anim/anim_scene_writer.h"
#include "tools/attrib/attrib_type_keys.h"
#include "tools/ice/sample_cameras.h"
#include "tools/common/byte_writer.h"

#include <cstddef>
#include <cstring>

namespace kltools {

namespace {
constexpr uint32_t kU8Type = stringhash32("u8");

// Each value becomes one 4-byte word, with -1 stored as 0xFFFFFFFF. The count is held in 16 bits,
// so a list must stay below 65536 values.
AttribEntrySpec Ints(uint32_t key, const std::vector<int>& values) {
    ByteWriter w;
    for (int i : values) w.U32(uint32_t(i));
    return AttribEntrySpec::ArrayOf(key, kIntType, 4, uint16_t(values.size()), w.Take());
}
} // namespace

void AddNISCandidates(VaultWriter& v, const char* className, const std::vector<NISCandidateDesc>& candidates) {
    using namespace NISCandidateKeys;
    AttribClassSpec c;
    c.mKey = stringhash32(className);
    // Small classes get four slots and larger ones twice their size: 3 candidates give 4 slots, 4
    // give 8.
    c.mCollectionSlots = uint32_t(candidates.size() < 4 ? 4 : candidates.size() * 2);
    c.mTableSlots = 1;
    v.AddClass(c);
    for (const NISCandidateDesc& d : candidates) {
        AttribCollectionSpec r;
        r.mKey = stringhash32(d.mKey.c_str());
        r.mClass = c.mKey;
        r.mEntries.push_back(AttribEntrySpec::Text(kSceneName, kTextType, d.mScene));
        r.mEntries.push_back(AttribEntrySpec::Inline(kEnabled, kBoolType, d.mEnabled ? 1 : 0));
        r.mEntries.push_back(AttribEntrySpec::Inline(kOnline, kBoolType, d.mOnline ? 1 : 0));
        r.mEntries.push_back(AttribEntrySpec::Inline(kPlayerWon, kBoolType, d.mPlayerWon ? 1 : 0));
        r.mEntries.push_back(AttribEntrySpec::Inline(kRacerCount, kIntType, uint32_t(d.mRacerCount)));
        r.mEntries.push_back(AttribEntrySpec::Inline(kTrackType, kIntType, uint32_t(d.mTrackType)));
        // The mask keeps the value within the single byte of its type. The default linked
        // countdown of -1 is therefore written as 255.
        r.mEntries.push_back(AttribEntrySpec::Inline(kCameraTrack, kU8Type, uint32_t(d.mCameraTrack) & 0xFF));
        r.mEntries.push_back(AttribEntrySpec::Inline(kLinkedCountdown, kU8Type, uint32_t(d.mLinkedCountdown) & 0xFF));
        r.mEntries.push_back(Ints(kRaceType, d.mRaceTypes));
        r.mEntries.push_back(Ints(kOrg, d.mOrgs));
        ByteWriter heat;
        for (int h : d.mHeatLevels) heat.U8(uint8_t(h));
        // Heat levels take one byte each, unlike the 4-byte lists above. An empty list still
        // writes its entry, with a count of 0.
        r.mEntries.push_back(AttribEntrySpec::ArrayOf(kHeatLevel, kU8Type, 1, uint16_t(d.mHeatLevels.size()), heat.Take()));
        v.AddCollection(r);
    }
}

void AddSampleNISCandidates(VaultWriter& v) {
    // The wheelie race (variant 7) has its own intro, whose cars stand clear
    // of each other's lifted noses; every other variant, -1 of the types
    // without one included, keeps the first.
    NISCandidateDesc intro;
    intro.mKey = "intro03";
    intro.mScene = "Intro03";
    intro.mCameraTrack = 0;
    // Type 7 is left out here because the wheelie candidate below claims it; listing it in both
    // would let two enabled scenes match that race.
    intro.mRaceTypes = {-1, 1, 2, 3, 4, 5, 6, 8, 9, 10};
    NISCandidateDesc wheelie;
    wheelie.mKey = "intro05";
    wheelie.mScene = kSampleWheelieIntroSceneName;
    wheelie.mCameraTrack = 0;
    wheelie.mRaceTypes = {kSampleWheelieRaceType};
    NISCandidateDesc fallback;
    fallback.mKey = NISCandidateKeys::kDefaultCollection;
    fallback.mScene = "INTRODEFAULT";
    // The fallback is written disabled and keeps the descriptor's defaults for everything else,
    // including race type 11.
    fallback.mEnabled = false;
    AddNISCandidates(v, NISCandidateKeys::kRaceStartClass, {intro, wheelie, fallback});
}

void AddGenericCameras(VaultWriter& v, const std::vector<std::string>& cameraNames) {
    AttribClassSpec c;
    c.mKey = GenericCameras::kClassKey;
    // The definition places the name at offset 0 with 4 bytes, the same offset the layout pointer
    // below uses; the two have to move together.
    c.mDefinitions.push_back(DefinitionOf(stringhash32("CameraName"), kTextType, 0, 4, Attrib::kDefInLayout));
    c.mLayoutSize = sizeof(GenericCameras::Layout);
    c.mCollectionSlots = uint32_t(cameraNames.size() < 4 ? 4 : cameraNames.size() * 2);
    c.mTableSlots = 1;
    v.AddClass(c);
    for (const std::string& name : cameraNames) {
        AttribCollectionSpec r;
        r.mKey = stringhash32(name.c_str());
        r.mClass = c.mKey;
        r.mLayout.assign(sizeof(GenericCameras::Layout), 0);
        // The layout bytes stay zero, and the string is attached by recording its offset and the
        // handle AddString returns.
        r.mLayoutPointers.push_back({0, v.AddString(name)});
        v.AddCollection(r);
    }
}

void AddSampleGenericCameras(VaultWriter& v) { AddGenericCameras(v, {kSampleGenericCamera}); }

void AddFEICECameras(VaultWriter& v, const std::vector<FEICECameraDesc>& takes) {
    using GenericCameras::FELayout;
    AttribClassSpec c;
    c.mKey = GenericCameras::kFEClassKey;
    // Offsets come from the struct itself, so the definitions follow when its fields move. The
    // sizes are written by hand and need changing if a field's type does.
    c.mDefinitions.push_back(DefinitionOf(stringhash32("Name"), kTextType, offsetof(FELayout, mName), 4, Attrib::kDefInLayout));
    c.mDefinitions.push_back(
        DefinitionOf(stringhash32("SwitchTime"), kFloatType, offsetof(FELayout, mSwitchTime), 4, Attrib::kDefInLayout));
    c.mDefinitions.push_back(
        DefinitionOf(stringhash32("CarPosition"), kU8Type, offsetof(FELayout, mCarPosition), 1, Attrib::kDefInLayout));
    c.mLayoutSize = sizeof(FELayout);
    c.mCollectionSlots = uint32_t(takes.size() < 4 ? 4 : takes.size() * 2);
    c.mTableSlots = 1;
    v.AddClass(c);
    for (const FEICECameraDesc& take : takes) {
        AttribCollectionSpec r;
        r.mKey = stringhash32(take.mName.c_str());
        r.mClass = c.mKey;
        FELayout layout{};
        layout.mSwitchTime = take.mSwitchTime;
        // The position is cut to one byte, so only 0 to 255 survive unchanged.
        layout.mCarPosition = uint8_t(take.mCarPosition);
        r.mLayout.assign(sizeof(FELayout), 0);
        std::memcpy(r.mLayout.data(), &layout, sizeof layout);
        r.mLayoutPointers.push_back({offsetof(FELayout, mName), v.AddString(take.mName)});
        // Exactly zero means no entry at all, so a take cannot ask explicitly for an enter time of
        // 0.
        if (take.mEnterTime != 0.0f) {
            std::vector<uint8_t> enter(4);
            std::memcpy(enter.data(), &take.mEnterTime, 4);
            r.mEntries.push_back(AttribEntrySpec::Value(0x86938F41u, kFloatType, enter)); // the menu's enter time
        }
        v.AddCollection(r);
    }
}

// The take switches after 1.5 seconds at car position 0. Its enter time is not given, so it stays
// 0 and no entry is written.
void AddSampleFEICECameras(VaultWriter& v) { AddFEICECameras(v, {{kSampleFEICECamera, 1.5f, 0}}); }

} // namespace kltools
