// The per-frame object update: the current script's clock with its end
// (chain, loop, ping-pong, stop), the script's timed events, the tracks into
// the data block, the kind's own step and the dirty bits.
#include "fe/engine/core/fe_code_list_box.h"
#include "fe/engine/core/fe_game_interface.h"
#include "fe/engine/core/fe_package.h"
#include "fe/engine/core/fengine.h"

#include <cstring>

namespace {

constexpr u32 kAnimatingBits = FEObject::kValueChanged | FEObject::kColorAnimating | FEObject::kTrackAnimating;
constexpr u32 kEndModeOnce = 0;
constexpr u32 kEndModeLoop = 1;
constexpr u32 kEndModePingPong = 2;

// Dirty bits are only cleared when the engine does not hold them (a render
// has consumed them since the last update).
void ClearUnlessHeld(FEObject* object, u32 bits) {
    if (FEPackage::uHoldDirtyFlags == 0) object->mFlags &= ~bits;
}

void MarkRedraw(FEObject* object) {
    if (object->mFlags & kAnimatingBits) object->mFlags |= FEObject::kNeedsRedraw;
}

// A write that changes the block marks the object for redraw itself (a
// stopped package sets no flags): a track of one key (a "HIGHLIGHT" colour, a
// "HIDE") is finished by the frame it writes, so no animating bit is left to
// say its drawing is stale.
void Write(FEObject* object, const FEKeyTrack& track, const FEGenericVal& value, bool executing) {
    u32 at = track.GetOffset() * 4;
    u32 size = track.mParamSize > sizeof value ? u32(sizeof value) : track.mParamSize;
    if (!object->mData || at + size > object->mDataSize) return;
    u8* field = reinterpret_cast<u8*>(object->mData) + at;
    if (std::memcmp(field, value.mWords, size) == 0) return;
    std::memcpy(field, value.mWords, size);
    if (executing) object->mFlags |= FEObject::kNeedsRedraw;
}

// Evaluates one track into the object; a running package skips finished ones.
void Evaluate(FEObject* object, FEKeyTrack& track, s32 t, bool executing) {
    FEGenericVal value;
    if (executing ? FEKeyInterpFast(&track, t, value) : FEKeyInterp(&track, t, value))
        Write(object, track, value, executing);
}

bool Finished(const FEKeyTrack& track) { return (track.mInterpAction & FEKeyTrack::kFinished) != 0; }

s32 Alpha(const FEObject* object) {
    return object->mData && object->mDataSize >= sizeof(FEColor) ? object->mData->Col.a : 0;
}

} // namespace

void FEPackage::Update(FEngine* engine, s32 deltaTime) {
    mEngine = engine;
    mDeltaTime = deltaTime;
    for (FEMinNode* node = mObjects.GetHead(); node; node = node->mNext)
        UpdateObject(static_cast<FEObject*>(node), deltaTime);
}

void FEPackage::UpdateGroup(FEGroup* group, s32 deltaTime) {
    for (FEMinNode* node = group->mChildren.GetHead(); node; node = node->mNext)
        UpdateObject(static_cast<FEObject*>(node), deltaTime, group->mFlags & FEObject::kAllDirty);
}

void FEPackage::UpdateObject(FEObject* object, s32 deltaTime, u32 inherited) {
    FEScript* script = object->mCurrentScript;
    if (!script) {
        // An object without a current script (a file object with no "Init")
        // is left alone; a group of them still updates its children, which
        // have scripts of their own.
        object->mFlags |= inherited;
        if (FEGroup* group = AsGroup(object)) UpdateGroup(group, deltaTime);
        return;
    }
    // Last frame's redraw is consumed before the group's bits come in: a
    // group redrawn this frame (its children's drawing takes its colour) has
    // them redrawn too.
    if ((object->mFlags | inherited) & kAnimatingBits)
        object->mFlags |= FEObject::kNeedsRedraw;
    else
        ClearUnlessHeld(object, FEObject::kNeedsRedraw);
    object->mFlags |= inherited;

    const bool executing = mExecuting != 0;
    const s32 u = script->mCurrentTime;
    const s32 w = script->mLength;
    // In 64 bits: a script that never ends keeps counting.
    const s64 advanced = s64(u) + mDeltaTime;
    s32 time = advanced < 0 ? 0 : advanced > 0x7FFFFFFF ? 0x7FFFFFFF : s32(advanced);
    const u32 mode = script->mScriptFlags & FEScript::kEndModeMask;
    bool chainedNow = false;

    if (time >= w && executing) {
        if (FEScript* chained = script->mChainedScript) {
            UpdateObjectTracks(object, script);
            s32 overflow = time - w;
            script->mCurrentTime = 0;
            IssueScriptMessages(mEngine, object, script, u, w);
            object->SetCurrentScript(chained);
            script = chained;
            chainedNow = true;
            time = overflow;
            script->mCurrentTime = time;
            IssueScriptMessages(mEngine, object, script, 0, overflow);
        } else if (mode == kEndModeOnce) {
            IssueScriptMessages(mEngine, object, script, u, w);
            time = w + 1;
        } else if (mode == kEndModeLoop) {
            if (w >= 1) {
                IssueScriptMessages(mEngine, object, script, u, w);
                time %= w;
                IssueScriptMessages(mEngine, object, script, 0, time);
                object->SetupMoveToTracks();
            } else {
                time = 0;
            }
        } else if (mode == kEndModePingPong) {
            // The backward half fires no events.
            time = w < 1 ? 0 : s32(s64(time) % (2 * s64(w)));
        }
    } else if (executing && script->mEvents.mCount) {
        if (mode == kEndModeLoop && time < u) {
            IssueScriptMessages(mEngine, object, script, u, w);
            IssueScriptMessages(mEngine, object, script, 0, time);
        } else if (mode <= kEndModePingPong) {
            IssueScriptMessages(mEngine, object, script, u, time);
        }
    }
    script->mCurrentTime = time;

    // A play-once script that ended before this frame, on an object nothing
    // changed, has nothing left to write.
    const bool stillFinished = !chainedNow && u == w + 1 && time == w + 1;
    const bool changed = (object->mFlags & FEObject::kValueChanged) != 0;
    if (!(executing && stillFinished && !changed)) UpdateObjectTracks(object, script);

    // The kind's own step (looked up by class: a record whose kind id does
    // not match its class is only animated).
    switch (object->GetClass()) {
    case FEObject::Class::kGroup: UpdateGroup(static_cast<FEGroup*>(object), deltaTime); break;
    case FEObject::Class::kListBox: static_cast<FEListBox*>(object)->Update(deltaTime); break;
    case FEObject::Class::kCodeListBox: static_cast<FECodeListBox*>(object)->Update(deltaTime); break;
    case FEObject::Class::kMovie:
        if (executing) static_cast<FEMovie*>(object)->mMovieTime += u32(deltaTime);
        break;
    case FEObject::Class::kPlain: break;
    }

    if ((object->mFlags & FEObject::kMouseAware) && (object->mFlags & (FEObject::kValueChanged | FEObject::kTrackAnimating)))
        UpdateMouseObjectOffsets(object);

    if (executing && script->mCurrentTime == script->mLength + 1 && !changed)
        ClearUnlessHeld(object, FEObject::kColorAnimating | FEObject::kTrackAnimating);
    ClearUnlessHeld(object, FEObject::kValueChanged);
    MarkRedraw(object);
}

void FEPackage::UpdateObjectTracks(FEObject* object, FEScript* script) {
    if (!script) return;
    const s32 t = script->mCurrentTime;
    const bool executing = mExecuting != 0;
    FEKeyTrack* colour = script->mTrackCount && script->mTracks[0].GetOffset() == 0 ? &script->mTracks[0] : nullptr;
    if (colour) {
        Evaluate(object, *colour, t, executing);
        if (executing) {
            if (!Finished(*colour))
                object->mFlags |= FEObject::kColorAnimating;
            else
                ClearUnlessHeld(object, FEObject::kColorAnimating);
        }
    } else if (executing) {
        ClearUnlessHeld(object, FEObject::kColorAnimating);
    }
    // A transparent object shows nothing: its other tracks wait until its
    // alpha comes back.
    bool allFinished = true;
    const bool visible = Alpha(object) != 0;
    if (visible) {
        for (u32 i = 0; i < script->mTrackCount; ++i) {
            Evaluate(object, script->mTracks[i], t, executing);
            allFinished = allFinished && Finished(script->mTracks[i]);
        }
    }
    if (executing) {
        if (allFinished || !visible)
            ClearUnlessHeld(object, FEObject::kTrackAnimating);
        else
            object->mFlags |= FEObject::kTrackAnimating;
    }
    MarkRedraw(object);
}

void FEPackage::IssueScriptMessages(FEngine* engine, FEObject* object, FEScript* script, s32 from, s32 to) {
    if (!script || to < from) return;
    const FEEventList& events = script->mEvents;
    for (u32 i = 0; i < events.mCount; ++i) {
        const FEEvent& event = events.mEvents[i];
        const s64 at = event.mTime;
        if (!((at >= from && at < to) || (at == to && to == script->mLength))) continue;
        switch (event.mTarget) {
        case FETarget_Package:
        case FETarget_Sound:
        case FETarget_EngineCommand:
            if (engine) engine->QueueMessage(event.mMsgID, object, this, event.mTarget, 0);
            continue;
        case FETarget_Game:
            if (engine && engine->mGameInterface)
                engine->mGameInterface->NotificationMessage(event.mMsgID, object, 0, AsWord());
            continue;
        default:
            break;
        }
        FEObject* target = event.mTarget == FETarget_AllPackages ? nullptr : FindObjectByGUID(event.mTarget);
        if (event.mMsgID == kSetCurrentButton) {
            SetCurrentButton(target ? target : FindObjectByGUID(0), true, true);
            continue;
        }
        if (engine)
            engine->QueueMessage(event.mMsgID, object, this,
                                 target ? FEMessageNode::ObjectTarget(target) : u32(FETarget_AllPackages), 0);
    }
}
