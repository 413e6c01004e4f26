// The announcer's lines over a race world of the test's own: the catalogue
// and its records, the introduction and start lines, the in-race comments,
// the post-race lines and the race-day greeting.
#include "speech/announcer/announcer.h"
#include "speech/announcer/speech_world_test_support.h"

#include <gtest/gtest.h>

namespace {
} // namespace
