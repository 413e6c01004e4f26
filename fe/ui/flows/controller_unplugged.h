// The controller-unplugged screen ("ControllerUnplugged.fng"), the error
// package the pad input pushes when a player's controller goes missing (or
// lacks an attachment the player's controls need): it names the player and
// what to do, and waits for a button from a controller that will do.
#pragma once
#include "fe/ui/menu_screen.h"

class IPlayer;

// What the screen asks of the layers above (installed by the program).
struct ControllerUnpluggedCalls {
    // The device features the player's controls need: attribute 0x34D61147
    // of the controller collection PlayerSettings::GetControllerAttribs(1)
    // names; 0 (empty, or no attribute): none.
    unsigned (*mRequiredFeatures)(IPlayer* player) = nullptr;
    // Fires EPause(player, false): the reconnected player's pause screen.
    void (*mPause)(int player) = nullptr;
};
inline ControllerUnpluggedCalls gControllerUnpluggedCalls;

class ControllerUnplugged : public MenuScreen {
public:
    static constexpr const char* kPackage = "ControllerUnplugged.fng";
    static constexpr u32 kMessageText = 0x3CF6E6CAu;  // "MSG_TEXT"
    static constexpr u32 kReconnectText = 0xDACCA914u; // reconnect player %d's controller
    static constexpr u32 kAttachText = 0x845DA5C0u;    // attach the missing part, player %d
    static constexpr int kEventClosed = 3;             // the flows hear the screen closed

    explicit ControllerUnplugged(ScreenConstructorData* data);
    ~ControllerUnplugged() override;
    static MenuScreen* Create(ScreenConstructorData* data) { return new ControllerUnplugged(data); }

    void Setup();
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;

    int GetPlayer() const { return mPlayer; }
    u32 GetShownText() const { return mShownText; } // the string hash last printed; 0 none

    // True when the device on the port has every feature the player needs
    // (no player, no device, or nothing required: true).
    static bool DeviceFits(IPlayer* player, int port);
    static IPlayer* FindPlayer(int settingsIndex);

private:
    int mPlayer;         // the data argument: whom the message is about; -1 none
    u32 mShownText = 0;
};
