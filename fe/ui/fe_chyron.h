// Chyrons: small banners that slide in at the screen's edge with a short
// message and an icon, stay a while and slide out, driven only by the screen
// tick every loaded screen receives. FeChyronBase is the logic both share;
// FeChyron is the general one on "FeChyron.fng" (only its icon cycling and
// dismissal are driven in this build). Both screens are built in storage
// their classes reserve at start-up, so showing one allocates no screen.
#pragma once
#include "fe/ui/menu_screen.h"
#include "foundation/base/list.h"

class FEObject;
class FEString;

// The icons, as a bit set.
enum eChyronType : int {
    kChyronConnection = 1,
    kChyronNoConnection = 2,
    kChyronMessage = 4,
    kChyronGame = 8,
    kChyronChat = 16,
    kChyronNoChat = 32,
    kChyronReward = 64,
};

struct FeChyronMessage : public bTNode<FeChyronMessage> {
    static constexpr int kTextSize = 300;
    char mText[kTextSize] = {}; // "" for a null text
    float mDisplayTime = 0.0f;  // s
    eChyronType mType = kChyronConnection;
    bool mShowButtonHint = false;
};

class FeChyronBase : public MenuScreen {
public:
    static constexpr int kMaxMessages = 100;
    static constexpr float kSecondsPerTick = 0.00025f;
    static constexpr float kIconCycleSeconds = 3.0f;
    static constexpr float kSecondsPerCharacter = 0.15f; // times the time scale
    static constexpr u32 kMsgSlideOut = 0x835C45E8;
    static constexpr u32 kSlideOutTarget = 0x418C7FF8;
    static constexpr u32 kTitleString = 0xA6D27C83;
    static constexpr u32 kSizeSmall = 0x57521F29;  // width up to 188
    static constexpr u32 kSizeMedium = 0x57520493; // up to 238
    static constexpr u32 kSizeLarge = 0x73D17048;
    static constexpr int kBitLimit = 126; // past 64 the cycle wraps to 1

    FeChyronBase(ScreenConstructorData* data, float firstMessageDelay);
    ~FeChyronBase() override;

    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    virtual void Show();
    virtual void SetIcon(eChyronType type);
    virtual float GetLongestSecondaryMessageLength() { return 0.0f; }
    virtual float GetDisplayLength() { return mDisplayLength; }
    virtual void SignalChyronTransitionOut() = 0;

    // text is cut to 299 characters; it stays 0.15 s x timeScale per character.
    void QueueMessage(const char* text, eChyronType type, int timeScale, bool showButtonHint);
    void CycleIcon();
    // 0 clears every cycling icon.
    void RemoveCyclingIcon(eChyronType type);
    void AddCyclingIcon(int types) { mCyclingIcons |= types; }
    bool CanShowButtonHint() const;
    static float GetStringLength(FEString* string, const char* text);
    static float GetStringLength(FEString* string, const char16_t* text);

    // Tests and callers' checks.
    int CountQueued() const { return mQueue.CountElements(); }
    const FeChyronMessage* GetQueueHead() const { return mQueue.IsEmpty() ? nullptr : mQueue.GetHead(); }
    bool IsShowing() const { return mShowing; }
    bool IsIdleHidden() const { return mIdleHidden; }
    int GetCurrentIconBit() const { return mCurrentIconBit; }
    const FEObject* GetIconObject() const { return mIcon; }
    float GetCurrentDisplayLength() const { return mDisplayLength; }

protected:
    static int Now();
    static bool InFrontEnd();
    static float Since(int then) { return float(Now() - then) * kSecondsPerTick; }
    FEObject* Find(u32 hash) const;
    void QueueToPackage(u32 message, FEObject* target) const;
    void QueueHelpButton() const;

    bTList<FeChyronMessage> mQueue; // oldest first, owned
    int mCyclingIcons = 0;
    int mCurrentIconBit = 1;
    int mSummonTime = 0;
    int mShowTime = 0;
    int mIconCycleTime = 0;
    float mFirstMessageDelay = 0.0f;
    float mDisplayLength = 0.0f;
    bool mShowing = false;
    bool mIdleHidden = false;
    bool mButtonHint = false;
    FEObject* mIcon = nullptr; // an object of the package, not owned
    char16_t mTitleText[FeChyronMessage::kTextSize] = {};
};

class FeChyron : public FeChyronBase {
public:
    static constexpr const char* kPackage = "FeChyron.fng";
    explicit FeChyron(ScreenConstructorData* data) : FeChyronBase(data, 0.0f) {}
    ~FeChyron() override;
    // The screen lives in the storage Initialize reserved: deleting it only
    // ends its life.
    static void operator delete(void*) noexcept {}

    void Show() override;
    void SignalChyronTransitionOut() override;

    // Start-up: the screen's storage, once.
    static void Initialize();
    static void* ChyronScreenPtr;
    // Built by the screen factory in the reserved storage (null before Initialize).
    static MenuScreen* Create(ScreenConstructorData* data);
    static FeChyron* sInstance; // the live screen, or null
    // Unloads the package when it is up.
    static void Dismiss();
    // Removes a cycling icon on the live screen.
    static void DismissIcon(eChyronType type);
    static int GetDismissCount() { return sDismissCount; } // for tests

private:
    static int sDismissCount;
};
