// The gameplay maps and their regions, built once from the gameplay
// collections derived from the map template: one GMap per map collection, one
// GMapRegion per element of its MapRegion attribute.
#pragma once
#include "gameplay/gen_gameplay.h"

class GMap;

// One 12-byte MapRegion element of a map.
class GMapRegion {
public:
    GMapRegion(GMap* map, unsigned index, const void* element) : mMap(map), mIndex(index), mElement(element) {}
    GMap* GetMap() const { return mMap; }
    unsigned GetIndex() const { return mIndex; }
    u32 GetValue() const { return mValue; }
    const void* GetElement() const { return mElement; } // 12 bytes; zeros when the element is missing

private:
    GMap* mMap;
    unsigned mIndex;
    u32 mValue = 0; // 0 at construction; nothing in this design sets it
    const void* mElement;
};

class GMap : public Attrib::Gen::gameplay {
public:
    explicit GMap(Attrib::Key collectionKey);
    ~GMap();
    GMap(const GMap&) = delete;
    GMap& operator=(const GMap&) = delete;

    unsigned GetNumRegions() const { return mNumRegions; }
    GMapRegion* GetRegion(unsigned i) const { return i < mNumRegions ? mRegions[i] : nullptr; }

private:
    GMapRegion** mRegions = nullptr; // owned, from the attribute allocator
    unsigned mNumRegions = 0;
};

class GMapManager {
public:
    static constexpr u32 kMapTemplateKey = Gameplay::kMapTemplateKey;
    static constexpr u32 kMapRegionKey = Gameplay::kMapRegionKey;
    static constexpr unsigned kMaxMaps = 64;

    static GMapManager* mObj;
    // Creates the singleton once.
    static void Init();
    // Tests and shutdown: destroys it.
    static void Shutdown();

    GMapManager();
    ~GMapManager();
    GMapManager(const GMapManager&) = delete;
    GMapManager& operator=(const GMapManager&) = delete;

    unsigned GetNumMaps() const { return mNumMaps; }
    GMap* GetMap(unsigned i) const { return i < mNumMaps ? mMaps[i] : nullptr; }
    // The map of a collection key, or null.
    GMap* FindMap(Attrib::Key collectionKey) const;

private:
    GMap* mMaps[kMaxMaps] = {}; // owned, from the attribute allocator
    unsigned mNumMaps = 0;
};
