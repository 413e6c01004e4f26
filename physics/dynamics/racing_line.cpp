// The trajectory manager's lifetime; the records themselves are header-only.
#include "physics/dynamics/racing_line.h"

TrajectoryManager TheTrajectoryManager;

TrajectoryManager::~TrajectoryManager() {
    delete[] mBuffer;
    mBuffer = nullptr;
}
