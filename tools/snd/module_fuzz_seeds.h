// Seeds of the module bank and Csis system block fuzz targets, under root.
#pragma once
#include <string>

namespace kltools {
bool WriteModuleFuzzSeeds(const std::string& root);
}
