// The package writer's faults: each names its line and what is wrong, so an
// author can mend a description without reading the writer.
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_recording_host.h"
#include "tools/fng/fng_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using FngWriterTest = FEEngineTest<FERecordingHost>;

// Gives the writer one broken description per row and checks that it refuses each with exactly the
// expected message. The kinds and fields come from the fixture engine's type library, the same one
// the writer measures values against. The comparison covers the whole message, so a change to the
// writer's wording or line counting must be carried into the rows.
TEST_F(FngWriterTest, BadDescriptionsNameTheirLineAndFault) {
    const std::string head = "package \"P\" \"P.fng\"\ntypes auto\n";
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"types auto\n", "line 1: no package line"},
        {head + "object Nothing\n", "line 3: unknown kind Nothing"},
        {head + "object Image\n  field Position 1.0\n", "line 4: field Position takes 12 bytes"},
        {head + "object Image\n  field Bogus 1\n", "line 4: kind Image has no field Bogus"},
        {head + "object 77\n  field Position 1.0 2.0 3.0\n", "line 4: field outside an object of a type-library kind"},
        {head + "  Oh 1\n", "line 3: tag Oh outside a tag list"},
        {head + "object Image\n  On \"open\n", "line 4: unterminated text"},
        {head + "object Image\n  Oh 1x\n", "line 4: bad value '1x'"},
        {head + "frob\n", "line 3: unknown item 'frob'"},
        {head + "script\n", "line 3: script outside an object"},
        {head + "types Nothing=4\n", "line 3: unknown kind Nothing"},
    };
    for (const auto& c : cases) {
        // Fresh for each row, so a message left by one row cannot satisfy the next.
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(kltools::WriteFngFromText(c.text, mEngine->mTypeLib, bytes, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

} // namespace
