// Starting a race straight from the development settings, without the front
// end. No race region can be loaded yet; the request is kept for the game flow.
#pragma once

namespace RaceStarter {
void StartSkipFERace();
int GetSkipFERaceRequests();
} // namespace RaceStarter
