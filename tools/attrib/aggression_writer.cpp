// The sample disc's AI tuning collections. Levels 0..2 run from careful to
// bold: braking and cornering scales either side of 1, a wider obstacle
// margin and less passing at level 0, fewer mistakes at level 2.
#include "tools/attrib/aggression_writer.h"

#include "ai/aggression_format.h"
#include "tools/attrib/attrib_type_keys.h"

#include <cstring>

namespace kltools {

namespace {

template <class Layout>
AttribCollectionSpec Collection(uint32_t classKey, uint32_t key, const Layout& layout) {
    AttribCollectionSpec c;
    c.mKey = key;
    c.mClass = classKey;
    c.mParent = key == Attrib::kDefaultCollectionKey ? 0 : Attrib::kDefaultCollectionKey;
    c.mLayout.resize(sizeof layout);
    std::memcpy(c.mLayout.data(), &layout, sizeof layout);
    return c;
}

AttribClassSpec FloatClass(uint32_t key, const std::pair<const char*, uint16_t>* fields, size_t count, uint32_t size) {
    AttribClassSpec c;
    c.mKey = key;
    c.mCollectionSlots = 16;
    for (size_t i = 0; i < count; ++i)
        c.mDefinitions.push_back(
            DefinitionOf(stringhash32(fields[i].first), kFloatType, fields[i].second, 4, Attrib::kDefInLayout));
    c.mLayoutSize = size;
    return c;
}

Attrib::Gen::AggressionLayout AggressionAt(int level) {
    const float bold = 0.5f * float(level);  // 0, 0.5, 1
    Attrib::Gen::AggressionLayout a{};
    a.SideBumpChance = 0.1f * bold;
    a.BackBumpChance = 0.05f * bold;
    a.ObstacleMargin = 1.2f - 0.4f * bold;
    a.PassingAggression = 0.3f + 0.5f * bold;
    a.DraftDistanceScale = 1.0f;
    a.DraftRiredScale = 1.0f;
    a.BrakeScale = 0.9f + 0.2f * bold;
    a.CornerScale = 0.9f + 0.2f * bold;
    a.BlockChance = 0.5f + bold;
    a.BlockForce = 1.0f;
    return a;
}

// No late braking: the sample circuit's bends cannot be taken at the speed
// a late-braking car carries into them, and its cars are to stay on the road.
Attrib::Gen::MistakesLayout MistakesAt(int level) {
    const float care = 0.5f * float(level);
    return Attrib::Gen::MistakesLayout{2.0f - 0.5f * care, 0.0f, 0.1f - 0.08f * care};
}

// The drag racer's keyed values, written under their raw keys: bolder
// levels decide on nitrous sooner and weave and creep at the line more.
AttribCollectionSpec AggressionCollection(uint32_t key, int level) {
    AttribCollectionSpec c = Collection(Attrib::Gen::kAggressionClass, key, AggressionAt(level));
    const float bold = 0.5f * float(level);
    c.mEntries.push_back(AttribEntrySpec::Float(Attrib::Gen::kDragNosThreshold, kFloatType, 0.4f - 0.2f * bold));
    c.mEntries.push_back(AttribEntrySpec::Float(Attrib::Gen::kWeaveRateLow, kFloatType, 0.6f - 0.2f * bold));
    c.mEntries.push_back(AttribEntrySpec::Float(Attrib::Gen::kWeaveRateHigh, kFloatType, 0.2f - 0.1f * bold));
    c.mEntries.push_back(AttribEntrySpec::Float(Attrib::Gen::kStagingFactorHigh, kFloatType, 1.0f));
    c.mEntries.push_back(AttribEntrySpec::Float(Attrib::Gen::kStagingFactorLow, kFloatType, 0.7f - 0.2f * bold));
    return c;
}

} // namespace

AttribClassSpec AggressionClassSpec() {
    using L = Attrib::Gen::AggressionLayout;
    const std::pair<const char*, uint16_t> fields[] = {
        {"SideBumpChance", offsetof(L, SideBumpChance)},   {"BackBumpChance", offsetof(L, BackBumpChance)},
        {"ObstacleMargin", offsetof(L, ObstacleMargin)},   {"PassingAggression", offsetof(L, PassingAggression)},
        {"DraftDistanceScale", offsetof(L, DraftDistanceScale)}, {"DraftRiredScale", offsetof(L, DraftRiredScale)},
        {"BrakeScale", offsetof(L, BrakeScale)},           {"CornerScale", offsetof(L, CornerScale)},
        {"BlockChance", offsetof(L, BlockChance)},         {"BlockForce", offsetof(L, BlockForce)},
    };
    return FloatClass(Attrib::Gen::kAggressionClass, fields, std::size(fields), sizeof(L));
}

AttribClassSpec MistakesClassSpec() {
    using L = Attrib::Gen::MistakesLayout;
    const std::pair<const char*, uint16_t> fields[] = {
        {"CollisionLookAhead", offsetof(L, CollisionLookAhead)},
        {"LateBrakeChance", offsetof(L, LateBrakeChance)},
        {"BrakeTooMuchChance", offsetof(L, BrakeTooMuchChance)},
    };
    return FloatClass(Attrib::Gen::kMistakesClass, fields, std::size(fields), sizeof(L));
}

void AddSampleAggression(VaultWriter& v) {
    using namespace Attrib::Gen;
    v.AddClass(AggressionClassSpec());
    v.AddClass(MistakesClassSpec());
    v.AddCollection(AggressionCollection(Attrib::kDefaultCollectionKey, 1));
    v.AddCollection(Collection(kMistakesClass, Attrib::kDefaultCollectionKey, MistakesAt(1)));
    for (int mode = 0; mode < 4; ++mode)
        for (int level = 0; level < 3; ++level) {
            v.AddCollection(AggressionCollection(kAggressionKeys[mode][level], level));
            v.AddCollection(Collection(kMistakesClass, kMistakesKeys[mode][level], MistakesAt(level)));
        }
}

} // namespace kltools
