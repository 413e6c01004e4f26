// The sample disc's AI attributes.
#include "tools/attrib/ai_writer.h"

#include "ai/aivehicle_format.h"
#include "physics/vehicle/collisionreactions_format.h"
#include "tools/attrib/attrib_type_keys.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/common/byte_writer.h"

#include <cstring>

namespace kltools {

namespace {
// Describes how AI vehicles pick their collision reactions and adds the sample set to a vault. The
// class has two fields: a default reaction reference inside the fixed layout, and an array of
// records that each tie a goal to its own reaction. AIVehicleCollectionSpec turns an AIVehicleSpec
// into a collection of that class, and AddSampleAIVehicles registers the class, a "default"
// collection and the sample car's. The record type and the array limit here must fit both the
// definition and the entries written for it.
constexpr uint32_t kRecordType = stringhash32(Attrib::Gen::kAICollisionReactionRecordType);
constexpr uint16_t kMaxGoalReactions = 8;
} // namespace

AttribClassSpec AIVehicleClassSpec() {
    using namespace Attrib::Gen;
    AttribClassSpec c;
    c.mKey = kAIVehicleClass;
    c.mDefinitions.push_back(DefinitionOf(stringhash32(kAIVehicleDefaultReactionsField), kRefType,
                                          uint16_t(offsetof(AIVehicleLayout, DefaultCollisionReactions)),
                                          sizeof(RefWords), Attrib::kDefInLayout));
    // The array is not flagged as in the layout, so its offset is 0 and its data travels as a
    // separate entry of the collection.
    c.mDefinitions.push_back(DefinitionOf(AIVehicleKeys::GoalCollisionReactions, kRecordType, 0,
                                          sizeof(AICollisionReactionRecord), Attrib::kDefArray, kMaxGoalReactions));
    c.mLayoutSize = sizeof(AIVehicleLayout);
    return c;
}

AttribCollectionSpec AIVehicleCollectionSpec(const AIVehicleSpec& desc) {
    using namespace Attrib::Gen;
    AttribCollectionSpec c;
    c.mKey = desc.mKey;
    c.mClass = kAIVehicleClass;
    c.mParent = desc.mParent;
    AIVehicleLayout layout{};
    // With no default reactions given, the reference keeps its initial value, and its class word
    // is not set either.
    if (desc.mDefaultReactions != 0)
        layout.DefaultCollisionReactions = RefWords{kCollisionReactionsClass, desc.mDefaultReactions, 0};
    c.mLayout.resize(sizeof layout);
    std::memcpy(c.mLayout.data(), &layout, sizeof layout);
    if (!desc.mGoalReactions.empty()) {
        ByteWriter w;
        // Each record is the goal followed by a reference in the same word order as RefWords
        // above: class, collection, 0. These four words, 16 bytes, must match
        // sizeof(AICollisionReactionRecord), or the array's stride would be off.
        for (const auto& [goal, reactions] : desc.mGoalReactions) {
            w.U32(goal);
            w.U32(kCollisionReactionsClass);
            w.U32(reactions);
            w.U32(0);
        }
        // Reached only for a non-empty list; otherwise the collection carries no entry for this
        // key. The count should stay within the kMaxGoalReactions the class declares.
        c.mEntries.push_back(AttribEntrySpec::ArrayOf(AIVehicleKeys::GoalCollisionReactions, kRecordType,
                                                      sizeof(AICollisionReactionRecord),
                                                      uint16_t(desc.mGoalReactions.size()), w.Take()));
    }
    return c;
}

void AddSampleAIVehicles(VaultWriter& v) {
    using namespace Attrib::Gen;
    // Player cars react as the sample AI cars do, neutrally: a firmer nose
    // and a softer rear against a car of the same mass made momentum.
    const CollisionReactionsLayout player{};
    // Only a collection is added here, so its class and its "default" parent have to be put in the
    // vault separately.
    AttribCollectionSpec reactions;
    reactions.mKey = kPlayerCollisionReactions;
    reactions.mClass = kCollisionReactionsClass;
    reactions.mParent = stringhash32("default");
    reactions.mLayout.resize(sizeof player);
    std::memcpy(reactions.mLayout.data(), &player, sizeof player);
    v.AddCollection(reactions);

    v.AddClass(AIVehicleClassSpec());
    AIVehicleSpec fallback;
    fallback.mKey = stringhash32("default");
    fallback.mDefaultReactions = stringhash32("default");
    v.AddCollection(AIVehicleCollectionSpec(fallback));
    // The sample car as an AI racer reacts as the sample car; any other goal by default.
    AIVehicleSpec sample;
    sample.mKey = stringhash32(kSampleCarName);
    sample.mParent = fallback.mKey;
    // Repeats the fallback's value because the layout is written whole even for a child
    // collection; a 0 would leave this one's own reference unset.
    sample.mDefaultReactions = stringhash32("default");
    sample.mGoalReactions = {{stringhash32(kSampleAIReactionGoal), stringhash32(kSampleReactionsName)}};
    v.AddCollection(AIVehicleCollectionSpec(sample));
}

} // namespace kltools
