// The customisation records' queries.
#include "fe/garage/car_customize.h"

#include <algorithm>

CarCustomizeManager gCarCustomizeManager;
ShoppingCart* ShoppingCart::sCarts = nullptr;

namespace {
bool Holds(const std::vector<const ISelectablePart*>& parts, const ISelectablePart* part) {
    return part && std::find(parts.begin(), parts.end(), part) != parts.end();
}
} // namespace

bool CarCustomizeManager::IsPartInstalled(const ISelectablePart* part) const { return Holds(mInstalled, part); }
bool CarCustomizeManager::IsPartInInventory(const ISelectablePart* part) const { return Holds(mInventory, part); }
bool ShoppingCart::IsPartInShoppingCart(const ISelectablePart* part) const { return Holds(mParts, part); }
