// The renderer's views and the camera movers they are seen through.
#pragma once
#include "render/engine/view.h"
