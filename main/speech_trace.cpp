// One line per sound AI change, per recorded announcer call and per line
// the announcer schedules (its codes and the scheduling result), and one
// checksum line per frame; and each frame a speech module's stream starts or
// stops playing a request, the stretch in which a line is heard.
#include "main/speech_trace.h"

#include "main/joylog/joylog_services.h"
#include "platform/os_report.h"
#include "speech/announcer/announcer.h"
#include "speech/announcer/sound_ai.h"
#include "speech/manager/speech_manager.h"
#include "speech/manager/speech_module.h"

#include <cstdio>

namespace SpeechTrace {

namespace {
bool sEnabled = false;
// The log index of the next call to print, not a tally of printed lines, since it can jump over
// records.
int sCallsShown = 0;
int sLinesShown = 0;
const SoundAI* sSoundAI = nullptr;
// Each module starts as quiet, so a stream already sounding at the first traced frame gets a line.
bool sSounding[Speech::Manager::kNumModules] = {};
} // namespace

// The positions and last states are kept while off, so turning the trace on again resumes from
// them.
void SetEnabled(bool on) { sEnabled = on; }

void Trace(long frame) {
    if (!sEnabled) return;
    // A sound AI replaced between two traced frames gives one "made" line and no "gone".
    // Refreshing the pointer here also means the call loop below uses this frame's sound AI.
    if (SoundAI::Get() != sSoundAI) {
        sSoundAI = SoundAI::Get();
        if (sSoundAI != nullptr && sSoundAI->GetAnnouncer() != nullptr)
            OSReport("speech: frame %ld sound AI made, speaker %d\n", frame, sSoundAI->GetAnnouncer()->GetSpeakerID());
        else
            OSReport("speech: frame %ld sound AI %s\n", frame, sSoundAI != nullptr ? "made" : "gone");
    }
    const int count = Speech::AnnouncerCallLog::Count();
    if (count < sCallsShown) sCallsShown = 0; // the log was emptied
    // With 10 shown, First 25 and Count 40, records 10 to 24 are passed over and 25 to 39 printed.
    if (sCallsShown < Speech::AnnouncerCallLog::First()) sCallsShown = Speech::AnnouncerCallLog::First();
    for (; sCallsShown < count; ++sCallsShown) {
        const Speech::AnnouncerCallRecord& r = Speech::AnnouncerCallLog::At(sCallsShown);
        // The speaker is the announcer's at the time of printing, not one stored with the call; -1
        // when there is none.
        const Speech::PAAnnouncer* a = sSoundAI != nullptr ? sSoundAI->GetAnnouncer() : nullptr;
        OSReport("speech: frame %ld announcer %s %d %d %d %.3f speaker %d\n", frame, Speech::AnnouncerCallName(r.mCall),
                 r.mArgs[0], r.mArgs[1], r.mArgs[2], double(r.mValue), a != nullptr ? a->GetSpeakerID() : -1);
    }
    const int lines = Speech::AnnouncerLineLog::Count();
    if (lines < sLinesShown) sLinesShown = 0;
    if (sLinesShown < Speech::AnnouncerLineLog::First()) sLinesShown = Speech::AnnouncerLineLog::First();
    for (; sLinesShown < lines; ++sLinesShown) {
        const Speech::AnnouncerLineRecord& r = Speech::AnnouncerLineLog::At(sLinesShown);
        char words[64];
        int at = 0;
        // Word 0 is printed as the speaker, so the codes start at 1: 0x1a and 3 become " 0x1a
        // 0x3", leaving `at` at 9.
        for (int w = 1; w < r.mWordCount; ++w)
            at += std::snprintf(words + at, sizeof words - size_t(at), " %#x", unsigned(r.mWords[w]));
        // A line with no codes skips the loop, and this makes its text empty instead of
        // uninitialised.
        words[at] = '\0';
        OSReport("speech: frame %ld line %s speaker %d codes%s result %d\n", frame, Speech::InfoOf(r.mLine).mName,
                 r.mWords[0], words, r.mResult);
    }
    for (int i = 0; i < Speech::Manager::kNumModules; ++i) {
        const Speech::Module* m = Speech::Manager::GetSpeechModule(i);
        // A missing module counts as quiet, so one that goes away while sounding still gets its
        // closing line.
        const bool sounding = m != nullptr && m->IsStreamSounding();
        if (sounding != sSounding[i])
            OSReport("speech: frame %ld module %d stream %s\n", frame, i, sounding ? "sounding" : "quiet");
        sSounding[i] = sounding;
    }
    const JoylogChecksum c = ComputeJoylogChecksum();
    OSReport("speech: frame %ld checksums %04x %04x %04x %04x %04x\n", frame, c.mVehicleSum, c.mFrontEnd, c.mSeed, c.mLoop,
             c.mRaceStatus);
}

} // namespace SpeechTrace
