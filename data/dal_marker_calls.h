// The marker manager as the data layer's callers reach it (the reward
// commands, the career's repair markers): it is a saved record of a layer
// above this one, which installs these at start-up. Empty, there are no
// markers: counts answer 0 and changes do nothing. Kinds, baskets and values
// are the marker manager's own (FEMarkerManager::ePossibleMarker, BasketType).
#pragma once
#include <cstdint>

struct DALMarkerCalls {
    int (*mGetNumMarkers)(int kind) = nullptr;
    void (*mUtilizeMarker)(int kind) = nullptr;
    void (*mAddPlayerMarker)(int kind, uint32_t first, uint32_t second, int basket) = nullptr;
    // An award event's reward: the gameplay collection's key and, for a
    // performance part, the part id and its car.
    void (*mAwardMarker)(int basket, uint32_t rewardKey, int partId, int second) = nullptr;
    int (*mGetNumMarkersForLaterSelection)(int basket) = nullptr;
    // False (outputs unchanged) for an index outside 0-4 or a basket outside 0-3.
    bool (*mGetMarkerForLaterSelection)(int basket, int index, int& kind, uint32_t& first, uint32_t& second) = nullptr;
    void (*mAddMarkerForLaterSelection)(int basket, int kind, uint32_t first, uint32_t second) = nullptr;
    void (*mSetPackageMarkerInfo)(int basket, uint32_t car, uint32_t partTier, uint32_t carSlot, uint32_t partIdHash) = nullptr;
    void (*mClearPackageMarkerInfo)(int basket) = nullptr;
    int (*mGetWinSelectedMarkerKind)() = nullptr;
    void (*mClearWinSelectedMarker)() = nullptr;
    // A reward's award name to its marker kind (0 none).
    int (*mMarkerFromAward)(const char* name) = nullptr;
};
inline constinit DALMarkerCalls gDALMarkerCalls;
