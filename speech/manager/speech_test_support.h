// A speech rig for tests: the Csis system of one speech function, its event
// database and a bank written by the tools, a stand-in game speech module
// that hands them to the manager, and the event's speech collection. Images
// and the library's memory lie in static storage (below 4 GB, as the Csis
// client lists need).
#pragma once
#include "speech/manager/speech_manager.h"

#include "foundation/memory/allocator.h"
#include "sndlib/csis/csis.h"
#include "tools/snd/csis_system_writer.h"
#include "tools/attrib/speech_attrib_writer.h"
#include "tools/speech/speech_writers.h"

#include <cstring>

namespace speechtest {

inline constexpr s16 kSystemId = 21;
inline constexpr s16 kFunctionId = 3;
inline constexpr u16 kBankId = 1;

// The library's memory (through Csis) over a static arena.
class ArenaCore : public Uq::Allocator::ICoreAllocator {
public:
    void* Alloc(unsigned long size, const char*, unsigned) override {
        if (mUsed + size > sizeof mArena) return nullptr;
        void* p = mArena + mUsed;
        mUsed += (size + 15) & ~15ul;
        return p;
    }
    void* Alloc(unsigned long size, const char* n, unsigned f, unsigned, unsigned) override { return Alloc(size, n, f); }
    void Free(void*, unsigned long) override {}
    alignas(16) u8 mArena[1 << 16];
    unsigned long mUsed = 0;
};

// The game speech module's stand-in: its database and one bank of three samples.
class RigModule : public Speech::Module {
public:
    bool IsDataLoaded() const override { return true; }
    int GetNumBanks() const override { return 1; }
    char* GetEventDat(unsigned* size) override {
        *size = mDbSize;
        return reinterpret_cast<char*>(mDb);
    }
    void LoadBanks() override { mBankAdded = SPCH_AddBank(reinterpret_cast<char*>(mBank), mBankSize); }

    alignas(16) static inline u8 mDb[4096];
    alignas(16) static inline u8 mBank[1024];
    static inline unsigned mDbSize = 0, mBankSize = 0;
    int mBankAdded = -1; // the bank handle
};

inline RigModule* gRigModule = nullptr;
alignas(8) inline u8 gSystem[512];

// Writes the images and the Csis system; subscribes the system (Csis made
// here when nobody has yet).
inline void PrepareSpeech(const char* eventName, u8 phrases = 2) {
    static ArenaCore core;
    if (!Csis::System::IsInited()) {
        core.mUsed = 0;
        Csis::System::SetAllocator(&core);
        Csis::System::Init();
    }
    kltools::CsisSystemSpec s;
    s.mSystemId = kSystemId;
    s.mFunctions = {{eventName, kFunctionId, 0}};
    const std::vector<u8> block = kltools::WriteCsisSystem(s);
    std::memcpy(gSystem, block.data(), block.size());
    Csis::System::Lock();
    Csis::System::Subscribe(gSystem);
    Csis::System::Unlock();

    kltools::SpeechBankDesc bank;
    bank.mBankId = kBankId;
    bank.mParmCount = 1;
    bank.mDataLength = 3;
    for (u16 i = 0; i < 3; ++i) bank.mSamples.push_back({i, {u8(i)}});
    const std::vector<u8> b = kltools::WriteSpeechBank(bank);
    std::memcpy(RigModule::mBank, b.data(), b.size());
    RigModule::mBankSize = unsigned(b.size());

    kltools::SpeechEventDbDesc db;
    db.mDatId = 1;
    db.mSubscriptions = true;
    kltools::SpeechEventDesc e;
    e.mId = 0;
    e.mPriority = 1;
    e.mParmCount = 2;
    e.mFunctionName = eventName;
    e.mClassId = kSystemId;
    e.mFunctionId = kFunctionId;
    kltools::SpeechSentenceDesc sentence;
    for (u8 p = 0; p < phrases; ++p) sentence.mPhrases.push_back({kBankId, 0, SpchFormat::kBankById, {}});
    e.mSentences = {sentence};
    db.mEvents = {e};
    const std::vector<u8> d = kltools::WriteSpeechEventDb(db);
    std::memcpy(RigModule::mDb, d.data(), d.size());
    RigModule::mDbSize = unsigned(d.size());

    Speech::gManagerCalls.mCreateGameSpeech = []() -> Speech::Module* { return gRigModule = new RigModule; };
}

inline void UnsubscribeSpeech() {
    Csis::System::Lock();
    Csis::System::Unsubscribe(gSystem);
    Csis::System::Unlock();
}

} // namespace speechtest
