// Packages: what they own, object walks and lookups, the current button,
// resources and mouse states, and the engine's priority-ordered list.
#include "fe/engine/core/fe_package.h"

#include "fe/engine/core/fe_game_interface.h"
#include "fe/engine/core/fe_list_box.h"
#include "fe/engine/core/fengine.h"

#include <cstring>

// Holds a package's storage, its set-up and its lookups, together with the list that keeps
// packages in priority order. Startup expects a package already filled: the host loads the
// resources, their handles are copied into objects and list-box cells, and the mouse states are
// built from the object tree. The hash and GUID finders, the mouse-state build and the whole-tree
// passes share Walk, so they agree on one depth-first order. Array lookups return pointers into
// the package's own arrays, which a later resize makes stale.
u32 FEPackage::uHoldDirtyFlags = 0xFFFFFFFFu;

namespace {

// A group is visited before its children, and its whole subtree before its next sibling. A false
// from the visitor ends the walk at every level. The visitor must not free or unlink the object it
// is given, since the type and the next link are read afterwards.
template <class F>
bool Walk(const FEMinList& objects, F&& visit) {
    for (FEMinNode* node = objects.GetHead(); node; node = node->mNext) {
        FEObject* object = static_cast<FEObject*>(node);
        if (!visit(object)) return false;
        if (object->mType == FE_Group && !Walk(static_cast<FEGroup*>(object)->mChildren, visit)) return false;
    }
    return true;
}

// The first object of the walk that matches, else null.
template <class P>
FEObject* FindFirst(const FEMinList& objects, P&& matches) {
    // The visitor answers !found, so the walk ends at the first hit and later objects with the
    // same hash or GUID are not reached.
    FEObject* found = nullptr;
    Walk(objects, [&](FEObject* object) {
        if (matches(object)) found = object;
        return !found;
    });
    return found;
}

// n entries of an engine-heap array, the first min(n, count) kept, new ones
// default-constructed; 0 frees it.
template <class T>
void ResizeArray(T*& items, u32& count, u32 n) {
    // Entries move by assignment before the old array is freed, so T must be assignable;
    // FEMsgTargetList, whose assignment is deleted, cannot be resized this way.
    T* fresh = n ? FEngNewArray<T>(n) : nullptr;
    for (u32 i = 0; i < n && i < count; ++i) fresh[i] = items[i];
    FEngDeleteArray(items);
    items = fresh;
    count = n;
}

} // namespace

void FEMsgTargetList::Allocate(u32 n) {
    FEObject** fresh = nullptr;
    if (n) {
        fresh = static_cast<FEObject**>(FEngMallocAligned(int(n * sizeof(FEObject*)), alignof(FEObject*)));
        for (u32 i = 0; i < n; ++i) fresh[i] = i < Count ? Targets[i] : nullptr;
    }
    FEngFree(Targets);
    Targets = fresh;
    Capacity = n;
    // Lowered only after the copy above, which needs the old count. Five targets cut to a capacity
    // of 3 keep the first three and leave Count at 3.
    if (Count > n) Count = n;
}

void FEMsgTargetList::AppendTarget(FEObject* object) {
    // A full list is reallocated with one more slot, so a Targets pointer held across an append
    // may be stale.
    if (Count == Capacity) Allocate(Capacity + 1);
    Targets[Count++] = object;
}

void FEButtonMap::SetCount(u32 n) {
    // Old entries are not carried over, unlike in FEMsgTargetList::Allocate. The reader therefore
    // sets the count before it fills any slot.
    FEngFree(Buttons);
    Buttons = nullptr;
    Count = n;
    if (!n) return;
    Buttons = static_cast<FEObject**>(FEngMallocAligned(int(n * sizeof(FEObject*)), alignof(FEObject*)));
    for (u32 i = 0; i < n; ++i) Buttons[i] = nullptr;
}

// The button map, message targets and mouse states only point at objects, so dropping them leaves
// the objects for mObjects.Purge. The host's resources are not unloaded here; that takes a call to
// Shutdown first.
FEPackage::~FEPackage() {
    SetFilename(nullptr);
    FEngDeleteArray(mResources);
    FEngDeleteArray(mMsgTargets);
    FEngFree(mResourceNames);
    FEngDeleteArray(mMouseStates);
    FEngDeleteArray(mLibraryRefs);
    mButtonMap.SetCount(0);
    mLibraryNames.Purge();
    mResponses.Purge();
    mObjects.Purge();
}

bool FEPackage::Startup(FEGameInterface* host) {
    if (!host || !host->LoadResources(this, mNumResources, mResources)) return false;
    // The handles exist only after LoadResources has succeeded. When it refuses, objects keep the
    // handles they had and no mouse states are built.
    ConnectObjectResources();
    BuildMouseObjectStateList();
    return true;
}

void FEPackage::Shutdown(FEGameInterface* host) {
    if (host) host->UnloadResources(this, mNumResources, mResources);
}

void FEPackage::ConnectObjectResources() {
    Walk(mObjects, [this](FEObject* object) {
        if (object->mType == FE_List) {
            FEListBox* box = static_cast<FEListBox*>(object);
            box->SetCurrentColumn(0);
            box->SetCurrentRow(0);
            for (u32 i = 0; box->mCells && i < box->mNumColumns * box->mNumRows; ++i) {
                ListBoxResource& cell = box->mCells[i].Resource;
                // A cell with an unknown resource index is reset to 0, whereas a plain object with
                // one keeps its handle. Library instances rely on the latter: with index 0xFFFF
                // they keep the handle taken from their library object.
                const bool known = cell.ResourceIndex < mNumResources;
                cell.Handle = known ? mResources[cell.ResourceIndex].Handle : 0;
                cell.UserParam = known ? mResources[cell.ResourceIndex].UserParam : 0;
            }
        } else if (object->mType != FE_Group && object->mType != FE_CodeList && object->mResourceIndex != 0xFFFF &&
                   object->mResourceIndex < mNumResources) {
            object->mHandle = mResources[object->mResourceIndex].Handle;
            object->mUserParam = mResources[object->mResourceIndex].UserParam;
        }
        return true;
    });
}

// Two walks: one to count, one to fill. Both test the same flag in the same order, so next ends
// exactly at count. Rebuilding starts StateFlags at 0 again, losing any pointer or button state.
void FEPackage::BuildMouseObjectStateList() {
    u32 count = 0;
    Walk(mObjects, [&count](FEObject* object) {
        count += (object->mFlags & FEObject::kMouseAware) ? 1 : 0;
        return true;
    });
    FEngDeleteArray(mMouseStates);
    mMouseStates = count ? FEngNewArray<FEObjectMouseState>(count) : nullptr;
    mNumMouseStates = count;
    u32 next = 0;
    Walk(mObjects, [this, &next](FEObject* object) {
        if (!(object->mFlags & FEObject::kMouseAware)) return true;
        mMouseStates[next].Object = object;
        mMouseStates[next++].Offset = OffsetCalculatron(object);
        return true;
    });
}

FEObjectMouseState* FEPackage::GetMouseObjectState(FEObject* object) {
    for (u32 i = 0; i < mNumMouseStates; ++i)
        if (mMouseStates[i].Object == object) return &mMouseStates[i];
    return nullptr;
}

namespace {

FEPoint PlanePosition(const FEObject* object) {
    // An object whose data block cannot hold an FEObjData counts as lying at the origin.
    if (!object->mData || object->mDataSize < sizeof(FEObjData)) return FEPoint{0.0f, 0.0f};
    return FEPoint{object->mData->Pos.x, object->mData->Pos.y};
}

// Depth first: true when target lies in objects, with at carried out
// through every group around it.
bool OffsetIn(const FEMinList& objects, const FEObject* target, FEPoint& at) {
    for (FEMinNode* node = objects.GetHead(); node; node = node->mNext) {
        const FEObject* object = static_cast<const FEObject*>(node);
        if (object == target) {
            at = PlanePosition(object);
            return true;
        }
        if (object->mType != FE_Group || !OffsetIn(static_cast<const FEGroup*>(object)->mChildren, target, at)) continue;
        if (object->mData && object->mDataSize >= sizeof(FEObjData)) {
            // Applied innermost group first as the recursion unwinds. A child at (10, 5) in a
            // group of size (2, 2) at (100, 50) comes out at (120, 60), which the next group
            // outwards then scales and shifts in turn.
            at.x = at.x * object->mData->Size.x + object->mData->Pos.x;
            at.y = at.y * object->mData->Size.y + object->mData->Pos.y;
        }
        return true;
    }
    return false;
}

} // namespace

FEPoint FEPackage::OffsetCalculatron(FEObject* object) const {
    FEPoint at{0.0f, 0.0f};
    return OffsetIn(mObjects, object, at) ? at : FEPoint{0.0f, 0.0f};
}

void FEPackage::UpdateMouseObjectOffsets(FEObject* object) {
    if (FEObjectMouseState* state = GetMouseObjectState(object)) state->Offset = OffsetCalculatron(object);
}

FEMessageResponse* FEPackage::FindResponse(u32 messageHash) const {
    for (FEMinNode* node = mResponses.GetHead(); node; node = node->mNext)
        if (static_cast<FEMessageResponse*>(node)->mMsgID == messageHash) return static_cast<FEMessageResponse*>(node);
    return nullptr;
}

FEMsgTargetList* FEPackage::GetMessageTargets(u32 messageHash) const {
    for (u32 i = 0; i < mNumMsgTargets; ++i)
        if (mMsgTargets[i].MsgID == messageHash) return &mMsgTargets[i];
    return nullptr;
}

FELibraryRef* FEPackage::FindLibraryReference(u32 refId) const {
    for (u32 i = 0; i < mNumLibraryRefs; ++i)
        if (mLibraryRefs[i].RefID == refId) return &mLibraryRefs[i];
    return nullptr;
}

void FEPackage::SetNumLibraryRefs(u32 n) { ResizeArray(mLibraryRefs, mNumLibraryRefs, n); }
void FEPackage::SetNumResources(u32 n) { ResizeArray(mResources, mNumResources, n); }

// Existing lists are dropped even when n equals the present count, so the lists have to be filled
// after this call.
void FEPackage::SetNumMsgTargets(u32 n) {
    // Target lists own arrays: fresh ones, not copies.
    FEngDeleteArray(mMsgTargets);
    mMsgTargets = n ? FEngNewArray<FEMsgTargetList>(n) : nullptr;
    mNumMsgTargets = n;
}

void FEPackage::SetFilename(const char* name) {
    // The old copy goes before the new one is made, so name must not point into mFilename.
    FEngFree(mFilename);
    mFilename = name ? FEngStrDup(name) : nullptr;
}

void FEPackage::InitializePackage() {
    Walk(mObjects, [](FEObject* object) {
        object->SetScript(kInitScript, true);
        object->mFlags |= FEObject::kAllDirty;
        return true;
    });
}

bool FEPackage::ForAllObjects(FEObjectCallback* callback) {
    return Walk(mObjects, [callback](FEObject* object) { return callback->Callback(object); });
}

FEObject* FEPackage::FindObjectByHash(u32 nameHash) {
    return FindFirst(mObjects, [nameHash](const FEObject* object) { return object->mNameHash == nameHash; });
}

FEObject* FEPackage::FindObjectByGUID(u32 guid) {
    return FindFirst(mObjects, [guid](const FEObject* object) { return object->mGUID == guid; });
}

// Each affected button gets two messages, one targeted at the button and one to sound that carries
// the button as an argument. The old button's pair is queued before the new one's, so choosing the
// current button again yields an unhighlight followed by a highlight. Without an engine the
// messages are dropped, but the button still changes.
void FEPackage::SetCurrentButton(FEObject* button, bool sendMessages, bool highlight) {
    if (sendMessages && mEngine) {
        if (mCurrentButton) {
            mEngine->QueueMessage(kButtonUnhighlight, nullptr, this, FEMessageNode::ObjectTarget(mCurrentButton), 0);
            mEngine->QueueMessage(kButtonUnhighlight, mCurrentButton, this, FETarget_Sound, 0);
        }
        if (button) {
            u32 message = highlight ? kButtonHighlight : kButtonUnhighlight;
            mEngine->QueueMessage(message, nullptr, this, FEMessageNode::ObjectTarget(button), 0);
            mEngine->QueueMessage(message, button, this, FETarget_Sound, 0);
        }
    }
    mCurrentButton = button;
}

u32 FEPackage::AsWord() const {
    Ptr32<const FEPackage> slot;
    return slot.TrySet(this) ? slot.Raw() : 0;
}

void FEPackageList::AddPackage(FEPackage* package) {
    // Searching from the tail puts a newcomer behind its equals: with priorities 1, 3, 3, 5, a new
    // 3 lands just before the 5. When every listed priority is higher, after ends as null.
    FEMinNode* after = GetTail();
    while (after && static_cast<FEPackage*>(after)->mPriority > package->mPriority) after = after->mPrev;
    AddNode(after, package);
}

// Only unlinks; the caller still owns the package and deletes it if need be, as GiveBackLibraries
// does.
bool FEPackageList::RemovePackage(FEPackage* package) {
    for (FEMinNode* node = GetHead(); node; node = node->mNext) {
        if (node != package) continue;
        RemNode(node);
        return true;
    }
    return false;
}

void FEPackageList::ReplaceParentLinks(FEPackage* from, FEPackage* to) {
    for (FEMinNode* node = GetHead(); node; node = node->mNext)
        if (static_cast<FEPackage*>(node)->mParent == from) static_cast<FEPackage*>(node)->mParent = to;
}

FEPackage* FEPackageList::FindByNameHash(u32 nameHash) const {
    for (FEMinNode* node = GetHead(); node; node = node->mNext)
        if (static_cast<FEPackage*>(node)->GetNameHash() == nameHash) return static_cast<FEPackage*>(node);
    return nullptr;
}
