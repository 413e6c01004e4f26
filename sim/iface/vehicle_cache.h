// Vehicle caches: owners that protect cars from being dropped from the
// vehicle cache (the race activities, the cinematic). Each lists itself for
// its lifetime; a car any cache answers 0 for is kept.
#pragma once
#include "foundation/utl/listable.h"

class IVehicle;

class IVehicleCache : public UTL::Listable<IVehicleCache, 16> {
public:
    virtual const char* GetCacheName() const = 0;
    // 0: keep the vehicle; 1: the cache does not need it.
    virtual int OnQueryVehicleCache(const IVehicle* vehicle, const IVehicleCache* cache) const = 0;
    virtual void OnRemovedVehicleCache(const IVehicle* vehicle) = 0;

protected:
    ~IVehicleCache() = default;
};
