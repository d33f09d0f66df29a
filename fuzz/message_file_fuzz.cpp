// The message file and its catalogue on arbitrary bytes: the file is parsed and every text and
// font setting is read from it.
#include <cstdint>
#include <string_view>

#include "mainwin/message_catalog.h"
#include "mainwin/message_file.h"

using namespace tessaly::mdlGlobal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const MessageFile file =
      MessageFile::FromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  const MessageCatalog catalog(file);
  return 0;
}
