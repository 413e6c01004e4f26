// The garage's car customisation as the front end's lists read it: a
// selectable car part, whether a part is installed on the car being
// customised or in the player's inventory, and whether it is in the shopping
// cart. So far the records hold the parts they are told of.
#pragma once
#include "platform/os_types.h"

#include <vector>

class ISelectablePart {
public:
    virtual ~ISelectablePart() = default;
    virtual void Preview(bool) {}                        // shows the part on the garage car
    virtual u32 GetActionLanguageHash() { return 0; }    // the part's action hint
    virtual bool GetIsUnlocked() { return true; }        // whether the part may be bought
};

class CarCustomizeManager {
public:
    bool IsPartInstalled(const ISelectablePart* part) const;
    bool IsPartInInventory(const ISelectablePart* part) const;
    std::vector<const ISelectablePart*> mInstalled; // not owned
    std::vector<const ISelectablePart*> mInventory; // not owned
};
extern CarCustomizeManager gCarCustomizeManager;

class ShoppingCart {
public:
    static ShoppingCart* sCarts; // the cart; null outside the garage
    bool IsPartInShoppingCart(const ISelectablePart* part) const;
    std::vector<const ISelectablePart*> mParts; // not owned
};
