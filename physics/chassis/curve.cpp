// Curves: copying and owning key tables, evaluation through the shared spline
// routine, the curve attribute reads and writes, and the curve type handler.
#include "physics/chassis/curve.h"

#include "foundation/base/name_hash.h"
#include "foundation/math/key_spline.h"
#include "foundation/memory/fast_mem.h"
#include "sim/attrib/type_desc.h"

#include <cstring>
#include <new>

namespace {

const char* const kArrayNames[3] = {"Curve::Clone::X.mArray", "Curve::Clone::Y.mArray", "Curve::Clone::Y2.mArray"};

void FreeTable(Curve::Table& t, const char* name) {
    if (float* p = t.mArray.Get()) gFastMem.Free(p, t.mCount * 4u, name);
    t.mArray.SetRaw(0);
}

// Elements are copied only from a source array that exists; the copy is zero
// elsewhere (gFastMem clears what it hands out).
void CopyTable(Curve::Table& to, const Curve::Table& from, const char* name) {
    to.mCount = from.mCount;
    to.mArray.SetRaw(0);
    if (from.mCount == 0) return;
    float* p = static_cast<float*>(gFastMem.Alloc(from.mCount * 4u, name));
    if (const float* src = from.mArray.Get()) std::memcpy(p, src, from.mCount * 4u);
    to.mArray.Set(p);
}

// Values are stored in place, 44 bytes each. A byte copy of an owning curve
// (a collection copied at run time) is given arrays of its own by Adopt, and
// Release frees them once, so no copy frees another's arrays.
class CurveHandler : public Attrib::ITypeHandler {
public:
    void* Retain(void* record) const override { return record; }
    void* Clone(const void* record) const override {
        Curve* copy = new (gFastMem.Alloc(sizeof(Curve), "Curve")) Curve();
        copy->Clone(*static_cast<const Curve*>(record));
        return copy;
    }
    void Clean(void*) const override {} // a curve caches no collection
    void Release(void* record) const override { static_cast<Curve*>(record)->Clean(); }
    void Adopt(void* record) const override {
        Curve* c = static_cast<Curve*>(record);
        if (!c->OwnsArrays()) return;
        Curve shared;
        std::memcpy(static_cast<void*>(&shared), c, sizeof(Curve));
        shared.mOwnsArrays = 0; // the original still owns them
        c->mOwnsArrays = 0;
        c->Clone(shared);
    }
    // Stored curves never own their arrays: the handler would free loaded data.
    bool IsClean(const void* record) const override { return !static_cast<const Curve*>(record)->OwnsArrays(); }
    unsigned RecordSize() const override { return sizeof(Curve); }
};

constinit const CurveHandler kCurveHandler;

const bool sCurveHandlerInstalled = Attrib::TypeDesc::SetHandler(stringhash32("Curve"), &kCurveHandler);

} // namespace

const Attrib::ITypeHandler& CurveTypeHandler() {
    (void)sCurveHandlerInstalled;
    return kCurveHandler;
}

Curve::Curve() : mMinX(0.0f), mMaxX(0.0f), mMinY(0.0f), mMaxY(0.0f), mOwnsArrays(0), mPad{0, 0, 0} {
    X.mArray.SetRaw(0);
    X.mCount = 0;
    Y.mArray.SetRaw(0);
    Y.mCount = 0;
    Y2.mArray.SetRaw(0);
    Y2.mCount = 0;
}

Curve::Curve(const Curve& other) : Curve() {
    if (other.OwnsArrays()) {
        Clone(other);
    } else {
        CopyFields(other);
    }
}

Curve& Curve::operator=(const Curve& other) {
    if (this == &other) return *this;
    if (other.OwnsArrays()) {
        Clone(other);
        return *this;
    }
    Clean();
    CopyFields(other);
    return *this;
}

Curve::~Curve() { Clean(); }

void Curve::CopyFields(const Curve& other) { std::memcpy(static_cast<void*>(this), &other, sizeof(Curve)); }

void Curve::Clean() {
    if (!mOwnsArrays) return;
    FreeTable(X, kArrayNames[0]);
    FreeTable(Y, kArrayNames[1]);
    FreeTable(Y2, kArrayNames[2]);
    X.mCount = Y.mCount = Y2.mCount = 0;
    mOwnsArrays = 0;
}

void Curve::Clone(const Curve& other) {
    if (this == &other) return;
    // The new tables first: other may share this curve's arrays, which Clean frees.
    Table x, y, y2;
    CopyTable(x, other.X, kArrayNames[0]);
    CopyTable(y, other.Y, kArrayNames[1]);
    CopyTable(y2, other.Y2, kArrayNames[2]);
    const float minX = other.mMinX, maxX = other.mMaxX, minY = other.mMinY, maxY = other.mMaxY;
    Clean();
    mMinX = minX;
    mMaxX = maxX;
    mMinY = minY;
    mMaxY = maxY;
    X = x;
    Y = y;
    Y2 = y2;
    mOwnsArrays = 1;
}

bool Curve::IsValid() const {
    if (X.mCount != Y.mCount || X.mCount != Y2.mCount) return false;
    return X.mCount == 0 || (X.mArray && Y.mArray && Y2.mArray);
}

float Curve::GetValue(float x) const {
    // No keys, or tables that disagree: nothing to read safely.
    if (X.mCount == 0 || !IsValid()) return 0.0f;
    return Math::splint(X.mArray.Get(), Y.mArray.Get(), Y2.mArray.Get(), static_cast<int>(X.mCount), x, mMinX, mMaxX,
                        mMinY, mMaxY);
}

namespace Attrib {

template <>
bool Attribute::Get<Curve>(unsigned index, Curve& out) const {
    const void* p = GetElementPointer(index);
    if (p == nullptr) return false;
    out.Clone(*static_cast<const Curve*>(p));
    return true;
}

template <>
bool Attribute::Set<Curve>(unsigned index, const Curve& value) {
    if (!IsMutable()) return false;
    void* p = GetElementPointer(index);
    if (p == nullptr) return false;
    static_cast<Curve*>(p)->Clone(value);
    return true;
}

} // namespace Attrib
