// Values for scripts: the UTF-8 repair that keeps every document parseable.
#include "cli/script_text.h"

#include <gtest/gtest.h>

namespace tessaly::cli {
namespace {

constexpr const char* kBad = "\xEF\xBF\xBD";  // U+FFFD

TEST(ScriptText, EachByteOutsideAWellFormedSequenceBecomesOneReplacement) {
  struct Case {
    std::string given;
    std::string valid;
  };
  const std::string bad = kBad;
  const Case cases[] = {
      {"plain \xE6\x97\xA5\xE6\x9C\xAC", "plain \xE6\x97\xA5\xE6\x9C\xAC"},  // two CJK characters
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                              // four bytes, U+1F600
      {"a\x80z", "a" + bad + "z"},                                           // a lone continuation
      {"\xE3\x81", bad + bad},                                               // cut at the end
      {"\xE3\x81z", bad + bad + "z"},                                        // cut before a letter
      {"\xC0\xAF", bad + bad},                      // an overlong "/" stays no slash
      {"\xED\xA0\x80", bad + bad + bad},            // a surrogate
      {"\xF4\x90\x80\x80", bad + bad + bad + bad},  // above U+10FFFF
      {"\xFF\xFE", bad + bad},
  };
  for (const Case& c : cases) EXPECT_EQ(ValidUtf8(c.given), c.valid) << c.given;
}

TEST(ScriptText, JsonAndTsvEscapeWhatWouldBreakTheirForm) {
  EXPECT_EQ(JsonString("a\"b\\c\td\x01\xFF"),
            "\"a\\\"b\\\\c\\u0009d\\u0001" + std::string(kBad) + "\"");
  EXPECT_EQ(TsvField("a\tb\nc\rd\\e\xFF"), "a\\tb\\nc\\rd\\\\e" + std::string(kBad));
  const ScriptRecord record = {
      {"n", std::int64_t{-3}}, {"none", nullptr}, {"yes", true}, {"name", std::string("x\ty")}};
  EXPECT_EQ(JsonObject(record),
            "{\"n\": -3, \"none\": null, \"yes\": true, \"name\": \"x\\u0009y\"}");
  EXPECT_EQ(TsvKeys(record), "n\tnone\tyes\tname");
  EXPECT_EQ(TsvValues(record), "-3\t\ttrue\tx\\ty");
}

}  // namespace
}  // namespace tessaly::cli
