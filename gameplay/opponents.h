// The opponents live with the race day's other participants' code.
#pragma once
#include "gameplay/opponents/opponents.h"
