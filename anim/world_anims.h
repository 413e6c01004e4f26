// World animation and crowds, advanced by the simulation's frame updates.
#pragma once

// Advances every world animation tree.
void UpdateWorldAnims(float time);

class CrowdManager {
public:
    // Loads and unloads crowds and chooses their detail levels for the camera.
    void UpdateCamera(float time);
};

extern CrowdManager TheCrowdManager;
