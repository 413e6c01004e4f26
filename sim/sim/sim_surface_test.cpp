// Surfaces over a small surface tree: ancestry, parents, fall-backs to the null
// and unknown surfaces, and surfaces opened before the system starts.
#include "sim/sim/sim_surface.h"

#include "sim/attrib/database.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Attrib::Collection;

// null, unknown and road are roots; asphalt and grass are children of road;
// wet is a child of asphalt.
class SurfaceTest : public ::testing::Test {
protected:
    // The order matters: the class is added to the database, the collections are made from the
    // class, each parent before its children, and InitSystem comes last because it looks up "null"
    // and "unknown" among them.
    void SetUp() override {
        Attrib::DatabaseLoadData data{};
        data.mNumClasses = 4;
        data.mTypeNames.SetRaw(0);
        // A database left by an earlier test would be replaced below, so the fixture insists that
        // there is none.
        ASSERT_EQ(Attrib::Database::Get(), nullptr);
        Attrib::Database::sThis = new Attrib::Database(data);
        mClass = new Attrib::Class(SimSurface::kClassKey, 1, 0, 16, SimSurface::kLayoutSize, 0, nullptr, nullptr);
        Attrib::Database::Get()->AddClass(mClass);
        mNull = Make("null", nullptr);
        mUnknown = Make("unknown", nullptr);
        mRoad = Make("road", nullptr);
        mAsphalt = Make("asphalt", mRoad);
        mGrass = Make("grass", mRoad);
        mWet = Make("wet", mAsphalt);
        SimSurface::InitSystem();
    }
    // Undoes SetUp from the users down: kNull lets go of its collection first, then the
    // collections and the class are released and collected. Only then is the database told to
    // destroy itself, which the second collection carries out.
    void TearDown() override {
        SimSurface::kNull.Change(static_cast<const Collection*>(nullptr));
        for (Collection* c : mMade) c->Release();
        mClass->Release();
        Attrib::Database::CollectGarbage();
        Attrib::gDatabaseSelfDestruct = true;
        Attrib::Database::CollectGarbage();
        SimSurface::InitSystem(); // no database: every static back to null
    }

    // Records each collection in mMade so that TearDown can release it; the name is stored only as
    // its hash, the same key the lookups use.
    Collection* Make(const char* name, Collection* parent) {
        Collection* c = new Collection(mClass, parent, stringhash32(name), 0);
        mMade.push_back(c);
        return c;
    }

    Attrib::Class* mClass = nullptr;
    std::vector<Collection*> mMade;
    Collection *mNull, *mUnknown, *mRoad, *mAsphalt, *mGrass, *mWet;
};

// Also checks that kNull, constructed long before the database existed, has been bound to the
// "null" collection.
TEST_F(SurfaceTest, InitSystemFindsTheNullAndUnknownSurfaces) {
    EXPECT_EQ(SimSurface::mNullSpec, mNull);
    EXPECT_EQ(SimSurface::mUnknown, mUnknown);
    EXPECT_EQ(SimSurface::TheSurfaceClass, mClass);
    EXPECT_EQ(SimSurface::kNull.GetConstCollection(), mNull);
}

// The relation runs upwards only: asphalt is of type road, but road is not of type asphalt. The
// wet rows need more than one step, so a check of the direct parent alone would fail them.
TEST_F(SurfaceTest, IsTypeOfFollowsTheAncestors) {
    struct Case {
        const char* what;
        Collection* surface;
        Collection* type;
        bool expected;
    };
    const Case cases[] = {
        {"itself", mAsphalt, mAsphalt, true},
        {"parent", mAsphalt, mRoad, true},
        {"grandparent", mWet, mRoad, true},
        {"sibling", mAsphalt, mGrass, false},
        {"child", mRoad, mAsphalt, false},
        {"unrelated root", mWet, mUnknown, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SimSurface(c.surface).IsTypeOf(SimSurface(c.type)), c.expected) << c.what;
}

// Going up from wet gives asphalt, then road, then the null surface, where it stays however often
// the parent is asked for.
TEST_F(SurfaceTest, GetParentSurface) {
    EXPECT_EQ(SimSurface(mWet).GetParentSurface().GetConstCollection(), mAsphalt);
    EXPECT_EQ(SimSurface(mWet).GetParentSurface().GetParentSurface().GetConstCollection(), mRoad);
    EXPECT_EQ(SimSurface(mRoad).GetParentSurface().GetConstCollection(), mNull);   // a root
    EXPECT_EQ(SimSurface::kNull.GetParentSurface().GetConstCollection(), mNull); // the null surface
}

// No collection is made for "lava", so its lookups find nothing. The constructors then give the
// null surface and Lookup gives "unknown", which shows that the two fall-backs differ.
TEST_F(SurfaceTest, MissingSurfacesFallBackToTheNullSurface) {
    const unsigned long road = stringhash32("road");
    const unsigned long missing = stringhash32("lava");
    EXPECT_EQ(SimSurface(road).GetConstCollection(), mRoad);
    EXPECT_EQ(SimSurface(missing).GetConstCollection(), mNull);
    EXPECT_EQ(SimSurface(static_cast<const Collection*>(nullptr)).GetConstCollection(), mNull);
    EXPECT_EQ(SimSurface(Attrib::RefSpec(SimSurface::kClassKey, stringhash32("grass"))).GetConstCollection(), mGrass);
    EXPECT_EQ(SimSurface(Attrib::RefSpec(SimSurface::kClassKey, stringhash32("lava"))).GetConstCollection(), mNull);

    EXPECT_EQ(SimSurface::Lookup(UCrc32("asphalt")), mAsphalt);
    EXPECT_EQ(SimSurface::Lookup(UCrc32("lava")), mUnknown);
}

// Uses no fixture, so there is no database. It holds before or after the SurfaceTest cases because
// their TearDown sets the statics back to null.
TEST(SurfaceWithoutSystem, ReadsTheDefaultAreaAndIsOfNoType) {
    ASSERT_EQ(SimSurface::mNullSpec, nullptr);
    // Without a database no key can be found, so the value does not matter.
    const SimSurface s(12345ul);
    EXPECT_EQ(s.GetConstCollection(), nullptr);
    EXPECT_EQ(s.GetLayoutPointer(), static_cast<const void*>(Attrib::DefaultDataArea));
    // Even compared with itself the answer is false, since IsTypeOf needs a collection to look
    // for.
    EXPECT_FALSE(s.IsTypeOf(s));
    EXPECT_FALSE(SimSurface::kNull.IsTypeOf(s));
    EXPECT_EQ(s.GetParentSurface().GetConstCollection(), nullptr);
    // Lookup returns mUnknown for a missing key, and that is null as well here, so callers can get
    // null before InitSystem.
    EXPECT_EQ(SimSurface::Lookup(UCrc32("road")), nullptr);
}

} // namespace
