// Fuzz target of the saved gameplay record reader. The input is read twice:
// as it is (almost always refused by its digest) and signed again, so that
// the bounds checks behind the digest meet every count and section the input
// holds. Inputs longer than a record are cut at its size.
#include "gameplay/manager/gmanager.h"
#include "gameplay/manager/saved_gameplay_format.h"

#include "foundation/codec/md5.h"
#include "foundation/memory/heap.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GManager* manager = [] {
        GManager* m = new GManager;
        GManagerBase::mObj = m;
        m->AllocateObjectStateStorage();
        return m;
    }();
    // The record ends where its block ends: a read past it trips the sanitizer.
    const unsigned n = size < SavedGameplay::kRecordSize ? unsigned(size) : SavedGameplay::kRecordSize;
    u8* record = static_cast<u8*>(bMalloc(int(n ? n : 1), BMALLOC_LOW_END));
    std::memcpy(record, data, n);
    manager->DeserializeGameplayData(record, n);
    if (n >= SavedGameplay::kHeaderSize) {
        MD5 md5;
        md5.Update(record + SavedGameplay::kDigestSize, int(n - SavedGameplay::kDigestSize));
        std::memcpy(record, md5.GetRaw(), SavedGameplay::kDigestSize);
        manager->DeserializeGameplayData(record, n);
        // What was read is written again within the same size.
        manager->SerializeGameplayData(record, n);
    }
    bFree(record);
    return 0;
}
