// Pads and the mouse: hold times, the pad messages a package gets for its
// buttons with the current button's press and release, directional impulses
// with their repeat timing and the highlight moves they make, and the pointer
// messages of mouse-aware objects.
#include "fe/engine/core/fe_pad.h"

#include "fe/engine/core/fe_game_interface.h"
#include "fe/engine/core/fengine.h"

#include <initializer_list>

namespace {

// Fills the Pressed and Released slots of bits that have no button name; the first four bits get
// their messages from Direction instead.
constexpr u32 kNone = 0xFFFFFFFFu;

// The pad messages by bit and by direction, hashed once.
struct PadMessages {
    u32 Pressed[FEPad_NumBits];
    u32 Released[FEPad_NumBits];
    u32 TriggerHeld[2]; // left, right
    u32 Direction[8];

    // Both name tables are positional: kButtons must follow the order of the pad bits, and
    // kDirections runs clockwise from UP at 0 to UPLEFT at 7, the numbering that kImpulseDir uses.
    PadMessages() {
        static const char* const kButtons[FEPad_NumBits] = {
            nullptr,    nullptr,    nullptr,    nullptr,    "ACCEPT",   "BACK",     "START",
            "LTRIGGER", "RTRIGGER", "BUTTON0",  "BUTTON1",  "BUTTON2",  "BUTTON3",  "BUTTON4",
            "BUTTON5",  "BUTTON6",  "BUTTON7",  "BUTTON8",  "BUTTON9"};
        static const char* const kDirections[8] = {"UP",   "UPRIGHT",  "RIGHT", "DOWNRIGHT",
                                                   "DOWN", "DOWNLEFT", "LEFT",  "UPLEFT"};
        char text[40];
        for (u32 b = 0; b < FEPad_NumBits; ++b) {
            Pressed[b] = Released[b] = kNone;
            if (!kButtons[b]) continue;
            Pressed[b] = FEHashUpper(Compose(text, "PAD_", kButtons[b], ""));
            Released[b] = FEHashUpper(Compose(text, "PAD_", kButtons[b], "_RELEASED"));
        }
        TriggerHeld[0] = FEHashUpper("PAD_LTRIGGER_HELD");
        TriggerHeld[1] = FEHashUpper("PAD_RTRIGGER_HELD");
        for (u32 d = 0; d < 8; ++d) Direction[d] = FEHashUpper(Compose(text, "PAD_", kDirections[d], ""));
    }
    // Joins three parts into the caller's buffer and returns it, so the result can go straight
    // into the hash. Text past 39 characters is cut to leave room for the terminator; the longest
    // name built here, PAD_LTRIGGER_RELEASED, has 21.
    static const char* Compose(char (&out)[40], const char* a, const char* b, const char* c) {
        u32 n = 0;
        for (const char* part : {a, b, c})
            for (; *part && n + 1 < sizeof out; ++part) out[n++] = *part;
        out[n] = 0;
        return out;
    }
};

// The table is built on the first call and shared by later ones.
const PadMessages& Messages() {
    static const PadMessages messages;
    return messages;
}

// Impulse directions, diagonals first: the pad bits (0xFF: none) and the direction.
struct ImpulseDir {
    u8 First, Second, Direction;
};
// Diagonals must stay first because the impulse loop returns at the first entry that fires; with
// UP ahead of them, Up and Right together would give UP, not UPRIGHT. An entry's index is also its
// bit in the repeat masks.
constexpr ImpulseDir kImpulseDir[8] = {
    {FEPad_Up, FEPad_Left, 7},  {FEPad_Up, FEPad_Right, 1},  {FEPad_Down, FEPad_Left, 5},
    {FEPad_Down, FEPad_Right, 3}, {FEPad_Up, 0xFF, 0},       {FEPad_Left, 0xFF, 6},
    {FEPad_Down, 0xFF, 4},        {FEPad_Right, 0xFF, 2},
};

// Per bit this frame, over the pads a package takes: who pressed, held and
// released it, and the longest hold time among those holding it now.
struct PadTables {
    u32 Pressed[FEPad_NumBits] = {};
    u32 Held[FEPad_NumBits] = {};
    u32 Released[FEPad_NumBits] = {};
    u32 HoldTime[FEPad_NumBits] = {};

    // Adds one pad's state for padBit to the slot bit. The two differ when Start also counts as
    // Accept, and the OR then merges both buttons. With pad 2 pressing, Pressed[bit] gains the
    // value 4.
    void Record(const FEJoyPad& pad, u32 padIndex, u32 bit, u32 padBit) {
        const u32 mask = 1u << padBit;
        const u32 who = 1u << padIndex;
        if (pad.WasPressed(mask)) Pressed[bit] |= who;
        if (pad.WasHeld(mask)) Held[bit] |= who;
        if (pad.WasReleased(mask)) Released[bit] |= who;
        // The button must be down now, because a pad's HoldTime keeps its last value after
        // release.
        if ((pad.Buttons & mask) && pad.HoldTime[padBit] > HoldTime[bit]) HoldTime[bit] = pad.HoldTime[padBit];
    }
};

} // namespace

// Call once per frame, since the press and release edges come from comparing Buttons with
// PrevButtons. The hold time is 0 on the frame of the press and grows from the next one: with
// steps of 16 it reads 0, 16, 32. A released bit keeps its time until it is pressed again.
void FEJoyPad::Update(u32 buttons, u32 deltaTime) {
    PrevButtons = Buttons;
    Buttons = buttons;
    for (u32 bit = 0; bit < 32; ++bit) {
        const u32 mask = 1u << bit;
        if (!(Buttons & mask)) continue;
        HoldTime[bit] = (PrevButtons & mask) ? HoldTime[bit] + deltaTime : 0;
    }
}

// Gives the shortest stored time among the buttons in mask, so a combination is as old as its
// latest press. An empty mask returns 0xFFFFFFFF.
u32 FEJoyPad::HeldFor(u32 mask) const {
    u32 least = 0xFFFFFFFFu;
    for (u32 bit = 0; bit < 32; ++bit)
        if ((mask & (1u << bit)) && HoldTime[bit] < least) least = HoldTime[bit];
    return least;
}

// Stops at 0, as the unsigned subtraction would otherwise wrap: taking 100 from 250 leaves 150,
// but from 60 leaves 0.
void FEJoyPad::DecrementHold(u32 mask, u32 amount) {
    for (u32 bit = 0; bit < 32; ++bit)
        if (mask & (1u << bit)) HoldTime[bit] = HoldTime[bit] > amount ? HoldTime[bit] - amount : 0;
}

void FEMouse::Update(const FEMouseInfo& info, u32 deltaTime) {
    // Must come before X and Y are overwritten, or the pointer would never seem to move.
    Moved = (info.X != X || info.Y != Y) ? 1 : 0;
    X = info.X;
    Y = info.Y;
    Wheel = info.Wheel;
    PrevMouseButtons = MouseButtons;
    MouseButtons = info.MouseButtons;
    for (u32 bit = 0; bit < 3; ++bit) {
        if (!(MouseButtons & (1u << bit))) continue;
        MouseHoldTime[bit] = (PrevMouseButtons & (1u << bit)) ? MouseHoldTime[bit] + deltaTime : 0;
    }
}

// Queues the message twice with the same sender and control mask, first for the button, or for the
// package's responses when button is null, then for sound.
void FEngine::SendWithSound(u32 message, FEObject* button, FEPackage* package, u32 controlMask) {
    QueueMessage(message, button, package, button ? FEMessageNode::ObjectTarget(button) : u32(FETarget_PackageResponse),
                 controlMask);
    QueueMessage(message, button, package, FETarget_Sound, controlMask);
}

// The button has first claim and the package is the fallback, with a null sender. If neither has a
// response, nothing is queued, not even the sound copy. The package must not be null.
void FEngine::SendToButtonOrPackage(u32 message, FEObject* button, FEPackage* package, u32 controlMask) {
    if (button && button->FindResponse(message))
        SendWithSound(message, button, package, controlMask);
    else if (package->FindResponse(message))
        SendWithSound(message, nullptr, package, controlMask);
}

// Turns this frame's pad state into messages for one package: buttons first, then at most one
// directional impulse. Bit p of mControlMask admits pad p.
void FEngine::ProcessPadsForPackage(FEPackage* package) {
    const u32 mask = package->mControlMask;
    if (!mask || !mJoyPads) return;
    // Pad numbers are used as shift counts on 32-bit masks, hence the cap.
    const u32 pads = mNumJoyPads < 32 ? mNumJoyPads : 32;
    // PrevButtons counts too, so the frame in which the last button is let go still gets through
    // to send its release.
    bool active = false;
    for (u32 p = 0; p < pads; ++p)
        if ((mask & (1u << p)) && (mJoyPads[p].Buttons | mJoyPads[p].PrevButtons)) active = true;
    if (!active) return;
    const PadMessages& names = Messages();
    PadTables t;
    auto record = [&](u32 bit, u32 padBit) {
        for (u32 p = 0; p < pads; ++p)
            if (mask & (1u << p)) t.Record(mJoyPads[p], p, bit, padBit);
    };

    // mInputEnabled is tested again for each bit because handling the queue at the end of the body
    // can change it; the current button is read afresh for the same reason.
    for (u32 b = FEPad_Accept; b < FEPad_NumBits && package->mInputEnabled; ++b) {
        record(b, b);
        // Start is merged into Accept here and still has its own turn later in the loop, so one
        // press can produce messages for both.
        if (b == FEPad_Accept && package->mStartIsAccept) record(b, FEPad_Start);
        if (!(t.Pressed[b] | t.Held[b] | t.Released[b])) continue;
        FEObject* current = package->mCurrentButton;
        if (t.Pressed[b]) {
            // Remembers where the press began, so that the release can be matched to the same
            // button.
            mPressedButton[b] = current;
            // If the current button does not respond to kButtonPressed, Accept goes to the package
            // alone; the other buttons try the current button before the package.
            if (b == FEPad_Accept && current && current->FindResponse(kButtonPressed))
                SendWithSound(kButtonPressed, current, package, t.Pressed[b]);
            else if (b == FEPad_Accept)
                SendToButtonOrPackage(names.Pressed[b], nullptr, package, t.Pressed[b]);
            else
                SendToButtonOrPackage(names.Pressed[b], current, package, t.Pressed[b]);
        }
        // The index needs RTrigger to be the bit right after LTrigger.
        if ((b == FEPad_LTrigger || b == FEPad_RTrigger) && t.Held[b])
            SendToButtonOrPackage(names.TriggerHeld[b - FEPad_LTrigger], current, package, t.Held[b]);
        if (t.Released[b]) {
            u32 message = names.Released[b];
            // The button hears the release only if it also took the press and is still current. In
            // that case Accept's message becomes kButtonReleased for the package as well;
            // otherwise the package is offered PAD_ACCEPT_RELEASED.
            if (current && mPressedButton[b] == current) {
                mPressedButton[b] = nullptr;
                if (b == FEPad_Accept) message = kButtonReleased;
                if (current->FindResponse(message)) SendWithSound(message, current, package, t.Released[b]);
            }
            if (package->FindResponse(message)) SendWithSound(message, nullptr, package, t.Released[b]);
        }
        if (mMessageQueue.GetNumElements()) ProcessMessageQueue();
    }
    for (u32 b = FEPad_Up; b <= FEPad_Right; ++b) record(b, b);

    for (u32 e = 0; e < 8 && package->mInputEnabled; ++e) {
        const ImpulseDir& entry = kImpulseDir[e];
        const u32 a = entry.First;
        const bool pair = entry.Second != 0xFF;
        const u32 c = pair ? entry.Second : a;
        // A diagonal is as old as its younger half: Up held for 500 and Right for 200 give 200.
        const u32 time = pair ? (t.HoldTime[a] < t.HoldTime[c] ? t.HoldTime[a] : t.HoldTime[c]) : t.HoldTime[a];
        // The masks are ANDed per pad, so both halves must come from the same pad: Up on pad 0 (1)
        // and Right on pad 1 (2) give 0.
        const u32 from = pair ? ((t.Pressed[a] & t.Pressed[c]) | (t.Held[a] & t.Held[c])) : (t.Pressed[a] | t.Held[a]);
        const bool fresh = pair ? (t.Pressed[a] & t.Pressed[c]) != 0 : t.Pressed[a] != 0;
        const u32 threshold = (mPrevRepeatMask & (1u << e)) ? kRepeatTime : kFirstRepeatTime;
        // An impulse fires on the press itself, at time 0, and again whenever the hold time
        // reaches the threshold. The wait is kFirstRepeatTime until this direction's repeat bit is
        // set, then kRepeatTime.
        if (!(time >= threshold || (fresh && time == 0))) {
            if (time == 0) mRepeatMask &= ~(1u << e);
            if (mMessageQueue.GetNumElements()) ProcessMessageQueue();
            continue;
        }
        // The initial press has time 0 and leaves the bit alone, so the longer-term repeat state
        // begins with the first impulse that comes from holding.
        if (time) mRepeatMask |= 1u << e;
        // Notes how much hold time this impulse uses up for each bit involved; for a single
        // direction a and c are the same slot.
        mHoldDecrement[a] = mHoldDecrement[c] = threshold;
        mHoldDecrementMask |= (1u << a) | (1u << c);
        t.HoldTime[a] = t.HoldTime[c] = 0;
        const u32 message = names.Direction[entry.Direction];
        FEObject* current = package->mCurrentButton;
        if (!current) {
            if (package->FindResponse(message)) SendWithSound(message, nullptr, package, from);
            return;
        }
        // kNoPadNavigation stops the highlight from moving, but the direction message is still
        // sent.
        bool navigate = !(current->mFlags & FEObject::kNoPadNavigation);
        if (FEMessageResponse* response = current->FindResponse(message)) {
            QueueMessage(message, current, package, FEMessageNode::ObjectTarget(current), from);
            // A response that contains 260 also keeps the highlight where it is.
            navigate = navigate && response->FindResponse(260) < 0;
        } else {
            QueueMessage(message, current, package, FETarget_PackageResponse, from);
        }
        QueueMessage(message, current, package, FETarget_Sound, from);
        FEObject* next = navigate ? package->mButtonMap.GetButtonFrom(current, entry.Direction, mGameInterface, mButtonWrapMode)
                                  : nullptr;
        if (next) {
            // Pending presses are ended before the highlight moves, so the old button gets its
            // release ahead of the unhighlight message. With the slot cleared, the later physical
            // release no longer matches a button.
            for (u32 b = FEPad_Accept; b < FEPad_NumBits; ++b) {
                if (!mPressedButton[b]) continue;
                mPressedButton[b] = nullptr;
                const u32 released = b == FEPad_Accept ? kButtonReleased : names.Released[b];
                if (current->FindResponse(released)) SendWithSound(released, current, package, t.Released[b]);
            }
            package->SetCurrentButton(next, true, true);
        }
        // One impulse per call, whether or not the highlight moved.
        return;
    }
}

// The mouse shares bit 0 of the control mask with pad 0.
void FEngine::ProcessMouseForPackage(FEPackage* package) {
    if (!(package->mControlMask & 1) || !package->mInputEnabled) return;
    for (u32 i = 0; i < package->mNumMouseStates; ++i)
        UpdateMouseState(package, package->mMouseStates[i], float(mMouse.X), float(mMouse.Y));
}

// Compares the pointer and mouse buttons with the object's StateFlags from the last update: bit 1
// is touching, 2 the left button and 4 the right. The early returns leave those flags as they
// were.
void FEngine::UpdateMouseState(FEPackage* package, FEObjectMouseState& state, float x, float y) {
    FEObject* object = state.Object;
    if (!object) return;
    const u32 disabled = FEObject::kButton | FEObject::kButtonDisabled;
    if ((object->mFlags & disabled) == disabled) return;
    if (mGameInterface && !mGameInterface->IsFEObjectVisible(object)) return;
    // The centre is the object's position here; a string's text offset is the host's to allow for.
    FEPoint centre{0.0f, 0.0f};
    // The size check ensures the data is large enough to hold Pos; otherwise the centre stays at
    // 0, 0.
    if (object->mData && object->mDataSize >= sizeof(FEObjData)) centre = FEPoint{object->mData->Pos.x, object->mData->Pos.y};
    // Shifts the pointer by the gap between the state's offset and the object's position: with
    // offset 110 and position 100, a pointer at 115 is tested as 105. Without a game interface
    // nothing is touched.
    const bool touching = mGameInterface && mGameInterface->DoesPointTouchObject(x - (state.Offset.x - centre.x),
                                                                                 y - (state.Offset.y - centre.y), object);
    const u32 target = FEMessageNode::ObjectTarget(object);
    auto send = [&](u32 message) { QueueMessage(message, nullptr, package, target, 0); };
    if (touching)
        send((state.StateFlags & 1) ? FEMsg_MouseOver : FEMsg_MouseEnter);
    else if (state.StateFlags & 1)
        send(FEMsg_MouseExit);
    // Mouse button, its state bit, and its held, pressed and released messages.
    static constexpr struct {
        u16 Button;
        u32 State, Held, Pressed, Released;
    } kButtons[2] = {{1, 2, FEMsg_MouseLeftHeld, FEMsg_MouseLeftPressed, FEMsg_MouseLeftReleased},
                     {2, 4, FEMsg_MouseRightHeld, FEMsg_MouseRightPressed, FEMsg_MouseRightReleased}};
    u32 flags = touching ? 1u : 0u;
    for (const auto& b : kButtons) {
        const bool down = (mMouse.MouseButtons & b.Button) != 0;
        const bool was = (state.StateFlags & b.State) != 0;
        if (down && was)
            send(b.Held);
        else if (down && touching)
            send(b.Pressed);
        else if (!down && was && touching)
            send(b.Released);
        // The bit follows the mouse button even off the object, so a button already down when the
        // pointer arrives sends held, not pressed.
        flags |= down ? b.State : 0u;
    }
    if (touching && mMouse.Wheel > 0) send(FEMsg_MouseWheelUp);
    if (touching && mMouse.Wheel < 0) send(FEMsg_MouseWheelDown);
    // Stored last, because the tests above need the previous flags.
    state.StateFlags = flags;
}
