#include "archive/animation_file.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace tessaly::mdlMain {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
}

// Takes the keyword (in lower case) off the front of text, in any letter case.
bool TakeKeyword(std::string_view& text, std::string_view keyword) {
  if (text.size() < keyword.size()) return false;
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    if (Lower(text[i]) != keyword[i]) return false;
  }
  text.remove_prefix(keyword.size());
  return true;
}

// A whole number with an optional sign, limited to the 32-bit range; nothing unless text is that
// and nothing else.
std::optional<std::int32_t> WholeNumber(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t{1} << 32);
  }
  if (negative) value = -value;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// A field's number: an optional sign, digits, and a fraction after "." (which may be empty, as in
// "5."), truncated toward zero. Nothing unless the trimmed field is that.
std::optional<std::int32_t> IntegerField(std::string_view field) {
  field = Trimmed(field);
  const std::size_t point = field.find('.');
  if (point == std::string_view::npos) return WholeNumber(field);
  std::string_view fraction = field.substr(point + 1);
  if (!std::all_of(fraction.begin(), fraction.end(), IsDigit)) return std::nullopt;
  std::string_view whole = field.substr(0, point);
  if (whole == "-" || whole == "+" || whole.empty()) {
    if (fraction.empty()) return std::nullopt;
    return 0;
  }
  return WholeNumber(whole);
}

// A decimal number with an optional sign and fraction, as a scale or angle field holds.
std::optional<double> DecimalField(std::string_view field) {
  field = Trimmed(field);
  std::string_view digits = field;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  const std::size_t point = digits.find('.');
  const std::string_view whole = digits.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (!std::all_of(whole.begin(), whole.end(), IsDigit) ||
      !std::all_of(fraction.begin(), fraction.end(), IsDigit)) {
    return std::nullopt;
  }
  std::string text(field.front() == '-' ? "-" : "");
  text.append(whole.empty() ? "0" : whole);
  if (!fraction.empty()) text.append(".").append(fraction);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The line as a note quotes it: up to 40 bytes, anything but printable ASCII shown as "?".
std::string Excerpt(std::string_view line) {
  constexpr std::size_t kMost = 40;
  std::string text;
  for (char c : line.substr(0, kMost)) text += c >= 0x20 && c < 0x7F ? c : '?';
  if (line.size() > kMost) text += "...";
  return "\"" + text + "\"";
}

struct BoxRange {
  std::uint32_t first = 0, count = 0;
};

class Reader {
 public:
  explicit Reader(AnimationFile& out) : out_(out) {}

  // Reads one line without its end; false once a bound is reached and nothing more may be read.
  bool Line(std::string_view line, std::int32_t number);
  void End() { EndCount(); }

 private:
  enum class Place { BeforeActions, InAction, Passed };

  // Notes line, unless the notes are full: then it is only counted, its text never made.
  template <class MakeText>
  void Note(std::int32_t line, MakeText makeText);
  bool Stop(std::string_view what);
  bool Header(std::string_view line, std::int32_t number);
  bool Frame(std::string_view line, std::int32_t number);
  bool Clsn(std::string_view line, std::int32_t number);
  void Keyword(std::string_view line, std::int32_t number);
  void EndCount();

  AnimationFile& out_;
  Place place_ = Place::BeforeActions;
  std::unordered_map<std::int32_t, std::int32_t> firstLine_;  // action number: its line
  BoxRange default_[2];
  BoxRange next_[2];
  bool nextSet_[2] = {false, false};
  // The count line whose boxes are being read.
  bool counting_ = false;
  int countKind_ = 0;  // 0: Clsn1, 1: Clsn2
  bool countDefault_ = false;
  std::int32_t countExpected_ = 0;
  std::int32_t countLine_ = 0;
  BoxRange countRange_;
  std::size_t frames_ = 0;
};

template <class MakeText>
void Reader::Note(std::int32_t line, MakeText makeText) {
  if (out_.notes.size() < kMostAnimationNotes) {
    out_.notes.push_back({line, makeText()});
  } else {
    ++out_.notesBeyond;
  }
}

bool Reader::Stop(std::string_view what) {
  Note(out_.lines,
       [&] { return "more than " + std::string(what) + "; the rest of the file is not read"; });
  out_.readToEnd = false;
  return false;
}

void Reader::EndCount() {
  if (!counting_) return;
  counting_ = false;
  if (static_cast<std::int64_t>(countRange_.count) < countExpected_) {
    Note(countLine_, [&] {
      return "Clsn" + std::to_string(countKind_ + 1) + (countDefault_ ? "Default" : "") + ": " +
             std::to_string(countExpected_) + " is followed by " +
             std::to_string(countRange_.count) + " boxes";
    });
  }
  if (countDefault_) {
    default_[countKind_] = countRange_;
  } else {
    next_[countKind_] = countRange_;
    nextSet_[countKind_] = true;
  }
}

bool Reader::Line(std::string_view line, std::int32_t number) {
  if (const std::size_t comment = line.find(';'); comment != std::string_view::npos) {
    line = line.substr(0, comment);
  }
  line = Trimmed(line);
  if (line.empty()) return true;
  const char first = line.front();
  if (first == '[') return Header(line, number);
  if (place_ == Place::Passed) return true;
  if (place_ == Place::BeforeActions) {
    Note(number, [&] { return Excerpt(line) + " stands outside any action"; });
    return true;
  }
  const char lower = Lower(first);
  if (lower == 'c') return Clsn(line, number);
  EndCount();
  if (IsDigit(first) || first == '-' || first == '+' || first == '.' || first == ',') {
    return Frame(line, number);
  }
  Keyword(line, number);
  return true;
}

bool Reader::Header(std::string_view line, std::int32_t number) {
  EndCount();
  std::string_view rest = line.substr(1);
  SkipBlanks(rest);
  const bool begin = TakeKeyword(rest, "begin");
  SkipBlanks(rest);
  if (!begin || !TakeKeyword(rest, "action")) {
    place_ = Place::Passed;  // another section: its lines are not the animation's
    return true;
  }
  const std::size_t close = rest.find(']');
  const std::optional<std::int32_t> action =
      close == std::string_view::npos ? std::nullopt : WholeNumber(Trimmed(rest.substr(0, close)));
  if (!action) {
    Note(number,
         [&] { return Excerpt(line) + " names no action number; its lines are passed over"; });
    place_ = Place::Passed;
    return true;
  }
  if (const auto added = firstLine_.try_emplace(*action, number); !added.second) {
    const std::int32_t first = added.first->second;
    Note(number, [&] {
      return "action " + std::to_string(*action) + " is already defined at line " +
             std::to_string(first) + "; the first one counts";
    });
    place_ = Place::Passed;
    return true;
  }
  if (out_.actions.size() == kMostAnimationActions) {
    return Stop(std::to_string(kMostAnimationActions) + " actions");
  }
  AirAction& added = out_.actions.emplace_back();
  added.number = *action;
  added.line = number;
  place_ = Place::InAction;
  default_[0] = default_[1] = BoxRange{};
  nextSet_[0] = nextSet_[1] = false;
  return true;
}

std::optional<AirFlip> FlipOf(std::string_view text) {
  std::string lower;
  for (char c : text) lower += Lower(c);
  if (lower.empty()) return AirFlip::None;
  if (lower == "h") return AirFlip::H;
  if (lower == "v") return AirFlip::V;
  if (lower == "hv" || lower == "vh") return AirFlip::HV;
  return std::nullopt;
}

// The blend of an upper-case text; false when it names none.
bool TakeBlend(std::string_view text, AirFrame& frame) {
  if (text.empty()) return true;
  if (text == "A") {
    frame.blend = AirBlend::Add;
    return true;
  }
  if (text == "A1") {
    frame.blend = AirBlend::AddHalf;
    return true;
  }
  if (text == "S" || text == "SUB") {
    frame.blend = AirBlend::Subtract;
    return true;
  }
  if (!text.starts_with("AS")) return false;
  const std::size_t d = text.find('D');
  if (d == std::string_view::npos) return false;
  const std::optional<std::int32_t> source = WholeNumber(text.substr(2, d - 2));
  const std::optional<std::int32_t> dest = WholeNumber(text.substr(d + 1));
  if (!source || !dest || *source < 0 || *dest < 0 || text[2] == '-' || text[2] == '+' ||
      text[d + 1] == '-' || text[d + 1] == '+') {
    return false;
  }
  frame.blend = AirBlend::Alpha;
  frame.blendSource = static_cast<std::uint16_t>(std::min(*source, 256));
  frame.blendDest = static_cast<std::uint16_t>(std::min(*dest, 256));
  return true;
}

bool Reader::Frame(std::string_view line, std::int32_t number) {
  constexpr int kMostFields = 10;
  std::string_view fields[kMostFields];
  int count = 0;
  std::string_view rest = line;
  bool beyond = false;
  for (;;) {
    const std::size_t comma = rest.find(',');
    if (count == kMostFields) {
      beyond = true;
      break;
    }
    fields[count++] = Trimmed(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (count < 5) {
    Note(number, [&] { return Excerpt(line) + " has fewer than five fields"; });
    return true;
  }
  AirFrame frame;
  frame.line = number;
  std::int32_t* const whole[] = {&frame.group, &frame.item, &frame.x, &frame.y, &frame.time};
  for (int field = 0; field < 5; ++field) {
    if (fields[field].empty()) continue;
    const std::optional<std::int32_t> value = IntegerField(fields[field]);
    if (!value) {
      Note(number, [&] {
        return Excerpt(line) + ": field " + std::to_string(field + 1) + " is not a number";
      });
      return true;
    }
    *whole[field] = *value;
  }
  if (count > 5) {
    if (std::optional<AirFlip> known = FlipOf(fields[5])) {
      frame.flip = *known;
    } else {
      Note(number, [&] {
        return "flip " + Excerpt(fields[5]) + " is not H, V or HV; the frame is drawn unflipped";
      });
    }
  }
  if (count > 6) {
    for (char c : fields[6])
      frame.blendText += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    if (!TakeBlend(frame.blendText, frame)) {
      Note(number, [&] {
        return "blend " + Excerpt(frame.blendText) + " names no blend; the frame is drawn normally";
      });
    }
  }
  double* const decimal[] = {&frame.xscale, &frame.yscale, &frame.angle};
  for (int field = 7; field < count; ++field) {
    if (fields[field].empty()) continue;
    if (std::optional<double> read = DecimalField(fields[field])) {
      *decimal[field - 7] = *read;
    } else {
      Note(number,
           [&] { return Excerpt(fields[field]) + " is not a number; the default is used"; });
    }
  }
  if (beyond) Note(number, [&] { return "the fields after the tenth are passed over"; });
  if (frame.time < -1) {
    Note(number, [&] {
      return "time " + std::to_string(frame.time) + " holds the frame for ever, as -1 does";
    });
  }
  if (frames_ == kMostAnimationFrames) {
    return Stop(std::to_string(kMostAnimationFrames) + " frames");
  }
  ++frames_;
  for (int kind = 0; kind < 2; ++kind) {
    const BoxRange range = nextSet_[kind] ? next_[kind] : default_[kind];
    (kind == 0 ? frame.clsn1First : frame.clsn2First) = range.first;
    (kind == 0 ? frame.clsn1Count : frame.clsn2Count) = range.count;
    nextSet_[kind] = false;
  }
  out_.actions.back().frames.push_back(std::move(frame));
  return true;
}

// "Clsn1: n", "Clsn2Default: n" or a box line "Clsn2[i] = x1, y1, x2, y2".
bool Reader::Clsn(std::string_view line, std::int32_t number) {
  std::string_view rest = line;
  if (!TakeKeyword(rest, "clsn") || rest.empty() || (rest.front() != '1' && rest.front() != '2')) {
    EndCount();
    Keyword(line, number);
    return true;
  }
  const int kind = rest.front() - '1';
  rest.remove_prefix(1);
  SkipBlanks(rest);
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t equals = rest.find('=');
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos || equals == std::string_view::npos || close > equals ||
        !WholeNumber(Trimmed(rest.substr(1, close - 1))) ||
        !Trimmed(rest.substr(close + 1, equals - close - 1)).empty()) {
      EndCount();
      Note(number, [&] { return Excerpt(line) + " is not a box line"; });
      return true;
    }
    if (!counting_ || countKind_ != kind) {
      EndCount();
      Note(number, [&] {
        return Excerpt(line) + " follows no Clsn" + std::to_string(kind + 1) +
               " count; it is passed over";
      });
      return true;
    }
    std::string_view corners = rest.substr(equals + 1);
    std::int32_t values[4] = {};
    for (int k = 0; k < 4; ++k) {
      const std::size_t comma = corners.find(',');
      if ((k < 3) == (comma == std::string_view::npos)) {
        Note(number, [&] { return Excerpt(line) + " does not hold four corners"; });
        return true;
      }
      const std::optional<std::int32_t> value = IntegerField(corners.substr(0, comma));
      if (!value) {
        Note(number, [&] {
          return Excerpt(line) + ": corner " + std::to_string(k + 1) + " is not a number";
        });
        return true;
      }
      values[k] = *value;
      corners.remove_prefix(k < 3 ? comma + 1 : corners.size());
    }
    if (static_cast<std::int64_t>(countRange_.count) >= countExpected_) {
      Note(number, [&] {
        return Excerpt(line) + " is beyond its count of " + std::to_string(countExpected_) +
               "; it is passed over";
      });
      return true;
    }
    if (out_.boxes.size() == kMostAnimationBoxes) {
      return Stop(std::to_string(kMostAnimationBoxes) + " boxes");
    }
    out_.boxes.push_back({values[0], values[1], values[2], values[3]});
    ++countRange_.count;
    return true;
  }
  EndCount();
  const bool isDefault = TakeKeyword(rest, "default");
  SkipBlanks(rest);
  std::optional<std::int32_t> expected;
  if (!rest.empty() && rest.front() == ':') expected = WholeNumber(Trimmed(rest.substr(1)));
  if (!expected || *expected < 0) {
    Note(number, [&] { return Excerpt(line) + " is not a box count"; });
    return true;
  }
  counting_ = true;
  countKind_ = kind;
  countDefault_ = isDefault;
  countExpected_ = *expected;
  countLine_ = number;
  countRange_ = {static_cast<std::uint32_t>(out_.boxes.size()), 0};
  return true;
}

void Reader::Keyword(std::string_view line, std::int32_t number) {
  AirAction& action = out_.actions.back();
  std::string_view rest = line;
  if (TakeKeyword(rest, "loopstart") && Trimmed(rest).empty()) {
    if (action.hasLoopStart) {
      Note(number, [&] {
        return "a second Loopstart in action " + std::to_string(action.number) +
               "; this one counts";
      });
    }
    action.hasLoopStart = true;
    action.loopStart = static_cast<std::int32_t>(action.frames.size());
    return;
  }
  rest = line;
  if (TakeKeyword(rest, "interpolate")) {
    SkipBlanks(rest);
    rest = Trimmed(rest);
    for (std::string_view what : {"offset", "blend", "scale", "angle"}) {
      std::string_view word = rest;
      if (TakeKeyword(word, what) && word.empty()) {
        ++action.interpolateLines;
        return;
      }
    }
  }
  Note(number,
       [&] { return Excerpt(line) + " is not a frame, a box or a keyword; it is passed over"; });
}

}  // namespace

std::int64_t AirAction::TotalTicks() const {
  std::int64_t ticks = 0;
  for (const AirFrame& frame : frames) {
    if (frame.time < 0) return -1;
    ticks += frame.time;
  }
  return ticks;
}

const AirAction* AnimationFile::Action(std::int32_t number) const {
  for (const AirAction& action : actions) {
    if (action.number == number) return &action;
  }
  return nullptr;
}

const char* FlipText(AirFlip flip) {
  switch (flip) {
    case AirFlip::H:
      return "H";
    case AirFlip::V:
      return "V";
    case AirFlip::HV:
      return "HV";
    case AirFlip::None:
      break;
  }
  return "";
}

AnimationFile AnimationFromBytes(std::span<const std::uint8_t> bytes) {
  AnimationFile file;
  Reader reader(file);
  const char* at = reinterpret_cast<const char*>(bytes.data());
  const char* const end = at + bytes.size();
  while (at < end) {
    const char* eol = static_cast<const char*>(std::memchr(at, '\n', end - at));
    if (eol == nullptr) eol = end;
    std::string_view line(at, eol - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++file.lines;
    if (!reader.Line(line, file.lines)) break;
    at = eol + 1;
  }
  if (file.readToEnd) reader.End();
  // A count's note is made when its boxes end, after the notes of the lines among them.
  std::stable_sort(file.notes.begin(), file.notes.end(),
                   [](const AirNote& a, const AirNote& b) { return a.line < b.line; });
  return file;
}

std::variant<AnimationFile, platform::FileFailure> ReadAnimationFile(const std::string& path) {
  platform::FileBytes bytes;
  if (auto failure = platform::ReadWholeFile(path, bytes, kLargestAnimationFile)) return *failure;
  return AnimationFromBytes(bytes);
}

}  // namespace tessaly::mdlMain
