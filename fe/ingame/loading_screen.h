// The loading screens as the game flow, the race activities and start-up
// reach them: the loading side's two flags, the package the race shows, and
// the storage each screen class reserves at start-up.
#pragma once
#include "fe/ingame/flows/loading_screens.h"
