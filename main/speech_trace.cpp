// One line per sound AI change and per recorded announcer call, and one
// checksum line per frame.
#include "main/speech_trace.h"

#include "main/joylog/joylog_services.h"
#include "platform/os_report.h"
#include "speech/announcer/announcer.h"
#include "speech/announcer/sound_ai.h"

namespace SpeechTrace {

namespace {
bool sEnabled = false;
int sCallsShown = 0;
const SoundAI* sSoundAI = nullptr;
} // namespace

void SetEnabled(bool on) { sEnabled = on; }

void Trace(long frame) {
    if (!sEnabled) return;
    if (SoundAI::Get() != sSoundAI) {
        sSoundAI = SoundAI::Get();
        if (sSoundAI != nullptr && sSoundAI->GetAnnouncer() != nullptr)
            OSReport("speech: frame %ld sound AI made, speaker %d\n", frame, sSoundAI->GetAnnouncer()->GetSpeakerID());
        else
            OSReport("speech: frame %ld sound AI %s\n", frame, sSoundAI != nullptr ? "made" : "gone");
    }
    const int count = Speech::AnnouncerCallLog::Count();
    if (count < sCallsShown) sCallsShown = 0; // the log was emptied
    if (sCallsShown < Speech::AnnouncerCallLog::First()) sCallsShown = Speech::AnnouncerCallLog::First();
    for (; sCallsShown < count; ++sCallsShown) {
        const Speech::AnnouncerCallRecord& r = Speech::AnnouncerCallLog::At(sCallsShown);
        const Speech::PAAnnouncer* a = sSoundAI != nullptr ? sSoundAI->GetAnnouncer() : nullptr;
        OSReport("speech: frame %ld announcer %s %d %d %d %.3f speaker %d\n", frame, Speech::AnnouncerCallName(r.mCall),
                 r.mArgs[0], r.mArgs[1], r.mArgs[2], double(r.mValue), a != nullptr ? a->GetSpeakerID() : -1);
    }
    const JoylogChecksum c = ComputeJoylogChecksum();
    OSReport("speech: frame %ld checksums %04x %04x %04x %04x %04x\n", frame, c.mVehicleSum, c.mFrontEnd, c.mSeed, c.mLoop,
             c.mRaceStatus);
}

} // namespace SpeechTrace
