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


// The career file in the save directory, through the memory-card manager. A
// session of the career context (its startup race in context 3) loads it
// once per run, before its objects are made, so persistent activities come
// back with their saved variables; from then on the run has a career open,
// and GSaveCareerIfOpen at the run's end writes the file back. Runs outside
// the career read and write nothing.
void GLoadCareerForSession();
bool GSaveCareerIfOpen();
