// The memory-card flow as far as the front end runs it yet: made for an
// entry point (0 the boot-up check, 1 the autosave, 4 the start-up check,
// 12-27 the main menu's profile and career operations), it hands back at
// once: 2 for the start-up check (the boot-up check counts as done), 1 for
// entry point 13, else 0. Its screens and card work come with the
// memory-card front end.
#pragma once
#include "fe/ui/fe_state_manager.h"

class FEMemcardStateManager : public FEStateManager {
public:
    static constexpr int kEntryStartupCheck = 4;
    static constexpr int kEntryThirteen = 13;

    using FEStateManager::FEStateManager;
    static FEMemcardStateManager* CreateInstance(FEStateManager* parent, int entryPoint) {
        return new FEMemcardStateManager(parent, entryPoint);
    }
    const char* GetFlowName() const override { return "FEMemcardStateManager"; }
    // The exit code the least form hands back for an entry point.
    static int ExitCodeFor(int entryPoint) {
        return entryPoint == kEntryStartupCheck ? 2 : entryPoint == kEntryThirteen ? 1 : 0;
    }
    void Start() override { Exit(ExitCodeFor(mEntryPoint), false); }
};
