// The gameplay record of the career file.
#include "save/gameplay_savable.h"

#include "foundation/base/name_hash.h"
#include "platform/os_report.h"

namespace Uq::Memcard {

namespace {
// Lives for the run: records never unregister from their file's list.
GameplayBinarySavableHelper* sGameplay = nullptr;
} // namespace

void GameplayBinarySavableHelper::SaveData(int) {
    // No serialiser (or one that fails) still writes the block: zeros, which
    // a later load refuses by their digest, so the career starts from defaults.
    for (unsigned char& b : mBlock) b = 0;
    if (gGameplaySaveCalls.mSerialize && !gGameplaySaveCalls.mSerialize(mBlock, kSize))
        OSReport("save: the gameplay data did not fit its %u bytes\n", kSize);
    WriteBinaryToChunk(mBlock, kSize, int(bStringHash(kKeyText)));
}

bool GameplayBinarySavableHelper::LoadData(int) {
    const u8* payload = BinaryChunkPayload(kSize, bStringHash(kKeyText));
    if (payload == nullptr || AbortLoad()) {
        OSReport("MEMCARD: Unable to load the Game play DB as the size of the db and save file do not match \n");
        return false;
    }
    if (gGameplaySaveCalls.mDeserialize == nullptr) return false;
    // The reader takes a writable buffer; it is given a copy so the save
    // buffer stays as loaded.
    for (unsigned i = 0; i < kSize; ++i) mBlock[i] = payload[i];
    return gGameplaySaveCalls.mDeserialize(mBlock, kSize);
}

void GameplayBinarySavableHelper::DefaultData(int) {
    if (gGameplaySaveCalls.mReset) gGameplaySaveCalls.mReset();
}

GameplayBinarySavableHelper* GetGameplaySavable() { return sGameplay; }

void MakeBinarySavables() {
    if (sGameplay == nullptr) sGameplay = new GameplayBinarySavableHelper;
}

} // namespace Uq::Memcard
