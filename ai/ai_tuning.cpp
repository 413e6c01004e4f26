// The AI's shared tuning graphs, tables and speeds.
#include "ai/ai_tuning.h"

namespace {
bVector2 sHeadingError[] = {{0.0f, 0.0f},    {3.0f, -1.0f},   {6.0f, -2.05f},  {9.0f, -3.5f},   {12.0f, -4.94f},
                            {15.0f, -6.14f}, {18.0f, -7.35f}, {21.0f, -8.55f}, {24.0f, -9.4f},  {27.0f, -10.0f}};
// The points at 0 and 2 are both zero, so small positive speed errors ask for no correction, while
// the outermost points rise steeply to 100 either way.
bVector2 sVelocityError[] = {{-20.0f, 100.0f}, {-10.0f, 10.0f}, {-5.0f, 7.0f}, {-2.0f, 3.0f},   {0.0f, 0.0f},
                             {2.0f, 0.0f},     {10.0f, -3.0f},  {20.0f, -10.0f}, {30.0f, -100.0f}};
float sProportional[] = {0.328f, 0.22f, 0.148f, 0.115f, 0.09f, 0.074f, 0.057f, 0.049f, 0.043f, 0.04f};
float sIntegral[] = {0.21f, 0.244f, 0.267f, 0.29f, 0.305f, 0.321f, 0.328f, 0.336f, 0.341f, 0.344f};
float sDerivative[] = {0.0f,      0.075829f, 0.075829f, 0.073826f, 0.060403f,
                       0.04698f,  0.04698f,  0.040268f, 0.040268f, 0.040268f};
} // namespace

namespace AITuning {
// The counts are written by hand and must change together with the arrays above.
const Graph HeadingErrorModelGraph(sHeadingError, 10);
const Graph VelocityErrorModelGraph(sVelocityError, 9);
// The three gain tables share one size and speed range, so a given speed falls at the same place
// in each.
const Table PidProportionalTable(sProportional, 10, 0.0f, 160.0f);
const Table PidIntegralTable(sIntegral, 10, 0.0f, 160.0f);
const Table PidDerivativeTable(sDerivative, 10, 0.0f, 160.0f);
} // namespace AITuning

float Twk_FinishRaceRiredLimit = 22.2222233f;
// Above this horizontal speed OptimizeGatesWith takes its heading from the velocity, otherwise
// from the car's forward axis.
float TWEAK_FORWARD_MAX_VELOCITY = 5.5556f;
