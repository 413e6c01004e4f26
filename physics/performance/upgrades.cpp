// Performance upgrades and tuning. Diagnostics go to ConditionalPrint, which
// keeps them silent: a bad part skips one record, never the whole car.
#include "physics/performance/upgrades.h"
#include "physics/physics_math.h"

#include "foundation/math/key_spline.h"
#include "foundation/memory/heap.h"
#include "physics/performance/performance_info.h"
#include "sim/attrib/database.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

// The bias BlueprintBias hands out for blueprint type 2. It enters the exponent that lifts summed
// upgrade powers in GetUpgradeMapFromUpgradeParts.
float Tweak_ExtraUpgradeBias = 1.08f;

namespace Refactor {

// Rises smoothly from 0 at x = 0 towards 1 without passing it; x = 1 gives 1 - exp(-3), about
// 0.95. A negative x gives a negative result, so this bounds the upper side only.
float SmoothClamp(float x) { return 1.0f - std::exp(-(x + x * x + x * x * x)); }

} // namespace Refactor

namespace Refactor::Physics::Upgrades {

namespace {

using Attrib::Attribute;
using Attrib::Instance;
using Attrib::Key;
using Attrib::RefSpec;
using Attrib::Gen::AxlePair;

// Ignores its condition and text, but callers' arguments are still evaluated, so they must stay
// free of side effects.
void ConditionalPrint(bool, const char*, ...) {}


// Copies one raw array element into a plain struct. T has to match the stored element, since no
// size is compared here. On false, out is left as it was, which is why callers start it at zero or
// at the default they want.
template <class T>
bool ReadRecord(const Instance& in, Key key, unsigned i, T& out) {
    const void* p = in.GetAttributePointer(key, i);
    if (p == nullptr) return false;
    std::memcpy(&out, p, sizeof(T));
    return true;
}

RefSpec RefOf(const Attrib::Gen::RefWords& w) { return RefSpec(w.mClassKey, w.mCollectionKey); }

// Makes the instance's collection dynamic under a unique key of that name.
bool MakeDynamic(Instance& in, const char* name) {
    // An instance that is already dynamic keeps its collection, so later edits land in that same
    // copy rather than in a new one.
    if (in.IsDynamic()) return true;
    return in.Modify(in.GenerateUniqueKey(name), 0);
}

// A reference that holds the collection, so a dynamic copy outlives the
// instance that made it until the caller stores the reference.
RefSpec HeldRef(const Instance& in) {
    RefSpec r(in.GetClass(), in.GetCollection());
    // The result is unused; the call is made for its effect, the hold on the collection that the
    // caller depends on.
    r.GetCollection();
    return r;
}

// The types that Blend and Scale have a branch for. References are not among them: they cannot be
// interpolated, so they are inherited or set separately.
bool Blendable(Key type) { return type == kFloatType || type == kIntType || type == kAxlePairType || type == kCurveType; }

// Key tables in low memory for a curve being built, freed with the object.
struct CurveBuffers {
    explicit CurveBuffers(unsigned n) : mCount(n) {
        // A count of 0 still allocates one float, so the three tables are never zero-sized
        // requests. Their contents start undefined and must be filled before Borrow.
        const int bytes = int((n ? n : 1) * sizeof(float));
        x = static_cast<float*>(bMalloc(bytes, 0));
        y = static_cast<float*>(bMalloc(bytes, 0));
        y2 = static_cast<float*>(bMalloc(bytes, 0));
    }
    ~CurveBuffers() {
        bFree(x);
        bFree(y);
        bFree(y2);
    }
    // The destructor frees raw pointers, so a copy would free the same tables twice.
    CurveBuffers(const CurveBuffers&) = delete;
    CurveBuffers& operator=(const CurveBuffers&) = delete;
    // A curve that borrows these tables (Set<Curve> deep-copies it).
    Curve Borrow(float minX, float maxX, float minY, float maxY) const {
        Curve c;
        c.mMinX = minX, c.mMaxX = maxX, c.mMinY = minY, c.mMaxY = maxY;
        c.X.mArray.Set(x), c.Y.mArray.Set(y), c.Y2.mArray.Set(y2);
        c.X.mCount = c.Y.mCount = c.Y2.mCount = mCount;
        // Marks the arrays as not the curve's own, so its destruction leaves them for
        // ~CurveBuffers. The curve must therefore be cloned or stored before this object goes out
        // of scope.
        c.mOwnsArrays = 0;
        return c;
    }
    unsigned mCount;
    float* x;
    float* y;
    float* y2;
};

unsigned KeyCount(const Curve& c) { return c.X.mCount; }

// Blends two splines into one with as many keys as the longer, so no detail of either is cut for
// lack of room. Two empty curves leave out untouched.
void BlendCurves(const Curve& a, const Curve& b, float t, Curve& out) {
    const unsigned n = std::max(KeyCount(a), KeyCount(b));
    if (n == 0) return;
    CurveBuffers buf(n);
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    Math::blendSplines(a.X.mArray.Get(), a.Y.mArray.Get(), a.Y2.mArray.Get(), a.mMinX, a.mMaxX, a.mMinY, a.mMaxY,
                       int(KeyCount(a)), b.X.mArray.Get(), b.Y.mArray.Get(), b.Y2.mArray.Get(), b.mMinX, b.mMaxX,
                       b.mMinY, b.mMaxY, int(KeyCount(b)), t, buf.x, buf.y, buf.y2, minX, maxX, minY, maxY, n);
    // Clone has to run while buf is alive, because the borrowed curve points into its tables.
    out.Clone(buf.Borrow(minX, maxX, minY, maxY));
}

// Multiplies the heights and keeps the key positions, so a torque curve scaled by 1.1 gives 10%
// more at the same rpm.
void ScaleCurve(Curve& c, float f) {
    const unsigned n = KeyCount(c);
    if (n == 0) return;
    CurveBuffers buf(n);
    for (unsigned i = 0; i < n; ++i) {
        buf.x[i] = c.X.mArray.Get()[i];
        buf.y[i] = c.Y.mArray.Get()[i] * f;
    }
    // The stored second derivatives belong to the old heights, so they are fitted again from the
    // scaled keys.
    Math::spline(buf.x, buf.y, int(n), 1000.0f, 1000.0f, buf.y2);
    c.Clone(buf.Borrow(c.mMinX, c.mMaxX, c.mMinY, c.mMaxY));
}

// Element i of low and high blended into out (by the low attribute's type).
template <class T>
T BlendValue(const T& a, const T& b, float t);
// Linear mix: t = 0 returns a, t = 1 returns b. t is not clamped here, so a value outside 0 to 1
// would extrapolate.
template <>
float BlendValue(const float& a, const float& b, float t) {
    return a * (1.0f - t) + b * t;
}
template <>
s32 BlendValue(const s32& a, const s32& b, float t) {
    // Blending 3 and 8 at t = 0.5 gives 5.5, stored as 5; an integer reaches the high value only
    // when the mix does.
    return s32(float(a) * (1.0f - t) + float(b) * t); // toward zero
}
template <>
AxlePair BlendValue(const AxlePair& a, const AxlePair& b, float t) {
    return {BlendValue(a.Front, b.Front, t), BlendValue(a.Rear, b.Rear, t)};
}

// Blends where both lists have element i. Past the end of the shorter list the longer one's
// element is taken whole, not faded in by t. Both inputs are read before out is written, so out
// may be the same attribute as a.
template <class T>
void BlendParts(const Attribute& a, const Attribute& b, unsigned i, float t, Attribute& out) {
    const bool inA = i < a.GetLength(), inB = i < b.GetLength();
    T va{}, vb{};
    if (inA) a.Get<T>(i, va);
    if (inB) b.Get<T>(i, vb);
    if (inA && inB) out.Set<T>(i, BlendValue(va, vb, t));
    else if (inA) out.Set<T>(i, va);
    else if (inB) out.Set<T>(i, vb);
}

// Same rule as BlendParts, written out for curves because their mix needs an output object and
// temporary tables instead of a returned value.
void BlendCurveParts(const Attribute& a, const Attribute& b, unsigned i, float t, Attribute& out) {
    const bool inA = i < a.GetLength(), inB = i < b.GetLength();
    Curve ca, cb;
    if (inA) a.Get<Curve>(i, ca);
    if (inB) b.Get<Curve>(i, cb);
    if (inA && inB) {
        Curve blended;
        BlendCurves(ca, cb, t, blended);
        out.Set<Curve>(i, blended);
    } else if (inA) {
        out.Set<Curve>(i, ca);
    } else if (inB) {
        out.Set<Curve>(i, cb);
    }
}

// Blends one axle and leaves the other as low has it: member 0 is the front, any other value the
// rear. Without an element in low nothing is written.
void BlendAxlePairs(const Attribute& a, const Attribute& b, unsigned i, int member, float t, Attribute& out) {
    AxlePair va{}, vb{};
    if (!a.Get<AxlePair>(i, va)) return;
    // With no high element the pair is blended with itself, which leaves the value as it was.
    if (!b.Get<AxlePair>(i, vb)) vb = va;
    AxlePair r = va;
    if (member == 0) r.Front = BlendValue(va.Front, vb.Front, t);
    else r.Rear = BlendValue(va.Rear, vb.Rear, t);
    out.Set<AxlePair>(i, r);
}

// Multiplies element i in place according to its stored type. Integers are cut toward zero, so 3 *
// 1.5 becomes 4. A missing element or any other type is left alone.
void Scale(Attribute& a, unsigned i, float f) {
    const Key type = a.GetType();
    if (type == kFloatType) {
        float v = 0;
        if (a.Get<float>(i, v)) a.Set<float>(i, v * f);
    } else if (type == kIntType) {
        s32 v = 0;
        if (a.Get<s32>(i, v)) a.Set<s32>(i, s32(float(v) * f));
    } else if (type == kAxlePairType) {
        AxlePair v{};
        if (a.Get<AxlePair>(i, v)) a.Set<AxlePair>(i, AxlePair{v.Front * f, v.Rear * f});
    } else if (type == kCurveType) {
        Curve c;
        if (!a.Get<Curve>(i, c)) return;
        ScaleCurve(c, f);
        a.Set<Curve>(i, c);
    }
}

void ScaleAxlePair(Attribute& a, unsigned i, u32 member, float f) {
    AxlePair v{};
    if (!a.Get<AxlePair>(i, v)) return;
    if (member == 0) v.Front *= f;
    else v.Rear *= f;
    a.Set<AxlePair>(i, v);
}

// Goes through typed Get and Set rather than raw bytes, so that a Curve gets its own key tables
// instead of sharing the source's.
template <class T>
void CopyElements(const Attribute& from, Attribute& to, unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
        T v{};
        if (from.Get<T>(i, v)) to.Set<T>(i, v);
    }
}

// Copies every element of from into to, to taking from's length.
void CopyValue(const Attribute& from, Attribute& to) {
    const unsigned n = from.GetLength();
    // The length comes first so that each Set below has an element to write to. Types outside the
    // four listed get the length but no values, so code that makes a reference local has to write
    // the reference itself.
    to.SetLength(n);
    const Key type = from.GetType();
    if (type == kFloatType) CopyElements<float>(from, to, n);
    else if (type == kIntType) CopyElements<s32>(from, to, n);
    else if (type == kAxlePairType) CopyElements<AxlePair>(from, to, n);
    else if (type == kCurveType) CopyElements<Curve>(from, to, n);
}

// The attribute of a dynamic instance as its own (copied from what it
// inherits, added when it has none); invalid when the class has no such key.
Attribute Local(Instance& in, Key key, const Attribute* source = nullptr) {
    // The instance has to be dynamic before this is called. An attribute that already lives in its
    // own collection is returned at once, so earlier edits are not overwritten by a second copy
    // from the parent.
    Attribute h = in.Get(key);
    if (h.IsValid() && h.GetCollection() == in.GetConstCollection()) return h;
    // A valid source wins over the inherited value. With neither, the attribute is added with one
    // element and no value is copied.
    const Attribute& from = source != nullptr && source->IsValid() ? *source : h;
    const unsigned n = from.IsValid() ? from.GetLength() : 1;
    if (!in.Add(key, n)) return in.Get(key);
    // Fetched again, since h still refers to the inherited attribute and writing through it would
    // not reach the new one.
    Attribute own = in.Get(key);
    if (from.IsValid()) CopyValue(from, own);
    return own;
}

// The vehicle's collection of a referenced class, made dynamic and pointed at.
bool ResolveReferenced(Instance& vehicle, Key refKey, Key cls, const char* name, Instance& holder) {
    // Gives the vehicle a private copy of, say, its nos collection, so that a change to it does
    // not show up in other cars that use the same record.
    RefSpec ref;
    const Attribute r = vehicle.Get(refKey);
    if (r.IsValid()) ref = r.Get<RefSpec>(0);
    holder = Instance(Attrib::FindCollection(cls, ref.GetCollectionKey()));
    // A vehicle without a usable reference falls back to the default collection of that class, so
    // there is still something to copy and modify.
    if (!holder.IsValid()) holder = Instance(Attrib::FindCollection(cls, kDefaultCollection));
    // If the reference already names a dynamic collection, MakeDynamic keeps it, and several
    // modifiers build up in one copy.
    if (!holder.IsValid() || !MakeDynamic(holder, name)) return false;
    Attribute own = Local(vehicle, refKey);
    // Written after MakeDynamic because the copy has a new key; before it, this would store the
    // shared record's key.
    own.Set<RefSpec>(0, RefSpec(cls, holder.GetCollection()));
    return true;
}

// Works on element 0 only. From 200 with a value of 1.1, operation 0 gives 1.1, operation 1 gives
// 201.1 and operation 2 gives 220. An unknown operation returns before the write, so the attribute
// keeps its value.
void ApplyModifier(Attribute& a, const PhysicsValueModifier& m) {
    float v = 0.0f;
    a.Get<float>(0, v);
    switch (m.mOperation) {
    case 0: v = m.mValue; break;
    case 1: v += m.mValue; break;
    case 2: v *= m.mValue; break;
    default:
        ConditionalPrint(Tweak_PrintVehicleConstruction,
                         "UPGRADE WARNING : (Physics::Upgrades::ModifyValues) unknown value modification type.\n");
        return;
    }
    a.Set<float>(0, v);
}

} // namespace

// The map key is the target alone; mPower is left out on purpose of the lookup, so two parts that
// raise the same target by different powers meet in one entry and are summed.
bool PhysicsUpgrade::operator<(const PhysicsUpgrade& o) const {
    if (mTargetClass != o.mTargetClass) return mTargetClass < o.mTargetClass;
    if (mTargetAttribute != o.mTargetAttribute) return mTargetAttribute < o.mTargetAttribute;
    if (mElementFlag != o.mElementFlag) return mElementFlag < o.mElementFlag;
    // Compared as unsigned, so member -1, meaning both axles, sorts after 0 and 1.
    return u32(mMember) < u32(o.mMember);
}

float BlueprintBias(int blueprintType) { return blueprintType == 2 ? Tweak_ExtraUpgradeBias : 0.0f; }

unsigned BlendedLength(unsigned low, unsigned high, float t) {
    // The 0.01 keeps rounding from losing an element when the sum lands just under a whole number,
    // such as 5.9999995 for two lists of 6. The rest is cut: 5 and 6 at t = 0.5 stay at 5.
    return unsigned(float(low) * (1.0f - t) + float(high) * t + 0.01f);
}

// Walks from the part to its upgrade descriptions, from each of those to an upgrade set, and from
// there to the single upgrades. It adds to the map without clearing it, so one call per part sums
// a whole car.
void AccumulatePartUpgrade(UpgradePowerMap& map, u32 partPhysics) {
    const Instance part(Attrib::FindCollection(kPartPhysicsClass, partPhysics));
    if (!part.IsValid()) {
        ConditionalPrint(Tweak_PrintVehicleConstruction,
                         "UPGRADE WARNING : Physics::Upgrades::AccumulatePartUpgrade : invalid part (%x)\n", partPhysics);
        return;
    }
    const unsigned n = part.Get(Keys::UpgradeDescriptions).GetLength();
    for (unsigned d = 0; d < n; ++d) {
        UpgradeDescription desc{};
        if (!ReadRecord(part, Keys::UpgradeDescriptions, d, desc)) continue;
        const Instance set(Attrib::FindCollection(kPhysicsUpgradeSetClass, desc.mUpgradeSet.mCollectionKey));
        if (!set.IsValid()) {
            ConditionalPrint(Tweak_PrintVehicleConstruction,
                             "UPGRADE WARNING (Physics::Upgrades::AccumulatePartUpgrade) : a physics upgrade set was "
                             "invalid in part %x\n",
                             partPhysics);
            continue;
        }
        const unsigned m = set.Get(Keys::PhysicsUpgrades).GetLength();
        for (unsigned u = 0; u < m; ++u) {
            PhysicsUpgrade up{};
            if (!ReadRecord(set, Keys::PhysicsUpgrades, u, up)) continue;
            // The description scales every upgrade in its set: a power of 0.6 with a scale of 0.5
            // counts as 0.3.
            float p = up.mPower * desc.mScale;
            if (p > 1.0f)
                ConditionalPrint(Tweak_PrintVehicleConstruction,
                                 "UPGRADE WARNING : AccumulatePartUpgrade had to clamp the blending power of upgrade "
                                 "part %x : %f * %f > 1.0\n",
                                 partPhysics, up.mPower, desc.mScale);
            p = PhysicsMath::ClampRange(p, 0.0f, 1.0f);
            auto it = map.find(up);
            if (it == map.end()) {
                map.emplace(up, p);
                continue;
            }
            if (it->second + p > 1.0f)
                ConditionalPrint(Tweak_PrintVehicleConstruction,
                                 "UPGRADE WARNING : AccumulatePartUpgrade had to clamp the total blending power after "
                                 "adding upgrade part %x : %f (so far) + %f > 1.0\n",
                                 partPhysics, it->second, p);
            // The total stops at 1, the full high-end value: 0.7 so far plus 0.5 gives 1.0, not
            // 1.2. The clamp is applied at each addition, before any bias.
            it->second = PhysicsMath::ClampRange(it->second + p, 0.0f, 1.0f);
        }
    }
}

// Sums the powers of the fitted parts, then applies the bias once to the totals. The map is
// emptied first, so nothing of an earlier car remains.
void GetUpgradeMapFromUpgradeParts(const UpgradePartsMap& parts, UpgradePowerMap& map, float bias) {
    map.clear();
    for (const auto& [key, kit] : parts) {
        const Instance part(Attrib::FindCollection(kCarPartClass, key));
        if (part.IsValid()) {
            const Attribute physics = part.Get(Keys::physics);
            // The kit number indexes the part's physics references, so it must be below their
            // count; a higher one skips this part and the others still count.
            if (kit < physics.GetLength()) AccumulatePartUpgrade(map, physics.Get<RefSpec>(kit).GetCollectionKey());
            else
                ConditionalPrint(Tweak_PrintVehicleConstruction,
                                 "UPGRADE WARNING : (Physics::Upgrades::GetUpgradeMapFromUpgradeParts) trying to "
                                 "accumulate a part %x at kit number %d beyond its max kit number %d\n",
                                 key, int(kit), int(physics.GetLength()));
            continue;
        }
        // A key that is no car part is tried as a car kit. There the kit number is ignored and the
        // first physics reference is used.
        const Instance carKit(Attrib::FindCollection(kCarKitClass, key));
        const Attribute physics = carKit.IsValid() ? carKit.Get(Keys::physics) : Attribute();
        if (physics.GetLength() > 0) AccumulatePartUpgrade(map, physics.Get<RefSpec>(0).GetCollectionKey());
        else
            ConditionalPrint(Tweak_PrintVehicleConstruction,
                             "UPGRADE WARNING : (Physics::Upgrades::GetUpgradeMapFromUpgradeParts) invalid part or kit "
                             "in the upgrade part map\n");
    }
    // Has to follow the summing, as the exponent depends on the total. With a bias of 1.08 a power
    // of 0.5 becomes 0.5 to the 0.46, about 0.73. Above roughly 0.93 the exponent turns negative
    // and the result passes 1, hence the clamp. A bias of 0 changes nothing, and a power of 0
    // stays 0.
    for (auto& [upgrade, v] : map) v = PhysicsMath::ClampRange(std::pow(v, 1.0f - bias * v), 0.0f, 1.0f);
}

UpgradeMap GetUpgradeMapFromUpgradeParts(const UpgradeParts& parts, float bias) {
    UpgradeMap out;
    GetUpgradeMapFromUpgradeParts(parts.mParts, out.mPowers, bias);
    return out;
}

// Runs in three stages: presets place the sliders, unlocks widen their ranges, and a last pass
// makes each range contain its value. The map carries over from part to part.
void AccumulatePartTuning(::Physics::Upgrades::TuningMap& map, u32 partPhysics) {
    const Instance part(Attrib::FindCollection(kPartPhysicsClass, partPhysics));
    if (!part.IsValid()) {
        ConditionalPrint(Tweak_PrintVehicleConstruction,
                         "UPGRADE WARNING : Physics::Upgrades::AccumulatePartTuning : invalid part (%x)\n", partPhysics);
        return;
    }
    // Holds the presets of this part alone, by slider key; the unlocks below look here for their
    // position, not at presets from earlier parts.
    std::map<u32, PhysicsTuningPreset> presets;
    const unsigned np = part.Get(Keys::TuningPresets).GetLength();
    for (unsigned i = 0; i < np; ++i) {
        PhysicsTuningPreset r{};
        if (!ReadRecord(part, Keys::TuningPresets, i, r)) continue;
        presets[r.mSlider.mCollectionKey] = r;
        ::Physics::Upgrades::Tuning& t = map[r.mSlider.mCollectionKey];
        // A centred preset shrinks the range to its own position, so this part's unlocks widen it
        // from there: position 0.2 with an unlock of 0.3 gives -0.1 to 0.5.
        if (r.mCentred) t.mMin = t.mMax = r.mPosition;
        t.mValue = r.mPosition;
    }
    const unsigned nu = part.Get(Keys::PhysicsTuningSliderUnlocks).GetLength();
    for (unsigned i = 0; i < nu; ++i) {
        PhysicsTuningSliderUnlock k{};
        if (!ReadRecord(part, Keys::PhysicsTuningSliderUnlocks, i, k)) continue;
        const u32 slider = k.mSlider.mCollectionKey;
        const auto preset = presets.find(slider);
        const float q = preset != presets.end() ? preset->second.mPosition : 0.0f;
        const float base = preset != presets.end() && preset->second.mCentred ? q : 0.0f;
        auto it = map.find(slider);
        if (it == map.end()) {
            // A preset in this part would already have made the entry, so here q and base are 0:
            // an amount of 0.4 gives a range of -0.4 to 0.4 with the slider at 0.
            map[slider] = {base - k.mAmount, base + k.mAmount, q};
            continue;
        }
        ::Physics::Upgrades::Tuning& t = it->second;
        if (t.mMax + k.mAmount > 1.0f)
            ConditionalPrint(Tweak_PrintVehicleConstruction,
                             "UPGRADE WARNING : AccumulatePartTuning had to clamp the resulting upper bound for the "
                             "tuning range of slider %x from part %x because %f + %f > 1.0f\n",
                             slider, partPhysics, t.mMax, k.mAmount);
        if (t.mMin - k.mAmount < -1.0f)
            ConditionalPrint(Tweak_PrintVehicleConstruction,
                             "UPGRADE WARNING : AccumulatePartTuning had to clamp the resulting lower bound for the "
                             "tuning range of slider %x from part %x because %f - %f > 1.0f\n",
                             slider, partPhysics, t.mMin, k.mAmount);
        // Unlocks add up on both sides but stop at the slider's full travel: -0.8 widened by 0.3
        // ends at -1, not -1.1.
        t.mMin = PhysicsMath::ClampRange(t.mMin - k.mAmount, -1.0f, 1.0f);
        t.mMax = PhysicsMath::ClampRange(t.mMax + k.mAmount, -1.0f, 1.0f);
        t.mValue = q;
    }
    // Covers the whole map, sliders of earlier parts included. The range gives way to the value,
    // never the reverse: -0.2 to 0.2 with a value of 0.5 becomes -0.2 to 0.5.
    for (auto& [slider, t] : map) {
        if (t.mMin > t.mValue) {
            ConditionalPrint(Tweak_PrintVehicleConstruction,
                             "UPGRADE WARNING : The final lower bound of the tuning range for slider %x had to be "
                             "expanded from %f to include the preset position %f, please adjust the range unlocks or "
                             "center around the preset\n",
                             slider, t.mMin, t.mValue);
            t.mMin = t.mValue;
        }
        if (t.mMax < t.mValue) t.mMax = t.mValue;
    }
}

// Same walk as for upgrades, but without the car kit fallback: a key that is no car part is
// skipped.
void GetTuningMapFromUpgradeParts(const UpgradePartsMap& parts, ::Physics::Upgrades::TuningMap& map) {
    map.clear();
    for (const auto& [key, kit] : parts) {
        const Instance part(Attrib::FindCollection(kCarPartClass, key));
        if (!part.IsValid()) {
            ConditionalPrint(Tweak_PrintVehicleConstruction,
                             "UPGRADE WARNING : (Physics::Upgrades::GetTuningMapFromUpgradeParts) invalid part in the "
                             "upgrade part map\n");
            continue;
        }
        const Attribute physics = part.Get(Keys::physics);
        if (kit >= physics.GetLength()) {
            ConditionalPrint(Tweak_PrintVehicleConstruction,
                             "UPGRADE WARNING : (Physics::Upgrades::GetTuningMapFromUpgradeParts) trying to accumulate "
                             "a part %x at kit number %d beyond its max kit number %d\n",
                             key, int(kit), int(physics.GetLength()));
            continue;
        }
        AccumulatePartTuning(map, physics.Get<RefSpec>(kit).GetCollectionKey());
    }
    // Runs after the loop, when the part instances it opened have gone out of scope.
    Attrib::Database::CollectGarbage();
}

::Physics::Upgrades::TuningMap GetTuningMapFromUpgradeParts(const UpgradeParts& parts) {
    ::Physics::Upgrades::TuningMap out;
    GetTuningMapFromUpgradeParts(parts.mParts, out);
    return out;
}

void GetBlendingExtrema(int blueprintType, CarBlendingExtremum& low, CarBlendingExtremum& high) {
    // Each blueprint type owns a low and high pair of vehicle entries: type 0 uses 1 and 2, type 3
    // uses 7 and 8. A type outside 0 to 3 is treated as 0. Entry 0 is in no pair; MatchPerformance
    // keeps the car itself there.
    const int bp = blueprintType >= 0 && blueprintType <= 3 ? blueprintType : 0;
    low = CarBlendingExtremum(1 + 2 * bp);
    high = CarBlendingExtremum(2 + 2 * bp);
}

void GetBlendingExtrema(int blueprintType, int& low, int& high) {
    CarBlendingExtremum l = 0, h = 0;
    GetBlendingExtrema(blueprintType, l, h);
    low = int(l), high = int(h);
}

// Chooses the blend by low's type. Member counts for axle pairs alone, where -1 blends both axles;
// types without a branch leave out unchanged.
void Blend(const Attribute& low, const Attribute& high, unsigned element, int member, float t, Attribute& out) {
    const Key type = low.GetType();
    if (type == kAxlePairType) {
        if (member == -1) BlendParts<AxlePair>(low, high, element, t, out);
        else BlendAxlePairs(low, high, element, member, t, out);
    } else if (type == kFloatType) {
        BlendParts<float>(low, high, element, t, out);
    } else if (type == kIntType) {
        BlendParts<s32>(low, high, element, t, out);
    } else if (type == kCurveType) {
        BlendCurveParts(low, high, element, t, out);
    }
}

Attrib::RefSpec Upgrade(const Attrib::Gen::vehicle& stock, const Attrib::Gen::vehicle& highEnd,
                        const UpgradeMap& upgrades) {
    Attrib::Gen::vehicle result(stock);
    // A vault's stock record gives a fresh copy each time, so a car rebuilt
    // from its ends never carries the previous build's modifiers.
    if (!MakeDynamic(result, "DynamicCarFromUpgrading")) return RefSpec(Attrib::Gen::kVehicleClass, stock.GetCollection());
    // Gives the copy its own version of each blendable attribute, so the upgrades below write to
    // this car and not to the stock record. References stay inherited.
    for (Attrib::AttributeIterator it = stock.Iterator(); it.Valid(); it.Advance()) {
        const Attribute a = stock.Get(it.GetKey());
        if (Blendable(a.GetType())) Local(result, it.GetKey(), &a);
    }
    // Each target moves towards the high-end car by its own power. Several entries for one
    // attribute apply in key order, each starting from what the one before left in result.
    for (const auto& [u, t] : upgrades.mPowers) {
        Attribute a = Local(result, u.mTargetAttribute);
        const Attribute b = highEnd.Get(u.mTargetAttribute);
        if (!a.IsValid()) continue;
        const unsigned n = BlendedLength(a.GetLength(), b.GetLength(), t);
        a.SetLength(n);
        for (unsigned i = 0; i < n; ++i) {
            Attribute cur = result.Get(u.mTargetAttribute);
            // cur is both the low input and the output. That works because the blend functions
            // read their inputs before they write.
            Blend(cur, b, i, u.mMember, t, cur);
        }
    }
    // The reference has to be taken while result still exists, since result goes out of scope on
    // return.
    return HeldRef(result);
}

Attrib::Instance Blend(const Attrib::Instance& low, const Attrib::Instance& high, float t) {
    // At the exact ends the input itself comes back, not a copy, so a caller that wants to write
    // to the result must first make it dynamic.
    if (t == 0.0f) return low;
    if (t == 1.0f) return high;
    Instance result(low);
    if (!MakeDynamic(result, "DynamicCollectionFromUpgrading")) return low;
    for (Attrib::AttributeIterator it = low.Iterator(); it.Valid(); it.Advance()) {
        const Attribute a = low.Get(it.GetKey());
        // A reference has no halfway value, so the result keeps the ones it inherits from low;
        // DoPerformanceMatching replaces them with the current car's.
        if (a.GetType() == kRefSpecType) continue;
        Attribute own = Local(result, it.GetKey(), &a);
        const Attribute b = high.Get(it.GetKey());
        const unsigned n = BlendedLength(a.GetLength(), b.GetLength(), t);
        own.SetLength(n);
        for (unsigned i = 0; i < n; ++i) {
            Attribute cur = result.Get(it.GetKey());
            // Reads low's attribute a instead of the resized cur. While low is not itself dynamic,
            // an element past the end of its list is thus taken whole from high.
            Blend(a, b, i, -1, t, cur);
        }
    }
    return result;
}

// Points the vehicle at other collections instead of changing values. The key is tried as part
// physics first, which may replace the induction and nos references, and then as car audio.
void UpdateReferences(Attrib::Gen::vehicle& vehicle, u32 collection) {
    if (!MakeDynamic(vehicle, "DynamicCarFromTuning")) return;
    const Instance part(Attrib::FindCollection(kPartPhysicsClass, collection));
    if (part.IsValid()) {
        struct Target {
            Key from, to, cls;
            const char* altered;
            const char* invalid;
        };
        const Target targets[] = {
            {Keys::ForcedInduction, Keys::FORCED_INDUCTION, kForcedInductionClass,
             "Altering the vehicle to point to forced_induction collection %x\n",
             "UPGRADE WARNING : Physics::Upgrades::Alter : invalid forced_induction pointed to by part %x\n"},
            {Keys::Nos, Keys::NOS, kNosClass, "Altering the vehicle to point to nos collection %x\n",
             "UPGRADE WARNING : Physics::Upgrades::Alter : invalid nos pointed to by part %x\n"},
        };
        for (const Target& t : targets) {
            const Attribute ref = part.Get(t.from);
            // A part that lacks the attribute has nothing to say about it, so the vehicle keeps
            // its present reference.
            if (!ref.IsValid()) continue;
            const RefSpec r = ref.Get<RefSpec>(0);
            // Checked before the vehicle is touched, so a reference to a collection that does not
            // exist leaves the old one in place.
            if (Attrib::FindCollection(t.cls, r.GetCollectionKey()) == nullptr) {
                ConditionalPrint(Tweak_PrintVehicleConstruction, t.invalid, collection);
                continue;
            }
            Attribute own = Local(vehicle, t.to);
            own.Set<RefSpec>(0, RefSpec(t.cls, r.GetCollectionKey()));
            ConditionalPrint(Tweak_PrintVehicleConstruction, t.altered, r.GetCollectionKey());
        }
        return;
    }
    if (Attrib::FindCollection(kCarAudioClass, collection) != nullptr) {
        Attribute own = Local(vehicle, Keys::CARAUDIO);
        own.Set<RefSpec>(0, RefSpec(kCarAudioClass, collection));
        ConditionalPrint(Tweak_PrintVehicleConstruction, "Altering the vehicle to point to caraudio collection %x\n",
                         collection);
        return;
    }
    ConditionalPrint(Tweak_PrintVehicleConstruction,
                     "UPGRADE WARNING : Physics::Upgrades::Alter : invalid physics or audio part (%x)\n", collection);
}

// Finds the attribute to change in the vehicle or in a collection it refers to. Only the vehicle,
// induction and nos classes are handled; others give an invalid attribute. The caller supplies
// holder, which must stay alive while the returned attribute is in use.
Attrib::Attribute ResolvePhysicsAttribute(Attrib::Gen::vehicle& vehicle, u32 targetClass, u32 targetAttribute,
                                          Attrib::Instance& holder) {
    if (targetClass == Attrib::Gen::kVehicleClass) return Local(vehicle, targetAttribute);
    bool ok = false;
    if (targetClass == kForcedInductionClass)
        ok = ResolveReferenced(vehicle, Keys::FORCED_INDUCTION, kForcedInductionClass,
                               "DynamicForcedInductionFromTuning", holder);
    else if (targetClass == kNosClass)
        ok = ResolveReferenced(vehicle, Keys::NOS, kNosClass, "DynamicNOSFromTuning", holder);
    if (!ok) {
        ConditionalPrint(Tweak_PrintVehicleConstruction,
                         "UPGRADE WARNING : Couldn't resolve the target attribute %x, %x. Correct the reference or "
                         "upgrade code.\n",
                         targetClass, targetAttribute);
        return Attribute();
    }
    return Local(holder, targetAttribute);
}

// Applies a part's modifiers in stored order. Order matters when two hit the same attribute: 100
// with +10 and then *2 gives 220, the other way round 210.
void ModifyValues(Attrib::Gen::vehicle& vehicle, u32 partPhysics) {
    if (!MakeDynamic(vehicle, "DynamicCarFromModifying")) return;
    const Instance part(Attrib::FindCollection(kPartPhysicsClass, partPhysics));
    if (!part.IsValid()) {
        ConditionalPrint(Tweak_PrintVehicleConstruction,
                         "UPGRADE WARNING : (Physics::Upgrades::ModifyValues) invalid part key %x\n", partPhysics);
        return;
    }
    const unsigned n = part.Get(Keys::ValueModifiers).GetLength();
    for (unsigned i = 0; i < n; ++i) {
        PhysicsValueModifier m{};
        if (!ReadRecord(part, Keys::ValueModifiers, i, m)) continue;
        // Declared inside the loop so that it holds the referenced collection until this modifier
        // has been applied.
        Instance holder;
        Attribute a = ResolvePhysicsAttribute(vehicle, m.mTargetClass, m.mTargetAttribute, holder);
        if (!a.IsValid()) continue;
        // The flags lead to no more than a message; the modifier still goes to element 0.
        if (m.mElementFlag || m.mMemberFlag)
            ConditionalPrint(Tweak_PrintVehicleConstruction,
                             "UPGRADE WARNING (Physics::Upgrades::ModifyValues) : modifying values based on element or "
                             "member is not supported yet. Update code.\n");
        ApplyModifier(a, m);
    }
}

// Turns a slider position into a factor, with 1 at the centre and a separate slope on each side.
// With 80 and 150 percent, s = 0.5 gives 1.25, s = -0.5 gives 0.9, and s = -1 gives 0.8.
float TuningFactor(float s, float percentLow, float percentHigh) {
    s = PhysicsMath::ClampRange(s, -1.0f, 1.0f);
    if (s > 0.0f) return 1.0f + s * (percentHigh - 100.0f) / 100.0f;
    return 1.0f + s * (100.0f - percentLow) / 100.0f;
}

// Applies each slider to the vehicle and returns a reference to the tuned collection. A key is
// tried as a tuning slider, then as a curve slider, and is ignored when it is neither.
Attrib::RefSpec Tune(const Attrib::Gen::vehicle& in, const SliderValues& sliders) {
    Attrib::Gen::vehicle vehicle(in);
    // An input that is already dynamic is not copied again, so its values are multiplied in place
    // and a second call would multiply them once more.
    MakeDynamic(vehicle, "DynamicCarFromTuning");
    for (const auto& [key, v] : sliders) {
        const Instance slider(Attrib::FindCollection(kTuningSliderClass, key));
        if (slider.IsValid()) {
            const unsigned nd = slider.Get(Keys::tunings).GetLength();
            for (unsigned d = 0; d < nd; ++d) {
                PhysicsTuningDescription desc{};
                if (!ReadRecord(slider, Keys::tunings, d, desc)) continue;
                const Instance target(RefOf(desc.mTarget));
                if (!target.IsValid()) {
                    ConditionalPrint(Tweak_PrintVehicleConstruction,
                                     "UPGRADE WARNING (Physics::Upgrades::Tune) : Invalid physics tuning reference\n");
                    continue;
                }
                TuningTargetLayout t{};
                // The layout is copied only when it is large enough to fill the struct; otherwise
                // t keeps its zeros.
                if (target.GetLayoutPointer() != nullptr && target.GetConstCollection()->GetClass()->GetLayoutSize() >= sizeof t)
                    std::memcpy(&t, target.GetLayoutPointer(), sizeof t);
                Instance holder;
                Attribute a = ResolvePhysicsAttribute(vehicle, t.mTargetClass, t.mTargetAttribute, holder);
                if (!a.IsValid()) {
                    ConditionalPrint(Tweak_PrintVehicleConstruction,
                                     "UPGRADE WARNING (Physics::Upgrades::Tune) : We couldn't resolve the attribute to "
                                     "tune\n");
                    continue;
                }
                // One slider may raise one value while it lowers another: where mPositive is not
                // set, a position of 0.5 acts as -0.5.
                const float f = TuningFactor(desc.mPositive ? v : -v, t.mPercentLow, t.mPercentHigh);
                // These defaults mean all elements. ReadRecord leaves them alone when the target
                // has no such attribute, so its result need not be checked.
                u8 single = 0;
                u32 only = 0;
                ReadRecord(target, Keys::SingleElement, 0, single);
                ReadRecord(target, Keys::ElementIndex, 0, only);
                const unsigned len = a.GetLength();
                // With a single element chosen, the loop starts at it and breaks after one round;
                // an index past the end scales nothing.
                for (unsigned i = single == 1 ? only : 0; i < len; ++i) {
                    if (a.GetType() == kAxlePairType && t.mPerMember == 1) ScaleAxlePair(a, i, t.mMember, f);
                    else Scale(a, i, f);
                    if (single == 1) break;
                }
            }
            continue;
        }
        // A curve slider deforms its curve instead of scaling values.
        const Instance curveSlider(Attrib::FindCollection(kCurveSliderClass, key));
        if (!curveSlider.IsValid()) continue;
        RefSpec targetRef;
        if (const Attribute r = curveSlider.Get(Keys::CurveTarget); r.IsValid()) targetRef = r.Get<RefSpec>(0);
        const Instance target(targetRef);
        TuningTargetLayout t{};
        if (target.IsValid() && target.GetLayoutPointer() != nullptr &&
            target.GetConstCollection()->GetClass()->GetLayoutSize() >= sizeof t)
            std::memcpy(&t, target.GetLayoutPointer(), sizeof t);
        // Stays 0 when the attribute is absent, so a curve slider is active unless its record
        // switches it off.
        u32 off = 0;
        ReadRecord(curveSlider, Keys::CurveSwitchOff, 0, off);
        if (off != 0) continue;
        // Unlike the other sliders, this one runs from 0 to 1, and the percentages set the ends of
        // the weight: 20 and 80 percent with v = 0.5 give 0.5. A position below 0 acts as 0.
        const float w =
            (t.mPercentLow + (t.mPercentHigh - t.mPercentLow) * PhysicsMath::ClampRange(v, 0.0f, 1.0f)) / 100.0f;
        Attribute a = Local(vehicle, t.mTargetAttribute);
        if (a.GetType() != kCurveType) continue;
        for (unsigned i = 0; i < a.GetLength(); ++i) {
            Curve c;
            if (!a.Get<Curve>(i, c) || KeyCount(c) == 0) continue;
            const unsigned n = KeyCount(c);
            CurveBuffers buf(n);
            float minX = 0, maxX = 0, minY = 0, maxY = 0;
            // A result of 0 means no curve was produced, and the vehicle keeps the one it had.
            if (Math::deformSpline(c.X.mArray.Get(), c.Y.mArray.Get(), c.Y2.mArray.Get(), c.mMinX, c.mMaxX, c.mMinY,
                                   c.mMaxY, n, w, 1.0f - w, buf.x, buf.y, buf.y2, minX, maxX, minY, maxY, n) == 0)
                continue;
            // Set copies the tables, which it must do here because buf is freed at the end of this
            // round.
            a.Set<Curve>(i, buf.Borrow(minX, maxX, minY, maxY));
        }
    }
    // Taken before the garbage collection below, so the tuned collection is held when that runs.
    const RefSpec out = HeldRef(vehicle);
    Attrib::Database::CollectGarbage();
    return out;
}

Attrib::RefSpec Tune(const Attrib::Gen::vehicle& vehicle, const ::Physics::Upgrades::TuningMap& tuning) {
    SliderValues values;
    // Only the position is passed on; the slider's unlocked range is not applied here.
    for (const auto& [key, t] : tuning) values[key] = t.mValue;
    return Tune(vehicle, values);
}

// Builds a car whose figures lie between stock and high end while its references come from the
// current car, so fitted collections such as nos survive the match.
Attrib::RefSpec DoPerformanceMatching(const Attrib::Gen::vehicle& current, const Attrib::Instance& stock,
                                      const Attrib::Instance& high, float t) {
    Instance blended = Blend(stock, high, t);
    // Blend returns its input at t = 0 or 1, so a copy is made here; otherwise the references
    // below would be aimed at the shared record.
    if (!blended.IsDynamic()) blended.Modify(blended.GenerateUniqueKey("DynamicCollectionFromUpgrading"), 0);
    for (Attrib::AttributeIterator it = current.Iterator(); it.Valid(); it.Advance()) {
        const Attribute a = current.Get(it.GetKey());
        if (a.GetType() != kRefSpecType) continue;
        Attribute own = Local(blended, it.GetKey(), &a);
        const unsigned n = a.GetLength();
        own.SetLength(n);
        for (unsigned i = 0; i < n; ++i) own.Set<RefSpec>(i, a.Get<RefSpec>(i));
    }
    return HeldRef(blended);
}

// Sets vehicle entry 0 of the pvehicle to a blend that meets the requested performance. It
// estimates t, builds the car, measures it and corrects t at most once. It returns false without
// building a car if an input is missing or the copy fails.
bool MatchPerformance(Attrib::Gen::pvehicle& pvehicle, const ::Physics::Info::PerformanceMatching& request,
                      int blueprintType) {
    namespace Info = ::Physics::Info;
    if (!pvehicle.IsValid()) {
        ConditionalPrint(Tweak_PrintVehicleConstruction,
                         "UPGRADE WARNING : (Physics::Upgrades::MatchPerformance) pvehicle is not a valid instance\n");
        return false;
    }
    CarBlendingExtremum lo = 0, hi = 0;
    GetBlendingExtrema(blueprintType, lo, hi);
    // The low entry sits just before the high one, so checking hi covers both. If the list is too
    // short, the empty reference fails the test below.
    const Instance stock(hi < pvehicle.Num_vehicle() ? pvehicle.vehicle(lo) : RefSpec());
    const Instance high(hi < pvehicle.Num_vehicle() ? pvehicle.vehicle(hi) : RefSpec());
    if (!stock.IsValid() || !high.IsValid()) {
        ConditionalPrint(Tweak_PrintVehicleConstruction,
                         "UPGRADE WARNING (Physics::Upgrades::MatchPerformance) the pvehicle does not reference valid "
                         "blue print stock and/or high end cars\n");
        return false;
    }
    float t = Info::GetPerformanceBlendingToMatch(pvehicle, request, blueprintType);
    // Noted before the clamp, because afterwards t no longer shows on which side the request fell
    // outside the span.
    const bool below = t < 0.0f, above = t > 1.0f;
    t = PhysicsMath::ClampRange(t, 0.0f, 1.0f);
    ConditionalPrint(Tweak_PrintVehicleConstruction,
                     "Performance Matching was requested for vehicle %x against %s. Blending value : %f \n",
                     pvehicle.GetCollection(), ::Physics::GetNameForPerformanceType(request.mType), t);
    if (!MakeDynamic(pvehicle, "DynamicPVehicleFromMatching")) return false;
    // Read before the loop overwrites entry 0, so both passes take their references from the car
    // as it came in.
    const Attrib::Gen::vehicle current(pvehicle.vehicle(0), 0);
    Attrib::TAttrib<RefSpec> entries = pvehicle.GetOrClone<RefSpec>(Attrib::Gen::PVehicleKeys::vehicle);
    const u32 type = request.mType < ::Physics::NUM_PERFORMANCE_TYPES ? request.mType : 0;
    for (int pass = 1; pass <= 2; ++pass) {
        entries.Set(0, DoPerformanceMatching(current, stock, high, t));
        const Info::CorrectedPerformance cp(pvehicle, blueprintType);
        const float car = cp.mLevels.mLevels[type];
        const float low = cp.mStockReference.mLevels.mLevels[type], top = cp.mHighReference.mLevels.mLevels[type];
        const float wanted = request.mIsLevel ? request.mValue
                                             : Info::GetPerformanceLevelFromAbsolute(request.mValue, type, blueprintType);
        // A request outside the span cannot be met, so the car is compared with the nearer end
        // instead of the requested level.
        const float target = below ? low : (above ? top : wanted);
        // The error is relative to the larger of the two levels, with a small floor against
        // division by zero: 0.6 against a target of 0.5 gives about 0.17.
        const float rel = (car - target) / std::max(std::max(target, car), 0.000001f);
        // Stops after the second build, within 1% of the target, at either end of the blend, or
        // when the high car does not rate above the stock car and leaves no span to correct in.
        if (pass == 2 || std::fabs(rel) < 0.01f || !(t > 0.0f && t < 1.0f) || !(top > low)) break;
        // The correction assumes that level follows t in a straight line from the car to the
        // nearer end. With low 0.2, top 0.8, t = 0.5 and target 0.5, a car at 0.6 moves t to 0.375
        // and one at 0.4 moves it to 0.625.
        const float c = PhysicsMath::ClampRange(car, low, top);
        // A car already at an end of the span would divide by zero: keep t.
        if (rel > 0.0f) t = c != low ? t * (target - low) / (c - low) : t;
        else t = top != c ? t + (1.0f - t) * (target - c) / (top - c) : t;
        t = PhysicsMath::ClampRange(t, 0.0f, 1.0f);
    }
    // Comes after the last build, when a collection from the first pass may have been replaced in
    // entry 0.
    Attrib::Database::CollectGarbage();
    return true;
}

void CompareWithHighEnd(const Attrib::Gen::vehicle&, const Attrib::Gen::vehicle&) {}

} // namespace Refactor::Physics::Upgrades
