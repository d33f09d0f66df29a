// The archive maker run as the batch runs it: the parameter file on standard input, the log on
// standard output, in the work folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <variant>

#include "platform/file_io.h"
#include "platform/process.h"
#include "support/pcx_writer.h"
#include "support/reference_maker.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"
#include "support/unreadable_paths.h"

namespace tessaly {
namespace {

// The change is applied before encoding, so a test can spoil one property, such as the number of
// planes, and keep the rest of the image valid.
std::vector<std::uint8_t> Pcx(void (*change)(testing::PcxImage&) = nullptr) {
  testing::PcxImage image;
  image.width = 4;
  image.height = 3;
  image.pixels = testing::MixedPixels(4, 3);
  image.palette = testing::RampPalette();
  if (change != nullptr) change(image);
  return testing::EncodePcx(image);
}

// The exit code and all the maker wrote to standard output.
struct Build {
  int exit_code;
  std::string log;
};

// Leaves hero_SFF.txt and CreateLog.txt in the folder, which counts for tests that list it, and
// overwrites both on a second run. The environment takes entries of the form NAME=value.
Build RunMaker(const testing::TempFolder& folder, const std::string& parameters,
               const std::vector<std::string>& environment = {}) {
  platform::WriteWholeFile(folder / "hero_SFF.txt", std::string_view(parameters));
  int code = testing::RunTool({testing::BuiltProgram("sprmaker.exe")}, folder.Path(),
                              folder / "hero_SFF.txt", folder / "CreateLog.txt", environment);
  return {code, testing::ReadText(folder / "CreateLog.txt")};
}

// Five lines: the file, the group, the item 0, the axis X and the axis Y 0. Group and axis are
// text so that a test can write numbers that do not fit their fields.
std::string Entry(const std::string& pcx, const std::string& group = "0",
                  const std::string& axis_x = "0") {
  return pcx + "\r\n" + group + "\r\n0\r\n" + axis_x + "\r\n0\r\n";
}

const std::string kHeader = "#\r\n1\r\n2\r\nhero.sff\r\n#\r\n1\r\n1\r\n";

TEST(ArchiveMaker, BuildsTheNamedFileAndLogsEverySprite) {
  testing::TempFolder folder;
  platform::WriteWholeFile(folder / "a.pcx", Pcx());
  Build build = RunMaker(folder, kHeader + Entry("a.pcx", "9000") + Entry("a.pcx", "1") + "\r\n");
  EXPECT_EQ(build.exit_code, 0) << build.log;
  EXPECT_NE(build.log.find("sprite 0: a.pcx, group 9000, item 0, axis 0,0, own palette\n"),
            std::string::npos)
      << build.log;
  // A second naming of the first subfile's file links to subfile 0, storing nothing.
  EXPECT_NE(build.log.find(
                "sprite 1: a.pcx, group 1, item 0, axis 0,0, linked to sprite 0, shared palette\n"),
            std::string::npos)
      << build.log;
  EXPECT_NE(build.log.find("hero.sff written: 2 sprites"), std::string::npos);
  std::vector<std::uint8_t> sff;
  // ReadWholeFile returns a value that tests as true on failure, hence ASSERT_FALSE.
  ASSERT_FALSE(platform::ReadWholeFile(folder / "hero.sff", sff, platform::kMiB));
  // The header, two subheaders and the image once: the second sprite costs 32 bytes, though its
  // group and palette flag differ.
  EXPECT_EQ(sff.size(), 512 + 2 * 32 + Pcx().size());
}

// The maker writes the file as it reads the PCX files; it must come out as the whole file laid
// out in memory at once does.
TEST(ArchiveMaker, StreamsTheFileThatTheWholeLayoutMakes) {
  struct Case {
    const char* name;
    int sprites;
    int files;       // how many different PCX files the sprites name
    int largeEvery;  // every that many files is larger than one write (0: none)
  };
  // In the second case sprites 0 to 89 name a new file each and the other 310 repeat one of them.
  const Case cases[] = {
      {"one sprite", 1, 1, 0},
      {"repeated files: links, copies, own and shared palettes", 400, 90, 0},
      {"images larger than one write between small ones", 12, 7, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    std::vector<std::vector<std::uint8_t>> files;
    for (int f = 0; f < c.files; ++f) {
      // With 7 files and largeEvery 3, files 1 and 4 are large. The test for zero has to come
      // first, or the remainder would divide by zero.
      const bool large = c.largeEvery != 0 && f % c.largeEvery == 1;
      testing::PcxImage image;
      image.width = large ? 1200 : 3 + f % 5;
      image.height = large ? 1000 : 2 + f % 3;
      image.pixels = testing::MixedPixels(image.width, image.height, static_cast<unsigned>(f));
      image.palette = testing::RampPalette();
      // There are at most 90 files, so f fits the byte and gives each a palette of its own.
      image.palette[0] = static_cast<std::uint8_t>(f);
      files.push_back(testing::EncodePcx(image));
      platform::WriteWholeFile(folder / ("f" + std::to_string(f) + ".pcx"), files.back());
    }
    std::vector<testing::ReferenceSprite> sprites;
    std::vector<std::vector<std::uint8_t>> images;
    std::string parameters = "#\r\n1\r\n2\r\nhero.sff\r\n";
    unsigned pick = 7;
    for (int k = 0; k < c.sprites; ++k) {
      // Unsigned arithmetic wraps round, so the sequence is well defined and the same in each run.
      // The choices below take bits from 8 and 20 upwards, as the lowest bits of such a generator
      // repeat after a few steps.
      pick = pick * 1103515245u + 12345u;
      // Naming the files in order first makes sure that each is used before the repeats begin.
      const int f =
          k < c.files ? k : static_cast<int>((pick >> 8) % static_cast<unsigned>(c.files));
      // Group and item together number the sprite: 57 is group 5, item 7. Over 400 sprites the
      // axes run from -200 to 199 and from 300 down to -99, so both signs occur. The first three
      // sprites have their own palette, later ones about one time in four.
      testing::ReferenceSprite sprite{
          "f" + std::to_string(f) + ".pcx",   static_cast<std::uint16_t>(k / 10),
          static_cast<std::uint16_t>(k % 10), static_cast<std::int16_t>(k - 200),
          static_cast<std::int16_t>(300 - k), k < 3 || (pick >> 20) % 4 == 0};
      // These three lines apply to the sprite right after them; without them it shares the palette
      // in force.
      if (sprite.own_palette) parameters += "#\r\n1\r\n1\r\n";
      parameters += sprite.pcx + "\r\n" + std::to_string(sprite.group) + "\r\n" +
                    std::to_string(sprite.item) + "\r\n" + std::to_string(sprite.axis_x) + "\r\n" +
                    std::to_string(sprite.axis_y) + "\r\n";
      sprites.push_back(sprite);
      // Kept parallel to sprites: entry k is the whole PCX file sprite k names, also when the file
      // is a repeat.
      images.push_back(files[static_cast<std::size_t>(f)]);
    }
    Build build = RunMaker(folder, parameters + "\r\n");
    ASSERT_EQ(build.exit_code, 0) << build.log;
    std::vector<std::uint8_t> made;
    ASSERT_FALSE(platform::ReadWholeFile(folder / "hero.sff", made, 64 * platform::kMiB));
    // The 16 bytes are the maker's own header start, expected because this run hands over no
    // header.
    const std::vector<std::uint8_t> expected = testing::ReferenceSff(
        sprites, images, {'T', 'e', 's', 's', 'a', 'l', 'y', 'S', 'F', 'F', 0, 0, 0, 1, 0, 1});
    ASSERT_EQ(made.size(), expected.size());
    EXPECT_TRUE(made == expected);
  }
}

TEST(ArchiveMaker, BeginsTheFileWithTheHeaderHandedOverOrItsOwn) {
  // Two digits a byte: Archive1, four zero bytes, then the version bytes 0A 01 00 01.
  const std::string handed = "4172636869766531000000000A010001";  // version byte 15 is 1
  const std::string own("TessalySFF\0\0\0\1\0\1", 16);
  const std::string taken = "header: identification and version of the archive being rebuilt\n";
  const std::string refused =
      "header: TESSALY_SFF_HEADER is not 32 hex digits of a version-1 header; our own "
      "identification and the version bytes 0 1 0 1\n";
  struct Case {
    std::vector<std::string> environment;
    std::string start;
    std::string log;
  };
  // Digits may be of either case. Refused are a last byte of 2 instead of 1, 31 digits, 33 digits
  // and a G among them; a variable that is not set has a message of its own.
  const Case cases[] = {
      {{"TESSALY_SFF_HEADER=" + handed}, std::string("Archive1\0\0\0\0\x0A\1\0\1", 16), taken},
      {{"TESSALY_SFF_HEADER=4172636869766531000000000a010001"},
       std::string("Archive1\0\0\0\0\x0A\1\0\1", 16),
       taken},
      {{"TESSALY_SFF_HEADER=41726368697665310000000000010002"}, own, refused},
      {{"TESSALY_SFF_HEADER=" + handed.substr(1)}, own, refused},
      {{"TESSALY_SFF_HEADER=" + handed + "0"}, own, refused},
      {{"TESSALY_SFF_HEADER=4172636869766531000000000A0100G1"}, own, refused},
      {{},
       own,
       "header: TESSALY_SFF_HEADER is not set; our own identification and the version bytes 0 1 "
       "0 1\n"},
  };
  testing::TempFolder folder;
  platform::WriteWholeFile(folder / "a.pcx", Pcx());
  for (const Case& c : cases) {
    Build build = RunMaker(folder, kHeader + Entry("a.pcx") + "\r\n", c.environment);
    // A refused header is no failure: the archive is still built, with the maker's own start.
    ASSERT_EQ(build.exit_code, 0) << build.log;
    // The header line has to be the first of the log, so the match is allowed at position 0 only.
    EXPECT_EQ(build.log.rfind(c.log, 0), 0u) << build.log;
    EXPECT_EQ(testing::ReadText(folder / "hero.sff").substr(0, 16), c.start) << build.log;
  }
}

TEST(ArchiveMaker, AFailedBuildWritesNothingAndKeepsTheOlderFile) {
  struct Case {
    const char* name;
    std::string parameters;
    const char* message;
  };
  const Case cases[] = {
      {"missing file", kHeader + Entry("gone.pcx") + "\r\n", "line 8: cannot read "},
      {"not a PCX file", kHeader + Entry("text.pcx") + "\r\n",
       "line 8: text.pcx is not a PCX file of one plane"},
      {"16 colours", kHeader + Entry("planes.pcx") + "\r\n",
       "line 8: planes.pcx is not a PCX file of one plane"},
      {"no palette", kHeader + Entry("bare.pcx") + "\r\n",
       "line 8: bare.pcx does not end with a 256-colour palette"},
      {"group too large", kHeader + Entry("a.pcx", "65536") + "\r\n",
       "line 9: the group 65536 does not fit 0 to 65535"},
      {"axis too small", kHeader + Entry("a.pcx", "0", "-40000") + "\r\n",
       "line 11: the axis X -40000 does not fit -32768 to 32767"},
      {"malformed", "#\r\n1\r\n2\r\nhero.sff\r\na.pcx\r\n1\r\n", "line 7: the file ends where"},
  };
  testing::TempFolder folder;
  platform::WriteWholeFile(folder / "a.pcx", Pcx());
  platform::WriteWholeFile(folder / "text.pcx", std::string_view("not an image at all"));
  platform::WriteWholeFile(folder / "planes.pcx", Pcx([](testing::PcxImage& i) { i.planes = 4; }));
  platform::WriteWholeFile(folder / "bare.pcx",
                           Pcx([](testing::PcxImage& i) { i.with_palette = false; }));
  // Not an archive at all, but a text that shows at once whether a failed run has touched the
  // file.
  platform::WriteWholeFile(folder / "hero.sff", std::string_view("older archive"));
  for (const Case& c : cases) {
    Build build = RunMaker(folder, c.parameters);
    EXPECT_NE(build.exit_code, 0) << c.name;
    EXPECT_NE(build.log.find(std::string("error: ") + c.message), std::string::npos)
        << c.name << ":\n"
        << build.log;
    EXPECT_NE(build.log.find("no SFF file written"), std::string::npos) << c.name;
    EXPECT_EQ(testing::ReadText(folder / "hero.sff"), "older archive") << c.name;
  }
  // Nothing is left beside it either.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    ++files;
  }
  // The four PCX files, hero.sff, hero_SFF.txt and CreateLog.txt. A partly written file left
  // behind would make it eight.
  EXPECT_EQ(files, 7);
}

// A read error is no end of input: a parameter file cut short by one is not built as if whole.
// Here standard input is a file opened for writing alone, which every read refuses.
TEST(ArchiveMaker, AStandardInputThatCannotBeReadBuildsNothing) {
  testing::TempFolder folder;
  platform::WriteWholeFile(folder / "hero.sff", std::string_view("older archive"));
  using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;
  // Opening with wb creates the file and gives a descriptor that cannot be read, which is where
  // the text Bad file descriptor comes from. Both files stay open until the test ends, so the
  // descriptors are valid when the maker starts.
  const File input(std::fopen((folder / "hero_SFF.txt").c_str(), "wb"), &std::fclose);
  const File log(std::fopen((folder / "CreateLog.txt").c_str(), "wb"), &std::fclose);
  ASSERT_TRUE(input && log);
  platform::ProgramStart start;
  start.arguments = {testing::BuiltProgram("sprmaker.exe")};
  start.folder = folder.Path();
  start.input = fileno(input.get());
  start.output = fileno(log.get());
  platform::StartResult started = platform::StartProgram(start);
  // The result holds either a process or a failure to start; get_if gives null for the latter.
  auto* maker = std::get_if<platform::Process>(&started);
  ASSERT_NE(maker, nullptr);
  // The exit code and the log are complete only after the maker has ended.
  maker->Wait();
  EXPECT_EQ(maker->ExitCode(), 1);
  const std::string said = testing::ReadText(folder / "CreateLog.txt");
  EXPECT_NE(said.find("error: cannot read the parameter file: Bad file descriptor\n"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("no SFF file written"), std::string::npos) << said;
  EXPECT_EQ(testing::ReadText(folder / "hero.sff"), "older archive");
}

// The same with a folder as standard input.
#ifndef _WIN32  // a folder as standard input: Windows opens no folder for reading
TEST(ArchiveMaker, AParameterFileThatCannotBeReadBuildsNothing) {
  // The shell is there for the redirection: after -c and the script, the next argument is $0, the
  // maker's path. With exec the maker takes the shell's place, so the exit code is its own.
  testing::TempFolder folder;
  platform::WriteWholeFile(folder / "hero.sff", std::string_view("older archive"));
  // A folder as standard input: it opens, and every read of it fails.
  const int code =
      testing::RunTool({"/bin/sh", "-c", "exec \"$0\" < .", testing::BuiltProgram("sprmaker.exe")},
                       folder.Path(), {}, folder / "CreateLog.txt");
  EXPECT_EQ(code, 1);
  const std::string log = testing::ReadText(folder / "CreateLog.txt");
  EXPECT_NE(log.find("error: cannot read the parameter file: Is a directory\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("no SFF file written"), std::string::npos) << log;
  EXPECT_EQ(testing::ReadText(folder / "hero.sff"), "older archive");
}
#endif

#ifndef _WIN32  // a file size limit (ulimit -f), which Windows has not
// The header alone fills the 512 bytes allowed, so the limit is met before the archive can be
// complete. The log goes to /dev/null, where no file grows and no CreateLog.txt appears in the
// folder.
TEST(ArchiveMaker, AMakerKilledWhileWritingLeavesTheOlderFileAndNothingElse) {
  testing::TempFolder folder;
  platform::WriteWholeFile(folder / "a.pcx", Pcx());
  platform::WriteWholeFile(folder / "hero.sff", std::string_view("older archive"));
  platform::WriteWholeFile(folder / "hero_SFF.txt",
                           std::string_view(kHeader + Entry("a.pcx") + Entry("a.pcx") + "\r\n"));
  // Files may grow to 512 bytes, less than the new archive: SIGXFSZ kills the maker in the middle
  // of writing it, as the end of a disk or a kill at that moment would.
  int code = testing::RunTool(
      {"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\"", testing::BuiltProgram("sprmaker.exe")},
      folder.Path(), folder / "hero_SFF.txt", "/dev/null");
  // The maker has replaced the shell, so the signal ends the very process RunTool waits for, and
  // it is reported as 128 plus the signal's number.
  EXPECT_EQ(code, 128 + SIGXFSZ);
  EXPECT_EQ(testing::ReadText(folder / "hero.sff"), "older archive");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    names.push_back(entry.path().filename());
  }
  // A directory iterator gives the entries in no fixed order. Sorted by bytes, the dot of hero.sff
  // comes before the underscore of hero_SFF.txt.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.pcx", "hero.sff", "hero_SFF.txt"}));
}
#endif

TEST(ArchiveMaker, RefusesAtOnceWhatIsNoRegularFileOrTooLong) {
  testing::TempFolder folder;
  // The limit is 64 x 1,048,576 bytes, the same 64 MiB that the last message of this test names.
  std::vector<testing::UnreadablePath> inputs = testing::UnreadablePaths(folder, 64 << 20);
  for (const testing::UnreadablePath& c : inputs) {
    SCOPED_TRACE(c.what);
    platform::WriteWholeFile(folder / "hero_SFF.txt",
                             std::string_view(kHeader + Entry(c.path) + "\r\n"));
    // A maker that blocks is ended after 30 seconds, with its exit code.
    const int code =
        testing::RunTool({testing::Probe(), "run", "30", folder / "errors.txt",
                          testing::BuiltProgram("sprmaker.exe")},
                         folder.Path(), folder / "hero_SFF.txt", folder / "CreateLog.txt");
    const std::string log = testing::ReadText(folder / "CreateLog.txt");
    EXPECT_EQ(code, 1) << log;
    // Wine finds no attributes for a pipe: there the reason is its own.
    const bool wine_pipe = c.what == "a pipe";
    EXPECT_NE(log.find("error: line 8: cannot read " + c.path + ": " +
                       (c.too_large ? "the file is "
                        : wine_pipe ? ""
                                    : "not a regular file")),
              std::string::npos)
        << log;
  }
  // The parameter file itself, as standard input: a terabyte is refused from its size.
  const int code = testing::RunTool(
      {testing::Probe(), "run", "30", folder / "errors.txt", testing::BuiltProgram("sprmaker.exe")},
      folder.Path(), inputs.back().path, folder / "CreateLog.txt");
  EXPECT_EQ(code, 1);
  // The whole log is compared, not a part: the refusal comes before the line on the header that
  // other runs begin with. The test relies on the last of the inputs being the file that is too
  // large.
  EXPECT_EQ(testing::ReadText(folder / "CreateLog.txt"),
            "error: the parameter file is longer than 64 MiB\nno SFF file written\n");
}

}  // namespace
}  // namespace tessaly
