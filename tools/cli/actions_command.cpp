// tessaly-cli actions: every action of an animation file, its frames and their boxes.
#include <string>
#include <variant>

#include "archive/animation_file.h"
#include "cli/command.h"
#include "cli/script_text.h"

namespace tessaly::cli {
namespace {

using mdlMain::AirAction;
using mdlMain::AirBox;
using mdlMain::AirFrame;
using mdlMain::AnimationFile;

// The opening bracket doubles as the test for the first box: while json is one character long,
// nothing has been added and no comma is due. Boxes 1,2,3,4 and 5,6,7,8 give [[1, 2, 3, 4], [5, 6,
// 7, 8]], and an empty span gives [].
std::string BoxesJson(std::span<const AirBox> boxes) {
  std::string json = "[";
  for (const AirBox& box : boxes) {
    json += (json.size() == 1 ? "[" : ", [") + std::to_string(box.x1) + ", " +
            std::to_string(box.y1) + ", " + std::to_string(box.x2) + ", " + std::to_string(box.y2) +
            "]";
  }
  return json + "]";
}

// One frame as an object on a single line. The blend text passes through ValidUtf8 before it is
// quoted, and the keys are the ones the help text in ActionsCommand lists, so the two change
// together.
std::string FrameJson(const AirFrame& frame) {
  return "{\"group\": " + std::to_string(frame.group) +
         ", \"item\": " + std::to_string(frame.item) + ", \"x\": " + std::to_string(frame.x) +
         ", \"y\": " + std::to_string(frame.y) + ", \"time\": " + std::to_string(frame.time) +
         ", \"flip\": " + JsonString(mdlMain::FlipText(frame.flip)) +
         ", \"blend\": " + JsonString(ValidUtf8(frame.blendText)) +
         ", \"clsn1\": " + BoxesJson(frame.clsn1) + ", \"clsn2\": " + BoxesJson(frame.clsn2) + "}";
}

std::string Json(const AnimationFile& file) {
  std::string json = "[";
  for (const AirAction& action : file.actions) {
    // Size 1 means that only the outer bracket is there, so the first action gets no comma.
    json += (json.size() == 1 ? "\n" : ",\n");
    json += "  {\"action\": " + std::to_string(action.number) +
            ", \"loop_start\": " + std::to_string(action.loopStart) + ", \"frames\": [";
    for (const AirFrame& frame : action.frames) {
      // The first frame is known by its address, because json already holds earlier text and its
      // size tells nothing here. This needs frame to stay a reference: a copy would have another
      // address, and a comma would then stand before the first frame too.
      json += (&frame == &action.frames.front() ? "\n    " : ",\n    ") + FrameJson(frame);
    }
    // An action without frames closes on its own line as "frames": []}.
    json += action.frames.empty() ? "]}" : "\n  ]}";
  }
  return json + (file.actions.empty() ? "]\n" : "\n]\n");
}

// Commas part the corners and spaces the boxes, as in "1,2,3,4 5,6,7,8". No boxes give an empty
// string, which Text avoids printing by testing the lists first.
std::string BoxesText(std::span<const AirBox> boxes) {
  std::string text;
  for (const AirBox& box : boxes) {
    text += (text.empty() ? "" : " ") + std::to_string(box.x1) + "," + std::to_string(box.y1) +
            "," + std::to_string(box.x2) + "," + std::to_string(box.y2);
  }
  return text;
}

std::string Text(const AnimationFile& file) {
  std::string text;
  for (const AirAction& action : file.actions) {
    // A negative total stands for an action that never ends, so it must not be printed as a number
    // of ticks.
    const std::int64_t ticks = action.TotalTicks();
    text += "action " + std::to_string(action.number) + ": " +
            std::to_string(action.frames.size()) + " frames, " +
            (ticks < 0 ? std::string("held for ever") : std::to_string(ticks) + " ticks");
    // The flag is tested and not the number, since loopStart 0 can also be a loop start that the
    // file names. The JSON form prints the number either way.
    if (action.hasLoopStart) text += ", loops from frame " + std::to_string(action.loopStart);
    text += "\n";
    for (std::size_t i = 0; i < action.frames.size(); ++i) {
      const AirFrame& frame = action.frames[i];
      text += "  " + std::to_string(i) + ": sprite " + std::to_string(frame.group) + "," +
              std::to_string(frame.item) + " at " + std::to_string(frame.x) + "," +
              std::to_string(frame.y) + ", " + std::to_string(frame.time) + " ticks";
      if (frame.flip != mdlMain::AirFlip::None) {
        text += ", flip " + std::string(mdlMain::FlipText(frame.flip));
      }
      if (!frame.blendText.empty()) text += ", blend " + ValidUtf8(frame.blendText);
      if (!frame.clsn1.empty()) text += ", hit " + BoxesText(frame.clsn1);
      if (!frame.clsn2.empty()) text += ", hurt " + BoxesText(frame.clsn2);
      text += "\n";
    }
  }
  return text;
}

int RunActions(Context& c) {
  const std::string& path = c.options.operands[0];
  auto read = mdlMain::ReadAnimationFile(path);
  // A read failure ends the command before std::get below, which would throw if read held the
  // failure. The file reference points into read, so read has to live until the output is written.
  if (auto* failure = std::get_if<platform::FileFailure>(&read)) {
    return c.Fail(kUnreadable, failure->path + ": " + failure->reason);
  }
  const AnimationFile& file = std::get<AnimationFile>(read);
  // With quiet the file is still read, so the exit code tells whether it could be, but neither
  // notes nor actions are printed.
  if (c.options.quiet) return kOk;
  // Notes go to the error output, which leaves the standard output as pure JSON for a script to
  // parse.
  for (const mdlMain::AirNote& note : file.notes) {
    c.err << path << ": line " << note.line << ": " << ValidUtf8(note.text) << "\n";
  }
  if (file.notesBeyond > 0) c.err << path << ": " << file.notesBeyond << " more notes\n";
  c.out << (c.Format() == "json" ? Json(file) : Text(file));
  return kOk;
}

}  // namespace

// RunActions takes operands[0] without a check, so it relies on the operand count given here. It
// tests only for "json"; another format name added to the list would print as text.
CommandSpec ActionsCommand() {
  return {
      "actions",
      "FILE.air",
      1,
      1,
      {"json", "text"},
      {"--format"},
      "print every action of an animation file, its frames and their boxes",
      "Prints each action of the animation file in the file's order: in JSON an array of\n"
      "{\"action\", \"loop_start\", \"frames\"}, each frame {\"group\", \"item\", \"x\", \"y\",\n"
      "\"time\", \"flip\", \"blend\", \"clsn1\", \"clsn2\"}: flip \"\", \"H\", \"V\" or \"HV\",\n"
      "blend in upper case as written (\"\" for none), the boxes as lists of [x1, y1, x2, y2]\n"
      "as written (clsn1 where the frame hits, clsn2 where it can be hit), loop_start the\n"
      "frame after Loopstart (0 without one). A line that fits nothing is passed over and\n"
      "named on the error output with its line number; it does not change the exit code.\n",
      RunActions};
}

}  // namespace tessaly::cli
