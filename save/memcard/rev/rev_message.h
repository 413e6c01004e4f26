// What the back end tells the player: text messages (library message 27)
// named by text id, with values inserted and up to four buttons, each a text
// id of its own; the timer that keeps an in-progress text up for a minimum
// time; and the catalogue of text ids the back end uses, whose strings the
// game's locale file holds. The message record is the library's own
// (tovimc_backend.h); its operations live here, beside the tasks that post it.
#pragma once
#include "save/memcard/tovimc_backend.h"

namespace Tovimc {

enum TaskResult : u32 {
    kTaskSuccess = 0,
    kTaskFailed = 1,
    kTaskDeclined = 2,
    kTaskStartOver = 3,
    kTaskSecondAnswer = 4,
    kTaskNotFinished = 5,
};

enum CardStatus : s32 {
    kStatusNone = -1,
    kStatusReady = 0,
    kStatusNoDevice = 1,
    kStatusDeviceBack = 2,
    kStatusDamagedMedium = 3,
    kStatusIoError = 4,
    kStatusWrongDevice = 5,
    kStatusNoEntry = 6,
    kStatusNoPermission = 7,
    kStatusSystemBlocks = 8,
    kStatusSystemFiles = 9,
    kStatusTitleBlocks = 10,
    kStatusTitleFiles = 11,
    kStatusFileNotFoundIo = 12,
    kStatusFileNotFound = 13,
    kStatusDamagedFile = 16,
    kStatusDamagedDeleted = 21,
    kStatusPastEnd = 22,
    kStatusOther = 26,
};

// REVMessage::Set: the whole record zeroed, then its first three fields.
void SetMessage(REVMessage& m, u32 id, u32 result, s32 status);

// REVMessage::LC_msg: a text message. options packs the buttons' text ids,
// lowest byte first; unitWord is resolved first and inserted after n.
void LC_msg(REVMessage& m, int textId, int options);
void LC_msg(REVMessage& m, int textId, int options, const char16_t* s1);
void LC_msg(REVMessage& m, int textId, int options, const char16_t* s1, int n, int unitWord);
void LC_msg(REVMessage& m, int textId, int options, const char16_t* s1, const char16_t* s2, unsigned n, int unitWord);
void LC_msg(REVMessage& m, int textId, int options, const char16_t* s1, const char16_t* s2);
void LC_msg(REVMessage& m, int textId, int options, const char16_t* s1, const char16_t* s2, const char16_t* s3);
// REVMessage::_SetMsgOptions.
void SetMsgOptions(REVMessage& m, int options);

class MessageTimer {
public:
    // Runs for seconds, or the default seconds when 0.
    void Set(int seconds);
    // True when not running; a running timer past its duration stops and answers true.
    bool IsExpired();
    void Add(int ms) {
        if (mRunning) mElapsed += u32(ms > 0 ? ms : 0);
    }
    void Stop() { mRunning = 0; }
    bool IsRunning() const { return mRunning != 0; }

    u8 mRunning = 0;
    u32 mElapsed = 0;  // ms
    u32 mDuration = 0; // ms
    u32 mDefault = 0;  // s
};

// The texts the back end shows, the unit words and the buttons: every id a
// locale file must resolve.
namespace TextId {
constexpr int kStartLacksTitleBlocks = 10, kStartLacksTitleFiles = 11;
constexpr int kSaveLacksTitleBlocks = 20, kSaveLacksTitleFiles = 21;
constexpr int kConsoleLacksBlocks = 22, kConsoleLacksFiles = 23;
constexpr int kSaveCheckExists = 24, kSaveExists = 25, kSaveNotice = 26, kSaving = 27, kSaveFailed = 28;
constexpr int kLoadDamaged = 29, kBlockWord = 32, kBlocksWord = 33, kConfirm = 34;
constexpr int kDeleting = 37, kDeleteFailed = 38, kLoadMissing = 46, kDeleteQuestion = 48, kIoError = 49;
constexpr int kLoadNotice = 61, kLoading = 62;
constexpr int kButtons[] = {40, 41, 42, 43, 44, 47, 50, 52, 53};
constexpr int kTexts[] = {10, 11, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 32, 33, 34, 37, 38, 46, 48, 49, 61, 62};
} // namespace TextId

} // namespace Tovimc
