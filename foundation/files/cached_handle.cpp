// Cached read handles: the last files read keep their file-system handle.
#include "foundation/files/bfile_internal.h"

#include "foundation/base/bstring.h"
#include "foundation/base/shared_string_pool.h"
#include "foundation/syslib/file_system.h"

// Keeps open read handles in a list, each with a reference count, ordered from least to most
// recently used. Add appends at the tail and a hit in FindByName moves its entry there, so the
// eviction loop in Add meets the oldest unused handle first. Closing goes through Remove, which
// leaves handles still in use alone. The list and its count are shared and these methods take no
// lock themselves; bFileFlushCachedFiles holds bFileMutex around its call.
bList CachedToviFileHandle::HandleList;
int CachedToviFileHandle::NumInstances = 0;

void* CachedToviFileHandle::operator new(size_t size) noexcept { return bFileSlotAlloc(size); }
void CachedToviFileHandle::operator delete(void* p) { bFileSlotFree(p); }

void AsyncCloseFileCallback(int op, int, void*) { FILESYS_completeop(op); }

CachedToviFileHandle* CachedToviFileHandle::Add(FILESYSHANDLE* handle, int size, const char* name) {
    while (NumInstances >= kMaxUnused) {
        CachedToviFileHandle* unused = nullptr;
        for (bNode* n = HandleList.GetHead(); n != HandleList.EndOfList(); n = n->GetNext()) {
            auto* c = static_cast<CachedToviFileHandle*>(n);
            if (c->mRefCount == 0) {
                unused = c;
                break;
            }
        }
        if (!unused) break; // every one is in use: more than 4 remain
        Remove(unused);
    }
    CachedToviFileHandle* c = new CachedToviFileHandle;
    // Because operator new is noexcept, a null from it skips construction and becomes the result
    // of the new expression.
    if (!c) return nullptr;
    // The caller counts as the first user, so the entry cannot be evicted until its count falls to
    // 0.
    c->mRefCount = 1;
    c->mHandle = handle;
    c->mSize = size;
    c->mName = bAllocateSharedString(name);
    HandleList.AddTail(c);
    ++NumInstances;
    return c;
}

CachedToviFileHandle* CachedToviFileHandle::FindByName(const char* name) {
    if (!name) return nullptr;
    for (bNode* n = HandleList.GetHead(); n != HandleList.EndOfList(); n = n->GetNext()) {
        auto* c = static_cast<CachedToviFileHandle*>(n);
        if (c->mName && bStrCmp(c->mName, name) == 0) {
            HandleList.Remove(c);
            HandleList.AddTail(c);
            return c;
        }
    }
    return nullptr;
}

void CachedToviFileHandle::FlushUnusedHandle(const char* name) {
    CachedToviFileHandle* c = FindByName(name);
    if (c && c->mRefCount == 0) Remove(c);
}

void CachedToviFileHandle::FlushAllUnused() {
    bNode* n = HandleList.GetHead();
    while (n != HandleList.EndOfList()) {
        auto* c = static_cast<CachedToviFileHandle*>(n);
        // Step on before the removal, which deletes c and its link.
        n = n->GetNext();
        if (c->mRefCount == 0) Remove(c);
    }
}

void CachedToviFileHandle::Remove(CachedToviFileHandle* c) {
    if (!c || c->mRefCount != 0) return;
    int op = FILESYS_close(c->mHandle, kFileReadPriority, nullptr);
    // The callback completes the close operation later; it needs only op, so the entry can be
    // deleted right away.
    FILESYS_callbackop(op, AsyncCloseFileCallback);
    HandleList.Remove(c);
    --NumInstances;
    bFreeSharedString(c->mName);
    delete c;
}

void bFileFlushCachedFiles() {
    bFileMutex.Lock();
    CachedToviFileHandle::FlushAllUnused();
    bFileMutex.Unlock();
}
