// The results table of a run that ends without the race asking for one: a
// race with no race script (the development race) never shows its results
// screen, so the run's end shows the standings its race status holds.
#pragma once

// Keeps the race status's standings on the results screen when no screen was
// asked for and a race with racers is loaded; does nothing otherwise.
void ShowStandingsIfNoResults();
