/*
 * Holds the game's services for the back end's lifetime: each reference taken in the constructor
 * is given back in the destructor.
 */
#include "save/memcard/tovimc_interface_imp.h"

#include "save/memcard/tovimc_utils.h"

namespace Tovimc {

Interface* gInterface = nullptr;

InterfaceImp::InterfaceImp(const SystemInterface& system)
    : mAllocator(system.mAllocator), mThread(system.mThread), mMutex(system.mMutex), mGetMessage(system.mGetMessage),
      mOwnMutex(system.mMutex ? system.mMutex->CreateInstance() : nullptr) {
    if (mAllocator) mAllocator->AddRef();
    if (mMutex) mMutex->AddRef();
    if (mThread) mThread->AddRef();
    Locale::SetLocaleGetStrCallback(mGetMessage);
}

InterfaceImp::~InterfaceImp() {
    if (mOwnMutex) mOwnMutex->Release();
    if (mThread) mThread->Release();
    if (mMutex) mMutex->Release();
    if (mAllocator) mAllocator->Release();
}

int InterfaceImp::Release() {
    // Runs at every release, while the derived object still exists to answer the virtual call;
    // with a count of 2 it clears and returns 1.
    ClearTask();
    if (--mRefCount > 0) return mRefCount;
    if (gInterface == this) gInterface = nullptr;
    delete this;
    return 0;
}

} // namespace Tovimc
