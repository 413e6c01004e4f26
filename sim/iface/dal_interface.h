// The data-access layer's two bases: the interface every data interface (and
// the manager) derives from, and the command object the manager runs or hands
// to an interface. Here so that layers below the manager's own folder (the
// saved data's interfaces) can provide interfaces without including it.
#pragma once

// A command: built on the caller's stack with its arguments, run, its result
// fields read, destroyed. Only the memory-card task commands are made with
// new, and their queue deletes them.
class DLCommandObject {
public:
    enum State : int { kConstructed = 0, kInProgress = 1, kDone = 2, kCancelled = 3 };

    DLCommandObject() = default;
    virtual ~DLCommandObject() = default;
    virtual void Cancel() {}
    virtual void Execute() = 0;

    int mState = kConstructed; // moved from 0 only by commands that run over several frames
};

// A data interface: every data operation answers 1 when it served the id and
// 0 when not, and leaves its output untouched when not. The qualifying
// arguments a1..a4 are 0 or -1 where an id does not need them.
class DALInterface {
public:
    explicit DALInterface(int number) : mInterfaceNumber(number) {}
    virtual ~DALInterface() = default;
    DALInterface(const DALInterface&) = delete;
    DALInterface& operator=(const DALInterface&) = delete;

    virtual int IsInterfaceValid(int, int, int, int) { return 1; }
    virtual int GetFloat(int, float&, int, int, int) { return 0; }
    virtual int SetFloat(int, float, int, int, int) { return 0; }
    virtual int IncrementFloat(int, float, int, int, int) { return 0; }
    virtual int DecrementFloat(int, float, int, int, int) { return 0; }
    virtual int GetInt(int, int&, int, int, int) { return 0; }
    virtual int SetInt(int, int, int, int, int) { return 0; }
    virtual int IncrementInt(int, int, int, int, int) { return 0; }
    virtual int DecrementInt(int, int, int, int, int) { return 0; }
    // length: the size of the caller's buffer.
    virtual int GetString(int, char*, int, int, int, int) { return 0; }
    virtual int SetString(int, const char*, int, int, int, int) { return 0; }
    virtual int GetDefaultInt(int, int&, int, int, int) { return 0; }
    virtual int GetDefaultFloat(int, float&, int, int, int) { return 0; }
    // A command given to an interface that does not queue runs at once.
    virtual void HandleCommand(DLCommandObject* command) { command->Execute(); }
    virtual void CancelCommand(DLCommandObject*) {}

    int GetInterfaceNumber() const { return mInterfaceNumber; }

protected:
    int mInterfaceNumber; // the slot the manager made it for; -1 for the manager
};

// The manager's slots: one interface per thousand of ids, 0 to 20.
inline constexpr int kDALInterfaceSlots = 21;

// An interface whose folder the manager does not include (the saved data's)
// enters its slot through a maker that a static of its folder installs; the
// manager's Init calls it, passing the slot, at that slot's turn. The maker
// answers a new interface (owned by the manager) or null.
using DALInterfaceMaker = DALInterface* (*)(int slot);
inline constinit DALInterfaceMaker gDALInterfaceMakers[kDALInterfaceSlots] = {};
