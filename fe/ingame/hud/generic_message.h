// The HUD's flasher messages: two records per panel (primary: header, two
// body lines and an icon; secondary: header and one body line), chosen by
// priority, shown once (running until the panel's script ends) or looping.
#pragma once
#include "fe/ingame/hud/hud_element.h"
#include "foundation/ucom/ucom.h"

enum MESSAGE_MODE { MESSAGE_MODE_NONE = 0, MESSAGE_MODE_ONESHOT = 1, MESSAGE_MODE_LOOPING = 2 };
enum MESSAGE_PLACEMENT { MESSAGE_PLACEMENT_NONE = 0, MESSAGE_PLACEMENT_PRIMARY = 1, MESSAGE_PLACEMENT_SECONDARY = 2 };
using MESSAGE_PRIORITY = int; // larger wins

// Found on a HUD through QueryInterface.
class IGenericMessage : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IGenericMessage"; }
    explicit IGenericMessage(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IGenericMessage() override {}
    virtual bool RequestGenericMessage(const char* text, u32 icon, u32 script, MESSAGE_MODE mode,
                                       MESSAGE_PLACEMENT placement, MESSAGE_PRIORITY priority) = 0;
    virtual void HideLoopingGenericMessage(MESSAGE_PLACEMENT placement, MESSAGE_PRIORITY priority) = 0;
    virtual bool AreAnyGenericMessagesVisible(MESSAGE_PLACEMENT placement) const = 0;
    // Compares with the localised string the text names, when there is one.
    virtual bool IsGenericMessageVisible(MESSAGE_PLACEMENT placement, const char* text) const = 0;
    virtual void FlushGenericMessages(MESSAGE_PLACEMENT placement) = 0;
};

struct GenericMessageData {
    enum { kFree = 0, kPending = 1, kRunning = 2, kLooping = 3 };
    static constexpr int kTextBytes = 96;
    char mText[kTextBytes] = {};
    u32 mIcon = 0;   // texture name hash, 0 none
    u32 mScript = 0; // the panel script's name hash
    MESSAGE_MODE mMode = MESSAGE_MODE_NONE;
    MESSAGE_PLACEMENT mPlacement = MESSAGE_PLACEMENT_NONE;
    int mState = kFree;
    MESSAGE_PRIORITY mPriority = 0;
    FEObject* mFlasher = nullptr; // the panel it shows on, set when it starts
};

class GenericMessage : public HudElement, public IGenericMessage {
public:
    static constexpr int kMaxMessages = 2; // per placement
    GenericMessage(UCOM::Object* owner, const char* package, int settingsIndex);

    const char* GetDebugName() const override { return "HUD_GenericMsg"; }
    void Update(IPlayer*) override;
    void StartNewMode(IPlayer*, int) override;

    bool RequestGenericMessage(const char* text, u32 icon, u32 script, MESSAGE_MODE mode, MESSAGE_PLACEMENT placement,
                               MESSAGE_PRIORITY priority) override;
    void HideLoopingGenericMessage(MESSAGE_PLACEMENT placement, MESSAGE_PRIORITY priority) override;
    bool AreAnyGenericMessagesVisible(MESSAGE_PLACEMENT placement) const override;
    bool IsGenericMessageVisible(MESSAGE_PLACEMENT placement, const char* text) const override;
    void FlushGenericMessages(MESSAGE_PLACEMENT placement) override { ClearFlashers(placement); }
    static int GetMaxNumMessages() { return kMaxMessages; }

    // Splits at the first "\n", or at the first "^" when there is none; each
    // part cut to size - 1 characters. Without a separator second is empty.
    static void GetSeparateStrings(const char* text, char* first, char* second, int size);
    const GenericMessageData& GetRecord(MESSAGE_PLACEMENT placement, int i) const { return Records(placement)[i]; }

private:
    GenericMessageData* Records(MESSAGE_PLACEMENT placement) { return placement == MESSAGE_PLACEMENT_SECONDARY ? mSecondary : mPrimary; }
    const GenericMessageData* Records(MESSAGE_PLACEMENT placement) const {
        return placement == MESSAGE_PLACEMENT_SECONDARY ? mSecondary : mPrimary;
    }
    GenericMessageData* GetWritableMessageData(MESSAGE_MODE mode, MESSAGE_PLACEMENT placement, MESSAGE_PRIORITY priority);
    bool IsPendingMessageDataHighestPriority(const GenericMessageData& d) const;
    void UpdatePendingFlasherStates(MESSAGE_PLACEMENT placement);
    void UpdateRunningFlasherStates(MESSAGE_PLACEMENT placement);
    void ClearFlashers(MESSAGE_PLACEMENT placement);
    void Show(GenericMessageData& d);

    FEObject* mPrimaryGroup;
    FEObject* mHeader;
    FEObject* mBody1;
    FEObject* mBody2;
    FEObject* mIcon;
    FEObject* mIconBacking;
    FEObject* mIconMaster;
    FEObject* mSecondaryGroup;
    FEObject* mSecondaryHeader;
    FEObject* mSecondaryBody;
    GenericMessageData mPrimary[kMaxMessages];
    GenericMessageData mSecondary[kMaxMessages];
};
