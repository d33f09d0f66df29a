// The message file and its catalogue on arbitrary bytes: the file is parsed and every text and
// font setting is read from it; the same bytes parsed as a character's definition file, whose
// comments may start anywhere in a line, give its archive and palette keys.
#include <cstdint>
#include <string_view>

#include "archive/message_file.h"
#include "mainwin/message_catalog.h"

using namespace tessaly::mdlGlobal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const MessageFile file =
      MessageFile::FromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  const MessageCatalog catalog(file);
  const MessageFile definition = MessageFile::FromBytes(
      std::string_view(reinterpret_cast<const char*>(data), size), MessageFile::Comments::Anywhere);
  for (const char* key : {"sprite", "pal1", "pal12"}) definition.GetIniString("Files", key, "");
  return 0;
}
