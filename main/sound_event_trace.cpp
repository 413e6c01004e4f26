// The commit line is printed once per commit the event ran; the barrier line
// once per frame in which the handler heard any reflection; the sound-state
// and road-noise lines whenever they changed. The handler is this trace's
// own, so it hears what every listener of the port hears, not what the
// sender meant to send.
#include "main/sound_event_trace.h"

#include "audio/objects/car_sound_conn.h"
#include "audio/system/sound_parts.h"
#include "messages/handler.h"
#include "messages/message.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/message_system.h"
#include "platform/os_report.h"
#include "sim/iface/sound_event_calls.h"

#include <iterator>

namespace SoundEventTrace {

namespace {
bool sEnabled = false;
// The commit hook as the audio installed it; the trace's wrapper counts each
// run of the event before passing it on (the hook itself commits nothing
// without the game audio). Null until enabled.
void (*sCommit)() = nullptr;
int sCommits = 0, sCommitsShown = 0, sCommittedConnections = 0;
// The barrier handler's counts since the last frame's line; the handle is
// never destroyed: it lives as long as the run's message system.
Verude::HHANDLER sBarrier = nullptr;
int sReflections = 0, sReflectionsTotal = 0, sLastPlayer = -1;
// The least distance value among this frame's (the world probe's collision
// info's, which a segment probe leaves at 0).
float sNearest = 0.0f;
unsigned sStatesShown = ~0u; // bit i: GameFlowSndState[i] was on when last shown
int sRoadNoiseShown = 0;     // the road-noise switch as last shown (0: heard)

void CountCommit() {
    ++sCommits;
    if (sCommit) sCommit();
    sCommittedConnections = CarSoundConn::GetNumConnections();
}

void HearBarrier(const MAudioReflection& m) {
    if (sReflections == 0 || m.GetDist() < sNearest) sNearest = m.GetDist();
    sLastPlayer = m.GetPlayerNum();
    ++sReflections;
    ++sReflectionsTotal;
}
} // namespace

void SetEnabled(bool on) {
    if (on == sEnabled) return;
    sEnabled = on;
    Sim::SoundEventCalls& c = Sim::gSoundEventCalls;
    if (on) {
        sCommit = c.mCommitAudioAssets;
        c.mCommitAudioAssets = &CountCommit;
    } else {
        c.mCommitAudioAssets = sCommit;
    }
}

void Trace(long frame) {
    if (!sEnabled) return;
    if (!sBarrier && Verude::System::mObj)
        sBarrier = Verude::Handler::Create<MAudioReflection>(&HearBarrier, Verude::kPortFrontBarrier, 0);
    if (sCommits != sCommitsShown) {
        sCommitsShown = sCommits;
        OSReport("audio: frame %ld car sound data committed by its event (%d so far), %d car sound connections\n", frame,
                 sCommits, sCommittedConnections);
    }
    if (sReflections > 0) {
        OSReport("audio: frame %ld front barrier heard %d reflections (%d so far), player %d, least distance %.1f\n", frame,
                 sReflections, sReflectionsTotal, sLastPlayer, double(sNearest));
        sReflections = 0;
    }
    unsigned states = 0;
    for (int i = 0; i < int(std::size(GameFlowSndState)); ++i)
        if (GameFlowSndState[i] != 0) states |= 1u << i;
    if (states != sStatesShown) {
        sStatesShown = states;
        OSReport("audio: frame %ld game-flow sound states 0x%04x\n", frame, states);
    }
    if (Tweak_DisableRoadNoise != sRoadNoiseShown) {
        sRoadNoiseShown = Tweak_DisableRoadNoise;
        OSReport("audio: frame %ld road noise %s (%d)\n", frame, sRoadNoiseShown ? "silenced" : "heard", sRoadNoiseShown);
    }
}

} // namespace SoundEventTrace
