// The NAND rules over either store: console names, one directory, fifteen
// descriptors, safe writes into a temporary file, and the space the title
// and the console have left.
#include "platform/nand/nand.h"

#include "platform/nand/nand_store.h"
#include "platform/os_report_error.h"

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The one directory there is: changing to or listing a path succeeds only for this string or ".",
// apart from a null path when listing.
constexpr const char kHomeDir[] = "/title/00010000/4b4c4e45/data";
constexpr int kDescriptors = 15;

// An open file's state. mPosition never passes mLength, which NANDRead relies on when it subtracts
// them; for a writer mLength follows the temporary copy, not the committed file.
struct Descriptor {
    bool mUsed = false;
    bool mWrite = false; // a safe write: the handle is the temporary file
    bool mCanRead = false;
    s32 mHandle = -1;
    std::string mName;
    u32 mPosition = 0;
    u32 mLength = 0;
};

struct Status {
    std::string mName;
    u8 mPermission, mAttribute;
};

// Guards the store pointer, descriptors, statuses and sector count below. The helpers in this
// namespace take no lock themselves, so their callers must hold it.
std::recursive_mutex sNandLock;
NandStore* sStore = nullptr;
Descriptor sFd[kDescriptors];
std::vector<Status> sStatus; // set by create and set-status; others read as owner read and write
u32 sSectorsWritten = 0;

// The blocks of [start, start + size) counted as written; the switch's stop.
void CountSectors(const std::string& name, u32 start, u32 size) {
    if (size == 0) return;
    const u32 before = sSectorsWritten;
    // Counts blocks touched, not bytes: two bytes starting at the last byte of a block count as 2.
    // Rewriting a block counts it again.
    sSectorsWritten += (start + size - 1) / kNandBlockSize - start / kNandBlockSize + 1;
    const u32 stop = gNandStopAfterSector > 0 ? u32(gNandStopAfterSector) : 0;
    // Fires only on the write that crosses the limit: with a stop of 5, going from 4 to 7 stops,
    // and later writes start past it and run on. Zero or a negative setting turns it off.
    if (stop == 0 || before >= stop || sSectorsWritten < stop) return;
    OSReportError("nand: sector %u written (%s); stopping here (NandStopAfterSector=%u)\n", stop, name.c_str(), stop);
    // The cut is the console's, not the host's: the log up to it is what the
    // one who kills the stopped process reads.
    std::fflush(nullptr);
    // SIGSTOP can't be caught or ignored; if the process is continued, execution resumes here.
    raise(SIGSTOP);
}

// Without a store set, or after NANDUseStore(nullptr), calls go to the host store.
NandStore* Store() { return sStore ? sStore : NANDHostStore(); }

// Rounds up: 0 bytes take no block, 1 byte takes one, and one byte over a full block takes two.
u32 Blocks(u32 length) { return (length + kNandBlockSize - 1) / kNandBlockSize; }

// Turns the caller's info into a live descriptor, or null when info is null, its index is out of
// range or its slot is free. CloseFile sets the index to -1, so a second close through the same
// info is refused.
Descriptor* Find(NANDFileInfo* info) {
    if (info == nullptr || info->mDescriptor < 0 || info->mDescriptor >= kDescriptors) return nullptr;
    Descriptor& d = sFd[info->mDescriptor];
    return d.mUsed ? &d : nullptr;
}

// Frees the slot whatever its state. A writer still holding a handle loses its temporary file; a
// negative handle means the store has nothing left to release.
void Drop(Descriptor& d) {
    if (d.mHandle >= 0) {
        if (d.mWrite) Store()->Discard(d.mHandle);
        else Store()->CloseRead(d.mHandle);
    }
    d = Descriptor();
}

// Blocks and files in use: the committed files and every temporary file.
void Usage(u32& blocks, u32& files) {
    std::vector<std::string> names;
    Store()->List(names);
    blocks = 0;
    files = u32(names.size());
    for (const std::string& n : names) {
        u32 length = 0;
        if (Store()->Length(n, length)) blocks += Blocks(length);
    }
    // A file being rewritten counts twice, once as committed and once as its copy, because both
    // take space until the close.
    for (const Descriptor& d : sFd)
        if (d.mUsed && d.mWrite) blocks += Blocks(d.mLength);
}

// The pointer goes into sStatus and is good only until an entry is added or removed.
Status* FindStatus(const std::string& name) {
    for (Status& s : sStatus)
        if (s.mName == name) return &s;
    return nullptr;
}

void ForgetStatus(const std::string& name) {
    sStatus.erase(std::remove_if(sStatus.begin(), sStatus.end(), [&](const Status& s) { return s.mName == name; }),
                  sStatus.end());
}

s32 OpenFile(const char* name, NANDFileInfo* info, u8 access, bool safe) {
    if (info == nullptr || !NANDIsValidName(name) || access < kNandRead || access > kNandReadWrite)
        return kNandInvalid;
    u32 length = 0;
    if (!Store()->Length(name, length)) return kNandNoExists;
    // Takes the lowest free slot; it is marked used only after all store calls succeed, so a
    // failed open leaves it free.
    int slot = 0;
    while (slot < kDescriptors && sFd[slot].mUsed) ++slot;
    if (slot == kDescriptors) return kNandMaxFd;
    Descriptor d;
    d.mName = name;
    d.mLength = length;
    // The access bits are split: a write-only open gets no mCanRead, and NANDRead then answers
    // kNandAccess.
    d.mCanRead = (access & kNandRead) != 0;
    if (access & kNandWrite) {
        // Every write, in place or safe, goes to a copy that the close
        // commits: the store never sees a file half written.
        (void)safe;
        d.mWrite = true;
        d.mHandle = Store()->BeginWrite(name);
        if (d.mHandle < 0) return kNandIoError;
        // The old contents are copied in first, so a write to part of the file keeps the rest. An
        // empty file needs no read handle, hence the -1.
        std::vector<u8> copy(length);
        const s32 in = length ? Store()->OpenRead(name) : -1;
        const bool ok = length == 0 || (in >= 0 && Store()->ReadAt(in, 0, copy.data(), length) == s32(length) &&
                                        Store()->WriteAt(d.mHandle, 0, copy.data(), length) == s32(length));
        // The read handle is closed whether or not the copy worked, before a failure discards the
        // temporary file.
        if (in >= 0) Store()->CloseRead(in);
        if (!ok) {
            Store()->Discard(d.mHandle);
            return kNandIoError;
        }
    } else {
        d.mHandle = Store()->OpenRead(name);
        if (d.mHandle < 0) return kNandIoError;
    }
    d.mUsed = true;
    sFd[slot] = d;
    info->mDescriptor = slot;
    info->mAccess = access;
    info->mSafe = safe;
    return kNandOk;
}

// Ends a descriptor, with commit deciding whether a writer's copy replaces the file or is thrown
// away. For a reader commit makes no difference.
s32 CloseFile(NANDFileInfo* info, bool commit) {
    Descriptor* d = Find(info);
    if (d == nullptr) return kNandInvalid;
    s32 result = kNandOk;
    if (d->mWrite && commit) {
        const bool ok = Store()->Commit(d->mHandle);
        // Commit has used up the handle, even when it failed; clearing it keeps Drop from
        // discarding it as well. The slot is freed and the error returned.
        d->mHandle = -1;
        result = ok ? kNandOk : kNandIoError;
    }
    Drop(*d);
    info->mDescriptor = -1;
    return result;
}

} // namespace

int gNandStopAfterSector = 0;

u32 NANDSectorsWritten() {
    std::lock_guard<std::recursive_mutex> lock(sNandLock);
    return sSectorsWritten;
}

bool NANDIsValidName(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    size_t n = 0;
    for (; name[n]; ++n) {
        const char c = name[n];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
        // The test runs before n grows, so a name of exactly kNandMaxName characters passes and
        // one more fails. Separators are not in the allowed set.
        if (!ok || n >= kNandMaxName) return false;
    }
    // ".." is refused anywhere, so "a..b" is invalid too, while a single dot within a name is
    // fine.
    return std::strcmp(name, ".") != 0 && std::strstr(name, "..") == nullptr;
}

void NANDUseStore(NandStore* store) {
    std::lock_guard<std::recursive_mutex> lock(sNandLock);
    // Open files must be dropped before sStore changes, because Drop releases their handles
    // through the current store. Uncommitted writes are lost, and the statuses go too, as they
    // describe the old store's files.
    for (Descriptor& d : sFd)
        if (d.mUsed) Drop(d);
    sStatus.clear();
    sStore = store;
}

// Must be the first statement of a call: the lock it declares lasts until the function returns. A
// nonzero planted result returns before anything changes, so a close that fails this way leaves
// its descriptor open.
#define KL_NAND_FAULT(call)                                                                                            \
    std::lock_guard<std::recursive_mutex> lock(sNandLock);                                                                 \
    if (const s32 planted = Store()->Fault(NandCall::call)) return planted

s32 NANDInit() {
    KL_NAND_FAULT(kInit);
    // Leftover temporary files are cleared only once the store reports itself ready.
    if (!Store()->Ready()) return kNandFatal;
    Store()->RemoveLeftovers();
    return kNandOk;
}

s32 NANDGetHomeDir(char path[kNandMaxPath]) {
    if (path == nullptr) return kNandInvalid;
    std::strcpy(path, kHomeDir);
    return kNandOk;
}

s32 NANDChangeDir(const char* path) {
    return path && (std::strcmp(path, kHomeDir) == 0 || std::strcmp(path, ".") == 0) ? kNandOk : kNandNoExists;
}

s32 NANDCreate(const char* name, u8 permission, u8 attribute) {
    KL_NAND_FAULT(kCreate);
    if (!NANDIsValidName(name)) return kNandInvalid;
    u32 length = 0;
    if (Store()->Length(name, length)) return kNandExists;
    u32 blocks = 0, files = 0;
    Usage(blocks, files);
    const NandArea area = Store()->Area();
    // The new file needs one inode, so a count already at either limit refuses it.
    if (files >= area.mTitleInodes || files >= area.mSystemInodes) return kNandMaxFiles;
    // Beginning a write and committing it with no data creates the empty file.
    const s32 h = Store()->BeginWrite(name);
    if (h < 0 || !Store()->Commit(h)) return kNandIoError;
    // Removing any old entry first keeps one status per name.
    ForgetStatus(name);
    sStatus.push_back(Status{name, permission, attribute});
    return kNandOk;
}

s32 NANDGetStatus(const char* name, NANDStatus* status) {
    KL_NAND_FAULT(kGetStatus);
    if (!NANDIsValidName(name) || status == nullptr) return kNandInvalid;
    u32 length = 0;
    if (!Store()->Length(name, length)) return kNandNoExists;
    const Status* s = FindStatus(name);
    *status = NANDStatus();
    // A file without a recorded status reads as owner read and write with attribute 0.
    status->mPermission = s ? s->mPermission : u8(kNandOwnerRead | kNandOwnerWrite);
    status->mAttribute = s ? s->mAttribute : 0;
    return kNandOk;
}

s32 NANDSetStatus(const char* name, const NANDStatus* status) {
    KL_NAND_FAULT(kSetStatus);
    if (!NANDIsValidName(name) || status == nullptr) return kNandInvalid;
    u32 length = 0;
    if (!Store()->Length(name, length)) return kNandNoExists;
    ForgetStatus(name);
    sStatus.push_back(Status{name, status->mPermission, status->mAttribute});
    return kNandOk;
}

s32 NANDOpen(const char* name, NANDFileInfo* info, u8 access) {
    KL_NAND_FAULT(kOpen);
    return OpenFile(name, info, access, false);
}

s32 NANDClose(NANDFileInfo* info) {
    KL_NAND_FAULT(kClose);
    // A plain close commits a plain write; a safe write needs the safe close.
    const Descriptor* d = Find(info);
    // Testing d first keeps a null info from being dereferenced. A safe writer closed here passes
    // false, so its copy is discarded and the committed file stays as it was.
    return CloseFile(info, d && !info->mSafe);
}

s32 NANDSafeOpen(const char* name, NANDFileInfo* info, u8 access, void* buffer, u32 length) {
    KL_NAND_FAULT(kSafeOpen);
    // The buffer is required but not used beyond this check; the copy goes through the store.
    if (buffer == nullptr || length == 0) return kNandInvalid;
    return OpenFile(name, info, access, true);
}

s32 NANDSafeClose(NANDFileInfo* info) {
    KL_NAND_FAULT(kSafeClose);
    return CloseFile(info, true);
}

s32 NANDSeek(NANDFileInfo* info, s32 offset, s32 origin) {
    KL_NAND_FAULT(kSeek);
    Descriptor* d = Find(info);
    if (d == nullptr) return kNandInvalid;
    // 64 bits keep position plus offset from overflowing.
    s64 to;
    switch (origin) {
    case kNandSeekSet: to = offset; break;
    case kNandSeekCur: to = s64(d->mPosition) + offset; break;
    case kNandSeekEnd: to = s64(d->mLength) + offset; break;
    default: return kNandInvalid;
    }
    // The end itself is allowed, past it is not: with length 100, -10 from the end gives 90 and +1
    // is refused, leaving the position unchanged.
    if (to < 0 || to > s64(d->mLength)) return kNandInvalid;
    d->mPosition = u32(to);
    return s32(to);
}

s32 NANDRead(NANDFileInfo* info, void* buffer, u32 length) {
    KL_NAND_FAULT(kRead);
    Descriptor* d = Find(info);
    if (d == nullptr || buffer == nullptr) return kNandInvalid;
    if (!d->mCanRead) return kNandAccess;
    // Reads stop at the end of the file: 50 bytes asked at position 80 of 100 give 20, and at the
    // end the result is 0.
    const u32 n = std::min(length, d->mLength - d->mPosition);
    const s32 got = n ? Store()->ReadAt(d->mHandle, d->mPosition, buffer, n) : 0;
    if (got < 0) return kNandIoError;
    d->mPosition += u32(got);
    return got;
}

s32 NANDWrite(NANDFileInfo* info, const void* buffer, u32 length) {
    KL_NAND_FAULT(kWrite);
    Descriptor* d = Find(info);
    if (d == nullptr || buffer == nullptr) return kNandInvalid;
    if (!d->mWrite) return kNandAccess;
    // The sum is taken in 64 bits so it can't wrap, and the limit keeps positions within the
    // signed results these calls return.
    const u64 end = u64(d->mPosition) + length;
    if (end > 0x7FFFFFFFu) return kNandInvalid;
    // Space is checked only when the file gains blocks; overwriting or filling up the last block
    // needs none. A refusal comes before any data is written.
    if (Blocks(u32(end)) > Blocks(d->mLength)) {
        u32 blocks = 0, files = 0;
        Usage(blocks, files);
        const NandArea area = Store()->Area();
        const u32 more = Blocks(u32(end)) - Blocks(d->mLength);
        if (blocks + more > area.mTitleBlocks || blocks + more > area.mSystemBlocks) return kNandMaxBlocks;
    }
    // The store may allow fewer bytes than asked. Position, length and sector count then follow
    // what was really written, and the caller sees the shorter count.
    const u32 n = Store()->WriteLimit(length);
    const s32 put = n ? Store()->WriteAt(d->mHandle, d->mPosition, buffer, n) : 0;
    if (put < 0) return kNandIoError;
    const u32 start = d->mPosition;
    d->mPosition += u32(put);
    d->mLength = std::max(d->mLength, d->mPosition);
    CountSectors(d->mName, start, u32(put));
    return put;
}

s32 NANDGetLength(NANDFileInfo* info, u32* length) {
    KL_NAND_FAULT(kGetLength);
    const Descriptor* d = Find(info);
    if (d == nullptr || length == nullptr) return kNandInvalid;
    *length = d->mLength;
    return kNandOk;
}

s32 NANDDelete(const char* name) {
    KL_NAND_FAULT(kDelete);
    if (!NANDIsValidName(name)) return kNandInvalid;
    u32 length = 0;
    if (!Store()->Length(name, length)) return kNandNoExists;
    if (!Store()->Remove(name)) return kNandIoError;
    // Otherwise the old permission and attribute would outlive the file.
    ForgetStatus(name);
    return kNandOk;
}

s32 NANDReadDir(const char* path, char* nameList, u32* count) {
    KL_NAND_FAULT(kReadDir);
    if (count == nullptr) return kNandInvalid;
    if (path && std::strcmp(path, kHomeDir) != 0 && std::strcmp(path, ".") != 0) return kNandNoExists;
    std::vector<std::string> names;
    Store()->List(names);
    // Sorting makes the listing independent of the store's order.
    std::sort(names.begin(), names.end());
    // Without a list only the number of files is returned, and the incoming count is ignored.
    if (nameList == nullptr) {
        *count = u32(names.size());
        return kNandOk;
    }
    // On entry count is the most names wanted, on return the number written. They are packed end
    // to end with their terminators: "a" and "bc" take 5 bytes.
    const u32 n = std::min(*count, u32(names.size()));
    char* out = nameList;
    for (u32 i = 0; i < n; ++i) {
        std::memcpy(out, names[i].c_str(), names[i].size() + 1);
        out += names[i].size() + 1;
    }
    *count = n;
    return kNandOk;
}

s32 NANDGetAvailableArea(u32* blocks, u32* inodes) {
    KL_NAND_FAULT(kGetAvailableArea);
    if (blocks == nullptr || inodes == nullptr) return kNandInvalid;
    u32 usedBlocks = 0, usedFiles = 0;
    Usage(usedBlocks, usedFiles);
    // Only the title's limits are reported here, and usage above a limit gives 0 instead of
    // wrapping round.
    const NandArea area = Store()->Area();
    *blocks = area.mTitleBlocks > usedBlocks ? area.mTitleBlocks - usedBlocks : 0;
    *inodes = area.mTitleInodes > usedFiles ? area.mTitleInodes - usedFiles : 0;
    return kNandOk;
}

s32 NANDCheck(u32 blocks, u32 inodes, u32* answer) {
    KL_NAND_FAULT(kCheck);
    if (answer == nullptr) return kNandInvalid;
    // An answer planted by the store, 0 included, replaces the calculation; a negative one means
    // none.
    if (const s32 planted = Store()->CheckAnswer(); planted >= 0) {
        *answer = u32(planted);
        return kNandOk;
    }
    u32 usedBlocks = 0, usedFiles = 0;
    Usage(usedBlocks, usedFiles);
    // Each limit that the request would exceed sets its own bit, so title blocks and system inodes
    // together give 0x1 | 0x8 = 0x9, and 0 means it fits. The sums are 64-bit so a huge request
    // can't wrap and seem to fit.
    const NandArea a = Store()->Area();
    *answer = (u64(usedBlocks) + blocks > a.mTitleBlocks ? 0x1u : 0u) |
              (u64(usedFiles) + inodes > a.mTitleInodes ? 0x2u : 0u) |
              (u64(usedBlocks) + blocks > a.mSystemBlocks ? 0x4u : 0u) |
              (u64(usedFiles) + inodes > a.mSystemInodes ? 0x8u : 0u);
    return kNandOk;
}
