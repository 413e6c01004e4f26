// The stat request's completion chain and the local table of 44 values with
// its saved record.
#include "gameplay/objects/stat_values.h"

#include <algorithm>
#include <new>

float GStats::GStatsImpl::SavableStats::mStats[StatVars::kNumLocalVariables] = {};
GStats::GStatsImpl::SavableStats GStats::GStatsImpl::mSavableStats;

namespace {
GStatsListener& DefaultListener() {
    static GStatsListener listener;
    return listener;
}
} // namespace

// ---- The handle ------------------------------------------------------------------------

GStats::GStats(GStatsListener* listener, unsigned long getCapacity, unsigned long setCapacity)
    : mImpl(new (std::nothrow) GStatsImpl(listener, getCapacity, setCapacity)) {}

GStats::~GStats() {
    if (mImpl) mImpl->Release();
}

void GStats::SetStat(int key, float value) {
    if (mImpl) mImpl->UpdateStat(key, value, GStatsImpl::Set);
}

void GStats::Execute() {
    if (mImpl) mImpl->Execute();
}

// ---- The request -----------------------------------------------------------------------

GStats::GStatsImpl::GStatsImpl(GStatsListener* listener, unsigned long getCapacity, unsigned long setCapacity)
    : mListener(listener ? listener : &DefaultListener()) {
    if (getCapacity) mRetrieved.reserve(getCapacity);
    if (setCapacity) mToSet.reserve(setCapacity);
}

void GStats::GStatsImpl::Release() {
    if (--mRefCount < 1) delete this;
}

void GStats::GStatsImpl::UpdateStat(int key, float value, StatOp op) {
    if (key < 0) return;
    UpdateStatValue(StatVars::LocalVariableKeys(key), value, op);
}

void GStats::GStatsImpl::UpdateStatValue(StatVars::LocalVariableKeys key, float value, StatOp op) {
    // The key type's range is the table's: a key past it would write beyond the table.
    if (key < 0 || key >= StatVars::kNumLocalVariables) return;
    float& stored = SavableStats::mStats[key];
    switch (op) {
    case Set: stored = value; break;
    case Max:
        if (value > stored) stored = value;
        break;
    case Min:
        if (value < stored) stored = value;
        break;
    case Add: stored += value; break;
    default: break;
    }
}

void GStats::GStatsImpl::Execute() {
    AddRef(); // held until the request completes
    if (!mToSet.empty()) SetComplete();
    else mSetDone = 1;
    // No remote fetch is started: the keys to fetch are not acted on.
    if (!mRetrieved.empty()) GetComplete();
    else mGetDone = 1;
    CheckComplete();
}

void GStats::GStatsImpl::SetComplete() {
    mListener->OnSetComplete(this);
    mToSet.clear();
    mSetDone = 1;
    CheckComplete();
}

void GStats::GStatsImpl::OnRetrieveSuccess(RVarRetriever* retriever) {
    for (int key : mToFetch) mRetrieved.emplace_back(key, 0.0f);
    OnRetrieveComplete(retriever);
}

void GStats::GStatsImpl::OnRetrieveComplete(RVarRetriever* retriever) {
    delete retriever;
    GetComplete();
}

void GStats::GStatsImpl::GetComplete() {
    std::sort(mRetrieved.begin(), mRetrieved.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    mListener->OnGetComplete(this);
    mRetrieved.clear();
    mToFetch.clear();
    mGetDone = 1;
    CheckComplete();
}

void GStats::GStatsImpl::CheckComplete() {
    if (!mSetDone || !mGetDone) return;
    mSetDone = mGetDone = 0;
    mListener->OnAllComplete(this);
    Release();
}

// ---- The saved table -------------------------------------------------------------------

void GStats::GStatsImpl::SavableStats::SaveData(int) {
    WriteIntToChunk(StatVars::kNumLocalVariables, 0);
    for (float v : mStats) WriteFloatToChunk(v, 0);
}

bool GStats::GStatsImpl::SavableStats::LoadData(int) {
    const bool abortedBefore = sAbortLoad;
    sAbortLoad = false;
    // Each value must have a chunk of its own: at a record's last chunk the
    // cursor stays put, and a cut record would give its last value again.
    bool ok = ReadInt(false) == StatVars::kNumLocalVariables && !sAbortLoad && GetNextChunk();
    // Read whole before anything is kept: a refused record leaves the table as it was.
    float values[StatVars::kNumLocalVariables];
    for (int i = 0; ok && i < StatVars::kNumLocalVariables; ++i) {
        values[i] = ReadFloat(false);
        ok = !sAbortLoad && (i + 1 == StatVars::kNumLocalVariables || GetNextChunk());
    }
    sAbortLoad = abortedBefore || !ok;
    if (!ok) return false;
    std::copy(values, values + StatVars::kNumLocalVariables, mStats);
    return true;
}

void GStats::GStatsImpl::SavableStats::DefaultData(int) { std::fill(mStats, mStats + StatVars::kNumLocalVariables, 0.0f); }
