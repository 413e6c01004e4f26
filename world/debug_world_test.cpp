/*
 * Checks the hot position path from placing a slot through writing the script to parsing it back,
 * and the choice of debug-selectable cars from an attribute database. The file tests redirect the
 * host file root to a temporary folder, so relative script names resolve there. The request
 * variables and the car selection are global and outlive a test, which is why tests reset or
 * rebuild them.
 */
#include "world/debug_world.h"

#include "platform/host_files.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/sample_vaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class HotPositions : public ::testing::Test {
protected:
    void SetUp() override {
        // One directory per test: tests may run side by side.
        mRoot = fs::temp_directory_path() /
                (std::string("kl_hot_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted earlier run may have left, since a stale script would change
        // what is read.
        fs::remove_all(mRoot);
        fs::create_directories(mRoot);
        char err[256];
        ASSERT_TRUE(PlatformHostFilesSetRoot(mRoot.c_str(), err, sizeof err)) << err;
    }
    void TearDown() override { fs::remove_all(mRoot); }
    std::string Text(const std::string& name) const {
        // Binary mode keeps the \r\n line ends as written, which the comparisons spell out.
        std::ifstream in(mRoot / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path mRoot;
};

int Parse(const std::string& text, SavedHotPosition (&out)[kMaxHotPositions]) {
    // The length is passed explicitly, so the parser is told where the text ends and need not look
    // for a terminator.
    return ParseHotPositions("t.HOT", text.data(), int(text.size()), out, kMaxHotPositions);
}

TEST_F(HotPositions, SavingASlotBeyondTheFileFillsTheGapWithZerosAndReadsBack) {
    std::string file;
    ASSERT_TRUE(HotPositionFileName("L2RA", file));
    EXPECT_EQ(file, "debug/HotPositionL2RA.HOT");
    SavedHotPosition entries[kMaxHotPositions];
    entries[0] = {1.5f, -2.0f, 3.25f, 0x1234, 20.0f};
    const SavedHotPosition p{100.0f, 200.0f, -5.0f, 0xC000, 33.5f};
    // Slot 3 lands at index 2 and raises the count from 1 to 3. Index 1 is never set here, and is
    // the zero line expected in the file.
    const int count = DebugWorld::PlaceHotPosition(entries, 1, 3, p);
    EXPECT_EQ(count, 3);
    ASSERT_TRUE(SaveHotPositionScript(file.c_str(), entries, count));
    const std::string text = Text(file);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix.
    EXPECT_EQ(text.rfind("//\r\n// HotPosition - debug/HotPositionL2RA.HOT\r\n//\r\n\r\n", 0), 0u);
    EXPECT_NE(text.find("HOTPOSITION:     0.00,    0.00,    0.00  Angle = 0x0000  Rired = 0.00\r\n"), std::string::npos)
        << "the second line is all zero";
    SavedHotPosition back[kMaxHotPositions];
    ASSERT_EQ(ReadHotPositionScript(file.c_str(), back, kMaxHotPositions), 3);
    EXPECT_EQ(back[0].mHeading, 0x1234);
    EXPECT_FLOAT_EQ(back[0].z, 3.25f);
    EXPECT_EQ(back[1].x, 0.0f);
    EXPECT_EQ(back[2].mHeading, 0xC000);
    EXPECT_FLOAT_EQ(back[2].mSpeed, 33.5f);
    EXPECT_EQ(back[3].x, 0.0f) << "entries beyond those read are cleared";
    EXPECT_EQ(ReadHotPositionScript("debug/HotPositionNONE.HOT", back, kMaxHotPositions), 0) << "no file";
}

TEST_F(HotPositions, SlotsClampAndRegionNamesStayInTheDebugFolder) {
    SavedHotPosition entries[kMaxHotPositions];
    EXPECT_EQ(DebugWorld::PlaceHotPosition(entries, 2, 9, {7, 0, 0, 0, 0}), 5) << "slot 9 saves slot 5";
    EXPECT_EQ(entries[4].x, 7.0f);
    // Saving into an existing slot leaves the count at 5 instead of lowering it to 1.
    EXPECT_EQ(DebugWorld::PlaceHotPosition(entries, 5, 1, {8, 0, 0, 0, 0}), 5);
    std::string file;
    // Empty, path separators, a dot, a colon and a 34-character name: each must be refused, as the
    // name becomes part of a file path.
    for (const char* bad : {"", "../x", "a/b", "L2RA.HOT", "C:", "0123456789012345678901234567890123"})
        EXPECT_FALSE(HotPositionFileName(bad, file)) << bad;
    EXPECT_FALSE(HotPositionFileName(nullptr, file));
    EXPECT_TRUE(HotPositionFileName("L5_RD", file));
    // Requests with no track or car loaded: a negative slot is dropped, a
    // positive one waits for a car.
    SaveHotPosition = -2;
    JumpToHotPosition = -1;
    DebugWorld::Service();
    EXPECT_EQ(SaveHotPosition, 0);
    EXPECT_EQ(JumpToHotPosition, 0);
    SaveHotPosition = 3;
    DebugWorld::Service();
    EXPECT_EQ(SaveHotPosition, 3);
    // The request is still pending, so it is withdrawn before another test calls Service.
    SaveHotPosition = 0;
}

TEST(HotPositionText, ReadsWhatIsThereAndNoMore) {
    SavedHotPosition out[kMaxHotPositions];
    EXPECT_EQ(Parse("HOTPOSITION: 1, 2, 3 Angle = 0x4000\r\n", out), 1);
    EXPECT_EQ(out[0].mHeading, 0x4000);
    EXPECT_EQ(out[0].mSpeed, 0.0f) << "a line without speed";
    std::string six;
    for (int i = 0; i < 6; ++i) six += "HOTPOSITION: 1,1,1 Angle = 0x1 Rired = 2\n";
    // Six lines are offered but the array has room for five. The sixth must be left out.
    EXPECT_EQ(Parse(six, out), kMaxHotPositions);
    // Truncated and malformed lines read what they hold; nothing past the text.
    for (const char* t : {"HOTPOSITION:", "HOTPOSITION: 1.0, 2", "HOTPOSITION: x y z Angle = zz Rired", "HOTPOSI",
                          "// only a comment", "HOTPOSITION: 1 2 3 Angle 0x10 Rired 4 extra words here"}) {
        const std::string text(t);
        const int n = Parse(text, out);
        // Only the bound is tested: a damaged line may count as one entry or as none.
        EXPECT_LE(n, 1) << t;
    }
    EXPECT_EQ(Parse("INCLUDESCRIPT: other.HOT\nHOTPOSITION: 5 6 7 Angle = 0x2\n", out), 1) << "no include is followed";
    // The entry comes from the line after the include, so parsing goes on past it.
    EXPECT_EQ(out[0].x, 5.0f);
    EXPECT_EQ(ParseHotPositions("t", nullptr, 0, out, kMaxHotPositions), 0);
}

TEST(DebugSelection, ASwitchWithNothingSelectableDoesNothing) {
    DebugVehicleSelection::Init();
    ASSERT_NE(DebugVehicleSelection::mThis, nullptr);
    // The selection lives for the program: its list is made again from this
    // test's empty database, not kept from an earlier test's pack.
    DebugVehicleSelection::mThis->InitSelectionList();
    ChangePlayerVehicle = 1;
    DebugVehicleSelection::Service();
    EXPECT_EQ(ChangePlayerVehicle, 0) << "the request is taken";
    // Service returns on the empty list before it steps the index.
    EXPECT_EQ(DebugVehicleSelection::mThis->GetIndex(), 0);
    EXPECT_STREQ(DebugVehicleSelection::mThis->GetCacheName(), "DebugVehicleSelection");
}

class SampleSelection : public AttribTest::Fixture {};

TEST_F(SampleSelection, TheSampleCarAndTheSaloonAreSelectable) {
    // Stays loaded to the end of the test, since the selection list is read from its collections.
    AttribTest::LoadedPack pack(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(pack.mVault, nullptr);
    DebugVehicleSelection::Init();
    DebugVehicleSelection& s = *DebugVehicleSelection::mThis;
    // The selection may still hold a list from an earlier test, and Service refills only an empty
    // one, so it is rebuilt explicitly.
    s.InitSelectionList();
    ASSERT_EQ(s.GetList().size(), 2u);
    for (const char* name : {"samplecar", "sampletraffic"}) {
        bool found = false;
        // The list follows the order of the class, so each car is searched for by its hashed name
        // and not expected at a fixed index.
        for (u32 k : s.GetList()) found = found || k == stringhash32(name);
        EXPECT_TRUE(found) << name;
    }
}

} // namespace
