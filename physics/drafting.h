// Drafting between cars: one tick of it per rigid-body task.
#pragma once

void UpdateDrafters(float step);
