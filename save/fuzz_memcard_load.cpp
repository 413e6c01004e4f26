// Fuzz target of a save file's load through the memory-card library: the
// input is the file as the flash memory holds it, read, checked and verified
// by the library and, when it passes, read into the profile's records. Each
// input is tried as it stands and laid over a profile file the writer made,
// so mutations start from a well-formed one.
#include "save/file_game_test.h"
#include "save/memcard_file.h"
#include "save/test_records.h"

#include <cstdint>
#include <cstring>

namespace {

using namespace Uq::Memcard;

struct World {
    TestRecord mA{"FuzzA", 0}, mB{"FuzzB", 0};
    TovimcTest::FakeBackEnd mBackEnd;
    TovimcTest::FileGame mGame;
    MemcardProfile mProfile;
    TovimcIface::MemcardInterfaceImpl mLibrary{&mBackEnd, &mGame, &mGame, TovimcIface::GameInfo{}};
    std::vector<u8> mGood;
    World() {
        static const char* sName = "FUZZ";
        gMemcardFileCalls.mGetProfileName = [] { return sName; };
        mA.mValues.mCount = 12345;
        std::strcpy(mB.mValues.mName, "second");
        mBackEnd.mAuto = true;
        mGame.mFile = &mProfile;
        if (mProfile.SaveData()) {
            mLibrary.Save("PFUZZ", mProfile.GetHeaderBuffer(), mProfile.GetDataBuffer(), mProfile.GetSaveInfo());
            mBackEnd.Drain(mLibrary);
            mProfile.OnSaveDone("PFUZZ");
        }
        mGood = mBackEnd.mFiles["PFUZZ"];
    }
    void Load(std::vector<u8> file) {
        mBackEnd.mFiles["PFUZZ"] = std::move(file);
        mBackEnd.mQueue.clear();
        mBackEnd.mQueueNames.clear();
        mGame.mCompleted.clear();
        mLibrary.Load("PFUZZ", nullptr, 0, nullptr, 0);
        mBackEnd.Drain(mLibrary, 1000);
        if (!mGame.mCompleted.empty() && mGame.mCompleted[0].mResult == 0) mProfile.LoadData();
        mProfile.OnExitFlow();
        mBackEnd.mReplies.clear();
        mBackEnd.mWrites.clear();
        mBackEnd.mCalls.clear();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    world.Load(std::vector<u8>(data, data + size));
    std::vector<u8> over = world.mGood;
    std::memcpy(over.data(), data, std::min(size, over.size()));
    world.Load(std::move(over));
    return 0;
}
