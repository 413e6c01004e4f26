// Dynamic surfaces: which patch goes when a 65th is made, the height band and
// rim of a patch, sizes and colours over a patch's age, the patch that decides
// where two overlap, expiry, and queries that find nothing to take.
#include "world/dynamic_surface.h"

#include "foundation/memory/allocation_counters_test_support.h"
#include "foundation/memory/heap_test_support.h"
#include "render/engine/render_hooks.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/attrib/database.h"
#include "sim/sim/sim_random.h"
#include "sim/sim/sim_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Attrib::Collection;
using Attrib::Gen::DynamicSurfaceLayout;
using Attrib::Gen::dynamicsurface;
using DynamicSurface::Internal::Node;

// The test tables fill this struct by position (start size, end size, lifetime, surface, size
// curve, colour curve, colours), so moving or inserting a field silently changes what their rows
// mean.
struct PatchSpec {
    float mStartSize = 2.0f, mEndSize = 2.0f;
    float mLifetime = 10.0f; // both limits: the drawn lifetime is exact
    const char* mSurface = "wet"; // null: no surface key
    // With control points 0, 1/3, 2/3, 1 the cubic returns its own parameter: at 0.5 the terms are
    // 0.125 + 0.25 + 0.125 = 0.5, so half the lifetime gives half the change.
    float mSizeCurve[4] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f}; // linear in age
    float mColourCurve[4] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    u32 mStartColour = 0x80808080u, mEndColour = 0x80808080u;
};

// Surfaces "null", "unknown", "road", "wet" and "ice", and patch classes made per test.
class DynamicSurfaces : public HeapFixture {
protected:
    void SetUp() override {
        Sim::RandomResetForTests(); // made in the heap about to be reset
        HeapFixture::SetUp();
        // The database's blocks come from an allocator of the test's own: the
        // default one would be made in the heap the fixture takes away.
        mAttribAllocator = std::make_unique<AttribTest::CountingAllocator>();
        mPreviousAllocator = AttribAlloc::OverrideAllocator(mAttribAllocator.get());
        Attrib::DatabaseLoadData data{};
        data.mNumClasses = 2;
        data.mTypeNames.SetRaw(0);
        // A database left by an earlier test would be lost when sThis is overwritten below, so the
        // fixture refuses to go on.
        ASSERT_EQ(Attrib::Database::Get(), nullptr);
        Attrib::Database::sThis = new Attrib::Database(data);
        mSurfaces = new Attrib::Class(SimSurface::kClassKey, 1, 0, 16, SimSurface::kLayoutSize, 0, nullptr, nullptr);
        mPatches = new Attrib::Class(dynamicsurface::ClassKey(), 1, 0, 16, sizeof(DynamicSurfaceLayout), 0, nullptr, nullptr);
        Attrib::Database::Get()->AddClass(mSurfaces);
        Attrib::Database::Get()->AddClass(mPatches);
        // The collections go into mMade, which TearDown releases. "gravel" must stay out of this
        // list: a later test needs a key that no collection answers to.
        for (const char* name : {"null", "unknown", "road", "wet", "ice"})
            mMade.push_back(new Collection(mSurfaces, nullptr, stringhash32(name), 0));
        SimSurface::InitSystem();
        // Makes a new pool in this test's heap. That works only because ShutdownForTests nulls the
        // pool pointer; otherwise Init would take its other branch and merely reset the patches.
        DynamicSurface::Init();
    }
    // Takes things down from user to used: patches first, since each holds an accessor on its
    // collection, then the shared null surface, the collections, their classes, the database, and
    // last the allocator and the heap beneath them.
    void TearDown() override {
        DynamicSurface::ShutdownForTests();
        SimSurface::kNull.Change(static_cast<const Collection*>(nullptr));
        for (Collection* c : mMade) c->Release();
        mSurfaces->Release();
        mPatches->Release();
        Attrib::Database::CollectGarbage();
        Attrib::gDatabaseSelfDestruct = true;
        Attrib::Database::CollectGarbage();
        SimSurface::InitSystem();
        AttribAlloc::OverrideAllocator(mPreviousAllocator);
        mAttribAllocator.reset(); // gives back what it still holds while the heap is there
        Sim::RandomResetForTests();
        HeapFixture::TearDown();
    }
    std::unique_ptr<AttribTest::CountingAllocator> mAttribAllocator;
    IAttribAllocator* mPreviousAllocator = nullptr;

    // Builds a one-off attribute collection from the spec. The key is offset by the size of mMade,
    // which grows with each call, so keys within a test differ. mMade keeps the collection for
    // TearDown to release.
    dynamicsurface Kind(const PatchSpec& s) {
        Collection* c = new Collection(mPatches, nullptr, stringhash32("patch") + u32(mMade.size()), 0);
        mMade.push_back(c);
        DynamicSurfaceLayout l;
        // Fields not set below stay zero, the texture hash among them.
        std::memset(static_cast<void*>(&l), 0, sizeof l);
        std::memcpy(l.mSizeCurve, s.mSizeCurve, sizeof l.mSizeCurve);
        std::memcpy(l.mColourCurve, s.mColourCurve, sizeof l.mColourCurve);
        l.mStartSize = s.mStartSize, l.mEndSize = s.mEndSize;
        l.mMinLifetime = l.mMaxLifetime = s.mLifetime;
        l.mStartColour = s.mStartColour, l.mEndColour = s.mEndColour;
        std::memcpy(c->GetLayout(), &l, sizeof l);
        // The surface reference as a vault holds it: class, collection, an empty cache.
        const u32 ref[3] = {SimSurface::kClassKey, s.mSurface ? stringhash32(s.mSurface) : 0u, 0u};
        // Must follow the copy of the whole layout, which would otherwise put zeros back over the
        // reference. The three words fill bytes 32 to 43, right up to the texture hash. A null
        // surface name gives collection key 0, which keeps the patch out of the bound lists.
        std::memcpy(static_cast<u8*>(c->GetLayout()) + offsetof(DynamicSurfaceLayout, mSurface), ref, sizeof ref);
        return dynamicsurface(c, 0);
    }
    void Make(const PatchSpec& s, UMath::Vector3 at) { DynamicSurface::Create(at, UMath::Vector3{0.0f, 1.0f, 0.0f}, Kind(s)); }

    // The surface a wheel at p ends on, starting from the road; "" when the query says none.
    std::string SurfaceAt(const UMath::Vector3& p) {
        // Starting from a surface that no patch here lays down makes an unwanted rebind visible.
        SimSurface surface(stringhash32("road"));
        const bool found = DynamicSurface::Query(p, surface);
        if (!found) {
            EXPECT_EQ(surface.GetCollection(), stringhash32("road")) << "a query that finds nothing leaves the surface";
            return "";
        }
        for (const char* name : {"wet", "ice", "road"})
            if (surface.GetCollection() == stringhash32(name)) return name;
        // The query reported a hit but left a surface outside the three names; this matches no
        // expected value.
        return "?";
    }
    // Exact comparison works because Create stores the position unchanged and the tests pass the
    // same values here.
    const Node* PatchAtX(float x) {
        for (const Node* n = DynamicSurface::GetFirst(); n != DynamicSurface::EndOfList(); n = n->GetNext())
            if (n->mPosition.x == x) return n;
        return nullptr;
    }

    Attrib::Class *mSurfaces = nullptr, *mPatches = nullptr;
    std::vector<Collection*> mMade;
};

TEST_F(DynamicSurfaces, TheSixtyFifthPatchRemovesTheOneWithLeastTimeLeft) {
    // Lifetimes in an order unlike the order of creation; the shortest is the 30th made.
    auto lifetime = [](int i) { return 10.0f + float((i * 37 + 42) % 64); };
    // 37 and 64 share no factor, so the formula gives each lifetime from 10 to 73 s exactly once.
    // The second pass ages the patches before the overflow, to show that ageing keeps their order.
    for (int agedFirst : {0, 1}) {
        DynamicSurface::Reset();
        for (int i = 0; i < DynamicSurface::kMaxPatches; ++i) {
            PatchSpec s;
            s.mLifetime = lifetime(i);
            Make(s, UMath::Vector3{10.0f * float(i), 0.0f, 0.0f});
        }
        ASSERT_EQ(lifetime(30), 10.0f);
        if (agedFirst) DynamicSurface::Update(0.5f);
        PatchSpec s;
        // Unaged, this ties with the patch that drew 30 s and is linked after it; aged by 0.5 s,
        // it falls between 29.5 and 30.5.
        s.mLifetime = 30.0f;
        Make(s, UMath::Vector3{-10.0f, 0.0f, 0.0f});
        EXPECT_EQ(DynamicSurface::GetCount(), DynamicSurface::kMaxPatches) << "aged first " << agedFirst;
        EXPECT_EQ(PatchAtX(300.0f), nullptr) << "the one nearest to expiry went; aged first " << agedFirst;
        // The first patch made has 52 s, so removal by age instead of remaining time would take it
        // and fail here.
        EXPECT_NE(PatchAtX(0.0f), nullptr) << "not the oldest; aged first " << agedFirst;
        EXPECT_NE(PatchAtX(-10.0f), nullptr);
        float last = -1.0f;
        for (const Node* n = DynamicSurface::GetFirst(); n != DynamicSurface::EndOfList(); n = n->GetNext()) {
            EXPECT_GE(n->mRemaining, last) << "kept shortest first";
            last = n->mRemaining;
        }
    }
}

TEST_F(DynamicSurfaces, APointIsCoveredOnlyInsideTheRimAndTheHeightBand) {
    Make(PatchSpec{}, UMath::Vector3{4.0f, 10.0f, -6.0f}); // radius 2
    struct Case {
        UMath::Vector3 p;
        bool covered;
        const char* what;
    } cases[] = {
        {{4.0f, 10.0f, -6.0f}, true, "the centre"},
        {{4.0f, 9.5f, -6.0f}, false, "0.5 m below"},
        {{4.0f, 9.0f, -6.0f}, false, "1 m below"},
        {{4.0f, 9.51f, -6.0f}, true, "just inside the band below"},
        {{4.0f, 12.5f, -6.0f}, false, "2.5 m above"},
        {{4.0f, 12.49f, -6.0f}, true, "just inside the band above"},
        {{6.0f, 10.0f, -6.0f}, false, "on the rim along x"},
        {{4.0f, 10.0f, -4.0f}, false, "on the rim along z"},
        {{4.0f, 10.0f, -8.0f}, false, "on the rim the other way"},
        {{5.99f, 10.0f, -6.0f}, true, "just inside the rim"},
        {{5.5f, 10.0f, -4.5f}, false, "inside the bounding square, outside the circle"},
    };
    // Queries do not age patches, so one patch serves every row. Rim points do pass the bound
    // lists, which count equal keys: at x = 6 the right key is -6 and so is the search key. The
    // strict circle test then rejects them, as 4 < 4 is false. The corner point fails with 2.25 +
    // 2.25 = 4.5.
    for (const Case& c : cases) EXPECT_EQ(SurfaceAt(c.p), c.covered ? "wet" : "") << c.what;
}

TEST_F(DynamicSurfaces, SizeAndColourFollowTheirCurvesOnlyWhenStartAndEndDiffer) {
    struct Case {
        PatchSpec desc;
        float sizeAtHalf;
        u32 colourAtHalf;
        const char* what;
    } cases[] = {
        // A curve that would give other sizes if it were ever evaluated.
        {{3.0f, 3.0f, 10.0f, "wet", {5.0f, -3.0f, 7.0f, 2.0f}}, 3.0f, 0x80808080u, "equal sizes stay fixed"},
        {{1.0f, 3.0f, 10.0f, "wet"}, 2.0f, 0x80808080u, "growing along a linear curve"},
        {{4.0f, 1.0f, 10.0f, "wet", {0.0f, 0.0f, 0.0f, 0.0f}}, 4.0f, 0x80808080u, "a flat curve keeps the start size"},
        {{2.0f, 2.0f, 10.0f, "wet", {0, 1.0f / 3.0f, 2.0f / 3.0f, 1}, {0, 1.0f / 3.0f, 2.0f / 3.0f, 1}, 0xFF0040C9u, 0x00FF4000u},
         2.0f, 0x7F7F4064u, "fading each channel, truncated"},
    };
    // Half-way values follow from start + (end - start) * 0.5: size 1 to 3 gives 2. In the fading
    // row, FF to 00 and 00 to FF both give 127.5, cut to 7F, 40 stays 40, and C9 to 00 gives
    // 100.5, cut to 64 hex.
    for (const Case& c : cases) {
        DynamicSurface::Reset();
        Make(c.desc, UMath::Vector3{0.0f, 0.0f, 0.0f});
        const Node* n = DynamicSurface::GetFirst();
        ASSERT_NE(n, DynamicSurface::EndOfList()) << c.what;
        EXPECT_EQ(n->mSize, c.desc.mStartSize) << c.what << ": at birth";
        EXPECT_EQ(n->mColour, c.desc.mStartColour) << c.what << ": at birth";
        // The reach covers the largest size of the whole lifetime because the bound lists take
        // their keys once, at birth: a patch shrinking from 4 to 1 keeps reach 4.
        EXPECT_EQ(n->mReach, std::max(c.desc.mStartSize, c.desc.mEndSize)) << c.what;
        ASSERT_NE(gRenderHooks.mDynamicSurfaceUpdate, nullptr);
        // Both steps must count to reach 5 of 10 s. If the hook did not lead to Update, the age
        // would be 0.25 and the growing patch 1.5 instead of 2. The patch outlives both steps, so
        // n stays valid.
        gRenderHooks.mDynamicSurfaceUpdate(2.5f); // aged through the render services' entry
        DynamicSurface::Update(2.5f);
        EXPECT_FLOAT_EQ(n->mSize, c.sizeAtHalf) << c.what << ": half way";
        EXPECT_EQ(n->mColour, c.colourAtHalf) << c.what << ": half way";
    }
}

TEST_F(DynamicSurfaces, WhereTwoOverlapThePatchWithMoreTimeLeftDecides) {
    // Both orders of creation must give the same winner, since the list is sorted by remaining
    // time and the search keeps the last match.
    for (bool longerFirst : {true, false}) {
        DynamicSurface::Reset();
        PatchSpec wet, ice;
        wet.mLifetime = 9.0f;
        ice.mLifetime = 5.0f, ice.mSurface = "ice", ice.mStartSize = ice.mEndSize = 4.0f;
        if (longerFirst) Make(wet, UMath::Vector3{0.0f, 0.0f, 0.0f});
        Make(ice, UMath::Vector3{1.0f, 0.0f, 0.0f});
        if (!longerFirst) Make(wet, UMath::Vector3{0.0f, 0.0f, 0.0f});
        EXPECT_EQ(SurfaceAt(UMath::Vector3{0.5f, 0.0f, 0.0f}), "wet") << "longer first " << longerFirst;
        // Ice is centred at x = 1 with radius 4, so 4 lies 3 m from its centre; wet reaches only
        // to 2.
        EXPECT_EQ(SurfaceAt(UMath::Vector3{4.0f, 0.0f, 0.0f}), "ice") << "only the other covers there";
        DynamicSurface::Update(5.0f); // the shorter expires at exactly no time left
        EXPECT_EQ(DynamicSurface::GetCount(), 1);
        EXPECT_EQ(SurfaceAt(UMath::Vector3{4.0f, 0.0f, 0.0f}), "");
        DynamicSurface::Update(3.99f);
        EXPECT_EQ(SurfaceAt(UMath::Vector3{0.5f, 0.0f, 0.0f}), "wet");
        // In float, 4 - 3.99 comes out just under 0.01, so this step ends slightly below zero and
        // the patch expires.
        DynamicSurface::Update(0.01f);
        EXPECT_EQ(DynamicSurface::GetCount(), 0);
        EXPECT_EQ(SurfaceAt(UMath::Vector3{0.5f, 0.0f, 0.0f}), "");
    }
}

TEST_F(DynamicSurfaces, PatchesWithNothingToLayDownAreNeverFound) {
    struct Case {
        PatchSpec desc;
        const char* what;
    } cases[] = {
        {{2.0f, 2.0f, 10.0f, nullptr}, "no surface key: it ages and expires, unseen"},
        {{2.0f, 2.0f, 10.0f, "gravel"}, "a surface the database does not hold"},
        {{2.0f, 2.0f, 0.0f, "wet"}, "no lifetime: gone at the first update"},
    };
    // The first two rows fail at different stages: without a key the patch never enters the bound
    // lists, while "gravel" is found by FindFirst and turned down in Query for want of a
    // collection.
    for (const Case& c : cases) {
        DynamicSurface::Reset();
        Make(c.desc, UMath::Vector3{0.0f, 0.0f, 0.0f});
        EXPECT_EQ(DynamicSurface::GetCount(), 1) << c.what;
        // A patch without lifetime still has its size and bound entries until the first update, so
        // a query now would find it.
        if (c.desc.mLifetime > 0.0f) {
            EXPECT_EQ(SurfaceAt(UMath::Vector3{0.0f, 0.0f, 0.0f}), "") << c.what;
        }
        DynamicSurface::Update(c.desc.mLifetime > 0.0f ? c.desc.mLifetime : 0.001f);
        EXPECT_EQ(DynamicSurface::GetCount(), 0) << c.what;
    }
    Make(PatchSpec{}, UMath::Vector3{0.0f, 0.0f, 0.0f});
    DynamicSurface::Create(UMath::Vector3{1.0f, 0.0f, 0.0f}, UMath::Vector3{0.0f, 1.0f, 0.0f}, dynamicsurface(nullptr, 0));
    EXPECT_EQ(DynamicSurface::GetCount(), 1) << "no collection: no patch";
}

TEST_F(DynamicSurfaces, LayingQueryingAndAgingAllocateNothing) {
    // Made before the counters are read, because Kind itself allocates a collection.
    const dynamicsurface kind = Kind(PatchSpec{});
    const AllocationCounters before = TakeAllocationCounters();
    // 300 steps of 1/60 s make 5 s, half the lifetime, so no patch expires. Once 64 live, each
    // Create must delete the head and reuse its slot, which puts eviction under the allocation
    // check too.
    for (int frame = 0; frame < 300; ++frame) {
        DynamicSurface::Create(UMath::Vector3{float(frame % 40), 0.0f, 0.0f}, UMath::Vector3{0.0f, 1.0f, 0.0f}, kind);
        SurfaceAt(UMath::Vector3{float(frame % 17), 0.0f, 0.0f});
        DynamicSurface::Update(1.0f / 60.0f);
    }
    EXPECT_EQ(DynamicSurface::GetCount(), DynamicSurface::kMaxPatches);
    EXPECT_EQ(TakeAllocationCounters(), before);
}

} // namespace
