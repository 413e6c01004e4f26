// Sequence records and their lookups, the checks their resolvers make, chunk
// loading with engine registration, and the event registry.
#include "sim/events/event_seq_data.h"

#include "foundation/files/chunk_loader.h"
#include "platform/os_report.h"
#include "sim/events/event_data.h"
#include "sim/events/event_sequencer.h"
#include "sim/events/seq_test_util.h"
#include "tools/events/event_seq_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>
#include <vector>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace event_seq_data_test {

using EventSequencer::FindEngineData;
using EventSys::Hash32;
using kltools::EventSeqBuilder;

// The records store names only as 32-bit hashes, so fixtures and lookups both go through this
// function and a test can search by the name it built with.
u32 Key(const char* name) { return Hash32(name).GetValue(); }
// An event list holds this key for its entry, and the event record it points at begins with the
// same key. Some faulty cases below rewrite one of the two and keep the other.
const u32 kMarkKey = stringhash32(SeqTest::kMarkName);

// A minimal engine: one system "main" resting in "idle", whose entry action
// lasts 1 s with moments 0, 0.5 and 1.0 and a "start" tag.
EventSeqBuilder OneEngine(const char* name) {
    // Built from the leaves up, since each Add call returns the tag that the next record needs as
    // its reference: list, action, state, system, engine. The same list tag serves both the
    // "start" tag and the moment at 0.0, while 0 stands for no list.
    EventSeqBuilder b;
    const u32 list = b.AddEventList({{kMarkKey, SeqTest::U32Bytes({1})}});
    const u32 action = b.AddAction(1.0f, {{Key("start"), list}}, {{0.0f, list}, {0.5f, 0}, {1.0f, 0}});
    // The response to "go" leads back to "idle" and has no transition action (0), which gives the
    // lookup test a null action to check.
    const u32 idle = b.AddState({{Key("go"), Key("idle"), 0}}, action);
    const u32 system = b.AddSystem(Key("idle"), Key("idle"), {{Key("idle"), idle}});
    b.AddEngine(name, {{Key("main"), system}});
    return b;
}

// Shared setup for the tests that build blocks. Chunk and Block both finish by copying their bytes
// into SeqTest::LowMemory, because a resolved reference is a 32-bit word that Detail::Ref turns
// back into a pointer, so the block has to lie at addresses that fit in 32 bits.
class SequenceData : public ::testing::Test {
protected:
    void SetUp() override {
        SeqTest::Start();
        SeqTest::LowMemory::Reset();
        // OneEngine and several faulty cases put an event of this class in their lists, so the
        // class has to be known before a test registers a block.
        SeqTest::RegisterMark();
    }

    // The callback writes the chunk or chunks into a fresh writer, and the result is the address
    // of the first one. The bytes are copied before the writer goes out of scope, so the returned
    // pointer does not depend on it.
    static bChunk* Chunk(const std::function<void(kltools::ChunkWriter&)>& write) {
        kltools::ChunkWriter w;
        write(w);
        return reinterpret_cast<bChunk*>(SeqTest::LowMemory::Copy(w.Take()));
    }
    // Both out parameters are optional. The size is the byte count of the built block, which
    // RegisterEngines needs beside the address; the layout gives entry and payload offsets for
    // tests that damage single words.
    static u8* Block(const EventSeqBuilder& b, u32* size = nullptr, kltools::EventBlockLayout* layout = nullptr) {
        std::vector<u8> bytes = b.Block(layout);
        if (size) *size = u32(bytes.size());
        return SeqTest::LowMemory::Copy(bytes);
    }
};

// Kept at namespace scope because the report sinks installed below are lambdas without captures
// and can reach nothing local to a test. Each test that uses it clears it first.
std::vector<std::string> sReports;

TEST_F(SequenceData, RecordLookupsFindOnlyTheirKeys) {
    u32 size = 0;
    u8* block = Block(OneEngine("Door"), &size);
    ASSERT_EQ(EventSequencer::RegisterEngines(block, size), 1u);
    const EventSys::Pipe::Data* entry = FindEngineData(Hash32("Door"));
    ASSERT_NE(entry, nullptr);
    // The payload is read in place: the engine class adds no fields to its stored head, and its
    // accessors find the key and reference arrays right behind that head.
    const auto* engine = static_cast<const EventSys::Data::EventSeqEngine*>(entry->GetPayload());
    EXPECT_STREQ(engine->GetName(), "Door");
    EXPECT_EQ(engine->FindSystemIndex(Key("main")), 0u);
    EXPECT_EQ(engine->FindSystemIndex(Key("other")), EventSys::Data::kNotFound);

    // GetSystem reads the reference array that follows the n keys. With n = 1, system 0 has its
    // key in word 0 after the head and its reference in word 1.
    const EventSys::Data::EventSeqSystem* system = engine->GetSystem(0);
    const EventSys::Data::EventSeqState* idle = system->FindState(Key("idle"));
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(system->FindState(Key("busy")), nullptr);
    ASSERT_NE(idle->FindResponse(Key("go")), nullptr);
    // The next state is a key, not an address, so it compares with the hash and would go through
    // FindState to reach a record.
    EXPECT_EQ(idle->FindResponse(Key("go"))->mNextState, Key("idle"));
    EXPECT_EQ(EventSys::Data::EventSeqState::ActionOf(*idle->FindResponse(Key("go"))), nullptr);
    EXPECT_EQ(idle->FindResponse(Key("stop")), nullptr);

    const EventSys::Data::EventSeqAction* action = idle->GetEntryAction();
    ASSERT_NE(action, nullptr);
    // With one tag and three moments the action has four list slots: slot 0 for the tag and slots
    // 1 to 3 for the moments 0, 0.5 and 1.0. The list of moment i is therefore GetEventList(1 +
    // i).
    EXPECT_EQ(action->GetTagIndex(Key("start")), 0u);
    EXPECT_EQ(action->GetTagIndex(Key("end")), EventSys::Data::kNotFound);
    EXPECT_NE(action->GetEventList(0), nullptr); // the "start" list
    EXPECT_NE(action->GetEventList(1), nullptr); // the list at 0.0
    EXPECT_EQ(action->GetEventList(2), nullptr); // none at 0.5
    struct Case {
        float time;
        u32 index;
    } times[] = {{-1.0f, 0}, {0.0f, 0}, {0.5f, 1}, {0.7f, 2}, {1.0f, 2}, {1.5f, EventSys::Data::kNotFound}};
    // An exact hit gives its own index, and a time between moments gives the next one: 0.7 is past
    // 0.5, so the answer is index 2 (1.0). Times before the first moment give 0; 1.5 lies past the
    // last and gives kNotFound.
    for (const Case& c : times) EXPECT_EQ(action->GetTimeIndex(c.time), c.index) << c.time;
}

TEST_F(SequenceData, AContainerChunkRegistersTheEnginesOfEveryBlockAndUnloadingUnregistersThem) {
    bChunk* chunk = Chunk([](kltools::ChunkWriter& w) {
        kltools::WriteEventSequenceContainer(w, {OneEngine("Left").Block(), OneEngine("Right").Block()});
    });
    // A result of 1 means that the loader took the chunk as its own. Both names are then looked
    // up, so stopping after the first child block would show here.
    EXPECT_EQ(CallChunkLoader(chunk), 1);
    EXPECT_NE(FindEngineData(Hash32("Left")), nullptr);
    EXPECT_NE(FindEngineData(Hash32("Right")), nullptr);
    EXPECT_EQ(CallChunkUnloader(chunk), 1);
    EXPECT_EQ(FindEngineData(Hash32("Left")), nullptr);
    EXPECT_EQ(FindEngineData(Hash32("Right")), nullptr);

    // The blocks were prepared once: loading them again registers them without preparing.
    EXPECT_EQ(CallChunkLoader(chunk), 1);
    EXPECT_NE(FindEngineData(Hash32("Left")), nullptr);
    EXPECT_NE(FindEngineData(Hash32("Right")), nullptr);
    CallChunkUnloader(chunk);

    // Other ids are not ours.
    bChunk* other = Chunk([](kltools::ChunkWriter& w) { w.Chunk(0x0003B812u, std::vector<u8>(32, 0)); });
    // This id is one above kChunkEventSequenceBlock. The two functions are called directly, not
    // through the general dispatch, so that the 0 comes from them.
    EXPECT_EQ(LoaderEventSequence(other), 0);
    EXPECT_EQ(UnloaderEventSequence(other), 0);
}

TEST_F(SequenceData, ASequenceBlockResolvedOutsideRegistrationStaysAsStored) {
    u32 size = 0;
    u8* block = Block(OneEngine("Door"), &size);
    // Deserializing and resolving by hand leaves out RegisterEngines. The sequence resolvers act
    // only during a registration, so this path must leave the records' reference words alone.
    auto* group = EventSys::Pipe::Group::Deserialize(block, size, true, 0);
    ASSERT_NE(group, nullptr);
    EventSys::Data::ResolveTagReferences(group, 0);
    const EventSys::Pipe::Data* engine = group->DataLocateTag(kltools::EventBlockIndexedTag("eE", 0));
    ASSERT_NE(engine, group->DataEnd());
    u32 name;
    std::memcpy(&name, engine->GetPayload(), 4);
    // "St" index 0 is the tag of the engine's name text. Had the engine resolver acted, the word
    // would hold the text's address instead.
    EXPECT_EQ(name, kltools::EventBlockIndexedTag("St", 0)); // still the tag word
}

TEST_F(SequenceData, TheBlockRegisteredLastOwnsASharedName) {
    u32 sizeA = 0, sizeB = 0;
    u8* a = Block(OneEngine("Shared"), &sizeA);
    u8* b = Block(OneEngine("Shared"), &sizeB);
    EventSequencer::RegisterEngines(a, sizeA);
    EventSequencer::RegisterEngines(b, sizeB);
    const EventSys::Pipe::Data* entry = FindEngineData(Hash32("Shared"));
    ASSERT_NE(entry, nullptr);
    // The entry lies inside its block, so an address at or above b singles out the later block as
    // long as the copy of a lies below it.
    EXPECT_GE(reinterpret_cast<const u8*>(entry), b);
    // Unregistering the later block removes the name although the earlier one is still loaded.
    EXPECT_EQ(EventSequencer::UnregisterEngines(b), 1u);
    EXPECT_EQ(FindEngineData(Hash32("Shared")), nullptr);
}

// An event with a text field: a tag reference to a text of the block.
std::vector<const void*> sTexts;
// Records the field's word as a pointer without reading through it; the test does that once it has
// checked the count. Returning null means that no event object is created.
EventSys::Event* FireText(const EventSys::StaticData* record, const EventSys::DynamicData*) {
    sTexts.push_back(reinterpret_cast<const void*>(uintptr_t(record->ReadField<u32>(0))));
    return nullptr;
}
const EventSys::EventFieldDescription kTextFields[] = {
    {EventSys::FieldType::kText, stringhash32("mText"), EventSys::kFieldKindReference, 4}};
// kEventHasReferences is what makes the event list resolver treat the text field; without it the
// field would reach FireText as a tag word. The record size of 8 is the 4-byte key plus the one
// 4-byte field.
const EventSys::EventDefinition kTextDefinition = {stringhash32("ESeqTestText"), "ESeqTestText",
                                                   EventSys::kEventFireable | EventSys::kEventHasReferences,
                                                   &FireText, 1, kTextFields, 8};
const EventSys::EventRegistration sTextRegistration(kTextDefinition);

// An engine whose entry action fires one event list with the given records.
EventSeqBuilder EngineFiring(EventSeqBuilder b, const std::vector<kltools::SeqEventRecord>& records) {
    // The builder comes in by value with whatever the caller has added already, so tags handed out
    // earlier, such as that of a text used in the records, stay valid in the returned builder.
    const u32 list = b.AddEventList(records);
    // A duration below 0 makes the action endless, and the list sits at moment 0.0, so it fires as
    // soon as the engine starts.
    const u32 action = b.AddAction(-1.0f, {}, {{0.0f, list}});
    const u32 idle = b.AddState({}, action);
    b.AddEngine("Firing", {{Key("main"), b.AddSystem(Key("idle"), 0, {{Key("idle"), idle}})}});
    return b;
}

TEST_F(SequenceData, TextFieldsOfStoredEventsResolveToTheirTexts) {
    EventSeqBuilder b;
    const u32 text = b.AddText("hello");
    b = EngineFiring(b, {{kTextDefinition.mKey, SeqTest::U32Bytes({text})}});
    u32 size = 0;
    // The fault text is streamed into the assertion, so a refused block explains itself in the
    // test output.
    DataFault fault;
    u8* block = Block(b, &size);
    ASSERT_EQ(EventSequencer::RegisterEngines(block, size, &fault), 1u) << fault.mText;
    sTexts.clear();
    // Creating the engine enters its initial state "idle" and runs the entry action, which fires
    // the list. For this reason sTexts is cleared just before and checked right after, with no
    // update call between.
    EventSequencer::Engine* engine = EventSequencer::Create(nullptr, Hash32("Firing"), 0.0f, 1.0f);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(sTexts.size(), 1u);
    EXPECT_STREQ(static_cast<const char*>(sTexts[0]), "hello");
    engine->Release();
}

// Each case builds a block with one fault; registration refuses the whole block.
TEST_F(SequenceData, ABlockWithAFaultyRecordRegistersNothing) {
    using Patch = std::function<void(std::vector<u8>&, const kltools::EventBlockLayout&, const EventSeqBuilder&)>;
    const float one = 1.0f;
    // AddRaw takes whole words, so the float duration of a hand-made action head has to be passed
    // as its bit pattern.
    const u32 oneBits = std::bit_cast<u32>(one);
    // The entry index of a tag in the block (entries are sorted by tag).
    auto entryOf = [](const EventSeqBuilder& b, u32 tag) {
        // The index found here also selects from mEntryOffsets and mPayloadOffsets, which follow
        // the same order. A tag that is not in the block gives 0, the same as the first entry, so
        // pass only tags that the builder returned.
        const auto entries = b.Group().mEntries;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].mTag == tag) return i;
        return size_t(0);
    };
    // Copies the bytes instead of storing through a u32 pointer, so the offset needs no alignment.
    // The four bytes from that offset on must lie within the block.
    auto patchWord = [](std::vector<u8>& bytes, size_t at, u32 value) { std::memcpy(&bytes[at], &value, 4); };
    // Static so that builders without captures can set it. It holds the tag of the latest build,
    // which works because the loop runs each case's build right before its patch.
    static u32 sTag; // the tag of the damaged record, set by the builders

    // Faults that the builder can express leave patch null; those that need offsets of the
    // finished block supply one. A null fault marks the case that must register, which shows that
    // the others fail by their damage and not by the setup.
    struct Case {
        const char* what;
        std::function<EventSeqBuilder()> build;
        Patch patch;
        const char* fault;
    } cases[] = {
        {"a well-formed block", [] { return OneEngine("Faulty"); }, nullptr, nullptr},
        {"an engine counting more systems than it holds",
         [] {
             EventSeqBuilder b;
             // Five systems need 12 + 8 * 5 = 52 bytes, while the five words given here make 20.
             b.AddRaw("eE", SeqTest::U32Bytes({b.AddText("Faulty"), 5, 0, 1, 0}));
             return b;
         },
         nullptr, "52 bytes needed, the payload has 20"},
        {"an engine's system naming a state",
         [] {
             EventSeqBuilder b;
             // The state's tag is valid and names an existing entry, but of type "eT" where a
             // system reference must name an "eS" entry.
             b.AddEngine("Faulty", {{1, b.AddState({})}});
             return b;
         },
         nullptr, "engine system names entry 65540000 of type 65542020, not 65532020"},
        {"an engine name without its zero",
         [] {
             EventSeqBuilder b;
             // The count of 0 systems makes 12 bytes exactly enough for the engine, so the size
             // check passes and the name alone is at fault.
             b.AddRaw("eE", SeqTest::U32Bytes({b.AddRaw("St", {'a', 'b', 'c'}), 0, 0}));
             return b;
         },
         nullptr, "holds no terminated text"},
        {"a system naming its group",
         [] {
             EventSeqBuilder b;
             // The raw system is complete: initial and fallback key 1, one state, its key 1, then
             // the reference. Its 20 bytes match 12 + 8 * 1, which leaves the reference word
             // 0xFFFFFFFF as the only fault.
             b.AddEngine("Faulty", {{1, b.AddRaw("eS", SeqTest::U32Bytes({1, 1, 1, 1, 0xFFFFFFFFu}))}});
             return b;
         },
         nullptr, "system state names its group"},
        {"a state whose filter is an action",
         [] {
             EventSeqBuilder b;
             const u32 action = b.AddAction(1.0f, {}, {});
             b.AddEngine("Faulty", {{1, b.AddSystem(1, 1, {{1, b.AddState({}, 0, 1, action)}})}});
             return b;
         },
         nullptr, "state filter names entry 65410000"},
        {"a state counting more responses than it holds",
         [] {
             EventSeqBuilder b;
             // Two responses need 16 + 12 * 2 = 40 bytes, but the seven words hold a head and a
             // single response (key 7, next state 1, no action), 28 bytes.
             b.AddRaw("eT", SeqTest::U32Bytes({2, 0, 0, 1, 7, 1, 0}));
             return b;
         },
         nullptr, "state 65540000: 40 bytes needed, the payload has 28"},
        {"an action counting more lists than it holds",
         [oneBits] {
             EventSeqBuilder b;
             // Three tags and no moments need 16 + 8 * 3 = 40 bytes: a key and a list reference
             // for each tag. Only the 16-byte head is present.
             b.AddRaw("eA", SeqTest::U32Bytes({0, 3, 0, oneBits}));
             return b;
         },
         nullptr, "action 65410000: 40 bytes needed, the payload has 16"},
        {"an event list counting more events than it holds",
         [] {
             EventSeqBuilder b;
             b.AddRaw("el", SeqTest::U32Bytes({5, 0, 0, 0}));
             return b;
         },
         nullptr, "event list 656C0000: 96 bytes needed, the payload has 16"},
        {"an event record far outside the block",
         [] {
             EventSeqBuilder b;
             sTag = b.AddEventList({{kMarkKey, SeqTest::U32Bytes({1})}});
             return b;
         },
         [&](std::vector<u8>& bytes, const kltools::EventBlockLayout& layout, const EventSeqBuilder& b) {
             // The list's first entry starts 16 bytes into the payload, and the word 8 bytes into
             // that entry is the offset of its event record, counted from the entry itself.
             patchWord(bytes, layout.mPayloadOffsets[entryOf(b, sTag)] + 16 + 8, 0x00100000u);
         },
         "event 0 record at offset 1048576 lies outside the block"},
        {"an event record that runs past the block's end",
         [] {
             EventSeqBuilder b;
             sTag = b.AddEventList({{kMarkKey, SeqTest::U32Bytes({1})}});
             return b;
         },
         [&](std::vector<u8>& bytes, const kltools::EventBlockLayout& layout, const EventSeqBuilder& b) {
             // Move the record to the last 4 bytes, keeping its key.
             const size_t entry = layout.mPayloadOffsets[entryOf(b, sTag)] + 16;
             // The offset is relative to the entry. In a block of 200 bytes with the entry at 100
             // it becomes 96, which puts the record at 196 with room for its key but not for the 4
             // bytes of data.
             patchWord(bytes, entry + 8, u32(bytes.size() - 4 - entry));
             patchWord(bytes, bytes.size() - 4, kMarkKey);
         },
         "ESeqTestMark record of 8 bytes runs past the block"},
        {"an event listed under another key than its record's",
         [] {
             EventSeqBuilder b;
             b.AddEventList({{kMarkKey, SeqTest::U32Bytes({1})}});
             return b;
         },
         [&](std::vector<u8>& bytes, const kltools::EventBlockLayout& layout, const EventSeqBuilder&) {
             // Overwrites the key in the list entry and leaves the record's own key as it was. The
             // block has a single entry, so index 0 is the list.
             patchWord(bytes, layout.mPayloadOffsets[0] + 16, 0x11111111u);
         },
         "is listed as 11111111 but its record is"},
        {"a text field naming an entry without a text",
         [] {
             EventSeqBuilder b;
             const u32 notText = b.AddRaw("St", {'x', 'y'});
             return EngineFiring(b, {{kTextDefinition.mKey, SeqTest::U32Bytes({notText})}});
         },
         nullptr, "ESeqTestText names entry 53740000, which holds no terminated text"},
        {"a filter whose expression pops an empty stack",
         [] {
             EventSeqBuilder b;
             // The one operation is an add (code 3), which takes two values, but nothing has been
             // pushed before it.
             b.AddFilter({{0, 1, 0, 1, {}}}, {3}, {});
             return b;
         },
         nullptr, "stimulus filter 73660000: operation 0 (code 3) takes 2 values, the stack holds 0"},
        {"two states sharing one payload",
         [] {
             EventSeqBuilder b;
             sTag = b.AddState({});
             b.AddState({});
             return b;
         },
         [&](std::vector<u8>& bytes, const kltools::EventBlockLayout& layout, const EventSeqBuilder& b) {
             const size_t first = entryOf(b, sTag);
             // The word at entry + 12 locates the payload relative to the entry's start. Both
             // states have the same type, so their entries are neighbours, and first + 1 is the
             // second state; afterwards both entries lead to its payload.
             patchWord(bytes, layout.mEntryOffsets[first] + 12,
                       u32(layout.mPayloadOffsets[first + 1] - layout.mEntryOffsets[first]));
         },
         "a region that resolution writes overlaps another record of the block"},
        {"an event record inside a filter",
         [] {
             EventSeqBuilder b;
             sTag = b.AddEventList({{kTextDefinition.mKey, SeqTest::U32Bytes({0})}});
             // The filter is valid by itself: it pushes variable 1 and ends. The fault comes
             // solely from the patch that moves the event record onto it.
             b.AddFilter({{0, 1, 0, 1, {}}}, {2}, {1});
             return b;
         },
         [&](std::vector<u8>& bytes, const kltools::EventBlockLayout& layout, const EventSeqBuilder& b) {
             // Records lie after their entries; this one moves onto the filter, where
             // resolving its text field would write an address.
             const size_t entry = layout.mPayloadOffsets[entryOf(b, sTag)] + 16;
             const size_t filter = layout.mPayloadOffsets[entryOf(b, kltools::EventBlockIndexedTag("sf", 0))];
             // The record's key is written at the new place so that the check of listed key
             // against record key passes and the overlap is what gets reported.
             patchWord(bytes, filter, kTextDefinition.mKey);
             patchWord(bytes, entry + 8, u32(filter - entry));
         },
         "a region that resolution writes overlaps another record of the block"},
        {"a misaligned state payload",
         [] {
             EventSeqBuilder b;
             sTag = b.AddRaw("eT", SeqTest::U32Bytes({0, 0, 0, 1, 0})); // padded to 32: room to move by one
             return b;
         },
         [&](std::vector<u8>& bytes, const kltools::EventBlockLayout& layout, const EventSeqBuilder& b) {
             const size_t entry = layout.mEntryOffsets[entryOf(b, sTag)];
             u32 location;
             std::memcpy(&location, &bytes[entry + 12], 4);
             // The state needs 16 bytes and its payload has 20, so after the move by one it still
             // fits. Alignment is then the only rule broken.
             patchWord(bytes, entry + 12, location + 1);
         },
         "payload is not 4-byte aligned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventSequencer::Init(EventSequencer::kDefaultCapacity, false); // forgets earlier names
        EventSeqBuilder b = c.build();
        kltools::EventBlockLayout layout;
        std::vector<u8> bytes = b.Block(&layout);
        // Patches work on the vector before the copy is made, because registration resolves the
        // copy in place and the layout offsets count from the start of the block.
        if (c.patch) c.patch(bytes, layout, b);
        DataFault fault;
        const u32 n = EventSequencer::RegisterEngines(SeqTest::LowMemory::Copy(bytes), u32(bytes.size()), &fault);
        if (c.fault == nullptr) {
            EXPECT_EQ(n, 1u) << fault.mText;
            EXPECT_NE(FindEngineData(Hash32("Faulty")), nullptr);
            continue;
        }
        EXPECT_EQ(n, 0u);
        // The expected text is a part of the message, so the wording around it may change without
        // breaking the case.
        EXPECT_NE(std::string(fault.mText).find(c.fault), std::string::npos) << fault.mText;
        EXPECT_EQ(FindEngineData(Hash32("Faulty")), nullptr);
        // The count of 0 relies on the Init call at the top of the loop, which dropped the engine
        // registered by the well-formed case.
        EXPECT_EQ(EventSequencer::GetNumEngines(), 0u);
    }
}

TEST_F(SequenceData, ARefusedChunkIsReportedOnceAndNeverUsed) {
    EventSeqBuilder b = OneEngine("Refused");
    // Nine tags and nine moments need 16 + 8 * 9 + 8 * 9 = 160 bytes. OneEngine already holds
    // action 0, so this one gets index 1 and is reported as 65410001. No record refers to it, yet
    // it makes the whole block fail.
    b.AddRaw("eA", SeqTest::U32Bytes({0, 9, 9, 0})); // counts beyond its 16 bytes
    bChunk* chunk = Chunk([&](kltools::ChunkWriter& w) { kltools::WriteEventSequenceChunk(w, b.Block()); });
    sReports.clear();
    PlatformReportSink previous = PlatformSetReportSink([](const char* text) { sReports.push_back(text); });
    EXPECT_EQ(CallChunkLoader(chunk), 1); // handled, though refused
    // The second load meets the same refused chunk again. It must neither register the engine nor
    // add a second report.
    EXPECT_EQ(CallChunkLoader(chunk), 1);
    EXPECT_EQ(CallChunkUnloader(chunk), 1);
    // The previous sink is put back before the assertions, since a failing ASSERT leaves the test
    // at once and would keep this sink installed.
    PlatformSetReportSink(previous);
    ASSERT_EQ(sReports.size(), 1u);
    EXPECT_NE(sReports[0].find("event sequence chunk 0x0003B811 @0x"), std::string::npos) << sReports[0];
    EXPECT_NE(sReports[0].find("action 65410001: 160 bytes needed, the payload has 16"), std::string::npos)
        << sReports[0];
    EXPECT_EQ(FindEngineData(Hash32("Refused")), nullptr);
}

TEST_F(SequenceData, ChunksTooSmallForTheirHeaderOrChildrenAreReported) {
    sReports.clear();
    PlatformReportSink previous = PlatformSetReportSink([](const char* text) { sReports.push_back(text); });
    bChunk* tiny = Chunk([](kltools::ChunkWriter& w) { w.Chunk(EventSys::Data::kChunkEventSequenceBlock, std::vector<u8>(12, 0)); });
    EXPECT_EQ(CallChunkLoader(tiny), 1);
    bChunk* container = Chunk([](kltools::ChunkWriter& w) {
        w.Begin(EventSys::Data::kChunkEventSequenceContainer);
        w.Out().U32(EventSys::Data::kChunkEventSequenceBlock);
        // The container's payload is 32 bytes: 8 for the child's id and size and 24 of zeros. A
        // child size of 4096 therefore reaches far past the end.
        w.Out().U32(4096); // a child larger than its container
        w.Out().Fill(0, 24);
        w.End();
    });
    EXPECT_EQ(CallChunkLoader(container), 1);
    PlatformSetReportSink(previous);
    ASSERT_EQ(sReports.size(), 2u);
    EXPECT_NE(sReports[0].find("no room for the block header"), std::string::npos) << sReports[0];
    EXPECT_NE(sReports[1].find("block 0 @0x0: child chunk runs past its container"), std::string::npos) << sReports[1];
}

TEST_F(SequenceData, LookupEventFindsEveryRegisteredClass) {
    const u32 count = EventSys::Registry::GetCount();
    ASSERT_GE(count, 2u); // at least the marking and text events of these tests
    for (u32 i = 0; i < count; ++i) {
        const EventSys::EventDefinition* d = EventSys::Registry::GetDefinition(i);
        EXPECT_EQ(EventSys::Registry::LookupEvent(Hash32(d->mKey)), d) << d->mName;
        if (i > 0) {
            // The strict comparison demands ascending keys and also rules out two classes with the
            // same key, either of which would upset a search by key.
            EXPECT_LT(EventSys::Registry::GetDefinition(i - 1)->mKey, d->mKey);
        }
    }
    EXPECT_EQ(EventSys::Registry::GetDefinition(count), nullptr);
    for (const char* unknown : {"NotAnEventClass", "ESeqTestMarkX", ""})
        EXPECT_EQ(EventSys::Registry::LookupEvent(Hash32(unknown)), nullptr) << unknown;

    // A class registered after lookups is found, and so is every earlier one.
    static const EventSys::EventDefinition kLate = {stringhash32("ESeqTestLate"), "ESeqTestLate", 0, nullptr, 0, nullptr, 4};
    EventSys::Registry::Register(&kLate);
    EXPECT_EQ(EventSys::Registry::LookupEvent(Hash32("ESeqTestLate")), &kLate);
    // Runs to count inclusive, as there is now one definition more. The new key can land anywhere
    // in the order, so every index is looked up again.
    for (u32 i = 0; i <= count; ++i) {
        const EventSys::EventDefinition* d = EventSys::Registry::GetDefinition(i);
        EXPECT_EQ(EventSys::Registry::LookupEvent(Hash32(d->mKey)), d) << d->mName;
    }
}

TEST(EventRegistry, EmbeddedTextsTakeTheirLengthAndZero) {
    // Three characters and the closing zero make 4, and an empty text still takes 1 for its zero.
    // Null takes no room at all.
    EXPECT_EQ(GetEmbeddedObjectSize("abc"), 4u);
    EXPECT_EQ(GetEmbeddedObjectSize(""), 1u);
    EXPECT_EQ(GetEmbeddedObjectSize(nullptr), 0u);
}

TEST(EventRegistryDeathTest, ARecordSizeThatDisagreesWithTheFieldsStopsTheProgram) {
    static const EventSys::EventFieldDescription kFields[] = {{EventSys::FieldType::kF32, 0, 0, 4}};
    // The declared 12 disagrees with the 4-byte key plus one 4-byte float field, 8 in all.
    // EXPECT_DEATH runs the registration in a child process, so this definition does not enter the
    // registry that the other tests use.
    static const EventSys::EventDefinition kBad = {stringhash32("ESeqTestBad"), "ESeqTestBad", 1, nullptr, 1, kFields, 12};
    EXPECT_DEATH(EventSys::Registry::Register(&kBad), "ESeqTestBad records 12 bytes, its fields make 8");
}

} // namespace event_seq_data_test
