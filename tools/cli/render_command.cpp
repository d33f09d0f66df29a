// tessaly-cli render: the frames of one action of the character's animation file as PNG files on
// one canvas, with their ticks, and on request as one animated PNG.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <variant>

#include "archive/animated_png.h"
#include "archive/animation_file.h"
#include "archive/png_image.h"
#include "cli/command.h"
#include "cli/opened_archive.h"
#include "cli/output.h"
#include "cli/script_text.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "viewer/animation_sprites.h"
#include "viewer/frame_drawing.h"

namespace tessaly::cli {
namespace {

using mdlMain::AirAction;
using mdlMain::AirFrame;
using mdlMain::AnimationFile;

// The widest and tallest canvas written, and the most bytes it may have: the frames of real
// actions stay far inside them. The canvas is held once, and the animated PNG holds every frame
// of its loop: a few bytes of animation file cannot make it more than these.
constexpr std::int32_t kLargestCanvasSide = 16384;
// At 4 bytes a pixel this allows 16,777,216 pixels: 4096 x 4096 just fits, and a canvas 16384 wide
// may be at most 1024 tall.
constexpr std::int64_t kLargestCanvasBytes = std::int64_t{64} << 20;
// Room for four canvases of the largest size; a loop that needs exactly this much still passes.
constexpr std::int64_t kLargestLoopBytes = std::int64_t{256} << 20;

// The whole text must be one decimal number that fits 32 bits. from_chars accepts a leading minus
// but no plus sign or space; "12x" stops before the end and is refused, as are empty text and a
// number too large.
std::optional<std::int32_t> ActionNumber(const std::string& text) {
  std::int32_t value = 0;
  const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || at != text.data() + text.size()) return std::nullopt;
  return value;
}

// The frame number is padded to at least three digits so that names sort in playing order: frame 7
// of action 200 gives action200_007.png, while frame 1000 simply takes four digits.
std::string FrameFileName(const AirAction& action, std::size_t frame) {
  char number[8];
  std::snprintf(number, sizeof number, "%03zu", frame);
  return "action" + std::to_string(action.number) + "_" + number + ".png";
}

// The frames an animated PNG of the action shows: from the loop start to the end, played for
// ever; or, when a frame holds for ever, from the first frame to that one, played once. Frames
// of no tick are left out.
std::vector<std::size_t> LoopFrames(const AirAction& action, std::uint32_t& plays) {
  std::vector<std::size_t> shown;
  const std::size_t count = action.frames.size();
  // hold equal to count means that no frame holds; otherwise it is the first frame with a negative
  // time, since nothing after it would ever be shown.
  std::size_t hold = count;
  for (std::size_t f = 0; f < count; ++f) {
    if (action.frames[f].time < 0) {
      hold = f;
      break;
    }
  }
  // In an animated PNG a play count of 0 means endless repetition.
  plays = hold < count ? 1 : 0;
  const std::size_t loop = static_cast<std::size_t>(action.loopStart);
  // With five frames and loop start 2 the range is frames 2 to 4. If frame 3 holds, it is frames 0
  // to 3 and the loop start is ignored, because playback never gets back to it. A loop start past
  // the last frame counts as 0.
  const std::size_t from = hold < count || loop >= count ? 0 : loop;
  const std::size_t to = hold < count ? hold + 1 : count;
  for (std::size_t f = from; f < to; ++f) {
    // The test is against 0 and not for a positive time, so the holding frame with its negative
    // time stays in. The result is empty when every frame has zero ticks.
    if (action.frames[f].time != 0) shown.push_back(f);
  }
  return shown;
}

// Works in two passes over the frames: the first finds the sprites and the canvas, the second
// draws and writes. Every size limit is checked between them, before the folder is made, so an
// action refused for its size leaves nothing on disk.
int RunRender(Context& c) {
  Opened opened;
  if (const int code = OpenToRead(c, c.options.operands[0], opened); code != kOk) return code;
  const std::optional<std::int32_t> number = ActionNumber(c.options.operands[1]);
  if (!number) {
    return c.Fail(kUsage, c.options.operands[1] + ": not an action number");
  }
  // A path given with --air wins over the one found when the archive was opened.
  const std::string airPath = c.options.air.value_or(opened.palettes.animationPath);
  if (airPath.empty()) {
    return c.Fail(kUnreadable,
                  opened.path + ": no animation file is named beside it; give one with --air");
  }
  auto read = mdlMain::ReadAnimationFile(airPath);
  if (auto* failure = std::get_if<platform::FileFailure>(&read)) {
    return c.Fail(kUnreadable, failure->path + ": " + failure->reason);
  }
  const AnimationFile& file = std::get<AnimationFile>(read);
  const AirAction* action = file.Action(*number);
  if (action == nullptr) {
    return c.Fail(kUsage, airPath + ": there is no action " + std::to_string(*number));
  }

  // Each frame's sprite, and the canvas that holds them all with the axis point at one place.
  viewer::AnimationSprites sprites;
  // Indexed by frame, like pictures and kept below. An empty entry means nothing to draw, but the
  // frame still gets its transparent PNG and its row in frames.tsv, so file numbers match frame
  // numbers.
  std::vector<std::optional<viewer::FrameSprite>> drawn(action->frames.size());
  // The canvas starts as the pixel at the axis point and only grows, so it is never empty, and
  // left and top never exceed 0. Bounds of -20,-90 to 30,5 give 50 x 95 pixels with the axis point
  // at 20,90.
  viewer::FrameBounds canvas{0, 0, 1, 1};
  for (std::size_t f = 0; f < action->frames.size(); ++f) {
    const AirFrame& frame = action->frames[f];
    // Group -1 asks for no sprite, so this is no error and is not reported.
    if (frame.group == -1) continue;
    const int row = sprites.RowOf(opened.rows, frame.group, frame.item);
    // This reason stands when no row is found, as Sprite is not called then.
    std::string why = "the archive has no sprite " + std::to_string(frame.group) + "," +
                      std::to_string(frame.item);
    if (row >= 0) drawn[f] = sprites.Sprite(opened.archive, opened.rows, row, why);
    if (!drawn[f]) {
      // --quiet drops only the message; the frame is left empty either way and the command goes
      // on.
      if (!c.options.quiet) {
        c.err << airPath << ": line " << frame.line << ": frame " << f
              << " is drawn as nothing: " << why << "\n";
      }
      continue;
    }
    const viewer::FrameBounds b = viewer::BoundsOf(*drawn[f], frame);
    canvas = {std::min(canvas.left, b.left), std::min(canvas.top, b.top),
              std::max(canvas.right, b.right), std::max(canvas.bottom, b.bottom)};
  }
  // Computed in 64 bits, so that bounds far apart cannot overflow the subtraction.
  const std::int64_t width = std::int64_t{canvas.right} - canvas.left;
  const std::int64_t height = std::int64_t{canvas.bottom} - canvas.top;
  // This has to come before the product below: with both sides at most 16384, the byte count is at
  // most 1 GiB, and both sides fit the 32-bit values used for drawing.
  if (width > kLargestCanvasSide || height > kLargestCanvasSide) {
    return c.Fail(kDamaged, airPath + ": the frames of action " + std::to_string(*number) +
                                " reach over " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels, more than a canvas of " +
                                std::to_string(kLargestCanvasSide) + " a side");
  }
  const std::int64_t canvasBytes = width * height * 4;
  if (canvasBytes > kLargestCanvasBytes) {
    return c.Fail(kDamaged, airPath + ": the frames of action " + std::to_string(*number) +
                                " reach over " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels, more than the " +
                                std::to_string(kLargestCanvasBytes >> 20) +
                                " MiB a canvas may have");
  }
  std::uint32_t plays = 0;
  std::vector<std::size_t> loop;
  // Without --apng the loop stays empty, so the limit below always passes and no frame is kept in
  // memory.
  if (c.options.apng) loop = LoopFrames(*action, plays);
  // A 1024 x 1024 canvas takes 4 MiB, so a loop of 64 such frames passes and one of 65 is refused.
  if (static_cast<std::int64_t>(loop.size()) * canvasBytes > kLargestLoopBytes) {
    return c.Fail(kDamaged, airPath + ": the " + std::to_string(loop.size()) +
                                " frames of the loop of action " + std::to_string(*number) +
                                " on a canvas of " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels need more than the " +
                                std::to_string(kLargestLoopBytes >> 20) +
                                " MiB an animated PNG may hold");
  }

  const std::filesystem::path folder = platform::PathOf(c.options.operands[2]);
  std::error_code error;
  // Missing parent folders are made too, and a folder that already exists is no error.
  std::filesystem::create_directories(folder, error);
  if (error) {
    return c.Fail(kWriteFailed,
                  platform::Utf8Of(folder) + ": the folder cannot be made: " + error.message());
  }
  const auto w = static_cast<std::int32_t>(width), h = static_cast<std::int32_t>(height);
  // Only the frames of the animated PNG's loop are kept; the others share one canvas.
  std::vector<std::vector<std::uint8_t>> pictures(action->frames.size());
  std::vector<bool> kept(action->frames.size(), false);
  for (std::size_t f : loop) kept[f] = true;
  std::vector<std::uint8_t> scratch;
  std::string tsv = "file\tticks\n";
  std::vector<platform::FileFailure> failures;
  for (std::size_t f = 0; f < action->frames.size(); ++f) {
    // A frame of the loop is drawn into its own buffer, which the encoder needs later; any other
    // reuses scratch, whose contents are done with once its PNG is written.
    std::vector<std::uint8_t>& picture = kept[f] ? pictures[f] : scratch;
    // Zeroing makes every pixel transparent and, in scratch, wipes the frame drawn before.
    picture.assign(static_cast<std::size_t>(canvasBytes), 0);
    if (drawn[f]) {
      viewer::DrawFrameRgba(picture, w, h, canvas.left, canvas.top, *drawn[f], action->frames[f]);
    }
    const std::string name = FrameFileName(*action, f);
    // A failed write is noted and the loop goes on, so one run attempts every file and the
    // failures are reported together at the end.
    if (auto failure = WriteRgbaPng(platform::Utf8Of(folder / name), w, h, picture)) {
      failures.push_back(*failure);
    }
    // The time is listed unclamped, so a holding frame shows its negative value here.
    tsv += TsvField(name) + "\t" + std::to_string(action->frames[f].time) + "\n";
  }
  if (auto failure = platform::WriteWholeFile(platform::Utf8Of(folder / "frames.tsv"), tsv)) {
    failures.push_back(*failure);
  }
  if (c.options.apng) {
    std::vector<AnimatedPngFrame> frames;
    for (std::size_t f : loop) {
      const std::int32_t time = action->frames[f].time;
      // The format stores a delay in 16 bits: 70000 ticks become 65535, and the negative time of a
      // holding frame becomes 0, which does no harm as that frame is the last of a single play.
      frames.push_back({pictures[f], static_cast<std::uint16_t>(std::clamp(time, 0, 65535))});
    }
    std::vector<std::uint8_t> bytes;
    if (auto reason = EncodeAnimatedPng(w, h, frames, plays, bytes)) {
      return c.Fail(kWriteFailed, *c.options.apng + ": " + *reason);
    }
    if (auto failure = platform::WriteWholeFile(*c.options.apng, bytes)) {
      failures.push_back(*failure);
    }
  }
  if (!failures.empty()) return ReportFailures(c, failures);
  // The axis point is 0,0 in frame coordinates, so its place in the picture is the negated left
  // and top of the canvas.
  c.Say(std::to_string(action->frames.size()) + " frames of action " + std::to_string(*number) +
        " written to " + platform::Utf8Of(folder) + ", " + std::to_string(w) + " x " +
        std::to_string(h) + " pixels, the axis point at " + std::to_string(-canvas.left) + "," +
        std::to_string(-canvas.top));
  return kOk;
}

}  // namespace

CommandSpec RenderCommand() {
  return {"render",
          "FILE.sff ACTION DIR",
          3,
          3,
          {},
          {"--air", "--apng"},
          "write the frames of one action as PNG files, and on request as one animated PNG",
          "Writes each frame of action ACTION of the character's animation file (the anim key\n"
          "of its definition file, else FILE.air beside FILE.sff, or the file --air names) into\n"
          "DIR as actionN_KKK.png: 8-bit RGBA pictures of one size that holds every frame, the\n"
          "axis point at the same place in each, each frame's sprite at its offset and flipped\n"
          "as it asks, transparent elsewhere (blends are the engine's drawing over the stage and\n"
          "are not applied). frames.tsv lists each file with its ticks of 1/60 s. With --apng,\n"
          "FILE.png is one animated PNG of the loop: the frames from the loop start on, played\n"
          "for ever, or, when a frame holds for ever, the frames up to it, played once; each\n"
          "frame's delay is its ticks. A frame whose sprite the archive lacks is drawn as\n"
          "nothing and named on the error output.\n",
          RunRender};
}

}  // namespace tessaly::cli
