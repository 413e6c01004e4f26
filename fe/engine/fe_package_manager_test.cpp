// Resident packages and the game interface, through a real engine: package
// chunks of a bundle loaded by the chunk walker, pushed and drawn by the
// engine, with a screen factory that records what the screens hear.
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_memory.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_host_interface.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/engine/fe_render_object.h"
#include "fe/ui/fe_manager.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/fng/fng_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One BaseNotify call as a test screen heard it. Entries are appended in order of arrival, so a
// test can check the recipients, the messages and the order in which the screens were told.
struct Heard {
    u32 mPackage;
    u32 mMessage;
};
// These records sit at file scope because the screen factory takes plain function pointers: its
// lambda can capture nothing, so it cannot reach members of the fixture. SetUp empties them so
// that no test sees the entries of an earlier one.
std::vector<Heard> sHeard;
std::vector<u32> sCreated, sDestroyed;
bool sDiscError = false, sRace = false;

// Live blocks of the general heap's pool 0.
int bCountAllocations() {
    // Static keeps the 4096 pointers off the stack. Only the count is used, and the tests compare
    // it before and after a step, so blocks that were live beforehand do not matter.
    static void* sBlocks[4096];
    return bMemoryGetAllocations(0, sBlocks, 4096);
}

// A screen that only keeps a log. The destructor is reached through FEPackageScreen's virtual one,
// so sDestroyed shows that the manager really deleted the screen rather than merely forgetting it.
class Screen : public FEPackageScreen {
public:
    explicit Screen(u32 hash) : mHash(hash) { sCreated.push_back(hash); }
    ~Screen() override { sDestroyed.push_back(mHash); }
    void BaseNotify(u32 message, FEObject*, u32, u32, FEPackage*) override { sHeard.push_back({mHash, message}); }
    u32 mHash;
};

std::string Description(const std::string& name, const std::string& body = "") {
    return "package \"" + name + "\" \"" + name + "\"\ntypes auto\n" + body;
}

// One visible image (colour following the colour mode when follows is set).
std::string Image(const char* name, bool follows) {
    // The name is written twice, as the object's name and as its hash value. Only the flags word
    // differs between the two kinds: 0x10 for an object that follows the colour mode, 0 for one
    // that keeps its own colour.
    return std::string("object Image \"") + name + "\"\n  OP 1 hash:\"" + name + "\" " + (follows ? "0x10" : "0") +
           " 0\n  field Position 0.0 0.0 1.0\n";
}

// A real engine over a bundle built in memory. A test describes packages with Plain() and
// Compressed(), calls Load() once, then pushes by name. The records refer to chunks inside
// mBundle, so its bytes must stay where they are until the chunks have been unloaded.
class PackageManagerTest : public FECoreTest {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        InitFEngMemoryPool();
        mEngine = new FEngine();
        // The engine's callbacks go to the game interface, which passes them on to the package
        // manager. Without this link a push could neither find its data among the records nor get
        // a screen.
        mEngine->mGameInterface = cFEngGameInterface::pInstance;
        FEPackageManager::Init();
        FEPackageManager::SetEngine(mEngine);
        FEManager::Init();
        // The row lookup of the factory is left null, so the lambda ignores its createData
        // argument and every activated package gets a logging screen. The record takes over the
        // new screen and deletes it at unload.
        gFEScreenFactory.mScreenFactory = [](const void*, u32 hash, FEPackage*, int) -> FEPackageScreen* {
            return new Screen(hash);
        };
        gFEngSystems = cFEngSystems{};
        gFEngSystems.mDiscErrorOccurred = [] { return sDiscError; };
        gFEngSystems.mRaceExists = [] { return sRace; };
        sHeard.clear();
        sCreated.clear();
        sDestroyed.clear();
        sDiscError = sRace = false;
        cFEngRender::mInstance->Clear();
        FERenderObject::sSubmit = [](const ePoly&, TextureInfo*, TextureInfo*) {}; // no display here
    }
    void TearDown() override {
        // Unloading comes first because it closes packages that are still active, and that needs
        // both the manager and the engine. A test that unloads the bundle itself must empty
        // mBundle, or the same chunks would be unloaded twice here.
        if (!mBundle.empty()) UnloadChunks(Chunks(), int(mBundle.size()), "FRONTEND\\TEST.BUN");
        // Checked after every test: unloading the chunks has to drop their records, before
        // Shutdown would drop whatever was left anyway.
        EXPECT_EQ(FEPackageManager::mInstance->CountRecords(), 0);
        FEPackageManager::Shutdown();
        FEPackageManager::SetEngine(nullptr);
        delete mEngine;
        // The hooks are globals that outlive the fixture, so they go back to their empty state for
        // the tests that follow.
        gFEScreenFactory = FEScreenFactoryHooks{};
        gFEngSystems = cFEngSystems{};
        FERenderObject::sSubmit = nullptr;
        FECoreTest::TearDown();
    }

    // Needs mEngine, whose type library the writer uses. A description that does not compile is
    // reported as a test failure with the writer's message, but the test runs on with whatever
    // bytes were made.
    std::vector<u8> Fng(const std::string& text) {
        std::vector<u8> bytes;
        std::string error;
        EXPECT_TRUE(kltools::WriteFngFromText(text, mEngine->mTypeLib, bytes, error)) << error;
        return bytes;
    }
    // Only appends a chunk to the writer; nothing is resident before Load().
    void Plain(const std::string& text) { mWriter.Chunk(FEPackageChunk::kPlain, kltools::FngPlainChunkPayload(Fng(text))); }
    void Compressed(const std::string& text) {
        mWriter.Chunk(FEPackageChunk::kCompressed, kltools::FngCompressedChunkPayload(Fng(text)));
    }
    // The bytes move into mBundle before their address is taken, since the loader is handed
    // pointers into that vector. Chunks written after this call are not part of the loaded bundle.
    void Load() {
        mBundle = mWriter.Take();
        LoadChunks(Chunks(), int(mBundle.size()), "FRONTEND\\TEST.BUN");
    }
    bChunk* Chunks() { return reinterpret_cast<bChunk*>(mBundle.data()); }
    FEPackageManager& Manager() { return *FEPackageManager::mInstance; }

    FEngine* mEngine = nullptr;
    kltools::ChunkWriter mWriter;
    std::vector<u8> mBundle;
};

TEST_F(PackageManagerTest, APushByPathFindsItsBareNamesRecordAndGetsAScreen) {
    Plain(Description("Plain.fng", Image("Pic", false)));
    Compressed(Description("Packed.fng", Image("Pic", false)));
    Load();
    ASSERT_EQ(Manager().CountRecords(), 2);
    // The lookup drops the path and ignores case: "FRONTEND\SCREENS\plain.fng" becomes
    // "plain.fng", whose upper-case hash equals that of the stored "Plain.fng".
    FEPackage* plain = mEngine->PushPackage("FRONTEND\\SCREENS\\plain.fng", 0, 1, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Manager().FindPackage("Plain.fng"), plain);
    EXPECT_EQ(Manager().FindPackage("X\\PLAIN.FNG"), plain);
    ASSERT_NE(Manager().FindScreen("Plain.fng"), nullptr);
    // One entry although two records are resident: loading a bundle makes no screens, only
    // activating a package does.
    EXPECT_EQ(sCreated, std::vector<u32>{FEHashUpper("Plain.fng")});
    EXPECT_EQ(Manager().FindPackage("Nothing.fng"), nullptr);
    // A name without a record reads as not visible, even though a new record starts out with a
    // visibility of 1.
    EXPECT_FALSE(Manager().GetVisibility("Nothing.fng"));
    EXPECT_FALSE(Manager().SetPackageDataArg("Nothing.fng", 3));
    EXPECT_EQ(mEngine->PushPackage("Nothing.fng", 0, 1, false), nullptr) << "not resident: the push fails";
    mEngine->UnloadPackage(plain);
    EXPECT_EQ(Manager().FindScreen("Plain.fng"), nullptr);
    EXPECT_EQ(sDestroyed, std::vector<u32>{FEHashUpper("Plain.fng")});
}

TEST_F(PackageManagerTest, ACompressedPackageIsDecompressedAtEveryPushAndFreedAtEveryUnload) {
    Compressed(Description("Packed.fng", Image("Pic", false)));
    Load();
    FEPackageData* record = Manager().FindFEPackageData("Packed.fng");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mData, nullptr) << "nothing is decompressed until asked";
    // The second pass shows that the record can be used again after its block was freed: mData is
    // null once more, and the next push has to fill it afresh.
    for (int push = 0; push < 2; ++push) {
        // Taken anew in each pass, so a block leaked by the first push would not be blamed on the
        // second.
        const int live = bCountAllocations();
        FEPackage* p = mEngine->PushPackage("Packed.fng", 0, 1, false);
        ASSERT_NE(p, nullptr) << push;
        ASSERT_NE(record->mData, nullptr);
        // The difference must be exactly one, so nothing else that the push allocates may stay
        // behind in pool 0.
        EXPECT_EQ(bCountAllocations(), live + 1) << "one block while active";
        EXPECT_EQ(p->GetNameHash(), FEHashUpper("Packed.fng"));
        mEngine->UnloadPackage(p);
        EXPECT_EQ(record->mData, nullptr) << push;
        EXPECT_EQ(bCountAllocations(), live) << "freed at the unload of push " << push;
    }
}

TEST_F(PackageManagerTest, OnlyTheMainMenuAsksForRoomInTheStreamersPool) {
    // Static so that the hook's lambda can reach it without a capture. It therefore keeps its
    // contents if the test is run again in the same process, hence the clear.
    static std::vector<int> sAsked;
    sAsked.clear();
    gFEngSystems.mMakeSpaceInPool = [](int size) {
        sAsked.push_back(size);
        return false; // no room: the block comes from the general pool
    };
    const std::vector<u8> menu = Fng(Description("FeMainMenu.fng", Image("Pic", false)));
    mWriter.Chunk(FEPackageChunk::kCompressed, kltools::FngCompressedChunkPayload(menu));
    Compressed(Description("Loading.fng", Image("Pic", false)));
    Load();
    // Loading.fng goes first and must add nothing to sAsked. The main menu is asked for with a
    // path and in other letter case, so the special case has to work on the bare name regardless
    // of case.
    for (const char* name : {"Loading.fng", "FRONTEND\\femainmenu.FNG"}) {
        FEPackage* p = mEngine->PushPackage(name, 0, 1, false);
        ASSERT_NE(p, nullptr) << name;
        // Has to be read while the package is active, because the unload frees the block and sets
        // mData to null.
        EXPECT_EQ(bGetMallocPool(Manager().FindFEPackageData(name)->mData), 0) << name;
        mEngine->UnloadPackage(p);
    }
    // One request in all, for the uncompressed size of the file, not for the size of the packed
    // chunk.
    EXPECT_EQ(sAsked, std::vector<int>{int(menu.size())});
}

TEST_F(PackageManagerTest, TickReachesTheFirst32ActivePackagesAndTheChecksumSkipsTheVibeList) {
    std::vector<std::string> names;
    // P0 to P32 and the vibe list make 34 records, two more than kMaxBroadcast, so the limit
    // really cuts some off.
    for (int i = 0; i < 33; ++i) names.push_back("P" + std::to_string(i) + ".fng");
    names.push_back("vibelist.FNG");
    for (const std::string& n : names) Plain(Description(n));
    Load();
    // The engine takes 32 active packages: these are made in code and reported loaded.
    std::vector<FEPackage*> made;
    u32 sum = 0;
    for (const std::string& n : names) {
        FEPackage* p = new FEPackage();
        p->SetName(n.c_str());
        p->mEngine = mEngine;
        made.push_back(p);
        // Reporting the package by hand activates its record and makes its screen, just as a load
        // by the engine would. The engine never holds these packages, so the test owns them.
        Manager().PackageWasLoaded(p);
        // The checksum adds up bStringHash of each name as it is written, not the upper-case hash
        // that identifies the record. It is a 32-bit sum that may wrap, and the order of the list
        // has no effect on it.
        if (n != "vibelist.FNG") sum += bStringHash(n.c_str());
    }
    EXPECT_EQ(Manager().GetActiveScreensChecksum(), sum);
    EXPECT_EQ(FEngGetActiveScreensChecksum(), sum);
    sHeard.clear();
    Manager().Tick();
    ASSERT_EQ(sHeard.size(), 32u);
    // Lookups by name moved the records to the front in reverse: the list order is newest first.
    for (int i = 0; i < 32; ++i) {
        // For i = 0 the index is 34 - 1 - 0 = 33, the vibe list; for i = 31 it is 2, P2.fng. P1
        // and P0 are past the limit and hear nothing. The vibe list is left out of the checksum
        // only, not out of the broadcast.
        EXPECT_EQ(sHeard[size_t(i)].mPackage, FEHashUpper(names[names.size() - 1 - size_t(i)].c_str())) << i;
        EXPECT_EQ(sHeard[size_t(i)].mMessage, FEPackageManager::kScreenTick);
    }
    sHeard.clear();
    Manager().ErrorTick();
    EXPECT_EQ(sHeard.size(), 32u);
    EXPECT_EQ(sHeard[0].mMessage, FEPackageManager::kErrorTick);
    for (FEPackage* p : made) {
        // The record is found by the package's pointer, so the manager must be told before the
        // package is deleted.
        Manager().PackageWillBeUnloaded(p);
        delete p;
    }
    EXPECT_EQ(sDestroyed.size(), names.size());
    EXPECT_EQ(Manager().GetActiveScreensChecksum(), 0u);
}

TEST_F(PackageManagerTest, AnErrorPackagesScreenLeavingDoesNotTellTheFrontEndManager) {
    Plain(Description("DiscError.fng"));
    Plain(Description("Menu.fng"));
    Plain(Description("Overlay.fng"));
    Load();
    // Kept as a starting value, since the test is about how far the count moves and not about its
    // absolute value.
    const int told = FEManager::mInstance->GetScreensDestructed();
    FEPackage* error = mEngine->PushErrorPackage("DiscError.fng", 0xFF);
    // An overlay, pushed with 102 and 0 where a screen of a flow has 0 and 1, must leave the count
    // alone just as the error package does. The menu afterwards proves that the count does move
    // for an ordinary screen.
    FEPackage* overlay = mEngine->PushPackage("Overlay.fng", 102, 0, false);
    ASSERT_TRUE(error && overlay);
    mEngine->UnloadPackage(error);
    mEngine->UnloadPackage(overlay);
    EXPECT_EQ(sDestroyed.size(), 2u);
    EXPECT_EQ(FEManager::mInstance->GetScreensDestructed(), told);
    FEPackage* menu = mEngine->PushPackage("Menu.fng", 0, 1, false);
    ASSERT_NE(menu, nullptr);
    mEngine->UnloadPackage(menu);
    EXPECT_EQ(FEManager::mInstance->GetScreensDestructed(), told + 1) << "a screen of a flow left";
}

TEST_F(PackageManagerTest, AnUnloadedBundleClosesItsActivePackages) {
    Plain(Description("Menu.fng", Image("Pic", false)));
    Load();
    ASSERT_NE(mEngine->PushPackage("Menu.fng", 0, 1, false), nullptr);
    UnloadChunks(Chunks(), int(mBundle.size()), "FRONTEND\\TEST.BUN");
    // Keeps TearDown from unloading these chunks a second time.
    mBundle.clear();
    EXPECT_EQ(mEngine->mPackages.GetNumElements(), 0u);
    EXPECT_EQ(sDestroyed.size(), 1u);
    EXPECT_EQ(cFEngRender::mInstance->GetUncached(), 2) << "the close and the unload each clear the caches";
}

TEST_F(PackageManagerTest, ClosingAllPackagesSparesTheKeptOnesUnlessAllAreAsked) {
    Plain(Description("Kept.fng", Image("Pic", false)));
    Plain(Description("Menu.fng", Image("Pic", false)));
    Load();
    ASSERT_NE(mEngine->PushPackage("Kept.fng", 0, 1, false), nullptr);
    ASSERT_NE(mEngine->PushPackage("Menu.fng", 0, 1, false), nullptr);
    // The flag belongs to the record, not to the package, and is consulted only when
    // CloseAllPackages is given false; the later call with true closes Kept.fng although the flag
    // is still set.
    Manager().FindFEPackageData("Kept.fng")->mKeepOpen = 1;
    // Sets the counters back to zero, so that the figure below counts the work of CloseAllPackages
    // alone.
    cFEngRender::mInstance->Clear();
    Manager().CloseAllPackages(false);
    EXPECT_EQ(Manager().FindPackage("Menu.fng"), nullptr);
    EXPECT_NE(Manager().FindPackage("Kept.fng"), nullptr) << "kept open: only its caches are cleared";
    EXPECT_EQ(cFEngRender::mInstance->GetUncached(), 3) << "the menu's close and unload, the kept one's clear";
    Manager().CloseAllPackages(true);
    EXPECT_EQ(Manager().FindPackage("Kept.fng"), nullptr);
    EXPECT_EQ(mEngine->mPackages.GetNumElements(), 0u);
}

// Damage is caught at two points. What the chunk's headers already show is refused at load and
// leaves no record; a stream that does not match its header shows only when it is decompressed, so
// that record exists but every push of it fails.
TEST_F(PackageManagerTest, DamagedChunksAreRefusedNamingTheChunk) {
    std::vector<u8> file = Fng(Description("Menu.fng"));
    std::vector<u8> cut(file.begin(), file.end() - 4); // its root chunk overruns the payload
    mWriter.Chunk(FEPackageChunk::kPlain, cut);
    std::vector<u8> packed = kltools::FngCompressedChunkPayload(file);
    std::vector<u8> shortBlock(packed.begin(), packed.end() - 6); // the stream ends early
    mWriter.Chunk(FEPackageChunk::kCompressed, shortBlock);
    std::vector<u8> lying = packed;
    const u32 bigger = u32(file.size()) + 64; // more than the stream gives
    // Offset 12 is the uncompressed size: 4 bytes of name hash, then 8 bytes into the compressed
    // block's header. The size is wrong by only 64 bytes, which is still a possible size, so the
    // load accepts it.
    std::memcpy(lying.data() + 4 + 8, &bigger, 4);
    mWriter.Chunk(FEPackageChunk::kCompressed, lying);
    std::vector<u8> huge = packed;
    // One byte over the limit: 4,194,304 + 1.
    const u32 tooBig = FEPackageChunk::kMaxPackageBytes + 1;
    std::memcpy(huge.data() + 4 + 8, &tooBig, 4);
    mWriter.Chunk(FEPackageChunk::kCompressed, huge);
    // Three bytes cannot even hold the 32-bit name hash that starts the payload, so the check has
    // to look at the length before it reads anything.
    const u8 stub[3] = {1, 2, 3};
    mWriter.Chunk(FEPackageChunk::kCompressed, stub, 3);
    Load();
    EXPECT_EQ(Manager().CountRecords(), 2) << "the cut file, the huge size and the stub are refused at load";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(mEngine->PushPackage("Menu.fng", 0, 1, false), nullptr) << "a block that overruns is refused";
        // The record that failed moved to the front; the other is found next.
        EXPECT_EQ(Manager().FindFEPackageData("Menu.fng")->mData, nullptr);
    }
    EXPECT_TRUE(sCreated.empty());
}

TEST_F(PackageManagerTest, ResourcesGetTheHashOfTheirUpperCasedBaseNameAndMoviesTheirNameInABlock) {
    // Longer than the 256-byte name block, to force the cut that is checked below.
    const std::string longName(300, 'm');
    Plain(Description("Res.fng", "resource 1 \"FRONTEND\\Tex/sub\\Button.Big.tga\" 1 0\n"
                                 "resource 2 \"button\" 2 0\n"
                                 "resource 3 \"MOVIES\\intro.vp6\" 4 0\n"
                                 "resource 4 \"" +
                                     longName + ".vp6\" 4 0\n"));
    Load();
    const int live = bCountAllocations();
    FEPackage* p = mEngine->PushPackage("Res.fng", 0, 1, false);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->mNumResources, 4u);
    // Everything up to the last '\' goes, then only the last extension, then the rest is
    // upper-cased: "Button.Big.tga" gives "BUTTON.BIG". The second resource has neither path nor
    // extension and is merely upper-cased.
    EXPECT_EQ(p->mResources[0].Handle, bStringHash("BUTTON.BIG"));
    EXPECT_EQ(p->mResources[1].Handle, bStringHash("BUTTON"));
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(p->mResources[i].UserParam, 0u);
    Ptr32<char> movie, cut;
    // For a movie the 32-bit handle is not a hash but the address of the name block, so it has to
    // be turned back into a pointer before it can be read.
    movie.SetRaw(p->mResources[2].Handle);
    cut.SetRaw(p->mResources[3].Handle);
    EXPECT_STREQ(movie.Get(), "INTRO");
    EXPECT_EQ(bGetMallocSize(movie.Get()), 256);
    EXPECT_EQ(std::strlen(cut.Get()), 255u) << "at most 255 characters, terminated";
    // Two blocks for the two movies; the other resources need none. The package is a plain chunk,
    // so no decompressed block adds to the count.
    EXPECT_EQ(bCountAllocations(), live + 2);
    mEngine->UnloadPackage(p);
    EXPECT_EQ(bCountAllocations(), live) << "the name blocks are freed at unload";
}

TEST_F(PackageManagerTest, DrawingSkipsPackagesDuringADiscErrorAndPackagesTheManagerDoesNotKnow) {
    Plain(Description("DiscError.fng", Image("Msg", false)));
    Plain(Description("Menu.fng", Image("Pic", false)));
    Load();
    ASSERT_NE(mEngine->PushPackage("Menu.fng", 0, 1, false), nullptr);
    ASSERT_NE(mEngine->PushErrorPackage("DiscError.fng", 0xFF), nullptr);
    // Put straight into the engine's list, so it has an object to draw but no record in the
    // manager. It must be missing from the drawn packages in all the cases below.
    FEPackage* unknown = new FEPackage();
    unknown->SetName("Unknown.fng");
    FEObject* object = new FEObject();
    object->SetDataSize(sizeof(FEObjData));
    object->mData->Col = FEColor(0xFF000000u);
    object->mData->Pos = FEVector3(0.0f, 0.0f, 1.0f);
    unknown->mObjects.AddTail(object);
    mEngine->mPackages.AddPackage(unknown);
    // The pointer stays good although later lookups reorder the list: the vector moves the owning
    // pointers, not the records themselves.
    FEPackageData* menu = Manager().FindFEPackageData("Menu.fng");

    struct Case {
        bool mDiscError;
        s16 mMenuVisibility;
        std::vector<const char*> mDrawn;
    } cases[] = {
        {false, 1, {"Menu.fng", "DiscError.fng"}},
        {true, 1, {"DiscError.fng"}},
        {false, 0, {"DiscError.fng"}},
    };
    for (const Case& c : cases) {
        sDiscError = c.mDiscError;
        menu->mVisibility = c.mMenuVisibility;
        cFEngRender::mInstance->Clear();
        mEngine->Render();
        std::vector<std::string> drawn, expected(c.mDrawn.begin(), c.mDrawn.end());
        for (const cFEngRender::Drawn& d : cFEngRender::mInstance->GetDrawn()) drawn.push_back(d.mPackage->GetName());
        EXPECT_EQ(drawn, expected) << c.mDiscError << c.mMenuVisibility;
        // Three in every case: hiding a package skips its drawing only, while the calls before and
        // after it still come for each package, the unknown one included.
        EXPECT_EQ(cFEngRender::mInstance->GetPrepared(), 3) << "every package is still prepared";
        EXPECT_EQ(cFEngRender::mInstance->GetFinished(), 3);
    }
    // Taken out of the list before it is deleted, or the engine would be left holding a pointer to
    // freed memory.
    mEngine->mPackages.RemovePackage(unknown);
    delete unknown;
}

TEST_F(PackageManagerTest, ColourFollowingObjectsTakeTheTintInARaceAndTheNormalColourInTheFrontEnd) {
    Plain(Description("Hud.fng", Image("Follows", true) + Image("Own", false)));
    Load();
    for (bool race : {true, false}) {
        sRace = race;
        FEPackage* p = mEngine->PushPackage("Hud.fng", 0, 1, false);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(cFEngGameInterface::pInstance->GetColourMode(), race ? 1 : 0);
        // Flipped between load and drawing. In the first pass the package loads with a race, so
        // Follows must be drawn in 0xFFFFAF41 even though sRace is already false when Render runs.
        sRace = !race; // the mode is the one of the moment the package loaded
        cFEngRender::mInstance->Clear();
        mEngine->Render();
        const auto& drawn = cFEngRender::mInstance->GetDrawn();
        ASSERT_EQ(drawn.size(), 2u);
        for (const cFEngRender::Drawn& d : drawn) {
            // Only the object with the 0x10 flag changes with the mode; Own keeps its white,
            // 0xFFFFFFFF, in both passes.
            const u32 expected = d.mObject->mNameHash == FEHashUpper("Follows") ? (race ? 0xFFFFAF41u : 0xFFE6E6C8u)
                                                                                     : 0xFFFFFFFFu;
            EXPECT_EQ(d.mColour, expected) << race;
        }
        mEngine->UnloadPackage(p);
    }
}

TEST_F(PackageManagerTest, TwoMessagesNeverReachAScreenAndTheRestReachTheSendersScreenOnly) {
    Plain(Description("A.fng"));
    Plain(Description("B.fng"));
    Load();
    FEPackage* a = mEngine->PushPackage("A.fng", 0, 1, false);
    FEPackage* b = mEngine->PushPackage("B.fng", 0, 1, false);
    ASSERT_TRUE(a && b);
    cFEngGameInterface& host = *cFEngGameInterface::pInstance;
    // Drops whatever the screens heard during the pushes, so that only the messages sent below are
    // counted.
    sHeard.clear();
    // The last argument is the sending package as a 32-bit word. Three messages go out for A and
    // one is heard: the first two are filtered, and B's screen hears none of them although it is
    // active.
    for (u32 m : {0x7E4D1288u, 0x05922615u, 0x12345678u}) host.NotificationMessage(m, nullptr, 1, a->AsWord());
    ASSERT_EQ(sHeard.size(), 1u);
    EXPECT_EQ(sHeard[0].mPackage, FEHashUpper("A.fng"));
    EXPECT_EQ(sHeard[0].mMessage, 0x12345678u);
    // Through the engine's queue to the game (target -1).
    sHeard.clear();
    // The same filter must hold when a message takes the long way, through the engine's queue, and
    // is delivered by ProcessMessageQueue.
    mEngine->QueueMessage(0x7E4D1288u, nullptr, b, FETarget_Game, 0xFF);
    mEngine->QueueMessage(0x0BADF00Du, nullptr, b, FETarget_Game, 0xFF);
    mEngine->ProcessMessageQueue();
    ASSERT_EQ(sHeard.size(), 1u);
    EXPECT_EQ(sHeard[0].mPackage, FEHashUpper("B.fng"));
    EXPECT_EQ(sHeard[0].mMessage, 0x0BADF00Du);
    mEngine->UnloadPackage(b);
    mEngine->UnloadPackage(a);
}

// cFEng with the engine Init makes: its queued commands and error packages
// are carried out on the engine, over the resident packages.
class HostEngineTest : public FECoreTest {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        InitFEngMemoryPool();
        // cFEng is a single object that lives on between tests, so state left by an earlier one is
        // cleared before Init makes the engine.
        cFEng::Get().ResetForTests();
        cFEng::Init();
        FEManager::Init();
        gFEngSystems = cFEngSystems{};
        kltools::ChunkWriter w;
        for (const char* name : {"A.fng", "B.fng", "C.fng", "Error1.fng", "Error2.fng"}) {
            std::vector<u8> bytes;
            std::string error;
            ASSERT_TRUE(kltools::WriteFngFromText(Description(name), Engine()->mTypeLib, bytes, error)) << error;
            w.Chunk(FEPackageChunk::kPlain, bytes);
        }
        mBundle = w.Take();
        LoadChunks(reinterpret_cast<bChunk*>(mBundle.data()), int(mBundle.size()), "FRONTEND\\TEST.BUN");
    }
    void TearDown() override {
        // Must come before cFEng is shut down, because closing packages that are still active goes
        // through its engine.
        UnloadChunks(reinterpret_cast<bChunk*>(mBundle.data()), int(mBundle.size()), "FRONTEND\\TEST.BUN");
        cFEng::ShutdownForTests();
        cFEng::Get().ResetForTests();
        FEPackageManager::Shutdown();
        FECoreTest::TearDown();
    }
    static FEngine* Engine() { return cFEng::Get().GetEngine(); }
    // Counts ordinary screens only: an overlay at priority 102 is above the limit and left out.
    static int Screens() { return Engine()->GetNumPackagesBelowPriority(100); }
    std::vector<u8> mBundle;
};

TEST_F(HostEngineTest, QueuedPushesAndPopsReachTheEngine) {
    struct Case {
        int mPop;
        // Packages left of the three pushed. 0 and negative counts clear everything, 5 is more
        // than there are and does the same, while 1 leaves 3 - 1 = 2 and 2 leaves one.
        int mLeft;
    } cases[] = {{0, 0}, {-1, 0}, {5, 0}, {1, 2}, {2, 1}};
    cFEng& fe = cFEng::Get();
    for (const Case& c : cases) {
        // Queued only; the engine sees the pushes when Service runs.
        for (const char* name : {"A.fng", "B.fng", "C.fng"}) fe.QueuePackagePush(name);
        fe.Service(1.0 / 60.0);
        ASSERT_EQ(Engine()->mPackages.GetNumElements(), 3u) << c.mPop;
        // A step of 1/60 s is about 16.7 ms, yet the delta is expected to be 20, so it is not
        // simply the elapsed time in milliseconds.
        EXPECT_EQ(fe.GetLastDelta(), 20);
        fe.QueuePackagePop(c.mPop);
        fe.Service(0.02);
        EXPECT_EQ(Screens(), c.mLeft) << c.mPop;
        EXPECT_EQ(FEngGetActiveScreensChecksum() != 0, c.mLeft > 0);
        // Empties the engine again, so that the next case starts from three fresh pushes.
        fe.QueuePackagePop(0);
        fe.Service(0);
        EXPECT_EQ(Screens(), 0);
        EXPECT_EQ(FEngGetActiveScreensChecksum(), 0u);
    }
}

TEST_F(HostEngineTest, ErrorPackagesGoUpAtOnceAndDownWithTheNextService) {
    cFEng& fe = cFEng::Get();
    fe.QueuePackagePush("A.fng");
    fe.Service(0);
    fe.PushErrorPackage("Error1.fng", 1, 0);
    fe.PushErrorPackage("Error2.fng", 0, 0);
    // No Service has run since the two pushes, so a count of 2 shows that they did not wait in the
    // queue.
    EXPECT_EQ(Engine()->mNumErrorPackages, 2u);
    FEPackage* second = FEPackageManager::mInstance->FindPackage("Error2.fng");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->mIsErrorPackage);
    EXPECT_EQ(second->mPriority, FEngine::kErrorPackagePriority);
    EXPECT_TRUE(fe.IsPausedForError());
    fe.PopErrorPackage();
    fe.ServiceFengOnly();
    EXPECT_EQ(FEPackageManager::mInstance->FindPackage("Error2.fng"), nullptr) << "the last pushed goes first";
    EXPECT_NE(FEPackageManager::mInstance->FindPackage("Error1.fng"), nullptr);
    // The pause lasts while any error package is up: one of the two is gone, and it ends only with
    // the second pop.
    EXPECT_TRUE(fe.IsPausedForError());
    fe.PopErrorPackage();
    fe.ServiceFengOnly();
    EXPECT_EQ(FEPackageManager::mInstance->FindPackage("Error1.fng"), nullptr);
    EXPECT_EQ(Engine()->mNumErrorPackages, 0u);
    EXPECT_FALSE(fe.IsPausedForError());
    EXPECT_NE(FEPackageManager::mInstance->FindPackage("A.fng"), nullptr) << "the screen below stays";
}

TEST_F(HostEngineTest, OverlaysTakeNoInputAndSingleTicksMoveOnePackage) {
    cFEng& fe = cFEng::Get();
    fe.PushNoControlPackage("B.fng", 102, 7);
    FEPackage* overlay = FEPackageManager::mInstance->FindPackage("B.fng");
    ASSERT_NE(overlay, nullptr) << "pushed at once";
    EXPECT_EQ(overlay->mControlMask, 0u);
    EXPECT_EQ(overlay->mPriority, 102);
    // The argument is stored in the package's record, not in the package, which is why it is
    // looked up by name here.
    EXPECT_EQ(FEPackageManager::mInstance->FindFEPackageData("B.fng")->mDataArg, 7);
    fe.TickSinglePackage("B.fng", 33);
    EXPECT_EQ(overlay->mDeltaTime, 33);
    fe.PopNoControlPackage("B.fng");
    EXPECT_EQ(FEPackageManager::mInstance->FindPackage("B.fng"), nullptr) << "taken down at once";
}

TEST_F(HostEngineTest, MessagesReachTheNamedPackageOrEveryLoadedOne) {
    cFEng& fe = cFEng::Get();
    for (const char* name : {"A.fng", "B.fng"}) fe.QueuePackagePush(name);
    fe.Service(0);
    FEPackage* a = fe.FindLoadedPackage("A.fng");
    FEPackage* b = fe.FindLoadedPackage("B.fng");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(fe.FindLoadedPackage(""), nullptr);
    EXPECT_EQ(fe.FindLoadedPackage(nullptr), nullptr);
    EXPECT_EQ(fe.FindPackageAtBase(), a);
    EXPECT_EQ(fe.FindPackageWithControl(), b) << "the push handed control up";
    // Copies the nodes by value before the purge empties the queue. The purge also keeps these
    // made-up messages from being delivered by the Service call at the end.
    auto queued = [] {
        std::vector<FEMessageNode> out;
        for (FEMinNode* n = Engine()->mMessageQueue.GetHead(); n; n = n->mNext) out.push_back(*static_cast<FEMessageNode*>(n));
        Engine()->mMessageQueue.Purge();
        return out;
    };
    fe.QueuePackageMessage(0x1111u, "A.fng", nullptr);
    fe.QueueGameMessage(0x2222u, "B.fng", 0x02);
    fe.QueueMessage(0x3333u, "Missing.fng", 0, 0xFF);
    fe.QueueMessage(0x4444u, nullptr, 0, 0xFF);
    const std::vector<FEMessageNode> q = queued();
    // The four calls queue 1 + 1 + 0 + 2 nodes: one for A, one for B, none for the missing name,
    // and one for each loaded package when the name is null.
    ASSERT_EQ(q.size(), 4u) << "a message for a package that is not loaded is dropped";
    EXPECT_EQ(q[0].mPackage, a);
    EXPECT_EQ(q[0].mTarget, u32(FETarget_Package)) << "a null target: every object of the package";
    EXPECT_EQ(q[0].mControlMask, 0xFFu);
    EXPECT_EQ(q[1].mTarget, u32(FETarget_Game));
    EXPECT_EQ(q[1].mControlMask, 0x02u);
    EXPECT_EQ(q[2].mPackage, a) << "every loaded package, bottom first";
    EXPECT_EQ(q[3].mPackage, b);
    EXPECT_EQ(q[3].mControlMask, 0u);
    fe.QueuePackagePop(0);
    fe.Service(0);
}

} // namespace
