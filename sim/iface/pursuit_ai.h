// ITrafficAI and IPursuitAI: what gameplay and the other AI cars ask of a
// traffic car and of a police car; IPerpetrator: what the police ask of the
// car they chase.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"

class AITarget;
class GRacerInfo;
class ISimable;

class ITrafficAI : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "ITrafficAI"; }
    explicit ITrafficAI(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ITrafficAI() override {}
    // Drive on at speed (m/s) toward the car's drive target.
    virtual void StartDriving(float speed) = 0;
};

class IPursuitAI : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IPursuitAI"; }
    explicit IPursuitAI(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IPursuitAI() override {}

    virtual void StartPatrol() = 0;
    virtual void StartRoadBlock() = 0;
    virtual void StartFlee() = 0;
    virtual void SetInPursuit(bool on) = 0;
    virtual bool GetInPursuit() const = 0;
    // Aims at target, or at simable without one.
    virtual void StartPursuit(AITarget* target, ISimable* simable) = 0;
    virtual void DoInPositionGoal() = 0;
    virtual void EndPursuit() = 0;
    virtual AITarget* GetPursuitTarget() = 0;
    virtual bool StartSupportGoal() = 0;
    // The target a free car could chase; null while it already pursues.
    virtual AITarget* PursuitRequest() = 0;
    virtual void SetInFormation(bool on) = 0;
    virtual bool GetInFormation() const = 0;
    virtual void SetInPosition(bool on) = 0;
    virtual bool GetInPosition() const = 0;
    virtual void SetInPositionGoal(const UCrc32& goal) = 0;
    virtual const UCrc32& GetInPositionGoal() const = 0;
    virtual void SetInPositionOffset(const UMath::Vector3& offset) = 0;
    virtual const UMath::Vector3& GetInPositionOffset() const = 0;
    virtual void SetBreaker(bool on) = 0;
    virtual bool GetBreaker() const = 0;
    virtual void SetDamagedByPerp(bool on) = 0;
    virtual bool GetDamagedByPerp() const = 0;
    virtual bool GetSirenState() const = 0;
    virtual float GetTimeSinceTargetSeen() const = 0; // seconds
    virtual void ZeroTimeSinceTargetSeen() = 0;
    virtual bool CanSeeTarget(AITarget* target) = 0;
    virtual UCrc32 GetSupportGoal() const = 0;
    virtual void SetSupportGoal(UCrc32 goal) = 0;
    virtual void SetWithinEngagementRadius() = 0;
    virtual bool WasWithinEngagementRadius() const = 0;
};

// A car the police may chase: its heat, what it has cost the state, its
// pending reputation points, how hidden it is, its racer record and its
// traffic hit and 911 call times. Only a racing AI's car keeps these; the
// defaults answer for a car that keeps none.
class IPerpetrator : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IPerpetrator"; }
    explicit IPerpetrator(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IPerpetrator() override {}
    // The police's interest in the car; a car without a heat record ignores it.
    virtual float GetHeat() const { return 0.0f; }
    virtual void SetHeat(float) {}
    // Whether its heat was ever changed while roaming or set in a career race.
    virtual bool GetHeatChangedInCareer() const { return false; }
    virtual void AddCostToState(int) {}
    virtual int GetCostToState() const { return 0; }
    virtual void SetCostToState(int) {}
    virtual bool IsRacing() const { return false; }
    virtual bool IsBeingPursued() const { return false; }
    virtual bool IsHiddenFromCars() const = 0;
    virtual bool IsHiddenFromHelicopters() const { return false; }
    // amount: how far hidden, 0..1 (0 when not).
    virtual bool IsPartiallyHidden(float& amount) const {
        amount = 0.0f;
        return false;
    }
    virtual void AddToPendingRepPointsFromCopDestruction(int) {}
    virtual void AddToPendingRepPointsNormal(int) {}
    virtual int GetPendingRepPointsNormal() const { return 0; }
    virtual int GetPendingRepPointsFromCopDestruction() const { return 0; }
    virtual void ClearPendingRepPoints() {}
    // The racer record the car drives for (null: none), so that what it hits
    // is charged to that racer.
    virtual void SetRacerInfo(GRacerInfo*) {}
    virtual GRacerInfo* GetRacerInfo() const { return nullptr; }
    virtual float GetLastTrafficHitTime() const { return -1.0f; } // s; -1: never
    virtual void Set911CallTime(float) {}
    virtual float Get911CallTime() const { return 0.0f; }
};
