// Sample attribute vaults.
#include "tools/attrib/sample_vaults.h"

#include "tools/common/byte_writer.h"

namespace kltools {

namespace {

Attrib::Definition Field(const char* name, const char* type, uint16_t offset, uint16_t size, uint8_t flags,
                         uint16_t maxCount = 0) {
    Attrib::Definition d{};
    d.mKey = stringhash32(name);
    d.mType = stringhash32(type);
    d.mOffset = offset;
    d.mSize = size;
    d.mMaxCount = maxCount;
    d.mFlags = flags;
    return d;
}

// A table_data layout block: up to 100 floats in place, then the input range.
std::vector<uint8_t> TableLayout(const std::vector<float>& values, float lo, float hi) {
    ByteWriter w;
    w.Raw(ArrayBytes(0, 4, 100, FloatBytes(values)));
    w.F32(lo);
    w.F32(hi);
    return w.Take();
}

} // namespace

BuiltVault BuildSampleDatabaseVault() {
    VaultWriter v("db");
    v.AddDatabase(8, {{"float", 4}, {"int", 4}, {"bool", 1}, {"Attrib::RefSpec", 12}, {"Attrib::StringKey", 8},
                        {"ControllerDataRecord", 20}});
    AttribClassSpec table;
    table.mKey = stringhash32("table_data");
    table.mDefinitions.push_back(Field("Values", "float", 0, 4, Attrib::kDefInLayout | Attrib::kDefArray, 100));
    table.mDefinitions.push_back(Field("MinValue", "float", 408, 4, Attrib::kDefInLayout));
    table.mDefinitions.push_back(Field("MaxValue", "float", 412, 4, Attrib::kDefInLayout));
    table.mLayoutSize = 416;
    table.mTableSlots = 4;
    v.AddClass(table);

    AttribCollectionSpec fallback;
    fallback.mKey = stringhash32("default");
    fallback.mClass = table.mKey;
    fallback.mLayout = TableLayout({}, 0.0f, 1.0f);
    v.AddCollection(fallback);

    AttribCollectionSpec sample;
    sample.mKey = stringhash32(kSampleTableName);
    sample.mClass = table.mKey;
    sample.mParent = fallback.mKey;
    sample.mLayout = TableLayout({0.0f, 0.5f, 1.0f}, 0.0f, 1.0f);
    v.AddCollection(sample);
    AddSampleControllers(v);
    return v.Build();
}

std::vector<uint8_t> BuildSampleAttributePack() { return WriteVaultPack({BuildSampleDatabaseVault()}); }

} // namespace kltools
