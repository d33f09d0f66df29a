#include "archive/animation_file.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>
#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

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
  // Most fields are a few digits with or without a minus.
  if (!field.empty() && field.size() < 10) {
    const bool negative = field.front() == '-';
    std::int32_t value = 0;
    std::size_t i = negative ? 1 : 0;
    if (i < field.size()) {
      for (; i < field.size() && IsDigit(field[i]); ++i) value = value * 10 + (field[i] - '0');
      if (i == field.size()) return negative ? -value : value;
    }
  }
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
  // from_chars takes the same form but for a leading "+".
  if (field.front() == '+') field.remove_prefix(1);
  double value = 0;
  std::from_chars(field.data(), field.data() + field.size(), value);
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

// The bounds of one reading: the whole file's, or a part's share of them.
struct Limits {
  std::size_t actions = kMostAnimationActions;
  std::size_t frames = kMostAnimationFrames;
  std::size_t boxes = kMostAnimationBoxes;
};

// What a reading of some lines gives besides the animation: the second [Begin Action] of a number
// (noted once all parts are read, naming the first wherever it is), and where each action's lines
// end, so that an action found to repeat one of an earlier part can be dropped with its notes.
struct Repeat {
  std::int32_t line = 0;
  std::int32_t number = 0;
};
struct Part {
  AnimationFile file;
  std::vector<Repeat> repeats;
  std::vector<std::int32_t> actionEnds;  // the line after each action's last one
};

class Reader {
 public:
  Reader(Part& part, const Limits& limits) : part_(part), out_(part.file), limits_(limits) {}

  // Reads one line without its end and its comment; false once a bound is reached and nothing
  // more may be read.
  bool Line(std::string_view line, std::int32_t number);
  void End() {
    EndCount();
    EndAction(out_.lines + 1);
  }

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
  // The action being read, if any, ends before line.
  void EndAction(std::int32_t line);

  Part& part_;
  AnimationFile& out_;
  Limits limits_;
  Place place_ = Place::BeforeActions;
  std::unordered_set<std::int32_t> numbers_;  // of the actions read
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

void Reader::EndAction(std::int32_t line) {
  if (part_.actionEnds.size() < out_.actions.size()) part_.actionEnds.push_back(line);
}

bool Reader::Header(std::string_view line, std::int32_t number) {
  EndCount();
  EndAction(number);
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
  if (!numbers_.insert(*action).second) {
    part_.repeats.push_back({number, *action});
    place_ = Place::Passed;
    return true;
  }
  if (out_.actions.size() == limits_.actions) {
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
  if (text.empty()) return AirFlip::None;
  const char a = Lower(text[0]);
  if (text.size() == 1 && a == 'h') return AirFlip::H;
  if (text.size() == 1 && a == 'v') return AirFlip::V;
  const char b = text.size() == 2 ? Lower(text[1]) : '\0';
  if ((a == 'h' && b == 'v') || (a == 'v' && b == 'h')) return AirFlip::HV;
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

// The five whole numbers a frame line starts with, in their plain form (digits with or without a
// minus, blanks around them); rest then holds what follows the fifth, after its comma. False for
// any other form, which the general reading of the fields takes.
bool PlainFive(std::string_view line, std::int32_t* const (&whole)[5], std::string_view& rest,
               bool& more) {
  const char* p = line.data();
  const char* const end = p + line.size();
  for (int k = 0; k < 5; ++k) {
    while (p < end && IsBlank(*p)) ++p;
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    const char* const digits = p;
    std::int32_t value = 0;
    while (p < end && IsDigit(*p) && p - digits < 9) value = value * 10 + (*p++ - '0');
    if (p == digits) return false;
    while (p < end && IsBlank(*p)) ++p;
    *whole[k] = negative ? -value : value;
    if (p == end) {
      if (k < 4) return false;
      more = false;
      return true;
    }
    if (*p != ',') return false;
    ++p;
  }
  more = true;
  rest = std::string_view(p, static_cast<std::size_t>(end - p));
  return true;
}

bool Reader::Frame(std::string_view line, std::int32_t number) {
  constexpr int kMostFields = 10;
  AirFrame frame;
  frame.line = number;
  std::int32_t* const whole[] = {&frame.group, &frame.item, &frame.x, &frame.y, &frame.time};
  std::string_view fields[kMostFields];
  int count = 0;
  std::string_view rest = line;
  bool more = true;
  const bool plain = PlainFive(line, whole, rest, more);
  if (plain) count = 5;
  bool beyond = false;
  std::size_t start = 0;
  for (std::size_t i = 0; more; ++i) {
    if (i < rest.size() && rest[i] != ',') continue;
    if (count == kMostFields) {
      beyond = true;
      break;
    }
    fields[count++] = Trimmed(rest.substr(start, i - start));
    if (i == rest.size()) break;
    start = i + 1;
  }
  if (count < 5) {
    Note(number, [&] { return Excerpt(line) + " has fewer than five fields"; });
    return true;
  }
  for (int field = 0; field < 5 && !plain; ++field) {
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
    frame.blendText.assign(fields[6]);
    for (char& c : frame.blendText) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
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
  if (frames_ == limits_.frames) {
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
    if (out_.boxes.size() == limits_.boxes) {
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

namespace {

// Reads the lines of text (whole lines; the first of a part after the first is a section
// header) within limits.
Part ReadPart(std::string_view text, const Limits& limits) {
  Part part;
  AnimationFile& file = part.file;
  Reader reader(part, limits);
  if (text.empty()) return part;
  const char* at = text.data();
  const char* const end = at + text.size();
  // The next ";" of the text, looked for once for all the lines up to it.
  const char* semicolon = static_cast<const char*>(std::memchr(at, ';', text.size()));
  if (semicolon == nullptr) semicolon = end;
  while (at < end) {
    const char* eol = static_cast<const char*>(std::memchr(at, '\n', end - at));
    if (eol == nullptr) eol = end;
    if (semicolon < at) {
      semicolon = static_cast<const char*>(std::memchr(at, ';', end - at));
      if (semicolon == nullptr) semicolon = end;
    }
    std::string_view line(at, (semicolon < eol ? semicolon : eol) - at);
    if (semicolon >= eol && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++file.lines;
    if (!reader.Line(line, file.lines)) break;
    at = eol + 1;
  }
  if (file.readToEnd) reader.End();
  return part;
}

// A file of this many bytes or more is read in parts at once, each from a section header on.
constexpr std::size_t kPartBytes = 256 * 1024;
constexpr std::size_t kMostParts = 16;

// Where the parts of text begin: 0, then the start of the first line beginning with "[" from
// each share of the text on.
std::vector<std::size_t> PartStarts(std::string_view text) {
  std::vector<std::size_t> starts = {0};
  const std::size_t parts = std::min(kMostParts, text.size() / kPartBytes);
  for (std::size_t k = 1; k < parts; ++k) {
    const std::size_t from = std::max(starts.back() + 1, text.size() / parts * k);
    const std::size_t header = text.find("\n[", from - 1);
    if (header == std::string_view::npos) break;
    if (header + 1 > starts.back()) starts.push_back(header + 1);
  }
  return starts;
}

// The parts as one file, as one reading of the whole text would give it: line numbers counted on
// through the parts, box ranges moved behind the boxes before, an action that repeats the number
// of one of an earlier part dropped with the notes of its lines, and the repeats noted.
AnimationFile Merge(std::vector<Part>& parts) {
  AnimationFile file;
  std::unordered_map<std::int32_t, std::int32_t> firstLine;
  std::vector<AirNote> notes;
  std::int32_t lineBase = 0;
  for (Part& part : parts) {
    AnimationFile& piece = part.file;
    const auto boxBase = static_cast<std::uint32_t>(file.boxes.size());
    file.boxes.insert(file.boxes.end(), piece.boxes.begin(), piece.boxes.end());
    // The lines of the actions dropped: their notes go with them.
    std::vector<std::pair<std::int32_t, std::int32_t>> dropped;
    for (std::size_t a = 0; a < piece.actions.size(); ++a) {
      AirAction& action = piece.actions[a];
      const std::int32_t line = action.line + lineBase;
      if (!firstLine.try_emplace(action.number, line).second) {
        part.repeats.push_back({action.line, action.number});
        dropped.emplace_back(action.line, a < part.actionEnds.size()
                                              ? part.actionEnds[a]
                                              : std::numeric_limits<std::int32_t>::max());
        continue;
      }
      action.line = line;
      for (AirFrame& frame : action.frames) {
        frame.line += lineBase;
        frame.clsn1First += boxBase;
        frame.clsn2First += boxBase;
      }
      file.actions.push_back(std::move(action));
    }
    for (AirNote& note : piece.notes) {
      // The ranges are in the order of the lines: the last one starting before the note.
      const auto after = std::upper_bound(
          dropped.begin(), dropped.end(), note.line,
          [](std::int32_t line, const auto& range) { return line <= range.first; });
      if (after != dropped.begin() && note.line < std::prev(after)->second) continue;
      note.line += lineBase;
      notes.push_back(std::move(note));
    }
    for (const Repeat& repeat : part.repeats) {
      const std::int32_t first = firstLine.at(repeat.number);
      notes.push_back({repeat.line + lineBase,
                       "action " + std::to_string(repeat.number) + " is already defined at line " +
                           std::to_string(first) + "; the first one counts"});
    }
    file.notesBeyond += piece.notesBeyond;
    lineBase += piece.lines;
  }
  file.lines = lineBase;
  file.readToEnd = parts.back().file.readToEnd;
  // A count's note is made when its boxes end, after the notes of the lines among them.
  std::stable_sort(notes.begin(), notes.end(),
                   [](const AirNote& a, const AirNote& b) { return a.line < b.line; });
  if (notes.size() > kMostAnimationNotes) {
    file.notesBeyond += notes.size() - kMostAnimationNotes;
    notes.resize(kMostAnimationNotes);
  }
  file.notes = std::move(notes);
  return file;
}

}  // namespace

AnimationFile AnimationFromBytes(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::vector<std::size_t> starts = PartStarts(text);
  std::vector<Part> parts(starts.size());
  if (starts.size() > 1) {
    // Each part within its share of the bounds; one that reaches them has the whole file read
    // again at once, within the whole bounds.
    const std::size_t n = starts.size();
    const Limits share{(kMostAnimationActions + n - 1) / n, (kMostAnimationFrames + n - 1) / n,
                       (kMostAnimationBoxes + n - 1) / n};
    std::vector<std::exception_ptr> failures(n);
    auto read = [&](std::size_t k) {
      try {
        const std::size_t to = k + 1 < n ? starts[k + 1] : text.size();
        parts[k] = ReadPart(text.substr(starts[k], to - starts[k]), share);
      } catch (...) {
        failures[k] = std::current_exception();
      }
    };
    std::vector<std::thread> threads;
    try {
      for (std::size_t k = 1; k < n; ++k) threads.emplace_back(read, k);
    } catch (const std::system_error&) {
      // No thread to be had: the parts left are read here.
      for (std::size_t k = threads.size() + 1; k < n; ++k) read(k);
    }
    read(0);
    for (std::thread& thread : threads) thread.join();
    for (const std::exception_ptr& failure : failures) {
      if (failure) std::rethrow_exception(failure);
    }
    const bool whole = std::all_of(parts.begin(), parts.end(),
                                   [](const Part& part) { return part.file.readToEnd; });
    if (whole) return Merge(parts);
    parts.assign(1, Part());
  }
  parts[0] = ReadPart(text, Limits());
  return Merge(parts);
}

std::variant<AnimationFile, platform::FileFailure> ReadAnimationFile(const std::string& path) {
  platform::FileBytes bytes;
  if (auto failure = platform::ReadWholeFile(path, bytes, kLargestAnimationFile)) return *failure;
  try {
    return AnimationFromBytes(bytes);
  } catch (const std::bad_alloc&) {
    return platform::FileFailure{path, "not enough memory to read the animation file"};
  }
}

}  // namespace tessaly::mdlMain
