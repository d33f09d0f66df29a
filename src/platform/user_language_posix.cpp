#include "platform/user_language.h"

namespace tessaly::platform {

// A POSIX system keeps the user's language in the locale's variables alone.
std::string UserInterfaceLanguage() {
  return "";
}

}  // namespace tessaly::platform
