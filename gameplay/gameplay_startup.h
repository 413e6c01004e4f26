// Gameplay as start-up reaches it: the gameplay manager over its vault pack
// (gameplay/manager/gmanager.h) and the singletons of the race database, the
// game-mode root, infractions and the career.
#pragma once
#include "gameplay/career/kerbline_game.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/race/race_database.h"

class GInfractionManager {
public:
    static GInfractionManager* mObj;
    static void Init();
};

// The message adapters' mode: 1 offline (a race started without the front end).
// So far the adapters pass on only the front end's event choice: with any
// mode bit set, an MHubEventStart on "Frontend" is re-posted to "Gameplay",
// where the hub scripts hear it.
namespace GIMessageAdapter {
inline constexpr int kOffline = 1, kOnline = 2, kDisconnected = 4;
void Set(int mode);
int Get();
// No adapter outside gameplay: the mode becomes 0 when gameplay ends.
void Clear();
} // namespace GIMessageAdapter
