// The movie player as the platform layer reaches it: the disc-error screen
// shuts a playing movie down when the disc can be read again.
#pragma once

namespace MoviePlayer {
bool IsMoviePlaying(); // a movie is loaded and playing
void Shutdown();       // shuts the current movie down
// Whether the track is reloaded when the playing movie ends (scripts ask it
// of movies that cover a track change, and a cinematic that ends asks it so
// the world streams back in behind the movie); kept until set again.
void SetRefreshTrackWhenDone(bool refresh);
bool GetRefreshTrackWhenDone();
// Test support: a movie counts as playing until shut down.
void PlatformSetMoviePlaying(bool playing);
int GetShutdowns();
} // namespace MoviePlayer
