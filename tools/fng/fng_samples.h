// Sample package descriptions: a library ("Lib", one image of GUID 7 with a
// response and a self-chaining "Init") and a package that uses every tag kind
// once at least, with an instance of the library's image. Shared by the
// reader's tests and the fuzz seeds.
#pragma once

namespace kltools {

extern const char* const kFngSampleLibrary;
extern const char* const kFngSampleEveryTag;

} // namespace kltools
