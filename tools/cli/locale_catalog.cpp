/*
 * Picks the message catalogue by locale: "ja" gets the default-constructed one, any other language
 * one parsed from the embedded English file.
 */
#include "cli/locale_catalog.h"

namespace tessaly::cli {

mdlGlobal::MessageCatalog LocaleCatalog(const mdlGlobal::EnvironmentLookup& environment) {
  if (mdlGlobal::LocaleLanguage(environment) == "ja") return mdlGlobal::MessageCatalog();
  return mdlGlobal::MessageCatalog(mdlGlobal::MessageFile::FromBytes(EnglishMessageFile()));
}

}  // namespace tessaly::cli
