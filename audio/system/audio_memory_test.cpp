// The audio pool: where its blocks come from, the fall-back to the main pool
// and its one listing, the kinds that make nothing, and the allocators' ends
// and reference counts.
#include "audio/system/audio_memory.h"

#include "audio/system/audio_test_support.h"
#include "foundation/base/bprintf.h"
#include "platform/os_report.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {

using kltest::AudioSystemFixture;

// 7,094,272 bytes, which fits in the 16 MB MEM2 arena the fixture sets up. The fixture makes no
// audio pool in SetUp, so each test that needs one calls InitMemoryPool itself.
constexpr int kPoolBytes = 0x6C4000;

// Static because the report sink is a plain function pointer and Capture can carry no state of its
// own; a test clears it before capturing.
std::string sReport;
void Capture(const char* text) { sReport += text; }

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

using AudioPool = AudioSystemFixture;

TEST_F(AudioPool, TheLargestFreeBlockComesFromTheAudioPoolAndOneByteMoreFromTheMainPoolListedOnce) {
    gAudioMemoryManager.InitMemoryPool(eAUDMEMPOOL_AUDIO, kPoolBytes);
    ASSERT_NE(AudioMemoryPool, int(0xFFFFFFFFu));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(gAudioMemoryManager.GetPoolBuffer()) % 128, 0u);
    EXPECT_TRUE(bIsInMemoryPool(bMemoryGetPoolRevMEM2(), gAudioMemoryManager.GetPoolBuffer()));

    // The pool listing reaches the sink only as printed text, so release printing is switched on
    // here, and the old setting and sink are put back before the checks.
    const bool savedPrint = EnableReleasePrintf;
    EnableReleasePrintf = true;
    sReport.clear();
    PlatformReportSink saved = PlatformSetReportSink(&Capture);
    const int largest = bLargestMalloc(AudioMemoryPool);
    void* fits = gAudioMemoryManager.AllocateMemory(largest, "fits", false);
    // Freed before the larger requests, so that they overflow by a single byte and not because the
    // pool is already full.
    gAudioMemoryManager.FreeMemory(fits);
    void* over = gAudioMemoryManager.AllocateMemory(largest + 1, "over", false);
    void* overTop = gAudioMemoryManager.AllocateMemory(largest + 1, "over", true);
    PlatformSetReportSink(saved);
    EnableReleasePrintf = savedPrint;

    // Only the address is examined; the block itself was freed above.
    EXPECT_TRUE(bIsInMemoryPool(AudioMemoryPool, fits));
    for (void* p : {fits, over, overTop}) EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    // Pool 0 is the main pool. The request from the top falls back in the same way as the one from
    // the bottom.
    EXPECT_TRUE(bIsInMemoryPool(0, over));
    EXPECT_TRUE(bIsInMemoryPool(0, overTop));
    EXPECT_EQ(gAudioMemoryManager.GetFallbacks(), 2);
    EXPECT_EQ(Count(sReport, "Audio Memory Pool"), 1) << "two fallbacks list the pool once:\n" << sReport;
    gAudioMemoryManager.FreeMemory(over);
    gAudioMemoryManager.FreeMemory(overTop);
    gAudioMemoryManager.FreeMemory(nullptr); // ignored
}

TEST_F(AudioPool, KindsOtherThanTheAudioPoolMakeNothing) {
    gAudioMemoryManager.InitMemoryPool(eAUDMEMPOOLTYPE(1), kPoolBytes);
    EXPECT_EQ(AudioMemoryPool, int(0xFFFFFFFFu));
    EXPECT_EQ(gAudioMemoryManager.GetPoolBuffer(), nullptr);
    EXPECT_EQ(gAudioMemoryManager.GetPoolSize(), 0);
    // Without a pool a request is served by the main pool.
    void* p = gAudioMemoryManager.AllocateMemory(100, "early", false);
    EXPECT_TRUE(bIsInMemoryPool(0, p));
    gAudioMemoryManager.FreeMemory(p);
}

TEST_F(AudioPool, TheMusicEnginesBlocksComeFromTheOtherEnd) {
    gAudioMemoryManager.InitMemoryPool(eAUDMEMPOOL_AUDIO, kPoolBytes);
    const auto base = reinterpret_cast<uintptr_t>(gAudioMemoryManager.GetPoolBuffer());
    // The unsigned offset from the pool's start is compared with half its size, 3,547,136 bytes,
    // so true means the lower half.
    auto half = [&](const void* p) { return reinterpret_cast<uintptr_t>(p) - base < uintptr_t(kPoolBytes / 2); };
    struct Object : AudioMemBase {
        int mValue = 7;
    };
    // The label picks the class's own operator new, which asks for the pool's bottom end.
    Object* object = new ("test") Object;
    void* mixer = g_DMixCoreAllocator.Alloc(200, "mixer", 0, 128, 0);
    void* music = gWS_MemoryAllocator.Alloc(200, Uq::TagValuePair{Uq::kTagEnd, 0, nullptr});
    for (void* p : {static_cast<void*>(object), mixer, music}) {
        EXPECT_TRUE(bIsInMemoryPool(AudioMemoryPool, p));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    }
    // The halves are compared with each other, so the test holds whichever address end the heap
    // calls the top.
    EXPECT_EQ(half(object), half(mixer));
    EXPECT_NE(half(object), half(music));
    delete object;
    g_DMixCoreAllocator.Free(mixer, 200);
    gWS_MemoryAllocator.Free(music, 200);
}

TEST(WSAllocator, CountsReferencesAndOutlivesItsLastRelease) {
    // A local instance starts at a count of 1 and leaves the shared allocator's count alone, which
    // the last check confirms.
    WS_Allocator a;
    EXPECT_EQ(a.AddRef(), 2);
    EXPECT_EQ(a.Release(), 1);
    EXPECT_EQ(a.Release(), 0) << "the last reference";
    EXPECT_EQ(gWS_MemoryAllocator.GetRefCount(), 1) << "the static one is untouched";
}

} // namespace
