// Opening surfaces with their fall-backs, the surface tree and the system start.
#include "sim/sim/sim_surface.h"

#include "sim/attrib/database.h"
#include "sim/sim/sim_calls.h"

namespace {
constexpr Attrib::Key kNullKey = stringhash32("null");
constexpr Attrib::Key kUnknownKey = stringhash32("unknown");

// The initializer exists for its side effect: it installs UpdateSystem during static
// initialization, and SimSystem's world update task then calls it through gPartCalls.
const bool sSurfacesInstalled = (Sim::gPartCalls.mUpdateSurfaces = &SimSurface::UpdateSystem, true);
} // namespace

// Its constructor reads mNullSpec, which is defined below. That works because mNullSpec is
// constant-initialized to null before any constructor runs.
SimSurface SimSurface::kNull;
const Attrib::Collection* SimSurface::mNullSpec = nullptr;
const Attrib::Collection* SimSurface::mUnknown = nullptr;
Attrib::Class* SimSurface::TheSurfaceClass = nullptr;

SimSurface::SimSurface(const Attrib::Collection* collection) : Attrib::Instance(collection) { FallBackToNull(); }

SimSurface::SimSurface(const unsigned long& key)
    : Attrib::Instance(Attrib::FindCollection(kClassKey, Attrib::Key(key))) {
    FallBackToNull();
}

SimSurface::SimSurface(const Attrib::RefSpec& ref) : Attrib::Instance(ref) { FallBackToNull(); }

// Shared by the constructors. While mNullSpec is still null, an instance without a collection
// stays without one and reads the default area.
void SimSurface::FallBackToNull() {
    SetDefaultLayout(kLayoutSize);
    if (GetConstCollection() == nullptr) Change(mNullSpec);
}

// Can run again: each static is looked up afresh, so a call after the database is gone clears them
// all.
void SimSurface::InitSystem() {
    mNullSpec = Attrib::FindCollection(kClassKey, kNullKey);
    kNull.Change(mNullSpec);
    mUnknown = Attrib::FindCollection(kClassKey, kUnknownKey);
    const Attrib::Database* db = Attrib::Database::Get();
    TheSurfaceClass = db != nullptr ? db->GetClass(kClassKey) : nullptr;
}

void SimSurface::UpdateSystem() {}

// Falls back to "unknown", whereas the constructors fall back to "null" for the same missing key.
const Attrib::Collection* SimSurface::Lookup(const UCrc32& key) {
    const Attrib::Collection* c = Attrib::FindCollection(kClassKey, key.GetValue());
    return c != nullptr ? c : mUnknown;
}

bool SimSurface::IsTypeOf(const SimSurface& other) const {
    const Attrib::Collection* want = other.GetConstCollection();
    if (want == nullptr) return false;
    // Starts at the surface's own collection, so a surface is of its own type; for wet the walk
    // goes wet, asphalt, road.
    for (const Attrib::Collection* c = GetConstCollection(); c != nullptr; c = c->GetParent())
        if (c == want) return true;
    return false;
}

SimSurface SimSurface::GetParentSurface() const {
    const Attrib::Collection* c = GetConstCollection();
    // Returns a copy of kNull, which has no collection itself before InitSystem has bound it.
    if (c == nullptr || c == mNullSpec || c->GetParent() == nullptr) return kNull;
    return SimSurface(static_cast<const Attrib::Collection*>(c->GetParent()));
}
