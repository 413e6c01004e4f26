// The effects behaviours: an object's hits and scrapes become particle and
// sound effects chosen by the surface touched. Each kind of contact names, in
// the object's attributes, a list of linkage records from surface to effect
// with an intensity range; a hard hit fires a one-shot effect and a slide
// keeps one scrape effect going for a moment after each report.
#pragma once
#include "physics/behavior.h"
#include "physics/vehicle/effects_format.h"
#include "sim/attrib/attrib.h"
#include "sim/sim/sim_collision.h"
#include "sim/sim/sim_effect.h"

class IChassis;
class ICollisionBody;
class SimSurface;

class Effects : public Behavior, public Sim::Collision::IListener {
public:
    static constexpr float kScrapeHold = 0.2f; // s a scrape plays after its last report

    ~Effects() override;

    void Reset() override { StopScrape(); }
    void OnPause() override { StopScrape(); }
    void OnBehaviorChange(const UCrc32& mechanic) override;
    void OnTaskSimulate(float dT) override;

    void OnCollision(const Sim::Collision::Info& info) override;
    virtual bool OnHitWorld(const SimSurface& surface, float dV, const UMath::Vector3& point,
                            const UMath::Vector3& closing, const UMath::Vector3& normal);
    virtual void OnScrapeWorld(const SimSurface& surface, const UMath::Vector3& point, const UMath::Vector3& sliding,
                               const UMath::Vector3& normal);
    virtual bool OnHitObject(const SimSurface& surface, float dV, const UMath::Vector3& point,
                             const UMath::Vector3& closing, const UMath::Vector3& normal, HSIMABLE other);
    virtual void OnScrapeObject(const SimSurface& surface, const UMath::Vector3& point, const UMath::Vector3& sliding,
                                const UMath::Vector3& normal, HSIMABLE other);
    virtual bool OnHitGround(const SimSurface& surface, float dV, const UMath::Vector3& point,
                             const UMath::Vector3& closing, const UMath::Vector3& normal);
    virtual void OnScrapeGround(const SimSurface& surface, const UMath::Vector3& point, const UMath::Vector3& sliding,
                                const UMath::Vector3& normal);

    // True when the scrape effect plays (its hold has not run out).
    bool IsScraping() const { return !mScrapeEnded; }
    const Sim::Effect& GetScrapeEffect() const { return mScrape; }
    // The effect a hit of this kind on the surface would play; null for none.
    const Attrib::Collection* ChooseHitEffect(const SimSurface& surface, Attrib::Key key) {
        return Choose(mHitCache, surface, key).mEffect;
    }
    // The intensity such a hit would play at; 0 for none.
    float GetHitIntensity(const SimSurface& surface, float dV, Attrib::Key key);
    // The contact key of the last scrape set.
    Attrib::Key GetScrapeKey() const { return mScrapeCache.mKey; }

protected:
    Effects(const BehaviorParams& params, unsigned extraInterfaces);

    // The one-shot effect of a hit; true when one was fired.
    bool DoHit(const SimSurface& surface, float dV, const UMath::Vector3& point, const UMath::Vector3& closing,
               const UMath::Vector3& normal, Attrib::Key key, HSIMABLE other);
    void DoScrape(const SimSurface& surface, const UMath::Vector3& point, const UMath::Vector3& sliding,
                  const UMath::Vector3& normal, Attrib::Key key, HSIMABLE other);
    ICollisionBody* GetCollisionBody() const { return mCollisionBody; }

private:
    struct Cache {
        const Attrib::Collection* mOwner = nullptr;
        Attrib::Key mKey = 0;
        const Attrib::Collection* mSurface = nullptr;
        bool mBuilt = false;
        const Attrib::Collection* mEffect = nullptr; // null: nothing to play
        float mMinimum = 0.0f, mMaximum = 0.0f;
    };
    // Rebuilds the cache when the owner's collection, the key or the surface changed.
    const Cache& Choose(Cache& cache, const SimSurface& surface, Attrib::Key key) const;
    void StopScrape();

    Cache mHitCache, mScrapeCache;
    Sim::Effect mScrape;
    bool mScrapeEnded = true;
    float mScrapeTimeOut = 0.0f;
    ICollisionBody* mCollisionBody = nullptr;
};

class EffectsVehicle : public Effects {
public:
    static Behavior* Construct(const BehaviorParams& params);

protected:
    using Effects::Effects;
};

class EffectsCar : public EffectsVehicle {
public:
    static constexpr float kRollStopsThreshold = 0.2f; // up . normal above which the underside touched
    static Behavior* Construct(const BehaviorParams& params);

    void OnBehaviorChange(const UCrc32& mechanic) override;
    bool OnHitGround(const SimSurface& surface, float dV, const UMath::Vector3& point, const UMath::Vector3& closing,
                     const UMath::Vector3& normal) override;
    void OnScrapeGround(const SimSurface& surface, const UMath::Vector3& point, const UMath::Vector3& sliding,
                        const UMath::Vector3& normal) override;

protected:
    EffectsCar(const BehaviorParams& params, unsigned extraInterfaces);

private:
    // The point under the car's rear when the contact is its underside.
    bool Underside(const UMath::Vector3& normal, UMath::Vector3& point) const;
    IChassis* mChassis = nullptr;
};

class EffectsPlayer : public EffectsCar {
public:
    static Behavior* Construct(const BehaviorParams& params);

protected:
    using EffectsCar::EffectsCar;
};

class EffectsSmackable : public Effects {
public:
    static Behavior* Construct(const BehaviorParams& params);
    void OnCollision(const Sim::Collision::Info& info) override;

protected:
    using Effects::Effects;
};

class EffectsFragment : public Effects {
public:
    static Behavior* Construct(const BehaviorParams& params);

protected:
    using Effects::Effects;
};
