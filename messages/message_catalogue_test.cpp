// The catalogue against the layout rules: every kind's value, record layout,
// static-data layout and definition, worked out here from the field types as
// the catalogue writes them, and the values the catalogue prints.
#include "messages/message_catalogue.h"

#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/message_registry.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

using Verude::MessageDefinition;

namespace {

// Filled by position from KL_TEST_FIELD: name and type are the catalogue's own words, while offset
// and size are measured on a real object, so a test can set LayOut's prediction against what the
// compiler did.
struct FieldInfo {
    std::string mName;
    std::string mType;
    u32 mOffset; // in the record, as compiled
    u32 mSize;   // as compiled
};

// The braces in KL_TEST_KIND fill this by position, so reordering the members means reordering
// that initialiser too.
struct KindInfo {
    std::string mName;
    bool mScripted;
    u32 mKind;
    u32 mRecordSize;
    // Points at the kind's own definition object, so that the registry's answer can be compared by
    // address.
    const MessageDefinition* mDefinition;
    std::vector<FieldInfo> mFields;
    std::vector<u32> mStaticOffsets; // where Deliver reads each field, as compiled
};

// A message of kind M with every field zero.
template <class M, class... F>
M MakeZero(Verude::FieldList<F...>*) {
    // Strips any reference and const from Param, so that empty braces create a plain zero value
    // for each constructor argument, in record order.
    return M{std::remove_cvref_t<typename F::Param>{}...};
}
template <class M>
M MakeZero() {
    // The null pointer is never read; its type alone lets the overload above deduce the field list
    // as F.
    return MakeZero<M>(static_cast<typename M::FieldTypes*>(nullptr));
}

template <class M>
std::vector<u32> StaticOffsets() {
    const auto& offsets = M::FieldTypes::kStatic.mOffsets;
    return std::vector<u32>(offsets.begin(), offsets.end());
}

template <class M, class T>
u32 OffsetIn(const M& message, const T& member) {
    // The member must belong to this very object; its distance in bytes from the start is the
    // offset.
    return u32(reinterpret_cast<const u8*>(&member) - reinterpret_cast<const u8*>(&message));
}

// Expands the argument before # turns it into text; without this level the string would hold the
// call to KL_MESSAGE_FIELD_NAME instead of Racer.
#define KL_TEST_TEXT(x) KL_TEST_TEXT_(x)
#define KL_TEST_TEXT_(x) #x
// For (Lap, Int) this becomes m.fLap; m is the local object in KL_TEST_KIND's lambda, so the macro
// works only where such an m exists.
#define KL_TEST_MEMBER(field) m.KL_MESSAGE_CAT(f, KL_MESSAGE_FIELD_NAME field)
#define KL_TEST_FIELD(kind, field)                                                                 \
    FieldInfo{KL_TEST_TEXT(KL_MESSAGE_FIELD_NAME field), KL_TEST_TEXT(KL_MESSAGE_FIELD_TYPE field), \
              OffsetIn(m, KL_TEST_MEMBER(field)), u32(sizeof(KL_TEST_MEMBER(field)))},
// Each kind becomes a lambda called on the spot, which gives it a scope for its own m; the closing
// comma lets the kinds stand side by side in one initialiser list. A kind without fields does not
// use m, hence maybe_unused.
#define KL_TEST_KIND(Name, Scripting, ...)                                                         \
    [] {                                                                                           \
        [[maybe_unused]] const Name m = MakeZero<Name>();                                          \
        return KindInfo{#Name, std::string(#Scripting) == "Scripted", Name::kKind, u32(sizeof(Name)), \
                        &Name::MessageDefinition, {KL_MESSAGE_FIELDS_EACH(KL_TEST_FIELD, Name, __VA_ARGS__)}, \
                        StaticOffsets<Name>()};                                                    \
    }(),

const std::vector<KindInfo>& Catalogue() {
    // Built on the first call and unchanged afterwards, so pointers to its elements stay valid;
    // the worked-examples test keeps such pointers.
    static const std::vector<KindInfo> sKinds = {KL_MESSAGE_CATALOGUE(KL_TEST_KIND)};
    return sKinds;
}

// The declared types: width, alignment (1 for flags and bytes, 8 for the
// 64-bit key, 4 for the rest) and the public-field type identifier.
struct DeclaredType {
    u32 mWidth;
    u32 mAlign;
    u32 mTypeKey; // 0: only unscripted kinds use it
};
// A field type used in the catalogue needs a row here, or the at() lookups throw and the test
// fails.
const std::map<std::string, DeclaredType> kDeclaredTypes = {
    {"Int", {4, 4, 0x1FEBE3FE}},         {"UInt", {4, 4, 0xAFEE4972}},
    {"Float", {4, 4, 0x8D53823C}},       {"Bool", {1, 1, 0x199F65EF}},
    {"Text", {4, 4, 0x2431B5E7}},        {"Simable", {4, 4, 0xCC99EF72}},
    {"CollectionKey", {4, 4, 0x74391CC5}}, {"Vector3", {12, 4, 0x272CD66D}},
    {"CarHandle", {4, 4, 0xE467365E}},   {"AttribKey32", {4, 4, 0x6CE5937C}},
    {"AttribKey64", {8, 8, 0x26A14BEB}}, {"CarStateRef", {4, 4, 0x89F99E11}},
    {"SpeechEventRef", {4, 4, 0xD9FC45DA}}, {"Vector4", {16, 4, 0}},
    {"PartStates", {31, 1, 0}},          {"Byte", {1, 1, 0}},
};

// Rounds up by integer division, so align must not be 0: 46 with 4 gives 49 / 4 * 4 = 48, and 44
// stays 44.
u32 AlignUp(u32 at, u32 align) { return (at + align - 1) / align * align; }

// Field offsets from `start`, and the padded end: the layout of a record
// (start 16) or of a static-data block (start 8).
std::vector<u32> LayOut(const std::vector<FieldInfo>& fields, u32 start, u32* size) {
    std::vector<u32> offsets;
    // Starting largest at 4 pads the end to a multiple of 4 even when the fields are all flags.
    // MSpawnCop from 16 gets offsets 16, 28, 40, 44 and 45, ends at 46 and is padded to 48.
    u32 at = start, largest = 4;
    for (const FieldInfo& f : fields) {
        const DeclaredType& t = kDeclaredTypes.at(f.mType);
        at = AlignUp(at, t.mAlign);
        offsets.push_back(at);
        at += t.mWidth;
        // Only AttribKey64 raises this to 8, which then pads the whole block to a multiple of 8.
        largest = std::max(largest, t.mAlign);
    }
    *size = AlignUp(at, largest);
    return offsets;
}

TEST(MessageCatalogue, EveryKindFollowsTheLayoutAndDefinitionRules) {
    std::set<u32> kinds;
    for (const KindInfo& k : Catalogue()) {
        SCOPED_TRACE(k.mName);
        EXPECT_EQ(k.mKind, stringhash32(k.mName.c_str()));
        // The registry looks a kind up by this value alone, so two kinds sharing one could not be
        // told apart.
        EXPECT_TRUE(kinds.insert(k.mKind).second) << "kind value shared";

        u32 recordSize = 0;
        const std::vector<u32> offsets = LayOut(k.mFields, 16, &recordSize);
        EXPECT_EQ(k.mRecordSize, recordSize);
        for (size_t i = 0; i < k.mFields.size(); ++i) {
            EXPECT_EQ(k.mFields[i].mOffset, offsets[i]) << k.mFields[i].mName;
            EXPECT_EQ(k.mFields[i].mSize, kDeclaredTypes.at(k.mFields[i].mType).mWidth) << k.mFields[i].mName;
        }

        const MessageDefinition& d = *k.mDefinition;
        EXPECT_EQ(d.mKind, k.mKind);
        EXPECT_EQ(std::string(d.mName), k.mName);
        // Compares addresses, so an equal copy of the definition would not pass.
        EXPECT_EQ(Verude::Registry::LookupMessage(EventSys::Hash32(k.mKind)), &d);
        if (!k.mScripted) {
            EXPECT_EQ(d.mFlags, 0u);
            EXPECT_EQ(d.mDeliver, nullptr);
            EXPECT_EQ(d.mPublicFieldCount, 0u);
            EXPECT_EQ(d.mPublicFields, nullptr);
            EXPECT_EQ(d.mStaticSize, 0u);
            continue;
        }
        EXPECT_EQ(d.mFlags, 3u);
        EXPECT_NE(d.mDeliver, nullptr);
        u32 staticSize = 0;
        EXPECT_EQ(k.mStaticOffsets, LayOut(k.mFields, 8, &staticSize));
        EXPECT_EQ(d.mStaticSize, staticSize);
        // ASSERT rather than EXPECT, because the loop below indexes mPublicFields by the
        // catalogue's count and would read past a shorter array. A failure ends the whole test,
        // leaving later kinds unchecked.
        ASSERT_EQ(d.mPublicFieldCount, k.mFields.size());
        EXPECT_EQ(d.mPublicFields == nullptr, k.mFields.empty());
        for (size_t i = 0; i < k.mFields.size(); ++i) {
            const DeclaredType& t = kDeclaredTypes.at(k.mFields[i].mType);
            EXPECT_NE(t.mTypeKey, 0u) << k.mFields[i].mType << " has no public form";
            EXPECT_EQ(d.mPublicFields[i].mTypeKey, t.mTypeKey) << k.mFields[i].mName;
            // The f goes in front even of a name with a prefix of its own: hSimable is hashed as
            // fhSimable.
            EXPECT_EQ(d.mPublicFields[i].mNameKey, stringhash32(("f" + k.mFields[i].mName).c_str()));
            EXPECT_EQ(d.mPublicFields[i].mSize, t.mWidth);
        }
    }
}

TEST(MessageCatalogue, HoldsTheScriptableKindsAndTheNineOthers) {
    std::set<std::string> unscripted;
    unsigned scripted = 0, scriptedBare = 0;
    for (const KindInfo& k : Catalogue()) {
        if (!k.mScripted) unscripted.insert(k.mName);
        scripted += k.mScripted;
        scriptedBare += k.mScripted && k.mFields.empty();
    }
    // These totals must change with the catalogue: 150 scripted and 9 unscripted kinds make 159,
    // and 63 bare ones leave 87 scripted kinds with fields.
    EXPECT_EQ(Catalogue().size(), 159u);
    EXPECT_EQ(Verude::Registry::gMessageCount, 159u);
    EXPECT_EQ(scripted, 150u);
    EXPECT_EQ(scriptedBare, 63u);
    EXPECT_EQ(unscripted, (std::set<std::string>{"MCanyonNotify", "MCopJoinedPursuit", "MEnterCooldown",
                                                 "MGamePlayMoment", "MICECarAttach", "MNotifyCarDamage",
                                                 "MNotifyCarRepaired", "MNotifyCollision", "MNotifyGlassDamage"}));
}

// Values printed for kinds, ports and fields; each must be what the rules give.
TEST(MessageCatalogue, PrintedValuesHold) {
    struct Case {
        u32 printed;
        u32 actual;
        const char* what;
    } cases[] = {
        {0x3E6F1C02, MNotifyLapFinished::kKind, "MNotifyLapFinished"},
        {0x95178BDF, MRaceDone::kKind, "MRaceDone"},
        {0x09567AF0, MNotifyGlassDamage::kKind, "MNotifyGlassDamage"},
        {0xFE0718B6, MHubLeaderChanged::kKind, "MHubLeaderChanged"},
        {0x96D27B92, MPursuitOver::kKind, "MPursuitOver"},
        {0xBFD70CA2, MDynoResults::kKind, "MDynoResults"},
        {0x280C3976, MNotifyCollision::kKind, "MNotifyCollision"},
        {0x029084E4, MNotifyTimer::kKind, "MNotifyTimer"},
        {0x459EABF5, MTriggerEnter::kKind, "MTriggerEnter"},
        {0xB8AA9733, MTriggerInside::kKind, "MTriggerInside"},
        {0xA72E4B1B, MTriggerExit::kKind, "MTriggerExit"},
        {0xB1413031, MNotifyLapFinished::PublicFields[0].mNameKey, "fRacer"},
        {0x20D60DBF, Verude::kPortGameplay.GetValue(), "Gameplay"},
        {0x4B505784, Verude::kPortFrontend.GetValue(), "Frontend"},
        {0x353D9A44, Verude::kPortAdapter.GetValue(), "Adapter"},
    };
    // The printed value is checked twice, against the compiled constant and against the hash of
    // the name, so a wrong table entry shows up as well as a wrong constant.
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.printed) << c.what;
        EXPECT_EQ(stringhash32(c.what), c.printed) << c.what;
    }
}

TEST(MessageCatalogue, StaticLayoutsOfTheWorkedExamples) {
    struct Case {
        const KindInfo* kind;
        std::vector<u32> staticOffsets;
        u32 staticSize;
        u32 recordSize;
    };
    std::map<std::string, const KindInfo*> byName;
    for (const KindInfo& k : Catalogue()) byName[k.mName] = &k;
    const Case cases[] = {
        {byName.at("MNotifyLapFinished"), {8, 12, 16}, 20, 28},
        {byName.at("MSpawnCop"), {8, 20, 32, 36, 37}, 40, 48},
        {byName.at("MPlayJukeboxSong"), {8}, 16, 24},
        {byName.at("MNotifyCarDamage"), {}, 0, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind->mName);
        EXPECT_EQ(c.kind->mRecordSize, c.recordSize);
        EXPECT_EQ(c.kind->mDefinition->mStaticSize, c.staticSize);
        // MNotifyCarDamage is unscripted, so only its sizes are compared: 16 + 4 + 31 + 1 + 4 + 4
        // + 12 = 72 for the record, and 0 for the static block.
        if (c.kind->mScripted) {
            EXPECT_EQ(c.kind->mStaticOffsets, c.staticOffsets);
        }
    }
}

} // namespace

// Left defined, the test macros would reach the files after this one in a unity batch.
#undef KL_TEST_KIND
#undef KL_TEST_FIELD
#undef KL_TEST_MEMBER
#undef KL_TEST_TEXT_
#undef KL_TEST_TEXT
