// The display frame's pass trace: each pass step and the view it ran for,
// kept while enabled (tests read the order of a frame's passes).
#pragma once

struct eTraceStep {
    const char* mStep; // a constant text
    int mView;         // -1 for none
    int mValue;        // what the step is told beyond the view (a blend alpha, a pass); 0 otherwise
};
constexpr int kMaxTraceSteps = 512;
void eTrace(const char* step, int view = -1, int value = 0);
void eTraceEnable(bool on); // on: starts an empty trace
int eTraceCount();
const eTraceStep* eTraceSteps();

