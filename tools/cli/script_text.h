// Values as scripts read them: JSON strings and TSV fields, always valid UTF-8.
//
// File names come from the disk as bytes and need not be UTF-8; a parser would refuse such a
// document, so every byte that does not begin a well-formed UTF-8 sequence is written as U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tessaly::cli {

// text with each byte that is not part of a well-formed UTF-8 sequence replaced by U+FFFD
// (overlong forms, surrogates and values above U+10FFFF are not well formed).
std::string ValidUtf8(std::string_view text);

// A JSON string literal of text: quotes, backslashes and control characters escaped.
std::string JsonString(std::string_view text);

// A TSV field: a tab, line break or backslash (a file name may hold one) written as \t, \n, \r
// or \\, so that each value stays one field of one line.
std::string TsvField(std::string_view text);

// A typed record: one value per named field, null where a field has none.
using ScriptValue = std::variant<std::nullptr_t, std::int64_t, bool, std::string>;
struct ScriptField {
  std::string_view key;
  ScriptValue value;
};
using ScriptRecord = std::vector<ScriptField>;

// The record as one JSON object on one line.
std::string JsonObject(const ScriptRecord& record);

// items, each written as JSON already, as one JSON array on one line.
std::string JsonArray(const std::vector<std::string>& items);

// texts as one JSON array of strings.
std::string JsonStrings(const std::vector<std::string>& texts);

// Each (name, reason) as {"name": ..., "reason": ...}, as one JSON array.
std::string JsonNamedReasons(const std::vector<std::pair<std::string, std::string>>& named);

// The record's keys, or its values, as one TSV line without its line end; null is an empty
// field, true and false are written as such.
std::string TsvKeys(const ScriptRecord& record);
std::string TsvValues(const ScriptRecord& record);

}  // namespace tessaly::cli
