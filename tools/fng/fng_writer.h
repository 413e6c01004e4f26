// Writes front-end package files from a small text description, over the
// engine's own format definitions (fe/engine/core/fng_format.h). Screens and
// test packages are authored this way. The description, one item a line
// ("#" starts a comment outside quotes):
//
//   package "Name" "File.fng" [version N]   the header (version 0x20000 by default)
//   types auto | types KIND=BYTES ...       type sizes: every kind of the type library, or as listed
//   library "Name"                          a library the package uses
//   libref REFID KEY GUID                   KEY a number or a library name (its hash)
//   resource ID "name" TYPE WORD            a resource request and its name
//   buttons N                               the button-map size
//   object KIND [NAME | #HASH]              a new object ("Ot", then "On" or "Oh"); KIND a type-library
//                                           kind name ("Image", "Code List") or a number
//   field NAME VALUES...                    a data-block field by its type-library name; the block
//                                           starts at the kind's defaults and is written as "SA"
//   responses | script ["Name"]             the object's response list, or a new script ("Sn")
//   track FIELD INTERP LENGTH [ACTION]      "FI" and "To" for a type-library field of the object's kind
//   package-responses | targets             "PkgR", "Targ"
//   raw CHNK VALUES...                      any top-level chunk (id by its four characters)
//   XX VALUES...                            a tag of the current tag list, by its two characters
//
// Values: integers (decimal, 0x hex, negative), floats (with a '.' or an 'f'),
// u8:N and u16:N, "text" (8-bit, terminated), L"text" (16-bit, terminated)
// and hash:"Name" (FEHashUpper of the name).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FETypeLib;

namespace kltools {

// printf into a string of whatever length the text takes: the package
// descriptions are built from formatted lines.
std::string FngFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The package file, or false with error naming the line and the fault.
bool WriteFngFromText(std::string_view description, const FETypeLib& types, std::vector<uint8_t>& out,
                      std::string& error);

// The payload of a resident package chunk: the file itself (plain, chunk id
// 0x00030203), or the package's name hash and the file as a compressed block
// (0x00030210; the name hash taken from the file's header).
std::vector<uint8_t> FngPlainChunkPayload(const std::vector<uint8_t>& fng);
std::vector<uint8_t> FngCompressedChunkPayload(const std::vector<uint8_t>& fng);

} // namespace kltools
