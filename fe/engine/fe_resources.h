// The handles the game gives a package's resource requests: a movie request
// (type 4) gets its name in a block of its own, which the movie objects read
// as the movie to play; every other request gets the key of its bare name, so
// "Textures\\Fe\\logo.tga" and "LOGO" ask for the same thing.
#pragma once
#include "fe/engine/core/fe_package.h"

#include <string>

namespace FEResources {

constexpr u32 kMovieRequest = 4;
constexpr int kMovieNameBlock = 256; // bytes, the terminator included

// The characters after the last '\\' or '/', up to the last '.', upper-cased.
std::string BaseName(const char* path);
// Fills Handle and clears UserParam of each request; a null name counts as "".
void Load(u32 count, FEResourceRequest* requests);
// Frees the movie requests' blocks (their handles become 0).
void Unload(u32 count, FEResourceRequest* requests);

} // namespace FEResources
