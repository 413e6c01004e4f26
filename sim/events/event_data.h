// Tag references inside event data payloads and the registry of per-type
// resolvers that turn them into addresses once a block is prepared.
#pragma once
#include "sim/events/pipe.h"

namespace EventSys::Data {

// Patches the reference fields of one entry's payload (GetPayloadSize() bytes).
using ResolverFunction = void (*)(const Pipe::Data* entry, const Pipe::Group* group);

struct TagResolverNode {
    u32 mType;
    ResolverFunction mResolver;
};

inline constexpr u32 kMaxDataResolvers = 16; // held inside the registry; more is a programming error
inline constexpr u32 kTagReferenceNone = 0;
inline constexpr u32 kTagReferenceGroup = 0xFFFFFFFFu; // the group that holds the entry

// A u32 field inside a payload. Stored: the tag word of an entry of the same
// group, kTagReferenceGroup or 0. Resolved: that entry's payload address, the
// group's address, or 0 (none; also for a tag no entry carries).
class TagReference {
public:
    // Resolves the field in place, using the delta of the resolution under way.
    void Resolve(const Pipe::Group* group);
    // The same on a field at any alignment (stored event records pack fields).
    static void ResolveAt(void* field, const Pipe::Group* group);

    void* Get() const { return mRef.Get(); }
    u32 Raw() const { return mRef.Raw(); }

private:
    static u32 Resolved(u32 stored, const Pipe::Group* group);
    Ptr32<void> mRef;
};
static_assert(sizeof(TagReference) == 4);

// The walk that resolves references: every group's entries are resolved when
// the group is started, before its children.
class Resolver : public Pipe::Group::Processor {
public:
    explicit Resolver(u32 delta) : mDelta(delta) {}
    bool StartGroup(const Pipe::Group* group) override;

private:
    u32 mDelta;
};

// Starts the resolvers (once). Resolvers register themselves with
// AddDataTagResolver when the program starts, so this only marks the registry ready.
void InitResolvers();
inline void Init() { InitResolvers(); }

// Adds (or, for a type already present, replaces) the resolver of a type.
void AddDataTagResolver(u32 type, ResolverFunction resolver);
// Runs the resolver of the entry's type; entries of other types stay as stored.
void ResolveData(const Pipe::Group* group, const Pipe::Data* entry);
// Resolves every reference of a prepared tree. Returns the u32 at byte 124 of
// the payload of the group's entry tagged "Sect", or 0 when there is none.
u32 ResolveTagReferences(const Pipe::Group* group, u32 delta);
// True only while a group's entries are being resolved.
bool IsResolving();
// The delta of the resolution under way (0: stored tag words become addresses).
u32 ResolvingDelta();

// Registers a resolver before main(), from the file that defines it.
struct DataTagResolverRegistration {
    DataTagResolverRegistration(u32 type, ResolverFunction resolver) { AddDataTagResolver(type, resolver); }
};

} // namespace EventSys::Data
