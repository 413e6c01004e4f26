// The sun's direction from its angles and the colours desaturated for cars.
#include "render/shading/sun_and_sky.h"

#include "sim/attrib/attrib.h"

#include <gtest/gtest.h>

namespace {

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
        EXPECT_NEAR(sky.GetSunPosition()->z, c.direction.z * 100000.0f, 0.1f);
        EXPECT_EQ(sky.GetSunPosition()->w, 1.0f);
        EXPECT_EQ(sky.GetVisibleSunPosition()->w, 0.0f);
        EXPECT_NEAR(sky.GetVisibleSunDirection()->z, 0.70710678f, 1e-6f);
    }
}

TEST(SunAndSky, DesaturateKeepsOrGreysTheColour) {
    const bVector4 colour(1.0f, 0.5f, 0.25f, 0.3f);
    const bVector4 same = SunAndSky::DesaturateColour(colour, 1.0f);
    EXPECT_FLOAT_EQ(same.x, 1.0f);
    EXPECT_FLOAT_EQ(same.y, 0.5f);
    EXPECT_FLOAT_EQ(same.z, 0.25f);
    EXPECT_EQ(same.w, 1.0f);
    const float grey = 0.2125f + 0.7154f * 0.5f + 0.0721f * 0.25f;
    const bVector4 g = SunAndSky::DesaturateColour(colour, 0.0f);
    EXPECT_FLOAT_EQ(g.x, grey);
    EXPECT_FLOAT_EQ(g.y, grey);
    EXPECT_FLOAT_EQ(g.z, grey);
    EXPECT_EQ(g.w, 1.0f);
    // The car copies are desaturated from the sun colour times its intensity.
    SunAndSky sky;
    sky.SetColours(colour, 2.0f, bVector4(0.1f, 0.2f, 0.3f, 1), 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(sky.GetSunColour()->x, 2.0f);
    EXPECT_FLOAT_EQ(sky.GetSunColour()->w, 0.3f);
    EXPECT_FLOAT_EQ(sky.GetCarSunColour()->y, 2.0f * grey);
    EXPECT_FLOAT_EQ(sky.GetCarAmbientColour()->z, 0.3f);
}

TEST(SunAndSky, CollectionsByName) {
    SunAndSky::Init();
    EXPECT_EQ(SunAndSky::Get().GetCollectionKey(), Attrib::kDefaultCollectionKey);
    SunAndSky::Set("sdtrack6000");
    EXPECT_EQ(SunAndSky::Get().GetCollectionKey(), Attrib::StringToKey("sdtrack6000"));
    SunAndSky::Init();
}

} // namespace
