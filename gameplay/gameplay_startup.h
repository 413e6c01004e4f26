// Gameplay as start-up reaches it: the gameplay manager over its vault pack
// (gameplay/manager/gmanager.h) and the singletons of the race database, the
// game-mode root, infractions, the career and the message adapters.
#pragma once
#include "gameplay/career/kerbline_game.h"
#include "gameplay/career/message_adapters.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/race/race_database.h"

class GInfractionManager {
public:
    static GInfractionManager* mObj;
    static void Init();
};

