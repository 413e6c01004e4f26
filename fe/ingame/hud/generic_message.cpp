// Flasher records: choosing one for a request, starting the highest pending
// one on its panel, and freeing or restarting them when their script ends.
#include "fe/ingame/hud/generic_message.h"

#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "foundation/base/name_hash.h"

#include <cstring>

namespace {
// Queues short flasher texts per panel and plays them through the panel's script. A request claims
// a record and leaves it pending; Update then starts the best pending record through Show, and the
// state of its script decides when it ends or starts again. A record goes from pending to running
// or looping, and a one-shot returns to free when its script stops. Both panels use the same code,
// with Records picking the array, and one message at a time is started on a panel.
const u32 kPanelHide = bStringHash("HIDE");
const u32 kIconInit = bStringHash("INIT");
} // namespace

// Each panel group is looked up twice: as an object, to run scripts on, and as a group, so that
// its leaves join the list Toggle works on. Registering changes no visibility by itself.
GenericMessage::GenericMessage(UCOM::Object* owner, const char* package, int)
    : HudElement(package), IGenericMessage(owner) {
    auto find = [package](const char* name) { return FE::Object::FindObject(package, bStringHash(name)); };
    mPrimaryGroup = find("GENERICMESSAGEPRIMARY1");
    RegisterGroup(FE::Object::FindGroup(package, bStringHash("GENERICMESSAGEPRIMARY1")));
    mHeader = find("HEADER1");
    mBody1 = find("SUBHEADER_1");
    mBody2 = find("SUBHEADER_2");
    mIcon = find("FLASHER_ICON1");
    mIconBacking = find("MAINFLASHER_PULSE1");
    mIconMaster = find("MASTER_FLASHER_ICON_GROUP");
    mSecondaryGroup = find("GENERICMESSAGESECONDARY1");
    RegisterGroup(FE::Object::FindGroup(package, bStringHash("GENERICMESSAGESECONDARY1")));
    mSecondaryHeader = find("HEADERSECONDARY1");
    mSecondaryBody = find("SUBHEADERSECONDARY_1");
}

// Both outputs are written before the size is looked at, so each buffer needs room for at least
// one character even when there is no text.
void GenericMessage::GetSeparateStrings(const char* text, char* first, char* second, int size) {
    first[0] = second[0] = '\0';
    if (!text || size <= 0) return;
    const char* cut = std::strchr(text, '\n');
    if (!cut) cut = std::strchr(text, '^');
    // One byte is kept for the terminator. With size 4, "ABCDE^FG" gives "ABC" and "FG": each part
    // is cut by itself, and the second starts after the separator however much of the first was
    // dropped.
    const size_t limit = size_t(size - 1);
    if (!cut) {
        const size_t n = std::min(std::strlen(text), limit);
        std::memcpy(first, text, n);
        first[n] = '\0';
        return;
    }
    const size_t n = std::min(size_t(cut - text), limit);
    std::memcpy(first, text, n);
    first[n] = '\0';
    const size_t m = std::min(std::strlen(cut + 1), limit);
    std::memcpy(second, cut + 1, m);
    second[m] = '\0';
}

// Picks the record a request may overwrite, or null when it must be refused. A looping message is
// dealt with first, because it holds the panel until something of equal or higher priority
// displaces it.
GenericMessageData* GenericMessage::GetWritableMessageData(MESSAGE_MODE mode, MESSAGE_PLACEMENT placement,
                                                            MESSAGE_PRIORITY priority) {
    GenericMessageData* records = Records(placement);
    for (int i = 0; i < kMaxMessages; ++i) {
        GenericMessageData& looping = records[i];
        if (looping.mState != GenericMessageData::kLooping) continue;
        if ((mode != MESSAGE_MODE_ONESHOT && mode != MESSAGE_MODE_LOOPING) || priority < looping.mPriority)
            return nullptr;
        // The looping message goes back to pending (into the first record it
        // may take, possibly its own), and the new message takes its record.
        looping.mState = GenericMessageData::kRunning;
        const GenericMessageData saved = looping;
        GenericMessageData* again = nullptr;
        // The displaced record counts as running during this search, so it can be chosen itself.
        // With record 0 pending at 2, record 1 looping at 3 and a request at 3, the looping
        // message moves to record 0 as pending and the request gets record 1.
        for (int k = 0; k < kMaxMessages && !again; ++k) {
            GenericMessageData& r = records[k];
            if ((r.mState == GenericMessageData::kPending || r.mState == GenericMessageData::kRunning) &&
                r.mPriority <= saved.mPriority)
                again = &r;
        }
        if (again) {
            *again = saved;
            again->mState = GenericMessageData::kPending;
        }
        // This state lasts until RequestGenericMessage fills the record and marks it pending.
        looping.mState = GenericMessageData::kLooping;
        return &looping;
    }
    GenericMessageData* freeRecord = nullptr;
    for (int i = 0; i < kMaxMessages; ++i) {
        GenericMessageData& r = records[i];
        if (r.mState == GenericMessageData::kFree) {
            // A free record is remembered but not taken at once, since a later record of equal or
            // lower priority is preferred.
            if (!freeRecord) freeRecord = &r;
        } else if ((r.mState == GenericMessageData::kPending || r.mState == GenericMessageData::kRunning) &&
                   r.mPriority <= priority) {
            // Equal priority replaces. With record 0 running at 2 and record 1 free, a request at
            // 2 overwrites record 0, while a request at 1 goes to record 1.
            return &r;
        }
    }
    return freeRecord;
}

// Stores the message without starting it; Show runs from a later Update. False means that both
// records hold messages of higher priority, or that a looping message could not be displaced.
bool GenericMessage::RequestGenericMessage(const char* text, u32 icon, u32 script, MESSAGE_MODE mode,
                                           MESSAGE_PLACEMENT placement, MESSAGE_PRIORITY priority) {
    GenericMessageData* d = GetWritableMessageData(mode, placement, priority);
    if (!d) return false;
    // Clearing the whole buffer also terminates the text, since at most 95 of its 96 bytes are
    // copied.
    std::memset(d->mText, 0, sizeof d->mText);
    if (text) std::memcpy(d->mText, text, strnlen(text, sizeof d->mText - 1));
    d->mIcon = icon;
    d->mScript = script;
    d->mMode = mode;
    d->mPlacement = placement;
    d->mPriority = priority;
    // The panel is unknown until Show sets it, so a pointer left by the record's former message
    // must not survive.
    d->mFlasher = nullptr;
    d->mState = GenericMessageData::kPending;
    return true;
}

void GenericMessage::HideLoopingGenericMessage(MESSAGE_PLACEMENT placement, MESSAGE_PRIORITY priority) {
    for (int i = 0; i < kMaxMessages; ++i) {
        GenericMessageData& r = Records(placement)[i];
        // The test is on the mode, not the state, so a looping message still waiting its turn is
        // dropped too. The priority must match exactly.
        if (r.mMode != MESSAGE_MODE_LOOPING || r.mPriority != priority || r.mState == GenericMessageData::kFree)
            continue;
        FE::Object::SetScript(r.mFlasher, kPanelHide, true);
        r.mState = GenericMessageData::kFree;
    }
}

// Pending messages do not count, so this can be false just after a request was accepted.
bool GenericMessage::AreAnyGenericMessagesVisible(MESSAGE_PLACEMENT placement) const {
    for (int i = 0; i < kMaxMessages; ++i) {
        const int s = Records(placement)[i].mState;
        if (s == GenericMessageData::kRunning || s == GenericMessageData::kLooping) return true;
    }
    return false;
}

bool GenericMessage::IsGenericMessageVisible(MESSAGE_PLACEMENT placement, const char* text) const {
    if (!text) return false;
    const u32 label = bStringHash(text);
    const char* shown = Localize::DoesStringExist(label) ? Localize::GetLocalizedString(label) : text;
    for (int i = 0; i < kMaxMessages; ++i) {
        const GenericMessageData& r = Records(placement)[i];
        // Comparing 95 characters matches the cut made when the text was stored, so a
        // 120-character text still finds its record.
        if ((r.mState == GenericMessageData::kRunning || r.mState == GenericMessageData::kLooping) &&
            std::strncmp(r.mText, shown, sizeof r.mText - 1) == 0)
            return true;
    }
    return false;
}

// Frees pending records as well as those on show, so nothing queued earlier starts after a flush
// or a mode change.
void GenericMessage::ClearFlashers(MESSAGE_PLACEMENT placement) {
    for (int i = 0; i < kMaxMessages; ++i) {
        GenericMessageData& r = Records(placement)[i];
        if (r.mState == GenericMessageData::kFree) continue;
        r.mState = GenericMessageData::kFree;
        FE::Object::SetScript(r.mFlasher, kPanelHide, true);
    }
}

void GenericMessage::StartNewMode(IPlayer*, int) {
    ClearFlashers(MESSAGE_PLACEMENT_PRIMARY);
    ClearFlashers(MESSAGE_PLACEMENT_SECONDARY);
    if (cFEng::mInstance) cFEng::Get().QueuePackageMessage(bStringHash("NORMAL_POS"), mPackage, nullptr);
}

// Running records come before pending ones, so a one-shot whose script has ended gives up its
// record and the next message can start in the same update.
void GenericMessage::Update(IPlayer*) {
    UpdateRunningFlasherStates(MESSAGE_PLACEMENT_PRIMARY);
    UpdateRunningFlasherStates(MESSAGE_PLACEMENT_SECONDARY);
    UpdatePendingFlasherStates(MESSAGE_PLACEMENT_PRIMARY);
    UpdatePendingFlasherStates(MESSAGE_PLACEMENT_SECONDARY);
}

// Compares with the other record of the same placement. Equal priorities both pass, so the lower
// index starts first; once it is running or looping, the other one fails here.
bool GenericMessage::IsPendingMessageDataHighestPriority(const GenericMessageData& d) const {
    for (int i = 0; i < kMaxMessages; ++i) {
        const GenericMessageData& r = Records(d.mPlacement)[i];
        if (&r == &d) continue;
        if (r.mState == GenericMessageData::kRunning || r.mState == GenericMessageData::kLooping) return false;
        if (r.mState == GenericMessageData::kPending && r.mPriority > d.mPriority) return false;
    }
    return true;
}

// A running one-shot is never interrupted from here. A looping one blocks too, but through
// IsPendingMessageDataHighestPriority.
void GenericMessage::UpdatePendingFlasherStates(MESSAGE_PLACEMENT placement) {
    GenericMessageData* records = Records(placement);
    for (int i = 0; i < kMaxMessages; ++i)
        if (records[i].mState == GenericMessageData::kRunning) return;
    for (int i = 0; i < kMaxMessages; ++i) {
        GenericMessageData& d = records[i];
        if (d.mState == GenericMessageData::kPending && IsPendingMessageDataHighestPriority(d)) Show(d);
    }
}

// Moves a pending record onto its panel: state and script first, then the texts, then the icon for
// the primary panel.
void GenericMessage::Show(GenericMessageData& d) {
    const bool secondary = d.mPlacement == MESSAGE_PLACEMENT_SECONDARY;
    if (d.mMode != MESSAGE_MODE_ONESHOT && d.mMode != MESSAGE_MODE_LOOPING) return; // no panel: stays pending
    FEObject* panel = secondary ? mSecondaryGroup : mPrimaryGroup;
    d.mFlasher = panel;
    const bool looping = d.mMode == MESSAGE_MODE_LOOPING;
    d.mState = looping ? GenericMessageData::kLooping : GenericMessageData::kRunning;
    // A loop whose script already plays on the panel is left to play on, so new text can appear
    // without the animation jumping back to its start.
    if (!(looping && FE::Object::IsScriptRunning(panel, d.mScript))) FE::Object::SetScript(panel, d.mScript, true);
    FEObject* header = secondary ? mSecondaryHeader : mHeader;
    FEObject* body1 = secondary ? mSecondaryBody : mBody1;
    // The secondary panel has one body line, so both pointers name it; the check before the last
    // print keeps the second line from overwriting the first.
    FEObject* body2 = secondary ? mSecondaryBody : mBody2;
    if (header && body1 && body2) {
        char head[GenericMessageData::kTextBytes], rest[GenericMessageData::kTextBytes];
        char line1[GenericMessageData::kTextBytes], line2[GenericMessageData::kTextBytes];
        GetSeparateStrings(d.mText, head, rest, sizeof head);
        // The remainder is split again: "A^B^C" gives header A and body lines B and C. A newline
        // wins over an earlier "^", so "A^B\nC" gives header "A^B" and first line C.
        GetSeparateStrings(rest, line1, line2, sizeof line1);
        FE::String::Printf(header, "{0:s}", {FE::String::LocArg::Text(head)});
        FE::String::Printf(body1, "{0:s}", {FE::String::LocArg::Text(line1)});
        if (body2 != body1) FE::String::Printf(body2, "{0:s}", {FE::String::LocArg::Text(line2)});
    }
    if (secondary) return;
    const bool icon = d.mIcon != 0;
    // Runs for messages without an icon as well, or the icon of the previous message would stay on
    // the panel.
    FE::Object::SetScript(mIconMaster, icon ? kIconInit : kPanelHide, true);
    if (icon) FE::Image::SetTextureHash(mIcon, d.mIcon);
    FE::Object::SetVisibility(mIcon, icon);
    FE::Object::SetVisibility(mIconBacking, icon);
}

// The panel's script is the clock: when it has stopped, a one-shot is freed and a looping message
// has the script set again. Pending records are left alone, having no panel yet.
void GenericMessage::UpdateRunningFlasherStates(MESSAGE_PLACEMENT placement) {
    for (int i = 0; i < kMaxMessages; ++i) {
        GenericMessageData& d = Records(placement)[i];
        if (d.mState == GenericMessageData::kRunning && !FE::Object::IsScriptRunning(d.mFlasher, d.mScript))
            d.mState = GenericMessageData::kFree;
        else if (d.mState == GenericMessageData::kLooping && !FE::Object::IsScriptRunning(d.mFlasher, d.mScript))
            FE::Object::SetScript(d.mFlasher, d.mScript, true);
    }
}
