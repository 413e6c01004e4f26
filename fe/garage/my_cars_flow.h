// My cars: the player's owned cars on "FeMyCarsManager.fng". A picked car
// opens customisation, photo mode or a confirmation; a slot without a car
// opens car select. Leaving offers a memory-card save only when the car
// database changed while the flow ran; the garage then shows the career's car.
#pragma once
#include "fe/ui/fe_state_manager.h"

#include <memory>

class FEMyCarsStateManager : public FEStateManager {
public:
    enum State : int { kStateList = 0, kStatePhotoMode = 2, kStateDialog = 3, kStateMemcard = 5 };
    static constexpr const char* kPackage = "FeMyCarsManager.fng";
    static constexpr u32 kNoCar = 0xFFFFFFFFu;
    static constexpr u32 kTextDialog = 0xD1E84927, kCarShownMessage = 0xF27CC04B, kQuietWithoutCar = 0x610FB238;
    static constexpr int kMemcardSave = 16;

    FEMyCarsStateManager(FEStateManager* parent, int entryPoint);
    ~FEMyCarsStateManager() override;
    static FEStateManager* Create(FEStateManager* parent, int entryPoint) { return new FEMyCarsStateManager(parent, entryPoint); }
    const char* GetFlowName() const override { return "FEMyCarsStateManager"; }

    void Start() override;
    void HandleButtonPressed(u32 hash) override;
    void HandleChildFlowDone(int code) override;
    void HandleEvent(int event) override;
    int HandleNotifySound(u32 message, int trigger) override;
    void HandleOptionSelected(u32 handle, int pad) override;
    void HandlePadBack() override;
    void HandleShowDialog() override;

    u32 GetSelectedHandle() const { return mSelected; }
    bool HasSnapshot() const { return mSnapshot != nullptr; }
    // The database differs from the snapshot in its saved form (no snapshot: false).
    bool HasCarDatabaseChanged() const;

private:
    // The car database as the career file keeps it: the padding bytes of
    // the records in memory never enter the comparison.
    std::unique_ptr<u8[]> mSnapshot; // CarDB::kBlockSize bytes; from Start until Back in the list
    u32 mSelected = kNoCar;
};
