// The window-tint list's flow, started by the customisation's window-tint
// row when the car has tints of its own: Accept carts the highlighted tint
// when the cash covers it, Back throws the previewed tint away.
#pragma once
#include "fe/ui/fe_state_manager.h"

class FEWindowTintStateManager : public FEStateManager {
public:
    enum State : int { kStateList = 0 };
    static constexpr int kSoundBack = 2, kSoundRefused = 18;

    explicit FEWindowTintStateManager(FEStateManager* parent);
    ~FEWindowTintStateManager() override;
    const char* GetFlowName() const override { return "FEWindowTintStateManager"; }

    void Start() override;
    void HandlePadAccept() override;
    void HandlePadBack() override;

    // Whether the customised car has window tints to list.
    static bool CarHasTints();

    static FEWindowTintStateManager* sInstance;
};
