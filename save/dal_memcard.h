// The saved data's two data interfaces: the memory-card questions (slot 19,
// ids 19000-19015) and the memory-card task queue (slot 20, command id
// 20000). They enter the data-access manager's slots through makers this
// folder installs, so this folder never includes the manager's.
#pragma once
#include "sim/iface/dal_interface.h"

#include <deque>

// Valid only while the memory-card manager and the game's memory-card
// interface exist and the memory card is enabled; otherwise every id is not
// handled and the callers (the platform's busy test, the disc-error task)
// keep their values. 19015 is the manager's per-frame pump; with its first
// selector kDalMemcardPumpWhileWaiting it is the disc-error task's pump while
// it waits for a busy card (MemcardManager::UpdateWhileWaiting).
constexpr int kDalMemcardPumpWhileWaiting = 1;
class DALMemcard : public DALInterface {
public:
    explicit DALMemcard(int number) : DALInterface(number) {}
    int IsInterfaceValid(int id, int a1, int a2, int a3) override;
    int GetInt(int id, int& out, int a1, int a2, int a3) override;
    int SetInt(int id, int value, int a1, int a2, int a3) override;
    int GetString(int id, char* buffer, int length, int a1, int a2, int a3) override;
    int GetFloat(int id, float&, int, int, int) override;
    int SetFloat(int id, float, int, int, int) override;
    int SetString(int id, const char*, int, int, int, int) override;

    // The active career header's location text, cut to length and always
    // terminated; false without a header.
    static bool GetHeaderLocation(char* buffer, int length);
    static bool GetHeaderPercent(int& out);
};

// The localised text of a location key, installed from above (empty, or
// null from it: the key in hexadecimal).
struct GDALMemcardCalls {
    const char* (*mLocalized)(unsigned key) = nullptr;
};
inline constinit GDALMemcardCalls gDALMemcardCalls;

// Runs the memory-card task commands one at a time. It owns the queued
// commands (made with new): one leaves the queue only when cancelled, which
// deletes it; a command it does not queue is deleted at once.
class DALMemcardTaskInterface : public DALInterface {
public:
    explicit DALMemcardTaskInterface(int number) : DALInterface(number) {}
    // Queues a non-null command while the memory card is enabled, then
    // processes the queue.
    void HandleCommand(DLCommandObject* command) override;
    // The argument is not looked at: deletes the front command, then starts the next.
    void CancelCommand(DLCommandObject* command) override;
    // Executes the front command unless it is already in progress.
    void ProcessCommand();
    const std::deque<DLCommandObject*>& GetQueue() const { return mQueue; }

private:
    std::deque<DLCommandObject*> mQueue;
};
