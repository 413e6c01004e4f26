// The vinyl (or decal) layer list on "FEVinylsLayerList.fng": a new-layer row,
// then the car's layers newest first; the triggers move the highlighted layer
// up or down the stack. Every change is a vinyl command; the record changes
// only at checkout.
#pragma once
#include "fe/ui/widgets/array_scroller.h"

// A row's layer; -1 is the new-layer row.
struct VinylArrayDatum : public ArrayDatum {
    explicit VinylArrayDatum(int layer) : ArrayDatum(0, 0), mLayer(layer) {}
    int mLayer;
};

class VinylArraySlot : public ArraySlot {
public:
    VinylArraySlot(const char* package, int row);
    void Update(ArrayDatum* datum, bool selected, FEObject* cursor) override;

private:
    const char* mPackage;
    u32 mHeader, mData;
};

class FeLayerManagement : public ArrayScrollerMenu {
public:
    static constexpr const char* kPackage = "FEVinylsLayerList.fng";
    static constexpr int kRows = 6;
    static constexpr int kNotCounted = -2;
    static constexpr int kSoundTop = 28, kSoundBottom = 29, kSoundUp = 13, kSoundDown = 14;
    static constexpr u32 kCostString = 0x20C83C31u, kNoLayersMessage = 0x03B0111Bu;
    static constexpr u32 kLayerHeaderFormat = 0x0F49B873u, kNewLayerText = 0x11A35074u;

    explicit FeLayerManagement(ScreenConstructorData* data);
    ~FeLayerManagement() override;
    // row: the data index to highlight (-1 the first); past the layers it steps back one.
    void Setup(bool decal, int row);
    // The highlighted row's layer; -1 on the new-layer row or without one.
    int GetCurrentLayer() const;
    bool GetHasNoLayers();
    void DeleteCurrentLayer();
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;

    // The layer of a row (-1 the new-layer row), -3 past the rows.
    int GetRowLayer(int row);
    bool IsDecal() const { return mDecal; }

    static FeLayerManagement* sInstance;

private:
    int mLayerCount = kNotCounted;
    bool mDecal = false;
};

// The screen the package's factory row makes; its extra operations are empty.
class FeVinylLayerManagement : public FeLayerManagement {
public:
    using FeLayerManagement::FeLayerManagement;
    virtual int GetTotalNumberLayers() { return 0; }
    virtual u32 GetLayerNameHash(int) { return 0; }
    virtual void HandleRemoveLayer(int) {}
    virtual void HandleDemoteLayer(int) {}
    virtual void HandlePromoteLayer(int) {}
};
