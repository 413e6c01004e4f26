// The scroll bar: its objects found by the base name, the handle's length
// and travel from the visible share of the list, the arrows' dimming.
#include "fe/ui/widgets/scroll_bar.h"

#include "fe/engine/core/fe_object.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"

#include <algorithm>
#include <cstdio>

namespace {

// The bar's objects are looked up by name and measured once, at construction; later calls work
// from those measurements. Update hides the group when the list fits, and otherwise shows it,
// places the handle and then picks the arrows' scripts. The suffixes stand in the order of the
// Piece enum, because the index of a suffix is also the index of its object in mObjects.
constexpr const char* kPieceSuffixes[FEScrollBar::kPieces] = {
    "_Backing", "_Backing_2", "_Handle", "_Arrow_1", "_Arrow_2", "_Backing_End_1", "_Backing_End_2"};

struct ScrollBarScripts {
    u32 mShow = FEHashUpper("SHOW"), mHide = FEHashUpper("HIDE");
    u32 mDim = FEHashUpper("DIM"), mNormal = FEHashUpper("NORMAL");
};
const ScrollBarScripts& BarScripts() {
    static const ScrollBarScripts sScripts;
    return sScripts;
}

} // namespace

FEScrollBar::FEScrollBar(const char* package, const char* baseName, bool vertical, bool handleSizeFromBacking,
                         bool spare)
    : mVertical(vertical), mHandleSizeFromBacking(handleSizeFromBacking), mSpare(spare) {
    if (baseName == nullptr) return;
    // The longest suffix has 14 characters, so a base name of up to 17 fits the 32-character
    // buffer with its terminator.
    for (int i = 0; i < kPieces; ++i) {
        char name[kNameChars];
        std::snprintf(name, sizeof name, "%s%s", baseName, kPieceSuffixes[i]);
        mObjects[i] = FE::Object::FindObject(package, FEHashUpper(name));
    }
    FE::Object::GetTopLeft(mObjects[kBacking], mBackingLeft, mBackingTop);
    FE::Object::GetSize(mObjects[kBacking], mBackingWidth, mBackingHeight);
    // The handle's thickness comes from the backing's width on a vertical bar and from its height
    // on a horizontal one. Both rest sizes get the value, but SetPosResized reads just the one
    // across the axis.
    if (mHandleSizeFromBacking) {
        mHandleRestWidth = mHandleRestHeight = mVertical ? mBackingWidth : mBackingHeight;
    } else {
        FE::Object::GetSize(mObjects[kHandle], mHandleRestWidth, mHandleRestHeight);
    }
}

// With 2 of 4 rows shown, the last position is 3, which dims neither arrow; passing 4 as the arrow
// position dims the second.
void FEScrollBar::Update(int visible, int total, int position, int arrowPosition) {
    if (arrowPosition == -1) arrowPosition = position;
    if (visible >= total || total == 0) {
        SetGroupVisible(false);
        return;
    }
    // Showing comes first because it starts "SHOW" on the arrows too; the dim or normal script
    // must be set after it.
    SetGroupVisible(true);
    SetPosResized(visible, total, position);
    SetArrow1Dim(arrowPosition == 1);
    SetArrow2Dim(arrowPosition == total);
}

void FEScrollBar::SetGroupVisible(bool visible) {
    mShown = visible;
    for (FEObject* o : mObjects) visible ? SetVisible(o) : SetInvisible(o);
}

void FEScrollBar::SetVisible(FEObject* object) {
    if (object == nullptr) return;
    FE::Object::SetVisibility(object, true);
    FE::Object::SetScript(object, BarScripts().mShow, true);
}

void FEScrollBar::SetInvisible(FEObject* object) {
    if (object == nullptr) return;
    FE::Object::SetVisibility(object, false);
    FE::Object::SetScript(object, BarScripts().mHide, true);
}

void FEScrollBar::SetArrow1Dim(bool dim) {
    if (mObjects[kArrow1]) FE::Object::SetScript(mObjects[kArrow1], dim ? BarScripts().mDim : BarScripts().mNormal, true);
}

void FEScrollBar::SetArrow2Dim(bool dim) {
    if (mObjects[kArrow2]) FE::Object::SetScript(mObjects[kArrow2], dim ? BarScripts().mDim : BarScripts().mNormal, true);
}

// A vertical backing 200 high from y 100, showing 2 of 4 from position 3, gives a handle of 100, a
// step of 100 / 2 = 50 and a top at 100 + 2 * 50 = 200, so the handle ends flush with the backing.
void FEScrollBar::SetPosResized(int visible, int total, int position) {
    if (total <= 0) return;
    const float length = mVertical ? mBackingHeight : mBackingWidth;
    const float start = mVertical ? mBackingTop : mBackingLeft;
    const float handle = float(visible) / float(total) * length;
    // When the list just fits, total - visible is 0; the 1 avoids dividing by it.
    mStep = (length - handle) / float(std::max(1, total - visible));
    const float at = start + float(position - 1) * mStep;
    FEObject* h = mObjects[kHandle];
    if (mVertical) {
        FE::Object::SetSize(h, mHandleRestWidth, handle);
        mHandleY = at;
    } else {
        FE::Object::SetSize(h, handle, mHandleRestHeight);
        mHandleX = at;
    }
    // Keeping the position skips just the move: the size, the step and the recorded place are
    // already updated.
    if (mKeepHandlePosition) return;
    if (mVertical)
        FE::Object::SetTopLeftY(h, at);
    else
        FE::Object::SetTopLeftX(h, at);
}
