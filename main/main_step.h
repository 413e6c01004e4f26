// Names each step of start-up and of the frames as it is taken, for a
// development listener: a profiler's marks, or a check of the order of the
// steps. The name is the text of the call itself. Without a listener a step
// costs one test of a pointer.
#pragma once

typedef void (*MainStepListener)(const char* step);
extern MainStepListener gMainStepListener;
MainStepListener SetMainStepListener(MainStepListener listener); // the previous one

#define KL_MAIN_STEP(call) ((gMainStepListener ? gMainStepListener(#call) : (void)0), call)
