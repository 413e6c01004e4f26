// Packages: object walks and lookups, the current button.
#include "fe/engine/core/fe_package.h"

#include "fe/engine/core/fengine.h"

u32 FEPackage::uHoldDirtyFlags = 0xFFFFFFFFu;

namespace {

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
    FEObject* found = nullptr;
    Walk(objects, [&](FEObject* object) {
        if (matches(object)) found = object;
        return !found;
    });
    return found;
}

} // namespace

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
