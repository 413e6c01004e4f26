// The state of a car customisation: which car and blueprint are being
// customised, the parts being looked at (a preview stack per player), the
// parts bought but not yet fitted (a shopping cart per player) and the timing
// of the rebuilt garage car. The garage car is always the saved blueprint,
// then the cart in order, then the pending vinyl commands, then the top
// preview of player 0.
#pragma once
#include "fe/garage/selectable_part.h"

#include <vector>

class FECarRecord;
class FECarCustomizationRecord;
class TuningSelectablePart;
class VinylSelectablePart;

// Pending vinyl-layer edits, applied to the shown car and, at checkout, to the
// record. The vinyl screens fill it; the garage only runs and clears it.
class VinylCommandInvoker {
public:
    struct Command {
        virtual ~Command() = default;
        virtual void Execute(RideInfo* ride) = 0;
        virtual void Execute(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) = 0;
    };
    ~VinylCommandInvoker() { Clear(); }
    void Add(Command* command) { mCommands.push_back(command); } // takes ownership
    void ExecuteCommands(RideInfo* ride);
    void ExecuteCommands(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint);
    void Clear();
    bool IsEmpty() const { return mCommands.empty(); }
    int GetNumCommands() const { return int(mCommands.size()); }
    const Command* GetCommand(int i) const { return i >= 0 && i < GetNumCommands() ? mCommands[size_t(i)] : nullptr; }
    // The layers the commands make on a car without any, and what that work costs.
    int GetNumLayers(bool decal);
    int GetCost(bool decal);

private:
    std::vector<Command*> mCommands; // owned
};

// Four places a screen may name the part it works on, tried in order, and one it owns.
struct CurrentPartHelper {
    ISelectablePart* mParts[4] = {};
    ISelectablePart* mOwned = nullptr;
    void Reset();
    ISelectablePart* GetCurrentPart() const;
};

class CarCustomizeManager {
public:
    static constexpr int kNumPlayers = 4;
    // The preview delay: 0.6 s in 1/4000 s ticks.
    static constexpr int kPartLoadDelayTicks = 2400;
    static constexpr int kDelayStopped = 0x7FFFFFFF;
    static constexpr int kCareerCashId = 6005;

    CarCustomizeManager() { mCurrentPart.Reset(); }
    ~CarCustomizeManager();
    CarCustomizeManager(const CarCustomizeManager&) = delete;
    CarCustomizeManager& operator=(const CarCustomizeManager&) = delete;

    static bool IsCustomizeManagerActive() { return isCustomizeManagerActive; }
    void Activate(u32 carHandle, BLUEPRINT_NUMBER blueprint);
    // Drops player 0's previews, every cart and the vinyl commands.
    void DeActivate();
    bool IsCareerMode() const;

    FECarCustomizationRecord* GetTuningCarRecord() const;
    FECarRecord* GetCarRecord() const { return mCarRecord; }
    BLUEPRINT_NUMBER GetBlueprint() const { return mBlueprint; }
    bool GetInstalledPart(int slot, DBCarPart& out) const;
    u32 GetActualInstalledCarPartHash(int slot) const;
    static u32 GetCarPartNameHashFromRecord(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint, int slot);

    // Stock, owned or installed on the blueprint.
    bool IsPartInInventory(ISelectablePart* part) const;
    // In cart 0, or installed on the blueprint.
    bool IsPartInstalled(ISelectablePart* part) const;
    u32 GetPartHashToSelect(int slot, int player) const;
    bool IsPreviewPartCarbon(int slot) const;
    bool IsPreviewPartPaintable(int slot) const;
    // The paint group of that cart kind being looked at: player 0's top
    // preview when it is of the kind, else a preview of the cart's item of the kind; null without.
    ISelectablePart* GetGroupSelectablePart(u32 groupKey);
    // The saved sculpt of the blueprint; -1.0 without a record.
    float GetInstalledRegionSculptValue(int region, int zone) const;
    // Sculpt highlights on the garage car (only while the garage scene exists).
    void EnableAutosculptHighlighting(bool on) const;
    void EnableAllHoodHighlights(bool on) const;
    // The layers of the car as it would be shown (vinyls, or decals).
    int GetNumVinylLayers(bool decal) const;
    u32 GetVinylLayerNameHash(int layer, bool decal) const;
    u32 GetVinylLayerGroupHash(int layer, bool decal) const;
    // A new part for that layer of the car as it would be shown (null
    // without one); the caller owns it.
    VinylSelectablePart* GetPreviewCarVinylPart(int layer, bool decal) const;
    // The colour the car shows in a paint-swatch slot: the area's preview
    // group, the top preview, the cart, else the record (true when the
    // record's secondary part was found). Defined with the paint parts.
    bool GetPreviewPaint(int slot, int secondarySlot, FeCust::ColourPartData* out, int player);
    static constexpr u32 kBodyPaintGroup = 0xB398F39Au;
    static constexpr u32 kRimPaintGroup = 0x52E2D6AEu;

    // ---- Preview stacks ----
    bool PushPart(ISelectablePart* part, int player);
    void PopPart(int player);
    ISelectablePart* PopTopPart(int player); // the caller owns what it gets
    bool ReplaceTopPart(ISelectablePart* part, int player);
    ISelectablePart* GetTopPart(int player) const;
    bool ClearPreviewPartStack(int player);
    bool PushClonePart(int player);
    int GetPreviewStackSize(int player) const { return Valid(player) ? int(mPreviewStacks[player].size()) : 0; }

    // A copy of the cart's tuning part, its ranges and ride height from the
    // cart car; without one in the cart the part is made and previewed
    // first. The caller owns the copy.
    TuningSelectablePart* InitTuningSliders();

    // ---- The shown car ----
    void CreateShoppingCartRideInfo(RideInfo* ride) const;
    void CreatePreviewRideInfo(RideInfo* ride) const;
    void RenderCustomCar();
    void StartPartLoadDelay();
    // Counts the delay down by the frame's time and rebuilds the car when it
    // runs out (or at once with force).
    void UpdateGarageRideInfo(bool force);
    void ResetPreview(bool delayed);
    int GetPartLoadDelay() const { return mPartLoadDelay; }

    VinylCommandInvoker& GetVinylCommands() { return mVinylCommands; }
    CurrentPartHelper& GetCurrentPartHelper() { return mCurrentPart; }
    int mOpenLayer = -1;
    bool mOpenLayerIsDecal = false;

    // How the garage learns of time and of the scene; tests replace them.
    struct Calls {
        // Whether the garage scene exists, and how it is given a rebuilt car.
        bool (*mSceneExists)() = nullptr;
        void (*mShowRide)(RideInfo* ride) = nullptr;
        // The first performance figure of a ride for the record's race mode.
        float (*mPerformance)(RideInfo& ride, u32 vehicleKey, int mode) = nullptr;
        // The flow tree's game mode test.
        bool (*mIsGameMode)(int mode) = nullptr;
        // Career cash changes.
        void (*mIncrementCash)(int amount) = nullptr;
    };
    static Calls sCalls;
    // Tests point the manager at their own record and car type without a profile.
    void ActivateForRecord(FECarCustomizationRecord* record, int carType, BLUEPRINT_NUMBER blueprint);
    int GetCarType() const;

    // Drops every preview, cart item and command and the hooks.
    static void ResetForTests();
    static bool isCustomizeManagerActive;
    static bool g_bTestCareerCustomization;

private:
    static bool Valid(int player) { return player >= 0 && player < kNumPlayers; }
    ISelectablePart* SeenPart(int slot, int player) const;
    u32 LayerHash(int layer, bool decal, const char* attribute) const;

    CurrentPartHelper mCurrentPart;
    VinylCommandInvoker mVinylCommands;
    FECarRecord* mCarRecord = nullptr;
    BLUEPRINT_NUMBER mBlueprint = BLUEPRINT_0;
    u32 mVehicleKey = 0;
    std::vector<ISelectablePart*> mPreviewStacks[kNumPlayers]; // owned
    int mPartLoadDelay = 0;
    FECarCustomizationRecord* mTestRecord = nullptr;
    int mTestCarType = -1;
};
extern CarCustomizeManager gCarCustomizeManager;

class ShoppingCartItem {
public:
    explicit ShoppingCartItem(ISelectablePart* part) : mPart(part) {}
    virtual ~ShoppingCartItem() { delete mPart; }
    ShoppingCartItem(const ShoppingCartItem&) = delete;
    ShoppingCartItem& operator=(const ShoppingCartItem&) = delete;
    ISelectablePart* GetPart() const { return mPart; }
    bool IsActive() const { return mActive; }
    void SetActive(bool on) { mActive = on; }

private:
    ISelectablePart* mPart; // owned
    bool mActive = true;
};

class ShoppingCart {
public:
    static constexpr int kNumCarts = CarCustomizeManager::kNumPlayers;
    ShoppingCart() = default;
    explicit ShoppingCart(int player) : mPlayer(player) {}
    ~ShoppingCart() { DeleteCartElements(); }
    ShoppingCart(const ShoppingCart&) = delete;
    ShoppingCart& operator=(const ShoppingCart&) = delete;

    // With replace, an older item of the same kind goes; the new one is last.
    void AddPartToCart(ISelectablePart* part, bool replace);
    void AddCurrentPartToCart();
    // False, and nothing destroyed, for an item the cart does not hold.
    bool RemoveFromCart(ShoppingCartItem* item);
    ShoppingCartItem* IsPartTypeInCart(ISelectablePart* part) const;
    ShoppingCartItem* IsPartTypeInCart(int slot) const;
    ShoppingCartItem* IsPartSlotInPackage(int slot) const;
    bool IsPartInShoppingCart(ISelectablePart* part) const;
    int GetCartTotal(int) const;
    bool InstallAllItems(RideInfo* ride) const;
    // Charges (in a career customisation), installs in order, empties the cart,
    // applies the vinyl commands and stores the performance change.
    void Checkout();
    void DeleteCartElements();
    static void ClearAllCarts();

    int GetNumItems() const { return int(mItems.size()); }
    int GetPlayer() const { return mPlayer; }
    ShoppingCartItem* GetItem(int i) const { return i >= 0 && i < GetNumItems() ? mItems[size_t(i)] : nullptr; }

    // The four carts, one per player; the garage uses the first.
    static ShoppingCart* sCarts;

private:
    std::vector<ShoppingCartItem*> mItems; // owned, in insertion order
    int mPlayer = 0;
};
