// Kept for the includes that name the old place.
#pragma once
#include "physics/performance/upgrades.h"
