// The players' in-race HUDs as the game flow, the players and gameplay reach
// them (the HUD container and its element interfaces).
#pragma once
#include "fe/ingame/hud/fe_hud.h"
