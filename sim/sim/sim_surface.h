// Surfaces: the kind of a road, wall or object, a collection of the attribute
// class "simsurface". Surfaces form a tree through their collections' parents
// (asphalt under road, say), so a surface is of every type above it.
#pragma once
#include "foundation/base/name_hash.h"
#include "sim/attrib/attrib.h"

#include <cstring>

class SimSurface : public Attrib::Instance {
public:
    static constexpr Attrib::Key kClassKey = 0xFB111FEFu; // "simsurface"
    static constexpr unsigned kLayoutSize = 248;          // bytes of the class's fixed layout
    // Seconds a wheel stays on this surface before another may replace it
    // (a float of the fixed layout).
    static constexpr unsigned kSurfaceHoldTimeOffset = 244;
    // The tyres' skid decal index (32-bit; -1: the surface leaves no marks).
    static constexpr unsigned kSkidDecalIndexOffset = 0xF0;
    // Friction factors the rigid bodies scale their wall and ground friction by (floats of the fixed layout).
    static constexpr unsigned kWallFrictionOffset = 208;
    static constexpr unsigned kGroundFrictionOffset = 232;

    // Keyed floats of a surface the tyres read (element 0). The bump makes the
    // road's height wobble under a wheel (metres, and cycles per metre); the
    // rollover chance is in percent per second of a sideways slide.
    static constexpr Attrib::Key kBumpAmplitudeKey = 0xD543CB40u;  // BUMP_AMPLITUDE
    static constexpr Attrib::Key kBumpFrequencyKey = 0xD14D278Fu;  // BUMP_FREQUENCY
    static constexpr Attrib::Key kRolloverChanceKey = 0x8DCDB6B7u; // ROLLOVER_CHANCE
    // The tyre's grip factors (longitudinal and lateral, 1 = full grip) and
    // its rolling resistance (the tyre takes a hundredth of it).
    static constexpr Attrib::Key kGripFactorKey = stringhash32("GRIP_FACTOR");
    static constexpr Attrib::Key kLateralGripFactorKey = stringhash32("LATERAL_GRIP_FACTOR");
    static constexpr Attrib::Key kRollingResistanceKey = stringhash32("ROLLING_RESISTANCE");

    // The null surface ("null" of the class); unbound until InitSystem runs.
    static SimSurface kNull;
    static const Attrib::Collection* mNullSpec;
    static const Attrib::Collection* mUnknown; // "unknown" of the class
    static Attrib::Class* TheSurfaceClass;

    // A missing collection reads the default area and becomes the null surface.
    SimSurface() : SimSurface(static_cast<const Attrib::Collection*>(nullptr)) {}
    explicit SimSurface(const Attrib::Collection* collection);
    explicit SimSurface(const unsigned long& key); // a collection key of the class
    explicit SimSurface(const Attrib::RefSpec& ref);

    // Once, from the world's start: finds "null" and "unknown" and keeps the class.
    static void InitSystem();
    static void UpdateSystem(); // every tick; nothing to do
    // The class's collection of the key, or "unknown" when there is none.
    static const Attrib::Collection* Lookup(const UCrc32& key);

    float SurfaceHoldTime() const {
        float t;
        std::memcpy(&t, static_cast<const u8*>(GetLayoutPointer()) + kSurfaceHoldTimeOffset, sizeof t);
        return t;
    }

    // Element 0 of a keyed float, or the fallback where the surface has none:
    // a surface without its tyre values grips fully, rolls freely and never bumps.
    float KeyedFloat(Attrib::Key key, float fallback) const {
        const Attrib::Attribute a = Get(key);
        return a.GetLength() > 0 ? float(a.Get<float>(0)) : fallback;
    }
    float BumpAmplitude() const { return KeyedFloat(kBumpAmplitudeKey, 0.0f); }
    float BumpFrequency() const { return KeyedFloat(kBumpFrequencyKey, 0.0f); }
    float RolloverChance() const { return KeyedFloat(kRolloverChanceKey, 0.0f); }
    float GripFactor() const { return KeyedFloat(kGripFactorKey, 1.0f); }
    float LateralGripFactor() const { return KeyedFloat(kLateralGripFactorKey, 1.0f); }
    float RollingResistance() const { return KeyedFloat(kRollingResistanceKey, 0.0f); }

    // True when other's collection is this one's or one of its ancestors;
    // false when either side has no collection.
    bool IsTypeOf(const SimSurface& other) const;
    // The null surface for the null surface itself and for a root surface.
    SimSurface GetParentSurface() const;

private:
    void FallBackToNull();
};
