// A running account of what view 1 showed, reported when the simulation ends:
// the check the end-to-end race runs read.
#pragma once

namespace CameraAI {
// Each frame, after the movers wrote their cameras.
void WatchPlayerView();
// The director told the game that view 1's camera track ended (MICECameraFinished).
void NoteCameraTrackFinished();
// Prints the account (nothing when view 1 had no director) and starts a new one.
void ReportPlayerView();
} // namespace CameraAI
