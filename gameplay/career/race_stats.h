// Race statistics: the recorders told before a race, after it and after a
// race-day event, the one recorder the game-mode root makes (career statistics
// of the profile and blueprint statistics of the car driven), and the
// achievements object whose check lets the scripts decide what was earned.
#pragma once
#include "foundation/ucom/ucom.h"
#include "foundation/utl/listable.h"
#include "sim/events/event.h"
#include "sim/events/event_registry.h"

class GIOpponent;
class GRacerInfo;

// A statistics recorder; it is listed while it lives (at most five).
class IGameplayStats : public UCOM::IUnknown, public UTL::Listable<IGameplayStats, 5> {
public:
    static const char* _IIDName() { return "IGameplayStats"; }
    explicit IGameplayStats(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IGameplayStats() override {}

    enum StatsUpdateType : int { kPreRace = 0, kPostRace = 1, kPostHubEvent = 2 };
    virtual void UpdateStats(StatsUpdateType type) = 0;
};

// The moments passed on to every recorder, in listing order; none while SkipFE is set.
namespace GStatsHelpers {
void UpdateStats(IGameplayStats::StatsUpdateType type);
void UpdatePreRaceStats();
void UpdatePostRaceStats();
void UpdatePostHubEventStats();
} // namespace GStatsHelpers

// Career statistic ids (FE::Stats::FEStats).
namespace GCareerStatIds {
inline constexpr int kTimeRaced = 0, kRacesEntered = 1, kCarsTotalled = 2, kRacesWon = 3;
inline constexpr int kGripRaces = 4, kGripWins = 5, kDriftEvents = 6, kDriftWins = 7;
inline constexpr int kDragEvents = 8, kDragWins = 9, kRiredRaces = 10, kRiredWins = 11;
} // namespace GCareerStatIds

class GKerblineRaceStats : public UCOM::Object, public IGameplayStats {
public:
    GKerblineRaceStats() : UCOM::Object(1), IGameplayStats(this) {}

    void UpdateStats(StatsUpdateType type) override;
    // The local player's race, written into the career statistics (race days
    // of the career only) and the statistics of the car's active blueprint.
    void UpdatePostRaceStats();
    void UpdatePreRaceStats() {}
    void UpdatePostHubEventStats() {}
    void UpdateCareerStats(GIOpponent* opponent);
    void UpdateBlueprintStats(GRacerInfo* racer);
};

class GKerblineAchievments {
public:
    static GKerblineAchievments* Get() { return sObj; }
    static void Init();
    static void Shutdown();
    virtual ~GKerblineAchievments() = default;
    void Reset() {}
    // Tells the scripts (MNotifyAchievmentsUpdated on "Gameplay").
    void Check(bool);

private:
    static GKerblineAchievments* sObj;
};

// Run from the event queue: the achievements are checked.
class EUpdateAchievments : public EventSys::Event {
public:
    explicit EUpdateAchievments(bool flag) : Event(sizeof(EUpdateAchievments)), mFlag(flag) {}
    ~EUpdateAchievments() override;
    const char* GetEventName() const override { return EventDefinition.mName; }
    // Places one in the general queue.
    static void Fire(bool flag);
    // Fired from data too: the record's flag is an integer, checked when not 0.
    static const EventSys::EventDefinition EventDefinition;
    bool mFlag;
};
