// A script fixture for the race's script calls: the race status and the event
// exist before the script state and go after it, as in the game, so their
// message handlers are in place before the scripts register and gone before
// the fixture checks that nothing is left.
#pragma once
#include "gameplay/opponents/gevent.h"
#include "gameplay/race/race_status.h"
#include "script/runtime/script_test_support.h"

namespace ScriptTest {

class RaceScriptFixture : public ScriptFixture {
protected:
    void StartBeforeScripts() override {
        GRaceStatus::Init();
        GEvent::Init();
    }
    void StopAfterScripts() override {
        GEvent::Shutdown();
        GRaceStatus::Shutdown();
    }
};

} // namespace ScriptTest
