// The car loader's memory pool (a pooled-heap pool number). Queued-file
// bundles of files under "CARS\" may be placed there when pool 0 is short.
#pragma once

// Set by the car loader when it makes its pool; -1 while there is none.
inline int CarLoaderMemoryPoolNumber = -1;
