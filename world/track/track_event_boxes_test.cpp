// The track's event boxes: a written table becomes volumes in simulation
// space carrying the records' own events, boxes with a record the registry
// would not fire are refused by file, offset and fault, and the volumes join
// and leave the collision world with the chunk.
#include "world/track/track_event_boxes.h"

#include "foundation/base/ptr32.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "platform/os_report.h"
#include "sim/events/event_registry.h"
#include "tools/track/event_box_writer.h"
#include "world/collision/collision_assets.h"
#include "world/collision/world_trigger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kltools::ChunkWriter;
using kltools::TrackEventBoxDesc;

// Runs written event-box tables through the real chunk loader and checks the volumes, the report
// text and the collision world's count. Record() makes event bytes, Box() wraps them in a valid
// box, Bundle() serialises boxes with the tool writer, and a LoadedBundle keeps the chunk loaded
// for as long as it is in scope. Volumes fetched by index must therefore be used inside that
// scope. Report text collects in one string that the fixture empties before each test; loops over
// cases empty it again themselves.
std::string gEventBoxReports;
void CaptureEventBoxReport(const char* text) { gEventBoxReports += text; }

class TrackEventBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        gEventBoxReports.clear();
        // The previous sink is kept so that TearDown can put it back; otherwise later tests would
        // go on writing into this string.
        mOldSink = PlatformSetReportSink(&CaptureEventBoxReport);
    }
    void TearDown() override { PlatformSetReportSink(mOldSink); }
    PlatformReportSink mOldSink = nullptr;
};

// A record of the event: its key, then zero fields up to its record size (or `size` bytes).
std::vector<uint8_t> Record(const char* name, size_t size = 0) {
    const u32 key = stringhash32(name);
    const EventSys::EventDefinition* def = EventSys::Registry::LookupEvent(EventSys::Hash32(key));
    // An explicit size wins, then the registered record size. An unregistered name has no
    // definition, so 8 bytes leave room for its key and one zero word.
    std::vector<uint8_t> r(size != 0 ? size : def != nullptr ? def->mRecordSize : 8, 0);
    std::memcpy(r.data(), &key, 4);
    return r;
}

// Starts from values the loader accepts, so a test changes just the field it is about. Half
// extents 7, 3, 2 are what the first test reads back as full sizes 14, 6, 4.
TrackEventBoxDesc Box(std::vector<uint8_t> event) {
    TrackEventBoxDesc d;
    d.mCentre[0] = 380.0f, d.mCentre[1] = 1.5f, d.mCentre[2] = 370.0f;
    d.mForward[0] = 0.0f, d.mForward[1] = -1.0f;
    d.mHalfExtents[0] = 7.0f, d.mHalfExtents[1] = 3.0f, d.mHalfExtents[2] = 2.0f;
    // Several bits are set so that the flag comparison shows the whole value passing through, not
    // just the enable bit.
    d.mFlags = WTrigger::kTriggerEnabled | WTrigger::kTriggerFireOnExit | 0x20;
    d.mEvent = std::move(event);
    return d;
}

std::vector<uint8_t> Bundle(const std::vector<TrackEventBoxDesc>& boxes) {
    ChunkWriter w;
    // A failed write is recorded without stopping, so the caller still gets bytes and its own
    // checks run as well.
    EXPECT_TRUE(kltools::WriteTrackEventBoxes(w, boxes));
    return w.Take();
}

TEST_F(TrackEventBoxes, AWrittenBoxBecomesAVolumeCarryingItsRecord) {
    const TrackEventBoxDesc desc = Box(Record("EAccelerate"));
    // Pins the registered size at 24 bytes; the 20-byte \"short record\" case further down relies
    // on it being larger than 20.
    ASSERT_EQ(desc.mEvent.size(), 24u);
    {
        LoadedBundle bundle(Bundle({desc}));
        ASSERT_EQ(GetNumTrackEventBoxes(), 1);
        const WTrigger* t = GetTrackEventBox(0);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(GetTrackEventBox(1), nullptr);
        EXPECT_TRUE(t->HasEvent(stringhash32("EAccelerate")));
        EXPECT_EQ(t->GetShape(), u32(WTrigger::kTriggerBox));
        // The comparison covers the bits under the mask. The volume must have the written flags
        // plus the external-ownership bit, which the description does not set.
        EXPECT_EQ(t->mFlags & WTrigger::kTriggerFlagBits, desc.mFlags | WTrigger::kTriggerExternallyOwned);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(t->mCentre[k], desc.mCentre[k], 1e-4f) << k;
        // Its forward is the way a car crosses it; its extents are full sizes.
        EXPECT_NEAR(t->mAxisZ[0], 0.0f, 1e-6f);
        // The description's forward has two components; the second, -1, arrives as the volume
        // axis's third component, and the axis's first stays 0.
        EXPECT_NEAR(t->mAxisZ[2], -1.0f, 1e-6f);
        EXPECT_NEAR(t->mSizeX, 14.0f, 1e-4f);
        EXPECT_NEAR(t->mSizeY, 6.0f, 1e-4f);
        EXPECT_NEAR(t->mSizeZ, 4.0f, 1e-4f);
        EXPECT_NE(gEventBoxReports.find("track: 1 event box of 1 from TRACKS\\TEST.BUN"), std::string::npos) << gEventBoxReports;
    }
    // The bundle's scope has closed, so its volumes must be gone from the list.
    EXPECT_EQ(GetNumTrackEventBoxes(), 0);
}

TEST_F(TrackEventBoxes, BoxesWhoseRecordTheRegistryWouldNotFireAreRefused) {
    struct Case {
        const char* what;
        TrackEventBoxDesc box;
        const char* fault;
    } cases[] = {
        {"unknown key", Box(Record("ENoSuchEvent", 8)), "stored event is not a registered event"},
        {"short record", Box(Record("EAccelerate", 20)), "stored event size differs from its event's record size"},
        {"long record", Box(Record("EPuddle", 24)), "stored event size differs from its event's record size"},
        {"key only", Box(Record("EPuddle", 4)), "stored event size differs from its event's record size"},
        {"flat box", Box(Record("EPuddle")), "half extents not finite, zero or too large"},
        {"endless box", Box(Record("EPuddle")), "half extents not finite, zero or too large"},
    };
    // These two cases are patched by position because Box() fills in valid extents; reordering the
    // table means changing the indices 4 and 5.
    cases[4].box.mHalfExtents[1] = 0.0f;
    cases[5].box.mHalfExtents[0] = INFINITY;
    for (const Case& c : cases) {
        gEventBoxReports.clear();
        // Between two sound boxes: only the bad one is left out.
        LoadedBundle bundle(Bundle({Box(Record("EPuddle")), c.box, Box(Record("EAccelerate"))}));
        // Three boxes are written and the middle one is refused, so two remain.
        EXPECT_EQ(GetNumTrackEventBoxes(), 2) << c.what;
        // The match stops after \"@0x\", leaving the offset's digits free to change with the
        // layout.
        EXPECT_NE(gEventBoxReports.find("TRACKS\\TEST.BUN @0x"), std::string::npos) << c.what << ": " << gEventBoxReports;
        // Box 1 is the second record: the report counts from zero over the written records, not
        // over the accepted ones.
        EXPECT_NE(gEventBoxReports.find(std::string("event box 1 refused: ") + c.fault), std::string::npos)
            << c.what << ": " << gEventBoxReports;
        EXPECT_NE(gEventBoxReports.find("track: 2 event boxes of 3"), std::string::npos) << c.what << ": " << gEventBoxReports;
    }
}

// The button prompt's box: the event's text field points at the text the box carries.
TEST_F(TrackEventBoxes, APromptBoxsTextFieldPointsAtTheTextItCarries) {
    TrackEventBoxDesc desc = Box(Record("ETogglePushButtonOverlay"));
    ASSERT_EQ(desc.mEvent.size(), 12u);
    const s32 show = 1;
    // The 12 bytes are the key at 0, the text field at 4 and the shown value at 8. ReadField
    // counts from after the key, so the value written at 8 is read back at 4 and the text field at
    // 0.
    std::memcpy(desc.mEvent.data() + 8, &show, 4);
    desc.mText = "HUD_PROMPT_CREW";
    LoadedBundle bundle(Bundle({desc}));
    ASSERT_EQ(GetNumTrackEventBoxes(), 1) << gEventBoxReports;
    const EventSys::StaticData* record = nullptr;
    ASSERT_TRUE(GetTrackEventBox(0)->HasEvent(stringhash32("ETogglePushButtonOverlay"), &record));
    Ptr32<const char> text;
    // The text field is a 32-bit slot, so its raw value goes through Ptr32 to become a usable
    // pointer.
    text.SetRaw(record->ReadField<u32>(0));
    ASSERT_NE(text.Get(), nullptr);
    EXPECT_STREQ(text.Get(), "HUD_PROMPT_CREW");
    EXPECT_EQ(record->ReadField<s32>(4), 1);
}

TEST_F(TrackEventBoxes, ATextTheBoxDoesNotHoldWhole) {
    // The longest text that fits, its terminator then overwritten in the bundle.
    TrackEventBoxDesc unended = Box(Record("ETogglePushButtonOverlay"));
    // 35 characters and a terminator take 36 bytes; the 36-character text at the end of this test
    // is one too many for the writer.
    unended.mText = std::string(35, 'T');
    TrackEventBoxDesc missing = Box(Record("ETogglePushButtonOverlay"));
    TrackEventBoxDesc stray = Box(Record("EPuddle"));
    stray.mText = "HUD_PROMPT_CREW";
    struct Case {
        const char* what;
        TrackEventBoxDesc box;
        bool unterminate;
        const char* fault;
    } cases[] = {
        {"no text", missing, false, "text offset outside the box's text area"},
        {"unterminated text", unended, true, "text runs past the box"},
        {"a text for an event without a text field", stray, false, "text offset given for an event without a text field"},
    };
    for (const Case& c : cases) {
        gEventBoxReports.clear();
        std::vector<uint8_t> bytes = Bundle({Box(Record("EPuddle")), c.box});
        if (c.unterminate) {
            const std::string text(35, 'T');
            // Finds the run of 35 letters in the written bytes; the byte at index 35 is its
            // terminator, and replacing it leaves the text without an end inside the box.
            auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
            ASSERT_NE(at, bytes.end());
            at[35] = 'T';
        }
        LoadedBundle bundle(bytes);
        // The sound box ahead of the faulty one is still accepted.
        EXPECT_EQ(GetNumTrackEventBoxes(), 1) << c.what;
        EXPECT_NE(gEventBoxReports.find(std::string("event box 1 refused: ") + c.fault), std::string::npos)
            << c.what << ": " << gEventBoxReports;
    }
    TrackEventBoxDesc tooLong = Box(Record("ETogglePushButtonOverlay"));
    tooLong.mText = std::string(36, 'T');
    ChunkWriter w;
    EXPECT_FALSE(kltools::WriteTrackEventBoxes(w, {tooLong})) << "the writer keeps the text within the box";
}

TEST_F(TrackEventBoxes, TheVolumesJoinAndLeaveTheCollisionWorldWithTheChunk) {
    // Assets opened after the chunk loaded take its volumes; a chunk loaded
    // while they exist adds its own; unloading takes them out again.
    std::vector<uint8_t> bytes = Bundle({Box(Record("EPuddle")), Box(Record("EAccelerate"))});
    {
        LoadedBundle bundle(bytes);
        WCollisionAssets::Init(nullptr, nullptr);
        ASSERT_NE(WCollisionAssets::sWCollisionAssets, nullptr);
        EXPECT_EQ(WCollisionAssets::sWCollisionAssets->GetTriggerCount(), 2u);
        // Compares addresses: the collision world holds the loader's own volume, not a copy.
        EXPECT_TRUE(WCollisionAssets::sWCollisionAssets->HasTrigger(GetTrackEventBox(1)));
    }
    // The collision world is still open here; unloading the chunk alone took the two volumes out.
    EXPECT_EQ(WCollisionAssets::sWCollisionAssets->GetTriggerCount(), 0u);
    {
        LoadedBundle bundle(bytes);
        EXPECT_EQ(WCollisionAssets::sWCollisionAssets->GetTriggerCount(), 2u);
        // Closing the world leaves the chunk's volumes to the chunk.
        WCollisionAssets::Shutdown();
        EXPECT_EQ(GetNumTrackEventBoxes(), 2);
        WCollisionAssets::Init(nullptr, nullptr);
        EXPECT_EQ(WCollisionAssets::sWCollisionAssets->GetTriggerCount(), 2u);
    }
    EXPECT_EQ(WCollisionAssets::sWCollisionAssets->GetTriggerCount(), 0u);
    // Closes the collision world so that the next test does not start with one open.
    WCollisionAssets::Shutdown();
}

} // namespace
