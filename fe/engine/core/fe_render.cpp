// The drawing order: every active package's visible objects, numbered into
// render contexts by group, sorted by depth and handed to the host.
#include "fe/engine/core/fe_game_interface.h"
#include "fe/engine/core/fengine.h"

namespace {

// Builds each frame's draw lists: Render puts the packages in priority order, walks each one's
// objects and hands the host one depth-sorted list per package. RenderGroup turns a group's data
// into matrices for its children and recurses, while RenderObject tests an object and queues what
// passes in mSorter, which is reset for each package. mContextCounter runs on through the frame
// and does not restart with a package. A hidden group is not entered, so its children go undrawn
// with it.
bool Hidden(const FEObject* object) {
    return !object->mData || object->mDataSize < sizeof(FEObjData) || object->mData->Col.a == 0;
}

} // namespace

void FEngine::Render() {
    if (!mGameInterface) return;
    FEMatrix4 identity;
    identity.Identify();
    FEMatrix4 view;
    mGameInterface->GetViewTransformation(&view);

    // A package whose priority changed moves to its place; equal ones keep their order.
    FEMinList order;
    while (FEMinNode* node = mPackages.RemHead()) order.AddTail(node);
    while (FEMinNode* node = order.RemHead()) mPackages.AddPackage(static_cast<FEPackage*>(node));

    // Context 0 is for objects directly in a package; groups number from 1, as RenderGroup
    // increments before use.
    mContextCounter = 0;
    for (FEMinNode* node = mPackages.GetHead(); node; node = node->mNext) {
        FEPackage* package = static_cast<FEPackage*>(node);
        mGameInterface->BeginPackageRendering(package);
        mSorter.Reset();
        mSorterWarned = false;
        for (FEMinNode* child = package->mObjects.GetHead(); child; child = child->mNext) {
            FEObject* object = static_cast<FEObject*>(child);
            if (FEGroup* group = AsGroup(object))
                RenderGroup(group, identity, view, 0);
            else
                RenderObject(object, view, 0);
        }
        mSorter.SortObjects();
        mGameInterface->RenderObjectList(mSorter.Entries, int(mSorter.Count));
        mGameInterface->EndPackageRendering(package);
    }
    mRenderedSinceUpdate = mExecuting;
}

void FEngine::RenderObject(FEObject* object, const FEMatrix4& matrix, u16 context) {
    if (Hidden(object) || !mGameInterface->IsFEObjectVisible(object)) return;
    FEVector3 at = object->mData->Pivot;
    at += object->mData->Pos;
    FEVector3 p;
    FEMultMatrix(&p, &matrix, &at);
    object->mRenderContext = context;
    // Depth is taken at the pivot alone. The negated test also drops a NaN depth, which p.z <= 0
    // would let through.
    if (!(p.z > 0.0f)) return;
    if (!mSorter.AddObject(object, p.z) && !mSorterWarned) {
        // Past the sorter's room the rest of this package's objects go undrawn this frame.
        mSorterWarned = true;
        mGameInterface->OutputWarning("too many visible objects in one package: the rest are not drawn", FEng_Warning_High);
    }
}

void FEngine::RenderGroup(FEGroup* group, const FEMatrix4& parent, const FEMatrix4& view, u16 context) {
    if (Hidden(group)) return;
    if (!mExecuting && (group->mFlags & FEObject::kGroupHiddenWhenIdle)) return;
    if (!mGameInterface->IsFEObjectVisible(group)) return;
    const FEObjData& data = *group->mData;
    FEMatrix4 rotation;
    data.Rot.GetMatrix(rotation);
    // Turn about the pivot, then move by the position.
    const FEVector3 back{-data.Pivot.x, -data.Pivot.y, -data.Pivot.z};
    FEVector3 turned;
    rotation.m[12] = rotation.m[13] = rotation.m[14] = 0.0f;
    FEMultMatrix(&turned, &rotation, &back);
    // The pivot stays put under the turn: with pivot (1,0,0), a quarter turn about z and no
    // position, turned is (0,-1,0), the translation (1,-1,0), and the pivot maps to (0,1,0) +
    // (1,-1,0) = (1,0,0).
    rotation.m[12] = turned.x + data.Pivot.x + data.Pos.x;
    rotation.m[13] = turned.y + data.Pivot.y + data.Pos.y;
    rotation.m[14] = turned.z + data.Pivot.z + data.Pos.z;
    FEMatrix4 local, full;
    FEMultMatrix(&local, &rotation, &parent);
    FEMultMatrix(&full, &local, &view);
    const u16 own = ++mContextCounter;
    // The group keeps its parent's context and only its children get own: a group in the package
    // has 0 and hands out 1.
    group->mRenderContext = context;
    mGameInterface->GenerateRenderContext(own, group);
    for (FEMinNode* node = group->mChildren.GetHead(); node; node = node->mNext) {
        FEObject* child = static_cast<FEObject*>(node);
        if (FEGroup* inner = AsGroup(child))
            RenderGroup(inner, local, view, own);
        else
            RenderObject(child, full, own);
    }
}
