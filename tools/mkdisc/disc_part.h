// Each subsystem's contribution to the sample disc registers itself here;
// mkdisc runs them in registration order (order of the source list).
#pragma once
#include <filesystem>

namespace kltools {

// Writes the part's files under `root`; returns false after printing what failed.
typedef bool (*DiscPartBuilder)(const std::filesystem::path& root);

struct DiscPart {
    DiscPart(const char* name, DiscPartBuilder build);
    const char* mName;
    DiscPartBuilder mBuild;
    DiscPart* mNext;
};

DiscPart* FirstDiscPart();

// What a test disc changes from the sample disc, from mkdisc's options.
struct DiscVariant {
    bool mSkipFEStartOnSpur = false; // --skip-fe-start-on-spur: the development start parked on the spur
};
const DiscVariant& TheDiscVariant();

} // namespace kltools

// KL_DISC_PART(name, function): registers a builder; use once per file at namespace scope.
#define KL_DISC_PART(name, fn) static ::kltools::DiscPart sDiscPart_##fn(name, fn)
