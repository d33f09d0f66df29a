/*
 * Classifies one batch line and, for a program line, splits it into program, input and output.
 * ParseBatchLine strips the "@", settles blank lines and remarks, then expands percent signs and
 * matches the built-in commands. What is left goes to ParseRun, which reads the tokens from
 * Tokenize in pairs. A refusal comes back as a BatchLine of kind Error with the reason as its
 * text, so the caller handles it like any other kind of line.
 */
#include "cmd/batch_line.h"

#include <optional>
#include <variant>
#include <vector>

namespace tessaly::cmd {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

char Lower(char c) {
  // Changes ASCII letters only, whatever the locale, so the bytes of other UTF-8 characters stay
  // as they are.
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string_view TrimStart(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimStart(s);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The command word at the start of s: up to the first blank.
std::string_view FirstWord(std::string_view s) {
  std::size_t end = 0;
  while (end < s.size() && !IsBlank(s[end])) ++end;
  return s.substr(0, end);
}

BatchLine Refused(std::string reason) {
  BatchLine line;
  line.kind = LineKind::Error;
  line.text = std::move(reason);
  return line;
}

// "%%" becomes "%"; nothing else with a "%" is part of the dialect.
std::optional<std::string> ExpandPercent(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
    } else if (i + 1 < s.size() && s[i + 1] == '%') {
      out += '%';
      // Skips the second sign of the pair, so "%%%" is one "%" followed by a lone one, which
      // refuses the line.
      ++i;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

enum class TokenKind { Word, In, Out };
struct Token {
  TokenKind kind;
  std::string text;
};

// Splits a program line into words and redirections; a refusal comes back as its reason.
std::variant<std::vector<Token>, std::string> Tokenize(std::string_view s) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (true) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i == s.size()) return tokens;
    char c = s[i];
    if (c == '<') {
      tokens.push_back({TokenKind::In, {}});
      ++i;
      continue;
    }
    if (c == '>') {
      if (i + 1 < s.size() && s[i + 1] == '>') return std::string("\">>\" is not supported");
      tokens.push_back({TokenKind::Out, {}});
      ++i;
      continue;
    }
    std::string word;
    bool quoted = false;
    for (; i < s.size(); ++i) {
      c = s[i];
      if (c == '"') {
        // A quote only toggles the state and is not kept, so it may open in mid-word: a"b c"d is
        // the single word ab cd, and "" is a word with empty text.
        quoted = !quoted;
        continue;
      }
      if (!quoted) {
        // The index stays on the delimiter, which the outer loop then skips or turns into a
        // redirection, so prog<in needs no blanks.
        if (IsBlank(c) || c == '<' || c == '>') break;
        if (c == '&' || c == '|' || c == '^') {
          return std::string("the operator \"") + c + "\" is not supported";
        }
      }
      word += c;
    }
    if (quoted) return std::string("a quote is not closed");
    tokens.push_back({TokenKind::Word, std::move(word)});
  }
}

BatchLine ParseRun(std::string_view s) {
  auto tokenized = Tokenize(s);
  if (auto* reason = std::get_if<std::string>(&tokenized)) return Refused(*reason);
  const auto& tokens = std::get<std::vector<Token>>(tokenized);
  BatchLine line;
  line.kind = LineKind::Run;
  // ParseBatchLine passes on no blank line, so there is a first token; it may still be a
  // redirection or the empty word of "".
  if (tokens.front().kind != TokenKind::Word || tokens.front().text.empty()) {
    return Refused("no program named");
  }
  line.program = tokens.front().text;
  bool has_input = false;
  bool has_output = false;
  // After the program the tokens must come in pairs of sign and file: a < b > c has its signs at 1
  // and 3.
  for (std::size_t i = 1; i < tokens.size(); i += 2) {
    const Token& token = tokens[i];
    if (token.kind == TokenKind::Word) {
      return Refused("unexpected \"" + token.text + "\" (arguments are not supported)");
    }
    bool input = token.kind == TokenKind::In;
    const char* symbol = input ? "<" : ">";
    if (i + 1 == tokens.size() || tokens[i + 1].kind != TokenKind::Word ||
        tokens[i + 1].text.empty()) {
      return Refused(std::string("no file after \"") + symbol + "\"");
    }
    if (input ? has_input : has_output) return Refused(std::string("\"") + symbol + "\" twice");
    (input ? has_input : has_output) = true;
    (input ? line.input : line.output) = tokens[i + 1].text;
  }
  return line;
}

}  // namespace

BatchLine ParseBatchLine(std::string_view raw) {
  std::string_view rest = TrimStart(raw);
  bool quiet = false;
  if (!rest.empty() && rest.front() == '@') {
    quiet = true;
    rest = TrimStart(rest.substr(1));
  }
  BatchLine line;
  std::string_view word = FirstWord(rest);
  if (Trim(rest).empty()) {
    line.kind = LineKind::Blank;
  } else if (EqualsNoCase(word, "rem")) {
    // Tested before percent signs are expanded, so a remark may hold a lone "%".
    line.kind = LineKind::Remark;
  } else if (std::optional<std::string> expanded = ExpandPercent(rest); !expanded) {
    line = Refused("a single \"%\" (a variable) is not supported; write \"%%\" for \"%\"");
  } else {
    std::string_view text = *expanded;
    word = FirstWord(text);
    std::string_view after = text.substr(word.size());
    if (EqualsNoCase(word, "echo")) {
      std::string_view argument = Trim(after);
      if (argument.empty()) {
        line.kind = LineKind::EchoState;
      } else if (EqualsNoCase(argument, "off")) {
        line.kind = LineKind::EchoOff;
      } else if (EqualsNoCase(argument, "on")) {
        line.kind = LineKind::EchoOn;
      } else {
        line.kind = LineKind::Echo;
        // The argument is not empty, so there is at least the blank that ended the command word
        // and substr(1) is in range. Further blanks are kept: two blanks before hi print one blank
        // and hi.
        line.text = std::string(after.substr(1));  // one blank separates the command
      }
    } else if (EqualsNoCase(word, "cls") && Trim(after).empty()) {
      line.kind = LineKind::Cls;
    } else if (EqualsNoCase(word, "pause") && Trim(after).empty()) {
      line.kind = LineKind::Pause;
    } else {
      // Also reached by cls or pause with more text behind it, which then counts as a program's
      // name; "pause x" is refused there for its argument.
      line = ParseRun(text);
    }
  }
  // Set last, because Refused and ParseRun return fresh lines in which quiet is false.
  line.quiet = quiet;
  return line;
}

}  // namespace tessaly::cmd
