// Inside sim/events only: the checks that the resolvers of sequence records
// make while a block is registered. Registration opens a scope over the
// block; the resolvers check their records against it and record the first
// fault, which makes registration refuse the whole block.
#pragma once
#include "sim/events/pipe.h"

namespace EventSys::Data::SeqCheck {

// Opens the check of the block [begin, begin + size) for its lifetime (one at a time).
class Scope {
public:
    Scope(const void* begin, u32 size);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    bool Failed() const;
    const DataFault& Fault() const; // offset from the block's start
};

// Whether a scope is open. The sequence resolvers act only inside one: a
// sequence block is resolved by registration, which checks its layout first
// (CheckRegions); resolved any other way it is left as stored.
bool IsOpen();

// Records a fault at `at` (an address in the block) unless one is recorded.
// Without a scope nothing is recorded. Always returns false.
bool Fail(const void* at, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Whether [at, at + size) lies inside the block of the open scope; false without one.
bool InBlock(const void* at, u64 size);

// Whether a record's payload (entry) holds at least `size` bytes and is
// 4-byte aligned; fails otherwise, naming `what`.
bool CheckPayload(const Pipe::Data* entry, u64 size, const char* what);

// What a reference must name.
inline constexpr u32 kAnyTarget = 0; // any entry, or the group
inline constexpr u32 kTextTarget = 1; // an entry whose payload holds a terminated text
// (any other value: an indexed entry of that type with a 4-byte-aligned payload)

// Resolution writes addresses into the payloads of sequence records and into
// the stored event records that have reference fields. Those written regions
// must overlap nothing else of the block (record arrays, other payloads,
// texts, other records), or one resolution would change what another has
// already checked. False after a fault. Run on a prepared block before it is
// resolved, inside a scope.
bool CheckRegions(const Pipe::Group* root);

// Resolves the 4-byte reference field at `field` (any alignment) and checks
// its target; a tag no entry carries resolves to 0 (none). False after a fault.
bool ResolveReference(void* field, const Pipe::Group* group, u32 target, const char* what);

} // namespace EventSys::Data::SeqCheck
