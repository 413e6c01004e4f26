// What the renderer reads of a scene-graph node it draws a model for: its
// world matrix (recomputed first when stale) and the bone matrices that skin
// the model, and the lock and local matrix of a world model's node. Nodes are
// opaque here; animation installs the entries from a static.
#pragma once

struct bMatrix4;

namespace Sim {

struct SpaceNodeCalls {
    const bMatrix4* (*mGetWorldMatrix)(void* node) = nullptr; // SpaceNode::GetWorldMatrix; null node gives null
    // The node's pose matrices and their count; null (count 0) for none.
    const bMatrix4* (*mGetPose)(void* node, int& count) = nullptr;
    // A world model placed by a node holds a lock on it and moves it through its local matrix.
    void (*mLock)(void* node) = nullptr;
    void (*mUnlock)(void* node) = nullptr;
    void (*mSetLocalMatrix)(void* node, const bMatrix4* m) = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit SpaceNodeCalls gSpaceNodeCalls;

} // namespace Sim
