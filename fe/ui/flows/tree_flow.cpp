// The option-tree skeleton flow.
#include "fe/ui/flows/tree_flow.h"

#include "fe/ui/widgets/fe_tree_data.h"

// Lists the children of the root or of a highlighted option, keeps only their count, and deletes
// each node by hand as it comes off the list.
void FETreeStateManager::BuildAndDiscard(int option) {
    bTList<FETreeDataNode> list;
    FETreeData::GetChildren(option, &list);
    mLastListSize = list.CountElements();
    while (FETreeDataNode* node = list.RemoveHead()) delete node;
}

void FETreeStateManager::HandleScreenConstructed(MenuScreen*) {
    if (mCurrentState == 0) BuildAndDiscard(kRootOption);
}

void FETreeStateManager::HandleOptionHighlighted(u32 id) { BuildAndDiscard(int(id)); }
