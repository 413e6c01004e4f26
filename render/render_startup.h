// The renderer as start-up and the frame reach it: start-up, the display
// frame, frame scratch memory and the render connections' loading.
#pragma once
#include "render/engine/display.h"
#include "render/engine/frame_memory.h"
#include "render/engine/render_conn.h"
#include "render/shading/render_maths.h"
