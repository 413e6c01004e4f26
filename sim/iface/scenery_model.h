// The scenery sides of a world model: placeable scenery (a prop the world
// placed and keeps) and scenery that can be put back where it first stood.
#pragma once
#include "platform/os_types.h"
#include "foundation/ucom/ucom.h"

class IPlaceableScenery : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IPlaceableScenery"; }
    explicit IPlaceableScenery(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IPlaceableScenery() override {}
};

class ISceneryModel : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "ISceneryModel"; }
    explicit ISceneryModel(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ISceneryModel() override {}

    // Puts the scenery back in its initial placement.
    virtual void RestoreScene() = 0;
    // Wakes a sleeping prop as its trigger box would.
    virtual void WakeUp() = 0;
    // How often it was woken since it was placed.
    virtual u32 GetWakeCount() const = 0;
};
