// The garage front end as the game flow reaches it: the garage scene (null
// when none) and the garage car loader singleton.
#pragma once

class FeGarageMain {
public:
    static FeGarageMain* spInstance;
    int mReady = 0; // 0 until the scene has finished setting up
};

class GarageCarLoader {
public:
    static GarageCarLoader* GetInstance(); // null when none exists
    static void Destroy();
    static GarageCarLoader* Create();
};
