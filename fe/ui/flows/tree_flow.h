// A flow over "Tree.fng" that walks the static option tree without acting on
// any choice: the skeleton a tree-driven flow starts from. Back does not
// leave it; only its parent ends it.
#pragma once
#include "fe/ui/fe_state_manager.h"

class FETreeStateManager : public FEStateManager {
public:
    static constexpr const char* kPackage = "Tree.fng";
    static constexpr int kRootOption = -1;

    FETreeStateManager(FEStateManager* parent, int entry) : FEStateManager(parent, entry) {}
    const char* GetFlowName() const override { return "FETreeStateManager"; }
    void Start() override { Push(kPackage, 0); }
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleOptionHighlighted(u32 id) override;
    void HandleOptionSelected(u32, int) override {}
    void HandlePadBack() override {}
    // The size of the last option list built (the root's or a highlighted option's children).
    int GetLastListSize() const { return mLastListSize; }

private:
    void BuildAndDiscard(int option);
    int mLastListSize = 0;
};
