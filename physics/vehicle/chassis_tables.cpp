// The chassis tuning graphs and tables, built with the behaviour prototypes
// during static initialisation.
#include "physics/vehicle/chassis_tables.h"

namespace ChassisTables {
namespace {
bVector2 sJumpStabilizationGraph[] = {{0.0f, 0.0f}, {0.4f, 0.15f}, {2.0f, 5.0f}};
// Pairs of x and y in ascending x. The curve is point-symmetric about the origin, and its error
// has the opposite sign to the slip: between 10 and 20 degrees it runs from -7 to -15, so 15
// degrees gives -11.
bVector2 vSteeringErrorModelData[] = {{-30.0f, 50.0f}, {-20.0f, 15.0f}, {-10.0f, 7.0f}, {-6.0f, 3.0f},
                                      {-3.0f, 0.5f},   {0.0f, 0.0f},    {3.0f, -0.5f},  {6.0f, -3.0f},
                                      {10.0f, -7.0f},  {20.0f, -15.0f}, {30.0f, -50.0f}};
bVector2 sPostCollisionSteerReductionData[] = {{0.0f, 0.2f}, {0.2f, 0.5f}, {0.5f, 0.7f}, {0.7f, 1.0f}};
bVector2 sClutchPlayData[] = {{-10.0f, 1.0f}, {-7.5f, 0.96f}, {-3.5f, 0.925f}, {-0.3f, 0.875f}, {-0.05f, 0.0f}};
float sTractionVsRired[] = {0.68175f, 0.78375f, 0.8175f, 0.8175f, 0.8175f,
                            0.8175f,  0.8175f,  0.78375f, 0.75f,  0.75f};
float sGripVsRired[] = {0.62475f, 0.7185f, 0.756f, 0.773f, 0.77475f, 0.77475f, 0.77475f, 0.758f, 0.739f, 0.714f};

// Takes the array by reference so that its length is deduced. Adding a point needs no second edit,
// and a plain pointer will not compile.
template <class T, int N>
constexpr int Count(T (&)[N]) {
    return N;
}
} // namespace

const Graph JumpStabilization(sJumpStabilizationGraph, Count(sJumpStabilizationGraph));
const Graph SteeringErrorModelGraph(vSteeringErrorModelData, Count(vSteeringErrorModelData));
const Graph PostCollisionSteerReductionTable(sPostCollisionSteerReductionData,
                                             Count(sPostCollisionSteerReductionData));
const Graph ClutchPlayTable(sClutchPlayData, Count(sClutchPlayData));
// The two bounds are the ends of the input range, so callers pass a fraction of speed and not a
// speed.
const Table TractionRangeTable(sTractionVsRired, Count(sTractionVsRired), 0.0f, 1.0f);
const Table GripRangeTable(sGripVsRired, Count(sGripVsRired), 0.0f, 1.0f);

} // namespace ChassisTables
