// The announcer's speech functions, their handles and records, and the one
// path through which its lines are scheduled.
#include "speech/announcer/announcer_lines.h"

#include "speech/manager/speech_manager.h"

#include <cstring>

namespace Csis {

// The dots take up the codes and the event id, so this one macro serves both the spoken list and
// the shorter named list. A const at namespace scope has internal linkage by default; the extern
// declarations in the header are what let other files link to these ids.
#define KL_ANNOUNCER_LINE_DEF(name, classNumber, ...)                                                                  \
    const InterfaceId name##Id{#name, s16(Speech::kAnnouncerSpeechSystemId), s16(classNumber)};                       \
    FunctionHandle g##name##Handle;
KL_ANNOUNCER_SPOKEN_LINES(KL_ANNOUNCER_LINE_DEF)
KL_ANNOUNCER_UNSPOKEN_LINES(KL_ANNOUNCER_LINE_DEF)
#undef KL_ANNOUNCER_LINE_DEF

} // namespace Csis

namespace Speech {

namespace {

// This table and the id and handle tables below are expanded from the same two lists in the same
// order, so one index fits them all. The spoken lines must stay first, because SpokenLineNamed
// turns an index straight into an enum value.
constexpr AnnouncerLineInfo kAnnouncerLineInfos[] = {
#define KL_ANNOUNCER_LINE_SPOKEN_INFO(name, classNumber, codes, event) {#name, classNumber, codes, event},
#define KL_ANNOUNCER_LINE_NAMED_INFO(name, classNumber) {#name, classNumber, -1, -1},
    KL_ANNOUNCER_SPOKEN_LINES(KL_ANNOUNCER_LINE_SPOKEN_INFO) KL_ANNOUNCER_UNSPOKEN_LINES(KL_ANNOUNCER_LINE_NAMED_INFO)
#undef KL_ANNOUNCER_LINE_SPOKEN_INFO
#undef KL_ANNOUNCER_LINE_NAMED_INFO
};
static_assert(sizeof kAnnouncerLineInfos / sizeof kAnnouncerLineInfos[0] == kAnnouncerLines);

const Csis::InterfaceId* const kAnnouncerLineIds[] = {
#define KL_ANNOUNCER_LINE_ID_PTR(name, ...) &Csis::name##Id,
    KL_ANNOUNCER_SPOKEN_LINES(KL_ANNOUNCER_LINE_ID_PTR) KL_ANNOUNCER_UNSPOKEN_LINES(KL_ANNOUNCER_LINE_ID_PTR)
#undef KL_ANNOUNCER_LINE_ID_PTR
};

Csis::FunctionHandle* const kAnnouncerLineHandles[] = {
#define KL_ANNOUNCER_LINE_HANDLE_PTR(name, ...) &Csis::g##name##Handle,
    KL_ANNOUNCER_SPOKEN_LINES(KL_ANNOUNCER_LINE_HANDLE_PTR) KL_ANNOUNCER_UNSPOKEN_LINES(KL_ANNOUNCER_LINE_HANDLE_PTR)
#undef KL_ANNOUNCER_LINE_HANDLE_PTR
};

// The enum skips one value (kSpokenCount) between the two groups.
int CatalogueIndex(AnnouncerLine line) {
    // With N spoken lines the first named function has enum value N + 1 and index N. kSpokenCount
    // itself is no line but would land on the last spoken entry, so callers must rule it out
    // first.
    const int i = int(line);
    return i < kAnnouncerSpokenLines ? i : i - 1;
}

template <class T>
int ScheduleRecord(AnnouncerLine line, const T& record, VoiceActor* speaker) {
    int result;
    if (AnnouncerLineLog::sScheduler != nullptr)
        result = AnnouncerLineLog::sScheduler(line, sizeof record, &record);
    else
        result = Manager::ScheduleSpeech(record, InterfaceOf(line), HandleOf(line), speaker);
    // The log entry holds four words, enough for the speaker id and the three codes of the longest
    // records. A line with a fourth code would need a larger mWords, or the copy would run past
    // it. Refused lines are logged too, with their result.
    AnnouncerLineRecord r{line, {}, int(sizeof record / 4), result};
    std::memcpy(r.mWords, &record, sizeof record);
    AnnouncerLineLog::Add(r);
    return result;
}

template <class T>
void FillRecord(T& record, int speakerId, std::initializer_list<int> codes) {
    // Hub_NO has four words, so the single code 0x10 gives {speaker, 0x10, 0, 0}. Hub_Int_ has one
    // word and drops whatever codes are passed.
    constexpr int kWords = int(sizeof record.mWords / sizeof record.mWords[0]);
    record.mWords[0] = speakerId;
    int w = 1;
    for (int c : codes)
        if (w < kWords) record.mWords[w++] = c;
    while (w < kWords) record.mWords[w++] = 0;
}

} // namespace

const AnnouncerLineInfo& AnnouncerLineInfoAt(int index) { return kAnnouncerLineInfos[index]; }
const AnnouncerLineInfo& InfoOf(AnnouncerLine line) { return kAnnouncerLineInfos[CatalogueIndex(line)]; }
const Csis::InterfaceId& InterfaceOf(AnnouncerLine line) { return *kAnnouncerLineIds[CatalogueIndex(line)]; }
Csis::FunctionHandle& HandleOf(AnnouncerLine line) { return *kAnnouncerLineHandles[CatalogueIndex(line)]; }

// Searches the spoken part of the table alone, so the name of a function that is never scheduled
// also gives kSpokenCount.
AnnouncerLine SpokenLineNamed(const char* name) {
    for (int i = 0; i < kAnnouncerSpokenLines; ++i)
        if (std::strcmp(kAnnouncerLineInfos[i].mName, name) == 0) return AnnouncerLine(i);
    return AnnouncerLine::kSpokenCount;
}

int ScheduleAnnouncerLine(AnnouncerLine line, VoiceActor* speaker, std::initializer_list<int> codes) {
    const int speakerId = speaker != nullptr ? speaker->GetSpeakerID() : 0;
    // The record type differs from line to line, so the switch turns the run-time line into the
    // matching compile-time type.
    switch (line) {
#define KL_ANNOUNCER_LINE_CASE(name, ...)                                                                              \
    case AnnouncerLine::name: {                                                                                        \
        Csis::name##Struct record;                                                                                     \
        FillRecord(record, speakerId, codes);                                                                          \
        return ScheduleRecord(line, record, speaker);                                                                  \
    }
        KL_ANNOUNCER_SPOKEN_LINES(KL_ANNOUNCER_LINE_CASE)
#undef KL_ANNOUNCER_LINE_CASE
    default: return kNotCreated; // a named function has no record to schedule
    }
}

AnnouncerLineRecord AnnouncerLineLog::sRecords[AnnouncerLineLog::kCapacity];
int AnnouncerLineLog::sCount = 0;
AnnouncerLineLog::Scheduler AnnouncerLineLog::sScheduler = nullptr;

void AnnouncerLineLog::Add(const AnnouncerLineRecord& r) {
    // The count runs on past the capacity: entry 512 goes into slot 0 and replaces entry 0.
    sRecords[sCount % kCapacity] = r;
    ++sCount;
}

int AnnouncerLineLog::CountOf(AnnouncerLine line) {
    int n = 0;
    // Replaced entries are not counted: after 600 lines the loop runs from 88 to 599.
    for (int i = First(); i < sCount; ++i) n += At(i).mLine == line;
    return n;
}

} // namespace Speech
