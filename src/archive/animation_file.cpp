#include "archive/animation_file.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <exception>
#include <iterator>
#include <limits>
#include <list>
#include <new>
#include <optional>
#include <string_view>
#include <thread>

#include "archive/worker_threads.h"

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
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

inline std::string_view Trimmed(std::string_view text) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first < last && IsBlank(*first)) ++first;
  while (first < last && IsBlank(last[-1])) --last;
  return std::string_view(first, static_cast<std::size_t>(last - first));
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
  if (!AllDigits(fraction)) return std::nullopt;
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
  if (!AllDigits(whole) || !AllDigits(fraction)) return std::nullopt;
  // Up to 15 digits make a whole number that a double holds exactly, and a power of ten up to
  // 10^15 is exact too: their quotient, rounded once, is the nearest double to the decimal, as
  // from_chars would give it.
  constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (whole.size() + fraction.size() <= 15) {
    std::int64_t mantissa = 0;
    for (char c : whole) mantissa = mantissa * 10 + (c - '0');
    for (char c : fraction) mantissa = mantissa * 10 + (c - '0');
    const double value = static_cast<double>(mantissa) / kPowersOfTen[fraction.size()];
    return field.front() == '-' ? -value : value;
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

// Action numbers, each with the line of its action's header, in an open-addressed table: a file
// holds thousands of actions, and a node for each would cost an allocation each.
class NumberLines {
 public:
  // The line of number, or nullptr.
  const std::int32_t* Find(std::int32_t number) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t at = Home(number);; at = (at + 1) & (slots_.size() - 1)) {
      const Slot& slot = slots_[at];
      if (!slot.used) return nullptr;
      if (slot.number == number) return &slot.line;
    }
  }
  // Adds number with its line; false, changing nothing, when it is there already.
  bool Add(std::int32_t number, std::int32_t line) {
    if (2 * (used_ + 1) > slots_.size()) Grow();
    std::size_t at = Home(number);
    for (; slots_[at].used; at = (at + 1) & (slots_.size() - 1)) {
      if (slots_[at].number == number) return false;
    }
    slots_[at] = {number, line, true};
    ++used_;
    return true;
  }

 private:
  struct Slot {
    std::int32_t number = 0, line = 0;
    bool used = false;
  };

  std::size_t Home(std::int32_t number) const {
    // Fibonacci hashing: the top bits of the product, for a table of 2^bits_ slots.
    return (static_cast<std::uint32_t>(number) * 0x9E3779B9u) >> (32 - bits_);
  }
  void Grow() {
    std::vector<Slot> old(std::size_t{1} << (bits_ + 1));
    old.swap(slots_);
    ++bits_;
    used_ = 0;
    for (const Slot& slot : old) {
      if (slot.used) Add(slot.number, slot.line);
    }
  }

  std::vector<Slot> slots_;
  int bits_ = 5;  // of a table of 64 slots once the first number is added
  std::size_t used_ = 0;
};

// A frame before its line is read, copied into place: faster than setting each of its fields,
// most of them zero, for which compilers write a string instruction.
constexpr AirFrame kNewFrame;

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
  std::vector<AirFrame> frames;            // of the actions read, action after action
  std::vector<std::uint32_t> firstFrames;  // of each action, in frames
  std::list<std::string> blendTexts;       // that the frames' views show
  // Reserved for a box on every line, so that the frames' ranges of it stay where they are.
  std::vector<AirBox> boxes;
  std::vector<Repeat> repeats;
  std::vector<std::int32_t> actionEnds;  // the line after each action's last one
  NumberLines numbers;                   // of the actions read, with their lines
  // The least and the greatest of the numbers: parts whose ranges do not meet share no number.
  std::int32_t least = std::numeric_limits<std::int32_t>::max();
  std::int32_t most = std::numeric_limits<std::int32_t>::min();
};

class Reader {
 public:
  Reader(Part& part, const Limits& limits) : part_(part), out_(part.file), limits_(limits) {}

  // Reads one line without its end and its comment; false once a bound is reached and nothing
  // more may be read.
  bool Line(std::string_view line, std::int32_t number);
  // Reads the line that starts at at when it is a frame line, a box line or a box count in its
  // plain form, as most lines are, in one pass over its bytes, and returns where it ends (its LF,
  // or end); nullptr for any other line, which Line then reads. Either gives the same.
  const char* PlainLine(const char* at, const char* end, std::int32_t number);
  // After the last line: ends what it was reading, when the lines were read to their end.
  void End() {
    if (!out_.readToEnd) return;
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
  // Gives the frame the boxes of the action's defaults or of the count lines just before it.
  void GiveBoxes(AirFrame& frame);
  bool TakePlainFrame(const char*& at, const char* end, AirFrame& frame);
  const char* PlainClsnLine(const char* at, const char* end, std::int32_t number);
  void StartCount(int kind, bool isDefault, std::int32_t expected, std::int32_t line);
  // The kept copy of an upper-case blend text: one for each text that is not among the last few
  // kept, which are most of a file's.
  std::string_view KeptBlend(std::string_view text);
  bool Clsn(std::string_view line, std::int32_t number);
  bool Box(std::string_view line, std::string_view rest, int kind, std::int32_t number);
  bool Corners(std::string_view line, std::string_view corners, std::int32_t (&values)[4],
               std::int32_t number);
  void Keyword(std::string_view line, std::int32_t number);
  void EndCount();
  // The action being read, if any, ends before line.
  void EndAction(std::int32_t line);

  Part& part_;
  AnimationFile& out_;
  Limits limits_;
  Place place_ = Place::BeforeActions;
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
  std::string_view recentBlends_[8];
  std::size_t nextRecent_ = 0;
};

std::string_view Reader::KeptBlend(std::string_view text) {
  if (text.empty()) return {};
  for (std::string_view kept : recentBlends_) {
    if (kept == text) return kept;
  }
  const std::string_view kept = part_.blendTexts.emplace_back(text);
  recentBlends_[nextRecent_++ % std::size(recentBlends_)] = kept;
  return kept;
}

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
  if (!part_.numbers.Add(*action, number)) {
    part_.repeats.push_back({number, *action});
    place_ = Place::Passed;
    return true;
  }
  if (out_.actions.size() == limits_.actions) {
    return Stop(std::to_string(kMostAnimationActions) + " actions");
  }
  part_.least = std::min(part_.least, *action);
  part_.most = std::max(part_.most, *action);
  AirAction& added = out_.actions.emplace_back();
  part_.firstFrames.push_back(static_cast<std::uint32_t>(part_.frames.size()));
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

// Takes blanks, a whole number of one to nine digits with or without a minus, and blanks off the
// front of [at, end): the plain form of a number, whose value every reading of a field gives it.
// False for any other form, at is then anywhere.
inline bool TakePlainWhole(const char*& at, const char* end, std::int32_t& value) {
  const char* p = at;
  while (p < end && IsBlank(*p)) ++p;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  const char* const digits = p;
  const char* const most = std::min(end, digits + 9);
  std::int32_t read = 0;
  while (p < most && IsDigit(*p)) read = read * 10 + (*p++ - '0');
  if (p == digits) return false;
  while (p < end && IsBlank(*p)) ++p;
  value = negative ? -read : read;
  at = p;
  return true;
}

// The five whole numbers a frame line starts with, in their plain form; rest then holds what
// follows the fifth, after its comma, and more whether there is a comma. False for any other
// form, which the general reading of the fields takes.
bool PlainFive(std::string_view line, std::int32_t* const (&whole)[5], std::string_view& rest,
               bool& more) {
  const char* at = line.data();
  const char* const end = at + line.size();
  for (int k = 0; k < 5; ++k) {
    if (!TakePlainWhole(at, end, *whole[k])) return false;
    if (at == end) {
      if (k < 4) return false;
      more = false;
      return true;
    }
    if (*at != ',') return false;
    ++at;
  }
  more = true;
  rest = std::string_view(at, static_cast<std::size_t>(end - at));
  return true;
}

bool Reader::Frame(std::string_view line, std::int32_t number) {
  constexpr int kMostFields = 10;
  AirFrame& frame = part_.frames.emplace_back(kNewFrame);
  frame.line = number;
  std::int32_t* const whole[] = {&frame.group, &frame.item, &frame.x, &frame.y, &frame.time};
  std::string_view fields[kMostFields];
  int count = 0;
  std::string_view rest = line;
  bool more = true;
  const bool plain = PlainFive(line, whole, rest, more);
  if (plain) count = 5;
  bool beyond = false;
  for (const char *at = rest.data(), *const end = at + rest.size(); more;) {
    const char* comma = at;
    while (comma < end && *comma != ',') ++comma;
    if (count == kMostFields) {
      beyond = true;
      break;
    }
    fields[count++] = Trimmed(std::string_view(at, static_cast<std::size_t>(comma - at)));
    if (comma == end) break;
    at = comma + 1;
  }
  if (count < 5) {
    part_.frames.pop_back();
    Note(number, [&] { return Excerpt(line) + " has fewer than five fields"; });
    return true;
  }
  for (int field = 0; field < 5 && !plain; ++field) {
    if (fields[field].empty()) continue;
    const std::optional<std::int32_t> value = IntegerField(fields[field]);
    if (!value) {
      part_.frames.pop_back();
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
    std::string upper(fields[6]);
    for (char& c : upper) c = Upper(c);
    frame.blendText = KeptBlend(upper);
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
  if (part_.frames.size() > limits_.frames) {
    part_.frames.pop_back();
    return Stop(std::to_string(kMostAnimationFrames) + " frames");
  }
  GiveBoxes(frame);
  return true;
}

void Reader::GiveBoxes(AirFrame& frame) {
  for (int kind = 0; kind < 2; ++kind) {
    const BoxRange range = nextSet_[kind] ? next_[kind] : default_[kind];
    (kind == 0 ? frame.clsn1 : frame.clsn2) =
        std::span<const AirBox>(part_.boxes.data() + range.first, range.count);
    nextSet_[kind] = false;
  }
}

// Where the line ends when at is past its last field and the blanks after it: at its LF (or at
// end), after a comment or a CR; nullptr when anything else follows.
inline const char* LineEnd(const char* at, const char* end) {
  if (at < end && *at == ';') {
    const void* eol = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    return eol != nullptr ? static_cast<const char*>(eol) : end;
  }
  if (at < end && *at == '\r') ++at;
  return at == end || *at == '\n' ? at : nullptr;
}

// Where the field that starts at at ends: at the next ",", ";", CR or LF, or at end.
inline const char* FieldEnd(const char* at, const char* end) {
  while (at < end && *at != ',' && *at != ';' && *at != '\r' && *at != '\n') ++at;
  return at;
}

// The longest blend text of a frame line in its plain form ("AS256D256" is 9 bytes).
constexpr std::size_t kPlainBlendText = 16;

// The plain form of a frame line, which most lines of most files have: blanks, five whole numbers
// in their plain form (TakePlainWhole), up to five more fields that read without a note, and the
// line's end, a comment or CR LF. Read in one pass over its bytes, it gives what Frame gives:
// frame then holds its fields, and at is at the line's LF (or at end). False for any other form.
bool Reader::TakePlainFrame(const char*& at, const char* end, AirFrame& frame) {
  std::int32_t* const whole[] = {&frame.group, &frame.item, &frame.x, &frame.y, &frame.time};
  for (int k = 0; k < 5; ++k) {
    if (k > 0 && (at == end || *at++ != ',')) return false;
    if (!TakePlainWhole(at, end, *whole[k])) return false;
  }
  if (frame.time < -1) return false;
  double* const decimal[] = {&frame.xscale, &frame.yscale, &frame.angle};
  for (int field = 5; at < end && *at == ','; ++field) {
    if (field == 10) return false;
    const char* const first = at + 1;
    at = FieldEnd(first, end);
    const std::string_view text =
        Trimmed(std::string_view(first, static_cast<std::size_t>(at - first)));
    if (field == 5) {
      const std::optional<AirFlip> flip = FlipOf(text);
      if (!flip) return false;
      frame.flip = *flip;
    } else if (field == 6) {
      if (text.empty()) continue;
      char upper[kPlainBlendText];
      if (text.size() > kPlainBlendText) return false;
      for (std::size_t i = 0; i < text.size(); ++i) upper[i] = Upper(text[i]);
      const std::string_view blend(upper, text.size());
      if (!TakeBlend(blend, frame)) return false;
      frame.blendText = KeptBlend(blend);
    } else if (!text.empty()) {
      const std::optional<double> value = DecimalField(text);
      if (!value) return false;
      *decimal[field - 7] = *value;
    }
  }
  at = LineEnd(at, end);
  return at != nullptr;
}

const char* Reader::PlainLine(const char* at, const char* end, std::int32_t number) {
  if (place_ != Place::InAction) return nullptr;
  while (at < end && IsBlank(*at)) ++at;
  if (at == end) return nullptr;
  if (Lower(*at) == 'c') return PlainClsnLine(at, end, number);
  if ((!IsDigit(*at) && *at != '-') || part_.frames.size() >= limits_.frames) return nullptr;
  AirFrame& frame = part_.frames.emplace_back(kNewFrame);
  if (!TakePlainFrame(at, end, frame)) {
    part_.frames.pop_back();
    return nullptr;
  }
  EndCount();
  frame.line = number;
  GiveBoxes(frame);
  return at;
}

// "Clsn2[i] = x1, y1, x2, y2" with i digits and the corners whole numbers in their plain form,
// taken within the count before it, or "Clsn1Default: n" with n so; at is at its "C".
const char* Reader::PlainClsnLine(const char* at, const char* end, std::int32_t number) {
  std::string_view rest(at, static_cast<std::size_t>(end - at));
  if (!TakeKeyword(rest, "clsn") || rest.empty() || (rest.front() != '1' && rest.front() != '2')) {
    return nullptr;
  }
  const int kind = rest.front() - '1';
  at = rest.data() + 1;
  while (at < end && IsBlank(*at)) ++at;
  if (at < end && *at == '[') {
    const char* const digits = ++at;
    while (at < end && IsDigit(*at)) ++at;
    if (at == digits || at == end || *at++ != ']') return nullptr;
    while (at < end && IsBlank(*at)) ++at;
    if (at == end || *at++ != '=') return nullptr;
    std::int32_t corners[4];
    for (int k = 0; k < 4; ++k) {
      if (k > 0 && (at == end || *at++ != ',')) return nullptr;
      if (!TakePlainWhole(at, end, corners[k])) return nullptr;
    }
    const char* const eol = LineEnd(at, end);
    if (eol == nullptr || !counting_ || countKind_ != kind ||
        static_cast<std::int64_t>(countRange_.count) >= countExpected_ ||
        part_.boxes.size() >= limits_.boxes) {
      return nullptr;
    }
    part_.boxes.push_back({corners[0], corners[1], corners[2], corners[3]});
    ++countRange_.count;
    return eol;
  }
  rest = std::string_view(at, static_cast<std::size_t>(end - at));
  const bool isDefault = TakeKeyword(rest, "default");
  at = rest.data();
  while (at < end && IsBlank(*at)) ++at;
  std::int32_t expected = 0;
  if (at == end || *at++ != ':' || !TakePlainWhole(at, end, expected) || expected < 0) {
    return nullptr;
  }
  const char* const eol = LineEnd(at, end);
  if (eol == nullptr) return nullptr;
  EndCount();
  StartCount(kind, isDefault, expected, number);
  return eol;
}

// The corners of a box line in its plain form, "[i] = x1, y1, x2, y2" with i digits and the
// corners whole numbers in their plain form, blanks around the "="; false for any other form,
// which the general reading of a box line takes.
bool PlainBox(std::string_view rest, std::int32_t (&corners)[4]) {
  const char* at = rest.data() + 1;
  const char* const end = rest.data() + rest.size();
  const char* const digits = at;
  while (at < end && IsDigit(*at)) ++at;
  if (at == digits || at == end || *at != ']') return false;
  ++at;
  while (at < end && IsBlank(*at)) ++at;
  if (at == end || *at != '=') return false;
  ++at;
  for (int k = 0; k < 4; ++k) {
    if (!TakePlainWhole(at, end, corners[k])) return false;
    if (k == 3) return at == end;
    if (at == end || *at != ',') return false;
    ++at;
  }
  return false;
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
  if (!rest.empty() && rest.front() == '[') return Box(line, rest, kind, number);
  EndCount();
  const bool isDefault = TakeKeyword(rest, "default");
  SkipBlanks(rest);
  std::optional<std::int32_t> expected;
  if (!rest.empty() && rest.front() == ':') expected = WholeNumber(Trimmed(rest.substr(1)));
  if (!expected || *expected < 0) {
    Note(number, [&] { return Excerpt(line) + " is not a box count"; });
    return true;
  }
  StartCount(kind, isDefault, *expected, number);
  return true;
}

void Reader::StartCount(int kind, bool isDefault, std::int32_t expected, std::int32_t line) {
  counting_ = true;
  countKind_ = kind;
  countDefault_ = isDefault;
  countExpected_ = expected;
  countLine_ = line;
  countRange_ = {static_cast<std::uint32_t>(part_.boxes.size()), 0};
}

// The four corners of a box line in any form, corners what follows its "="; false, with a note,
// when they are not four numbers.
bool Reader::Corners(std::string_view line, std::string_view corners, std::int32_t (&values)[4],
                     std::int32_t number) {
  for (int k = 0; k < 4; ++k) {
    const std::size_t comma = corners.find(',');
    if ((k < 3) == (comma == std::string_view::npos)) {
      Note(number, [&] { return Excerpt(line) + " does not hold four corners"; });
      return false;
    }
    const std::optional<std::int32_t> value = IntegerField(corners.substr(0, comma));
    if (!value) {
      Note(number, [&] {
        return Excerpt(line) + ": corner " + std::to_string(k + 1) + " is not a number";
      });
      return false;
    }
    values[k] = *value;
    corners.remove_prefix(k < 3 ? comma + 1 : corners.size());
  }
  return true;
}

// A box line "Clsn2[i] = x1, y1, x2, y2" of the kind, rest from its "[" on.
bool Reader::Box(std::string_view line, std::string_view rest, int kind, std::int32_t number) {
  // The plain form is read in one pass, any other by the general reading, with its notes.
  std::int32_t values[4] = {};
  const bool plain = PlainBox(rest, values);
  const std::size_t equals = plain ? 0 : rest.find('=');
  const std::size_t close = plain ? 0 : rest.find(']');
  if (!plain && (close == std::string_view::npos || equals == std::string_view::npos ||
                 close > equals || !WholeNumber(Trimmed(rest.substr(1, close - 1))) ||
                 !Trimmed(rest.substr(close + 1, equals - close - 1)).empty())) {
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
  if (!plain && !Corners(line, rest.substr(equals + 1), values, number)) return true;
  if (static_cast<std::int64_t>(countRange_.count) >= countExpected_) {
    Note(number, [&] {
      return Excerpt(line) + " is beyond its count of " + std::to_string(countExpected_) +
             "; it is passed over";
    });
    return true;
  }
  if (part_.boxes.size() == limits_.boxes) {
    return Stop(std::to_string(kMostAnimationBoxes) + " boxes");
  }
  part_.boxes.push_back({values[0], values[1], values[2], values[3]});
  ++countRange_.count;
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
    action.loopStart = static_cast<std::int32_t>(part_.frames.size() - part_.firstFrames.back());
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
// header), which holds lineEnds LF bytes, within limits.
Part ReadPart(std::string_view text, std::size_t lineEnds, const Limits& limits) {
  Part part;
  AnimationFile& file = part.file;
  Reader reader(part, limits);
  if (text.empty()) return part;
  // Most files hold a frame for every 30 bytes or more: seldom a second allocation.
  part.frames.reserve(std::min(text.size() / 30, limits.frames));
  part.boxes.reserve(std::min(lineEnds + 1, limits.boxes));
  const char* at = text.data();
  const char* const end = at + text.size();
  // The next ";" of the text, looked for once for all the lines up to it.
  const char* semicolon = static_cast<const char*>(std::memchr(at, ';', text.size()));
  if (semicolon == nullptr) semicolon = end;
  while (at < end) {
    ++file.lines;
    if (const char* eol = reader.PlainLine(at, end, file.lines)) {
      at = eol + 1;
      continue;
    }
    const char* eol = static_cast<const char*>(std::memchr(at, '\n', end - at));
    if (eol == nullptr) eol = end;
    if (semicolon < at) {
      semicolon = static_cast<const char*>(std::memchr(at, ';', end - at));
      if (semicolon == nullptr) semicolon = end;
    }
    std::string_view line(at, (semicolon < eol ? semicolon : eol) - at);
    if (semicolon >= eol && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!reader.Line(line, file.lines)) break;
    at = eol + 1;
  }
  reader.End();
  return part;
}

// A file of this many bytes or more is read in parts at once, each from a section header on.
constexpr std::size_t kPartBytes = 64 * 1024;
constexpr std::size_t kMostParts = 64;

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
// through the parts, an action that repeats the number of one of an earlier part dropped with the
// notes of its lines, and the repeats noted. The frames' lines are counted on by the threads that
// read them (CountLinesOn); the parts' frames and boxes are moved into the file as they are.
class Merger {
 public:
  explicit Merger(std::vector<Part>& parts)
      : parts_(parts), lineBase_(parts.size()), dropped_(parts.size()) {}

  // Which actions are dropped, and where each part's lines go.
  void Plan() {
    std::int32_t lines = 0;
    std::size_t actions = 0;
    for (std::size_t k = 0; k < parts_.size(); ++k) {
      const AnimationFile& piece = parts_[k].file;
      const bool meets = std::any_of(parts_.begin(), parts_.begin() + k, [&](const Part& part) {
        return part.least <= parts_[k].most && parts_[k].least <= part.most;
      });
      for (std::size_t a = 0; meets && a < piece.actions.size(); ++a) {
        if (Earlier(piece.actions[a].number, k) < k) dropped_[k].push_back(a);
      }
      lineBase_[k] = lines;
      lines += piece.lines;
      actions += piece.actions.size() - dropped_[k].size();
    }
    file_.lines = lines;
    file_.readToEnd = parts_.back().file.readToEnd;
    file_.actions.reserve(actions);
    file_.frameBlocks.reserve(parts_.size());
    file_.boxBlocks.reserve(parts_.size());
  }

  // Moves the actions, frames and boxes of each part into the file, in the order of the parts.
  void Place() {
    for (std::size_t k = 0; k < parts_.size(); ++k) {
      Part& part = parts_[k];
      AnimationFile& piece = part.file;
      // The blocks keep the frames and boxes where they are, and so the ranges of them.
      const std::vector<AirFrame>& block = file_.frameBlocks.emplace_back(std::move(part.frames));
      file_.boxBlocks.push_back(std::move(part.boxes));
      auto drop = dropped_[k].begin();
      for (std::size_t a = 0; a < piece.actions.size(); ++a) {
        if (drop != dropped_[k].end() && *drop == a) {
          ++drop;
          continue;
        }
        AirAction& action = file_.actions.emplace_back(piece.actions[a]);
        action.line += lineBase_[k];
        const std::size_t first = part.firstFrames[a];
        const std::size_t end =
            a + 1 < piece.actions.size() ? part.firstFrames[a + 1] : block.size();
        action.frames = std::span<const AirFrame>(block).subspan(first, end - first);
      }
    }
  }

  // The notes of the parts but those of the dropped actions' lines, and the repeats.
  AnimationFile Finish() {
    std::vector<AirNote> notes;
    for (std::size_t k = 0; k < parts_.size(); ++k) {
      Part& part = parts_[k];
      AnimationFile& piece = part.file;
      // The lines of the actions dropped: their notes go with them.
      std::vector<std::pair<std::int32_t, std::int32_t>> dropped;
      for (const std::size_t a : dropped_[k]) {
        const AirAction& action = piece.actions[a];
        part.repeats.push_back({action.line, action.number});
        dropped.emplace_back(action.line, a < part.actionEnds.size()
                                              ? part.actionEnds[a]
                                              : std::numeric_limits<std::int32_t>::max());
      }
      for (AirNote& note : piece.notes) {
        // The ranges are in the order of the lines: the last one starting before the note.
        const auto after = std::upper_bound(
            dropped.begin(), dropped.end(), note.line,
            [](std::int32_t line, const auto& range) { return line <= range.first; });
        if (after != dropped.begin() && note.line < std::prev(after)->second) continue;
        note.line += lineBase_[k];
        notes.push_back(std::move(note));
      }
      for (const Repeat& repeat : part.repeats) {
        const std::size_t first = Earlier(repeat.number, k + 1);
        notes.push_back(
            {repeat.line + lineBase_[k],
             "action " + std::to_string(repeat.number) + " is already defined at line " +
                 std::to_string(*parts_[first].numbers.Find(repeat.number) + lineBase_[first]) +
                 "; the first one counts"});
      }
      file_.notesBeyond += piece.notesBeyond;
      file_.blendTexts.splice(file_.blendTexts.end(), part.blendTexts);
    }
    // A count's note is made when its boxes end, after the notes of the lines among them.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const AirNote& a, const AirNote& b) { return a.line < b.line; });
    if (notes.size() > kMostAnimationNotes) {
      file_.notesBeyond += notes.size() - kMostAnimationNotes;
      notes.resize(kMostAnimationNotes);
    }
    file_.notes = std::move(notes);
    return std::move(file_);
  }

 private:
  // The first of the parts before part `before` that holds an action of that number; before if
  // none does.
  std::size_t Earlier(std::int32_t number, std::size_t before) const {
    for (std::size_t j = 0; j < before; ++j) {
      const Part& part = parts_[j];
      if (number >= part.least && number <= part.most && part.numbers.Find(number)) return j;
    }
    return before;
  }

  std::vector<Part>& parts_;
  std::vector<std::int32_t> lineBase_;
  std::vector<std::vector<std::size_t>> dropped_;  // of each part, the indices of its actions
  AnimationFile file_;
};

// Reads the parts of text that begin at starts at once, on the worker threads, and merges them;
// nothing when a part reaches its share of the bounds, so that the whole file is to be read at
// once.
std::optional<AnimationFile> ReadInParts(std::string_view text,
                                         const std::vector<std::size_t>& starts) {
  const std::size_t n = starts.size();
  const Limits share{(kMostAnimationActions + n - 1) / n, (kMostAnimationFrames + n - 1) / n,
                     (kMostAnimationBoxes + n - 1) / n};
  std::vector<Part> parts(n);
  std::vector<std::exception_ptr> failures(n);
  // Each part's LF bytes, counted before it is read: the thread that reads a part counts the
  // lines of its frames on by those of the parts before, while they are still in its cache,
  // without waiting for those parts to be read.
  std::vector<std::size_t> lineEnds(n);
  std::vector<std::atomic<bool>> counted(n);
  RunOnWorkerThreads(n, [&](std::size_t k) {
    const std::size_t to = k + 1 < n ? starts[k + 1] : text.size();
    const std::string_view piece = text.substr(starts[k], to - starts[k]);
    lineEnds[k] = static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n'));
    counted[k].store(true, std::memory_order_release);
    try {
      parts[k] = ReadPart(piece, lineEnds[k], share);
    } catch (...) {
      failures[k] = std::current_exception();
      return;
    }
    // The parts before this one were begun before it, and count their LF bytes first.
    std::int32_t lineBase = 0;
    for (std::size_t j = 0; j < k; ++j) {
      while (!counted[j].load(std::memory_order_acquire)) std::this_thread::yield();
      lineBase += static_cast<std::int32_t>(lineEnds[j]);
    }
    for (AirFrame& frame : parts[k].frames) frame.line += lineBase;
  });
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  if (!std::all_of(parts.begin(), parts.end(),
                   [](const Part& part) { return part.file.readToEnd; })) {
    return std::nullopt;
  }
  Merger merger(parts);
  merger.Plan();
  merger.Place();
  return merger.Finish();
}

}  // namespace

AnimationFile AnimationFromBytes(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::vector<std::size_t> starts = PartStarts(text);
  if (starts.size() > 1) {
    // Each part is read within its share of the bounds; when one reaches them, the whole file
    // is read again at once, within the whole bounds.
    if (std::optional<AnimationFile> file = ReadInParts(text, starts)) return std::move(*file);
  }
  std::vector<Part> whole(1);
  whole[0] = ReadPart(text, static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')),
                      Limits());
  Merger merger(whole);
  merger.Plan();
  merger.Place();
  return merger.Finish();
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
