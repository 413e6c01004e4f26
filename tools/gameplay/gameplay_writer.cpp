// Gameplay collections and vaults written over the attribute vault writer.
#include "tools/gameplay/gameplay_writer.h"

#include "tools/codec/lz_writer.h"
#include "tools/common/byte_writer.h"

#include <algorithm>

#include <cstring>
#include <string>

namespace kltools {

namespace {

// Builds gameplay vaults and packs on top of the attribute vault writer. BuildGameplayVault puts
// the type list, the class and the collections into one VaultWriter, as the description asks. A
// class definition gives an attribute's type and size, and AddGameplayCollection writes the
// matching entry, so the two must change together. Texts and blobs are stored behind fixed-size
// slots, with a list of which slot points where. Packs are sorted by vault name and compressed
// whole.
constexpr uint32_t kCollectionKeyType = stringhash32(Gameplay::kCollectionKeyTypeName);
constexpr uint32_t kByteType = stringhash32(Gameplay::kByteTypeName);
constexpr uint32_t kBoolType = stringhash32("bool");
constexpr uint32_t kFloatType = stringhash32("float");
constexpr uint32_t kTextType = stringhash32("char*");
constexpr uint32_t kIntType = stringhash32("int");
constexpr uint32_t kShortType = stringhash32(Gameplay::kShortTypeName);
constexpr uint32_t kBlobType = stringhash32(Gameplay::kBlobTypeName);
constexpr uint32_t kStringKeyType = stringhash32("Attrib::StringKey");

// Starts from a zeroed definition, so members not set here are zero. The offset matters for layout
// fields; the other callers pass 0.
Attrib::Definition Def(uint32_t key, uint32_t type, uint16_t offset, uint16_t size, uint8_t flags) {
    Attrib::Definition d{};
    d.mKey = key;
    d.mType = type;
    d.mOffset = offset;
    d.mSize = size;
    d.mFlags = flags;
    return d;
}

// An attribute's key: a printed key "0x........" as it stands, else the hash of the name.
uint32_t AttributeKey(const std::string& name) {
    // Ten characters starting with a small "0x" are read as hex, so "0x97D64B08" becomes
    // 0x97D64B08. Any other length is hashed as a name, and ten characters with no hex digit after
    // the prefix make stoul throw.
    if (name.size() == 10 && name[0] == '0' && name[1] == 'x') return uint32_t(std::stoul(name.substr(2), nullptr, 16));
    return stringhash32(name.c_str());
}

// For arrays the size is that of one element and the flag marks the list, so ShortArray is 2
// however many values it holds. Type and size must match what AddGameplayCollection writes for the
// same kind.
Attrib::Definition DefOf(const GameplayAttributeDef& a) {
    using Kind = GameplayAttributeDef::Kind;
    const uint32_t key = AttributeKey(a.mName);
    switch (a.mKind) {
    case Kind::Reference: return Def(key, kCollectionKeyType, 0, 4, 0);
    case Kind::ReferenceArray: return Def(key, kCollectionKeyType, 0, 4, Attrib::kDefArray);
    case Kind::Bool: return Def(key, kBoolType, 0, 1, 0);
    case Kind::Byte: return Def(key, kByteType, 0, 1, 0);
    case Kind::Float: return Def(key, kFloatType, 0, 4, 0);
    case Kind::Int: return Def(key, kIntType, 0, 4, 0);
    // The 4 bytes are the pointer slot, not the text, whose length is free.
    case Kind::Text: return Def(key, kTextType, 0, 4, 0);
    case Kind::TextArray: return Def(key, kTextType, 0, 4, Attrib::kDefArray);
    case Kind::ShortArray: return Def(key, kShortType, 0, 2, Attrib::kDefArray);
    // Eight bytes: the length, then the slot that points at the data.
    case Kind::Blob: return Def(key, kBlobType, 0, 8, 0);
    case Kind::BlobArray: return Def(key, kBlobType, 0, 8, Attrib::kDefArray);
    case Kind::StringKeyArray: return Def(key, kStringKeyType, 0, 8, Attrib::kDefArray);
    }
    // Reached only by a value outside the enumeration, which is then treated as a single
    // reference.
    return Def(key, kCollectionKeyType, 0, 4, 0);
}

// Four bytes a key in the order given, with no count; the caller passes the count to the entry.
std::vector<uint8_t> KeyBytes(const std::vector<uint32_t>& keys) {
    ByteWriter w;
    for (uint32_t k : keys) w.U32(k);
    return w.Take();
}

} // namespace

// Type names with their sizes in bytes. A type used by a definition needs its entry here with the
// same size, such as 8 for a blob and 2 for a short.
std::vector<AttribTypeSpec> GameplayTypes() {
    return {{"float", 4},         {"int", 4},           {"bool", 1},          {"Attrib::RefSpec", 12},
            {"Attrib::StringKey", 8}, {"UMath::Vector3", 12}, {"UCrc32", 4},    {"char*", 4},
            {Gameplay::kByteTypeName, 1}, {Gameplay::kCollectionKeyTypeName, 4},
            {Gameplay::kMapRegionTypeName, Gameplay::kMapRegionSize}, {Gameplay::kShortTypeName, 2},
            {Gameplay::kBlobTypeName, 8}};
}

// The spelling of a name is its identity, since it is hashed into the key. The kind decides which
// list of a collection must carry the value: Opponents is a ReferenceArray, so it belongs in
// mReferences with mArray set, while NumLaps goes in mInts.
std::vector<GameplayAttributeDef> GameplayRaceDefinitions() {
    using K = GameplayAttributeDef::Kind;
    return {{"gameplayvault", K::Text},      {"TrackLayout", K::Reference},   {"EventID", K::Text},
            {"CashValue", K::Float},         {"RivalBestTime", K::Float},     {"NumLaps", K::Int},
            {"NumHeats", K::Int},            {"TrackRecord", K::Float},       {"LocalizationTag", K::Int},
            {"Variant", K::Int},             {"HandicapMode", K::Int},        {"TrackLength", K::Float},
            {"PlayerCarType", K::Text},      {"racestart", K::Reference},     {"racefinish", K::Reference},
            {"Checkpoint", K::ReferenceArray}, {"Barriers", K::ShortArray},   {"BarriersExtra", K::TextArray},
            {"EnableSelectionSet", K::TextArray}, {"SectorSelectionSet", K::TextArray},
            {"IsLoopingRace", K::Bool},      {"BossRace", K::Bool},           {"AvailableQR", K::Bool},
            {"DifficultyLevel", K::Int},     {"TimeLimit", K::Float},         {"BinIndex", K::Int},
            {"Opponents", K::ReferenceArray}, {"TrafficLevel", K::Int},   {"ForceHeatLevel", K::Int},
            {"CopsInRace", K::Bool},         {"IsPracticeMode", K::Bool},     {"IsSlotcarRace", K::Bool}};
}

// One list serves hubs and tiers alike. The three names written as hex are keys already and pass
// through AttributeKey without hashing.
std::vector<GameplayAttributeDef> GameplayCareerDefinitions() {
    using K = GameplayAttributeDef::Kind;
    return {{"hub_id", K::Text},          {"Track", K::Reference},          {"HubType", K::Int},
            {"Races", K::ReferenceArray}, {"Events", K::ReferenceArray},    {"WinThreshold", K::Int},
            {"DominateThreshold", K::Int}, {"RecordThreshold", K::Int},     {"ChallengeHub", K::Bool},
            {"ShowDownHub", K::Bool},     {"0x97D64B08", K::Bool},          {"0x6C6F052D", K::Bool},
            {"0x650BE38E", K::Bool},      {"UnlockHubs", K::ReferenceArray}, {"RespawnMarker", K::Reference},
            {"SunAndSky", K::ReferenceArray}, {"HubOnlySelectionSet", K::TextArray}, {"DebugName", K::Text},
            {"TrackRegion", K::Int},      {"InitiallyUnlocked", K::Bool},   {"Hubs", K::ReferenceArray},
            {"UnlocksTier", K::Reference}, {"HubWonThreshold", K::Int},     {"HubDominateThreshold", K::Int},
            {"HubRecordThreshold", K::Int}};
}

// Five attributes live in the fixed layout and carry their offsets in it; the others are separate
// entries that a collection may leave out. The extra definitions come after these, so one that
// repeats a built-in attribute alike is dropped too.
AttribClassSpec GameplayClassSpec(const std::vector<GameplayAttributeDef>& extra) {
    using Gameplay::Layout;
    // Layout fields carry both flags, and the definitions without them are written as entries.
    constexpr uint8_t kLayoutField = Attrib::kDefInLayout | Attrib::kDefLayoutUnkeyed;
    AttribClassSpec c;
    c.mKey = Gameplay::kClassKey;
    c.mCollectionSlots = 64;
    c.mLayoutSize = Gameplay::kLayoutSize;
    c.mDefinitions = {
        Def(stringhash32("ShortName"), kTextType, offsetof(Layout, mShortName), 4, kLayoutField),
        Def(stringhash32("CollectionName"), kTextType, offsetof(Layout, mCollectionName), 4, kLayoutField),
        Def(stringhash32("Position"), stringhash32("UMath::Vector3"), offsetof(Layout, mPosition), 12, kLayoutField),
        Def(stringhash32("Template"), kByteType, offsetof(Layout, mIsTemplate), 1, kLayoutField),
        Def(stringhash32("Rotation"), kFloatType, offsetof(Layout, mRotation), 4, kLayoutField),
        Def(Gameplay::kChildrenKey, kCollectionKeyType, 0, 4, Attrib::kDefArray),
        Def(Gameplay::kTemplateBindingKey, kByteType, 0, 1, 0),
        Def(Gameplay::kAutoStartKey, kBoolType, 0, 1, 0),
        Def(Gameplay::kFreeRoamOnlyKey, kBoolType, 0, 1, 0),
        Def(Gameplay::kDebugActivityKey, kBoolType, 0, 1, 0),
        Def(Gameplay::kMapRegionKey, stringhash32(Gameplay::kMapRegionTypeName), 0, Gameplay::kMapRegionSize,
            Attrib::kDefArray),
    };
    // Writers of different records may define one attribute alike (the
    // reward groups and the reward collections both name an award): it is one
    // definition. Two unlike definitions of a key stay, for the vault to refuse.
    for (const GameplayAttributeDef& a : extra) {
        // Alike means the same key, type, size and flags. A name given twice as Reference is kept
        // once, but given as Reference and as ReferenceArray it is kept twice, because the array
        // flag differs.
        const Attrib::Definition d = DefOf(a);
        bool same = false;
        for (const Attrib::Definition& e : c.mDefinitions)
            same |= e.mKey == d.mKey && e.mType == d.mType && e.mSize == d.mSize && e.mFlags == d.mFlags;
        if (!same) c.mDefinitions.push_back(d);
    }
    return c;
}

// Zero means no key was given, and the key is then the hash of mName. mCollectionName plays no
// part, so changing the stored name does not move the key.
uint32_t GameplayCollectionSpec::Key() const { return mKey ? mKey : stringhash32(mName.c_str()); }

// The template collections, with no parent and no attributes of their own. Their keys are set
// outright, so they do not depend on the hash of the short names beside them.
std::vector<GameplayCollectionSpec> GameplayTemplateSpecs() {
    const std::pair<const char*, uint32_t> kinds[] = {
        {"activity", Gameplay::kActivityTemplateKey},       {"messagehandler", Gameplay::kHandlerTemplateKey},
        {"state", Gameplay::kStateTemplateKey},             {"character", Gameplay::kCharacterTemplateKey},
        {"marker", Gameplay::kMarkerTemplateKey},           {"trigger", Gameplay::kTriggerTemplateKey},
        {"track_layout", Gameplay::kTrackLayoutTemplateKey},
    };
    std::vector<GameplayCollectionSpec> out;
    for (const auto& [name, key] : kinds) {
        GameplayCollectionSpec t;
        t.mKey = key;
        t.mName = name;
        t.mIsTemplate = true;
        out.push_back(t);
    }
    return out;
}

// Fills the fixed layout first and then appends one entry for each attribute present, so entries
// are grouped by kind and not in the order of the class's definitions. Counts are cut to 16 bits,
// so a list must stay within 65535 elements.
void AddGameplayCollection(VaultWriter& v, const GameplayCollectionSpec& desc) {
    AttribCollectionSpec c;
    c.mKey = desc.Key();
    c.mClass = Gameplay::kClassKey;
    c.mParent = desc.mParent;

    Gameplay::Layout layout;
    // Clears padding as well as members, so equal descriptions give equal bytes, and leaves the
    // two text slots null until their pointers are applied.
    std::memset(static_cast<void*>(&layout), 0, sizeof layout);
    std::memcpy(layout.mPosition, desc.mPosition, sizeof layout.mPosition);
    layout.mIsTemplate = desc.mIsTemplate ? 1 : 0;
    layout.mRotation = desc.mRotation;
    c.mLayout.resize(sizeof layout);
    std::memcpy(c.mLayout.data(), &layout, sizeof layout);
    // The stored name falls back to mName, so this slot is filled for every collection, while the
    // short name's slot stays null when there is none.
    const std::string& name = desc.mCollectionName.empty() ? desc.mName : desc.mCollectionName;
    c.mLayoutPointers.push_back({uint32_t(offsetof(Gameplay::Layout, mCollectionName)), v.AddString(name)});
    if (!desc.mShortName.empty())
        c.mLayoutPointers.push_back({uint32_t(offsetof(Gameplay::Layout, mShortName)), v.AddString(desc.mShortName)});

    // No binding is expressed by leaving the entry out, not by writing a value for it.
    if (desc.mBinding != Gameplay::TemplateBinding::None)
        c.mEntries.push_back(AttribEntrySpec::Inline(Gameplay::kTemplateBindingKey, kByteType, uint32_t(desc.mBinding)));
    // A collection without children gets no entry, whereas an empty array in mReferences below is
    // still written, with a count of 0.
    if (!desc.mChildren.empty())
        c.mEntries.push_back(AttribEntrySpec::ArrayOf(Gameplay::kChildrenKey, kCollectionKeyType, 4,
                                                      uint16_t(desc.mChildren.size()), KeyBytes(desc.mChildren)));
    // A single reference uses its first target and ignores others; with no target it stores key 0.
    for (const GameplayCollectionSpec::Reference& r : desc.mReferences) {
        const uint32_t key = AttributeKey(r.mAttribute);
        if (r.mArray)
            c.mEntries.push_back(AttribEntrySpec::ArrayOf(key, kCollectionKeyType, 4, uint16_t(r.mTargets.size()),
                                                          KeyBytes(r.mTargets)));
        else
            c.mEntries.push_back(AttribEntrySpec::Inline(key, kCollectionKeyType, r.mTargets.empty() ? 0 : r.mTargets[0]));
    }
    for (const auto& [attribute, value] : desc.mBools)
        c.mEntries.push_back(AttribEntrySpec::Inline(AttributeKey(attribute), kBoolType, value ? 1 : 0));
    // Negative values keep their bit pattern: -1 is stored as 0xFFFFFFFF.
    for (const auto& [attribute, value] : desc.mInts)
        c.mEntries.push_back(AttribEntrySpec::Inline(AttributeKey(attribute), kIntType, uint32_t(value)));
    for (const auto& [attribute, value] : desc.mFloats)
        c.mEntries.push_back(AttribEntrySpec::Float(AttributeKey(attribute), kFloatType, value));
    for (const auto& [attribute, value] : desc.mTexts)
        c.mEntries.push_back(AttribEntrySpec::Text(AttributeKey(attribute), kTextType, value));
    // Stored as 16-bit patterns, so -2 becomes 0xFFFE and reads back as -2 when taken as signed.
    for (const auto& [attribute, values] : desc.mShortArrays) {
        ByteWriter w;
        for (int16_t b : values) w.U16(uint16_t(b));
        c.mEntries.push_back(AttribEntrySpec::ArrayOf(AttributeKey(attribute), kShortType, 2,
                                                      uint16_t(values.size()), w.Take()));
    }
    for (const auto& [attribute, values] : desc.mTextArrays) {
        // The element slots point at the texts stored after them.
        AttribEntrySpec e = AttribEntrySpec::ArrayOf(AttributeKey(attribute), kTextType, 4,
                                                     uint16_t(values.size()), std::vector<uint8_t>(4 * values.size(), 0));
        // Offsets count from the entry's start, where 8 bytes of array header precede the slots.
        // For "ab" and "c" the slots end at 16, so slot 8 points at 16 and slot 12 at 19, after
        // the first text and its terminator.
        for (size_t i = 0; i < values.size(); ++i) {
            // The size is read before the text is appended, so it is the offset at which this text
            // begins.
            e.mPointers.push_back({uint32_t(8 + 4 * i), uint32_t(e.mBytes.size())});
            e.mBytes.insert(e.mBytes.end(), values[i].begin(), values[i].end());
            e.mBytes.push_back(0);
        }
        c.mEntries.push_back(e);
    }
    for (const auto& [attribute, value] : desc.mBytes)
        c.mEntries.push_back(AttribEntrySpec::Inline(AttributeKey(attribute), kByteType, value));
    // A lone blob has no array header: the length is at 0, the slot at 4, and the data starts at
    // 8. An empty blob still gets its pointer, to the entry's end.
    for (const auto& [attribute, bytes] : desc.mBlobs) {
        ByteWriter w;
        w.U32(uint32_t(bytes.size()));
        w.U32(0);
        AttribEntrySpec e = AttribEntrySpec::Value(AttributeKey(attribute), kBlobType, w.Take());
        e.mPointers.push_back({4, 8});
        e.mBytes.insert(e.mBytes.end(), bytes.begin(), bytes.end());
        c.mEntries.push_back(e);
    }
    // All the length and slot pairs come first and the data follows, so the number of blobs fixes
    // where the data starts.
    for (const auto& [attribute, blobs] : desc.mBlobArrays) {
        ByteWriter w;
        for (const auto& b : blobs) {
            w.U32(uint32_t(b.size()));
            w.U32(0);
        }
        AttribEntrySpec e = AttribEntrySpec::ArrayOf(AttributeKey(attribute), kBlobType, 8, uint16_t(blobs.size()), w.Take());
        for (size_t i = 0; i < blobs.size(); ++i) {
            // The slot is the second word of its element. Blobs of 3 and 5 bytes have slots at 12
            // and 20, pointing at 24 and 27; there is no terminator or padding between them, so a
            // reader depends on the lengths.
            e.mPointers.push_back({uint32_t(8 + 8 * i + 4), uint32_t(e.mBytes.size())});
            e.mBytes.insert(e.mBytes.end(), blobs[i].begin(), blobs[i].end());
        }
        c.mEntries.push_back(e);
    }
    for (const auto& [attribute, texts] : desc.mStringKeyArrays) {
        // Each element: the text's hash, then its slot pointing at the text
        // stored after the elements; an empty text keeps a null slot.
        ByteWriter w;
        for (const std::string& t : texts) {
            // An empty text is given hash 0 instead of the hash of an empty string, to go with its
            // null slot.
            w.U32(t.empty() ? 0 : stringhash32(t.c_str()));
            w.U32(0);
        }
        AttribEntrySpec e = AttribEntrySpec::ArrayOf(AttributeKey(attribute), kStringKeyType, 8, uint16_t(texts.size()),
                                                     w.Take());
        for (size_t i = 0; i < texts.size(); ++i) {
            if (texts[i].empty()) continue;
            // With an empty text followed by "go", the two elements end at 24, and only the second
            // slot, at 20, gets a pointer, to 24.
            e.mPointers.push_back({uint32_t(8 + 8 * i + 4), uint32_t(e.mBytes.size())});
            e.mBytes.insert(e.mBytes.end(), texts[i].begin(), texts[i].end());
            e.mBytes.push_back(0);
        }
        c.mEntries.push_back(e);
    }
    // The regions' floats are laid end to end, so each region must hold exactly kMapRegionSize
    // bytes of them; otherwise the count and the data disagree.
    if (!desc.mRegions.empty()) {
        std::vector<float> values;
        for (const auto& r : desc.mRegions) values.insert(values.end(), r.begin(), r.end());
        c.mEntries.push_back(AttribEntrySpec::ArrayOf(Gameplay::kMapRegionKey, stringhash32(Gameplay::kMapRegionTypeName),
                                                      Gameplay::kMapRegionSize, uint16_t(desc.mRegions.size()),
                                                      FloatBytes(values)));
    }
    v.AddCollection(c);
}

// The database and the class are added only when asked for, so a pack can keep them in one vault
// and have others with collections alone. The extra definitions are used only together with the
// class; without mWithClass they have no effect.
BuiltVault BuildGameplayVault(const GameplayVaultSpec& desc) {
    VaultWriter v(desc.mName);
    if (desc.mWithDatabase) v.AddDatabase(8, GameplayTypes());
    if (desc.mWithClass) v.AddClass(GameplayClassSpec(desc.mExtraDefinitions));
    for (const GameplayCollectionSpec& c : desc.mCollections) AddGameplayCollection(v, c);
    return v.Build();
}

// Takes the vaults by value and sorts that copy, so callers may pass them in any order. Vaults of
// the same name keep the order in which they were given.
std::vector<uint8_t> BuildGameplayPack(std::vector<BuiltVault> vaults) {
    // bStrCmp compares the bytes as unsigned, as std::string does.
    std::stable_sort(vaults.begin(), vaults.end(), [](const BuiltVault& a, const BuiltVault& b) { return a.mName < b.mName; });
    return WriteVaultPack(vaults);
}

// Compresses the finished pack as one run of bytes, so the vaults inside are not compressed one by
// one.
std::vector<uint8_t> CompressGameplayPack(const std::vector<uint8_t>& pack) { return LZCompressBytes(pack); }

} // namespace kltools
