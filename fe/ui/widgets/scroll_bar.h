// A scroll bar made of package objects: a backing, a handle sized to the
// visible share of a list and placed at the list's position, two arrows
// dimmed at the ends and the backing's end pieces. A bar whose list fits
// is hidden whole. Missing objects are skipped.
#pragma once
#include "platform/os_types.h"

class FEObject;

class FEScrollBar {
public:
    // The objects in the order they are found, shown and hidden.
    enum Piece { kBacking, kBacking2, kHandle, kArrow1, kArrow2, kBackingEnd1, kBackingEnd2, kPieces };
    static constexpr int kNameChars = 32; // each object's name, "%s%s" of the base name and its suffix

    // A null base name leaves the bar without objects. spare: kept, not read.
    FEScrollBar(const char* package, const char* baseName, bool vertical, bool handleSizeFromBacking, bool spare);

    // The list shows `visible` of `total` entries from the 1-based `position`;
    // an arrow position of -1 stands for `position`.
    void Update(int visible, int total, int position, int arrowPosition = -1);
    void SetGroupVisible(bool visible);
    static void SetVisible(FEObject* object);   // made visible, then "SHOW" restarted
    static void SetInvisible(FEObject* object); // hidden, then "HIDE" restarted
    void SetArrow1Dim(bool dim);
    void SetArrow2Dim(bool dim);
    void SetPosResized(int visible, int total, int position);
    void SetKeepHandlePosition(bool keep) { mKeepHandlePosition = keep; }
    bool GetSpareFlag() const { return mSpare; }

    FEObject* GetPiece(Piece p) const { return mObjects[p]; }
    bool IsShown() const { return mShown; }
    float GetStep() const { return mStep; }
    float GetHandleX() const { return mHandleX; }
    float GetHandleY() const { return mHandleY; }

private:
    bool mVertical;
    bool mHandleSizeFromBacking;
    bool mKeepHandlePosition = false;
    bool mSpare;
    bool mShown = false;
    float mHandleX = 0.0f, mHandleY = 0.0f;         // the handle's last top-left along the axis
    float mBackingLeft = 0.0f, mBackingTop = 0.0f;   // at construction
    float mBackingWidth = 0.0f, mBackingHeight = 0.0f;
    float mHandleRestWidth = 0.0f, mHandleRestHeight = 0.0f;
    float mStep = 0.0f; // handle travel per list position
    FEObject* mObjects[kPieces] = {};
};
