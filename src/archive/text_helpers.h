// Text helpers shared by loading, export and the build files. Lengths and positions are counted
// in bytes of a multi-byte code page, as the engine's tools count them: a double-byte character
// of code page 932 counts 2, a half-width katakana 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace tessaly::mdlGlobal {

// The text after the last path separator (on Windows, after the drive of "C:hero.sff" too); empty
// for a path that ends with one, and the whole text for a path that holds none.
std::string FileNameOf(std::string_view path);

// The folder part of a path: the path without FileNameOf(path), its trailing separator kept.
std::string FolderOf(std::string_view path);

// text with its ASCII letters upper-cased, for names compared as Windows compares them.
std::string UpperAscii(std::string_view text);

// Number of bytes of text in the code page.
int ByteLength(std::string_view text, const platform::CodePage& page);

// Bytes start to start + length - 1 (1-based) of text in the code page, turned back into text.
// A range that reaches past the end is cut there; a half double-byte character becomes "?".
std::string ByteMid(std::string_view text, int start, int length, const platform::CodePage& page);

// text left-padded with "0" until its ByteLength is width; a longer text comes back unchanged.
std::string ZeroPad(std::string_view text, int width, const platform::CodePage& page);

// value as "0x" and upper-case hexadecimal digits (0x1F400), as messages give file offsets.
std::string Hex(std::int64_t value);

}  // namespace tessaly::mdlGlobal
