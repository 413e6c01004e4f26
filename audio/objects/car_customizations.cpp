// The car's audio attributes: engine figures from its vehicle attributes,
// upgraded parts' audio entries, then the vehicle's own references.
#include "audio/objects/car_customizations.h"

#include "audio/system/car_audio_state.h"
#include "audio/system/uqx_sound.h"
#include "cars/data/car_part_db.h"
#include "cars/data/vehicle_customizations.h"
#include "foundation/base/name_hash.h"
#include "foundation/base/setting_registry.h"
#include "physics/performance/performance_format.h"
#include "physics/performance/vehicle_info.h"
#include "physics/vehicle/vehicle_format.h"
#include "platform/os_report.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

#include <algorithm>
#include <cstdio>

namespace {

using Refactor::Physics::Upgrades::kCarPartClass;
namespace Keys = Refactor::Physics::Upgrades::Keys;

constexpr Attrib::Key kNosFXClass = 0x3DBAB0BBu;        // "nosfx"
constexpr Attrib::Key kTurboSFXClass = 0x2B7B1FC4u;     // "turbosfx"
constexpr Attrib::Key kDefaultTurboSFX = 0x6E5B8588u;   // the vehicle's default turbo sound reference

// The reference at `index` of an attribute; empty when absent.
const Attrib::RefSpec* RefAt(const Attrib::Instance& i, Attrib::Key key, unsigned index = 0) {
    // The attribute pointer is untyped and the cast checks nothing, so `key` must name an
    // attribute that holds references.
    return static_cast<const Attrib::RefSpec*>(i.GetAttributePointer(key, index));
}

// Made, or changed in place, to the collection a reference names.
void Choose(Attrib::Instance*& slot, const Attrib::RefSpec& ref) {
    const Attrib::Collection* c = ref.GetCollection();
    // A reference whose collection is not found leaves the slot as it was, empty or with its
    // earlier choice; callers that need a fallback test the collection themselves first.
    if (!c) return;
    // An instance already in the slot is pointed at the new collection, not replaced, so its
    // address stays the same.
    if (slot) slot->Change(c);
    else slot = new Attrib::Instance(c);
}

// The development setting naming the turbo sounds of a SkipFE race's cars
// (a turbosfx collection); empty: none.
char sSkipFETurboSFX[32] = "";
const SettingRegistration sSkipFETurboSFXSetting("SkipFETurboSFX", sSkipFETurboSFX, int(sizeof sSkipFETurboSFX));

} // namespace

int CarAudioParts::AudioEntryFor(int upgradeLevel, int audioEntries, int physicsEntries) {
    if (audioEntries <= 0) return -1;
    // With 3 audio and 3 physics entries level 2 stays 2; with 3 and 4 it becomes 0, which the
    // last line turns into -1.
    int level = audioEntries == physicsEntries ? upgradeLevel : 0;
    // Level 5 of 3 entries becomes 2. A part with a single audio entry never gives one: the cap
    // brings its level to 0 or lower.
    level = std::min(level, audioEntries - 1);
    return level < 1 ? -1 : level;
}

bool UpdateCustomizations(UqX_CarState& car, const Attrib::Collection* pvehicle) {
    // The instance is made once: on a car that already has one, `pvehicle` is ignored.
    if (!car.mAttributes) car.mAttributes = new Attrib::Instance(pvehicle);
    Attrib::Gen::vehicle vehicle = Attrib::Gen::ResolveVehicle(car.mAttributes);
    // The highest index into the gear ratios: 7 ratios give 6. The count is made signed before the
    // subtraction, so no ratios give -1 and not a huge number.
    car.mTopGear = int(vehicle.Num_GEAR_RATIO()) - 1;
    if (vehicle.IsValid()) {
        float rpm = 0.0f;
        car.mMaxTorque = Physics::Info::MaxTorque(vehicle, rpm);
        car.mMaxRPM = vehicle.GetLayout().MAX_RPM;
        car.mMinRPM = vehicle.GetLayout().IDLE_RPM;
        car.mRedlineRPM = vehicle.GetLayout().RED_LINE;
    }
    bool upgradedCarAudio = false, upgradedTurbo = false, upgradedNos = false;
    int carAudioEntry = -1, carAudioLevel = -1; // what the car-audio slot's part gave (-1: none installed)
    const ISimable* simable = ISimable::FindInstance(car.mSimHandle);
    const IVehicle* body = simable ? UCOM::QueryInterface<IVehicle>(simable) : nullptr;
    // Each step from the handle to the installed parts can come back null; the sounds are then
    // chosen from the vehicle's references alone.
    const VehicleCustomizations* parts = body ? body->GetCustomizations() : nullptr;
    if (parts) {
        int entry = -1, level = -1;
        // Points `into` at the audio collection of the part installed in `slot` and says whether
        // it did. It also leaves its findings in `entry` and `level`, which the next call resets,
        // so a caller must read them before calling again.
        const auto upgraded = [&](int slot, Attrib::Instance*& into) {
            entry = -1, level = -1;
            DBCarPart part;
            if (!parts->GetInstalledPart(slot, parts->GetCarType(), part)) return false;
            const Attrib::Instance attributes(Attrib::FindCollection(kCarPartClass, part.mCollection));
            const Attrib::Attribute audio = attributes.Get(Keys::audio);
            const Attrib::Attribute physics = attributes.Get(Keys::physics);
            level = part.GetUpgradeLevel();
            entry = CarAudioParts::AudioEntryFor(level, int(audio.GetLength()), int(physics.GetLength()));
            // `level` stays set here though `entry` is -1, so a stock part is still traced as
            // installed, with level 0 and audio entry -1.
            if (entry < 0) return false;
            const Attrib::RefSpec* ref = RefAt(attributes, Keys::audio, unsigned(entry));
            // Checked before Choose, which would skip a missing collection silently: answering
            // true then would also skip the fallback to the vehicle's reference.
            if (!ref || !ref->GetCollection()) return false;
            Choose(into, *ref);
            return true;
        };
        upgradedCarAudio = upgraded(CarAudioParts::kCarAudioSlot, car.mCarAudio);
        // Copied now because the turbo and nitrous calls below overwrite both variables.
        carAudioEntry = upgradedCarAudio ? entry : -1, carAudioLevel = level;
        // In a SkipFE race the installed turbo part is passed over, so the flag stays false and
        // the setting further down decides.
        if (!UqXSkipFEIsSet()) upgradedTurbo = upgraded(CarAudioParts::kTurboSlot, car.mTurboSFX);
        upgradedNos = upgraded(CarAudioParts::kNitrousSlot, car.mNOSFX);
        DBCarPart drivetrain;
        if (parts->GetInstalledPart(CarAudioParts::kDrivetrainSlot, parts->GetCarType(), drivetrain)) {
            const Attrib::Instance attributes(Attrib::FindCollection(kCarPartClass, drivetrain.mCollection));
            const unsigned levels = attributes.Get(Keys::physics).GetLength();
            // Level 4 of 5 is 0.8 and counts, level 3 of 4 is 0.75 and does not. A part without
            // physics entries gives false before the division; with no drivetrain part installed
            // the flag keeps its value.
            car.mDriveline.mHighPerformance =
                levels > 0 && float(drivetrain.GetUpgradeLevel()) / float(levels) >= CarAudioParts::kHighPerformanceShare;
        }
    }
    const char* from = "its engine package's";
    if (!upgradedCarAudio) {
        // The vehicle's own reference, else its parent's.
        from = "its vehicle's";
        const Attrib::RefSpec* ref = vehicle.IsValid() ? RefAt(vehicle, Keys::CARAUDIO) : nullptr;
        if (!ref || !ref->GetCollection()) {
            from = "its vehicle's parent's";
            const Attrib::Collection* parent = vehicle.IsValid() ? Attrib::GetCollectionParent(vehicle.GetConstCollection()) : nullptr;
            const Attrib::Instance up(parent);
            ref = parent ? RefAt(up, Keys::CARAUDIO) : nullptr;
            // The engine figures are set by now, but the shift pattern and engine audio, which are
            // read out of the caraudio, are never reached.
            if (!ref || !ref->GetCollection()) return false;
            Choose(car.mCarAudio, *ref);
        } else {
            Choose(car.mCarAudio, *ref);
        }
    }
    if (UqXSound::IsTracing()) {
        char part[64] = "no engine package";
        if (carAudioLevel >= 0)
            std::snprintf(part, sizeof part, "engine package level %d, audio entry %d", carAudioLevel, carAudioEntry);
        OSReport("audio: car 0x%x sounds with caraudio 0x%08x, %s (%s)\n", car.mWorldID,
                 car.mCarAudio ? car.mCarAudio->GetCollection() : 0u, from, part);
    }
    if (!upgradedTurbo) {
        if (UqXSkipFEIsSet()) {
            if (const SettingRegistration* s = FindSetting("SkipFETurboSFX")) {
                char name[64] = "";
                s->Format(name, int(sizeof name));
                // An empty setting, or a name that matches no turbosfx collection, leaves the
                // turbo slot as it is.
                if (name[0]) Choose(car.mTurboSFX, Attrib::RefSpec(kTurboSFXClass, Attrib::StringToKey(name)));
            }
        } else if (const Attrib::RefSpec* ref = vehicle.IsValid() ? RefAt(vehicle, kDefaultTurboSFX) : nullptr) {
            Choose(car.mTurboSFX, *ref);
        }
    }
    // The car has nitrous when its NOS reference names a collection, its own
    // or one its vehicle inherits (the race's cars are children of their model's).
    const Attrib::RefSpec* nos = vehicle.IsValid() ? RefAt(vehicle, Keys::NOS) : nullptr;
    // The vehicle's reference only answers whether there is nitrous; the sound comes from the
    // "default" nosfx collection whichever collection it names. An upgraded part's choice is kept.
    if (!upgradedNos && nos && nos->GetCollection())
        Choose(car.mNOSFX, Attrib::RefSpec(kNosFXClass, Attrib::StringToKey("default")));
    // The shift pattern is the caraudio's first reference, the engine audio the one after it.
    const Attrib::Collection* audio = car.mCarAudio ? car.mCarAudio->GetConstCollection() : nullptr;
    // The layout is read as raw memory, so it must be large enough for two references before
    // either is touched. A smaller one leaves both slots alone, and the car still counts as having
    // its audio.
    if (audio && audio->GetClass() && audio->GetClass()->GetLayoutSize() >= 2 * sizeof(Attrib::RefSpec) &&
        car.mCarAudio->GetLayoutPointer()) {
        const auto* refs = static_cast<const Attrib::RefSpec*>(car.mCarAudio->GetLayoutPointer());
        Choose(car.mShiftPattern, refs[0]);
        Choose(car.mEngineAudio, refs[1]);
    }
    return true;
}
