// Scripted runs of the back end's certification tasks for tests: passes run
// singly on a 20 ms frame clock, every posted message collected and answered
// from a script (user messages, or the upper layer's writes and reads), and
// the sequence checked against a table of expected messages, texts, buttons,
// results and statuses.
#pragma once
#include "save/memcard/locale_file.h"
#include "save/memcard/rev/rev_interface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace TovimcTest {

using namespace Tovimc;

constexpr int kFrameMs = 20;
constexpr s32 kAny = -99;
// Script actions beside the user messages.
constexpr int kNoReply = 0, kWriteAll = 100, kReadAll = 101;

struct Row {
    u32 mId;
    int mText = 0;                  // message 27's text id
    std::vector<int> mOptions = {}; // its buttons' text ids
    s32 mResult = kAny;
    s32 mStatus = kAny;
    int mReply = kNoReply; // what the script answers to it
    const char16_t* mShown = nullptr; // the exact text, where it matters
};

struct Seen {
    REVMessage mMsg;
    std::u16string mText;
    std::vector<std::u16string> mButtons;
    std::string mName;
    int mAtMs = 0;
};

inline Uq::Core::Locale* sLocale = nullptr; // the texts the script expects
inline const char16_t* Lookup(int id) { return sLocale ? sLocale->GetString(id) : nullptr; }

inline std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// A file as the driver stores it: its header, the content, whole sectors.
inline std::vector<u8> StoredFile(const std::vector<u8>& content) {
    const u32 n = u32(content.size());
    std::vector<u8> bytes((n + 8 + 16383) / 16384 * 16384, 0);
    const u32 total = n + 8;
    for (int i = 0; i < 4; ++i) bytes[i] = u8(total >> (24 - 8 * i)), bytes[4 + i] = u8(n >> (24 - 8 * i));
    std::copy(content.begin(), content.end(), bytes.begin() + 8);
    return bytes;
}

struct TrcScript {
    REVInterface* mBack = nullptr;
    const std::vector<u8>* mWrites = nullptr; // what the writes write
    std::vector<u8> mRead;                  // what the reads read
    int mClockMs = 0;
    bool mThreaded = false; // the back end's own thread runs the passes

    // Runs passes until a task's end message (ids 1 to 8) is collected,
    // answering each message as the script says.
    std::vector<Seen> Play(const std::vector<Row>& script) {
        std::vector<Seen> seen;
        OpenFileDescriptor handle = nullptr;
        for (int pass = 0; pass < 5000; ++pass) {
            if (mThreaded) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            else mBack->ThreadPass();
            mClockMs += kFrameMs;
            const REVMessage* m = mBack->GetMessage(kFrameMs);
            if (m == nullptr) continue;
            Seen s;
            s.mMsg = *m;
            if (m->mText) s.mText = m->mText;
            for (u32 i = 0; i < m->mOptionCount; ++i) s.mButtons.push_back(m->mOptions[i] ? m->mOptions[i] : u"");
            if (m->mName) s.mName = m->mName;
            s.mAtMs = mClockMs;
            if (m->mId == kMsgOpen) handle = m->mHandle;
            const size_t at = seen.size();
            seen.push_back(s);
            const int reply = at < script.size() ? script[at].mReply : kNoReply;
            if (reply == kWriteAll) {
                mBack->Write(handle, mWrites->data(), u32(mWrites->size()));
            } else if (reply == kReadAll) {
                mRead.assign(mWrites->size(), 0);
                mBack->Read(handle, mRead.data(), u32(mRead.size()));
            } else if (reply != kNoReply) {
                mBack->SendMessage(UserMessage(reply), 0);
            }
            if (m->mId >= kMsgStartGame && m->mId <= kMsgListDone) break;
        }
        return seen;
    }
    // The run against its table: every message in order, and nothing more.
    void Expect(const std::vector<Row>& table, const std::vector<Seen>& seen) {
        for (size_t i = 0; i < table.size() || i < seen.size(); ++i) {
            ASSERT_LT(i, seen.size()) << "missing row " << i << ": message " << table[i].mId;
            ASSERT_LT(i, table.size()) << "one message more: " << seen[i].mMsg.mId << " text "
                                       << seen[i].mMsg.mTextId;
            const Row& r = table[i];
            const Seen& s = seen[i];
            SCOPED_TRACE("row " + std::to_string(i));
            EXPECT_EQ(s.mMsg.mId, r.mId);
            if (r.mId == kMsgGuidelines) {
                EXPECT_EQ(int(s.mMsg.mTextId), r.mText);
                EXPECT_FALSE(s.mText.empty()) << "every text resolves in the locale file";
                std::vector<int> ids;
                for (u32 k = 0; k < s.mMsg.mOptionCount; ++k) ids.push_back(int(s.mMsg.mOptionIds[k]));
                EXPECT_EQ(ids, r.mOptions);
                for (size_t k = 0; k < ids.size(); ++k)
                    EXPECT_EQ(s.mButtons[k], std::u16string(sLocale->GetString(ids[k])));
            }
            if (r.mShown) {
                EXPECT_EQ(Narrow(s.mText), Narrow(r.mShown));
            }
            if (r.mResult != kAny) {
                EXPECT_EQ(s32(s.mMsg.mResult), r.mResult);
            }
            if (r.mStatus != kAny) {
                EXPECT_EQ(s32(s.mMsg.mStatus), r.mStatus);
            }
        }
    }
    void RunAndExpect(const std::vector<Row>& table) { Expect(table, Play(table)); }
};

} // namespace TovimcTest
