// Vault objects: the chunk walk of a description part, the pointer fix-ups,
// exports, and the release of a vault's memory. Every offset, size, count and
// block index read from a part is checked against the memory it names.
#include "sim/attrib/vault.h"

#include "foundation/base/bprintf.h"
#include "foundation/base/endian.h"
#include "foundation/memory/heap.h"
#include "platform/os_report.h"
#include "sim/attrib/attrib.h"
#include "sim/attrib/attrib_alloc.h"
#include "sim/attrib/database.h"
#include "sim/attrib/dep_files.h"
#include "sim/attrib/export_policy.h"

#include <cstdarg>
#include <cstring>

namespace Attrib {

namespace {

// Shared by every vault and by the pack loader: a later fault overwrites the text, and it stays
// until then or until ClearVaultLoadFault.
char sFault[384];
// Borrowed from the caller of InitializeSingleAttributeVault, so each way out of that function
// sets it back to null.
const char* sLoadFile = nullptr; // names the pack in messages while a pack loads

// Goes through memcpy, so the address needs no alignment; the bytes are taken in host order.
u32 ReadU32(const u8* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

void WriteU32(u8* p, u32 v) { std::memcpy(p, &v, 4); }

} // namespace

const char* GetVaultLoadFault() { return sFault; }
void ClearVaultLoadFault() { sFault[0] = '\0'; }

void* Vault::operator new(size_t size) { return Attrib::Alloc(unsigned(size)); }
// The sized form is needed because Attrib::Free wants the byte count back as well as the pointer.
void Vault::operator delete(void* p, size_t size) { Attrib::Free(p, unsigned(size)); }

// A fault leaves the constructor early with mBlocks and mKeys still null, which the destructor and
// the block lookups allow for. On success every block but the description part's starts out empty.
Vault::Vault(ExportManager* manager, u32 assetKey, void* description, unsigned size, u8 flags,
             IGarbageCollector* collector, const char* name)
    : mVersion{0, 0}, mRefCount(1), mManager(manager), mCollector(collector), mDescription(static_cast<u8*>(description)),
      mDescriptionSize(size), mDepChunk(nullptr), mDepChunkSize(0), mPtrChunk(nullptr), mPtrChunkSize(0),
      mExpChunk(nullptr), mExpChunkSize(0), mBlocks(nullptr), mKeys(nullptr), mNumDependencies(0), mNumResolved(0),
      mNumExportEntries(0), mNumExported(0), mNumExports(0), mInitialized(false), mDeinitialized(false),
      mFailed(false), mName{} {
    // Set before the chunk walk, because Fail puts mName into its message.
    bSNPrintf(mName, int(sizeof mName), "%s", name ? name : "vault");
    if (!WalkChunks(mDescription, size)) return;
    // The description part is released under its first dependency key: it
    // must be the part's own, or its file record would never be let go.
    if (ReadU32(mDepChunk + 4) != assetKey) {
        Fail(mDepChunk + 4, "first dependency 0x%08x is not the key 0x%08x of %s", ReadU32(mDepChunk + 4), assetKey,
             mName);
        return;
    }
    // Reserves one block for each entry whose policy says its type is exported; Export later fills
    // them in order. The entries follow a 4-byte count and take 16 bytes each with the type at +4,
    // so the type of entry 2 is read at 4 + 32 + 4 = 40.
    for (unsigned i = 0; i < mNumExportEntries; ++i) {
        const u32 type = ReadU32(mExpChunk + 4 + 16 * i + 4);
        IExportPolicy* policy = mManager->GetExportPolicy(type);
        if (policy && policy->IsExported(type)) ++mNumExported;
    }
    const unsigned blocks = mNumDependencies + mNumExported;
    mBlocks = static_cast<Block*>(Attrib::Alloc(blocks * unsigned(sizeof(Block))));
    mKeys = static_cast<u32*>(Attrib::Alloc(blocks * 4));
    for (unsigned i = 0; i < blocks; ++i) {
        mBlocks[i] = Block{nullptr, 0};
        // The keys are copied out of the chunk because they are still needed after the description
        // part has been released. Export keys stay 0 until Export records them.
        mKeys[i] = i < mNumDependencies ? ReadU32(mDepChunk + 4 + 4 * i) : 0;
    }
    // The flags must not be 0, or IsSet would treat the description part as missing.
    mBlocks[0] = Block{mDescription, (u32(flags) << 24) | (size & kVaultBlockMaxSize)};
    mNumResolved = 1;
}

Vault::~Vault() {
    // The allocator gets the sizes computed in the constructor, so neither count may change during
    // the vault's life.
    const unsigned blocks = mNumDependencies + mNumExported;
    if (mBlocks) Attrib::Free(mBlocks, blocks * unsigned(sizeof(Block)));
    if (mKeys) Attrib::Free(mKeys, blocks * 4);
}

// Marks the vault as rejected and builds the message. An address inside the description part is
// given as an offset into it, one inside a set dependency block as block number and offset, and
// any other address leaves just the vault's name.
void Vault::Fail(const void* at, const char* fmt, ...) {
    if (mFailed) return; // the first fault is the one reported
    mFailed = true;
    char fault[256];
    va_list args;
    va_start(args, fmt);
    bVSNPrintf(fault, int(sizeof fault), fmt, args);
    va_end(args);
    char where[96];
    bSNPrintf(where, int(sizeof where), "%s", mName);
    const unsigned blocks = mNumDependencies + mNumExported;
    const uintptr_t a = reinterpret_cast<uintptr_t>(at);
    const uintptr_t desc = reinterpret_cast<uintptr_t>(mDescription);
    // The end address counts as inside, so a fault found right behind the last byte still gets an
    // offset.
    if (at && a >= desc && a <= desc + mDescriptionSize) {
        bSNPrintf(where, int(sizeof where), "%s @0x%x", mName, unsigned(a - desc));
    } else {
        for (unsigned i = 1; mBlocks && i < blocks && i < mNumDependencies; ++i) {
            const uintptr_t b = reinterpret_cast<uintptr_t>(mBlocks[i].mData);
            if (mBlocks[i].IsSet() && a >= b && a < b + mBlocks[i].Size()) {
                bSNPrintf(where, int(sizeof where), "%s data block %u @0x%x", mName, i, unsigned(a - b));
                break;
            }
        }
    }
    bSNPrintf(sFault, int(sizeof sFault), "%s: %s: %s", sLoadFile ? sLoadFile : "attribute vault", where, fault);
    OSReport("%s\n", sFault);
}

// Records where the known chunks lie without copying them. Chunks with other tags are stepped
// over, and a repeated tag replaces what the earlier chunk set.
bool Vault::WalkChunks(u8* start, unsigned size) {
    if ((reinterpret_cast<uintptr_t>(start) & 3) != 0 || size > kVaultBlockMaxSize) {
        Fail(start, "description part of %u bytes is misaligned or exceeds %u bytes", size, kVaultBlockMaxSize);
        return false;
    }
    unsigned at = 0;
    while (at < size) {
        if (size - at < sizeof(VaultChunkHeader)) {
            Fail(start + at, "chunk header cut off (%u bytes left)", size - at);
            return false;
        }
        const u32 tag = ReadU32(start + at);
        const u32 chunkSize = ReadU32(start + at + 4);
        // The size includes the 8-byte header. The lower bound keeps the walk moving, since a size
        // of 0 would loop forever, and the upper bound keeps at from passing size, so size - at
        // cannot wrap.
        if (chunkSize < sizeof(VaultChunkHeader) || chunkSize > size - at || (chunkSize & 3) != 0) {
            Fail(start + at + 4, "chunk size %u is below 8, not a multiple of 4 or exceeds the %u bytes left", chunkSize,
                 size - at);
            return false;
        }
        const u8* payload = start + at + 8;
        const unsigned payloadSize = chunkSize - 8;
        if (tag == kVaultTagVers) {
            if (payloadSize < 8) {
                Fail(start + at, "Vers chunk of %u bytes", chunkSize);
                return false;
            }
            mVersion[0] = ReadU32(payload);
            mVersion[1] = ReadU32(payload + 4);
        } else if (tag == kVaultTagDepN) {
            const u32 n = payloadSize >= 4 ? ReadU32(payload) : 0;
            // Dividing the space avoids an overflow in n * 4: a payload of 12 bytes has room for
            // the count and (12 - 4) / 4 = 2 keys. At least one key is required because block 0
            // and the constructor's key check use the first.
            if (payloadSize < 4 || n == 0 || n > (payloadSize - 4) / 4 || n > 0xFFFF) {
                Fail(payload, "dependency count %u does not fit its chunk of %u bytes", n, chunkSize);
                return false;
            }
            mDepChunk = payload;
            mDepChunkSize = payloadSize;
            mNumDependencies = n;
        } else if (tag == kVaultTagPtrN) {
            mPtrChunk = payload;
            mPtrChunkSize = payloadSize;
        } else if (tag == kVaultTagExpN) {
            const u32 n = payloadSize >= 4 ? ReadU32(payload) : 0;
            // Unlike the dependency count, 0 is accepted here: a vault may export nothing.
            if (payloadSize < 4 || n > (payloadSize - 4) / 16) {
                Fail(payload, "export count %u does not fit its chunk of %u bytes", n, chunkSize);
                return false;
            }
            mExpChunk = payload;
            mExpChunkSize = payloadSize;
            mNumExportEntries = n;
        }
        at += chunkSize;
    }
    if (mDepChunk == nullptr) {
        Fail(start, "no DepN chunk");
        return false;
    }
    return true;
}

void Vault::AddRef(u32) { ++mRefCount; }

// Dropping the last reference destroys the object, so the caller must not touch it after true. A
// vault that was initialised but not deinitialised gives up its dependency blocks first.
bool Vault::Release(u32) {
    if (mRefCount == 0 || --mRefCount != 0) return false;
    if (mInitialized && !mDeinitialized) Deinitialize();
    delete this;
    return true;
}

// Callers number dependencies without the description part, so their index 0 is mKeys[1] and
// mBlocks[1]. With 3 dependencies in the chunk the count returned is 2.
const u32* Vault::GetDependencyList(unsigned& count) const {
    count = mNumDependencies ? mNumDependencies - 1 : 0;
    return mKeys ? mKeys + 1 : nullptr;
}

bool Vault::IsAssetDependency(unsigned i) const { return i + 1 < mNumDependencies && mKeys[i + 1] != 0; }

// A block can be filled once; a second call for it returns false and leaves it alone. An oversized
// part also fails the whole vault.
bool Vault::ResolveDependency(unsigned i, void* data, unsigned size, u8 flags) {
    if (i + 1 >= mNumDependencies || mBlocks[i + 1].IsSet()) return false;
    if (size > kVaultBlockMaxSize) {
        // The block's size word has 24 bits: such a part cannot be addressed.
        Fail(mDepChunk ? mDepChunk + 4 + 4 * (i + 1) : nullptr, "dependency %u of %u bytes exceeds %u bytes", i + 1,
             size, kVaultBlockMaxSize);
        return false;
    }
    // Flags and size share one word: flags 1 and size 0x120 give 0x01000120. Null data or flags of
    // 0 leave the block unset, which is how AddVault passes a dependency that has no file record.
    mBlocks[i + 1] = Block{data, (u32(flags) << 24) | size};
    if (!mBlocks[i + 1].IsSet()) return false;
    ++mNumResolved;
    return true;
}

// Reads the export chunk, which Initialize forgets, so it returns 0 from then on.
unsigned Vault::CountExportInstances(u32 type) const {
    unsigned n = 0;
    for (unsigned i = 0; mExpChunk && i < mNumExportEntries; ++i)
        if (ReadU32(mExpChunk + 4 + 16 * i + 4) == type) ++n;
    return n;
}

const Vault::Block* Vault::BlockHolding(const void* p, u64 bytes, bool transient) const {
    if (p == nullptr || mBlocks == nullptr) return nullptr;
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    // Block 0 is left out unless transient is set, because the description part is released at the
    // end of Initialize and a pointer into it would not last.
    for (unsigned i = transient ? 0 : 1; i < mNumDependencies; ++i) {
        const Block& b = mBlocks[i];
        if (!b.IsSet()) continue;
        const uintptr_t start = reinterpret_cast<uintptr_t>(b.mData);
        // Compares against the space left instead of adding, so a huge byte count cannot wrap. In
        // a block of 100 bytes, a pointer at offset 96 may cover 4 bytes but not 5.
        if (a >= start && a - start <= b.Size() && bytes <= b.Size() - (a - start)) return &b;
    }
    return nullptr;
}

bool Vault::HoldsRange(const void* p, u64 bytes, bool transient) const { return BlockHolding(p, bytes, transient) != nullptr; }

bool Vault::HoldsString(const char* s, bool transient) const {
    // Asking for one byte rejects a pointer to the very end of a block, so the search below has at
    // least one byte to look at.
    const Block* b = BlockHolding(s, 1, transient);
    if (b == nullptr) return false;
    const size_t left = b->Size() - size_t(reinterpret_cast<uintptr_t>(s) - reinterpret_cast<uintptr_t>(b->mData));
    return std::memchr(s, 0, left) != nullptr;
}

// Runs through the records in order: a base record selects the block that the following ones write
// into, and each of those stores a 32-bit word at its offset there. It must run before the
// policies, which read the patched data. A fault stops the run, and words already written stay.
bool Vault::ApplyFixups() {
    if (mPtrChunk == nullptr) return true;
    const unsigned blocks = mNumDependencies + mNumExported;
    const Block* base = nullptr;
    for (unsigned at = 0; at + sizeof(PointerFixup) <= mPtrChunkSize; at += sizeof(PointerFixup)) {
        const u8* r = mPtrChunk + at;
        PointerFixup f;
        std::memcpy(&f, r, sizeof f);
        // A kind above the known ones ends the list just like the end record. Running out of chunk
        // without either is a fault.
        if (f.mKind == kFixupEnd || f.mKind > kFixupExport) return true;
        if (f.mKind == kFixupBase) {
            // Export blocks pass the range test but are still unset at this point, as the policies
            // run later, so in effect a base is the description part or a resolved dependency.
            if (f.mBlock >= blocks || !mBlocks[f.mBlock].IsSet()) {
                Fail(r + 6, "fix-up base block %u is not one of the %u set blocks", f.mBlock, blocks);
                return false;
            }
            base = &mBlocks[f.mBlock];
            continue;
        }
        if (base == nullptr) {
            Fail(r, "fix-up of kind %u before any base block", f.mKind);
            return false;
        }
        // The size is tested first because the subtraction is unsigned: for a block of 2 bytes it
        // would wrap and let nearly any offset through. In a block of 64 bytes the last valid
        // offset is 60.
        if (base->Size() < 4 || f.mOffset > base->Size() - 4) {
            Fail(r, "fix-up field at %u lies outside its block of %u bytes", f.mOffset, base->Size());
            return false;
        }
        u8* field = static_cast<u8*>(base->mData) + f.mOffset;
        u32 word = 0;
        if (f.mKind == kFixupPointer) {
            // A value equal to the block's size is accepted, so a pointer may mark the end of a
            // block.
            if (f.mBlock >= blocks || !mBlocks[f.mBlock].IsSet() || f.mValue > mBlocks[f.mBlock].Size()) {
                Fail(r + 6, "fix-up target %u in block %u lies outside the set blocks", f.mValue, f.mBlock);
                return false;
            }
            Ptr32<u8> slot;
            if (!slot.TrySet(static_cast<u8*>(mBlocks[f.mBlock].mData) + f.mValue)) {
                Fail(r, "fix-up target above 4 GB");
                return false;
            }
            word = slot.Raw();
        } else if (f.mKind == kFixupExport) {
            if (f.mBlock >= blocks) {
                Fail(r + 6, "fix-up block %u is not one of the %u blocks", f.mBlock, blocks);
                return false;
            }
            // The block's dependency names a vault by its description part.
            const Vault* other = f.mBlock < mNumDependencies ? FindVault(mKeys[f.mBlock]) : nullptr;
            // An export that cannot be found, because its vault is not loaded or has no such key,
            // is no fault: the field becomes null, and readers of the data must expect that.
            const void* data = other ? other->GetExportData(other->FindExportID(f.mValue)) : nullptr;
            Ptr32<const void> slot;
            if (!slot.TrySet(data)) data = nullptr;
            word = data ? slot.Raw() : 0;
        }
        WriteU32(field, word);
    }
    Fail(mPtrChunk, "fix-up list has no end record");
    return false;
}

bool Vault::Initialize() {
    // A repeated call does no work and reports the earlier outcome.
    if (mInitialized) return !mFailed;
    if (!mFailed && ApplyFixups()) {
        for (unsigned i = 0; i < mNumExportEntries && !mFailed; ++i) {
            ExportEntry e;
            std::memcpy(&e, mExpChunk + 4 + 16 * i, sizeof e);
            IExportPolicy* policy = mManager->GetExportPolicy(e.mType);
            // Entries of a type without a policy are passed over; the constructor reserved no
            // block for them either.
            if (policy == nullptr) continue;
            // The sum is made in 64 bits: offset 0xFFFFFFF0 plus 0x20 bytes would come to 0x10 in
            // 32 bits and pass.
            if (u64(e.mOffset) + e.mSize > mDescriptionSize || (e.mOffset & 3) != 0) {
                Fail(mExpChunk + 4 + 16 * i, "export 0x%08x load data (offset %u, %u bytes) lies outside the part",
                     e.mKey, e.mOffset, e.mSize);
                break;
            }
            policy->Initialize(this, e.mType, e.mKey, mDescription + e.mOffset, e.mSize);
        }
    }
    // The chunk pointers lead into the description part, so they are dropped around its release;
    // mKeys is a separate copy and stays usable.
    mExpChunk = nullptr;
    // The description part goes back to its owner, rejected or not.
    ReleaseBlock(0, mKeys ? mKeys[0] : 0);
    mDepChunk = nullptr;
    mPtrChunk = nullptr;
    mInitialized = true;
    return !mFailed;
}

// Hands the memory to the collector and empties the block, so a second release of it does nothing.
// Without a collector the memory is just forgotten.
void Vault::ReleaseBlock(unsigned i, u32 key) {
    if (mBlocks == nullptr || !mBlocks[i].IsSet()) return;
    Block& b = mBlocks[i];
    if (mCollector) mCollector->ReleaseData(b.Flags(), key, b.mData, b.Size());
    b = Block{nullptr, 0};
}

void Vault::Clean() {
    if (mManager == nullptr) return;
    mManager->PrepareToClean(this);
    // Goes backwards, so objects exported later are cleaned before the earlier ones they may build
    // on. The flags byte of an export block holds its policy's index.
    for (unsigned i = mNumExports; i-- > 0;) {
        const Block& b = mBlocks[mNumDependencies + i];
        if (IExportPolicy* p = mManager->GetExportPolicyByIndex(b.Flags()))
            p->Clean(this, mManager->GetExportPolicyTypeByIndex(b.Flags()), mKeys[mNumDependencies + i]);
    }
}

void Vault::Deinitialize() {
    if (mDeinitialized) return;
    // The policies run only while a reference is held. Release has already lowered the count to 0
    // when it calls this, so whoever wants the exports torn down must call Deinitialize before the
    // last Release, as AddVault does for a rejected vault.
    if (mRefCount != 0 && mManager != nullptr) {
        mManager->PrepareToDeinitialize(this);
        for (unsigned i = mNumExports; i-- > 0;) {
            const Block b = mBlocks[mNumDependencies + i];
            // Tests the pointer and not IsSet, since policy index 0 is valid and gives a flags
            // byte of 0. Exports emptied by ClearExport are skipped.
            if (b.mData == nullptr) continue;
            if (IExportPolicy* p = mManager->GetExportPolicyByIndex(b.Flags()))
                p->Deinitialize(this, mManager->GetExportPolicyTypeByIndex(b.Flags()), mKeys[mNumDependencies + i]);
        }
    }
    // Comes before the loop below, so that garbage is collected while the dependency blocks are
    // still in place.
    Database::CollectGarbage();
    mDeinitialized = true;
    // Starts at 1 because Initialize has already let go of block 0.
    for (unsigned i = 1; i < mNumDependencies; ++i) ReleaseBlock(i, mKeys[i]);
}

// Records an object in the next reserved block and returns false once all are used. The policy
// index is kept in the flags byte so that Clean and Deinitialize can find the policy again.
bool Vault::Export(u32 type, u32 exportKey, void* data, unsigned size) {
    if (mNumExports >= mNumExported) return false;
    const int index = mManager ? mManager->GetExportPolicyIndex(type) : -1;
    const unsigned at = mNumDependencies + mNumExports++;
    mBlocks[at] = Block{data, (u32(index < 0 ? 0 : index) << 24) | (size & kVaultBlockMaxSize)};
    mKeys[at] = exportKey;
    return true;
}

// Only the pointer is cleared. The slot and its key remain, so the indices of the other exports do
// not shift and FindExportID still finds this one.
void Vault::ClearExport(u32 exportKey) {
    const int i = FindExportID(exportKey);
    if (i < 0) return;
    mBlocks[mNumDependencies + unsigned(i)].mData = nullptr;
}

int Vault::FindExportID(u32 exportKey) const {
    for (unsigned i = 0; i < mNumExports; ++i)
        if (mKeys[mNumDependencies + i] == exportKey) return int(i);
    return -1;
}

// Accepts the -1 of FindExportID and returns null for it, so the two calls can be chained.
void* Vault::GetExportData(int index) const {
    if (index < 0 || unsigned(index) >= mNumExports) return nullptr;
    return mBlocks[mNumDependencies + unsigned(index)].mData;
}

// ---- Registering vaults ----

Vault* AddVault(const char* name, void* description, unsigned size, unsigned* collectionCount) {
    const u32 key = StringToAssetID(name);
    // A vault already loaded is returned without a new reference, and collectionCount is not
    // written.
    if (Vault* known = FindVault(key)) return known;
    DepFileRecord* record = AddDepFileKey(key, description, size);
    // The count stands for the vault's hold on its description part and is taken back below if the
    // constructor rejects the part.
    ++record->mRefCount;
    Vault* vault = new Vault(Database::GetExportPolicies(), key, description, size, 1, &TheGarbageCollector, name);
    if (vault->Failed()) {
        if (DepFileRecord* r = FindDepFile(key)) --r->mRefCount;
        RemoveDepFileKey(key);
        vault->Release();
        return nullptr;
    }
    for (unsigned i = 1; i < vault->GetNumDependencies(); ++i) {
        if (!vault->IsAssetDependency(i - 1)) continue;
        unsigned n = 0;
        const u32 depKey = vault->GetDependencyList(n)[i - 1];
        if (DepFileRecord* dep = FindDepFile(depKey)) {
            // Counted only when the vault holds it, so that its release lowers it again.
            if (vault->ResolveDependency(i - 1, dep->mData, dep->mSize, 1)) ++dep->mRefCount;
        } else {
            vault->ResolveDependency(i - 1, nullptr, 0, 0);
        }
    }
    // Must be read before Initialize, after which the count would be 0.
    if (collectionCount) *collectionCount = vault->CountExportInstances(CollectionLoadDataType());
    if (!vault->Initialize()) {
        // Whatever the policies made goes again, as in an unload.
        vault->Deinitialize();
        Database::CollectGarbage();
        vault->Release();
        RemoveDepFileKey(key);
        return nullptr;
    }
    // Recorded only after a successful load, so a rejected vault is never entered.
    AddVaultRecord(key, vault);
    return vault;
}

void RemoveVault(const char* name) {
    // One key names both the vault record and the file record of the description part. A data part
    // is filed under a name of its own.
    const u32 key = StringToAssetID(name);
    RemoveVaultRecord(key);
    RemoveDepFileKey(key);
}

// ---- Packs ----

void AttribVaultPackImage::EndianSwap() {
    bPlatEndianSwap(&mHeader.mNumVaults);
    bPlatEndianSwap(&mHeader.mNamesOffset);
    bPlatEndianSwap(&mHeader.mNamesSize);
    // The entries are already in platform order on this host: nothing to walk.
}

int AttribVaultPackImage::GetVaultIndex(const char* name) const {
    // The names offset counts from the start of the image, while each entry's name offset counts
    // from the start of the names block. With equal names the first entry wins.
    const char* names = reinterpret_cast<const char*>(this) + mHeader.mNamesOffset;
    for (unsigned i = 0; i < mHeader.mNumVaults; ++i)
        if (std::strcmp(names + GetEntry(i)->mNameOffset, name) == 0) return int(i);
    return -1;
}

namespace {

// Pack-level faults name the file and the offset in the image.
Vault* PackFault(unsigned offset, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Returns null as a Vault pointer so that the loader can report and leave in one statement. It
// also clears sLoadFile, which ends the load.
Vault* PackFault(unsigned offset, const char* fmt, ...) {
    char fault[256];
    va_list args;
    va_start(args, fmt);
    bVSNPrintf(fault, int(sizeof fault), fmt, args);
    va_end(args);
    bSNPrintf(sFault, int(sizeof sFault), "%s @0x%x: %s", sLoadFile ? sLoadFile : "attribute pack", offset, fault);
    OSReport("%s\n", sFault);
    sLoadFile = nullptr;
    return nullptr;
}

// Subtracts instead of adding, so no sum can overflow: offset 90 and size 20 in a total of 100
// fail because only 10 bytes are left.
bool RangeInside(u64 offset, u64 size, u64 total) { return offset <= total && size <= total - offset; }

} // namespace

Vault* InitializeSingleAttributeVault(void* image, unsigned imageSize, const char* vaultName, void** storeData,
                                      int allocFlags, bool copyData, const char* fileName) {
    ClearVaultLoadFault();
    sLoadFile = fileName;
    // Cleared up front, so it stays null on every failure.
    if (storeData) *storeData = nullptr;
    u8* bytes = static_cast<u8*>(image);
    // The limit also keeps the name plus ".bin" or ".vlt" and its terminator, 5 bytes more, within
    // the part buffer below.
    if (vaultName == nullptr || std::strlen(vaultName) > kVaultNameMax)
        return PackFault(0, "vault name longer than %u characters", kVaultNameMax);
    // Fix-ups store addresses in 32-bit fields, so the whole image has to be reachable through
    // them.
    if (bytes == nullptr || (reinterpret_cast<uintptr_t>(bytes) & 3) != 0 || !Ptr32<u8>::Fits(bytes + imageSize))
        return PackFault(0, "image must be 4-aligned and below 4 GB");
    if (imageSize < sizeof(VaultPackHeader))
        return PackFault(0, "image of %u bytes is shorter than the %u-byte header", imageSize, unsigned(sizeof(VaultPackHeader)));
    AttribVaultPackImage* pack = static_cast<AttribVaultPackImage*>(image);
    pack->EndianSwap();
    const VaultPackHeader& h = pack->mHeader;
    const unsigned left = imageSize - unsigned(sizeof(VaultPackHeader));
    if (h.mNumVaults > left / sizeof(VaultPackEntry))
        return PackFault(4, "vault count %u exceeds the remaining %u bytes", h.mNumVaults, left);
    if (!RangeInside(h.mNamesOffset, h.mNamesSize, imageSize))
        return PackFault(8, "names block (offset %u, %u bytes) runs past the image of %u bytes", h.mNamesOffset,
                         h.mNamesSize, imageSize);
    const char* names = reinterpret_cast<const char*>(bytes + h.mNamesOffset);
    int index = -1;
    // Stops at the first match, so entries behind it are not checked. Each name is proven to end
    // inside the names block before strcmp reads it.
    for (unsigned i = 0; i < h.mNumVaults && index < 0; ++i) {
        const VaultPackEntry* e = pack->GetEntry(i);
        const unsigned at = unsigned(sizeof(VaultPackHeader) + i * sizeof(VaultPackEntry));
        if (e->mNameOffset >= h.mNamesSize ||
            std::memchr(names + e->mNameOffset, 0, h.mNamesSize - e->mNameOffset) == nullptr)
            return PackFault(at, "vault %u name at %u is not a string inside the names block", i, e->mNameOffset);
        if (std::strcmp(names + e->mNameOffset, vaultName) == 0) index = int(i);
    }
    if (index < 0) return PackFault(4, "no vault named \"%s\"", vaultName);
    const VaultPackEntry& e = *pack->GetEntry(unsigned(index));
    const unsigned at = unsigned(sizeof(VaultPackHeader) + unsigned(index) * sizeof(VaultPackEntry));
    if (!RangeInside(e.mDataOffset, e.mDataSize, imageSize) || e.mDataSize > kVaultBlockMaxSize)
        return PackFault(at + 12, "data part (offset %u, %u bytes) runs past the image of %u bytes or exceeds %u bytes",
                         e.mDataOffset, e.mDataSize, imageSize, kVaultBlockMaxSize);
    if (!RangeInside(e.mDescOffset, e.mDescSize, imageSize) || e.mDescSize > kVaultBlockMaxSize || (e.mDescOffset & 3) != 0)
        return PackFault(at + 16, "description part (offset %u, %u bytes) runs past the image of %u bytes or is misaligned",
                         e.mDescOffset, e.mDescSize, imageSize);

    void* data = bytes + e.mDataOffset;
    if (copyData) {
        // An empty data part still gets 4 bytes, so there is a block to register and to free
        // later.
        void* copy = bMalloc(int(e.mDataSize ? e.mDataSize : 4), allocFlags);
        std::memcpy(copy, data, e.mDataSize);
        data = copy;
    }
    char part[kVaultNameMax + 8];
    bSNPrintf(part, int(sizeof part), "%s.bin", vaultName);
    // The data part has to be registered first, because AddVault resolves dependencies from the
    // file records that exist when it runs.
    AddDepFile(part, data, e.mDataSize);
    bSNPrintf(part, int(sizeof part), "%s.vlt", vaultName);
    Vault* vault = AddVault(part, bytes + e.mDescOffset, e.mDescSize);
    // The fault text was already set while the vault was loading. What is left to undo is the data
    // part's record and the copy, which the caller never receives.
    if (vault == nullptr) {
        bSNPrintf(part, int(sizeof part), "%s.bin", vaultName);
        RemoveDepFile(part);
        if (copyData) bFree(data);
        sLoadFile = nullptr;
        return nullptr;
    }
    // Without copyData this points into the image itself and must not be freed; only a copy
    // belongs to the caller.
    if (storeData) *storeData = data;
    sLoadFile = nullptr;
    return vault;
}

} // namespace Attrib
