// A vehicle class whose block is smaller than the layout would let the
// chassis read past it: the database refuses such a class at load.
#include "physics/vehicle/vehicle_format.h"

namespace {
const Attrib::Gen::LayoutRequirement sVehicleLayout(Attrib::Gen::kVehicleClass,
                                                    sizeof(Attrib::Gen::VehicleLayout));
} // namespace
