/*
 * Carries the identification and version of the opened archive to the archive maker as text, and
 * reads that text back. BuildEnvironment writes the 16 bytes as hex digits, and ReadSffHeaderStart
 * takes 32 such digits back into the same byte order.
 */
#include "build/build_environment.h"

#include <algorithm>

#include "archive/sff_identification.h"

namespace tessaly::mdlMain {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::vector<std::string> BuildEnvironment(const SffArchive& archive) {
  // The copy below reads 16 bytes from the buffer, so a shorter one, such as that of no open file,
  // gives no entry.
  if (archive.SffBuffer.size() < kSffHeaderStartSize) return {};
  std::string entry = std::string(kSffHeaderVariable) + "=";
  // What is built is always a version-1 file: a version-2 archive hands its identification on,
  // with version 1.01.
  SffHeaderStart start{};
  std::copy_n(archive.SffBuffer.begin(), kSffHeaderStartSize, start.begin());
  if (archive.Version != 1) {
    std::copy(kSffVersion101.begin(), kSffVersion101.end(), start.begin() + kSffIdentificationSize);
  }
  for (const std::uint8_t byte : start) {
    // High half first: the byte 0x2A gives "2", then "A".
    entry += kHexDigits[byte >> 4];
    entry += kHexDigits[byte & 0x0F];
  }
  return {entry};
}

std::optional<SffHeaderStart> ReadSffHeaderStart(std::string_view value) {
  if (value.size() != 2 * kSffHeaderStartSize) return std::nullopt;
  SffHeaderStart start{};
  for (std::size_t k = 0; k < kSffHeaderStartSize; ++k) {
    const int high = HexValue(value[2 * k]);
    const int low = HexValue(value[2 * k + 1]);
    // HexValue gives -1 for a character that is no hex digit, so one bad digit refuses the whole
    // value.
    if (high < 0 || low < 0) return std::nullopt;
    start[k] = static_cast<std::uint8_t>(high * 16 + low);
  }
  if (start[15] != 1) return std::nullopt;
  return start;
}

}  // namespace tessaly::mdlMain
