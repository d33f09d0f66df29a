/*
 * Turns text and typed records into JSON or TSV for scripts to read. Text passes through ValidUtf8
 * before it is escaped, so the escaping loops can work byte by byte: the bytes they look for are
 * ASCII and never occur inside a longer sequence. Records go through Written, which picks the JSON
 * or TSV form of each value, and the array functions join items already written as JSON. The
 * functions share no state and can be called in any order.
 */
#include "cli/script_text.h"

#include <cstdint>
#include <cstdio>

namespace tessaly::cli {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The range test comes first, so a sequence cut off by the end of the text fails instead of being
// read past it.
bool Continuation(std::string_view text, std::size_t at) {
  return at < text.size() && (static_cast<std::uint8_t>(text[at]) & 0xC0) == 0x80;
}

// The length of the well-formed sequence that starts at at, or 0.
std::size_t SequenceAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<std::uint8_t>(text[at]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t value = 0;
  std::uint32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1Fu, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0Fu, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07u, least = 0x10000;
  } else {
    // A continuation byte without a lead, or a byte from 0xF8 up, starts no sequence.
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (!Continuation(text, at + i)) return 0;
    // Each further byte adds six bits: C3 A9 starts with 3 and ends as 0xE9.
    value = (value << 6) | (static_cast<std::uint8_t>(text[at + i]) & 0x3Fu);
  }
  // least catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = SequenceAt(text, at);
    if (length == 0) {
      valid += kReplacement;
      // Only one byte is skipped, so the next can begin a sequence of its own: E2 followed by the
      // letter A gives U+FFFD and then A.
      ++at;
    } else {
      valid += text.substr(at, length);
      at += length;
    }
  }
  return valid;
}

std::string JsonString(std::string_view text) {
  std::string quoted = "\"";
  for (char ch : ValidUtf8(text)) {
    // Unsigned, so that bytes from 0x80 up do not compare as negative and fall into the control
    // characters.
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      quoted += '\\';
      quoted += ch;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", byte);
      quoted += escape;
    } else {
      quoted += ch;
    }
  }
  return quoted + '"';
}

std::string TsvField(std::string_view text) {
  std::string escaped;
  for (char ch : ValidUtf8(text)) {
    switch (ch) {
      case '\t':
        escaped += "\\t";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\\':
        escaped += "\\\\";
        break;
      default:
        escaped += ch;
    }
  }
  return escaped;
}

}  // namespace tessaly::cli

namespace tessaly::cli {
namespace {

std::string Written(const ScriptValue& value, bool json) {
  if (std::holds_alternative<std::nullptr_t>(value)) return json ? "null" : "";
  if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
  if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "true" : "false";
  const std::string& text = std::get<std::string>(value);
  return json ? JsonString(text) : TsvField(text);
}

}  // namespace

std::string JsonObject(const ScriptRecord& record) {
  std::string object = "{";
  for (const ScriptField& field : record) {
    // Only the opening brace is there before the first field, so no comma goes in front of it.
    if (object.size() > 1) object += ", ";
    object += JsonString(field.key) + ": " + Written(field.value, true);
  }
  return object + "}";
}

std::string JsonArray(const std::vector<std::string>& items) {
  std::string array = "[";
  for (const std::string& item : items) array += (array.size() == 1 ? "" : ", ") + item;
  return array + "]";
}

std::string JsonStrings(const std::vector<std::string>& texts) {
  std::vector<std::string> items;
  for (const std::string& text : texts) items.push_back(JsonString(text));
  return JsonArray(items);
}

std::string JsonNamedReasons(const std::vector<std::pair<std::string, std::string>>& named) {
  std::vector<std::string> items;
  for (const auto& [name, reason] : named) {
    items.push_back(JsonObject({{"name", name}, {"reason", reason}}));
  }
  return JsonArray(items);
}

std::string TsvKeys(const ScriptRecord& record) {
  std::string line;
  for (const ScriptField& field : record) {
    // Compares addresses, not contents, so a repeated key still gets its tab. TsvValues walks the
    // record in the same order, which keeps values under their keys.
    if (&field != &record.front()) line += '\t';
    line += TsvField(field.key);
  }
  return line;
}

std::string TsvValues(const ScriptRecord& record) {
  std::string line;
  for (const ScriptField& field : record) {
    if (&field != &record.front()) line += '\t';
    line += Written(field.value, false);
  }
  return line;
}

}  // namespace tessaly::cli
