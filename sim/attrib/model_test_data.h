// The small database most attribute tests read: class "car" with ten keyed
// layout fields (nine floats and an in-place array), one unkeyed layout field,
// and own-table attributes; collections root, child (of root) and grandchild
// (of child), plus a "default" collection.
#pragma once
#include "sim/attrib/attrib_test_support.h"
#include "tools/common/byte_writer.h"

namespace AttribTest {

// Not "car": the sample database, which some tests load beside it, has that class.
inline constexpr Attrib::Key kCarClass = stringhash32("test_car");
inline constexpr Attrib::Key kRoot = stringhash32("root");
inline constexpr Attrib::Key kChild = stringhash32("child");
inline constexpr Attrib::Key kGrandchild = stringhash32("grandchild");
inline constexpr Attrib::Key kArr = stringhash32("arr");       // keyed in-place float array, capacity 4
inline constexpr Attrib::Key kHidden = stringhash32("hidden"); // unkeyed layout int at 60
inline constexpr Attrib::Key kSpeed = stringhash32("speed");   // own float
inline constexpr Attrib::Key kList = stringhash32("list");     // own float array
inline constexpr Attrib::Key kGrip = stringhash32("grip");     // own float
inline constexpr Attrib::Key kTarget = stringhash32("target"); // own Attrib::RefSpec
inline constexpr Attrib::Key kMissing = stringhash32("missing");
inline constexpr unsigned kCarLayoutSize = 64;

inline Attrib::Key FieldKey(unsigned i) {
    char name[4] = {'f', char('0' + i), 0, 0};
    return Attrib::StringHash32(name);
}

inline std::vector<uint8_t> CarLayout(float base, std::vector<float> arr, int hidden) {
    kltools::ByteWriter w;
    for (unsigned i = 0; i < 9; ++i) w.F32(base + float(i));
    w.Raw(kltools::ArrayBytes(0, 4, 4, kltools::FloatBytes(arr)));
    w.S32(hidden);
    return w.Take();
}

// A vault that makes the database with the types the car class uses.
inline kltools::BuiltVault BuildTypesVault(const char* name) {
    kltools::VaultWriter v(name);
    v.AddDatabase(4, {{kFloat, 4}, {kInt, 4}, {kRefSpecName, 12}});
    return v.Build();
}

inline kltools::BuiltVault BuildCarVault(const char* name = "db", bool withDatabase = true) {
    using namespace Attrib;
    kltools::VaultWriter v(name);
    if (withDatabase) v.AddDatabase(4, {{kFloat, 4}, {kInt, 4}, {kRefSpecName, 12}});
    kltools::AttribClassSpec car;
    car.mKey = kCarClass;
    for (unsigned i = 0; i < 9; ++i) car.mDefinitions.push_back(Def(FieldKey(i), kFloatType, u16(4 * i), 4, kDefInLayout));
    car.mDefinitions.push_back(Def(kArr, kFloatType, 36, 4, kDefInLayout | kDefArray, 4));
    car.mDefinitions.push_back(Def(kHidden, kIntType, 60, 4, kDefInLayout | kDefLayoutUnkeyed));
    car.mDefinitions.push_back(Def(kSpeed, kFloatType, 0, 4, 0));
    car.mDefinitions.push_back(Def(kList, kFloatType, 0, 4, kDefArray));
    car.mDefinitions.push_back(Def(kGrip, kFloatType, 0, 4, 0));
    car.mDefinitions.push_back(Def(kTarget, kRefSpecType, 0, 12, 0));
    car.mLayoutSize = kCarLayoutSize;
    car.mTableSlots = 16;
    v.AddClass(car);

    kltools::AttribCollectionSpec root;
    root.mKey = kRoot;
    root.mClass = kCarClass;
    root.mLayout = CarLayout(1.0f, {1.0f, 2.0f}, 77);
    root.mEntries.push_back(kltools::AttribEntrySpec::Float(kSpeed, kFloatType, 5.0f));
    root.mEntries.push_back(kltools::AttribEntrySpec::ArrayOf(kList, kFloatType, 4, 4, kltools::FloatBytes({10, 20, 30})));
    v.AddCollection(root);

    kltools::AttribCollectionSpec child;
    child.mKey = kChild;
    child.mClass = kCarClass;
    child.mParent = kRoot;
    child.mLayout = CarLayout(100.0f, {7.0f}, 88);
    child.mEntries.push_back(kltools::AttribEntrySpec::Float(FieldKey(0), kFloatType, 999.0f));
    child.mEntries.push_back(kltools::AttribEntrySpec::Float(kGrip, kFloatType, 0.5f));
    v.AddCollection(child);

    kltools::AttribCollectionSpec grandchild;
    grandchild.mKey = kGrandchild;
    grandchild.mClass = kCarClass;
    grandchild.mParent = kChild;
    grandchild.mLayout = CarLayout(200.0f, {}, 99);
    grandchild.mEntries.push_back(kltools::AttribEntrySpec::Value(kTarget, kRefSpecType, RefSpecBytes(kCarClass, kRoot)));
    v.AddCollection(grandchild);

    kltools::AttribCollectionSpec fallback;
    fallback.mKey = Attrib::kDefaultCollectionKey;
    fallback.mClass = kCarClass;
    fallback.mLayout = CarLayout(-1.0f, {}, 0);
    v.AddCollection(fallback);
    return v.Build();
}

} // namespace AttribTest
