// The career map flow's test fixture: the sample disc's career map packages
// loaded, the flow started under a recorder, the child flows it starts
// replaced by ones that report and end at once.
#pragma once
#include "data/dal_career.h"
#include "data/dal_manager.h"
#include "fe/career/career_map_flow.h"
#include "fe/career/career_map_not_eligible.h"
#include "fe/career/career_map_screen.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/core/fengine.h"
#include "fe/engine/fe_host_interface.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/flows/fe_movie_screen.h"
#include "fe/ui/flows/flows_test_support.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "sim/events/event_allocator.h"
#include "tools/fng/fng_car_select_packages.h"
#include "tools/fng/fng_career_map_packages.h"
#include "tools/fng/fng_disc_packages.h"
#include "tools/fng/fng_frontend_packages.h"
#include "tools/fng/fng_garage_screen_packages.h"
#include "tools/font/font_writer.h"
#include <string>
#include <utility>
#include <vector>

namespace CareerMapTest {


using WidgetTest::sNow;
using WidgetTest::sSounds;
inline constexpr int kFlowTicksPerSecond = 4000;
using Flow = FEHubMapStateManager;

// The replacement hooks capture nothing, so what they hear goes into these vectors. They outlive
// each test, which is why SetUp empties them.
inline std::vector<std::string> sTakes, sMovies;
inline std::vector<int> sMemcardEntries, sCustomize, sCarSelectModes;
// Filled together with sCarSelectModes: the same index in both is the same start of the car
// select.
inline std::vector<u32> sCarSelectHubs;

// While it lives, the engine's host, hearing every message queued for a
// package by the engine's debug hook: a broadcast shows as one entry for
// each package loaded then.
class PackageMessageLog : public cFEngGameInterface {
public:
    // The engine must be running already. The debug flag is raised so that the engine reports
    // queued messages, and its old value is kept because it need not have been 0.
    PackageMessageLog() {
        FEngine* engine = cFEng::Get().GetEngine();
        mHost = engine->mGameInterface;
        mDebug = engine->mDebugMessages;
        engine->mGameInterface = this;
        engine->mDebugMessages = 1;
    }
    // Puts back what the constructor found, so nested logs must end in the reverse order of their
    // creation, and the engine must still be there.
    ~PackageMessageLog() {
        FEngine* engine = cFEng::Get().GetEngine();
        engine->mGameInterface = mHost;
        engine->mDebugMessages = mDebug;
    }
    // A copy would put the old host back when it died, while the first log still expected to be
    // listening.
    PackageMessageLog(const PackageMessageLog&) = delete;
    PackageMessageLog& operator=(const PackageMessageLog&) = delete;
    void DebugMessageQueued(u32 message, FEObject*, FEPackage* package, u32, u32) override {
        // A message without a package is left out. The name is stored as a string of its own, so
        // an entry stays readable after its package is unloaded.
        if (package) mQueued.emplace_back(message, package->GetName());
    }
    // The times the package was sent the message.
    int TimesSent(u32 message, const char* package) const {
        int n = 0;
        // The comparison adds 0 or 1 for each entry. The string compares its characters with the
        // given name, not the pointers.
        for (const auto& [m, p] : mQueued) n += m == message && p == package;
        return n;
    }

private:
    FEGameInterface* mHost;
    u8 mDebug;
    std::vector<std::pair<u32, std::string>> mQueued;
};

// The flow's parent: hears how the flow ended.
class Recorder : public FEStateManager {
public:
    explicit Recorder(FEStateManager* parent) : FEStateManager(parent) {}
    // Starts nothing itself: the fixture's Start pushes the flow under test as this manager's
    // child.
    void Start() override {}
    void HandleChildFlowDone(int exitCode) override {
        mDone = true;
        mExitCode = exitCode;
    }
    // Tells whether the flow has ended. Test this before mExitCode, whose -1 is just the value it
    // holds until then.
    bool mDone = false;
    int mExitCode = -1;
};

class CareerMapFlowTest : public WidgetTest::Fixture {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        // The event queues on the host heap: the game heap goes between tests.
        EventSys::InitParameters p = EventSys::DefaultParameters();
        p.mAllocator = &FlowsTest::sHostQueues;
        EventSys::Init(&p);
        StartFrontEnd();
        gFEManagerCalls.mRealTimer = [] { return sNow; };
        gFEFlowCalls = FEFlowCalls{};
        gTheDALManager.Init();
        std::string error;
        kltools::ChunkWriter w;
        // Each description is compiled with the engine's own type library, so this has to come
        // after StartFrontEnd. A description that fails ends SetUp with the writer's error text.
        for (const std::string& d :
             {std::string(kltools::kFngBlackScreen), std::string(FlowsTest::kPlayingMoviePackage), kltools::FngFeDialogDescription(),
              kltools::FngHubTreeDescription(), kltools::FngCareerMapDescription("FEHubMap.fng"),
              kltools::FngCareerMapDescription("FERaceDayHubMap.fng"), kltools::FngHubNotEligibleDescription(),
              kltools::FngEventRecordsDescription(), kltools::FngRaceDayCreationDescription(),
              kltools::FngGarageScreenDescription("FECarLot.fng")}) {
            std::vector<u8> bytes;
            ASSERT_TRUE(kltools::WriteFngFromText(d, cFEng::Get().GetEngine()->mTypeLib, bytes, error)) << error;
            w.Chunk(FEPackageChunk::kPlain, bytes);
        }
        // The chunks are loaded from this buffer by pointer, so the bytes are kept in a member and
        // not in a local that would go when SetUp returns.
        mBundle = w.Take();
        LoadChunks(reinterpret_cast<bChunk*>(mBundle.data()), int(mBundle.size()), "W.BUN");
        FEManager::SetPlayersJoystickPort(0, 0);
        sTakes.clear();
        sMovies.clear();
        sMemcardEntries.clear();
        sCustomize.clear();
        sCarSelectModes.clear();
        sCarSelectHubs.clear();
        // The backing comes in at once: no render streamer under the tests.
        mStreamerCalls = gFEMapStreamerCalls;
        // The table found here was saved one step earlier and TearDown gives it back, unlike the
        // other hook tables, which go back to their default values.
        gFEMapStreamerCalls = FEMapStreamerCalls{};
        // The three child flows replaced from here on work alike: the arguments a test cares about
        // are logged, then a flow that ends at once is returned, so the map flow gets its child's
        // end within a few pumped frames.
        gFEFlowCalls.mCreateMemcardFlow = [](FEStateManager* parent, int entry) -> FEStateManager* {
            sMemcardEntries.push_back(entry);
            return new FEExitAtOnceFlow(parent, 1, "memcard");
        };
        FECareerMapFlowCalls& c = gFECareerMapFlowCalls;
        c.mPlayICECam = [](const char* take) { sTakes.push_back(take); };
        c.mCreateCustomize = [](FEStateManager* parent, int, int, int fromGarage) -> FEStateManager* {
            sCustomize.push_back(fromGarage);
            return new FEExitAtOnceFlow(parent, 0, "customize");
        };
        c.mCreateCarSelect = [](FEStateManager* parent, int mode, u32 hub, bool) -> FEStateManager* {
            sCarSelectModes.push_back(mode);
            sCarSelectHubs.push_back(hub);
            return new FEExitAtOnceFlow(parent, 1, "car select");
        };
    }
    // The order matters: hooks are reset first, events still waiting are delivered while the front
    // end exists, the remaining queues are cleared, and then the flows go. The manager itself is
    // deleted last, and its pointer nulled so that the next test doesn't find a dead one.
    void TearDown() override {
        gFEFlowCalls = FEFlowCalls{};
        gFECareerMapFlowCalls = FECareerMapFlowCalls{};
        gFEMapStreamerCalls = mStreamerCalls;
        EventSys::Flush(EventSys::kQueueGeneral);
        gFEManagerCalls.mRealTimer = nullptr;
        EventSys::ClearQueues(-1);
        FEStateManager::SetRoot(nullptr);
        // Empty unless the test called LoadNoticeFont. Unloading takes the same pointer and size
        // as the load did.
        if (!mFontBundle.empty())
            UnloadChunks(reinterpret_cast<bChunk*>(mFontBundle.data()), int(mFontBundle.size()), "F.BUN");
        // The data interfaces live on the heap the fixture resets.
        gTheDALManager.UnserveAll();
        gTheDALManager.ReleaseInterfaces();
        DALCareer::ClearCareerMovies();
        WidgetTest::Fixture::TearDown();
        delete FEManager::mInstance;
        FEManager::mInstance = nullptr;
    }
    void Pump(int frames = 6) {
        gFEngSystems.mFrameElapsed = [] { return 1.0 / 60.0; };
        for (int i = 0; i < frames; ++i) {
            // Integer division makes this 66 ticks a frame (4000 / 60), so the default six frames
            // move the clock by 396 ticks, about a tenth of a second.
            sNow += kFlowTicksPerSecond / 60;
            FEManager::mInstance->Update();
            // Events queued during the update are delivered before the next frame begins.
            EventSys::Flush(EventSys::kQueueGeneral);
        }
    }
    // The recorder is both the flow's parent and the manager it is pushed on, so the flow's end
    // arrives in HandleChildFlowDone. State and SelectOnMap read mFlow and need this call first.
    Flow* Start(int entry) {
        mRecorder = new Recorder(FEManager::mInstance);
        FEManager::mInstance->PushChildManager(mRecorder, FEManager::kStateMainMenu);
        mFlow = static_cast<Flow*>(Flow::CreateHubMapStateManager(mRecorder, entry));
        mRecorder->PushChildManager(mFlow, 0);
        Pump();
        return mFlow;
    }
    int State() const { return mFlow->GetCurrentState(); }
    // A tier of the flow's with a hub of these flags, selected on the map.
    FEMapHub* SelectOnMap(u32 flags, u32 key, u32 mapIndex) {
        FEMapScreen* screen = FEMapScreen::sInstance;
        // An EXPECT with a return by hand, because the ASSERT macros can't be used in a function
        // that returns a value.
        EXPECT_NE(screen, nullptr);
        if (screen == nullptr) return nullptr;
        FEMapTier* tier = FEMapTier::Create(0x446F3129, key, 1, false, false);
        FEMapHub* hub = FEMapHub::Create(screen->GetPackageName(), flags, FEMapHubData("hub", mapIndex, key, 0));
        hub->mHubObject = screen; // the package's object stands for it
        tier->mHubs.push_back(hub);
        // The tier has to be in the flow's list, with its hub inside, before HubsLoaded is given
        // that list, and the hub is selected only after that.
        mFlow->GetTiers().push_back(tier);
        screen->HubsLoaded(&mFlow->GetTiers(), mFlow->IsCareerMap());
        screen->GetSelection().Select(hub);
        return hub;
    }
    // The body font the not-eligible notice measures its text in, its
    // glyphs for the capitals, each line 16 high.
    void LoadNoticeFont() {
        // Only A to Z get glyphs, so text measured with this font should be in capitals. Each
        // advances by 10, which puts three letters at 30.
        kltools::FontDesc font;
        font.mName = font.mTextureName = "FONT_ZQF_BODY";
        for (char16_t c = u'A'; c <= u'Z'; ++c) {
            kltools::FontGlyphDesc g;
            g.mCode = c;
            g.mWidth = 8;
            g.mHeight = 12;
            g.mAdvance = 10;
            font.mGlyphs.push_back(g);
        }
        kltools::ChunkWriter w;
        kltools::WriteFontChunk(w, font);
        mFontBundle = w.Take();
        LoadChunks(reinterpret_cast<bChunk*>(mFontBundle.data()), int(mFontBundle.size()), "F.BUN");
    }
    Recorder* mRecorder = nullptr;
    Flow* mFlow = nullptr;
    std::vector<u8> mFontBundle;
    FEMapStreamerCalls mStreamerCalls;
};

} // namespace CareerMapTest
