// Ticker, byte swaps, memory copy and compare, the bit table, the mutex shim
// and the assertion hook.
#include "foundation/base/assert_hook.h"
#include "foundation/base/bmutex.h"
#include "foundation/base/endian.h"
#include "foundation/base/mem_ops.h"
#include "foundation/base/ticker.h"
#include "foundation/syslib/thread.h"
#include "platform/os_report.h"
#include "platform/os_time.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <string>

// Checks the base library's small services one by one against values worked out by hand or by the
// standard library. Several tests change process-wide state, such as the virtual clock, the report
// sink, the assertion hook or the code-range list, and put it back at their end so that later
// tests start clean. The report and assertion tests install a capturing function and then search
// or measure the text it stored.
TEST(BaseTicker, DifferenceSurvivesACounterWrap) {
    const unsigned start = 0xFFFFFF00u;
    const unsigned end = 0x00000100u; // 0x200 counts later
    EXPECT_FLOAT_EQ(bGetTickerDifference(start, end), 512.0f / 60750.0f);
    // In 16.16 fixed point 65536 is 1.0, so 60,750 counts are one millisecond and half of them
    // give 32768.
    EXPECT_EQ(bGetFixTickerDifference(0, 60750), 65536);
    EXPECT_EQ(bGetFixTickerDifference(0, 60750 / 2), 32768);
    EXPECT_EQ(bGetFixTickerDifference(0, 0xFFFFFFFFu), 0x7FFFFFFF); // 70,700 ms do not fit 16.16

    // The clock starts 1,000 ticks below 2^32, so a 32-bit tick read after the advance is smaller
    // than t0.
    PlatformClockUseVirtual(true, (OSTime(1) << 32) - 1000); // the tick wraps during the second
    unsigned t0 = bGetTicker();
    PlatformClockAdvance(OSSecondsToTicks(1));
    EXPECT_FLOAT_EQ(bGetTickerDifference(t0), 1000.0f);
    PlatformClockUseVirtual(false);
}

TEST(BaseEndian, SwapsReverseAndTwiceRestore) {
    unsigned char b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    bEndianSwap16(b);
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(b[1], 1);
    // Puts the first two bytes back, so the 64-bit swap below starts from 1 to 8 again.
    bEndianSwap16(b);
    unsigned v = 0x11223344u;
    bEndianSwap32(&v);
    EXPECT_EQ(v, 0x44332211u);
    bEndianSwap32(&v);
    EXPECT_EQ(v, 0x11223344u);
    bEndianSwap64(b);
    EXPECT_EQ(b[0], 8);
    EXPECT_EQ(b[7], 1);
    bEndianSwap64(b);
    EXPECT_EQ(b[0], 1);
    // File data is little-endian, as this host is: the platform swap leaves it.
    unsigned fileWord = 0xAABBCCDDu;
    bPlatEndianSwap(&fileWord);
    EXPECT_EQ(fileWord, 0xAABBCCDDu);
}

TEST(BaseMemory, CompareGivesTheUnsignedDifference) {
    const unsigned char a[5] = {1, 2, 3, 4, 5};
    const unsigned char same[5] = {1, 2, 3, 4, 5};
    const unsigned char ff[5] = {0xFF, 2, 3, 4, 5};
    const unsigned char last[5] = {1, 2, 3, 4, 9};
    EXPECT_EQ(bMemCmp(a, same, 5), 0);
    // 1 - 255 is -254; signed bytes would give 1 - (-1) = 2 instead.
    EXPECT_EQ(bMemCmp(a, ff, 5), -254);
    EXPECT_EQ(bMemCmp(a, last, 5), -4);
    // A count of zero compares nothing, so even differing buffers are equal.
    EXPECT_EQ(bMemCmp(a, ff, 0), 0);
}

TEST(BaseMemory, CopiesMatchAPlainCopyAtEveryAlignment) {
    alignas(16) unsigned char src[96];
    alignas(16) unsigned char dst[96];
    for (int i = 0; i < 96; ++i) src[i] = static_cast<unsigned char>(i * 7 + 1);
    for (int so = 0; so < 8; ++so) {
        for (int dof = 0; dof < 8; ++dof) {
            // The counts lie on both sides of 8 and 16. The largest case ends at 7 + 80 = 87,
            // which leaves the guard byte inside the 96.
            for (unsigned n : {0u, 1u, 7u, 8u, 15u, 16u, 17u, 40u, 80u}) {
                std::memset(dst, 0xEE, sizeof(dst));
                bMemCpy(dst + dof, src + so, n);
                EXPECT_EQ(std::memcmp(dst + dof, src + so, n), 0) << so << " " << dof << " " << n;
                // The byte just past the copy must keep its fill, which shows a copy that writes
                // whole words too far.
                EXPECT_EQ(dst[dof + n], 0xEE);
            }
        }
    }
    // Overlap with the destination below the source is allowed.
    unsigned char p[32];
    for (int i = 0; i < 32; ++i) p[i] = static_cast<unsigned char>(i);
    // Source and destination share 15 bytes here; the copy must read each byte before overwriting
    // it, so p[0] becomes 5 and p[19] becomes 24.
    bMemCpy(p, p + 5, 20);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(p[i], i + 5);

    std::memset(p, 0, sizeof(p));
    // Only the low byte of the value is used, 0xAB of 0x1AB. Bytes 1 to 5 are set, and their
    // neighbours 0 and 6 show that the odd start and length are kept.
    bMemSet(p + 1, 0x1AB, 5);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0xAB);
    EXPECT_EQ(p[5], 0xAB);
    EXPECT_EQ(p[6], 0);
}

TEST(BaseMemory, OverlappedCopyMovesUp) {
    // The first three cases overlap; with a shift of 9 for 8 bytes, or 5 for 5, the two ranges are
    // apart or just touch.
    struct Case {
        int mShift;
        unsigned mCount;
    } cases[] = {{3, 10}, {1, 17}, {8, 40}, {9, 8}, {5, 5}};
    for (const Case& c : cases) {
        unsigned char p[64];
        unsigned char want[64];
        for (int i = 0; i < 64; ++i) p[i] = want[i] = static_cast<unsigned char>(i + 100);
        std::memmove(want + c.mShift, want, c.mCount);
        bOverlappedMemCpy(p + c.mShift, p, c.mCount);
        // The whole buffer is compared with memmove's result, so a stray write outside the moved
        // range fails too.
        EXPECT_EQ(std::memcmp(p, want, sizeof(p)), 0) << c.mShift << " " << c.mCount;
    }
}

TEST(BaseMemory, BitTableAndTablePos) {
    unsigned char bits[8] = {};
    bBitTable table{64, bits};
    table.Set(70); // 70 modulo 64 is 6
    EXPECT_EQ(bits[0], 0x40);
    EXPECT_TRUE(table.IsSet(6));
    EXPECT_FALSE(table.IsSet(7));
    table.Set(-1); // the sign bit is masked off: 0x7FFFFFFF % 64 = 63
    EXPECT_EQ(bits[7], 0x80);
    // With no bits there is no storage to touch and no modulo to take: Set does nothing and IsSet
    // is false.
    bBitTable empty{0, nullptr};
    empty.Set(3);
    EXPECT_FALSE(empty.IsSet(3));

    const short values[] = {4, -2, 9, -2};
    // -2 stands at 1 and 3, and the first position is returned.
    EXPECT_EQ(bGetTablePos(values, 4, -2), 1);
    EXPECT_EQ(bGetTablePos(values, 4, 5), -1);
    // With a count of zero even the first value is not found.
    EXPECT_EQ(bGetTablePos(values, 0, 4), -1);

    int word;
    EXPECT_TRUE(bIsValidPointer(&word, 4));
    // The second argument is an alignment: one byte past an int's address is a multiple of 1 but
    // not of 2.
    EXPECT_TRUE(bIsValidPointer(reinterpret_cast<char*>(&word) + 1, 1));
    EXPECT_FALSE(bIsValidPointer(reinterpret_cast<char*>(&word) + 1, 2));
    EXPECT_FALSE(bIsValidPointer(&word, 0));
}

namespace {
std::string sReported;
// Appends, so the text of several reports can be searched together.
void Capture(const char* text) { sReported += text; }
} // namespace

TEST(BaseMutex, IsRecursiveAndRefusesAnUnlockItDoesNotHold) {
    THREAD_init();
    EXPECT_TRUE(bIsMainThread());
    PlatformReportSink old = PlatformSetReportSink(Capture);
    sReported.clear();
    bMutex m;
    m.Create();
    m.Lock();
    m.Lock();
    // Two locks by one thread need two unlocks, and neither may be reported.
    m.Unlock();
    m.Unlock();
    EXPECT_TRUE(sReported.empty());
    m.Unlock(); // not locked
    EXPECT_NE(sReported.find("not locked"), std::string::npos);

    m.Lock();
    struct Ctx {
        bMutex* mMutex;
        // -1 is neither answer of bIsMainThread, so a thread that never ran cannot pass for a 0.
        std::atomic<int> mMain{-1};
    } ctx{&m};
    THREAD t;
    static unsigned char stack[4096];
    ASSERT_EQ(THREAD_create(&t, [](void* p) -> int {
        auto* c = static_cast<Ctx*>(p);
        c->mMain = bIsMainThread();
        // This unlock must be refused with a report and leave the main thread's lock in place.
        c->mMutex->Unlock(); // held by the main thread
        return 0;
    }, &ctx, stack, sizeof(stack), 0), 1);
    while (!THREAD_testexit(&t)) OSYieldThread();
    EXPECT_EQ(ctx.mMain.load(), 0);
    EXPECT_NE(sReported.find("held by another thread"), std::string::npos);
    m.Unlock(); // still the main thread's, so this one is allowed
    PlatformSetReportSink(old);
}

namespace {
std::string sAsserted;
void RecordAssert(const char* fmt, ...) {
    char text[2048];
    va_list args;
    // The buffer is larger than AssertMessage's own, so the cut measured below comes from
    // AssertMessage and not from this recorder.
    va_start(args, fmt);
    vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    sAsserted = text;
}
} // namespace

TEST(BaseAssert, HookReceivesTheFormattedMessageCut) {
    UFoundation_AssertMessage = nullptr;
    AssertMessage("dropped %d", 1); // no hook: nothing happens
    UFoundation_AssertMessage = RecordAssert;
    AssertMessage("pool %s at %d%%", "Main", 90);
    EXPECT_EQ(sAsserted, "pool Main at 90%");
    std::string longText(1500, 'q');
    AssertMessage("%s", longText.c_str());
    // 1,500 characters meet a buffer of 1,024, which keeps one byte for the terminator.
    EXPECT_EQ(sAsserted.size(), 1023u);
    UFoundation_AssertMessage = nullptr;
}

TEST(BaseCodeRanges, ReclaimOnlyEmptiesTheList) {
    InstructionRange a, b;
    // The real list is set aside, so that a and b, which live on this stack, do not stay linked
    // into it after the test.
    InstructionRange* saved = gGlobalConstructors;
    gGlobalConstructors = nullptr;
    void* here = bGetInstructionPtr();
    void* there = bGetInstructionPtr();
    EXPECT_NE(here, nullptr);
    EXPECT_NE(here, there); // two call sites, two return addresses
    bAddInstructionRange(&a, here, there);
    bAddInstructionRange(&b, here, there);
    // Ranges are pushed at the front, so the last one added comes first.
    EXPECT_EQ(gGlobalConstructors, &b);
    EXPECT_EQ(b.mNext, &a);
    ReclaimCodeSpaceForFastMem(gGlobalConstructors, 32);
    EXPECT_EQ(gGlobalConstructors, nullptr);
    gGlobalConstructors = saved;
}
