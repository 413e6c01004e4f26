// The controller configuration screen ("FEControllerConfig_Rev.fng"): a
// picture of the controller, streamed in on demand, and one label per
// button. On this console the player switches between the remote alone
// (configuration 0) and the remote with the nunchuk (1); a remote in the
// steering-wheel attachment always counts as configuration 0. The choice is
// written to the data-access option 5037 at every set-up. The same screen
// serves the options (through a small flow) and the races.
#pragma once
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/widgets/drop_down.h"

// The streamed controller pictures, reached through these calls so the front
// end's tests can hold a load back (the program's: the render streamer).
struct FEControllerTextureCalls {
    void (*mLoad)(u32 hash, void (*done)(void*), void* param) = nullptr;
    void (*mUnload)(u32 hash) = nullptr;
    void (*mWaitForPack)(const char* file) = nullptr;
};
extern FEControllerTextureCalls gFEControllerTextureCalls;

// Set by the loading-screen choice when a drag race's layout is to be shown.
inline bool gFEShowWiiDragControllerConfig = false;

// The texture loader's plain-function callback: forwards to the screen when
// it is still the live one.
void MyFinishLoadingControllerTextureCallbackBridge(void* screen);

class FeControllerConfigConsoleBase : public FEDropDownMenu {
public:
    static constexpr int kButtons = 17;
    static constexpr int kDalControllerConfig = 5037, kDalIsInFreeRoam = 3044;
    static constexpr const char* kDynamicTexturePack = "GLOBAL\\DYNTEX.BIN";
    static constexpr u32 kStateInGame = 0x8006AB10; // STATE_INGAME
    static constexpr u32 kL1Xbox = 0x673D77BC, kR1Xbox = 0x351AE442;
    static constexpr u32 kPictures[2] = {0x922A39C4, 0x18822BD1};
    static constexpr u32 kController = 0x7F007E43; // CONTROLLER
    static constexpr u32 kControllerGroup = 0xF03F34D0;
    static constexpr u32 kShowOnLoad = 0x21EAB0DD;
    static constexpr u32 kNoButtonName = 0xF8B346AE;

    FeControllerConfigConsoleBase(ScreenConstructorData* data, int dropDowns);
    ~FeControllerConfigConsoleBase() override;
    static FeControllerConfigConsoleBase* sInstance;

    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;

    virtual int GetResolvedJoystickPortForPlayer(int player);
    virtual void GetPlatCButtonLabel(char* buffer, int size, int n) = 0;
    virtual void GetPlatButtonLabel(char* buffer, int size, int n) = 0;
    virtual u32 CalcControllerTextureToLoad(int player, int port) = 0;
    virtual void SetupPlatSpecificLabels(int configuration, int port) = 0;
    // The player's stored configuration; 0 on a wheel.
    virtual int GetConfig(int player, int port);

    void Setup(int player);
    void LoadControllerConfig();
    void UnloadControllerConfig();
    void ShowControllerConfig();
    void HideControllerConfig();
    void FinishedLoadingTexture_Callback();

    bool IsLoading() const { return mLoading; }
    u32 GetLoadedTexture() const { return mTexture; }
    int GetJoystickPort() const { return mJoystickPort; }

protected:
    FEObject* Obj(u32 hash) const;
    u32 mTexture = 0;
    bool mLoading = false;
    int mJoystickPort = 0;
};

class FeControllerConfigWii : public FeControllerConfigConsoleBase {
public:
    static constexpr u32 kTitle = 0x12976609; // WII_CONTROLLER_DESC
    static constexpr u32 kTitleRemote = 0x6BEB01E2, kTitleNunchuk = 0x6BEB01E3;
    static constexpr u32 kConfig1 = 0xD8B27728, kConfig2 = 0xD8B27729; // BTN_CONFIG_1, BTN_CONFIG_2
    static constexpr u32 kTextureRemote = 0xE33BDF7F, kTextureNunchuk = 0xE33BDF80;
    static constexpr int kSoundLeft = 7, kSoundRight = 8, kSoundBlockedLeft = 22, kSoundBlockedRight = 23;

    explicit FeControllerConfigWii(ScreenConstructorData* data) : FeControllerConfigConsoleBase(data, 0) {}
    static MenuScreen* Create(ScreenConstructorData* data) { return new FeControllerConfigWii(data); }

    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    void CreateDropDowns() override {}
    void GetPlatCButtonLabel(char* buffer, int size, int n) override;
    void GetPlatButtonLabel(char* buffer, int size, int n) override;
    u32 CalcControllerTextureToLoad(int player, int port) override;
    void SetupPlatSpecificLabels(int configuration, int port) override;
    int GetConfig(int, int) override { return mConfiguration; }

    int GetConfiguration() const { return mConfiguration; }

private:
    int mConfiguration = 0;
};

// Shows the controller configuration from the options; back leaves.
class FeControllerOptionsStateManagerWii : public FEStateManager {
public:
    static constexpr const char* kPackage = "FEControllerConfig_Rev.fng";
    using FEStateManager::FEStateManager;
    static FEStateManager* CreateInstance(FEStateManager* parent) { return new FeControllerOptionsStateManagerWii(parent); }
    const char* GetFlowName() const override { return "FeControllerOptionsStateManagerWii"; }
    void Start() override { Push(kPackage, 0); }
    void HandleScreenConstructed(MenuScreen*) override;
    void HandlePadBack() override { Exit(0, true); }

private:
    FeControllerConfigConsoleBase* mScreen = nullptr;
};
