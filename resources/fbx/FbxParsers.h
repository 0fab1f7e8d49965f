#pragma once
// The two front ends of fbx::Document. Internal to the FBX reader.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orv::fbx {

class Document;

/// The 23 bytes that open a binary file: "Kaydara FBX Binary  ", 0x00, 0x1A, 0x00. The u32
/// version follows at offset 23 and the first node record at 27.
inline constexpr std::string_view kBinaryMagic{"Kaydara FBX Binary  \0\x1A\0", 23};
inline constexpr size_t kBinaryHeaderSize = 27;

/// Fills `document` from a binary file whose magic has been checked.
bool ParseBinary(Document& document, std::span<const uint8_t> data, std::string& error);
/// Fills `document` from an ASCII file.
bool ParseAscii(Document& document, std::string_view text, std::string& error);

}  // namespace orv::fbx
