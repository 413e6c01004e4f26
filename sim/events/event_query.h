// The query registry: named functions that stimulus filters (and the
// gameplay message filters) call to gather values, each with a resolver and
// a byte swapper for its parameter block in loaded data.
#pragma once
#include "sim/events/pipe.h"

namespace UCOM {
class IUnknown;
}

namespace EventSys::Query {

// (context owner, stimulus owner, parameter block, number of output values,
// output values: 32-bit words) -> whether the values were produced.
using QueryFunction = bool (*)(UCOM::IUnknown* contextOwner, UCOM::IUnknown* stimulusOwner, const void* parameters,
                               unsigned count, void* out);
using QueryResolver = void (*)(const void* parameters, const Pipe::Group* group);
using QueryByteSwapper = void (*)(const void* parameters);

inline constexpr u32 kQSimTime = 0xBF50744Eu; // "QSimTime"

// Runs the query of the key; false (nothing written) when the key is not registered.
bool Invoke(unsigned queryKey, UCOM::IUnknown* contextOwner, UCOM::IUnknown* stimulusOwner, const void* parameters,
            unsigned count, void* out);
// The function of the key, or null.
QueryFunction LookupQueryFunc(unsigned key);
// Runs the resolver or byte swapper of the query named by the key that begins
// the parameter block (at any alignment); nothing for an unregistered key.
void ResolveStaticData(const void* parameters, const Pipe::Group* group);
void ByteSwapStaticData(const void* parameters);

// Writes the simulation time (Sim::GetTime, seconds) to the first output value.
bool QSimTime(UCOM::IUnknown* contextOwner, UCOM::IUnknown* stimulusOwner, const void* parameters, unsigned count,
              void* out);
void QSimTime_Resolver(const void* parameters, const Pipe::Group* group);
void QSimTime_ByteSwapper(const void* parameters);

} // namespace EventSys::Query
