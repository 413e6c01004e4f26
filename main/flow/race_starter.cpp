// The race started from the development settings.
#include "main/flow/race_starter.h"

namespace {
int sRequests = 0;
}

void RaceStarter::StartSkipFERace() { ++sRequests; }
int RaceStarter::GetSkipFERaceRequests() { return sRequests; }
