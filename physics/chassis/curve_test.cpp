// Curves: evaluation at and beyond the ends and on degenerate tables, owning
// and sharing arrays, the type handler, and reading and writing curves
// through attributes.
#include "physics/chassis/curve.h"

#include "foundation/math/key_spline.h"
#include "foundation/memory/fast_mem.h"
#include "foundation/memory/heap.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/attrib/type_desc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace CurveTests {

namespace {

// A loaded-style curve over arrays of its own on the pooled heap (4-byte
// pointer slots need low addresses); the curve owns nothing.
struct Keys {
    // The struct owns these three arrays and frees them itself; the curve below only borrows their
    // addresses, so a Keys must outlive any curve that shares its tables.
    float* x;
    float* y;
    float* y2;
    unsigned n;
    // Default construction leaves mOwnsArrays at 0, so the curve's destructor, which runs after
    // ~Keys has freed the arrays, frees nothing a second time.
    Curve curve;
    // xs and ys must have the same length: n and the size of y2 come from xs alone.
    Keys(std::vector<float> xs, std::vector<float> ys, float minX, float maxX, float minY, float maxY)
        : x(Low(xs)), y(Low(ys)), y2(Low(std::vector<float>(xs.size(), 0.0f))), n(unsigned(xs.size())) {
        // A single key has no interval to fit, so its second derivative stays at the zero that Low
        // copied in.
        if (n > 1) Math::spline(x, y, int(n), 1000.0f, 1000.0f, y2);
        curve.mMinX = minX, curve.mMaxX = maxX, curve.mMinY = minY, curve.mMaxY = maxY;
        curve.X.mArray.Set(x), curve.Y.mArray.Set(y), curve.Y2.mArray.Set(y2);
        curve.X.mCount = curve.Y.mCount = curve.Y2.mCount = n;
    }
    ~Keys() {
        bFree(x);
        bFree(y);
        bFree(y2);
    }
    static float* Low(const std::vector<float>& v) {
        float* p = static_cast<float*>(bMalloc(int(v.size() * 4 + 4), 0));
        if (!v.empty()) std::memcpy(p, v.data(), v.size() * 4);
        return p;
    }
};

TEST(Curve, ValuesAtTheEndsAndOnDegenerateTables) {
    // Declared outside the block so that it is evaluated after k has freed its arrays, which works
    // only because Clone copied the elements.
    Curve owned;
    {
        Keys k({0.0f, 0.5f, 1.0f}, {0.0f, 0.25f, 1.0f}, 10.0f, 20.0f, 100.0f, 200.0f);
        owned.Clone(k.curve);
    }
    struct Case {
        float x, expected;
        const char* what;
    } cases[] = {
        {20.0f, 200.0f, "highest x: t = 1 through the spline, the last key scaled"},
        {20.001f, 200.0f, "just beyond: the last key, no extrapolation"},
        {1000.0f, 200.0f, "far beyond"},
        {9.0f, 100.0f, "below: the first key"},
        {15.0f, 125.0f, "on the middle key"},
    };
    for (const Case& c : cases) EXPECT_EQ(owned.GetValue(c.x), c.expected) << c.what;
    // Between keys the value follows the natural spline through them.
    const float inside = owned.GetValue(12.5f);
    EXPECT_GT(inside, 100.0f);
    EXPECT_LT(inside, 125.0f);

    Curve flat;
    flat.Clone(owned);
    // Equal ends leave no width to normalise x by. Every x tried is then expected to give 150,
    // halfway between the y limits 100 and 200.
    flat.mMaxX = flat.mMinX;
    for (float x : {-5.0f, 10.0f, 30.0f}) EXPECT_EQ(flat.GetValue(x), 150.0f) << "empty x range at " << x;

    Curve single;
    {
        Keys k({0.5f}, {0.3f}, 0.0f, 1.0f, 10.0f, 20.0f);
        single.Clone(k.curve);
    }
    // Inside the x range the result is a plain 0, not mMinY; outside it the one key is scaled as
    // usual, 10 + 0.3 * 10 = 13.
    EXPECT_EQ(single.GetValue(0.5f), 0.0f) << "a single key has no interval";
    EXPECT_EQ(single.GetValue(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(single.GetValue(2.0f), 13.0f);
    EXPECT_FLOAT_EQ(single.GetValue(-1.0f), 13.0f);
}

TEST(Curve, EmptyAndInconsistentCurvesGiveZero) {
    Curve empty;
    EXPECT_EQ(empty.X.mCount + empty.Y.mCount + empty.Y2.mCount, 0u);
    EXPECT_EQ(empty.mMinX, 0.0f);
    EXPECT_EQ(empty.mMaxY, 0.0f);
    EXPECT_FALSE(empty.OwnsArrays());
    EXPECT_TRUE(empty.IsValid());
    EXPECT_EQ(empty.GetValue(1.0f), 0.0f);

    empty.mMinX = 0.0f, empty.mMaxX = 1.0f, empty.mMinY = 5.0f, empty.mMaxY = 7.0f;
    EXPECT_EQ(empty.GetValue(2.0f), 0.0f) << "ranges but no keys: no key to read";

    Curve wrong;
    // Cloning an empty curve allocates no arrays yet marks wrong as owning. The next Clone then
    // runs Clean over null tables, which FreeTable skips.
    wrong.Clone(empty);
    Keys k({0.0f, 1.0f}, {0.0f, 1.0f}, 0.0f, 1.0f, 0.0f, 1.0f);
    wrong.Clone(k.curve);
    wrong.Y2.mCount = 1; // counts that disagree
    EXPECT_FALSE(wrong.IsValid());
    EXPECT_EQ(wrong.GetValue(2.0f), 0.0f);
    // The count must be put back before wrong is destroyed, since FreeTable passes mCount * 4 as
    // the block size: each table was allocated with 8 bytes, and a count of 1 would report 4.
    wrong.Y2.mCount = 2;
    EXPECT_TRUE(wrong.IsValid());
}

// Slots of the 12- and 20-byte classes on gFastMem's free lists.
int FreeSlots(unsigned bytes) { return gFastMem.CountFree(FastMem::ClassOf(bytes)); }

TEST(Curve, OwnedArraysAreFreedOnceWhateverIsCopied) {
    Keys three({0.0f, 0.5f, 1.0f}, {0.0f, 0.5f, 1.0f}, 0.0f, 1.0f, 0.0f, 1.0f);
    Keys five({0.0f, 0.25f, 0.5f, 0.75f, 1.0f}, {0.0f, 0.1f, 0.2f, 0.6f, 1.0f}, 0.0f, 2.0f, 0.0f, 4.0f);
    {
        Curve a;
        a.Clone(three.curve);
        ASSERT_TRUE(a.OwnsArrays());
        EXPECT_NE(a.X.mArray.Get(), three.x);
        // Three keys need 12-byte arrays and five need 20-byte ones, so the allocations of the
        // second Clone do not draw on the list counted here and the three freed arrays show up in
        // full.
        const int before = FreeSlots(12);
        a.Clone(five.curve); // the three old 12-byte arrays go back first
        EXPECT_EQ(FreeSlots(12), before + 3);
        EXPECT_EQ(a.X.mCount, 5u);
        EXPECT_EQ(a.GetValue(1.5f), five.curve.GetValue(1.5f));
    }
    {
        Curve a;
        a.Clone(three.curve);
        Curve shared(three.curve);
        EXPECT_FALSE(shared.OwnsArrays()) << "a copy of a loaded curve shares the loaded arrays";
        EXPECT_EQ(shared.X.mArray.Get(), three.x);
        int freed = 0;
        {
            Curve b(a);
            Curve c;
            c = a;
            EXPECT_TRUE(b.OwnsArrays());
            EXPECT_NE(b.X.mArray.Get(), a.X.mArray.Get());
            EXPECT_NE(c.Y2.mArray.Get(), a.Y2.mArray.Get());
            EXPECT_EQ(b.GetValue(0.3f), a.GetValue(0.3f));
            // Read last in the block, after b and c have made their allocations, so that only
            // their destructors lie between the two counts: 2 curves * 3 arrays = 6.
            freed = FreeSlots(12);
        }
        EXPECT_EQ(FreeSlots(12), freed + 6) << "each copy frees its own three arrays, once";
    }
    {
        // Cloning from a byte copy that still shares this curve's arrays.
        Curve a;
        a.Clone(three.curve);
        // Raw bytes and not a Curve object: no destructor runs on them, which would otherwise free
        // an array set that is not theirs.
        alignas(Curve) unsigned char raw[sizeof(Curve)];
        std::memcpy(raw, static_cast<const void*>(&a), sizeof(Curve));
        // Clone fills the new tables before Clean frees the old ones, which here are also the
        // source's. Afterwards raw holds stale pointers and must not be read as a curve.
        a.Clone(*reinterpret_cast<const Curve*>(raw));
        EXPECT_EQ(a.X.mArray.Get()[0], 0.0f);
        EXPECT_EQ(a.X.mArray.Get()[1], 0.5f);
        EXPECT_EQ(a.GetValue(0.25f), three.curve.GetValue(0.25f));
    }
}

TEST(Curve, TypeHandlerDeepCopiesAndReleasesOnce) {
    const Attrib::ITypeHandler* h = Attrib::TypeDesc::Lookup(stringhash32("Curve"));
    ASSERT_EQ(h, &CurveTypeHandler());
    EXPECT_EQ(h->RecordSize(), 44u);
    Keys k({0.0f, 1.0f}, {0.25f, 0.75f}, 0.0f, 1.0f, 0.0f, 8.0f);
    EXPECT_TRUE(h->IsClean(&k.curve));

    alignas(Curve) unsigned char bytes[sizeof(Curve)];
    Curve* original = new (bytes) Curve();
    original->Clone(k.curve);
    EXPECT_FALSE(h->IsClean(original)) << "stored data never owns arrays";

    // A byte copy (a collection copied at run time) takes arrays of its own.
    alignas(Curve) unsigned char copyBytes[sizeof(Curve)];
    std::memcpy(copyBytes, bytes, sizeof(Curve));
    Curve* copy = reinterpret_cast<Curve*>(copyBytes);
    // Until this call both records hold the same pointers with the owning flag set. Adopt clears
    // the flag before cloning, so the Clean inside Clone leaves the original's arrays alone.
    h->Adopt(copy);
    EXPECT_NE(copy->X.mArray.Get(), original->X.mArray.Get());
    EXPECT_EQ(copy->GetValue(0.5f), original->GetValue(0.5f));

    Curve* clone = static_cast<Curve*>(h->Clone(original));
    EXPECT_NE(clone->Y.mArray.Get(), original->Y.mArray.Get());
    EXPECT_EQ(clone->GetValue(0.5f), 4.0f);

    // Two keys take 8 bytes per table, and three curves with three tables each return 9 slots. The
    // repeated Release finds the flag cleared and adds none.
    const int before = FreeSlots(8);
    h->Release(original);
    h->Release(original); // nothing left to free the second time
    h->Release(copy);
    h->Release(clone);
    EXPECT_EQ(FreeSlots(8), before + 9);
    // Release freed the arrays but not the record, which the handler's Clone took from gFastMem;
    // it goes back with the same size and name.
    clone->~Curve();
    gFastMem.Free(clone, sizeof(Curve), "Curve");
}

// Curve attributes in a vault: a class "tuning" with one curve attribute.
constexpr Attrib::Key kTuning = stringhash32("tuning");
constexpr Attrib::Key kBase = stringhash32("base");
constexpr Attrib::Key kTorque = stringhash32("TORQUE");
constexpr Attrib::Key kCurveType = stringhash32("Curve");

kltools::BuiltVault CurveVault() {
    using namespace AttribTest;
    kltools::VaultWriter v("db");
    v.AddDatabase(2, {{kFloat, 4}, {"Curve", 44}});
    kltools::AttribClassSpec cls;
    cls.mKey = kTuning;
    cls.mDefinitions.push_back(Def(kTorque, kCurveType, 0, 44, 0));
    cls.mTableSlots = 4;
    v.AddClass(cls);

    // The curve, then its three arrays; the writer turns the slots into links.
    const float x[3] = {0.0f, 0.5f, 1.0f}, y[3] = {0.0f, 0.5f, 1.0f}, y2[3] = {0.0f, 0.0f, 0.0f};
    // 44 bytes of curve and 3 * 12 bytes of arrays. The zero fill also sets the owning flag at
    // offset 40 to 0, so the loaded curve does not free these arrays.
    std::vector<uint8_t> bytes(44 + 36, 0);
    const float ranges[4] = {1000.0f, 7000.0f, 100.0f, 300.0f};
    std::memcpy(bytes.data(), ranges, 16);
    const u32 three = 3;
    // The tables start at 16, 24 and 32, and each count follows its 4-byte pointer, hence 20, 28
    // and 36.
    for (unsigned t = 0; t < 3; ++t) std::memcpy(bytes.data() + 20 + 8 * t, &three, 4);
    std::memcpy(bytes.data() + 44, x, 12);
    std::memcpy(bytes.data() + 56, y, 12);
    std::memcpy(bytes.data() + 68, y2, 12);
    kltools::AttribCollectionSpec base;
    base.mKey = kBase;
    base.mClass = kTuning;
    kltools::AttribEntrySpec e = kltools::AttribEntrySpec::Value(kTorque, kCurveType, bytes);
    // Each pair links a pointer slot in the record to the offset of its array: X from 16 to 44, Y
    // from 24 to 56, Y2 from 32 to 68.
    e.mPointers = {{16, 44}, {24, 56}, {32, 68}};
    base.mEntries.push_back(e);
    v.AddCollection(base);
    return v.Build();
}

class CurveAttribute : public AttribTest::Fixture {};

TEST_F(CurveAttribute, GetGivesADeepCopyAndSetWritesOnlyMutableCollections) {
    AttribTest::LoadedPack pack(kltools::WriteVaultPack({CurveVault()}), "db");
    ASSERT_NE(pack.mVault, nullptr) << Attrib::GetVaultLoadFault();
    Attrib::Instance in(Attrib::FindCollection(kTuning, kBase));
    const Attrib::Attribute a = in.Get(kTorque);
    ASSERT_TRUE(a.IsValid());
    const Curve& stored = a.Get<Curve>(0);
    EXPECT_FALSE(stored.OwnsArrays());
    // (4000 - 1000) / 6000 = 0.5, the middle key, and 100 + 0.5 * 200 = 200.
    EXPECT_EQ(stored.GetValue(4000.0f), 200.0f);

    Curve out;
    ASSERT_TRUE(a.Get<Curve>(0, out));
    EXPECT_TRUE(out.OwnsArrays());
    EXPECT_NE(out.X.mArray.Get(), stored.X.mArray.Get());
    EXPECT_EQ(out.GetValue(4000.0f), 200.0f);
    EXPECT_EQ(out.GetValue(9000.0f), 300.0f);

    Curve untouched;
    untouched.mMinY = 42.0f;
    EXPECT_FALSE(a.Get<Curve>(1, untouched)) << "no second element";
    EXPECT_EQ(untouched.mMinY, 42.0f);
    EXPECT_FALSE(in.Get(stringhash32("MISSING")).Get<Curve>(0, untouched));

    Attrib::Attribute loaded = a;
    out.mMaxY = 500.0f;
    EXPECT_FALSE(loaded.Set<Curve>(0, out)) << "loaded data is not written";
    EXPECT_EQ(stored.mMaxY, 300.0f);

    {
        Attrib::Instance mine(Attrib::FindCollection(kTuning, kBase));
        ASSERT_TRUE(mine.Modify(mine.GenerateUniqueKey("base"), 1));
        Attrib::TAttrib<Curve> own = mine.GetOrClone<Curve>(kTorque);
        ASSERT_TRUE(own.IsMutable());
        EXPECT_TRUE(own.Set(0, out));
        const Curve& written = own.Get(0);
        EXPECT_TRUE(written.OwnsArrays());
        EXPECT_NE(written.X.mArray.Get(), out.X.mArray.Get());
        EXPECT_EQ(written.GetValue(9000.0f), 500.0f);
        EXPECT_EQ(stored.GetValue(9000.0f), 300.0f) << "the loaded curve is unchanged";
        mine.Unmodify();
    }
    Attrib::Database::CollectGarbage();
}

} // namespace

} // namespace CurveTests
