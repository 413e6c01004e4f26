// Tag streams, timbre decoding, the bank check, the bank table, playing a
// patch and loading a bank from a file through four buffers.
#include "foundation/syslib/file_system_test_support.h"
#include "sndlib/bank/snd_bank.h"
#include "sndlib/platform/snd_platform.h"
#include "sndlib/system/snd_mem.h"
#include "sndlib/system/snd_system.h"
#include "sndlib/voice/chanpub.h"
#include "sndlib/voice/snd_voice.h"
#include "tools/snd/sound_bank_writer.h"

#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace kltools;

namespace {

// Library heap, lent again by each StartLibrary; it has static storage because SetHeap is given
// its address, not a copy.
alignas(64) u8 sHeap[256 * 1024];

// Both resets run first so voices, banks and clients of an earlier test don't carry over, and
// voices and heap are set before Init. An ASSERT inside a helper only returns from the helper, so
// a failed Init is recorded but the calling SetUp goes on.
void StartLibrary() {
    SNDSYSI_resetfortests();
    SNDBANKI_resetfortests();
    Snd::System::SetVoices(Snd::kDeviceSoftware, 8);
    Snd::System::SetVoices(Snd::kDeviceHardware, 8);
    Snd::Memory::SetHeap(Snd::kDeviceSoftware, sHeap, sizeof(sHeap));
    ASSERT_EQ(Snd::System::Init(0), 0);
}

// A bank copied to the end of its own allocation, so any read past it trips the sanitizer.
struct Placed {
    // Empty input still gets one byte to point at, and skips the copy because data() may be null
    // then; the cut of length 0 further down takes this path.
    explicit Placed(const std::vector<uint8_t>& bytes) : mBlock(new u8[bytes.size() ? bytes.size() : 1]) {
        if (!bytes.empty()) std::memcpy(mBlock.get(), bytes.data(), bytes.size());
    }
    // The pointer is borrowed. Patch offsets for software voices are built on this very address,
    // so the Placed must outlive its use.
    BANKVER5* Bank() { return reinterpret_cast<BANKVER5*>(mBlock.get()); }
    std::unique_ptr<u8[]> mBlock;
};

// Builds one timbre of 16-bit samples, two bytes each: a count of 16 stores 32 bytes of 0x11.
// Tests choose the key range to steer which timbres a key starts.
SoundTimbreSpec Pcm(int count, int keyLow, int keyHigh) {
    SoundTimbreSpec t;
    t.mSampleCount = count;
    t.mSampleData.assign(static_cast<size_t>(count) * 2, 0x11);
    t.mKeyLow = static_cast<uint8_t>(keyLow);
    t.mKeyHigh = static_cast<uint8_t>(keyHigh);
    return t;
}

// Stands in for the voice part: each start takes the next free voice.
std::vector<int> sStarted;
// Number of starts, counted since SetUp, after which the fake refuses. The default of 100 is far
// above what these tests start.
int sFailAfter = 100;
// Claims the first free voice and returns its handle, or -9 when the limit is reached or every
// voice is taken. It leaves the group key and leader alone, so whatever the tests find there was
// set by the play call.
int FakePlayTimbre(int bank, int patch, const BANKVER5*, const SNDPLAYOPTS*, int, int, int, SNDIPATCHHEADER*) {
    // sStarted doesn't shrink when a voice stops, so this limits starts ever made, not voices
    // sounding.
    if (static_cast<int>(sStarted.size()) >= sFailAfter) return -9;
    for (int i = 0; i < sndgs.mNumVoices; ++i) {
        CHANPUB& v = sndgs.mVoices[i];
        if (v.mState != kVoiceFree) continue;
        // Wipes what an earlier sound left in the voice, such as its group key, which the tests
        // read afterwards.
        v = CHANPUB{};
        v.mState = kVoicePlaying;
        // The low byte is the voice index: voice 3 gives 259, and 259 & 0xFF is 3 again. The play
        // test finds its voices that way.
        v.mHandle = 256 + i;
        v.mBank = static_cast<s16>(bank);
        v.mPatch = static_cast<s16>(patch);
        v.mChannels = 1;
        v.mMaster = -1; // a group master, as the voice part leaves it
        v.mVoices[0] = static_cast<s16>(i);
        sStarted.push_back(v.mHandle);
        return v.mHandle;
    }
    return -9;
}

} // namespace

TEST(SndTags, StreamBytesMarkersLengthsAndSignedValues) {
    // Filler yields no tag, and the marker and next-timbre bytes have no length byte. The others
    // are tag, length, big-endian signed data: 0x90 gives -112, FF FE gives -2 and 80 00 00 gives
    // -8388608.
    std::vector<uint8_t> s = {kTagFiller, 14, 1, 0x90, kTagMarker, 16, 2, 0xFF, 0xFE, 17, 3, 0x80, 0, 0, kTagNextTimbre};
    std::vector<uint8_t> big(300, 7);
    AppendTag(s, 20, big); // 300 bytes: a 255 length byte and 4 more
    AppendTag(s, 21, {1, 2}, true);
    s.push_back(kTagEnd);
    s.push_back(99); // after the end: never read
    struct {
        int mTag, mValue;
        u32 mLength;
    } expect[] = {{14, -112, 1}, {kTagMarker, -112, 0}, {16, -2, 2}, {17, -8388608, 3}, {kTagNextTimbre, -8388608, 0},
                  {20, -8388608, 300}, {21, 0x0102, 2}};
    // One cursor serves the whole stream, and its value carries over from tag to tag, which the
    // repeated -112 and -8388608 above check.
    SNDTAGINFO t{};
    t.mPos = s.data();
    t.mEnd = s.data() + s.size();
    for (const auto& e : expect) {
        // Fatal on purpose: after one failed read the cursor no longer lines up with the remaining
        // rows.
        ASSERT_EQ(SNDI_gettag(&t), 1);
        EXPECT_EQ(t.mTag, e.mTag);
        EXPECT_EQ(t.mLength, e.mLength) << e.mTag;
        EXPECT_EQ(t.mValue, e.mValue) << e.mTag << ": markers and longer data leave the value as it was";
    }
    // The end tag gives 0, distinct from 1 for a tag and -1 for a cut stream, even though one more
    // byte lies inside the range.
    EXPECT_EQ(SNDI_gettag(&t), 0);

    // Each stream promises more than it holds: 255 needs four length bytes but two follow, and a
    // length of 3 has two data bytes. The last claims 0xFFFFFFF0 bytes with one left, a number
    // that turns negative in a signed int.
    struct {
        const char* mWhat;
        std::vector<uint8_t> mBytes;
    } cut[] = {{"no length byte", {14}}, {"long length cut", {14, 255, 0, 0}}, {"data cut", {14, 3, 1, 2}},
               {"huge long length", {14, 255, 0xFF, 0xFF, 0xFF, 0xF0, 1}}};
    for (const auto& c : cut) {
        SNDTAGINFO u{};
        u.mPos = c.mBytes.data();
        u.mEnd = c.mBytes.data() + c.mBytes.size();
        EXPECT_EQ(SNDI_gettag(&u), -1) << c.mWhat;
        EXPECT_NE(u.mFault, nullptr) << c.mWhat;
    }
}

// Checks the bank first and then decodes it patch by patch: SNDBANKI_patchcursor places a cursor
// on a patch, and each SNDI_parsetimbre call takes one timbre from it, returning 1 while another
// follows and 0 after the last.
TEST(SndBank, WrittenBankDecodesIntoItsTimbresAndPassesTheCheck) {
    std::vector<uint8_t> bytes = BuildSampleSoundBank();
    Placed p(bytes);
    SNDBANKFAULT fault;
    ASSERT_TRUE(SNDBANK_check(p.Bank(), static_cast<u32>(bytes.size()), &fault)) << fault.mText << " @" << fault.mOffset;
    EXPECT_EQ(BankPatchCount(p.Bank()), 4);
    // Header and appended data together make up the whole file, with no bytes left over.
    EXPECT_EQ(BankHeaderSize(p.Bank()) + BankAppendedSize(p.Bank()), bytes.size());

    SNDTAGINFO cursor;
    SNDIPATCHHEADER h;
    ASSERT_TRUE(SNDBANKI_patchcursor(p.Bank(), 0, &cursor));
    EXPECT_EQ(SNDI_parsetimbre(&cursor, &h), 0);
    EXPECT_EQ(h.mCodec, kCodecDspAdpcm);
    EXPECT_EQ(h.mSampleCount, kEngineToneSamples);
    EXPECT_EQ(h.mLoopStart, 0);
    // The loop end is inclusive, so a loop over the whole sample ends at count - 1.
    EXPECT_EQ(h.mLoopEnd, kEngineToneSamples - 1);
    // One cycle takes 32000 / 100 = 320 samples; a loop of whole cycles joins its end to its start
    // without a step.
    EXPECT_EQ(kEngineToneSamples % 320, 0) << "whole 100 Hz cycles at 32,000 Hz";
    EXPECT_EQ(h.mSampleRate, 32000);
    EXPECT_NE(h.mAdpcmCoefs[0], nullptr);
    EXPECT_EQ(h.mEnvSegments, 1);
    EXPECT_EQ(BankBe(h.mEnvelope, 4), 0xFFFFFFFFu) << "the built-in envelope holds for ever";
    // Channel offsets count from the start of the bank, so sample data can't begin before the
    // header ends.
    EXPECT_GE(static_cast<u32>(h.mChannelOffset[0]), BankHeaderSize(p.Bank()));

    ASSERT_TRUE(SNDBANKI_patchcursor(p.Bank(), 1, &cursor));
    EXPECT_EQ(SNDI_parsetimbre(&cursor, &h), 0);
    EXPECT_EQ(h.mCodec, kCodecPcm16);
    EXPECT_EQ(h.mSampleCount, kBeepSamples);
    ASSERT_EQ(h.mEnvSegments, 3);
    EXPECT_EQ(SNDI_getb(h.mEnvelope + 8, 4), 20) << "the envelope's self-relative pointer reaches its segments";
    EXPECT_EQ(SNDI_getb(h.mEnvelope + 20, 4), 0);
    const u8* pcm = reinterpret_cast<const u8*>(p.Bank()) + h.mChannelOffset[0];
    // At 32,000 Hz a 1 kHz cycle is 32 samples, so its peak is at sample 8, which is byte 16.
    EXPECT_EQ(SNDI_getb(pcm + 2 * 8, 2), 12000) << "the 1 kHz beep peaks a quarter cycle in";

    // The two-timbre patch: two headers with their own key ranges; the cursor ends after the second.
    ASSERT_TRUE(SNDBANKI_patchcursor(p.Bank(), 2, &cursor));
    // The 1 says a second timbre follows, and the cursor already stands on it for the next call.
    // The two ranges meet at 71 and 72, leaving no key between them uncovered.
    EXPECT_EQ(SNDI_parsetimbre(&cursor, &h), 1);
    EXPECT_EQ(h.mKeyHigh, 71);
    EXPECT_EQ(SNDI_parsetimbre(&cursor, &h), 0);
    EXPECT_EQ(h.mKeyLow, 72);
    EXPECT_EQ(h.mCodec, kCodecPcm16);
}

// Each case spoils one thing in an otherwise good one-patch bank, so the fault text can be tied to
// a single check.
TEST(SndBank, CorruptBanksAreRefusedWithTheFaultAndItsOffset) {
    const std::vector<uint8_t> good = WriteSoundBank({{{Pcm(16, 0, 127)}}});
    // A patch offset counts from its own table entry. The first entry is at byte 20, so a stored
    // value of 12 would put the patch at 32.
    auto patchAt = [&](const std::vector<uint8_t>& b) { return 20 + static_cast<size_t>(BankBe(b.data() + 20, 4)); };
    auto withTag = [&](uint8_t tag, int64_t value, int width) {
        SoundTimbreSpec t = Pcm(16, 0, 127);
        std::vector<uint8_t> raw;
        AppendValueTag(raw, tag, value, width);
        // AppendValueTag writes tag, length byte and value, while an extra tag wants only tag and
        // data. The first two bytes are therefore split off: a value of width 4 makes six bytes,
        // of which the last four are kept.
        t.mExtraTags.push_back({raw[0], std::vector<uint8_t>(raw.begin() + 2, raw.end())});
        return WriteSoundBank({{{t}}});
    };
    struct Case {
        const char* mWhat;
        std::vector<uint8_t> mBytes;
        const char* mFault;
    };
    std::vector<Case> cases;
    cases.push_back({"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 10), "shorter than its header"});
    {
        auto b = good;
        // Claims 65,536 appended bytes where the sample data is 32.
        BankPutBe(b.data() + 12, 0x10000, 4);
        cases.push_back({"appended size beyond the file", b, "exceeds the"});
    }
    {
        auto b = good;
        // The patch count sits at byte 6; 0x4000 claims 16,384 entries. The load test does the
        // same damage and expects the fault reported at 0x6.
        BankPutBe(b.data() + 6, 0x4000, 2);
        cases.push_back({"patch table beyond the header", b, "patch table"});
    }
    {
        auto b = good;
        // Still positive as a signed number, but adding the entry's position, 20, gives
        // 0x80000004, beyond the signed 32-bit range.
        BankPutBe(b.data() + 20, 0x7FFFFFF0, 4);
        cases.push_back({"patch offset outside", b, "lies outside the bank"});
    }
    {
        auto b = good;
        b[patchAt(b)] = 'X';
        cases.push_back({"patch without PT", b, "does not begin with PT"});
    }
    {
        SoundTimbreSpec t = Pcm(16, 0, 127);
        t.mSampleData.clear(); // 16 samples said, none stored
        cases.push_back({"sample data outside", WriteSoundBank({{{t}}}), "sample data"});
    }
    cases.push_back({"channel count 7", withTag(kTagChannels, 7, 1), "channel count"});
    // Sixteen samples end at index 15, so 16 is the first loop end that must be refused.
    cases.push_back({"loop past the sample", withTag(kTagLoopEnd, 16, 4), "loop"});
    // A negative offset this large points to before the bank begins, so the lower bound is tested
    // too.
    cases.push_back({"envelope outside", withTag(kTagEnvelope, -100000, 4), "envelope"});
    cases.push_back({"volume curve outside", withTag(kTagVolumeCurve, 60, 1), "volume curve"});
    {
        auto b = withTag(kTagKeyLow, 0, 1);
        // The tags begin four bytes into the patch, so at is the first tag and at + 1 its length
        // byte.
        size_t at = patchAt(b) + 4;
        b[at + 1] = 255; // the first tag's length becomes a long one running past the bank
        cases.push_back({"tag running past the end", b, "past the end"});
    }
    for (const Case& c : cases) {
        // A fresh allocation of exactly this case's size, so that a check reading too far is
        // caught and not merely wrong.
        Placed p(c.mBytes);
        SNDBANKFAULT fault{};
        EXPECT_FALSE(SNDBANK_check(p.Bank(), static_cast<u32>(c.mBytes.size()), &fault)) << c.mWhat;
        EXPECT_NE(std::string(fault.mText).find(c.mFault), std::string::npos) << c.mWhat << ": " << fault.mText;
        EXPECT_LE(fault.mOffset, c.mBytes.size()) << c.mWhat;
    }
    // Every cut of a real bank is refused without reading past it.
    std::vector<uint8_t> bank = BuildSampleSoundBank();
    // Tries every length up to 400 and then strides of 997: 1397, 2394 and so on. The odd stride
    // varies the alignment of the cuts, and the loop stops short of the full size, which would be
    // accepted.
    for (size_t n = 0; n < bank.size(); n += (n < 400 ? 1 : 997)) {
        std::vector<uint8_t> cut(bank.begin(), bank.begin() + static_cast<long>(n));
        Placed p(cut);
        // The fault record is optional; null is passed here.
        EXPECT_FALSE(SNDBANK_check(p.Bank(), static_cast<u32>(n), nullptr)) << n;
    }
}

// Runs the bank table against the fake voice part, so tests see which timbres are started without
// any mixing.
class SndBankTable : public ::testing::Test {
protected:
    void SetUp() override {
        StartLibrary();
        sStarted.clear();
        sFailAfter = 100;
        // The hook is global, so TearDown has to clear it or the fake would stay in place for
        // other fixtures. sStarted is emptied beforehand because the fake's limit counts from it.
        SNDBANKI_setplaytimbre(FakePlayTimbre);
    }
    void TearDown() override {
        SNDBANKI_setplaytimbre(nullptr);
        SNDSYSI_resetfortests();
    }
};

TEST_F(SndBankTable, SlotsFillRemoveAndTheLastFreeSlotIsReported) {
    std::vector<uint8_t> bytes = BuildSampleSoundBank();
    Placed p(bytes);
    // Neither a valid slot nor an error, so the checks below prove that the call writes it.
    int handle = 99;
    for (int i = 0; i < 16; ++i) {
        // The handle comes back through the pointer; the return value is 8 for every slot. One
        // bank may fill several slots, as adding it twice is not refused.
        ASSERT_EQ(SNDbankadd(&handle, p.Bank()), 8);
        EXPECT_EQ(handle, i);
    }
    EXPECT_EQ(SNDbankadd(&handle, p.Bank()), -9) << "no slot free";
    // A failed add overwrites the handle too, so the last good one, 15, doesn't linger.
    EXPECT_EQ(handle, -9);
    EXPECT_EQ(SNDBANKI_valid(16), -8);
    EXPECT_EQ(SNDBANKI_valid(-2), -8);
    // Despite the name, this gives the size of the whole bank, header and appended data together.
    EXPECT_EQ(SNDbankheadersize(3), static_cast<int>(bytes.size()));
    // Removing -1 empties every slot at once, whereas -2 above is simply an invalid handle.
    EXPECT_EQ(SNDbankremove(-1), 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(SNDBANKI_valid(i), -8) << i;
    EXPECT_EQ(SNDbankremove(0), -8);
}

TEST_F(SndBankTable, PlayStartsTheTimbresWhoseRangesHoldTheKeyAsOneGroup) {
    // Patch 0 answers keys 0 to 59 only. Patch 1 has two overlapping timbres, so key 60 starts
    // both and key 20 just the first.
    std::vector<uint8_t> bytes = WriteSoundBank({{{Pcm(16, 0, 59)}}, {{Pcm(16, 0, 127), Pcm(16, 40, 127)}}});
    Placed p(bytes);
    int bank;
    ASSERT_EQ(SNDbankadd(&bank, p.Bank()), 8);
    SNDPLAYOPTS o;
    o.mKey = 60;
    EXPECT_EQ(SNDBANK_play(bank, 0, &o), -9) << "the key lies outside the only timbre";
    EXPECT_TRUE(sStarted.empty());
    EXPECT_EQ(SNDBANK_play(bank, 2, &o), -8) << "no such patch";
    EXPECT_EQ(SNDBANK_play(bank + 1, 0, &o), -8) << "no such bank";

    int h = SNDBANK_play(bank, 1, &o);
    ASSERT_EQ(sStarted.size(), 2u);
    // Callers get one handle for the group, that of the timbre started last, and the same voice is
    // marked leader.
    EXPECT_EQ(h, sStarted[1]) << "the last group started";
    const CHANPUB& first = sndgs.mVoices[sStarted[0] & 0xFF];
    const CHANPUB& last = sndgs.mVoices[sStarted[1] & 0xFF];
    EXPECT_NE(first.mGroupKey, 0);
    EXPECT_EQ(first.mGroupKey, last.mGroupKey);
    EXPECT_EQ(last.mLeader, 1);
    EXPECT_EQ(first.mLeader, 0);

    // 20 lies in 0 to 127 but below 40. With a single voice there is nothing to tie together, so
    // the group key stays 0.
    o.mKey = 20; // only the first timbre: a plain sound
    int single = SNDBANK_play(bank, 1, &o);
    EXPECT_EQ(sndgs.mVoices[single & 0xFF].mGroupKey, 0);

    // A timbre that finds no voice stops what the play had started.
    sFailAfter = static_cast<int>(sStarted.size()) + 1;
    o.mKey = 60;
    // Three starts were made before, so the limit is 4: the first timbre still gets a voice, the
    // second gets -9 and the whole play fails.
    EXPECT_EQ(SNDBANK_play(bank, 1, &o), -9);
    // The last recorded start is the first timbre of the failed play, which must have been stopped
    // again.
    EXPECT_EQ(SNDover(sStarted.back()), 1);

    // Removing the bank stops its voices.
    EXPECT_EQ(SNDbankremove(bank), 0);
    EXPECT_EQ(SNDover(h), 1);
}

// Named, not anonymous: the tests' classes derive from the fixture.
namespace snd_bank_test {

// Loads from files served by the base fixture. The file system comes up before the library and
// goes down after it, so no load can outlive the files it reads.
class SndBankLoad : public kltest::FileSystemFixture {
protected:
    void SetUp() override {
        FileSystemFixture::SetUp();
        StartLibrary();
    }
    void TearDown() override {
        SNDSYSI_resetfortests();
        SNDBANKI_resetfortests();
        FileSystemFixture::TearDown();
    }
    // Serves the load as the game does: the main-thread service and the driver's clock.
    int Run() {
        // asyncdone gives 0 while the load runs, 1 on success and a negative error otherwise. The
        // bound turns a stuck load into a failed expectation instead of a hang, since 0 is then
        // returned.
        for (int i = 0; i < 20000 && SNDBANK_asyncdone() == 0; ++i) {
            SNDSYS_service();
            SNDPLATFORM_advanceclock(3 * kSndFrameSamples);
            // Gives other threads a turn between services; skipped once the load has ended.
            if (SNDBANK_asyncdone() == 0) OSYieldThread();
        }
        return SNDBANK_asyncdone();
    }
    // Destination allocator handed to the load. It has no context argument, hence the static
    // buffer, and each call replaces the contents of the one before.
    static void* Alloc(int size) {
        sDest.assign(static_cast<size_t>(size), 0);
        return sDest.data();
    }
    static std::vector<u8> sDest;
};
std::vector<u8> SndBankLoad::sDest;

} // namespace snd_bank_test
using snd_bank_test::SndBankLoad;

TEST_F(SndBankLoad, ABankLoadsThroughFourBuffersAndItsSlotIsBusyUntilThen) {
    std::vector<uint8_t> bank = BuildSampleSoundBank();
    std::string file(100, 'x'); // the bank lies at an offset inside the file
    file.append(bank.begin(), bank.end());
    // Stored with a forward slash but opened with a backslash below, so the load must accept
    // either separator.
    DiscFile("SOUND/INGAME.BNK", file);
    // The smallest work area accepted: the overhead plus four 64-byte buffers. It must stay
    // untouched until the load ends.
    alignas(64) static u8 work[kBankLoadOverhead + 4 * 64];

    EXPECT_EQ(SNDBANK_asyncload("SOUND\\INGAME.BNK", 100, work, sizeof(work) - 1, Alloc), -1) << "one byte short";
    int h = SNDBANK_asyncload("SOUND\\INGAME.BNK", 100, work, sizeof(work), Alloc);
    ASSERT_GE(h, 0);
    // The handle is given out before the bank has arrived, so until then the slot reports -18,
    // busy, instead of 0.
    EXPECT_EQ(SNDBANKI_valid(h), -18);
    static u8 other[4096];
    // Uses its own work area so that the refused call can't disturb the load in progress.
    EXPECT_EQ(SNDBANK_asyncload("SOUND\\INGAME.BNK", 100, other, sizeof(other), Alloc), -18) << "one load at a time";
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(SNDBANKI_valid(h), 0);
    ASSERT_EQ(sDest.size(), bank.size());
    EXPECT_EQ(std::memcmp(sDest.data(), bank.data(), bank.size()), 0);
    // A finished load must have taken its timer and server clients off again.
    EXPECT_EQ(sndgs.mNum100HzClients, 0);
    EXPECT_EQ(sndgs.mNumServerClients, 0);
}

TEST_F(SndBankLoad, MissingShortAndDamagedFilesFailAndFreeTheSlot) {
    std::vector<uint8_t> bank = BuildSampleSoundBank();
    std::vector<uint8_t> damaged = bank;
    BankPutBe(damaged.data() + 6, 0x4000, 2);
    DiscFile("SOUND/SHORT.BNK", std::string(bank.begin(), bank.begin() + 3000));
    DiscFile("SOUND/BAD.BNK", std::string(damaged.begin(), damaged.end()));
    struct {
        const char* mFile;
        int mError;
        const char* mReport;
    } cases[] = {{"SOUND\\NONE.BNK", -19, nullptr},
                 {"SOUND\\SHORT.BNK", -19, "file ends before"},
                 {"SOUND\\BAD.BNK", -19, "SOUND\\BAD.BNK: refused @0x6: patch table"}};
    static u8 work[8192];
    for (const auto& c : cases) {
        // A new capture for each case, so text from an earlier failure can't satisfy this one.
        kltest::ReportCapture report;
        int h = SNDBANK_asyncload(c.mFile, 0, work, sizeof(work), Alloc);
        // Even a missing file yields a handle at first; the failure only shows up through Run.
        ASSERT_GE(h, 0) << c.mFile;
        EXPECT_EQ(Run(), c.mError) << c.mFile;
        // -8 means the slot is free again, not left busy.
        EXPECT_EQ(SNDBANKI_valid(h), -8) << c.mFile;
        if (c.mReport) {
            EXPECT_NE(report.Get().find(c.mReport), std::string::npos) << report.Get();
        }
    }
    auto noMemory = [](int) -> void* { return nullptr; };
    SNDBANK_asyncload("SOUND\\BAD.BNK", 0, work, sizeof(work), noMemory);
    // The file is damaged as well, yet the result is -6 and not -19: the destination is asked for
    // before the contents are judged.
    EXPECT_EQ(Run(), -6);
    // Refused at once, so no load is running and none has to be served.
    EXPECT_EQ(SNDBANK_asyncload("..\\x.bnk", 0, work, sizeof(work), Alloc), -1);
}

TEST_F(SndBankTable, PatchesDecodeIntoSampleFormatAttributesAndDescription) {
    std::vector<uint8_t> bytes = BuildSampleSoundBank();
    Placed p(bytes);
    int bank;
    ASSERT_EQ(SNDbankadd(&bank, p.Bank()), 8);
    SNDSAMPLEFORMAT fmt;
    SNDSAMPLEATTR attr;
    SNDSAMPLEDESC desc;
    ASSERT_EQ(SNDBANK_patchinfo(bank, 1, &fmt, &attr, &desc), 0);
    EXPECT_EQ(fmt.mSampleRate, 32000);
    EXPECT_EQ(fmt.mChannels, 1);
    EXPECT_EQ(fmt.mCodec, kCodecPcm16);
    EXPECT_EQ(desc.mSampleCount, kBeepSamples);
    EXPECT_EQ(attr.mRenderMask, 0x4);
    SNDTAGINFO cursor;
    SNDIPATCHHEADER h;
    SNDBANKI_patchcursor(p.Bank(), 1, &cursor);
    SNDI_parsetimbre(&cursor, &h);
    // The same patch is parsed separately to get the offset from the bank's start; patchinfo adds
    // the bank's address to it.
    EXPECT_EQ(desc.mOffset[0], reinterpret_cast<intptr_t>(p.Bank()) + h.mChannelOffset[0]) << "software voices: absolute";
    ASSERT_EQ(SNDBANK_patchinfo(bank, 0, &fmt, &attr, &desc), 0);
    EXPECT_EQ(fmt.mCodec, kCodecDspAdpcm);
    EXPECT_LT(desc.mOffset[0], static_cast<intptr_t>(bytes.size())) << "hardware voices: from the bank's start";
    ASSERT_EQ(SNDBANK_patchinfo(bank, kGearBlipPatch, &fmt, &attr, &desc), 0);
    EXPECT_EQ(fmt.mCodec, kCodecXaAdpcm) << "the gear blip, for the software device";
    EXPECT_EQ(desc.mSampleCount, kGearBlipSamples);
    // The bank has patches 0 to 3, so 4 is the first index out of range.
    EXPECT_EQ(SNDBANK_patchinfo(bank, 4, &fmt, &attr, &desc), -8);

    // Codec state is copied into the library heap and given back.
    SoundTimbreSpec t = Pcm(4, 0, 127);
    t.mExtraTags.push_back({kTagCodecState[0], {9, 8, 7}});
    std::vector<uint8_t> one = WriteSoundBank({{{t}}});
    Placed q(one);
    const u8* patch = BankPatchEntry(q.Bank(), 0) + BankPatchOffset(q.Bank(), 0);
    // Count of heap blocks before the decode; it must be the same again after SNDI_freeattr.
    int before = SNDMEMI_header()->mCount;
    u8 generic = 9;
    // The size runs from the patch to the end of the bank. generic starts at 9 so that the 0 below
    // proves it was written.
    ASSERT_EQ(SNDI_patchtohdr(q.Bank(), patch, static_cast<u32>(reinterpret_cast<const u8*>(q.Bank()) + one.size() - patch), &fmt, &attr, &desc,
                              &generic),
              0);
    EXPECT_EQ(generic, 0);
    ASSERT_NE(attr.mCodecState[0], nullptr);
    EXPECT_EQ(attr.mCodecStateLength[0], 3);
    EXPECT_EQ(static_cast<u8*>(attr.mCodecState[0])[2], 7);
    SNDI_freeattr(&attr);
    EXPECT_EQ(SNDMEMI_header()->mCount, before);
    EXPECT_EQ(SNDI_patchtohdr(q.Bank(), patch, 7, &fmt, &attr, &desc, &generic), -1) << "tags cut by the size";

    // A generic patch has its tags eight bytes in. It gives neither rate nor codec, so the 48000
    // and XA ADPCM expected below are defaults.
    std::vector<uint8_t> gstr = {'G', 'S', 'T', 'R', 0, 0, 0, 0};
    AppendValueTag(gstr, kTagChannels, 2, 1);
    AppendValueTag(gstr, kTagSampleCount, 1000, 4);
    gstr.push_back(kTagEnd);
    ASSERT_EQ(SNDI_patchtohdr(nullptr, gstr.data(), static_cast<u32>(gstr.size()), &fmt, &attr, &desc, &generic), 0);
    EXPECT_EQ(generic, 1);
    EXPECT_EQ(fmt.mChannels, 2);
    EXPECT_EQ(fmt.mSampleRate, 48000);
    EXPECT_EQ(fmt.mCodec, kCodecXaAdpcm);
    EXPECT_EQ(attr.mRenderMask, 0x4);
    EXPECT_EQ(desc.mSampleCount, 1000);
}
