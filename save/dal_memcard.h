// The saved data's two data interfaces: the memory-card questions (slot 19,
// ids 19000-19015) and the memory-card task queue (slot 20, command id
// 20000). They enter the data-access manager's slots through makers this
// folder installs, so this folder never includes the manager's.
#pragma once
#include "sim/iface/dal_interface.h"

#include <deque>

// Valid only while a memory-card manager and the game's memory-card
// interface exist; neither is built yet, so every id is not handled and the
// callers (the platform's busy test, the disc-error task) keep their values.
class DALMemcard : public DALInterface {
public:
    explicit DALMemcard(int number) : DALInterface(number) {}
    // Every data operation is the base's (not handled) until the ids have
    // something to read.
    int IsInterfaceValid(int id, int a1, int a2, int a3) override;
};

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
