// Inside the cameras only: the tunnel question the gap services ask of a
// view, replaceable in tests (the renderer answers it once its weather exists).
#pragma once

class View;

namespace CameraInternal {
// Whether the view's eye is in a tunnel; the default asks the view.
extern bool (*gInTunnel)(const View* view);
} // namespace CameraInternal
