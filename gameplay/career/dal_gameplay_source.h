// The game source the hub and career data interfaces read (registered at
// start-up), and the career line a run prints at its end.
#pragma once

// "career: hub <id>, career hub <0|1>, <n> events: <ids>, progression <p> %",
// all read through the data-access ids; nothing without a current hub.
void PrintCareerFacts();
