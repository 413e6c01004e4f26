// The back end's reference-counted base: it keeps the game's system services
// (taking a reference on each), makes its own mutex from the prototype, and
// is the process's current back end until its last reference goes.
#pragma once
#include "save/memcard/tovimc_backend.h"
#include "save/memcard/tovimc_system.h"

namespace Tovimc {

class InterfaceImp : public Interface {
public:
    explicit InterfaceImp(const SystemInterface& system);
    ~InterfaceImp() override;
    int AddRef() override { return ++mRefCount; }
    // Clears the back end's task first; at 0 the object stops being the
    // current back end and deletes itself. Answers the count left.
    int Release() override;

    IMutex* GetMutex() const { return mOwnMutex; }

protected:
    Uq::Allocator::IAllocator* mAllocator;
    IThread* mThread;
    IMutex* mMutex;
    MessageTextCallback mGetMessage;
    IMutex* mOwnMutex; // made from the prototype; released with the object
    int mRefCount = 1;
};

// The current back end, or null.
extern Interface* gInterface;

} // namespace Tovimc
