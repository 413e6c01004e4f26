// The world's side of the simulation frame: its connections pull fresh data
// from the simulation once a frame, and the animated props are posed.
#pragma once

namespace WorldConn {
// Fetches fresh data from every world body connection and world effect connection.
void UpdateServices(float time);
} // namespace WorldConn

namespace Props {
// Poses every animated prop.
void Pose();
} // namespace Props
