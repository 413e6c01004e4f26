// Test packages of the front end's scrollers, as text descriptions for the
// package writer: a grid of image slots "DATA_ROW_n" (some may be left
// out), a selection cursor and a vertical scroll bar.
#pragma once
#include "tools/fng/fng_disc_packages.h"

#include <initializer_list>
#include <string>

namespace kltools {

inline constexpr const char* kFngArrayGridPackage = "ArrayGrid.fng";
// The grid's slots: column c, row r (0-based) centred at (x0 + c dx, y0 + r dy), w x h.
struct FngGridLayout {
    float mX0, mY0, mDx, mDy, mW, mH;
};
inline constexpr FngGridLayout kFngGrid = {-200.0f, -60.0f, 130.0f, 130.0f, 100.0f, 100.0f};
// The scroll bar's backing (its handle is as wide and starts as long).
inline constexpr FngRect kFngGridScrollBacking = {240.0f, 5.0f, 20.0f, 240.0f};
// Slot colours: at rest ("INIT"), highlighted, greyed; the bar's backing and handle.
struct FngColour {
    int mR, mG, mB;
};
inline constexpr FngColour kFngGridNormal = {90, 90, 90}, kFngGridHighlight = {0, 200, 255},
                           kFngGridGrey = {30, 30, 30}, kFngGridBacking = {60, 20, 20},
                           kFngGridHandle = {255, 200, 0};

// "ArrayGrid.fng": columns x rows slots "DATA_ROW_1".. row by row, those
// numbered in `missing` left out; "CURSOR_POSITION" (with "SHOW" and
// "HIDE"); "scrollbar_Backing", "scrollbar_Handle", "scrollbar_Arrow_1" and
// "scrollbar_Arrow_2" (with "DIM" and "NORMAL"); the other bar pieces absent.
std::string FngArrayGridDescription(int columns, int rows, std::initializer_list<int> missing = {});

// "VectorList.fng": a scroll region "ICON_SCROLL_REGION" (centre and size
// below, along y when vertical, else x), options "OPTION_1".. "OPTION_<count>"
// (white images kFngVectorOption big, or strings in the font "FONT_W" when
// text, each with "INIT" and "GREY"), book-ends "OPTION_bookend_top_1" and
// "_2", "OPTION_bookend_bottom_1" and "_2" and the fallbacks
// "OPTION_bookend_1".. "_4", the highlight colour's "OPTION_MASTER", the
// counters "X_OF_TEXT" and "OF_X_TEXT", "TOP_ARROW", "BOTTOM_ARROW",
// "LEFT_ARROW" and "RIGHT_ARROW" (with "NORMAL" and "INACTIVE") and
// "TUTORIAL_GROUP" (with "SHOW" and "HIDE"). Objects named in `missing` are
// left out.
inline constexpr const char* kFngVectorListPackage = "VectorList.fng";
inline constexpr FngRect kFngVectorRegion = {0.0f, 0.0f, 300.0f, 300.0f};
inline constexpr float kFngVectorOption = 50.0f; // an image option's width and height
inline constexpr FngColour kFngVectorHighlight = {0, 200, 255};
std::string FngVectorListDescription(int count, bool text, std::initializer_list<const char*> missing = {});

} // namespace kltools
