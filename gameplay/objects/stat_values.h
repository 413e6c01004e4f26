// Player statistics: a GStats request sets values and asks for values back
// and tells its listener when each half and then the whole request are done.
// No remote store is reached here: a set goes at once into the local table of
// 44 values saved with the profile, and the get half completes with nothing.
#pragma once
#include "platform/os_types.h"
#include "save/memcard_savable.h"
#include "sim/iface/stats_listener.h"

#include <utility>
#include <vector>

namespace StatVars {
// A stat's index into the local table; the callers give each its meaning.
enum LocalVariableKeys : int {
    kNumLocalVariables = 44, // keys 0..43
};
} // namespace StatVars

// A remote value retrieval; nothing in this system makes one.
class RVarRetriever {
public:
    virtual ~RVarRetriever() = default;
};

class IRVarRetrieverListener {
public:
    virtual void OnRetrieveSuccess(RVarRetriever* retriever) = 0;
    virtual void OnRetrieveFail(RVarRetriever* retriever) = 0;

protected:
    ~IRVarRetrieverListener() = default;
};

class GStats::GStatsImpl final : public IRVarRetrieverListener {
public:
    // How a new value combines with the stored one; other values change nothing.
    enum StatOp : int {
        Set = 0, // replaced
        Max = 1, // replaced only by a greater value
        Min = 2, // replaced only by a smaller value
        Add = 3, // the new value added
    };

    // The local table (key order, 0.0 by default) as the profile saves it:
    // an int chunk holding 44, then the 44 values as float chunks.
    class SavableStats : public Uq::Memcard::IMemcardSavable {
    public:
        static float mStats[StatVars::kNumLocalVariables]; // shared by the whole program
        static constexpr const char kName[] = "GStatsImpl::SavableStats";

        SavableStats() : IMemcardSavable(kName, 0) {}
        void SaveData(int fileType) override;
        // Not exactly 44 values, or a value that cannot be read: false, and
        // the table keeps what it had.
        bool LoadData(int fileType) override;
        void DefaultData(int fileType) override;
    };
    static SavableStats mSavableStats; // registered with the profile at program start

    GStatsImpl(GStatsListener* listener, unsigned long getCapacity, unsigned long setCapacity);

    void AddRef() { ++mRefCount; }
    // Destroys the request when the count falls below 1.
    void Release();

    // Negative keys are ignored.
    void UpdateStat(int key, float value, StatOp op);
    // Combines the value into the key's entry; keys outside 0..43 are ignored.
    static void UpdateStatValue(StatVars::LocalVariableKeys key, float value, StatOp op);

    void Execute();
    void OnRetrieveSuccess(RVarRetriever* retriever) override;
    void OnRetrieveFail(RVarRetriever* retriever) override { OnRetrieveComplete(retriever); }
    // Deletes the retriever, then completes the get half.
    void OnRetrieveComplete(RVarRetriever* retriever);
    void GetComplete();
    void SetComplete();
    // Only with both halves done: the flags cleared, OnAllComplete, and the
    // request's own reference dropped.
    void CheckComplete();

    unsigned GetRefCount() const { return mRefCount; }
    // The retrieved values by key, while OnGetComplete runs.
    const std::vector<std::pair<int, float>>& GetRetrievedValues() const { return mRetrieved; }

private:
    GStatsListener* mListener; // never null; not owned
    u32 mRefCount = 1;
    u8 mSetDone = 0;
    u8 mGetDone = 0;
    std::vector<std::pair<int, float>> mRetrieved;
    std::vector<std::pair<int, float>> mToSet;
    std::vector<int> mToFetch;
};
