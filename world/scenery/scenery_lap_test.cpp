// A lap of the development circuit with view 1's camera held at the car: the
// sections stream in and out, each frame's culling fills the shared draw
// table and the flare pool, and the drive-by spheres on the way raise their events.
#include "world/scenery/scenery.h"
#include "world/scenery/scenery_cull.h"
#include "world/scenery/section_events.h"
#include "world/track/track_streamer_test_support.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/math/coord_sys.h"
#include "render/assets/solid.h"
#include "render/engine/frame_memory.h"
#include "render/engine/view.h"
#include "render/shading/light_flare.h"
#include "render/shading/render_maths.h"
#include "tools/track/scenery_solids.h"
#include "tools/track/track_builder.h"
#include "tools/track/track_props.h"
#include "tools/track/track_scenery.h"
#include "tools/track/track_solids.h"
#include "world/track/visible_sections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

using namespace kltest;
using namespace kltools;

namespace {

std::vector<const EventTrigger*> sRaised;
void Record(emEvent* e) { sRaised.push_back(e->mTrigger.Get()); }

class SceneryLap : public StreamerFixture {
protected:
    void SetUp() override {
        StreamerFixture::SetUp();
        ResetSceneryForTests();
        ResetSectionEventsForTests();
        eAllocateFrameMallocBuffers(eGetDesiredFrameMallocBufferSize(false), 0);
        mSavedCamera = View::sViews[1].mCamera;
        View::sViews[1].mCamera = &mCamera;
        sRaised.clear();
    }
    void TearDown() override {
        View::sViews[1].mCamera = mSavedCamera;
        emRemoveHandler(&Record);
        TheTrackStreamer.CloseRegion(); // the sections' handles go before their solids
        if (mSolids) {
            UnloadChunks(reinterpret_cast<bChunk*>(mSolids), mSolidBytes, "TRACKS\\SOLIDS.BUN");
            bFree(mSolids);
        }
        eFreeFrameMallocBuffers();
        StreamerFixture::TearDown();
        ResetSceneryForTests();
        ResetSectionEventsForTests();
    }
    // The track's solids, loaded at the 32-byte boundary a solid list needs.
    void LoadSolids() {
        ChunkWriter w;
        WriteTrackSolids(w, mBuilt);
        const std::vector<uint8_t> bytes = w.Take();
        mSolidBytes = int(bytes.size());
        mSolids = static_cast<uint8_t*>(bMalloc(mSolidBytes, bMallocAlignFlags(32)));
        std::memcpy(mSolids, bytes.data(), bytes.size());
        LoadChunks(reinterpret_cast<bChunk*>(mSolids), mSolidBytes, "TRACKS\\SOLIDS.BUN");
    }
    // View 1 looks from eye along the road to target, as the car's camera would.
    void Look(const bVector3& eye, const bVector3& target) {
        bMatrix4 m;
        eCreateLookAtMatrix(&m, eye, target, bVector3(0, 0, 1));
        mCamera.SetCameraMatrix(m, 1.0f / 30.0f);
        eViewPlatInfo::CalculateViewMatricies(&View::sViews[1], 0.0f, 0.0f, 0.0f);
    }

    Camera mCamera;
    Camera* mSavedCamera = nullptr;
    uint8_t* mSolids = nullptr;
    int mSolidBytes = 0;
};

// The loaded section whose instance array holds inst, or null.
ScenerySectionHeader* SectionOf(const SceneryInstance* inst) {
    for (int i = 0; i < GetNumScenerySectionHeaders(); ++i) {
        ScenerySectionHeader* h = GetScenerySectionHeaderAt(i);
        if (inst >= h->mInstances.Get() && inst < h->mInstances.Get() + h->mNumInstances) return h;
    }
    return nullptr;
}

TEST_F(SceneryLap, ViewOneDrawsOnlyWantedSectionsAtThePixelSizesDetailAndPassedDriveBysFire) {
    ChunkWriter w;
    std::string error;
    ASSERT_TRUE(AppendDevelopmentTrack(w, &mBuilt, &error)) << error;
    WriteTrackSceneryResident(w, mBuilt.mVisible.mBoundaries[0].mSection);
    LoadRegion(nullptr, DevelopmentStreamRegion(mBuilt), &w);
    LoadSolids();
    ASSERT_TRUE(emAddHandler(&Record, kDriveByEventID));

    std::ifstream in(DevelopmentCircuitPath());
    std::stringstream text;
    text << in.rdbuf();
    std::vector<CircuitPoint> points;
    ASSERT_TRUE(ParseCircuit(text.str(), &points, &error)) << error;

    View& view = View::sViews[1];
    std::set<int> drawnSections;
    int drawn = 0, tooSmall = 0, flares = 0;
    std::set<const EventTrigger*> passed; // spheres the car was inside, by their loaded records
    std::set<const SceneryInstance*> checked;
    std::set<const EventTrigger*> driveBys; // every tree's and grandstand's sphere on the way
    const int n = int(points.size());
    const RoadOutline road = RoadOutlineOf(points);
    for (int i = 0; i < n; ++i)
        for (float t = 0; t < 1.0f; t += 0.25f) {
            const CircuitPoint& a = points[size_t(i)];
            const CircuitPoint& b = points[size_t((i + 1) % n)];
            bVector3 car, v, ahead;
            CoordSys::SimToRender(car, bVector3(a.mX + t * (b.mX - a.mX), a.mHeight, a.mZ + t * (b.mZ - a.mZ)));
            CoordSys::SimToRender(v, bVector3((b.mX - a.mX) * 0.6f, 0, (b.mZ - a.mZ) * 0.6f)); // 30 m/s
            CoordSys::SimToRender(ahead, bVector3(b.mX, b.mHeight, b.mZ));
            Predict(0, car, v);
            TheTrackStreamer.ServiceGameState();
            Wait();
            const bVector3 eye(car.x, car.y, car.z + 1.5f);
            Look(eye, bVector3(ahead.x, ahead.y, ahead.z + 1.5f));

            eSwapFrameMallocBuffers();
            eResestLightFlarePool();
            ASSERT_TRUE(TheGrandSceneryCullInfo.SetupSceneryCullInfo(&view, 0));
            TheGrandSceneryCullInfo.DoCulling();
            SceneryCullInfo* cull = TheGrandSceneryCullInfo.FindCullInfo(&view);
            ASSERT_NE(cull, nullptr);
            short wanted[128];
            const int numWanted = TheGrandSceneryCullInfo.WhatSectionsShouldWeDraw(wanted, 128, cull);
            const std::set<int> wantedSet(wanted, wanted + numWanted);
            // The lamp posts' lights go into the flare pool for view 1, within 500 m of the camera.
            for (int k = 0; k < eGetNumLightFlaresInPool(); ++k) {
                const eLightFlare* f = eGetLightFlareInPool(k);
                const float dx = f->mPosition[0] - eye.x, dy = f->mPosition[1] - eye.y, dz = f->mPosition[2] - eye.z;
                EXPECT_LE(dx * dx + dy * dy + dz * dz, 500.0f * 500.0f);
                EXPECT_EQ(eGetLightFlarePoolViewMask(k), 0xA2u);
                ++flares;
            }
            for (const SceneryDrawInfo* e = cull->mStart; e < cull->mCursor; ++e) {
                ScenerySectionHeader* h = SectionOf(e->mInstance);
                ASSERT_NE(h, nullptr) << "an entry whose instance no loaded section holds";
                EXPECT_EQ(wantedSet.count(h->mSectionNumber), 1u) << "section " << h->mSectionNumber << " is not wanted here";
                drawnSections.insert(h->mSectionNumber);
                // The main view draws detail 0 from 18 pixels (10 more for the farther instances).
                const SceneryInfo& info = h->mInfos[e->mInstance->mInfoIndex];
                const bVector3 p(e->mInstance->mPosition.x, e->mInstance->mPosition.y, e->mInstance->mPosition.z);
                const float r = info.mRadius + SceneryCullingExtraRadius;
                const float d = std::sqrt((p.x - eye.x) * (p.x - eye.x) + (p.y - eye.y) * (p.y - eye.y) + (p.z - eye.z) * (p.z - eye.z)) - r;
                const float pixels = (d > r ? view.mH * r / d : view.mH) + ((e->mInstance->mFlags & SceneryFlags::kFarther) ? 10.0f : 0.0f);
                EXPECT_GE(pixels, 18.0f);
                EXPECT_EQ(e->GetModel(), info.mModel[0].Get());
                ASSERT_NE(e->GetModel()->GetSolid(), nullptr) << "the model of an entry has its solid";
                ++drawn;
            }
            // Instances of wanted sections inside the frustum but under 18 pixels stay out.
            for (int s : wantedSet) {
                ScenerySectionHeader* h = GetScenerySectionHeader(s);
                for (int k = 0; h && k < h->mNumInstances; ++k) {
                    const SceneryInstance& inst = h->mInstances[k];
                    // The trees, the sign, the lamp posts and the grandstand stand off the road
                    // (at most 8 m either side of its centreline) by a metre.
                    const float footprints[] = {kTreeRadius, kSignBoardRadius,
                                                kLampPostRadius, kGrandstandRadius};
                    if (inst.mInfoIndex >= 4 && inst.mInfoIndex < 8 && checked.insert(&inst).second) {
                        const bVector2 at(inst.mPosition.x, inst.mPosition.y);
                        EXPECT_GT(DistanceToCentreline(road, at), 7.9f + footprints[inst.mInfoIndex - 4])
                            << "section " << s << "'s instance " << k << " stands on the road at " << at.x << ", " << at.y;
                    }
                    const bVector3 lo(inst.mBBoxMin.x, inst.mBBoxMin.y, inst.mBBoxMin.z), hi(inst.mBBoxMax.x, inst.mBBoxMax.y, inst.mBBoxMax.z);
                    const bVector3 p(inst.mPosition.x, inst.mPosition.y, inst.mPosition.z);
                    if (view.GetVisibleState(&lo, &hi, nullptr) != EVISIBLESTATE_NOT_VISIBLE &&
                        InlinedViewGetPixelSize(cull, &p, h->mInfos[inst.mInfoIndex].mRadius + SceneryCullingExtraRadius) < 18 &&
                        !(inst.mFlags & SceneryFlags::kFarther)) {
                        ++tooSmall;
                        for (const SceneryDrawInfo* e = cull->mStart; e < cull->mCursor; ++e) EXPECT_NE(e->mInstance, &inst);
                    }
                }
            }

            // The car's own section raises the drive-bys it is inside.
            if (DrivableScenerySection* here = TheVisibleSectionManager.FindDrivableSection(&car)) {
                const int section = here->mSectionNumber;
                emTriggerEventsInSection(&car, section);
                // What the car was inside, from the section's loaded trigger records.
                const EventTriggerPack* pack = emGetTriggerPack(section);
                for (u32 k = 0; pack && k < pack->mNumTriggers; ++k) {
                    const EventTrigger* trig = &pack->mTriggers.Get()[k];
                    const float dx = car.x - trig->mX, dy = car.y - trig->mY, dz = car.z - trig->mZ;
                    if (dx * dx + dy * dy + dz * dz < trig->mRadius * trig->mRadius) passed.insert(trig);
                    driveBys.insert(trig);
                }
            }
            emProcessAllEvents();
        }
    EXPECT_GT(drawn, 0);
    EXPECT_GT(tooSmall, 0) << "some instances were too small to draw";
    EXPECT_GT(flares, 0) << "the lamp posts' lights were in the pool";
    EXPECT_GE(drawnSections.size(), 8u) << "every drivable section's scenery was drawn on the way";
    EXPECT_GE(checked.size(), 8u * 6u) << "every section's trees, sign, lamps and grandstand were looked at";
    ASSERT_FALSE(passed.empty()) << "the lap passes drive-by spheres";
    const std::set<const EventTrigger*> raised(sRaised.begin(), sRaised.end());
    EXPECT_EQ(raised, passed);

    // A tree or a grandstand whose sphere reaches the road (8 m at its widest)
    // is heard going by in the middle of it; one standing farther off (the
    // road 7 m at its narrowest) is not heard from the road at all.
    const struct {
        unsigned hash;
        float radius;
    } kinds[] = {{kDriveByTreeHash, kDriveByTreeRadius}, {bStringHash("DRIVEBY_STAND"), kDriveByStandRadius}};
    int beside = 0, away = 0;
    for (const EventTrigger* t : driveBys)
        for (const auto& kind : kinds) {
            if (t->mTypeHash != kind.hash) continue;
            const float fromMiddle = DistanceToCentreline(road, bVector2(t->mX, t->mY));
            if (fromMiddle - 8.0f <= kind.radius) {
                ++beside;
                EXPECT_EQ(passed.count(t), 1u) << "the drive-by " << std::hex << t->mTypeHash << std::dec << " at "
                                               << t->mX << ", " << t->mY << " beside the road was not heard";
            } else if (fromMiddle - 7.0f > kind.radius) {
                ++away;
                EXPECT_EQ(passed.count(t), 0u) << "the drive-by " << std::hex << t->mTypeHash << std::dec << " at "
                                               << t->mX << ", " << t->mY << ", " << fromMiddle
                                               << " m from the road's middle, was heard from it";
            }
        }
    EXPECT_GT(beside, 0) << "some trees and grandstands stand beside the road";
    EXPECT_GT(away, 0) << "some stand well off it";
}

} // namespace
