// The race status lives in gameplay/race/; this name stays for its callers.
#pragma once
#include "gameplay/race/race_status.h"
