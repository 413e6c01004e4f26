// The engine writer: forced induction and nitrous collections.
#include "tools/attrib/engine_writer.h"

#include "tools/attrib/vehicle_writer.h"

#include <cstring>

namespace kltools {

namespace {
// Copies the struct's bytes as they lie in memory, so Layout must be trivially copyable, and any
// change to its fields changes the written block. The name itself is not stored here, only its
// hash as the key.
template <class Layout>
AttribCollectionSpec BlockCollection(uint32_t classKey, const std::string& name, const Layout& l) {
    AttribCollectionSpec c;
    c.mKey = stringhash32(name.c_str());
    c.mClass = classKey;
    c.mLayout.resize(sizeof l);
    std::memcpy(c.mLayout.data(), &l, sizeof l);
    return c;
}
} // namespace

// Each layout size is the sizeof of the struct that BlockCollection copies for that class, so the
// declared size and the collection's block stay equal when a struct changes.
void AddEngineClasses(VaultWriter& v) {
    AttribClassSpec fi;
    fi.mKey = Attrib::Gen::kForcedInductionClass;
    fi.mLayoutSize = sizeof(Attrib::Gen::ForcedInductionLayout);
    fi.mTableSlots = 1;
    v.AddClass(fi);
    AttribClassSpec nos;
    nos.mKey = Attrib::Gen::kNosClass;
    nos.mLayoutSize = sizeof(Attrib::Gen::NosLayout);
    nos.mTableSlots = 1;
    v.AddClass(nos);
    AttribClassSpec timing;
    timing.mKey = Attrib::Gen::kShiftTimingClass;
    timing.mLayoutSize = sizeof(Attrib::Gen::ShiftTimingLayout);
    timing.mTableSlots = 1;
    v.AddClass(timing);
}

// The fixed-size timing values go into the layout block, while the window, whose length varies by
// car, goes into a separate array entry.
AttribCollectionSpec ShiftTimingCollectionSpec(const std::string& name, const Attrib::Gen::ShiftTimingLayout& l,
                                               const std::vector<float>& window) {
    AttribCollectionSpec c = BlockCollection(Attrib::Gen::kShiftTimingClass, name, l);
    // An empty window adds no entry at all rather than an array of length zero. The count is
    // narrowed to 16 bits, so a window may hold at most 65535 values; the sample car's six give a
    // count of 6 with 4-byte elements.
    if (!window.empty())
        c.mEntries.push_back(AttribEntrySpec::ArrayOf(Attrib::Gen::kPerfectShiftWindow, stringhash32("float"), 4,
                                                      uint16_t(window.size()), FloatBytes(window)));
    return c;
}

AttribCollectionSpec ForcedInductionCollectionSpec(const std::string& name, const Attrib::Gen::ForcedInductionLayout& l) {
    return BlockCollection(Attrib::Gen::kForcedInductionClass, name, l);
}

AttribCollectionSpec NosCollectionSpec(const std::string& name, const Attrib::Gen::NosLayout& l) {
    return BlockCollection(Attrib::Gen::kNosClass, name, l);
}

Attrib::Gen::ForcedInductionLayout SampleForcedInduction() {
    Attrib::Gen::ForcedInductionLayout l{};
    l.TYPE = 1;            // a small turbo
    l.PSI_MAX = 8.0f;
    l.SPOOL_TIME = 1.2f;
    l.HAS_BLOWOFF = 1;
    l.BOOST_START = 0.35f;
    l.THROTTLE_LOW = 0.15f;
    l.THROTTLE_HIGH = 0.9f;
    return l;
}

Attrib::Gen::NosLayout SampleNos() {
    Attrib::Gen::NosLayout l{};
    l.TORQUE_BOOST = 0.3f;
    l.RECHARGE_TIME = 2.0f;
    l.NOS_DURATION = 3.0f;
    l.FLOW_RATE = 1.0f;
    l.NUM_BOTTLES = 2;
    return l;
}

// Adds the classes ahead of their collections. The three "default" collections share one key, as
// do the sample car's three, and only mClass tells them apart.
void AddSampleEngine(VaultWriter& v) {
    AddEngineClasses(v);
    v.AddCollection(ForcedInductionCollectionSpec("default", Attrib::Gen::ForcedInductionLayout{}));
    v.AddCollection(NosCollectionSpec("default", Attrib::Gen::NosLayout{}));
    v.AddCollection(ForcedInductionCollectionSpec(kSampleCarName, SampleForcedInduction()));
    v.AddCollection(NosCollectionSpec(kSampleCarName, SampleNos()));
    // The empty window leaves this collection with its value-initialised layout and no array
    // entry.
    v.AddCollection(ShiftTimingCollectionSpec("default", Attrib::Gen::ShiftTimingLayout{}, {}));
    // Up to half a second lost, a millisecond per 2 rpm off a 300-400 rpm window.
    v.AddCollection(ShiftTimingCollectionSpec(kSampleCarName, {0.0005f, 0.5f, 0.0005f},
                                              {400.0f, 380.0f, 360.0f, 340.0f, 320.0f, 300.0f}));
}

} // namespace kltools
