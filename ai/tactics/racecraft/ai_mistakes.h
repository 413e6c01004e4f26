// Scheduled driving mistakes: a container the AI car owns holds the mistakes
// that fit the race kind; every 5 to 7 s a lottery decides which are allowed
// and each think the allowed one with the best score runs. A collision ends
// the running mistake and holds the lottery again a second later.
#pragma once
#include "ai/ai_strategy.h"
#include "foundation/base/name_hash.h"
#include "foundation/ucom/factory.h"

#include <cstddef>

class AIVehicle;
class AIMistakeSchedule;
class IVehicleAI;

struct AIMistakeParams {
    AIVehicle* mVehicle;
    AIMistakeSchedule* mContainer;
};

class AIMistake {
public:
    explicit AIMistake(const AIMistakeParams& params) : mAI(params.mVehicle), mContainer(params.mContainer) {}
    virtual ~AIMistake() {}
    AIMistake(const AIMistake&) = delete;
    AIMistake& operator=(const AIMistake&) = delete;
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    virtual float GetProbability() { return 1.0f; }
    virtual float GetScore(float dT) = 0;
    virtual void BeginMistake() {}
    virtual void FinishMistake() {}
    virtual void Update(float) {}
    virtual void Draw() {}
    virtual char GetAbbreviation() const { return 'M'; }

    bool IsCurrentMistake() const;
    bool IsEnabled() const { return mEnabled; }
    void SetEnabled(bool on) { mEnabled = on; }

protected:
    AIVehicle* mAI;
    AIMistakeSchedule* mContainer;
    bool mEnabled = false;
};

typedef UCOM::Factory<AIMistakeParams*, AIMistake, UCrc32> AIMistakeFactory;

// The container's common part. Mistakes hold at most kMaxMistakes.
class AIMistakeSchedule : public AIMistakeContainer {
public:
    static constexpr unsigned kMaxMistakes = 5;

    explicit AIMistakeSchedule(AIVehicle* ai);
    ~AIMistakeSchedule() override;
    void Update(float dT) override;
    void RecoverFromMistake() override { StopMistake(1.0f); }
    // Base: false while an in-game cinematic exists.
    virtual bool ShouldCheckForMistakes();
    virtual void Draw() {}
    // The simulation's time.
    virtual float Now() const;

    bool AddMistake(const char* name);
    bool Adopt(AIMistake* mistake);
    void StopMistake(float delay);
    void ControlMistakes();

    AIMistake* GetCurrentMistake() const { return mCurrent; }
    AIMistake* GetMistake(unsigned i) const { return i < mCount ? mMistakes[i] : nullptr; }
    float GetNextLotteryTime() const { return mNextLottery; }
    AIVehicle* GetAI() const { return mAI; }
    // Set by a car bumping this one from behind; cleared after each update that may run mistakes.
    void MarkBumped() { mBumped = true; }
    bool WasBumped() const { return mBumped; }

protected:
    AIVehicle* mAI;
    AIMistake* mCurrent = nullptr;
    AIMistake* mMistakes[kMaxMistakes] = {};
    unsigned mCount = 0;
    float mNextLottery;
    bool mBumped = false;
};

class AIGripMistakeContainer : public AIMistakeSchedule {
public:
    static AIMistakeContainer* Construct(AIMistakeContainerParams* params);
    explicit AIGripMistakeContainer(AIVehicle* ai);
    bool ShouldCheckForMistakes() override;
};

class AIDragMistakeContainer : public AIMistakeSchedule {
public:
    static AIMistakeContainer* Construct(AIMistakeContainerParams* params);
    explicit AIDragMistakeContainer(AIVehicle* ai);
    bool ShouldCheckForMistakes() override;
};

class AILateBrakeMistake : public AIMistake {
public:
    using AIMistake::AIMistake;
    float GetProbability() override;
    float GetScore(float dT) override;
    void BeginMistake() override { mRunning = 0.0f; }
    void Update(float dT) override;
    char GetAbbreviation() const override { return 'L'; }
    // 0 once run for 15 s, off the road or without gates; 0.5 before bends.
    static float Score(bool current, float running, bool hasGates, bool onRoad, float curvature);

private:
    float mRunning = 0.0f;
};

class AISideBumpingMistake : public AIMistake {
public:
    using AIMistake::AIMistake;
    float GetProbability() override;
    float GetScore(float dT) override;
    void BeginMistake() override;
    void FinishMistake() override { mTarget = nullptr; }
    void Update(float dT) override;
    char GetAbbreviation() const override { return 'S'; }

private:
    IVehicleAI* mTarget = nullptr;
    float mTargetStartRired = 0.0f;
};

class AIBackBumpingMistake : public AIMistake {
public:
    using AIMistake::AIMistake;
    float GetProbability() override;
    float GetScore(float dT) override;
    void BeginMistake() override;
    void FinishMistake() override;
    void Update(float dT) override;
    char GetAbbreviation() const override { return 'B'; }
    // 1 when the target at distance (0..10 m) lies within 1 + distance/10 m of the own axis.
    static float Bumpable(float lateral, float distance);

private:
    float IsBumpable(const IVehicleAI* target, float distance) const;
    IVehicleAI* mTarget = nullptr;
    float mLastFinish = 0.0f;
    float mTargetStartRired = 0.0f;
    float mFollowRired = 0.0f;
};

class AIDragStagingMistake : public AIMistake {
public:
    using AIMistake::AIMistake;
    float GetScore(float dT) override;
    void BeginMistake() override;
    void FinishMistake() override;
    float GetFactor() const { return mFactor; }

private:
    float mFactor = 1.0f;
};

// Drawn in the lottery, never scores: braking too hard is not yet a mistake the AI makes.
class AIBrakeTooMuchMistake : public AIMistake {
public:
    using AIMistake::AIMistake;
    float GetProbability() override;
    float GetScore(float) override { return 0.0f; }
    void Update(float dT) override;
    char GetAbbreviation() const override { return 'T'; }
};
