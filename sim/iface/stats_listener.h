// A statistics request and what its listener hears of it: the set half, the
// get half and then the whole request done. Gameplay makes and runs the
// requests; the front end's post-race flows are listeners of their own, so
// the handle and the listener are known on both sides.
#pragma once

class GStatsListener;

class GStats {
public:
    class GStatsImpl;

    // A null listener selects the shared one that does nothing; non-zero
    // capacities reserve that many retrieved values and values to set.
    GStats(GStatsListener* listener, unsigned long getCapacity, unsigned long setCapacity);
    // Drops the handle's reference: a request still running keeps its own.
    ~GStats();
    GStats(const GStats&) = delete;
    GStats& operator=(const GStats&) = delete;

    void SetStat(int key, float value);
    // Completes within the call: exactly one OnAllComplete.
    void Execute();
    GStatsImpl* GetImpl() const { return mImpl; } // null when it could not be made

private:
    GStatsImpl* mImpl;
};

// Every call does nothing unless a listener wants to hear it.
class GStatsListener {
public:
    virtual ~GStatsListener() = default;
    virtual void OnSetComplete(const GStats::GStatsImpl*) {}
    virtual void OnGetComplete(const GStats::GStatsImpl*) {}
    virtual void OnAllComplete(const GStats::GStatsImpl*) {}
};
