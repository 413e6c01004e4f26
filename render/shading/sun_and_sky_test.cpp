// The sun's direction from its angles and the colours desaturated for cars.
#include "render/shading/sun_and_sky.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "platform/os_report.h"
#include "render/engine/display.h"
#include "render/engine/screen_quad.h"
#include "render/shading/sky.h"
#include "sim/attrib/attrib.h"
#include "tools/render/sun_writer.h"

#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace sun_and_sky_test {

// The expected vectors are (cos h · sin l, sin h · sin l, cos l), with l measured down from the
// zenith. Heading 180 and longitude 60 give x = -sin 60 = -0.866 and z = cos 60 = 0.5. The visible
// sun's longitude stays at 45 in every case, so its z is cos 45 whatever the heading.
TEST(SunAndSky, DirectionsFollowHeadingAndLongitude) {
    const struct {
        float heading, longitude;
        bVector4 direction;
    } cases[] = {
        {0, 0, {0, 0, 1, 0}},     // the zenith whatever the heading
        {123, 0, {0, 0, 1, 0}},
        {0, 90, {1, 0, 0, 0}},    // on the horizon, heading 0 along x
        {90, 90, {0, 1, 0, 0}},
        {180, 60, {-0.8660254f, 0, 0.5f, 0}},
    };
    for (const auto& c : cases) {
        SunAndSky sky;
        sky.SetAngles(c.heading, c.longitude, 45.0f);
        const bVector4* d = sky.GetSunDirection();
        EXPECT_NEAR(d->x, c.direction.x, 1e-6f) << c.heading << " " << c.longitude;
        EXPECT_NEAR(d->y, c.direction.y, 1e-6f) << c.heading << " " << c.longitude;
        EXPECT_NEAR(d->z, c.direction.z, 1e-6f) << c.heading << " " << c.longitude;
        EXPECT_EQ(d->w, 0.0f);
        // The position is the direction scaled by kSunDistance, so the direction's tolerance of
        // 1e-6 grows to 0.1 here.
        EXPECT_NEAR(sky.GetSunPosition()->z, c.direction.z * 100000.0f, 0.1f);
        // The two positions differ in w: 1 for the lit sun, 0 for the visible one, as in the
        // members' initial values.
        EXPECT_EQ(sky.GetSunPosition()->w, 1.0f);
        EXPECT_EQ(sky.GetVisibleSunPosition()->w, 0.0f);
        EXPECT_NEAR(sky.GetVisibleSunDirection()->z, 0.70710678f, 1e-6f);
    }
}

// A camera take's override turns the sky to its rotation; the sun keeps its
// heading against the sky for its positions and is lit from the override's
// heading and longitude, until the override is released.
TEST(SunAndSky, ACameraTakeOverridesTheSunUntilReleased) {
    constexpr float kRad = 3.14159265358979f / 180.0f;
    SunAndSky sky;
    // The override turns the sky through this global, not through a member of the local object, so
    // the value is put back at the end for later tests.
    const float savedRotation = EventSkyRotation;
    sky.OverrideSunPosition(90.0f, 60.0f, 30.0f);
    EXPECT_TRUE(sky.IsSunPositionOverridden());
    // The collection's sun longitude is 0, the zenith, so any lean of the sun checked below must
    // come from the override's 60 degrees.
    sky.SetCollectionAngles(20.0f, 10.0f, 0.0f, 45.0f); // heading 20 on a sky turned by 10
    EXPECT_EQ(EventSkyRotation, 30.0f);
    const float turned = 40.0f * kRad, longitude = 60.0f * kRad; // 30 + (20 - 10)
    // Position and lit direction part ways under an override. The position takes the turned
    // heading 40 with longitude 60, so x is about 66341, while the direction takes heading 90 and
    // has x = 0.
    EXPECT_NEAR(sky.GetSunPosition()->x, 100000.0f * std::cos(turned) * std::sin(longitude), 0.5f);
    EXPECT_NEAR(sky.GetSunPosition()->y, 100000.0f * std::sin(turned) * std::sin(longitude), 0.5f);
    // The override carries no visible longitude, so the collection's 45 still holds here; just the
    // heading is turned.
    EXPECT_NEAR(sky.GetVisibleSunDirection()->x, std::cos(turned) * std::sin(45.0f * kRad), 1e-6f);
    EXPECT_NEAR(sky.GetSunDirection()->x, 0.0f, 1e-6f); // heading 90
    EXPECT_NEAR(sky.GetSunDirection()->y, std::sin(longitude), 1e-6f);
    EXPECT_NEAR(sky.GetSunDirection()->z, 0.5f, 1e-6f);

    sky.ReleaseSunPositionOverride();
    // Releasing clears the flag and nothing else, so the global would still hold the override's
    // 30. It is set by hand to the collection's rotation before the next call.
    EventSkyRotation = 10.0f;
    sky.SetCollectionAngles(20.0f, 10.0f, 0.0f, 45.0f);
    EXPECT_EQ(EventSkyRotation, 10.0f) << "the sky keeps the collection's rotation";
    EXPECT_NEAR(sky.GetSunDirection()->z, 1.0f, 1e-6f);
    EXPECT_NEAR(sky.GetSunPosition()->z, 100000.0f, 0.5f);
    EventSkyRotation = savedRotation;
}

TEST(SunAndSky, DesaturateKeepsOrGreysTheColour) {
    // An alpha other than 1 lets the checks tell a forced alpha from a kept one.
    const bVector4 colour(1.0f, 0.5f, 0.25f, 0.3f);
    const bVector4 same = SunAndSky::DesaturateColour(colour, 1.0f);
    EXPECT_FLOAT_EQ(same.x, 1.0f);
    EXPECT_FLOAT_EQ(same.y, 0.5f);
    EXPECT_FLOAT_EQ(same.z, 0.25f);
    EXPECT_EQ(same.w, 1.0f);
    // Luminance weights that add up to 1, so a grey or white input keeps its brightness. Here
    // 0.2125 + 0.3577 + 0.0180 = 0.5882; red is 1, so its weight stands alone.
    const float grey = 0.2125f + 0.7154f * 0.5f + 0.0721f * 0.25f;
    const bVector4 g = SunAndSky::DesaturateColour(colour, 0.0f);
    EXPECT_FLOAT_EQ(g.x, grey);
    EXPECT_FLOAT_EQ(g.y, grey);
    EXPECT_FLOAT_EQ(g.z, grey);
    EXPECT_EQ(g.w, 1.0f);
    // The car copies are desaturated from the sun colour times its intensity.
    SunAndSky sky;
    // Intensity 2 scales red, green and blue but leaves alpha at 0.3, and nothing is clamped at 1.
    // Saturation 0 turns the car's sun to grey 2 · 0.5882 = 1.176, while saturation 1 keeps the
    // ambient colour.
    sky.SetColours(colour, 2.0f, bVector4(0.1f, 0.2f, 0.3f, 1), 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(sky.GetSunColour()->x, 2.0f);
    EXPECT_FLOAT_EQ(sky.GetSunColour()->w, 0.3f);
    EXPECT_FLOAT_EQ(sky.GetCarSunColour()->y, 2.0f * grey);
    EXPECT_FLOAT_EQ(sky.GetCarAmbientColour()->z, 0.3f);
}

TEST(SunAndSky, TheFrontEndReadsItsOwnCollection) {
    const u32 track = Attrib::StringToKey("sdtrack6000"), fe = Attrib::StringToKey("fe");
    const struct {
        bool exists;
        int state;
        u32 expected;
    } cases[] = {{true, 6, track}, {false, 6, Attrib::kDefaultCollectionKey}, {true, 3, fe}, {true, 0, fe}, {false, 4, fe}};
    // Whether the stored collection exists matters in state 6 alone: there a missing one falls
    // back to the default. The other states give "fe" with the flag either way.
    for (const auto& c : cases)
        EXPECT_EQ(SunAndSky::ChooseCollection(track, c.exists, c.state), c.expected) << c.exists << " " << c.state;
}

TEST(SunAndSky, CollectionsByName) {
    SunAndSky::Init();
    EXPECT_EQ(SunAndSky::Get().GetCollectionKey(), Attrib::kDefaultCollectionKey);
    SunAndSky::Set("sdtrack6000");
    EXPECT_EQ(SunAndSky::Get().GetCollectionKey(), Attrib::StringToKey("sdtrack6000"));
    // Get() hands out one shared object, so the default key is put back for the tests that follow.
    SunAndSky::Init();
}

// Reports are appended, so a message that arrives in several pieces can still be found whole.
std::string gReports;
void Capture(const char* text) { gReports += text; }

TEST(SunAndSky, SunRecordsByNameAndKind) {
    // Three distinct lights show which record was picked: "other" belongs to the first MIDDAY and
    // to E3DEMO, and must not come back from any lookup.
    const float midday[3] = {100, 200, 3000}, sunset[3] = {-500, 40, 900}, other[3] = {1, 2, 3};
    kltools::ChunkWriter w;
    kltools::WriteSunChunk(w, {kltools::MakeSunInfo("MIDDAY", other), kltools::MakeSunInfo("MIDDAY", midday),
                               kltools::MakeSunInfo("SUNSET", sunset), kltools::MakeSunInfo("E3DEMO", other, 1)});
    std::vector<uint8_t> bytes = w.Take();
    // Records start at a 16-byte boundary, so the buffer is aligned to 16 to make offsets and
    // addresses agree. Four records of 272 bytes take 1088, which leaves ample room for header and
    // padding.
    alignas(16) static u8 memory[2048];
    std::memcpy(memory, bytes.data(), bytes.size());
    LoadChunks(reinterpret_cast<bChunk*>(memory), int(bytes.size()), "TRACKS\\L6R.BUN");
    EXPECT_EQ(GetNumSunInfo(), 4);
    const struct {
        int timeOfDay;
        const float* light;
    } cases[] = {{0, midday}, {1, sunset}, {2, midday}}; // the last record of the name wins
    for (const auto& c : cases) {
        SunTrackLoader(c.timeOfDay);
        ASSERT_NE(GetCurrentSunInfo(), nullptr) << c.timeOfDay;
        EXPECT_EQ(GetCarShadowLightPosition().x, c.light[0]) << c.timeOfDay;
        EXPECT_EQ(GetCarShadowLightPosition().z, c.light[2]) << c.timeOfDay;
    }
    // Another kind, or a name not there: no record, the fixed light.
    for (const char* name : {"E3DEMO", "DUSK"}) {
        // The loop above left a MIDDAY record current, so a null result shows that a failed lookup
        // clears the choice instead of keeping the old one. E3DEMO is in the chunk, but with kind
        // 1.
        SetCurrentSunInfo(bStringHash(name));
        EXPECT_EQ(GetCurrentSunInfo(), nullptr) << name;
        EXPECT_EQ(GetCarShadowLightPosition().x, -16384.0f);
        EXPECT_EQ(GetCarShadowLightPosition().z, 7000.0f);
    }
    // The records lie in this buffer, so they are unloaded before the short chunk is copied over
    // them.
    UnloadChunks(reinterpret_cast<bChunk*>(memory), int(bytes.size()), "TRACKS\\L6R.BUN");
    EXPECT_EQ(GetNumSunInfo(), 0);
    EXPECT_EQ(GetCurrentSunInfo(), nullptr);
    // A chunk too short to reach its aligned records is refused, naming the file.
    const PlatformReportSink sink = PlatformSetReportSink(Capture);
    // The whole chunk is 12 bytes long, and the first 16-byte boundary after its header lies at
    // 16, past the end.
    const u8 shortChunk[12] = {0x02, 0x42, 0x03, 0x00, 0x04, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(memory, shortChunk, sizeof shortChunk);
    LoadChunks(reinterpret_cast<bChunk*>(memory), int(sizeof shortChunk), "TRACKS\\BAD.BUN");
    // The earlier sink returns before the checks, so a failing one cannot leave the capture
    // installed.
    PlatformSetReportSink(sink);
    EXPECT_EQ(GetNumSunInfo(), 0);
    EXPECT_NE(gReports.find("TRACKS\\BAD.BUN @0x0: sun chunk refused: 4 bytes hold no aligned records"), std::string::npos)
        << gReports;
    // The refused chunk is unloaded as well, which keeps load and unload calls paired.
    UnloadChunks(reinterpret_cast<bChunk*>(memory), int(sizeof shortChunk), "TRACKS\\BAD.BUN");
}

TEST(SunAndSky, SunSquareTurnsAcrossTheScreen) {
    SunLayer layer{2, 1, 0.5f, 200.0f, 0, 0, {159, 122, 90, 0}, 0x1000, 0.3f};
    const float r = 250.0f; // the margin; kind 2 keeps it even below the size
    const float w = float(ScreenWidth);
    // The sweep runs from one margin outside the left edge to one margin outside the right. At x =
    // -r nothing is added yet; at w + r the full 0.3 of a turn is, 0x1000 + 19660 = 23756 in
    // 16-bit units.
    EXPECT_EQ(eSunPolyAngle(&layer, r, -r), 0x1000);
    EXPECT_EQ(eSunPolyAngle(&layer, r, w + r), u16(0x1000 + int(65536.0f * 0.3f)));
    layer.mKind = 0; // the size raises a smaller margin
    // With kind 0 the layer's size of 200 replaces the margin of 50, so the sweep begins at x =
    // -200 and the angle there is still the start angle.
    EXPECT_EQ(eSunPolyAngle(&layer, 50.0f, -200.0f), 0x1000);
    // Unturned, the corners lie a half size out on each axis pair, alpha from the visibility.
    layer.mStartAngle = 0, layer.mSweep = 0.0f;
    SunVisibility = 0.5f;
    ePoly poly;
    // A size of 200 puts the corners 100 either side of (300, 200), so they run from (200, 100) to
    // (400, 300).
    eBuildSunPoly(&poly, &layer, 0.0f, 300.0f, 200.0f);
    EXPECT_NEAR(poly.mCorners[0][0], 200.0f, 1e-2f); // the base library's table sine
    EXPECT_NEAR(poly.mCorners[0][1], 100.0f, 1e-2f);
    EXPECT_NEAR(poly.mCorners[2][0], 400.0f, 1e-2f);
    EXPECT_FLOAT_EQ(poly.mCorners[2][2], 1.0f);
    // The layer's red, green and blue fill the upper three bytes. Alpha is SunMaxIntensity times
    // layer intensity times visibility: 127 · 0.5 · 0.5 = 31.75, cut to 31.
    EXPECT_EQ(poly.mColours[1], 0x9F7A5A00u | u32(127.0f * 0.5f * 0.5f));
    SunVisibility = 1.0f;
}

TEST(SunAndSky, OffScreenSunsAreInvisibleAtOnce) {
    const float w = float(ScreenWidth), h = float(ScreenHeight);
    const struct {
        float x, y;
        bool zeroed;
    } cases[] = {{-250, 100, true}, {w + 250, 100, true}, {100, -201, true}, {100, h + 250, true},
                 {-150, 100, false}, {w + 150, h + 150, false}, {w / 2, h / 2, false}};
    const int frame = eFrameCounter;
    // 5001 is not a multiple of 5, so the pixel counters are left alone and the test needs no
    // graphics device.
    eFrameCounter = 5 * 1000 + 1; // not a measuring frame: a sun in the margins keeps its value
    for (const auto& c : cases) {
        // Starting from 0.7 separates the outcomes: a sun beyond the 200-pixel margin drops to 0,
        // one within it leaves the value untouched. So y = -201 is zeroed and x = -150 is not.
        SunVisibility = 0.7f;
        eCalcSunVisibility(nullptr, c.x, c.y);
        EXPECT_EQ(SunVisibility, c.zeroed ? 0.0f : 0.7f) << c.x << ", " << c.y;
    }
    eFrameCounter = frame;
    SunVisibility = 1.0f;
}

} // namespace sun_and_sky_test

// ---- the sample disc's collections

#include "render/engine/render_hooks.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/sunandsky_writer.h"

#include <cmath>
#include <memory>

namespace sun_and_sky_test {

// The hook is a plain function pointer that can carry no state, so the tests steer it through this
// global.
int gFlowState = 6;
int FlowState() { return gFlowState; }

// Loads the sample attribute pack and routes the game-flow hook to gFlowState, so each test
// chooses between race and front end. TearDown puts back the hook and the shared object's default
// collection.
class SampleSunAndSky : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mExpectNoLeaks = false;
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        mSavedFlowState = gRenderHooks.mGameFlowState;
        gRenderHooks.mGameFlowState = &FlowState;
    }
    void TearDown() override {
        gRenderHooks.mGameFlowState = mSavedFlowState; // a render engine started by another test keeps its hook
        SunAndSky::Init();
        // Freed here and not by the destructor, which would run after the base fixture has been
        // torn down.
        mPack.reset();
        Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
    int (*mSavedFlowState)() = nullptr;
};

// Covers the three ways to a collection: the track's own in state 6, the default when the named
// one is absent from the sample (sdtrack9999), and the front end's, which wins in state 3 although
// sdtrack6000 exists.
TEST_F(SampleSunAndSky, TheRaceReadsItsTracksCollectionAndTheFrontEndItsOwn) {
    constexpr float kRadians = 3.14159265358979f / 180.0f;
    const struct {
        const char* mSet;
        int mState;
        int mExpected; // index in the sample's records
    } cases[] = {{"sdtrack6000", 6, 2}, {"sdtrack9999", 6, 0}, {"sdtrack6000", 3, 1}};
    for (const auto& c : cases) {
        SunAndSky::Set(c.mSet);
        gFlowState = c.mState;
        // Update reads both the stored key and the flow state, so the two must be set before it
        // runs.
        SunAndSky::Update();
        const kltools::SampleSunAndSky& e = kltools::kSampleSunAndSky[c.mExpected];
        const SunAndSky& s = SunAndSky::Get();
        const float h = e.mHeading * kRadians, l = e.mLongitude * kRadians;
        // The record's heading is used unturned because no override is active on the shared
        // object.
        EXPECT_NEAR(s.GetSunDirection()->x, std::cos(h) * std::sin(l), 1e-5f) << c.mSet << " " << c.mState;
        EXPECT_NEAR(s.GetSunDirection()->y, std::sin(h) * std::sin(l), 1e-5f) << c.mSet << " " << c.mState;
        EXPECT_NEAR(s.GetSunDirection()->z, std::cos(l), 1e-5f) << c.mSet << " " << c.mState;
        EXPECT_NEAR(s.GetVisibleSunDirection()->z, std::cos(e.mVisibleLongitude * kRadians), 1e-5f) << c.mSet;
        // The stored sun colour already includes its intensity; the ambient colour below has no
        // such factor.
        EXPECT_NEAR(s.GetSunColour()->y, e.mSunColour[1] * e.mSunIntensity, 1e-5f) << c.mSet;
        EXPECT_NEAR(s.GetAmbientColour()->z, e.mAmbient[2], 1e-5f) << c.mSet;
        EXPECT_NEAR(s.GetFogColour()->x, e.mFogColour[0], 1e-5f) << c.mSet;
        // Index 2 is the fog's end, after alpha and start.
        EXPECT_FLOAT_EQ(s.GetFogValues()[2], e.mFogEnd) << c.mSet;
        EXPECT_FLOAT_EQ(s.GetSkyRotation(), e.mSkyRotation) << c.mSet;
        EXPECT_EQ(s.GetSkyDomeStyle(), e.mSkyDomeStyle) << c.mSet;
    }
}

} // namespace sun_and_sky_test
