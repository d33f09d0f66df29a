/*
 * Turns the text of a parameter file into a list of sprite entries plus messages that name lines.
 * One cursor hands out lines in order and counts them; the parser on top of it reads the four
 * header lines, then entry after entry until an empty line or the end of the text. Two kinds of
 * error run through it: a broken layout makes a step return false or nothing, which stops the
 * reading, while a number out of range only adds a message and the reading goes on. The result can
 * therefore hold entries and errors at once, so a caller must look at the errors first.
 */
#include "sprmaker/parameter_reader.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace tessaly::sprmaker {
namespace {

// Cursor over the text. A final LF leaves nothing behind it, so "a\n" is one line, whereas "a\n\n"
// is two, the second one empty.
class Lines {
 public:
  explicit Lines(std::string_view text) : rest_(text) {}

  bool AtEnd() const { return rest_.empty(); }
  int Number() const { return number_; }

  // The next line without its line end; call only when not AtEnd().
  std::string_view Next() {
    std::size_t end = rest_.find('\n');
    std::string_view line = rest_.substr(0, end);
    // Without an LF the rest is the last line and must be dropped whole: npos + 1 wraps to 0,
    // which would remove nothing and never reach the end.
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number_;
    return line;
  }

 private:
  std::string_view rest_;
  int number_ = 0;
};

std::string At(int line) {
  return "line " + std::to_string(line) + ": ";
}

// A whole decimal number with an optional sign, nothing else on the line.
std::optional<std::int64_t> ParseWhole(std::string_view text) {
  // from_chars takes a leading minus but no plus, so the plus is removed here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "12a" is caught by end, and a value
  // beyond 64 bits by error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Serves for one reading: Read() uses up the lines and moves the result out.
class Reader {
 public:
  explicit Reader(std::string_view text) : lines_(text) {
    // An entry takes five lines at least: room for all of them at once, rather than a growth that
    // holds the old entries and the new ones together.
    result_.file.sprites.reserve(
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) / 5 + 1);
  }

  ParameterRead Read() {
    if (!ReadHeader()) return std::move(result_);
    while (true) {
      if (lines_.AtEnd()) break;  // the closing empty line may be missing
      std::string_view line = lines_.Next();
      if (line.empty()) {
        ReadTrailer();
        break;
      }
      bool own_palette = false;
      if (line == "#") {
        if (!ReadOptions()) break;
        own_palette = true;
        if (lines_.AtEnd()) {
          Malformed(lines_.Number(), "the file ends after an option block");
          break;
        }
        line = lines_.Next();
        // An empty line closes the list only where an entry could start; after an option block it
        // is an error.
        if (line.empty() || line == "#") {
          Malformed(lines_.Number(), "a PCX file name is expected after the option block");
          break;
        }
      }
      if (!ReadEntry(line, own_palette)) break;
    }
    // With an error already reported, an empty list is its consequence and gets no message of its
    // own.
    if (result_.errors.empty() && result_.file.sprites.empty()) {
      Malformed(lines_.Number(), "no sprite is listed");
    }
    return std::move(result_);
  }

 private:
  void Malformed(int line, const std::string& what) { result_.errors.push_back(At(line) + what); }

  // The next line as a whole number, or nothing after reporting why.
  std::optional<std::int64_t> Whole(const char* what) {
    if (lines_.AtEnd()) {
      // The count stands at the last line read, so the missing line is the one after it.
      Malformed(lines_.Number() + 1,
                std::string("the file ends where the ") + what + " is expected");
      return std::nullopt;
    }
    std::string_view text = lines_.Next();
    std::optional<std::int64_t> value = ParseWhole(text);
    if (!value) {
      Malformed(lines_.Number(), std::string("the ") + what + " \"" + std::string(text) +
                                     "\" is not a whole number");
    }
    return value;
  }

  // A number for a 16-bit field; out of range is reported without ending the reading.
  template <typename Field>
  std::optional<Field> Field16(const char* what, std::int64_t low, std::int64_t high, bool& ok) {
    std::optional<std::int64_t> value = Whole(what);
    if (!value) return std::nullopt;
    if (*value < low || *value > high) {
      result_.errors.push_back(At(lines_.Number()) + "the " + what + " " + std::to_string(*value) +
                               " does not fit " + std::to_string(low) + " to " +
                               std::to_string(high));
      ok = false;
      // The zero only lets the caller read on; ok being false keeps it out of the result.
      return Field{};
    }
    return static_cast<Field>(*value);
  }

  bool ReadHeader() {
    if (lines_.AtEnd() || lines_.Next() != "#") {
      Malformed(1, "the file must begin with a line \"#\"");
      return false;
    }
    // Only the presence of a number is tested, so an option of 0 passes.
    if (!Whole("first option") || !Whole("second option")) return false;
    if (lines_.AtEnd()) {
      Malformed(lines_.Number() + 1, "the name of the SFF file is missing");
      return false;
    }
    result_.file.sff_name = std::string(lines_.Next());
    if (result_.file.sff_name.empty()) {
      Malformed(lines_.Number(), "the name of the SFF file is empty");
      return false;
    }
    return true;
  }

  // The option block after its "#": "1" and "1", the sprite's own palette. Other numbers are
  // reported without ending the reading.
  bool ReadOptions() {
    const int line = lines_.Number() + 1;
    std::optional<std::int64_t> first = Whole("option");
    if (!first) return false;
    std::optional<std::int64_t> second = Whole("option");
    if (!second) return false;
    if (*first != 1 || *second != 1) {
      result_.errors.push_back(At(line) + "the option block " + std::to_string(*first) + " " +
                               std::to_string(*second) +
                               " is not known; the only one is 1 1, the sprite's own palette");
    }
    return true;
  }

  bool ReadEntry(std::string_view pcx, bool own_palette) {
    SpriteEntry entry;
    entry.line = lines_.Number();
    entry.pcx = pcx;
    entry.own_palette = own_palette;
    bool ok = true;
    auto group = Field16<std::uint16_t>("group", 0, 65535, ok);
    if (!group) return false;
    auto item = Field16<std::uint16_t>("item", 0, 65535, ok);
    if (!item) return false;
    auto x = Field16<std::int16_t>("axis X", -32768, 32767, ok);
    if (!x) return false;
    auto y = Field16<std::int16_t>("axis Y", -32768, 32767, ok);
    if (!y) return false;
    entry.group = *group;
    entry.item = *item;
    entry.axis_x = *x;
    entry.axis_y = *y;
    // An entry with a value out of range is left out, but true is still returned so that later
    // entries are checked too.
    if (ok) result_.file.sprites.push_back(std::move(entry));
    return true;
  }

  // Further empty lines are accepted; the first line with text is reported and ends the check.
  void ReadTrailer() {
    while (!lines_.AtEnd()) {
      if (!lines_.Next().empty()) {
        Malformed(lines_.Number(), "text after the empty line that ends the list");
        return;
      }
    }
  }

  Lines lines_;
  ParameterRead result_;
};

}  // namespace

ParameterRead ReadParameterFile(std::string_view text) {
  return Reader(text).Read();
}

}  // namespace tessaly::sprmaker
