// A vehicle class whose block is smaller than the layout would let the
// chassis read past it: the database refuses such a class at load.
#include "physics/vehicle/vehicle_format.h"

namespace {
const Attrib::Gen::LayoutRequirement sVehicleLayout(Attrib::Gen::kVehicleClass,
                                                    sizeof(Attrib::Gen::VehicleLayout));
} // namespace

namespace Attrib::Gen {

vehicle ResolveVehicle(const Instance* record) {
    Key key = kDefaultVehicleCollection;
    if (record != nullptr && record->GetConstCollection() != nullptr) {
        const pvehicle car(record->GetConstCollection(), 0);
        key = car.Num_vehicle() > 0 ? car.vehicle(0).GetCollectionKey() : record->GetCollection();
    }
    vehicle v(key, 0);
    if (v.GetConstCollection() == nullptr) v = vehicle(kDefaultVehicleCollection, 0);
    return v;
}

} // namespace Attrib::Gen
