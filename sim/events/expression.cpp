// The expression evaluator, its check and the function library.
#include "sim/events/expression.h"

#include "sim/events/event_internal.h"
#include "sim/events/event_keys.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace EventSys::Internal {
namespace {

// One vector per number of arguments, sorted by key; storage from the event allocator.
class FuncMap : public EventVector<FuncDesc> {
public:
    FuncMap() : EventVector<FuncDesc>("EventSys::Internal::FuncMap") {}
};

// Built once and kept for the run: never destroyed, so no exit-time release
// reaches an allocator that may be gone.
alignas(FuncMap) unsigned char sFunctionStorage[kMaxFunctionArgs + 1][sizeof(FuncMap)];
// Indexed by argument count, so the same name key can be found only under the count it was
// registered with. The pointers are null until InitializeTables has run.
FuncMap* gFunctions[kMaxFunctionArgs + 1];
bool gInited;

// One row of the library: mArgs picks the table and the hash of mName becomes the key in it.
struct LibraryEntry {
    const char* mName;
    u32 mArgs;
    ExprFunction mFunction;
};

// In the order the library registers them.
const LibraryEntry kLibrary[] = {
    {"sin", 1, [](const float* a) { return eval_sinf(a[0]); }},
    {"cos", 1, [](const float* a) { return eval_cosf(a[0]); }},
    {"tan", 1, [](const float* a) { return eval_tanf(a[0]); }},
    {"asin", 1, [](const float* a) { return eval_asinf(a[0]); }},
    {"acos", 1, [](const float* a) { return eval_acosf(a[0]); }},
    {"atan", 1, [](const float* a) { return eval_atanf(a[0]); }},
    {"atan2", 2, [](const float* a) { return eval_atan2f(a[0], a[1]); }},
    {"sinh", 1, [](const float* a) { return eval_sinhf(a[0]); }},
    {"cosh", 1, [](const float* a) { return eval_coshf(a[0]); }},
    {"tanh", 1, [](const float* a) { return eval_tanhf(a[0]); }},
    {"exp", 1, [](const float* a) { return eval_expf(a[0]); }},
    {"log", 1, [](const float* a) { return eval_logf(a[0]); }},
    {"log10", 1, [](const float* a) { return eval_log10f(a[0]); }},
    {"mod", 2, [](const float* a) { return eval_fmodf(a[0], a[1]); }},
    {"pow", 2, [](const float* a) { return eval_powf(a[0], a[1]); }},
    {"sqrt", 1, [](const float* a) { return eval_sqrtf(a[0]); }},
    {"ceil", 1, [](const float* a) { return eval_ceilf(a[0]); }},
    {"abs", 1, [](const float* a) { return eval_fabsf(a[0]); }},
    {"floor", 1, [](const float* a) { return eval_floorf(a[0]); }},
    {"round", 1, [](const float* a) { return eval_roundf(a[0]); }},
    {"hypot", 2, [](const float* a) { return eval_hypotf(a[0], a[1]); }},
    {"hypot3d", 3, [](const float* a) { return eval_hypot3d(a[0], a[1], a[2]); }},
};
static_assert(sizeof kLibrary / sizeof kLibrary[0] == 22);

float F(double d) { return static_cast<float>(d); }
double D(float f) { return static_cast<double>(f); }

} // namespace

float eval_sinf(float x) { return F(std::sin(D(x))); }
float eval_cosf(float x) { return F(std::cos(D(x))); }
float eval_tanf(float x) { return F(std::tan(D(x))); }
float eval_asinf(float x) { return F(std::asin(D(x))); }
float eval_acosf(float x) { return F(std::acos(D(x))); }
float eval_atanf(float x) { return F(std::atan(D(x))); }
float eval_sinhf(float x) { return F(std::sinh(D(x))); }
float eval_coshf(float x) { return F(std::cosh(D(x))); }
float eval_tanhf(float x) { return F(std::tanh(D(x))); }
float eval_expf(float x) { return F(std::exp(D(x))); }
float eval_logf(float x) { return F(std::log(D(x))); }
float eval_log10f(float x) { return F(std::log10(D(x))); }
float eval_sqrtf(float x) { return F(std::sqrt(D(x))); }
float eval_ceilf(float x) { return F(std::ceil(D(x))); }
float eval_fabsf(float x) { return F(std::fabs(D(x))); }
float eval_floorf(float x) { return F(std::floor(D(x))); }
float eval_roundf(float x) { return F(std::round(D(x))); }
float eval_atan2f(float y, float x) { return F(std::atan2(D(y), D(x))); }
float eval_fmodf(float x, float y) { return F(std::fmod(D(x), D(y))); }
float eval_powf(float x, float y) { return F(std::pow(D(x), D(y))); }
// The squares are formed in double, so they do not overflow where float would: for x = 1e30 and y
// = 0 the square 1e60 is far beyond float's range, yet the root comes back as about 1e30.
float eval_hypotf(float x, float y) { return F(std::sqrt(D(x) * D(x) + D(y) * D(y))); }
float eval_hypot3d(float x, float y, float z) { return F(std::sqrt(D(x) * D(x) + D(y) * D(y) + D(z) * D(z))); }

void InitializeTables() {
    // Without this guard a second call would build new tables over the live ones in the same
    // storage.
    if (gInited) return;
    // Builds five tables, for 0 to 4 arguments. The library has no function of zero or four, so
    // those two stay empty but can still be searched.
    for (u32 k = 0; k <= kMaxFunctionArgs; ++k) gFunctions[k] = new (sFunctionStorage[k]) FuncMap();
    for (const LibraryEntry& e : kLibrary) gFunctions[e.mArgs]->push_back(FuncDesc{Hash32(e.mName).GetValue(), e.mFunction});
    // FindFunction searches by halves and needs ascending keys, while the library is listed by
    // name, in no order of its hashes.
    for (FuncMap* map : gFunctions)
        std::sort(map->begin(), map->end(), [](const FuncDesc& a, const FuncDesc& b) { return a.mKey < b.mKey; });
    gInited = true;
}

ExprFunction FindFunction(u32 key, u32 args) {
    // Checked before the count is used as an index into the five tables.
    if (args > kMaxFunctionArgs) return nullptr;
    InitializeTables();
    const FuncMap& map = *gFunctions[args];
    // Yields the first entry whose key is not below the wanted one. That may be a different key or
    // the end of the table, so both are ruled out before the function is returned.
    const FuncDesc* at = std::lower_bound(map.begin(), map.end(), key,
                                          [](const FuncDesc& d, u32 k) { return d.mKey < k; });
    return (at != map.end() && at->mKey == key) ? at->mFunction : nullptr;
}

// Codes are read one by one, while operand words are taken by a cursor of their own that moves on
// for pushes and calls alone. For codes push, push, subtract with operands 5 and 3, the stack
// grows to 5, 3; then a is 5, b is 3, and the single value 2 is left. No bounds are checked here,
// so ValidateExpression must have accepted the expression.
ExprValType EvaluateExpression(const Data::Expression* expression, ExprLookup lookup, const void* userData,
                               const ExprValType* values) {
    InitializeTables();
    ExprValType stack[Data::kExprStackSize];
    u32 top = 0; // values on the stack
    const u32* operand = expression->GetOperands();
    const u8* codes = expression->GetCodes();

    // The left operand lies under the right one, since it was pushed first.
    auto a = [&] { return stack[top - 2].AsFloat(); };
    auto b = [&] { return stack[top - 1].AsFloat(); };
    // The argument is worked out before the body runs, so a() and b() still read the old top. The
    // result then replaces the left operand and the stack is one value shorter.
    auto binary = [&](float result) {
        --top;
        stack[top - 1] = ExprValType::FromFloat(result);
    };
    auto truth = [](bool t) { return t ? 1.0f : 0.0f; };

    for (u32 i = 0; i < expression->mNumOps; ++i) {
        switch (codes[i]) {
        case Data::kExprPushOperand: stack[top++] = ExprValType::FromBits(*operand++); break;
        // Asks for index 0, the variable's first value. The lookup may be null only if the
        // expression has no such operation.
        case Data::kExprPushVariable: stack[top++] = lookup(*operand++, 0, userData, values); break;
        case Data::kExprAdd: binary(a() + b()); break;
        case Data::kExprSubtract: binary(a() - b()); break;
        case Data::kExprMultiply: binary(a() * b()); break;
        case Data::kExprDivide: binary(a() / b()); break;
        case Data::kExprPower: binary(eval_powf(a(), b())); break;
        case Data::kExprNegate: stack[top - 1] = ExprValType::FromFloat(-b()); break;
        // A NaN is not equal to 0, so it counts as true here and in the two operations below: not
        // of NaN gives 0.
        case Data::kExprNot: stack[top - 1] = ExprValType::FromFloat(truth(b() == 0.0f)); break;
        case Data::kExprAnd: binary(truth(a() != 0.0f && b() != 0.0f)); break;
        case Data::kExprOr: binary(truth(a() != 0.0f || b() != 0.0f)); break;
        case Data::kExprEqual:
        case Data::kExprEqualToo: binary(truth(a() == b())); break;
        case Data::kExprLess: binary(truth(a() < b())); break;
        case Data::kExprLessEqual: binary(truth(a() <= b())); break;
        case Data::kExprGreater: binary(truth(a() > b())); break;
        case Data::kExprGreaterEqual: binary(truth(a() >= b())); break;
        // The condition lies deepest, then the value for true, then the value for false. With 0,
        // K1, K2 on the stack the result is K2, copied as bits, and the three values shrink to
        // one.
        case Data::kExprChoose: {
            ExprValType chosen = stack[top - 3].AsFloat() != 0.0f ? stack[top - 2] : stack[top - 1];
            top -= 2;
            stack[top - 1] = chosen;
            break;
        }
        case Data::kExprCall1:
        case Data::kExprCall2:
        case Data::kExprCall3:
        case Data::kExprCall4: {
            // Relies on the four call codes being consecutive: kExprCall3 gives 3.
            const u32 args = codes[i] - Data::kExprCall1 + 1;
            // The key word is consumed even when no function is found, so later operations still
            // read their own operands.
            ExprFunction function = FindFunction(*operand++, args);
            float in[kMaxFunctionArgs];
            // Copies the arguments in the order they were pushed. With top at 5 and three
            // arguments, slots 2, 3 and 4 become in[0] to in[2].
            for (u32 k = 0; k < args; ++k) in[k] = stack[top - args + k].AsFloat();
            // The result takes the first argument's slot; with one argument the top does not move.
            top -= args - 1;
            stack[top - 1] = ExprValType::FromFloat(function ? function(in) : 0.0f);
            break;
        }
        default: break; // 0 and codes above 22 do nothing
        }
    }
    return top != 0 ? stack[top - 1] : ExprValType::FromBits(0);
}

} // namespace EventSys::Internal

namespace EventSys::Data {
namespace {

// Values an operation takes from the stack and operand words it consumes.
struct OpShape {
    u32 mTakes;
    u32 mOperands;
    u32 mLeaves;
};

// Has to agree with what EvaluateExpression does for each code, as the check rests on these
// numbers. A new operation must be added in both places.
OpShape ShapeOf(u8 code) {
    switch (code) {
    case kExprPushOperand:
    case kExprPushVariable: return {0, 1, 1};
    case kExprNegate:
    case kExprNot: return {1, 0, 1};
    case kExprChoose: return {3, 0, 1};
    case kExprCall1:
    case kExprCall2:
    case kExprCall3:
    case kExprCall4: return {u32(code - kExprCall1 + 1), 1, 1};
    default:
        // Negate and not lie inside this range of codes but take one value; their cases above
        // catch them first.
        if (code >= kExprAdd && code <= kExprGreaterEqual) return {2, 0, 1};
        return {0, 0, 0}; // nothing
    }
}

} // namespace

// Follows the stack's depth without computing a value. One pass is enough, because there are no
// jumps and an operation's effect on the depth does not depend on the values.
bool ValidateExpression(const Expression* expression, u32 size, DataFault* fault) {
    // Must come first, as the counts read further down lie in the head.
    if (size < sizeof(ExpressionHead))
        return SetDataFault(fault, 0, "expression of %u bytes is shorter than its 8-byte head", size);
    if (reinterpret_cast<uintptr_t>(expression) % 4 != 0) return SetDataFault(fault, 0, "expression is not 4-byte aligned");
    // Computed in 64 bits so that huge counts cannot wrap to a small size. Spare bytes behind the
    // codes are accepted.
    const u64 needed = ExpressionSize(expression->mNumOps, expression->mNumOperands);
    if (needed > size)
        return SetDataFault(fault, 0, "expression of %u operations and %u operands needs %llu bytes, has %u",
                      expression->mNumOps, expression->mNumOperands, static_cast<unsigned long long>(needed), size);
    const u8* codes = expression->GetCodes();
    // Turns a code's index into an offset for the fault: with three operand words the codes begin
    // at 8 + 12 = 20.
    const u32 codesAt = u32(sizeof(ExpressionHead) + 4 * u64(expression->mNumOperands));
    u32 depth = 0;
    u32 operands = 0;
    for (u32 i = 0; i < expression->mNumOps; ++i) {
        const OpShape shape = ShapeOf(codes[i]);
        // Also keeps the unsigned subtraction below from wrapping under zero.
        if (depth < shape.mTakes)
            return SetDataFault(fault, codesAt + i, "operation %u (code %u) takes %u values, the stack holds %u", i, codes[i],
                          shape.mTakes, depth);
        if (operands + shape.mOperands > expression->mNumOperands)
            return SetDataFault(fault, codesAt + i, "operation %u (code %u) reads past the %u operand words", i, codes[i],
                          expression->mNumOperands);
        operands += shape.mOperands;
        // Push, push, add takes the depth through 1, 2 and 2 - 2 + 1 = 1.
        depth = depth - shape.mTakes + shape.mLeaves;
        // Tested after the update, so exactly 128 values pass and the 129th is refused.
        if (depth > kExprStackSize)
            return SetDataFault(fault, codesAt + i, "operation %u pushes past the %u-value stack", i, kExprStackSize);
    }
    // More than one value left is accepted, since the evaluator returns the top one.
    if (depth == 0) return SetDataFault(fault, codesAt, "expression leaves no value");
    return true;
}

} // namespace EventSys::Data
