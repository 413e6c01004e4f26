// The announcer's vocabulary: the speech functions of the speech command
// data (system 0x54E8) through which every announcer line is raised. Each
// spoken function has an argument record of its own: the speaker id, then
// its value codes. The functions that are only named keep an interface id
// and a handle and are never scheduled.
#pragma once
#include "platform/os_types.h"
#include "sndlib/csis/csis.h"

#include <initializer_list>

namespace Speech {
class VoiceActor;
} // namespace Speech

// Each spoken line: name, class number, value codes after the speaker id,
// the event id the announcer refers to it by (-1: none of its own).
#define KL_ANNOUNCER_SPOKEN_LINES(X) \
    X(Hub_NO, 0x0349, 3, -1) \
    X(Hub_CrrProg, 0x448A, 1, -1) \
    X(Hub_SDInvite, 0x7B76, 1, -1) \
    X(Hub_EliteInvt, 0x6850, 1, -1) \
    X(Hub_SDH_, 0x057C, 3, 482) \
    X(Hub_Kings_, 0x5797, 3, 456) \
    X(Hub_Ca_, 0x06FF, 1, -1) \
    X(Hub_Cc1, 0x17AC, 1, -1) \
    X(Hub_Cc2, 0x5384, 1, -1) \
    X(Hub_Cc3, 0x2F9D, 1, -1) \
    X(Hub_Cd, 0x6B05, 1, -1) \
    X(Hub_Aa_, 0x46D3, 3, -1) \
    X(Hub_Ab, 0x1F6D, 3, 455) \
    X(Hub_Pnk, 0x3BB9, 3, 493) \
    X(Hub_DamgAa1, 0x4113, 1, -1) \
    X(Hub_DamgAa2, 0x053B, 1, -1) \
    X(Hub_DamgAa3, 0x7922, 1, -1) \
    X(Hub_DamgAb_, 0x3975, 1, -1) \
    X(Hub_EntCrash, 0x7D55, 1, 489) \
    X(Hub_EntDefeat, 0x2835, 1, 490) \
    X(Hub_EntLose, 0x26A7, 2, 491) \
    X(Hub_Prog_, 0x0B74, 2, -1) \
    X(Hub_Ba_, 0x3910, 2, 459) \
    X(Hub_Bc, 0x5999, 2, 483) \
    X(Hub_Int_, 0x295F, 0, -1) \
    X(Hub_E_, 0x602A, 1, -1) \
    X(Hub_Exit_, 0x6216, 1, -1) \
    X(Pre_Aa, 0x74AC, 2, 467) \
    X(Pre_Ab, 0x1AAD, 2, -1) \
    X(Pre_Ba, 0x363A, 1, 469) \
    X(Pre_Bb, 0x3358, 2, -1) \
    X(Pre_Ca, 0x6171, 1, 501) \
    X(Pre_Cb, 0x2E24, 1, -1) \
    X(Pre_Da, 0x36A8, 1, 498) \
    X(Pre_Db, 0x52D5, 1, -1) \
    X(Pre_Ea, 0x6B63, 1, 499) \
    X(Pre_Eb, 0x4110, 1, 500) \
    X(Pre_Fa, 0x4765, 1, 503) \
    X(Pre_Fb, 0x01F4, 1, -1) \
    X(Pre_Ha, 0x4733, 1, 496) \
    X(Pre_Hb, 0x3815, 1, -1) \
    X(Pre_M_Aa, 0x3CA8, 1, 473) \
    X(Pre_M_Ab, 0x338E, 1, -1) \
    X(Pre_HandiA_, 0x24F1, 1, 475) \
    X(Pre_HandiB_, 0x3E41, 1, -1) \
    X(DragBurn_, 0x1261, 1, -1) \
    X(DragTree_, 0x327D, 1, -1) \
    X(CountDown_, 0x25DF, 2, -1) \
    X(In_Start, 0x1435, 2, -1) \
    X(Gp_LpC, 0x0104, 3, -1) \
    X(Gp_Filler, 0x5E67, 2, -1) \
    X(Gp_Prog, 0x79FE, 2, -1) \
    X(Dg_OffLine, 0x5AEB, 1, -1) \
    X(Dg_Wheelie, 0x4366, 1, -1) \
    X(Dg_Prog, 0x7F2D, 1, -1) \
    X(Dg_Disq, 0x3FB3, 1, -1) \
    X(Df_Crnr, 0x1263, 3, -1) \
    X(Dfs_Clip, 0x2656, 2, -1) \
    X(Df_Done, 0x6CB0, 2, -1) \
    X(Dft_Off, 0x4833, 1, -1) \
    X(Dft_Lost, 0x2B67, 1, -1) \
    X(In_Spin, 0x7848, 2, -1) \
    X(In_Idle, 0x70F7, 1, -1) \
    X(In_CrA, 0x6C07, 3, -1) \
    X(In_CrB, 0x0988, 2, -1) \
    X(Pst_Woohoo, 0x355D, 1, -1) \
    X(Pst_Rec, 0x16BC, 3, -1) \
    X(Pst_Winner, 0x3FE4, 1, 545) \
    X(Pst_Wdg, 0x2629, 3, -1) \
    X(Pst_Wd, 0x294E, 3, -1) \
    X(Pst_WG, 0x6528, 2, -1) \
    X(Pst_DragTrnyA, 0x7726, 1, -1) \
    X(Pst_DriftTrnyA, 0x7306, 1, -1) \
    X(Pst_DragTrnyB, 0x4564, 1, -1) \
    X(Pst_DriftTrnyB, 0x0830, 1, -1) \
    X(Pst_Wheelie, 0x4D30, 1, -1) \
    X(Pst_DisqA, 0x7E94, 1, -1) \
    X(Pst_DisqB, 0x3533, 1, -1) \
    X(Pst_DisqC, 0x67A1, 0, -1) \
    X(Pst_Ext, 0x421B, 3, -1)
#define KL_ANNOUNCER_UNSPOKEN_LINES(X) \
    X(Hub_ConsecLoss, 0x6374) \
    X(Hub_ConsecWin, 0x6133) \
    X(Pre_Ga, 0x3842) \
    X(Pre_Gb, 0x34DB) \
    X(Pre_KingA, 0x5E75) \
    X(Pre_KingB, 0x32D4) \
    X(Dft_Clip, 0x6798) \
    X(Dft_Touch, 0x60A1) \
    X(In_CrR, 0x66CC) \
    X(Pst_NextRound, 0x1818) \
    X(Pst_Qaul, 0x1991)

namespace Csis {

#define KL_ANNOUNCER_LINE_DECL(name, ...)                                                                             \
    extern const InterfaceId name##Id;                                                                                 \
    extern FunctionHandle g##name##Handle;
KL_ANNOUNCER_SPOKEN_LINES(KL_ANNOUNCER_LINE_DECL)
KL_ANNOUNCER_UNSPOKEN_LINES(KL_ANNOUNCER_LINE_DECL)
#undef KL_ANNOUNCER_LINE_DECL

// The argument records: the speaker id, then the codes.
#define KL_ANNOUNCER_LINE_RECORD(name, classNumber, codes, event)                                                      \
    struct name##Struct {                                                                                              \
        s32 mWords[1 + (codes)];                                                                                       \
    };
KL_ANNOUNCER_SPOKEN_LINES(KL_ANNOUNCER_LINE_RECORD)
#undef KL_ANNOUNCER_LINE_RECORD

} // namespace Csis

namespace Speech {

inline constexpr u16 kAnnouncerSpeechSystemId = 0x54E8;

enum class AnnouncerLine : u8 {
#define KL_ANNOUNCER_LINE_ENUM(name, ...) name,
    KL_ANNOUNCER_SPOKEN_LINES(KL_ANNOUNCER_LINE_ENUM) kSpokenCount,
    KL_ANNOUNCER_UNSPOKEN_LINES(KL_ANNOUNCER_LINE_ENUM) kCount
#undef KL_ANNOUNCER_LINE_ENUM
};
inline constexpr int kAnnouncerSpokenLines = int(AnnouncerLine::kSpokenCount);
// Spoken and named functions together (the enum's kSpokenCount is no function).
inline constexpr int kAnnouncerLines = int(AnnouncerLine::kCount) - 1;

struct AnnouncerLineInfo {
    const char* mName;
    u16 mClassNumber;
    s8 mCodes;   // value codes after the speaker id; -1: never scheduled
    s16 mEvent;  // -1: no event id of its own
};
// The catalogue in order: the spoken lines, then the named ones.
const AnnouncerLineInfo& AnnouncerLineInfoAt(int index);
const AnnouncerLineInfo& InfoOf(AnnouncerLine line);
const Csis::InterfaceId& InterfaceOf(AnnouncerLine line);
Csis::FunctionHandle& HandleOf(AnnouncerLine line);
// The spoken line of a name; kSpokenCount when the name speaks no line.
AnnouncerLine SpokenLineNamed(const char* name);

// Schedules the line's record {speaker id, codes...} with the speech
// manager (or the scheduler a test has put in its place) and logs it.
// Missing codes are 0; extra ones are dropped. The manager's return code.
int ScheduleAnnouncerLine(AnnouncerLine line, VoiceActor* speaker, std::initializer_list<int> codes);

// The lines scheduled, in order, with their records and what scheduling
// answered; the newest kCapacity are kept.
struct AnnouncerLineRecord {
    AnnouncerLine mLine;
    s32 mWords[4];
    int mWordCount;
    int mResult;
};
class AnnouncerLineLog {
public:
    static constexpr int kCapacity = 512;
    using Scheduler = int (*)(AnnouncerLine line, unsigned size, const void* record);
    static int Count() { return sCount; }
    static int First() { return sCount > kCapacity ? sCount - kCapacity : 0; }
    static const AnnouncerLineRecord& At(int i) { return sRecords[i % kCapacity]; }
    static int CountOf(AnnouncerLine line);
    static void Clear() { sCount = 0; }
    static void Add(const AnnouncerLineRecord& r);
    // Null: the speech manager schedules.
    static Scheduler sScheduler;

private:
    static AnnouncerLineRecord sRecords[kCapacity];
    static int sCount;
};

} // namespace Speech
