// Compiled expressions of stimulus filters: the 32-bit value type, the
// stack evaluator and its library of named maths functions. Expressions come
// from loaded blocks and are checked once (ValidateExpression) before any is
// evaluated; the evaluator then trusts its input.
#pragma once
#include "sim/events/event_seq_format.h"
#include "sim/events/pipe.h"

#include <bit>

namespace EventSys::Internal {

// 32 bits that arithmetic, comparisons and the functions read and write as a
// float; pushes and the choice move the bits untouched, so a name key passes
// through an expression unchanged while no arithmetic touches it.
struct ExprValType {
    u32 mBits;

    static constexpr ExprValType FromBits(u32 bits) { return ExprValType{bits}; }
    static constexpr ExprValType FromFloat(float f) { return ExprValType{std::bit_cast<u32>(f)}; }
    constexpr float AsFloat() const { return std::bit_cast<float>(mBits); }
};
static_assert(sizeof(ExprValType) == 4);

// The value of a variable: (key, index, user data, value array).
using ExprLookup = ExprValType (*)(unsigned key, unsigned index, const void* userData, const ExprValType* values);

// A library function over its arguments, lowest first.
using ExprFunction = float (*)(const float* args);

struct FuncDesc {
    u32 mKey; // Hash32 of the function's name
    ExprFunction mFunction;
};

inline constexpr u32 kMaxFunctionArgs = 4;

// Fills the library on first use (its memory comes from the event allocator).
void InitializeTables();
// The library function of `key` taking `args` arguments (0-4), or null.
ExprFunction FindFunction(u32 key, u32 args);

// The functions compute in double precision and return single precision.
float eval_sinf(float x);
float eval_cosf(float x);
float eval_tanf(float x);
float eval_asinf(float x);
float eval_acosf(float x);
float eval_atanf(float x);
float eval_sinhf(float x);
float eval_coshf(float x);
float eval_tanhf(float x);
float eval_expf(float x);
float eval_logf(float x);
float eval_log10f(float x);
float eval_sqrtf(float x);
float eval_ceilf(float x);
float eval_fabsf(float x);
float eval_floorf(float x);
float eval_roundf(float x);                      // halves away from zero
float eval_atan2f(float y, float x);             // the angle of the point (x, y)
float eval_fmodf(float x, float y);              // sign of x
float eval_powf(float x, float y);
float eval_hypotf(float x, float y);             // sqrt(x^2 + y^2)
float eval_hypot3d(float x, float y, float z);   // sqrt(x^2 + y^2 + z^2)

} // namespace EventSys::Internal

namespace EventSys::Data {

class Expression : public ExpressionHead {
public:
    const u32* GetOperands() const { return reinterpret_cast<const u32*>(this + 1); }
    const u8* GetCodes() const { return reinterpret_cast<const u8*>(GetOperands() + mNumOperands); }
};
static_assert(sizeof(Expression) == sizeof(ExpressionHead));

// Whether the expression of `size` bytes may be evaluated: its operand words
// and codes lie inside it, no operation takes more operands than there are or
// more values than the stack holds, the stack never passes 128 values, and a
// value is left at the end. On a refusal the fault gives the offset from the
// expression's start. The expression must be 4-byte aligned.
bool ValidateExpression(const Expression* expression, u32 size, DataFault* fault);

} // namespace EventSys::Data

namespace EventSys::Internal {

// Runs a validated expression; the result is the value on top of the stack.
// A call of a function the library lacks gives 0.0.
ExprValType EvaluateExpression(const Data::Expression* expression, ExprLookup lookup, const void* userData,
                               const ExprValType* values);

} // namespace EventSys::Internal
