// GKerblineGame, the game-mode root: the one object holding the career map of
// the running game. So far what a gameplay session needs of it: the custom
// hubs' activities, made when gameplay begins and destroyed when it ends.
#pragma once
#include "platform/os_types.h"

class GActivity;

class GKerblineGame {
public:
    static GKerblineGame* mObj; // the game-mode root
    static void Init();
    static GKerblineGame* Get() { return mObj; }

    // The five custom race days (index 0-4) and "crnr" (index -1).
    static constexpr int kNumCustomHubs = 6;
    // The custom hub's collection key; an index outside -1..4 counts as -1.
    // 0 until the hub list is built.
    u32 GetCustomHubKeyFromIndex(int index) const;
    // What the hub list build gives each custom hub.
    void SetCustomHubKey(int index, u32 key);

    // One activity per custom hub whose collection exists, connected like
    // the session's own objects.
    void BeginGameplay();
    // Destroys those activities.
    void EndGameplay();
    GActivity* GetCustomHubActivity(int index) const;

private:
    static int Slot(int index) { return index >= 0 && index <= 4 ? index : 5; }

    u32 mCustomHubKeys[kNumCustomHubs] = {};               // 0-4 the race days, 5 "crnr"
    GActivity* mCustomHubActivities[kNumCustomHubs] = {};  // owned (heap blocks below 4 GB)
};
