// Six cars drawn in player 1's view as a race frame draws them: each car's
// render state chooses its LODs, culls and queues its body, glass, exhaust,
// wheels and brakes in the texture buckets, and the flush builds the frame's
// command stream. Timed three ways: the CPU time of building the stream (no
// back end: the stream is dropped at GXFlush); the heap's counters over 600
// such frames (they must not move); and the same frame drawn by the GL back
// end on a headless llvmpipe context.
#include <benchmark/benchmark.h>

#include "cars/data/car_part_db.h"
#include "cars/data/car_slots.h"
#include "cars/data/ride_info.h"
#include "cars/rendering/car_render_info.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/allocation_counters_test_support.h"
#include "foundation/memory/heap.h"
#include "platform/gx/gx.h"
#include "bench/headless_gl.h"
#include "platform/gx/gx_gl.h"
#include "render/assets/solid.h"
#include "render/engine/display.h"
#include "render/engine/frame_memory.h"
#include "render/engine/submission.h"
#include "render/engine/view.h"
#include "render/engine/view_test_mover.h"
#include "render/shading/render_maths.h"
#include "render/shading/shading_setups.h"
#include "tools/cars/car_info_writer.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/render/solid_writer.h"
#include "tools/render/texture_pack_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Makes a car type in memory and draws six of it. Parts, Textures and Solids write chunk data that
// LoadBundle passes to the engine's chunk loader, and the pieces find each other by hashed names,
// so the names must agree across all three. Scene loads them, places the camera and builds the
// cars once; the three benchmarks share it and call Frame, which leaves finishing the command
// stream to them. The GX back end is global, so each benchmark sets the one it needs first.
constexpr int kCars = 6;
constexpr int kFrames = 600;

// The slots a race car is drawn with, each one modelled box at every LOD.
const int kSlots[] = {CARSLOTID_BASE, CARSLOTID_BODY, CARSLOTID_BUMPER_FRONT, CARSLOTID_BUMPER_REAR,
                      CARSLOTID_HOOD, CARSLOTID_TRUNK, CARSLOTID_ROOF, CARSLOTID_DOOR_LEFT, CARSLOTID_DOOR_RIGHT,
                      CARSLOTID_SKIRT_LEFT, CARSLOTID_SKIRT_RIGHT, CARSLOTID_HEADLIGHT_LEFT,
                      CARSLOTID_HEADLIGHT_RIGHT, CARSLOTID_BRAKELIGHT_LEFT, CARSLOTID_BRAKELIGHT_RIGHT,
                      CARSLOTID_WINDOW_FRONT, CARSLOTID_WINDOW_REAR, CARSLOTID_EXHAUST, CARSLOTID_WHEEL_FRONT,
                      CARSLOTID_WHEEL_REAR, CARSLOTID_BRAKE_CALIPER_FRONT, CARSLOTID_BRAKE_CALIPER_REAR,
                      CARSLOTID_BRAKE_ROTOR_FRONT, CARSLOTID_BRAKE_ROTOR_REAR};
// The position of a letter is its LOD level, and the letter ends the model's name, so Parts and
// Solids must both take it from here.
const char kLods[] = "ABCDE";

// Parts hashes this name into its model tables and Solids gives it to the boxes; a difference
// between the two would leave a part without its model.
std::string Stem(int part) { return std::string("BENCHCAR_") + GetCarPartNameFromID(part); }

// The loader gets a copy in engine memory aligned to 128 bytes, because the vector passed in is a
// temporary that dies at the end of the caller's statement. The copy stays allocated for the rest
// of the run.
u8* LoadBundle(const std::vector<uint8_t>& bytes, const char* name) {
    u8* memory = static_cast<u8*>(bMalloc(int(bytes.size()), bMallocAlignFlags(128)));
    std::memcpy(memory, bytes.data(), bytes.size());
    LoadChunks(reinterpret_cast<bChunk*>(memory), int(bytes.size()), name);
    return memory;
}

std::vector<uint8_t> Parts() {
    kltools::ChunkWriter w;
    kltools::WriteCarTypesChunk(w, {{"BENCHCAR", "benchcar", 0xBE7C0001u, 0, 0, 0, 0, false}});
    std::vector<std::vector<uint32_t>> lists(CarInfo::kNumSlots);
    // Slots outside kSlots keep an empty list; the others accept only the car's own type.
    for (int s : kSlots) lists[s] = {CarInfo::kOwnType};
    kltools::WriteSlotTypesChunk(w, lists, {});
    kltools::CarPartPackSpec p;
    p.mCarTypeNameHashes = {bStringHash("BENCHCAR")};
    std::vector<int> done;
    for (int s : kSlots) {
        const int part = GetCarPartFromSlot(CAR_SLOT_ID(s));
        // Slots are turned into parts first, so a part that serves two slots is written once.
        bool seen = false;
        for (int d : done) seen = seen || d == part;
        if (seen) continue;
        done.push_back(part);
        CarPartModelTable t{};
        // Entries not set below stay all ones; only the first model of each of the five LODs gets
        // a name.
        std::memset(t.mEntries, 0xFF, sizeof t.mEntries);
        for (int l = 0; l < 5; ++l) t.mEntries[0][l][0] = bStringHash((Stem(part) + "_" + kLods[l]).c_str());
        p.mModelTables.push_back(t);
        const u16 n = p.mStrings.Add(GetCarPartNameFromID(part));
        // The part refers to its model table by index. The table was pushed just above, so its
        // index is size() - 1: 0 for the first part, 1 for the second.
        p.mParts.push_back({0, 0, 0,
                            {{bStringHash("PARTID_UPGRADE_GROUP"), kltools::PartIdUpgradeGroup(part, 0, 0)},
                             {bStringHash("PART_NAME_SELECTOR"), 0},
                             {bStringHash("PART_NAME_OFFSETS"), kltools::TwoPieces(n)},
                             {bStringHash("MODEL_TABLE_OFFSET"), u32(p.mModelTables.size() - 1)}}});
    }
    kltools::WritePartPackChunk(w, p);
    return w.Take();
}

// A box of 8 vertices in one 14-index strip; the LOD's box shrinks a little.
kltools::SolidDesc Box(const std::string& name, const char* texture, float size) {
    kltools::SolidDesc s;
    s.mName = name;
    s.mTextures = {texture};
    for (int i = 0; i < 8; ++i) {
        kltools::SolidVertexDesc v;
        // The three bits of i choose the corner: i = 5 is binary 101, which gives +size in x,
        // -size in y and the top in z.
        v.mPosition[0] = (i & 1) ? size : -size;
        v.mPosition[1] = (i & 2) ? size : -size;
        v.mPosition[2] = (i & 4) ? size : 0.0f;
        s.mVertices.push_back(v);
    }
    s.mStrips = {{.mIndices = {3, 2, 6, 7, 4, 2, 0, 3, 1, 6, 5, 4, 1, 0}}};
    for (int k = 0; k < 3; ++k) s.mMin[k] = -size, s.mMax[k] = size;
    // The vertices go from 0 up to size in z, so the lower bound is raised from -size to match
    // them.
    s.mMin[2] = 0.0f;
    return s;
}

std::vector<uint8_t> Solids() {
    kltools::SolidListDesc list;
    std::vector<int> done;
    // Boxes are made once per part, so the first slot in kSlots that maps to a part decides its
    // size, texture and markers.
    for (int s : kSlots) {
        const int part = GetCarPartFromSlot(CAR_SLOT_ID(s));
        bool seen = false;
        for (int d : done) seen = seen || d == part;
        if (seen) continue;
        done.push_back(part);
        const bool body = s == CARSLOTID_BODY;
        for (int l = 0; l < 5; ++l) {
            // Each LOD is 5% of the full size smaller than the one before: the body goes from 2.0
            // at A to 1.6 at E, the other parts from 0.4 to 0.32.
            kltools::SolidDesc box = Box(Stem(part) + "_" + kLods[l], s == CARSLOTID_WINDOW_FRONT ? "WINDOW_FRONT" : "PLAIN",
                                         (body ? 2.0f : 0.4f) * (1.0f - 0.05f * float(l)));
            // The exhaust tips chosen in Scene need these markers, so the rear bumper carries them
            // at every LOD.
            if (s == CARSLOTID_BUMPER_REAR)
                box.mMarkers = {{"EXHAUST_CENTER", 0, 0.0f, {-2.0f, 0.0f, 0.3f}},
                                {"EXHAUST_RIGHT", 0, 0.0f, {-2.0f, -0.5f, 0.3f}},
                                {"EXHAUST_LEFT", 0, 0.0f, {-2.0f, 0.5f, 0.3f}}};
            list.mSolids.push_back(box);
        }
    }
    kltools::ChunkWriter w;
    w.Pad(8);
    kltools::WriteSolidList(w, list);
    return w.Take();
}

std::vector<uint8_t> Textures() {
    kltools::TexturePackDesc pack;
    pack.mName = "BENCHCARPACK";
    pack.mFileName = "BENCHCAR.BIN";
    pack.mDataKey = bStringHash("BENCHCARPACK");
    // The boxes from Solids ask for the first two textures by these very names.
    for (const char* n : {"PLAIN", "WINDOW_FRONT", "benchcar_SKIN1"}) {
        kltools::TextureDesc t;
        t.mName = n;
        t.mWidth = t.mHeight = 32;
        t.mImage = std::vector<uint8_t>(2048, 0x5A);
        pack.mTextures.push_back(t);
    }
    return kltools::TexturePackBundle(pack);
}

struct Scene {
    std::vector<std::unique_ptr<RideInfo>> mRides;
    // Each car is built from a raw pointer to its ride. Members are destroyed in reverse order, so
    // the cars, declared after the rides, go first.
    std::vector<std::unique_ptr<CarRenderInfo>> mCars;
    std::unique_ptr<TestViewMover> mMover;
    bVector3 mPositions[kCars];
    bMatrix4 mIdentity;
    bMatrix4 mWheels[4];
    int mModels = 0; // queued by the last frame
    bool mReady = false;

    // The engine, its frame memory and the car pools are set up before anything is loaded, and the
    // bundles are loaded before the cars look up their parts. mReady is set last, so leaving early
    // tells the benchmarks to skip.
    Scene() {
        Render::Init();
        eAllocateFrameMallocBuffers(eGetDesiredFrameMallocBufferSize(false), 0);
        InitCarRenderPools();
        LoadBundle(Parts(), "GLOBAL\\GLOBALB.BUN");
        LoadBundle(Textures(), "BENCHT.BUN");
        LoadBundle(Solids(), "BENCHS.BUN");
        mMover = std::make_unique<TestViewMover>(EVIEW_PLAYER1, Player1Camera);
        mMover->Enable();
        // The chase view: behind and above the first car, the others ahead in two columns.
        bMatrix4 look;
        eCreateLookAtMatrix(&look, bVector3(-7.0f, 0.0f, 2.5f), bVector3(20.0f, 0.0f, 0.5f), bVector3(0.0f, 0.0f, 1.0f));
        Player1Camera->SetCameraMatrix(look, 1.0f);
        Player1Camera->SetCameraMatrix(look, 1.0f);
        eViewPlatInfo::CalculateViewMatricies(&View::sViews[EVIEW_PLAYER1], 0.0f, 0.0f, 0.0f);
        bIdentity(&mIdentity);
        // The wheels go round the car: +x +y, +x -y, -x -y, -x +y.
        const float wheelAt[4][2] = {{1.3f, 0.8f}, {1.3f, -0.8f}, {-1.3f, -0.8f}, {-1.3f, 0.8f}};
        for (int i = 0; i < 4; ++i) {
            bIdentity(&mWheels[i]);
            mWheels[i].v3 = bVector4(wheelAt[i][0], wheelAt[i][1], 0.32f, 1.0f);
        }
        for (int c = 0; c < kCars; ++c) {
            // Integer division puts the cars in pairs 8 m apart: cars 0 and 1 stand at x = 0 and
            // cars 4 and 5 at x = 16, with even cars at y = 2.8 and odd ones at -2.8.
            mPositions[c] = bVector3(8.0f * float(c / 2), c % 2 ? -2.8f : 2.8f, 0.0f);
            auto ride = std::make_unique<RideInfo>(0, 0, 0, 0, nullptr);
            for (int s : kSlots) {
                // The lookup hashes the same name that Stem gives, so it finds only parts that
                // Parts has written.
                DBCarPart* p = CarPartDB.GetFirstCarPart(
                    "bench", 0, s, bStringHash(("BENCHCAR_" + std::string(GetCarPartNameFromID(GetCarPartFromSlot(CAR_SLOT_ID(s))))).c_str()), -1);
                if (p == nullptr) return;
                ride->SetCarPart(s, p);
            }
            ride->GetPart(CARSLOTID_EXHAUST)->mKit = 5; // tips on the bumper's three markers
            if (c % 2) ride->InsertVinylLayer(0);       // half the field with vinyls: windows twice
            ride->mMinLod = CARPART_LOD_A;
            ride->mMaxLod = CARPART_LOD_E;
            // Moving the unique_ptr into mRides afterwards does not move the RideInfo, so the
            // pointer given to the car stays good.
            mCars.push_back(std::make_unique<CarRenderInfo>(ride.get()));
            mRides.push_back(std::move(ride));
        }
        mReady = true;
    }

    void Frame() {
        View& v = View::sViews[EVIEW_PLAYER1];
        eResetShadingState();
        GXSetProjection(v.mPlatInfo->mProjectionMatrix.Rows(), GX_PERSPECTIVE);
        mModels = 0;
        for (int c = 0; c < kCars; ++c) {
            mCars[c]->Render(&v, &mPositions[c], &mIdentity, &mIdentity, mWheels, mWheels, mWheels, 0, 0, 0, 0, 1.0f);
            mModels += mCars[c]->mNumModelsSubmitted;
        }
        // The flush waits until every car has queued its models, since it turns the buckets into
        // commands; the frame memory is swapped only after that.
        eFlushTextureBucketList();
        eSwapFrameMallocBuffers();
    }
};

Scene& Get() {
    // The scene is built on the first call, which each benchmark makes before its timed loop, so
    // loading is never part of a measurement.
    static Scene scene;
    return scene;
}

void SixCarsCommandStream(benchmark::State& state) {
    Scene& scene = Get();
    if (!scene.mReady) {
        state.SkipWithError("the bench car's parts were not found");
        return;
    }
    GxSetBackend(nullptr);
    for (auto _ : state) {
        scene.Frame();
        GXFlush();
    }
    state.counters["cars"] = kCars;
    state.counters["models_per_frame"] = scene.mModels;
}
BENCHMARK(SixCarsCommandStream)->Unit(benchmark::kMicrosecond);

void SixCarsHeapOver600Frames(benchmark::State& state) {
    Scene& scene = Get();
    if (!scene.mReady) {
        state.SkipWithError("the bench car's parts were not found");
        return;
    }
    GxSetBackend(nullptr);
    bool flat = true;
    for (auto _ : state) {
        scene.Frame(); // the first frame of a run may settle caches
        GXFlush();
        // The counters are read after the settling frame, so only the 600 frames that follow are
        // compared.
        const AllocationCounters before = TakeAllocationCounters();
        for (int f = 0; f < kFrames; ++f) {
            scene.Frame();
            GXFlush();
        }
        // One iteration that moves the counters keeps flat false for the rest of the run.
        flat = flat && TakeAllocationCounters() == before;
    }
    state.counters["heap_flat"] = flat ? 1.0 : 0.0;
}
BENCHMARK(SixCarsHeapOver600Frames)->Unit(benchmark::kMillisecond)->Iterations(3);

void SixCarsHeadlessFrame(benchmark::State& state) {
    Scene& scene = Get();
    if (!scene.mReady) {
        state.SkipWithError("the bench car's parts were not found");
        return;
    }
    BenchHeadlessGl gl;
    if (!gl.Open(state)) return;
    GxGlExecutor& executor = gl.Executor();
    eResetShadingState();
    for (auto _ : state) {
        executor.ClearEfb(GXColor{0, 0, 0, 255}, 0xFFFFFF);
        scene.Frame();
        GXDrawDone();
        u8 p[4];
        executor.ReadColor(320, 400, 1, 1, p); // waits for the pixels
        benchmark::DoNotOptimize(p[0]);
    }
    // The executor belongs to gl, which is destroyed on return, so the global back end must not go
    // on pointing at it.
    GxSetBackend(nullptr);
}
// llvmpipe draws on threads of its own, so the frame is timed by the clock on the wall and not by
// this thread's CPU time.
BENCHMARK(SixCarsHeadlessFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
