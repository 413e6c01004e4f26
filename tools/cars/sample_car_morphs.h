// The sample car's sculpt morph data: the front bumpers, the left skirt, the
// hood and the roof scoops blend between a base shape and ten targets. Written through the runtime's
// solid records (11-record morph target tables, 14-byte morph vertices).
#pragma once
#include "tools/render/solid_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

// The parts with morph data, by kit and part name ("KIT00", "BUMPER_FRONT").
bool IsSampleCarMorphPart(const std::string& kit, const std::string& part);

// Gives a model of the sample car its morph data when it is one of a
// sculptable part: "<TYPE>_<KIT>_<PART>_<LOD>" gets the table naming
// "<TYPE>_<KIT>_<PART>_T0_<LOD>" to "..._T10_<LOD>" and the drawing vertices
// posing writes, "..._T0_<LOD>" the base shape with the index table and
// "..._T<n>_<LOD>" target n's shape with the outline of the zone it serves
// (SampleCarOutline). The model's own vertices are kept; it is drawn from
// 16-bit arrays, the form morphed vertices are copied in.
// False (nothing changed) for other models.
bool AddSampleCarMorphs(SolidDesc& s);

// Target n's offset of vertex v of a sample shape (target 0: none). Target
// n pushes the far half of the shape further out along one axis, forward
// (x) for targets 1, 4, 7 and 10, left (y) for 2, 5 and 8, up for 3, 6 and
// 9: 0.3 m for targets 1 to 3, 0.15 m more for each later three. The far
// half is taken across the shape's own bounds, so a flat shape moves whole
// along its flat axis.
void SampleCarMorphOffset(int target, const std::vector<SolidVertexDesc>& shape, int vertex, float out[3]);

// The selection set target n (1 to 10) of a shape of `vertices` vertices
// carries: one open edge list of two edges through vertex (n - 1) mod 3 of
// the shape, its ends on the base shape's mesh 0; empty for target 0 or too
// small a shape. Edge records: vertex of end A, vertex of end B, two words
// the outline does not read, mesh of end B (low byte) and of end A.
std::vector<std::array<uint16_t, 5>> SampleCarOutline(int target, int vertices);

} // namespace kltools
