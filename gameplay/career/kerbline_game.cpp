// The game-mode root's part in a gameplay session.
#include "gameplay/career/kerbline_game.h"

#include "foundation/memory/heap.h"
#include "gameplay/gameplay_format.h"
#include "gameplay/manager/object_block.h"
#include "gameplay/objects/activities.h"
#include "sim/attrib/attrib.h"

#include <new>

namespace {
GKerblineGame sGame;
}

GKerblineGame* GKerblineGame::mObj = nullptr;
void GKerblineGame::Init() { mObj = &sGame; }

u32 GKerblineGame::GetCustomHubKeyFromIndex(int index) const { return mCustomHubKeys[Slot(index)]; }

void GKerblineGame::SetCustomHubKey(int index, u32 key) { mCustomHubKeys[Slot(index)] = key; }

GActivity* GKerblineGame::GetCustomHubActivity(int index) const { return mCustomHubActivities[Slot(index)]; }

void GKerblineGame::BeginGameplay() {
    // Race days 0-4, then "crnr".
    for (int slot = 0; slot < kNumCustomHubs; ++slot) {
        const u32 key = mCustomHubKeys[slot];
        if (mCustomHubActivities[slot] || key == 0 || !Attrib::FindCollection(Gameplay::kClassKey, key)) continue;
        // Scripts and the instance map hold activities by 4-byte addresses.
        GActivity* a = new (bMalloc(int(sizeof(GActivity)), 0)) GActivity(key);
        a->AllocateConnectionBuffer(GObjectBlock::CalcNumConnections(key));
        mCustomHubActivities[slot] = a;
    }
}

void GKerblineGame::EndGameplay() {
    for (GActivity*& a : mCustomHubActivities) {
        if (!a) continue;
        a->~GActivity();
        bFree(a);
        a = nullptr;
    }
}
