// The race's start as the race activity took it (simulation space).
#pragma once
#include "foundation/math/umath.h"

const UMath::Vector3& GetRaceStartPosition();
const UMath::Vector3& GetRaceStartDirection();
