// The race code's view of a car's engine and gearbox (nitrous, clutch and
// gear) is the engine's own IEngine and ITransmission: one definition, so an
// interface found by name is always the one the engine implements.
#pragma once
#include "sim/iface/engine.h"
