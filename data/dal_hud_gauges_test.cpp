#include "data/dal_hud_test_source.h"
