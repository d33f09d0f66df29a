/*
 * Recognises a batch by lowering a copy of the name's last four characters.
 */
#include "platform/process.h"

#include <algorithm>
#include <cctype>

namespace tessaly::platform {

bool IsBatchFile(std::string_view name) {
  // For a shorter name, size() - 4 would wrap and substr would throw.
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".bat";
}

}  // namespace tessaly::platform
