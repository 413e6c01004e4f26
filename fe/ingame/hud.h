// The players' in-race HUDs as the game flow and the players reach them: the
// class-wide list the HUDs register in for input, a player's HUD by type and
// the package each type is drawn from.
#pragma once

// Every HUD registers itself in a class-wide list of at most 2.
class IHud {
public:
    static constexpr int kMaxHuds = 2;
    IHud();
    virtual ~IHud();
    virtual void JoyEnable() = 0;
    static int GetCount();
    static IHud* Get(int i);
};

class IPlayer;

// The HUD's fade to black and race-start countdown, which the pause rules
// ask about. A HUD offers them once its package's elements exist.
class IFadeToBlack {
public:
    static const char* _IIDName() { return "IFadeToBlack"; }
    virtual ~IFadeToBlack() = default;
    virtual bool IsFading() const = 0; // a fade to black is in progress
};
class ICountdown {
public:
    static const char* _IIDName() { return "ICountdown"; }
    virtual ~ICountdown() = default;
    virtual bool IsActive() const = 0; // the race-start countdown is running
};

// The part of a player's HUD that shows flashers and says what is up, as the
// race's other systems (the GPS) ask it.
class IGenericMessage {
public:
    virtual ~IGenericMessage() = default;
    virtual bool IsGenericMessageVisible(int placement, const char* text) const = 0;
};

// A player's in-race HUD. No HUD package runs yet: a HUD is initialised and
// has its resources as soon as it is made, and never asks to be deleted.
class FEngHud : public IHud, public IGenericMessage {
public:
    // type: 1 single-player race, 2 single-player drift, 3/4 and 5/6 the same
    // for the two split-screen players. name: a constant package name.
    FEngHud(int type, const char* name, IPlayer* player, int settingsIndex);
    ~FEngHud() override;

    int GetHudType() const { return mType; }
    const char* GetPackageName() const { return mPackage; }
    IPlayer* GetPlayer() const { return mPlayer; }
    int GetSettingsIndex() const { return mSettingsIndex; }
    void Update(IPlayer* player, float dt);
    int GetUpdates() const { return mUpdates; }
    bool ShouldDeleteHUD() const { return mDelete; }
    bool WasInitialized() const { return true; }
    bool AreResourcesLoaded() const { return true; }
    void JoyEnable() override { mJoyEnabled = true; }
    bool IsJoyEnabled() const { return mJoyEnabled; }
    void RequestDelete() { mDelete = true; }
    // Shown from the start; the pause and result flows hide it.
    bool IsHudVisible() const { return mVisible; }
    void SetHudVisible(bool visible) { mVisible = visible; }
    // The fade and countdown elements (not owned); null until an element is
    // attached, and no HUD package attaches them yet.
    IFadeToBlack* QueryFadeToBlack() const { return mFadeToBlack; }
    ICountdown* QueryCountdown() const { return mCountdown; }
    void AttachElements(IFadeToBlack* fade, ICountdown* countdown) {
        mFadeToBlack = fade;
        mCountdown = countdown;
    }

    // The generic-message interface (flashers). No HUD package draws them yet:
    // the HUD keeps the last text (cut to kMaxMessage - 1 characters) with its
    // style and prints each as "hud: TEXT". The icon and the three display
    // numbers are kept for the package to come.
    static constexpr int kMaxMessage = 128;
    void ShowGenericMessage(const char* text, unsigned icon, unsigned style, int a, int b, int c);
    void ShowGenericMessageExtended(const char* text, const char* second, unsigned icon, unsigned style, int a, int b,
                                    int c);
    void HideLoopingMessage(); // prints "hud: looping message hidden"
    // Whether text (or the localised string it names) is up in the message slot
    // placement (1 or 2). Only a looping message stays up until hidden; with no
    // package to hold a one-shot message on screen, it is gone once shown.
    bool IsGenericMessageVisible(int placement, const char* text) const override;
    void ShowTimeExtension(float seconds);
    const char* GetLastMessage() const { return mMessage; }
    unsigned GetLastStyle() const { return mStyle; }
    int GetMessageCount() const { return mMessages; }

    // Set while the front end lets the race make HUDs.
    static bool sShouldCreateHUD;
    static void ClearHudElements();
    static int GetClears();

private:
    int mType;
    const char* mPackage; // not owned: a constant name
    IPlayer* mPlayer;     // not owned
    int mSettingsIndex;
    int mUpdates = 0;
    bool mDelete = false;
    bool mJoyEnabled = false;
    bool mVisible = true;
    IFadeToBlack* mFadeToBlack = nullptr;
    ICountdown* mCountdown = nullptr;
    char mMessage[kMaxMessage] = {};
    unsigned mIcon = 0;
    unsigned mStyle = 0;
    int mDisplay[3] = {}; // mode (2 looping), placement, priority
    bool mLoopingUp = false;
    int mMessages = 0;
};

namespace HudResourceManager {
// The package a HUD type is drawn from; null for a type without one.
const char* GetHudFengName(int type);
} // namespace HudResourceManager

