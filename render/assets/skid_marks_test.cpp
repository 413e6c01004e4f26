// Skid marks: how samples merge, bend and overflow into new sets, band
// changes, the cells of the clans, and recycling of sets and clans.
#include "render/assets/skid_marks.h"

#include "render/engine/view.h"
#include "render/world_effects.h"

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace skid_marks_test {

// The clans read this counter as their clock through Now, so a test decides how many frames lie
// between two marks by raising it itself.
u32 sNow = 0;
u32 Now() { return sNow; }

class SkidMarks : public ::testing::Test {
protected:
    // The set pool holds 128 sets, the number that the set recycling test overflows by one. The
    // counter starts at 1 in each test, so no stamp depends on the test that ran before.
    void SetUp() override {
        SetSkidClockForTests(&Now);
        sNow = 1;
        InitClans();
        SkidSet::InitSkids(128);
    }
    // A test's makers are locals of its body and are gone by now, so their destructors have let go
    // of their sets while both pools still existed.
    void TearDown() override {
        CloseClans();
        SkidSet::CloseSkids();
        SetSkidClockForTests(nullptr);
    }
    // One sample of a tyre on flat ground. The points are locals because MakeSkid takes pointers
    // to non-const vectors, and the null car stands for a mark that no vehicle lays.
    void Lay(SkidMaker& m, float x, float y, eSkidTextureSegment band = SKID_BAND_2, float intensity = 1.0f) {
        bVector3 c(x, y, 0.0f), a(0.0f, 0.15f, 0.0f);
        m.MakeSkid(nullptr, &c, &a, DECAL_SKID, band, intensity);
    }
    static bVector3 Centre(const SkidSet* s, int i) {
        bVector3 c;
        s->GetSegment(i).GetPoints(&c, nullptr);
        return c;
    }
};

// Point 0 stays at x = 0 while point 1 slides along with the samples, since the piece may grow to
// 3.0 m. The checks sit at 2.9 and 3.2 and not at 3.0, where the rounding of 0.1f steps could tip
// the result either way.
TEST_F(SkidMarks, StraightSamplesReplaceTheLastPointUntilTheMaximumLength) {
    SkidMaker m;
    int x10 = 0;
    for (; x10 <= 29; ++x10) Lay(m, 0.1f * float(x10), 0.0f);
    SkidSet* s = m.GetCurrentSet();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetNumSegments(), 2);
    EXPECT_NEAR(Centre(s, 1).x, 2.9f, 1e-4f);
    for (; x10 <= 32; ++x10) Lay(m, 0.1f * float(x10), 0.0f);
    EXPECT_EQ(m.GetCurrentSet(), s);
    EXPECT_EQ(s->GetNumSegments(), 3);
    EXPECT_NEAR(Centre(s, 2).x, 3.2f, 1e-4f);
    EXPECT_EQ(SkidSet::GetNumLiveSets(), 1);
}

// A 10 degree bend is still followed with a new point, while one of 40 degrees finishes the set.
// The links must be cleared on both sides: the maker has no current set and the set no maker, yet
// the mark stays on the ground, so two sets are live at the end.
TEST_F(SkidMarks, ASharpTurnEndsTheMarkAndDropsTheSample) {
    SkidMaker m;
    Lay(m, 0.0f, 0.0f);
    Lay(m, 1.0f, 0.0f);
    const float a10 = 10.0f * 3.14159265f / 180.0f, a50 = 50.0f * 3.14159265f / 180.0f;
    const float x2 = 1.0f + std::cos(a10), y2 = std::sin(a10);
    Lay(m, x2, y2);
    SkidSet* s = m.GetCurrentSet();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetNumSegments(), 3);
    // 40 degrees more than the last step.
    Lay(m, x2 + std::cos(a50), y2 + std::sin(a50));
    EXPECT_EQ(m.GetCurrentSet(), nullptr);
    EXPECT_EQ(s->GetNumSegments(), 3);
    EXPECT_EQ(s->GetMaker(), nullptr);
    Lay(m, 5.0f, 5.0f);
    ASSERT_NE(m.GetCurrentSet(), nullptr);
    EXPECT_NE(m.GetCurrentSet(), s);
    EXPECT_EQ(m.GetCurrentSet()->GetNumSegments(), 1);
    EXPECT_EQ(SkidSet::GetNumLiveSets(), 2);
}

// Headings alternate between +5 and -5 degrees, and the ninth step keeps up the alternation, so
// only the full set can cause the split.
TEST_F(SkidMarks, TheNinthPointStartsANewSetFromTheOldLastPoint) {
    SkidMaker m;
    // A zigzag of 10-degree bends: every step adds a point.
    float x = 0.0f, y = 0.0f;
    const float a = 5.0f * 3.14159265f / 180.0f;
    Lay(m, x, y);
    for (int i = 1; i < 8; ++i) {
        x += std::cos(a), y += (i % 2 ? 1.0f : -1.0f) * std::sin(a);
        Lay(m, x, y, SKID_BAND_2, 0.25f + 0.05f * float(i));
    }
    SkidSet* first = m.GetCurrentSet();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetNumSegments(), 8);
    const bVector3 last = Centre(first, 7);
    const u8 lastIntensity = first->GetSegment(7).mIntensity;
    x += std::cos(a), y -= std::sin(a);
    Lay(m, x, y, SKID_BAND_2, 0.9f);
    SkidSet* next = m.GetCurrentSet();
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, first);
    EXPECT_EQ(first->GetNumSegments(), 8);
    EXPECT_EQ(first->GetMaker(), nullptr);
    ASSERT_EQ(next->GetNumSegments(), 2);
    // The new strip repeats the old end point with its intensity, so the two meet without a gap or
    // a jump in darkness. The new sample follows as point 1: 0.9 of 255 is 229.5, and the byte
    // holds 229.
    EXPECT_FLOAT_EQ(Centre(next, 0).x, last.x);
    EXPECT_FLOAT_EQ(Centre(next, 0).y, last.y);
    EXPECT_EQ(next->GetSegment(0).mIntensity, lastIntensity);
    EXPECT_FLOAT_EQ(Centre(next, 1).x, x);
    EXPECT_EQ(next->GetSegment(1).mIntensity, u8(229));
}

TEST_F(SkidMarks, ABandChangeRestartsWithTheNewRow) {
    SkidMaker m;
    Lay(m, 0.0f, 0.0f, SKID_BAND_2);
    Lay(m, 1.0f, 0.0f, SKID_BAND_2);
    SkidSet* old = m.GetCurrentSet();
    Lay(m, 2.0f, 0.0f, SKID_BAND_1);
    SkidSet* s = m.GetCurrentSet();
    ASSERT_NE(s, old);
    EXPECT_EQ(s->GetBand(), SKID_BAND_1);
    ASSERT_EQ(s->GetNumSegments(), 2);
    EXPECT_FLOAT_EQ(Centre(s, 0).x, 1.0f);
    EXPECT_FLOAT_EQ(s->GetTextureCoord(0)[1], 0.25f);
    EXPECT_FLOAT_EQ(s->GetTextureCoord(2)[0], 1.0f);
    EXPECT_FLOAT_EQ(s->GetTextureCoord(2)[1], 0.5f);
    EXPECT_FLOAT_EQ(old->GetTextureCoord(3)[1], 0.75f);
}

TEST_F(SkidMarks, OnlySetsOfTwoPointsOrMoreDraw) {
    SkidMaker m;
    Lay(m, 0.0f, 0.0f);
    // The counter runs on across tests, so only its change can be checked. One point spans no
    // quad; two points span one.
    const int before = SkidSet::sQuadsDrawn;
    m.GetCurrentSet()->Render(&View::sViews[EVIEW_PLAYER1], 0);
    EXPECT_EQ(SkidSet::sQuadsDrawn, before);
    Lay(m, 1.0f, 0.0f);
    m.GetCurrentSet()->Render(&View::sViews[EVIEW_PLAYER1], 0);
    EXPECT_EQ(SkidSet::sQuadsDrawn, before + 1);
}

// Rounding must go down and not towards zero, or -0.5 and 0.5 would share cell 0. Values beyond
// the int range end at its limits, because converting them directly is undefined.
TEST_F(SkidMarks, CellsAreFloorsOf64WithoutOverflow) {
    const struct {
        float mX;
        int mCell;
    } cases[] = {{-0.5f, -1}, {63.9f, 0}, {64.0f, 1}, {-64.0f, -1}, {-64.1f, -2}, {40000.0f, 625},
                 {1e12f, 2147483647}, {-1e12f, -2147483647 - 1}};
    for (const auto& c : cases) EXPECT_EQ(Clan::CellOf(c.mX), c.mCell) << c.mX;
    const bVector3 a(-0.5f, 0.0f, 0.0f), b(63.9f, 0.0f, 0.0f), far(40000.0f, -40000.0f, 0.0f);
    EXPECT_NE(Clan::GetKey(&a), Clan::GetKey(&b));
    // The y cell fills the upper 16 bits and the x cell is added below: 40000 / 64 is 625 and
    // -40000 / 64 is -625.
    EXPECT_EQ(Clan::GetKey(&far), (u32(-625) << 16) + 625u);
}

TEST_F(SkidMarks, The129thSetRecyclesTheLeastRecentlyUsed) {
    // Sets point back to their makers, so each maker needs an address that stays put while the
    // vector grows.
    std::vector<std::unique_ptr<SkidMaker>> makers;
    for (int i = 0; i < 129; ++i) {
        makers.push_back(std::make_unique<SkidMaker>());
        // The points reach x = 7 and y = 16 at most, so all sets share one cell and only the set
        // pool can run out.
        Lay(*makers.back(), float(i % 8), float(i / 8));
    }
    EXPECT_EQ(SkidSet::GetNumLiveSets(), 128);
    // The oldest set went, and its tyre's maker forgot it.
    EXPECT_EQ(makers[0]->GetCurrentSet(), nullptr);
    EXPECT_NE(makers[1]->GetCurrentSet(), nullptr);
    EXPECT_NE(makers[128]->GetCurrentSet(), nullptr);
    Lay(*makers[0], 100.0f, 100.0f);
    EXPECT_EQ(makers[1]->GetCurrentSet(), nullptr);
}

TEST_F(SkidMarks, The41stClanRecyclesTheLeastRecentlyUsed) {
    std::vector<std::unique_ptr<SkidMaker>> makers;
    auto layIn = [&](int cell) {
        makers.push_back(std::make_unique<SkidMaker>());
        Lay(*makers.back(), 64.0f * float(cell) + 1.0f, 1.0f);
        return makers.back().get();
    };
    for (int c = 0; c < 40; ++c) {
        // Each cell gets its own frame, which makes the order of use unambiguous.
        ++sNow;
        layIn(c);
    }
    EXPECT_EQ(Clan::GetNumClans(), 40);
    ++sNow;
    SkidMaker* again = layIn(0); // cell 0 used again: cell 1 is now the oldest
    Clan* cell0 = again->GetCurrentSet()->GetClan();
    EXPECT_EQ(cell0->GetLastUsed(), sNow);
    layIn(40);
    EXPECT_EQ(Clan::GetNumClans(), 40);
    EXPECT_EQ(makers[1]->GetCurrentSet(), nullptr); // went with its clan
    EXPECT_NE(makers[0]->GetCurrentSet(), nullptr);
    // The 40 first sets and the second one in cell 0 make 41; cell 1 takes its set with it, and
    // cell 40 adds one.
    EXPECT_EQ(SkidSet::GetNumLiveSets(), 41);
    const bVector3 p1(65.0f, 1.0f, 0.0f);
    bool found = false;
    for (bNode* n = Clan::ClanList.GetHead(); n != Clan::ClanList.EndOfList(); n = n->GetNext())
        found |= static_cast<Clan*>(static_cast<bTNode<Clan>*>(n))->GetCellKey() == Clan::GetKey(&p1);
    EXPECT_FALSE(found);
}

TEST_F(SkidMarks, DeleteAllSkidsKeepsTheClans) {
    SkidMaker m;
    Lay(m, 0.0f, 0.0f);
    Lay(m, 1.0f, 0.0f);
    m.MakeNoSkid();
    SkidSet::DeleteAllSkids();
    EXPECT_EQ(SkidSet::GetNumLiveSets(), 0);
    EXPECT_EQ(Clan::GetNumClans(), 1);
    EXPECT_EQ(Clan::ClanSlotPool != nullptr, AreClansOpen());
}

} // namespace skid_marks_test
