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
    static constexpr unsigned kSurfaceHoldTimeOffset = 240;
    // Friction factors the rigid bodies scale their wall and ground friction by (floats of the fixed layout).
    static constexpr unsigned kWallFrictionOffset = 208;
    static constexpr unsigned kGroundFrictionOffset = 232;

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

    // True when other's collection is this one's or one of its ancestors;
    // false when either side has no collection.
    bool IsTypeOf(const SimSurface& other) const;
    // The null surface for the null surface itself and for a root surface.
    SimSurface GetParentSurface() const;

private:
    void FallBackToNull();
};
