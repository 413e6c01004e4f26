// The eased one-dimensional list of the front end: scroll options laid out
// along one axis of a scroll region of the package, padded at both ends with
// book-ends so that the first and last options reach the centre, the current
// option kept centred by moving the whole list with a cubic follower, and
// the options shrunk, pulled in, clipped, faded and tinted by their distance
// from the centre. Keeps n-of-m counters and a scroll bar, and tells the
// flow which option is highlighted. Placement and colouring live in
// vector_scroller_placement.cpp.
#pragma once
#include "fe/ui/widgets/scroll_bar.h"
#include "fe/ui/widgets/scroll_option.h"
#include "foundation/base/list.h"
#include "foundation/math/cubic_seek.h"

class FEObject;
class FEString;

enum eScrollDir : int { kScrollPrev = -1, kScrollNext = 1 };

class VectorScroller {
public:
    // Style flags.
    static constexpr int kVertical = 0x02, kScaleStyle = 0x04, kAlphaStyle = 0x08, kCurrentOnlyStyle = 0x10,
                         kBounceStyle = 0x20, kStringColourStyle = 0x40;
    static constexpr float kSettleTime = 0.3f, kBounceSettleTime = 0.5f; // s
    static constexpr float kMoveWindow = kSettleTime + kBounceSettleTime; // s of placement after a move
    static constexpr float kFadeLength = 9.0f;                            // frames
    static constexpr u32 kDisabledTint = 0xFF969696u, kGreyedAlpha = 150, kOthersGrey = 0xAF;

    // The names are kept (they must outlive the scroller: a screen's constants).
    VectorScroller(const char* package, const char* colourObject, const char* prefix, const char* region,
                   const eScrollType& type, const int& styleFlags, const int& bookEndCount);
    virtual ~VectorScroller();
    VectorScroller(const VectorScroller&) = delete;
    VectorScroller& operator=(const VectorScroller&) = delete;

    // Once a frame (the menu's screen tick); nothing without a current option.
    virtual void Update();
    // To the current option's React.
    virtual void Act(u32 message, FEObject* sender, u32 param1, u32 param2);
    virtual bool SetSelection(ScrollOption* option);
    virtual void RemoveAll();
    virtual void Scroll(eScrollDir dir);
    virtual void ScrollWrapped(eScrollDir dir);

    // The region, its centre and size, the counters; the own list made current.
    void Initialize();
    // Bound and placed, then appended; null (and deleted) when it cannot bind.
    ScrollOption* AddOption(ScrollOption* option);
    void AddInitialBookEnds(u32 textureHash);
    void AddFinalBookEnds(u32 textureHash);

    bool SetInitialOption(int index);
    ScrollOption* GetOption(int index); // null for a negative index or past the list
    int GetOptionIndex(const ScrollOption* option) const; // -1 when absent
    int GetOptionIndex(u32 descHash) const;
    int GetCurrentIndex() const { return mCurrent ? mCurrentIndex : 0; }
    bool AtHead() const;
    bool AtTail() const;
    void ScrollNext() { mWrap ? ScrollWrapped(kScrollNext) : Scroll(kScrollNext); }
    void ScrollPrev() { mWrap ? ScrollWrapped(kScrollPrev) : Scroll(kScrollPrev); }

    void SetVisibleItemsCount(const int& n);
    void ResetScrollRegion();
    void ResetScrollCenter(const float& size);
    // Another list (null: the own one) shown in the same region.
    void SetCurrentScrollList(bTList<ScrollOption>* list, const int& visibleCount, const int& initialIndex);
    // Starts filling another list (owned by the caller) with the book-ends of
    // `visibleCount`: the next AddInitialBookEnds, AddOption and AddFinalBookEnds go
    // to it, laid out afresh; SetCurrentScrollList shows it later.
    void BeginList(bTList<ScrollOption>* list, int visibleCount);
    void ResetOptions();
    void SetOptionsPosition();
    void StartFadeInOnLoad();

    // Placement helpers (vector_scroller_placement.cpp).
    // 1 within 1.5 of the centre, 0 outside the region, linear (or square-root) ramps between.
    static float Scale(float p, float centre, float size, bool linear);
    void PositionOption(ScrollOption* option);
    void ClipEdges(ScrollOption* option, float& p);
    void UpdateFade(ScrollOption* option, float p, float s);

    bool IsVertical() const { return mStyleFlags & kVertical; }
    int CountOptions() const { return mItemCount - mBookEndCount; } // book-ends excluded
    int GetItemCount() const { return mItemCount; }
    int GetBookEndCount() const { return mBookEndCount; }
    int GetBookEndsPlaced() const { return mBookEndsPlaced; }
    ScrollOption* GetCurrentOption() const { return mCurrent; }
    ScrollOption* GetPreviousOption() const { return mPrevious; }
    bTList<ScrollOption>* GetCurrentList() const { return mCurrentList; }
    float GetOffset() const { return mFollower.val; }
    float GetOvershoot() const { return mOvershoot; }
    float GetRegionCentre() const { return IsVertical() ? mRegionCentreY : mRegionCentreX; }
    float GetRegionSize() const { return IsVertical() ? mRegionSizeY : mRegionSizeX; }
    float GetSpacing() const { return mSpacing; }
    void SetSpacing(float spacing) { mSpacing = spacing; }
    void SetWrap(bool wrap) { mWrap = wrap; }
    bool IsRepositionPending() const { return mRepositionPending; }
    bool IsInputEnabled() const { return mInputEnabled; }
    void SetInputEnabled(bool enabled) { mInputEnabled = enabled; }
    void SetFadeEnabled(bool enabled) { mFadeEnabled = enabled; }
    int GetStyleFlags() const { return mStyleFlags; }
    eScrollType GetScrollType() const { return mScrollType; }
    u32 GetHighlightColour() const { return mHighlightColour; }
    const char* GetPackageName() const { return mPackageName; }
    FEScrollBar& GetScrollBar() { return mScrollBar; }
    int GetPlacements() const { return mPlacements; } // passes of SetOptionsPosition (tests)

protected:
    void SetFEngPosition(ScrollOption* option, bool& bound);
    static double Now();
    void MoveObjectToCentre(u32 hash, bool vertical, float centre);

    bTList<ScrollOption> mOptions; // owned
    ScrollOption* mCurrent = nullptr;
    ScrollOption* mPrevious = nullptr;
    u32 mColourObjectHash;
    const char* mPackageName;
    const char* mPrefix;
    const char* mRegionName;
    int mItemCount = 0;
    int mBookEndsPlaced = 0;
    int mBookEndCount;
    int mCurrentIndex = 0;
    bNode* mHeadMarker = nullptr; // just before the first option
    bNode* mTailMarker = nullptr; // just after the last option
    FEScrollBar mScrollBar;
    tCubic1D mFollower{0, 1.0f}; // the list's offset along the axis
    int mSpareInt = 1;           // not read
    float mRegionSizeX = 0.0f, mRegionSizeY = 0.0f;
    float mRegionCentreX = 0.0f, mRegionCentreY = 0.0f;
    float mLayoutCursor = 0.0f;
    float mFadeCounter = 0.0f; // frames, 0 .. fade length
    float mFadeLength = kFadeLength;
    bool mFadeEnabled = true;
    bool mFadingIn = false, mFadingOut = false;
    bool mWrap = false;
    bool mRepositionPending = true;
    bool mInputEnabled = true;
    u32 mNormalColour = 0xFFFFFFFFu;
    u32 mDimColour = 0x00FFFFFFu;
    u32 mHighlightColour = 0xFFFFFFFFu;
    FEObject* mRegion = nullptr;
    int mStyleFlags;
    FEString* mCounters[4] = {}; // "X_OF_TEXT", "X_OF_SHADOW", "OF_X_TEXT", "OF_X_SHADOW"
    int mVisibleCount = 0;
    float mSpacing = 5.0f;
    bTList<ScrollOption>* mCurrentList = &mOptions;
    eScrollType mScrollType;
    float mMoveStartTime = 0.0f; // wall-clock s
    float mOvershoot = 0.0f;
    bool mSettled = true;
    int mPlacements = 0;
};
