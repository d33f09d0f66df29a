// A character's animation file (.air): plain text naming, for each action, the frames the engine
// plays and the collision boxes of each frame.
//
//   [Begin Action N]          starts action N; the first of two actions with one number counts
//   group, item, x, y, time   a frame, optionally followed by flip, blend, xscale, yscale, angle
//   Loopstart                 play repeats from the frame after this line
//   Clsn2Default: n           the n box lines after it are the boxes of every following frame
//   Clsn1: n                  the n box lines after it are the next frame's boxes alone
//   Clsn1[i] = x1, y1, x2, y2 a box line (Clsn1: hit boxes, Clsn2: hurt boxes)
//   Interpolate Offset        (or Blend, Scale, Angle) a gradual change between two frames
//
// ";" starts a comment, lines end with CR LF or LF, keywords are in any letter case with blanks
// around them, and fields may be blank (each then takes its default). The file is read as bytes.
// Nothing in it refuses it: a line that fits nothing is passed over and named by its number, as
// are lines that break the rules above (a box beyond its count, a box outside any action), and
// the rest is read. The counts of actions, frames, boxes and notes are bounded, so that a file of
// any content costs at most a fixed amount of memory and one pass over its bytes.
#pragma once

#include <cstdint>
#include <list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/file_io.h"

namespace tessaly::mdlMain {

inline constexpr std::uint64_t kLargestAnimationFile = 64 * platform::kMiB;
inline constexpr std::size_t kMostAnimationActions = 100'000;
inline constexpr std::size_t kMostAnimationFrames = 1'000'000;
inline constexpr std::size_t kMostAnimationBoxes = 4'000'000;
inline constexpr std::size_t kMostAnimationNotes = 1'000;

enum class AirFlip : std::uint8_t { None, H, V, HV };

// How a frame is drawn over what is behind it. Palette index 0 is transparent in every kind.
enum class AirBlend : std::uint8_t {
  Normal,    // no blend text, or one that names no blend (drawn normally, and named)
  Add,       // "A": the sprite's colour added
  AddHalf,   // "A1": half the sprite's colour added
  Subtract,  // "S" or "SUB": the sprite's colour subtracted
  Alpha,     // "ASnDm": n/256 of the sprite plus m/256 of what is behind
};

// A collision box as written: corners relative to the point where the sprite's axis is drawn.
struct AirBox {
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  friend bool operator==(const AirBox&, const AirBox&) = default;
};

struct AirFrame {
  std::int32_t group = 0;  // -1: a blank frame, drawing nothing
  std::int32_t item = 0;
  std::int32_t x = 0, y = 0;  // offset added to the axis point, x to the right, y down
  std::int32_t time = 0;      // ticks of 1/60 s; -1 holds the frame for ever
  AirFlip flip = AirFlip::None;
  AirBlend blend = AirBlend::Normal;
  std::uint16_t blendSource = 256, blendDest = 256;  // of Alpha, each 0 to 256
  std::string_view blendText;  // upper case, as written; empty for none (held by the file)
  double xscale = 1, yscale = 1, angle = 0;  // angle in degrees
  // The frame's hit and hurt boxes, held by the file; the frames of one default share theirs.
  std::span<const AirBox> clsn1, clsn2;
  std::int32_t line = 0;  // 1-based line number of the frame in the file
};

struct AirAction {
  std::int32_t number = 0;
  std::int32_t line = 0;  // of its [Begin Action] line
  // Its frames, in the order of the file: a range of the AnimationFile's frames.
  std::span<const AirFrame> frames;
  // The index of the frame after the Loopstart line (the last one when there are several); 0
  // without one. It equals the count of frames when the line follows the last frame.
  std::int32_t loopStart = 0;
  bool hasLoopStart = false;
  std::int32_t interpolateLines = 0;  // Interpolate lines in the action, shown as the frames are

  // The ticks of one pass through the frames, -1 for ever when a frame holds for ever.
  std::int64_t TotalTicks() const;
};

struct AirNote {
  std::int32_t line = 0;
  std::string text;  // what was passed over or odd, for a person
};

// The actions' frames are ranges of frameBlocks, the frames' boxes ranges of boxBlocks and their
// blend texts views of blendTexts, which a move keeps in place: a file is moved, never copied.
struct AnimationFile {
  AnimationFile() = default;
  AnimationFile(AnimationFile&&) = default;
  AnimationFile& operator=(AnimationFile&&) = default;
  AnimationFile(const AnimationFile&) = delete;
  AnimationFile& operator=(const AnimationFile&) = delete;

  std::vector<AirAction> actions;  // in the order of the file
  // Where the actions' frames and the frames' boxes are held, read through AirAction::frames and
  // AirFrame::clsn1 and clsn2: a block of each for each part of the file that was read at once.
  std::vector<std::vector<AirFrame>> frameBlocks;
  std::vector<std::vector<AirBox>> boxBlocks;
  // The texts the frames' blendText views show: a list, whose texts stay in place as it grows.
  std::list<std::string> blendTexts;
  std::vector<AirNote> notes;   // the first kMostAnimationNotes, in the order of the file
  std::size_t notesBeyond = 0;  // notes that were not kept
  std::int32_t lines = 0;       // lines read
  bool readToEnd = true;        // false: a bound was reached and the rest was not read

  // The action of that number, or nullptr.
  const AirAction* Action(std::int32_t number) const;
};

// "", "H", "V" or "HV".
const char* FlipText(AirFlip flip);

// The animation file held in bytes.
AnimationFile AnimationFromBytes(std::span<const std::uint8_t> bytes);

// Reads the file at path through the bounded reader (kLargestAnimationFile) and parses it.
std::variant<AnimationFile, platform::FileFailure> ReadAnimationFile(const std::string& path);

}  // namespace tessaly::mdlMain
