/*
 * Checks the reader of animation text: the actions, frames and boxes it yields, the lines it notes
 * as odd, and its bounds on size. Texts go through Read, and the result is flattened by Summary
 * and NoteLines into values that compare in one step and print readably on failure. Besides fixed
 * expectations, two tests compare the reader with itself, giving it the same content in a form
 * that takes another path through it. The last test goes through a real file instead of bytes in
 * memory.
 */
#include "archive/animation_file.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "support/animation_writer.h"
#include "support/temp_folder.h"

namespace tessaly::mdlMain {
namespace {

// The span only points into text, so text has to live until the call returns. The cast is allowed
// because any object may be viewed as unsigned bytes.
AnimationFile Read(std::string_view text) {
  return AnimationFromBytes(
      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Corners stand in the order x1, y1, x2, y2 and boxes are parted by "/", so two boxes give
// "1,2,3,4/5,6,7,8". No boxes give an empty text, which Summary leaves out altogether.
std::string Boxes(std::span<const AirBox> boxes) {
  std::string text;
  for (const AirBox& box : boxes) {
    text += (text.empty() ? "" : "/") + std::to_string(box.x1) + "," + std::to_string(box.y1) +
            "," + std::to_string(box.x2) + "," + std::to_string(box.y2);
  }
  return text;
}

// One line per action: "20@2: 20,0 0,0 6 c2=-15,-80,15,0 | ...", the loop start after "@" when
// the action has a Loopstart line, each frame's flip, blend, scale, angle and boxes when it has
// them.
std::string Summary(const AnimationFile& file) {
  std::ostringstream out;
  for (const AirAction& action : file.actions) {
    out << action.number;
    if (action.hasLoopStart) out << "@" << action.loopStart;
    if (action.interpolateLines > 0) out << " interpolate " << action.interpolateLines;
    out << ":";
    // Becomes " | " after the first frame, so an action without frames ends right after its colon,
    // as in "6:".
    const char* separator = " ";
    for (const AirFrame& frame : action.frames) {
      out << separator << frame.group << "," << frame.item << " " << frame.x << "," << frame.y
          << " " << frame.time;
      if (frame.flip != AirFlip::None) out << " " << FlipText(frame.flip);
      if (!frame.blendText.empty()) out << " " << frame.blendText;
      // The strengths are printed for alpha blends only: AS128D64 gives "AS128D64=128/64", while a
      // blend text that names none, such as X, is printed alone.
      if (frame.blend == AirBlend::Alpha) out << "=" << frame.blendSource << "/" << frame.blendDest;
      // Both factors are printed when either differs from 1, so a scale of 2 by 0.5 gives "x2,0.5"
      // and the default scale gives nothing.
      if (frame.xscale != 1 || frame.yscale != 1)
        out << " x" << frame.xscale << "," << frame.yscale;
      if (frame.angle != 0) out << " a" << frame.angle;
      if (!frame.clsn1.empty()) out << " c1=" << Boxes(frame.clsn1);
      if (!frame.clsn2.empty()) out << " c2=" << Boxes(frame.clsn2);
      separator = " | ";
    }
    out << "\n";
  }
  return out.str();
}

// Lines count from 1 and keep the order of the notes, so a comparison also checks that order. The
// wording of the notes is not compared here.
std::vector<std::int32_t> NoteLines(const AnimationFile& file) {
  std::vector<std::int32_t> lines;
  for (const AirNote& note : file.notes) lines.push_back(note.line);
  return lines;
}

// One row of the table below: text is read, and summary and notes are what must come out. The name
// is printed with a failure.
struct Case {
  const char* name;
  std::string text;
  std::string summary;
  std::vector<std::int32_t> notes;  // lines named
};

TEST(AnimationFile, ReadsEachRuleAndEachOddity) {
  const std::vector<Case> cases = {
      {"the example of the layout: default and single-frame boxes, loop start, flip, blend",
       testing::WalkingAnimationText(),
       "20@2: 20,0 0,0 6 c2=-15,-80,15,0 | 20,1 0,0 6 c2=-15,-80,15,0 | "
       "20,2 2,0 5 H c2=-15,-80,15,0 | 20,3 0,0 5 A c1=10,-60,40,-40 c2=-15,-80,15,0 | "
       "-1,0 0,0 3 c2=-15,-80,15,0\n",
       {}},
      {"every count of fields, empty fields taking their defaults",
       "[Begin Action 1]\n"
       "1,2,3,4,5\n"
       "1,2,3,4,5,V\n"
       "1,2,3,4,5,VH,S\n"
       "1,2,3,4,5,,AS128D64,2,0.5\n"
       "1,2,3,4,5,hv,a1,1.5,-2,45\n"
       ",,,,\n"
       "1, 2, -3, -4, -1, , , , , 90\n",
       "1: 1,2 3,4 5 | 1,2 3,4 5 V | 1,2 3,4 5 HV S | 1,2 3,4 5 AS128D64=128/64 x2,0.5 | "
       "1,2 3,4 5 HV A1 x1.5,-2 a45 | 0,0 0,0 0 | 1,2 -3,-4 -1 a90\n",
       {}},
      {"every blend, and texts that name none drawn normally and named",
       "[Begin Action 2]\n"
       "0,0,0,0,1,,A\n"
       "0,0,0,0,1,,sub\n"
       "0,0,0,0,1,,as300d0\n"
       "0,0,0,0,1,,X\n"
       "0,0,0,0,1,,AS1\n"
       "0,0,0,0,1,Q\n",
       "2: 0,0 0,0 1 A | 0,0 0,0 1 SUB | 0,0 0,0 1 AS300D0=256/0 | 0,0 0,0 1 X | "
       "0,0 0,0 1 AS1 | 0,0 0,0 1\n",
       {5, 6, 7}},
      {"keywords in any letter case with blanks around them, CR LF line ends, comments",
       "  [ begin  ACTION  7 ]  ; seven\r\n"
       "clsn2default : 2\r\n"
       "  CLSN2 [ 0 ] = 1,2,3,4\r\n"
       "\tclsn2[1]=5 , 6 , 7 , 8 ;second\r\n"
       "7,0,0,0,4\r\n"
       "  loopSTART  \r\n"
       "7,1,0,0,4\r\n"
       "interpolate  OFFSET\r\n"
       "Interpolate Angle\r\n"
       "7,2,0,0,4\r\n",
       "7@1 interpolate 2: 7,0 0,0 4 c2=1,2,3,4/5,6,7,8 | 7,1 0,0 4 c2=1,2,3,4/5,6,7,8 | "
       "7,2 0,0 4 c2=1,2,3,4/5,6,7,8\n",
       {}},
      {"a single frame's boxes replace the default of their kind only, for that frame only",
       "[Begin Action 3]\n"
       "Clsn1Default: 1\n"
       "Clsn1[0] = 1,1,1,1\n"
       "Clsn2Default: 1\n"
       "Clsn2[0] = 2,2,2,2\n"
       "Clsn2: 1\n"
       "Clsn2[0] = 3,3,3,3\n"
       "3,0,0,0,1\n"
       "Clsn1: 0\n"
       "3,1,0,0,1\n"
       "3,2,0,0,1\n"
       "Clsn2Default: 0\n"
       "3,3,0,0,1\n"
       "[Begin Action 4]\n"
       "4,0,0,0,1\n",
       "3: 3,0 0,0 1 c1=1,1,1,1 c2=3,3,3,3 | 3,1 0,0 1 c2=2,2,2,2 | "
       "3,2 0,0 1 c1=1,1,1,1 c2=2,2,2,2 | 3,3 0,0 1 c1=1,1,1,1\n"
       "4: 4,0 0,0 1\n",
       {}},
      {"the first of two actions of one number counts; other sections and what stands before "
       "the first action are passed over",
       "0,0,0,0,1\n"
       "Clsn2[0] = 1,1,1,1\n"
       "[Remap]\n"
       "0,0,0,0,1\n"
       "[Begin Action 5]\n"
       "5,0,0,0,1\n"
       "[Begin Action 5]\n"
       "5,9,0,0,1\n"
       "[Begin Action x]\n"
       "6,0,0,0,1\n"
       "[Begin Action 6]\n",
       "5: 5,0 0,0 1\n6:\n",
       {1, 2, 7, 9}},
      {"a Loopstart after the last frame, twice in one action, and in an action without frames",
       "[Begin Action 8]\n"
       "Loopstart\n"
       "8,0,0,0,1\n"
       "Loopstart\n"
       "[Begin Action 9]\n"
       "Loopstart\n",
       "8@1: 8,0 0,0 1\n9@0:\n",
       {4}},
      {"damaged lines: too few fields, numbers with blanks or a trailing point, words",
       "[Begin Action 10]\n"
       "10,0,0,0\n"
       "10,0,1 0,0,5\n"
       "10.,1.,2.,3.9,4.\n"
       "10,2,-.5,+7,-1.\n"
       "walk\n"
       "10,3,0,0,x\n"
       "10,4,0,0,-3\n"
       "1,2,3,4,5,,,1,1,0,9\n",
       "10: 10,1 2,3 4 | 10,2 0,7 -1 | 10,4 0,0 -3 | 1,2 3,4 5\n",
       {2, 3, 6, 7, 8, 9}},
      {"counts that more or fewer boxes follow, box lines that fit no count, a count of 0",
       "[Begin Action 11]\n"
       "Clsn2: 3\n"
       "Clsn2[0] = 1,1,1,1\n"
       "Clsn2[1] = 2,2,2,2\n"
       "11,0,0,0,1\n"
       "Clsn1: 1\n"
       "Clsn1[0] = 3,3,3,3\n"
       "Clsn1[1] = 4,4,4,4\n"
       "Clsn2[0] = 5,5,5,5\n"
       "Clsn1: 1\n"
       "Clsn1[0] = 1,2,3\n"
       "Clsn1[0] = 1,2,3,4,5\n"
       "Clsn1: -1\n"
       "Clsn1[] = 1,2,3,4\n"
       "11,1,0,0,1\n",
       "11: 11,0 0,0 1 c2=1,1,1,1/2,2,2,2 | 11,1 0,0 1\n",
       {2, 8, 9, 10, 11, 12, 13, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AnimationFile file = Read(c.text);
    EXPECT_EQ(Summary(file), c.summary);
    EXPECT_EQ(NoteLines(file), c.notes);
    // Damaged lines are noted and passed over; they do not count as stopping early.
    EXPECT_TRUE(file.readToEnd);
  }
}

// Most frame lines, box lines and box counts have a plain form that is read in one pass; a "+"
// before the first number of each line leaves its meaning as it is but takes it out of that form,
// to the reading of any line. Both must give the same frames, boxes and notes.
TEST(AnimationFile, PlainLinesAreReadAsAnyOther) {
  // The texts mix plain lines with near misses: a tenth digit, a carriage return inside a line,
  // too many fields, a missing last line end. A fast pass that took one of them wrongly would
  // differ from the general reading.
  const std::vector<std::string> texts = {
      "1,2,3,4,5\n 1 , -2 ,3,\t4, 5 \n1,2,3,4,5 ; comment\n1,2,3,4,5\r\n1,2,3,4,5,\n",
      "1,2,3,4,-1,h\n1,2,3,4,5,vh,as64d192\n1,2,3,4,5, , a1 ,1.25, .5, 7.\n1,2,3,4,5,,,,,\n",
      "1,2,3,4,5,,,,,,\n1,2,3,4,-7\n1,2,3,4,5,X\n1,2,3,4,5,,Q\n1,2,3,4,5,,,x\n",
      "123456789,1,1,1,1\n1234567890,1,1,1,1\n1,2,3,4,5\r;\n1,2,3,4,5\rx\n1,2,3,4\n1,2,3,4,5",
      "Clsn2Default: 2\n Clsn2[0] = 1, -2, 3, 4\nclsn2 [1]=5,6,7,8 ; c\r\nClsn2[2] = 1,2,3,4\n"
      "0,0,0,0,1\nClsn1: 1\nClsn2[0] = 1,2,3,4\nClsn1[0] = 9,9,9,9\r\n0,0,0,0,1\n",
      "CLSN1 DEFAULT : 1 ;x\nClsn1[0] = 1,2,3\nClsn1: 0\r\n1,1,1,1,1\nClsn2: 1\nClsn2[0] = 1,2,3,4 "
      "x\n"
      "Clsn2: 1\nClsn2[0] = 1,2,3,4\r \n1,1,1,1,1\n",
  };
  // The line with a "+" before its first number: after its "=" or ":" in a box line or count.
  const auto signedLine = [](const std::string& line) {
    // The search starts at the "=" or ":" because the keyword holds digits of its own: "Clsn2[0] =
    // 1,2,3,4" has to become "Clsn2[0] = +1,2,3,4", not "Clsn+2[0]". A frame line has neither sign
    // and is searched from its start, so "1,2,3,4,5" becomes "+1,2,3,4,5". The first number of a
    // line added to the texts should not be negative, as the plus would land between its minus and
    // its digits.
    std::size_t at = line.find_first_of("=:");
    at = line.find_first_of("0123456789", at == std::string::npos ? 0 : at);
    return at == std::string::npos ? line : line.substr(0, at) + "+" + line.substr(at);
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::string signedText;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) signedText += signedLine(line) + "\n";
    // The loop ends each line with a line end, even the last one of a text that had none; it is
    // taken off again so that both readings finish in the same way.
    if (!text.ends_with('\n')) signedText.pop_back();
    const AnimationFile plain = Read("[Begin Action 1]\n" + text);
    const AnimationFile general = Read("[Begin Action 1]\n" + signedText);
    // Without this, two readings that both found nothing would pass as equal.
    ASSERT_FALSE(plain.actions.empty());
    EXPECT_EQ(Summary(plain), Summary(general));
    EXPECT_EQ(NoteLines(plain), NoteLines(general));
    EXPECT_EQ(plain.lines, general.lines);
  }
}

TEST(AnimationFile, AnEmptyFileHasNoActions) {
  const AnimationFile file = AnimationFromBytes({});
  EXPECT_TRUE(file.actions.empty());
  // No bytes count as no lines, not as one empty line.
  EXPECT_EQ(file.lines, 0);
  EXPECT_TRUE(file.readToEnd);
}

TEST(AnimationFile, TotalTicksAndLookup) {
  const AnimationFile file =
      Read("[Begin Action 0]\n0,0,0,0,3\n0,1,0,0,4\n[Begin Action 1]\n1,0,0,0,3\n1,1,0,0,-1\n");
  ASSERT_EQ(file.actions.size(), 2u);
  EXPECT_EQ(file.actions[0].TotalTicks(), 7);
  // A frame time of -1 makes the whole total -1; plain adding would give 3 - 1 = 2.
  EXPECT_EQ(file.actions[1].TotalTicks(), -1);
  // Compares addresses: Action gives a pointer into the file's own list, so it is usable only
  // while file lives and that list is not changed.
  EXPECT_EQ(file.Action(1), &file.actions[1]);
  EXPECT_EQ(file.Action(2), nullptr);
  EXPECT_EQ(file.lines, 6);
}

TEST(AnimationFile, ALineWithoutItsEndAndAVeryLongLineAreRead) {
  const std::string longLine(200'000, 'x');
  // The frame stands after the long line and has no line end, so it appears in the summary only if
  // the reader gets past the one and accepts the other.
  const AnimationFile file = Read("[Begin Action 0]\n" + longLine + "\n0,0,0,0,1");
  EXPECT_EQ(Summary(file), "0: 0,0 0,0 1\n");
  // An assertion that stops the test, since the next line reads notes[0].
  ASSERT_EQ(NoteLines(file), std::vector<std::int32_t>{2});
  // The note must not carry the whole line: 200,000 characters go in and fewer than 120 may come
  // out.
  EXPECT_LT(file.notes[0].text.size(), 120u);
}

// A file of garbage is read to its end at the cost of a pass over it, keeping a bounded number
// of notes; a file of more frames than the bound is read up to the bound.
TEST(AnimationFile, GarbageAndHugeCountsStayBounded) {
  // 50 MB: a MiB of random bytes, over and over. No "[": a section header would make the lines
  // after it another section's, passed over without a note.
  std::mt19937 random(7);
  std::string block(1 << 20, '\0');
  for (char& c : block) {
    // About one character in 51 is a line end: one in 64 by choice, and a few more where the
    // random byte happens to be one. That makes roughly 20,000 lines in a block and a million in
    // all, far more than the 100,000 uncounted notes asked for below.
    c = static_cast<char>(random() % 64 == 0 ? '\n' : random() % 256);
    if (c == '[') c = ']';
  }
  std::string garbage;
  for (int i = 0; i < 50; ++i) garbage += block;
  // The replacement is exactly 20 characters long, so the size stays the same. It opens an action,
  // without which the garbage would stand before the first one, and its "1,1" runs on into the
  // random bytes.
  garbage.replace(0, 20, "[Begin Action 1]\n1,1");
  const AnimationFile noise = Read(garbage);
  EXPECT_TRUE(noise.readToEnd);
  // Notes past the bound are only counted, in notesBeyond, so the memory they take does not grow
  // with the file.
  EXPECT_EQ(noise.notes.size(), kMostAnimationNotes);
  EXPECT_GT(noise.notesBeyond, 100'000u);

  std::string frames = "[Begin Action 0]\n";
  // The "<=" writes one frame more than the bound, the smallest file that must be cut short.
  for (std::size_t i = 0; i <= kMostAnimationFrames; ++i) frames += "0,0,0,0,1\n";
  const AnimationFile many = Read(frames);
  EXPECT_FALSE(many.readToEnd);
  ASSERT_EQ(many.actions.size(), 1u);
  EXPECT_EQ(many.actions[0].frames.size(), kMostAnimationFrames);
  // Calling back() on an empty list is undefined, so the test stops here if there is no note.
  ASSERT_FALSE(many.notes.empty());
  EXPECT_NE(many.notes.back().text.find("the rest of the file is not read"), std::string::npos);
}

// A large file is read in parts at once, each from a section header on; it gives what one reading
// from the start gives: the same file with a blank before each "[" has no place to part at.
TEST(AnimationFile, AFileReadInPartsIsReadAsAWhole) {
  std::string text;
  // Odd seeds number their actions anew, even ones repeat the first seed's, which the first part
  // holds: later parts drop them with their notes.
  for (unsigned seed = 1; text.size() < 3'000'000; ++seed) {
    text += testing::VariedAnimationText(400, seed, true, seed % 2 == 1 ? 10'000 * seed : 0);
  }
  std::string whole;
  for (std::size_t i = 0; i < text.size(); ++i) {
    whole += text[i];
    // Turns a line end followed by "[" into a line end, a blank and "[". A header may have blanks
    // before it, so the meaning and the number of lines stay the same. The first header has no
    // line end before it and stays as it is.
    if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '[') whole += ' ';
  }
  const AnimationFile parts = Read(text);
  const AnimationFile one = Read(whole);
  // Makes sure the text really gave many actions, so that the comparisons below are not between
  // two nearly empty results.
  ASSERT_GT(parts.actions.size(), 2000u);
  EXPECT_EQ(Summary(parts), Summary(one));
  EXPECT_EQ(NoteLines(parts), NoteLines(one));
  EXPECT_EQ(parts.notesBeyond, one.notesBeyond);
  EXPECT_EQ(parts.lines, one.lines);
  // Summary and NoteLines leave out the wording, so it is compared here; the line number is
  // printed to find the note that differs.
  for (std::size_t n = 0; n < parts.notes.size(); ++n) {
    EXPECT_EQ(parts.notes[n].text, one.notes[n].text) << parts.notes[n].line;
  }
}

TEST(AnimationFile, TheFileIsReadThroughTheBoundedReader) {
  testing::TempFolder folder;
  const std::string path = folder.Path() + "kfm.air";
  // The result tests true on a failure, so ASSERT_FALSE means the file was written.
  ASSERT_FALSE(platform::WriteWholeFile(path, std::string_view("[Begin Action 0]\n0,0,0,0,1\n")));
  auto read = ReadAnimationFile(path);
  ASSERT_TRUE(std::holds_alternative<AnimationFile>(read));
  EXPECT_EQ(Summary(std::get<AnimationFile>(read)), "0: 0,0 0,0 1\n");
  auto missing = ReadAnimationFile(folder.Path() + "none.air");
  ASSERT_TRUE(std::holds_alternative<platform::FileFailure>(missing));
  // A folder's path has to end in a failure value as well, just as a missing file does, and not in
  // an animation without actions.
  auto folderRead = ReadAnimationFile(folder.Path());
  EXPECT_TRUE(std::holds_alternative<platform::FileFailure>(folderRead));
}

}  // namespace
}  // namespace tessaly::mdlMain
