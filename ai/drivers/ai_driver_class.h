// The driver class and driving style a car's attributes name, as the human
// driver and its assists both read them.
#pragma once

constexpr int kDriverClassHuman = 0;
constexpr int kDriverStyleDrag = 1;
