// Car part lists as attribute records, for tests and the sample disc.
#include "tools/attrib/car_attrib_writer.h"

#include "fe/garage/package_format.h"
#include "physics/performance/performance_format.h"
#include "save/cardb/car_catalogue_format.h"
#include "tools/attrib/attrib_type_keys.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace kltools {
namespace {

// Turns plain specs of parts, kits, cars and packages into vault classes and collections that
// point at one another by 12-byte references, a class key followed by a collection key. Names are
// hashed into keys, so a reference is made from a name without looking its target up.
// AddCarAttribRecords declares its classes first, then writes parts, kits, the slider list and
// cars, adding a price or front-end collection while its owner is still being put together. The
// records of one car share a key and differ by class. BuildCarAttribVault wraps this in a whole
// vault, and AddPackageRecords adds packages separately.
constexpr uint32_t kArtKey = stringhash32("art");

// Folds A to Z alone, so "SampleCar" and "samplecar" give one key. Part, kit and slot names do not
// pass through here, so their case matters.
uint32_t LowerCarKey(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return stringhash32(s.c_str());
}

Attrib::Definition Def(uint32_t key, uint32_t type, uint16_t offset, uint16_t size, uint8_t flags) {
    Attrib::Definition d{};
    d.mKey = key, d.mType = type, d.mOffset = offset, d.mSize = size, d.mFlags = flags;
    return d;
}

// Fills the first eight bytes of a 12-byte reference and leaves the last four as they are, so
// callers hand in zeroed bytes. The buffer must already reach at + 8, as nothing is grown here.
void PutRef(std::vector<uint8_t>& out, size_t at, uint32_t classKey, uint32_t collectionKey) {
    std::memcpy(out.data() + at, &classKey, 4);
    std::memcpy(out.data() + at + 4, &collectionKey, 4);
}

AttribEntrySpec CarRef(uint32_t key, uint32_t classKey, uint32_t collectionKey) {
    std::vector<uint8_t> b(12, 0);
    PutRef(b, 0, classKey, collectionKey);
    return AttribEntrySpec::Value(key, kRefType, b);
}

// The layout size stays 0 for classes whose collections carry entries but no layout bytes.
void AddCarClass(VaultWriter& v, uint32_t key, std::vector<Attrib::Definition> defs, uint32_t layoutSize = 0) {
    AttribClassSpec c;
    c.mKey = key;
    c.mDefinitions = std::move(defs);
    c.mLayoutSize = layoutSize;
    c.mTableSlots = 4;
    v.AddClass(c);
}

} // namespace

// The literal sizes 12, 16 and 40 are repeated as element sizes in the class definitions and array
// strides below, so a change to one of those records has to be made in each place.
std::vector<AttribTypeSpec> CarAttribTypes() {
    return {{"int", 4},   {"char*", 4}, {"Attrib::RefSpec", 12}, {CarAttrib::kSlotEntryTypeName, 12},
            {"char", 1}, {CarAttrib::kKitEntryTypeName, 16}, {CarAttrib::kStockPaintTypeName, 40},
            {DALVehicleCommands::kPriceEntryTypeName, uint32_t(sizeof(DALVehicleCommands::PriceEntry))},
            {GarageKeys::kFEPartDataTypeName, uint32_t(sizeof(FEPartData))},
            {PackageFormat::kPartEntryTypeName, uint32_t(sizeof(PackageFormat::PartEntry))}};
}

// Declares the package class itself, so one call should carry the whole set of packages. Each
// package gets its three arrays even when it lists no parts or cars; the count is then 0.
void AddPackageRecords(VaultWriter& v, const std::vector<PackageSpec>& packages) {
    const uint32_t partType = stringhash32(PackageFormat::kPartEntryTypeName);
    const uint32_t dataType = stringhash32(GarageKeys::kFEPartDataTypeName);
    AddCarClass(v, PackageFormat::kClass,
             {Def(PackageFormat::kPartsArray, partType, 0, sizeof(PackageFormat::PartEntry), Attrib::kDefArray),
              Def(PackageFormat::kCarsArray, kRefType, 0, 12, Attrib::kDefArray),
              Def(PackageFormat::kFEDataArray, dataType, 0, sizeof(FEPartData), Attrib::kDefArray)},
             sizeof(PackageFormat::Layout));
    for (const PackageSpec& p : packages) {
        AttribCollectionSpec c;
        c.mKey = stringhash32(p.mKey.c_str());
        c.mClass = PackageFormat::kClass;
        // The layout opens with a reference to this very collection, its own class and key,
        // because the front-end data it leads to is stored here too.
        PackageFormat::Layout layout{PackageFormat::kClass, c.mKey, 0, p.mType};
        const auto* l = reinterpret_cast<const uint8_t*>(&layout);
        c.mLayout.assign(l, l + sizeof layout);
        std::vector<uint8_t> parts;
        for (const auto& [name, index] : p.mParts) {
            PackageFormat::PartEntry e{CarAttrib::kCarPartClass, stringhash32(name.c_str()), 0, index, {}};
            const auto* b = reinterpret_cast<const uint8_t*>(&e);
            parts.insert(parts.end(), b, b + sizeof e);
        }
        // Array counts are narrowed to 16 bits throughout, which puts the limit at 65535 elements.
        c.mEntries.push_back(AttribEntrySpec::ArrayOf(PackageFormat::kPartsArray, partType, sizeof(PackageFormat::PartEntry),
                                                      uint16_t(p.mParts.size()), parts));
        std::vector<uint8_t> cars(12 * p.mCars.size(), 0);
        // Car names take the lower-casing key, the one the car records are stored under; a plain
        // hash of "SampleCar" would not match. References start at bytes 0, 12, 24 and so on.
        for (size_t i = 0; i < p.mCars.size(); ++i) PutRef(cars, 12 * i, CarAttrib::kCarClass, LowerCarKey(p.mCars[i]));
        c.mEntries.push_back(AttribEntrySpec::ArrayOf(PackageFormat::kCarsArray, kRefType, 12, uint16_t(p.mCars.size()), cars));
        const auto* d = reinterpret_cast<const uint8_t*>(&p.mData);
        // A package has one set of front-end data and no kit variants, hence an array of exactly
        // one element.
        c.mEntries.push_back(AttribEntrySpec::ArrayOf(PackageFormat::kFEDataArray, dataType, uint16_t(sizeof(FEPartData)), 1,
                                                      std::vector<uint8_t>(d, d + sizeof(FEPartData))));
        v.AddCollection(c);
    }
}

// Names in kits and car slots are not checked against the given parts: an unknown one still
// becomes a reference. Each collection is assembled in a local and added when complete, so a
// part's price collection goes in ahead of the part itself.
void AddCarAttribRecords(VaultWriter& v, const std::vector<CarPartAttribSpec>& parts,
                         const std::vector<CarKitSpec>& kitRecords, const std::vector<CarAttribSpec>& cars,
                         const std::vector<uint32_t>& sliders) {
    using namespace CarAttrib;
    constexpr uint8_t kUnkeyed = Attrib::kDefLayoutUnkeyed;
    // The five fields at offsets 0 to 16 live in the layout, while art and the wind tunnel are
    // separate entries. These offsets must agree with CarPartLayout: the part loop uses offsetof
    // for the numbers but bare 0 and 4 for the two name pointers.
    std::vector<Attrib::Definition> partDefs = {
        Def(kArtKey, kRefType, 0, 12, 0), Def(stringhash32("base_name"), kTextType, 0, 4, kUnkeyed),
        Def(stringhash32("name_suffix"), kTextType, 4, 4, kUnkeyed),
        Def(stringhash32("kind"), kIntType, 8, 4, kUnkeyed), Def(stringhash32("first_kit"), kIntType, 12, 4, kUnkeyed),
        Def(stringhash32("last_kit"), kIntType, 16, 4, kUnkeyed), Def(GarageKeys::kWindTunnelRef, kRefType, 0, 12, 0)};
    // The layout is larger than the 20 bytes defined above because it also holds the price
    // reference, which is written by offset and has no definition of its own.
    AddCarClass(v, kCarPartClass, partDefs, sizeof(CarPartLayout));
    constexpr uint32_t kByteType = stringhash32("char");
    // One class serves three kinds of record: the shared "art" record, the wind-tunnel records and
    // each car's art-to-kit maps. Their names share one key space and must differ.
    AddCarClass(v, kCarArtClass,
             {Def(stringhash32("autosculpt_art_to_kit"), kByteType, 0, 1, Attrib::kDefArray),
              Def(stringhash32("widebody_art_to_kit"), kByteType, 0, 1, Attrib::kDefArray)});
    using DALVehicleCommands::kCarKitClass;
    using DALVehicleCommands::kCarPriceClass;
    using DALVehicleCommands::kPriceArray;
    AddCarClass(v, kCarKitClass, {Def(stringhash32("part"), kKitEntryType, 0, 16, Attrib::kDefArray)},
             sizeof(DALVehicleCommands::CarKitPriceLayout));
    const uint32_t kPriceType = stringhash32(DALVehicleCommands::kPriceEntryTypeName);
    // The definition names the price type, yet the front-end collections store FEPartData under
    // the same array key; there the entry itself carries the other type key.
    AddCarClass(v, kCarPriceClass, {Def(kPriceArray, kPriceType, 0, sizeof(DALVehicleCommands::PriceEntry), Attrib::kDefArray)});
    // A price collection named after its part or kit.
    auto addPrices = [&](const std::string& owner, const std::vector<std::pair<int32_t, uint8_t>>& prices) {
        std::vector<uint8_t> bytes;
        for (const auto& [price, flag] : prices) {
            const DALVehicleCommands::PriceEntry e{price, flag, {}};
            bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&e), reinterpret_cast<const uint8_t*>(&e + 1));
        }
        AttribCollectionSpec c;
        // A part "hood" gets its prices in "hood_price". Parts and kits both come through here, so
        // a part and a kit with prices must not share a name.
        c.mKey = stringhash32((owner + "_price").c_str());
        c.mClass = kCarPriceClass;
        c.mEntries.push_back(AttribEntrySpec::ArrayOf(kPriceArray, kPriceType, sizeof(DALVehicleCommands::PriceEntry),
                                                      uint16_t(prices.size()), bytes));
        v.AddCollection(c);
        return c.mKey;
    };
    // The garage's part data: a collection of the same class whose array holds
    // the front-end elements in place of price entries.
    // A variant's zone cameras follow the array, each region's keys linked
    // from its element.
    auto addFEPartData = [&](const std::string& owner, std::vector<FEPartData> data,
                             const std::vector<ZoneCameraSpec>& cameras) {
        // Counts go into the caller's copy of the data before it is turned into bytes. The shorter
        // list ends the loop, so a variant without cameras keeps the counts it came with. A count
        // is one byte, at most 255 keys per region.
        for (size_t i = 0; i < data.size() && i < cameras.size(); ++i)
            for (int r = 0; r < 3; ++r) data[i].mNumCameraKeys[r] = uint8_t(cameras[i].mKeys[r].size());
        std::vector<uint8_t> elements(data.size() * sizeof(FEPartData));
        // An empty vector may give a null data pointer, which memcpy must not receive.
        if (!data.empty()) std::memcpy(elements.data(), data.data(), elements.size());
        const uint16_t n = uint16_t(data.size());
        std::vector<uint8_t> bytes = ArrayBytes(0, uint16_t(sizeof(FEPartData)), n, elements);
        // Measures what ArrayBytes put ahead of the elements, since the pointer offsets below
        // count from the start of the entry and not from the first element.
        const uint32_t header = uint32_t(bytes.size() - elements.size());
        // Starts as an empty value and is flagged as an array afterwards, because the camera keys
        // have to follow the elements inside the same entry.
        AttribEntrySpec e = AttribEntrySpec::Value(kPriceArray, stringhash32(GarageKeys::kFEPartDataTypeName), {});
        for (size_t i = 0; i < data.size() && i < cameras.size(); ++i)
            for (int r = 0; r < 3; ++r) {
                const std::vector<uint32_t>& keys = cameras[i].mKeys[r];
                // A region without keys gets no pointer.
                if (keys.empty()) continue;
                // Pairs the position of the pointer slot with that of its target, taken before the
                // keys are appended. For variant 1, region 2, the slot is one element and 8 bytes
                // past the first element's mCameraKeys.
                e.mPointers.push_back({uint32_t(header + sizeof(FEPartData) * i + offsetof(FEPartData, mCameraKeys) + 4 * r),
                                       uint32_t(bytes.size())});
                const auto* k = reinterpret_cast<const uint8_t*>(keys.data());
                bytes.insert(bytes.end(), k, k + 4 * keys.size());
            }
        // The bytes are handed over after the loop, as each target offset is read from their
        // growing size.
        e.mBytes = std::move(bytes);
        e.mFlags = Attrib::kEntryArray;
        AttribCollectionSpec c;
        c.mKey = stringhash32((owner + "_fe").c_str());
        c.mClass = kCarPriceClass;
        c.mEntries.push_back(e);
        v.AddCollection(c);
        return c.mKey;
    };
    AddCarClass(v, kSliderListClass, {Def(kSliders, kRefType, 0, 12, Attrib::kDefArray)});
    // The slot attributes of the class are the union of the slot names of the given cars. Cars
    // with slots {hood, wheel} and {hood, spoiler} yield three definitions, with hood defined
    // once.
    std::vector<Attrib::Definition> slotDefs;
    for (const CarAttribSpec& car : cars)
        for (const CarSlotListSpec& s : car.mSlots) {
            const uint32_t k = stringhash32(s.mSlotName.c_str());
            bool known = false;
            for (const auto& d : slotDefs) known = known || d.mKey == k;
            if (!known) slotDefs.push_back(Def(k, kSlotEntryType, 0, 12, 0));
        }
    AddCarClass(v, kCarPartsClass, slotDefs);
    std::vector<Attrib::Definition> kitDefs;
    // The order of kKitArrays has to match the index of CarAttribSpec::mKits, which picks the
    // array key in the car loop.
    for (uint32_t k : kKitArrays) kitDefs.push_back(Def(k, kRefType, 0, 12, Attrib::kDefArray));
    AddCarClass(v, kCarKitsClass, kitDefs);
    AddCarClass(v, kCarClass,
             {Def(kCarParts, kRefType, 0, 12, 0), Def(kCarKits, kRefType, 0, 12, 0), Def(kCarArt, kRefType, 0, 12, 0),
              Def(kStockPaint, kStockPaintType, 0, 40, Attrib::kDefArray), Def(kDefaultPaint, kTextType, 0, 4, 0)});

    // An empty record that exists to be referenced: parts with mArt set and no streamed geometry
    // point at it.
    AttribCollectionSpec art;
    art.mKey = stringhash32("art");
    art.mClass = kCarArtClass;
    v.AddCollection(art);

    // The wind-tunnel records the parts name, each once.
    std::vector<uint32_t> windTunnels;
    for (const CarPartAttribSpec& p : parts) {
        if (p.mWindTunnel.empty()) continue;
        const uint32_t key = stringhash32(p.mWindTunnel.c_str());
        // Compares hashed keys, so two parts naming the same tunnel add one collection while both
        // keep their reference to it.
        if (std::find(windTunnels.begin(), windTunnels.end(), key) != windTunnels.end()) continue;
        windTunnels.push_back(key);
        AttribCollectionSpec w;
        w.mKey = key;
        w.mClass = kCarArtClass;
        v.AddCollection(w);
    }

    for (const CarPartAttribSpec& p : parts) {
        AttribCollectionSpec c;
        c.mKey = stringhash32(p.mKey.c_str());
        c.mClass = kCarPartClass;
        // Zeroing first makes a missing price reference or base name read as zeros, and clears the
        // last word of the price reference, which PutRef leaves alone.
        c.mLayout.assign(sizeof(CarPartLayout), 0);
        std::memcpy(c.mLayout.data() + offsetof(CarPartLayout, mKind), &p.mKind, 4);
        std::memcpy(c.mLayout.data() + offsetof(CarPartLayout, mFirstKit), &p.mFirstKit, 4);
        std::memcpy(c.mLayout.data() + offsetof(CarPartLayout, mLastKit), &p.mLastKit, 4);
        // Prices win over front-end data, as both use the same reference. With neither, the
        // reference stays zero and no collection is added.
        if (!p.mPrices.empty()) PutRef(c.mLayout, offsetof(CarPartLayout, mPriceClass), kCarPriceClass, addPrices(p.mKey, p.mPrices));
        else if (!p.mFEPartData.empty())
            PutRef(c.mLayout, offsetof(CarPartLayout, mPriceClass), kCarPriceClass,
                   addFEPartData(p.mKey, p.mFEPartData, p.mZoneCameras));
        // An empty base name leaves its slot without a pointer, whereas the suffix is linked even
        // when empty.
        if (!p.mBaseName.empty()) c.mLayoutPointers.push_back({0, v.AddString(p.mBaseName)});
        c.mLayoutPointers.push_back({4, v.AddString(p.mSuffix)});
        // Streamed geometry is art in a class of its own.
        if (!p.mStreamedGeometry.empty())
            c.mEntries.push_back(CarRef(kArtKey, GarageKeys::kStreamedGeometryClass, stringhash32(p.mStreamedGeometry.c_str())));
        else if (p.mArt)
            c.mEntries.push_back(CarRef(kArtKey, kCarArtClass, art.mKey));
        if (!p.mWindTunnel.empty())
            c.mEntries.push_back(CarRef(GarageKeys::kWindTunnelRef, kCarArtClass, stringhash32(p.mWindTunnel.c_str())));
        // A reference array: one reference of the class per name.
        const auto refs = [&](uint32_t key, uint32_t cls, const std::vector<std::string>& names) {
            // No names means no entry at all, not an array of length 0.
            if (names.empty()) return;
            std::vector<uint8_t> bytes(12 * names.size(), 0);
            for (size_t i = 0; i < names.size(); ++i) PutRef(bytes, 12 * i, cls, stringhash32(names[i].c_str()));
            c.mEntries.push_back(AttribEntrySpec::ArrayOf(key, kRefType, 12, uint16_t(names.size()), bytes));
        };
        namespace Up = Refactor::Physics::Upgrades;
        // A single name wins over the list by kit and becomes a one-element array, so it covers
        // kit 0 alone. Audio has just the list.
        refs(Up::Keys::physics, Up::kPartPhysicsClass, p.mPhysics.empty() ? p.mPhysicsByKit : std::vector{p.mPhysics});
        refs(Up::Keys::audio, Up::kCarAudioClass, p.mAudioByKit);
        v.AddCollection(c);
    }

    for (const CarKitSpec& k : kitRecords) {
        AttribCollectionSpec c;
        c.mKey = stringhash32(k.mKey.c_str());
        c.mClass = kCarKitClass;
        // A negative kit type leaves the layout empty, and the kit's prices and front-end data are
        // then ignored. From 0 up a price collection is written even without prices, as an array
        // of length 0.
        if (k.mKitType >= 0) {
            std::vector<std::pair<int32_t, uint8_t>> prices;
            // Kit specs carry no counted flag, so it is 0 for each price.
            for (int32_t p : k.mPrices) prices.push_back({p, 0});
            const uint32_t data =
                k.mFEPartData.empty() ? addPrices(k.mKey, prices) : addFEPartData(k.mKey, k.mFEPartData, k.mZoneCameras);
            DALVehicleCommands::CarKitPriceLayout l{kCarPriceClass, data, 0, k.mKitType, uint8_t(k.mSculptable ? 1 : 0), {}};
            c.mLayout.assign(reinterpret_cast<const uint8_t*>(&l), reinterpret_cast<const uint8_t*>(&l + 1));
        }
        // The array, then the slot names; the writer links the name slots.
        const uint16_t n = uint16_t(k.mParts.size());
        std::vector<uint8_t> elements(16 * n, 0);
        // An element is 16 bytes: the part reference in the first 12, then the pointer to the slot
        // name at byte 12.
        for (size_t i = 0; i < n; ++i) PutRef(elements, 16 * i, kCarPartClass, stringhash32(k.mParts[i].second.c_str()));
        std::vector<uint8_t> bytes = ArrayBytes(0, 16, n, elements);
        const uint32_t header = uint32_t(bytes.size() - elements.size());
        std::vector<std::pair<uint32_t, uint32_t>> links;
        for (size_t i = 0; i < n; ++i) {
            // With parts in slots "HOOD" and "WHEEL" and a header of h bytes, the names begin at h
            // + 32. The links are h + 12 to h + 32 and h + 28 to h + 37, since "HOOD" and its
            // terminator take 5 bytes.
            links.push_back({uint32_t(header + 16 * i + 12), uint32_t(bytes.size())});
            bytes.insert(bytes.end(), k.mParts[i].first.begin(), k.mParts[i].first.end());
            bytes.push_back(0);
        }
        AttribEntrySpec e = AttribEntrySpec::Value(stringhash32("part"), kKitEntryType, bytes);
        e.mFlags = Attrib::kEntryArray;
        e.mPointers = links;
        c.mEntries.push_back(e);
        v.AddCollection(c);
    }

    // Without sliders the class is still declared but has no list collection.
    if (!sliders.empty()) {
        AttribCollectionSpec list;
        list.mKey = kTuningSliderListKey;
        list.mClass = kSliderListClass;
        std::vector<uint8_t> refs(12 * sliders.size(), 0);
        // The class word is left 0, so these references identify a slider by its key alone.
        for (size_t i = 0; i < sliders.size(); ++i) PutRef(refs, 12 * i, 0, sliders[i]);
        list.mEntries.push_back(AttribEntrySpec::ArrayOf(kSliders, kRefType, 12,
                                                         uint16_t(sliders.size()), refs));
        v.AddCollection(list);
    }

    for (const CarAttribSpec& car : cars) {
        const uint32_t key = LowerCarKey(car.mCarTypeName);
        AttribCollectionSpec list;
        list.mKey = key;
        list.mClass = kCarPartsClass;
        for (const CarSlotListSpec& s : car.mSlots) {
            // The entry, then its references, then the slot name; the writer links the slots.
            const uint32_t refsAt = 12, nameAt = uint32_t(refsAt + 12 * s.mParts.size());
            // With two parts in slot "HOOD" the references sit at 12 and 24, the name at 36, and
            // the buffer is 41 bytes. The extra byte is the terminator, which the copy of the name
            // below leaves at zero.
            std::vector<uint8_t> b(nameAt + s.mSlotName.size() + 1, 0);
            const uint32_t n = uint32_t(s.mParts.size());
            std::memcpy(b.data() + 4, &n, 4);
            for (size_t i = 0; i < s.mParts.size(); ++i)
                PutRef(b, refsAt + 12 * i, kCarPartClass, stringhash32(s.mParts[i].c_str()));
            std::memcpy(b.data() + nameAt, s.mSlotName.c_str(), s.mSlotName.size());
            AttribEntrySpec e = AttribEntrySpec::Value(stringhash32(s.mSlotName.c_str()), kSlotEntryType, b);
            // An empty slot must not link its references: refsAt and nameAt are then both 12, and
            // the pointer would land on the slot name.
            if (n > 0) e.mPointers.push_back({0, refsAt});
            e.mPointers.push_back({8, nameAt});
            list.mEntries.push_back(e);
        }
        v.AddCollection(list);

        AttribCollectionSpec kits;
        kits.mKey = key;
        kits.mClass = kCarKitsClass;
        for (int k = 0; k < 4; ++k) {
            // An empty kit array is left out, but the collection is added regardless, so the car
            // record's reference has a target. The art map below does the same.
            if (car.mKits[k].empty()) continue;
            std::vector<uint8_t> refs(12 * car.mKits[k].size(), 0);
            for (size_t i = 0; i < car.mKits[k].size(); ++i)
                PutRef(refs, 12 * i, kCarKitClass, stringhash32(car.mKits[k][i].c_str()));
            kits.mEntries.push_back(
                AttribEntrySpec::ArrayOf(kKitArrays[k], kRefType, 12, uint16_t(car.mKits[k].size()), refs));
        }
        v.AddCollection(kits);

        AttribCollectionSpec artMap;
        artMap.mKey = key;
        artMap.mClass = kCarArtClass;
        // Converts each signed index to its byte, so -1 is stored as 255 and reads back as -1
        // through a signed char.
        auto bytes = [](const std::vector<int8_t>& a) { return std::vector<uint8_t>(a.begin(), a.end()); };
        if (!car.mAutosculptArt.empty())
            artMap.mEntries.push_back(AttribEntrySpec::ArrayOf(stringhash32("autosculpt_art_to_kit"), kByteType, 1,
                                                               uint16_t(car.mAutosculptArt.size()),
                                                               bytes(car.mAutosculptArt)));
        if (!car.mWidebodyArt.empty())
            artMap.mEntries.push_back(AttribEntrySpec::ArrayOf(stringhash32("widebody_art_to_kit"), kByteType, 1,
                                                               uint16_t(car.mWidebodyArt.size()),
                                                               bytes(car.mWidebodyArt)));
        v.AddCollection(artMap);

        AttribCollectionSpec rec;
        rec.mKey = key;
        rec.mClass = kCarClass;
        rec.mEntries.push_back(CarRef(kCarParts, kCarPartsClass, key));
        rec.mEntries.push_back(CarRef(kCarKits, kCarKitsClass, key));
        rec.mEntries.push_back(CarRef(kCarArt, kCarArtClass, key));
        if (!car.mStockPaint.empty()) {
            std::vector<uint8_t> paints;
            for (const CarStockPaintSpec& p : car.mStockPaint) {
                // Starts zeroed, so members not assigned below go out as 0 when the whole struct
                // is copied.
                CarStockPaint e{};
                e.mPaintSlot = p.mPaintSlot;
                e.mGroupClass = e.mSwatchClass = kCarPartClass;
                e.mGroupKey = stringhash32(p.mGroup.c_str());
                e.mSwatchKey = stringhash32(p.mSwatch.c_str());
                e.mSwatchKit = p.mSwatchKit;
                e.mSaturation = p.mSaturation;
                e.mValue = p.mValue;
                const auto* b = reinterpret_cast<const uint8_t*>(&e);
                paints.insert(paints.end(), b, b + sizeof e);
            }
            // The stride comes from sizeof here, so CarStockPaint must stay at the 40 bytes that
            // the class definition and type table give.
            rec.mEntries.push_back(AttribEntrySpec::ArrayOf(kStockPaint, kStockPaintType, sizeof(CarStockPaint),
                                                            uint16_t(car.mStockPaint.size()), paints));
        }
        if (!car.mDefaultPaint.empty()) rec.mEntries.push_back(AttribEntrySpec::Text(kDefaultPaint, kTextType, car.mDefaultPaint));
        // What the car database's catalogue asks of a car: its model, valid here, special edition.
        if (!car.mModelName.empty()) {
            // These three entries go together: without a model name the two flags are dropped,
            // whatever their values.
            rec.mEntries.push_back(AttribEntrySpec::Text(CarCatalogue::kModelName, kTextType, car.mModelName));
            rec.mEntries.push_back(AttribEntrySpec::Inline(CarCatalogue::kValidOnPlatform, kByteType,
                                                           car.mValidOnPlatform ? 1 : 0));
            rec.mEntries.push_back(AttribEntrySpec::Inline(CarCatalogue::kSpecialEdition, kByteType,
                                                           car.mSpecialEdition ? 1 : 0));
        }
        v.AddCollection(rec);
    }
}

BuiltVault BuildCarAttribVault(const std::vector<CarPartAttribSpec>& parts, const std::vector<CarKitSpec>& kits,
                               const std::vector<CarAttribSpec>& cars, const std::vector<uint32_t>& sliders) {
    VaultWriter v("db");
    // The class count covers the eight classes AddCarAttribRecords declares and the package class,
    // so a new class there means raising it.
    v.AddDatabase(kCarAttribClassCount, CarAttribTypes());
    AddCarAttribRecords(v, parts, kits, cars, sliders);
    return v.Build();
}

} // namespace kltools
