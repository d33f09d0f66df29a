// tessaly-cli: every command on sound, damaged and palette-mode files and into folders that take
// no files, with the exit codes scripts rely on; the list's texts, the header facts, the PNG
// files and the progress line.
#include "cli/cli.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#endif
#include <signal.h>
#ifndef _WIN32
#include <sys/inotify.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "archive/pcx_export.h"
#include "archive/png_image.h"
#include "archive/sff_loader.h"
#include "build/build_sff.h"
#include "mainwin/program_version.h"
#include "platform/end_signals.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/user_language.h"
#include "support/character_folder.h"
#include "support/cli_run.h"
#include "support/failing_allocation.h"
#include "support/missing_file.h"
#include "support/pcx_writer.h"
#include "support/sample_archives.h"
#include "support/sff2_writer.h"
#include "support/sff_writer.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly::cli {
namespace {

using testing::ImageSprite;
using testing::LinkedSprite;
using testing::MixedImage;
using testing::SffDescription;

// Portraits, the palette carried by the second subfile, a shared-palette sprite of odd width and
// a linked one.
SffDescription Hero() {
  SffDescription sff;
  sff.sprites = {ImageSprite(9000, 0, MixedImage(4, 4, 3, 1), 0),
                 ImageSprite(0, 0, MixedImage(6, 5, 1), 0),  // carries the shared palette
                 ImageSprite(0, 1, MixedImage(7, 3, 2), 1),
                 ImageSprite(200, 3, MixedImage(3, 3, 5, 3), 0), LinkedSprite(0, 2, 2)};
  sff.sprites[2].axis_x = -2;
  return sff;
}

using testing::CliResult;
using testing::InJson;
using testing::InTsv;

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.programFolder = testing::BuiltProgramFolder();
    environment_.page = platform::CodePage::Utf8();
    sound_ = folder_ / "hero.sff";
    testing::WriteSff(sound_, Hero());
    std::vector<std::uint8_t> bytes = testing::BuildSff(Hero());
    bytes.resize(700);  // the first subfile's data now runs past the end
    damaged_ = folder_ / "damaged.sff";
    ASSERT_FALSE(platform::WriteWholeFile(damaged_, bytes));
    SffDescription mode = Hero();
    mode.palette_mode = 0;
    mode_ = folder_ / "mode.sff";
    testing::WriteSff(mode_, mode);
    // Not archives at all, neither in shared-palette mode.
    ASSERT_FALSE(platform::WriteWholeFile(folder_ / "zeros.sff", std::vector<std::uint8_t>(4096)));
    std::vector<std::uint8_t> noise(4096);
    std::minstd_rand random(22);
    for (std::uint8_t& byte : noise) byte = static_cast<std::uint8_t>(random());
    noise[32] = 7;
    ASSERT_FALSE(platform::WriteWholeFile(folder_ / "random.sff", noise));
  }

  CliResult Run(const std::vector<std::string>& arguments) {
    testing::ScopedDisplay none(std::nullopt);
    return testing::RunCli(arguments, environment_);
  }

  testing::TempFolder folder_;
  Environment environment_;
  std::string sound_;
  std::string damaged_;
  std::string mode_;
};

TEST_F(CliTest, EveryCommandEndsWithItsExitCode) {
  const std::string question = "このSFFファイルは共有パレットモードではありません。";
  struct Case {
    // "OUT" is a fresh folder, "NOWHERE" a missing one, "UNDERFILE" one that cannot be made
    std::vector<std::string> arguments;
    int code;
    std::string said;  // found in the standard output, or the error output when code is not 0
  };
  const Case cases[] = {
      {{"check", "SOUND"}, kOk, "images: 5"},
      {{"list", "SOUND"}, kOk, "hero_00000_00001.pcx"},
      {{"list", "SOUND", "--format", "json"}, kOk, "\"PCX Name\": \"hero_00000_00001.pcx\""},
      {{"export", "SOUND", "OUT"}, kOk, "4 PCX files written into "},
      {{"export", "SOUND", "OUT", "--png", "--quiet"}, kOk, ""},
      {{"make-text", "SOUND", "OUT"}, kOk, "hero_SFFBuild.bat"},
      {{"build", "SOUND", "OUT"}, kOk, "hero.sff: 5 images"},
      {{"check", "DAMAGED"}, kDamaged, "past the end of the file"},
      {{"list", "DAMAGED"}, kDamaged, "damaged.sff"},
      {{"export", "DAMAGED", "OUT"}, kDamaged, "damaged.sff"},
      {{"make-text", "DAMAGED", "OUT"}, kDamaged, "damaged.sff"},
      {{"build", "DAMAGED", "OUT"}, kDamaged, "damaged.sff"},
      {{"check", "ZEROS"}, kDamaged, "zeros.sff: version 0.00 is not supported"},
      {{"export", "RANDOM", "OUT"}, kDamaged, "random.sff: "},
      {{"check", "NOWHERE/x.sff"}, kUnreadable, "cannot be read"},
      {{"list", "OUT"}, kUnreadable, "not a regular file"},
      {{"check", "MODE", "-q"}, kOk, ""},
      {{"export", "MODE", "OUT"}, kDeclined, question},
      {{"make-text", "MODE", "OUT"}, kDeclined, question},
      {{"build", "MODE", "OUT"}, kDeclined, question},
      {{"export", "-y", "MODE", "OUT"}, kOk, "4 PCX files written into "},
      {{"export", "-qy", "MODE", "OUT"}, kOk, ""},
      {{"build", "MODE", "OUT", "-yq"}, kOk, ""},
      {{"export", "SOUND", "UNDERFILE"}, kWriteFailed, "hero.sff/out/: the folder cannot be made"},
      {{"export", "SOUND", "UNDERFILE", "--png"}, kWriteFailed, "the folder cannot be made"},
      {{"make-text", "SOUND", "UNDERFILE"}, kWriteFailed, "the folder cannot be made"},
      {{"build", "SOUND", "UNDERFILE"}, kWriteFailed, "the folder cannot be made"},
      {{}, kUsage, "no command"},
      {{"check"}, kUsage, "check takes FILE.sff..."},
      {{"sprites"}, kUsage, "sprites takes FILE.sff..."},
      {{"make-text", "SOUND", "SOUND", "OUT"}, kUsage, "make-text takes FILE.sff DIR"},
      {{"export", "SOUND"}, kUsage, "export takes FILE.sff DIR"},
      {{"list", "SOUND", "--format", "xml"},
       kUsage,
       "list --format takes tsv or json, not \"xml\""},
      {{"check", "SOUND", "--format=tsv"}, kUsage, "check --format takes text or json"},
      {{"list", "SOUND", "--format"}, kUsage, "--format needs a value"},
      {{"list", "SOUND", "--quiet=1"}, kUsage, "--quiet takes no value"},
      {{"check", "SOUND", "--png"}, kUsage, "--png is not an option of check"},
      {{"export", "SOUND", "OUT", "--format=tsv"}, kUsage, "export --format takes text or json"},
      {{"make-text", "SOUND", "OUT", "--format=json"},
       kUsage,
       "--format is not an option of make-text"},
      // A value out of range or of the wrong kind, also where the file would decide more.
      {{"export", "SOUND", "OUT", "--png", "--palette", "13"},
       kUsage,
       "--palette takes a palette file or a number from 1 to 12, not 13"},
      {{"export", "SOUND", "OUT", "--png", "--palette=0"}, kUsage, "not 0"},
      {{"export", "SOUND", "OUT", "--png", "--palette", "123"}, kUsage, "not 123"},
      {{"build", "SOUND", "OUT", "--palette", "2"}, kUsage, "--palette changes a build only"},
      {{"export", "SOUND", "OUT", "--palette", "2"}, kUsage, "add --png"},
      {{"check", "-qz", "SOUND"}, kUsage, "unknown option -z"},
      {{"export", "SOUND", "OUT", "--opaque"}, kUsage, "--opaque goes with --png"},
      {{"frobnicate", "SOUND"}, kUsage, "unknown command frobnicate"},
      {{"check", "SOUND", "--bogus"}, kUsage, "unknown option --bogus"},
      {{"--help"}, kOk, "Exit codes"},
      // The longest command line of the help still keeps two blanks before its summary.
      {{"--help"}, kOk, "  render FILE.sff ACTION DIR  write the frames"},
      {{"check", "--help"}, kOk, "usage: tessaly-cli check FILE.sff... [OPTIONS]"},
      {{"--help", "export", "SOUND"}, kOk, "  --png "},
      {{"--version"}, kOk, "tessaly-cli " + mdlGlobal::VersionText() + "\n"},
  };
  for (const Case& c : cases) {
    testing::TempFolder out;
    std::vector<std::string> arguments;
    std::string shown;
    for (const std::string& a : c.arguments) {
      std::string given = a == "SOUND"               ? sound_
                          : a == "DAMAGED"           ? damaged_
                          : a == "MODE"              ? mode_
                          : a == "ZEROS"             ? folder_ / "zeros.sff"
                          : a == "RANDOM"            ? folder_ / "random.sff"
                          : a == "OUT"               ? out.Path()
                          : a.starts_with("NOWHERE") ? folder_ / "nowhere/" + a.substr(7)
                          : a == "UNDERFILE"         ? sound_ + "/out/"
                                                     : a;
      arguments.push_back(given);
      shown += " " + a;
    }
    CliResult result = Run(arguments);
    EXPECT_EQ(result.code, c.code) << shown << "\n" << result.err;
    const std::string& said = c.code == kOk ? result.out : result.err;
    EXPECT_NE(said.find(c.said), std::string::npos) << shown << ":\n" << said;
    if (c.code == kOk) {
      EXPECT_EQ(result.err, "") << shown;
    }
    // A usage error is one line that points to the help, not the help itself.
    if (c.code == kUsage) {
      EXPECT_TRUE(result.err.starts_with("tessaly-cli: ") &&
                  result.err.ends_with("; see tessaly-cli --help\n") &&
                  std::count(result.err.begin(), result.err.end(), '\n') == 1)
          << shown << ":\n"
          << result.err;
    }
  }
}

// A FIFO, like a device, is refused from what the name holds, without being opened: opening one
// has effects (here it would let a waiting writer go on). FIFOs are POSIX's; the Windows case is
// the next test.
#ifndef _WIN32
TEST_F(CliTest, WhatIsNoRegularFileIsRefusedWithoutBeingOpened) {
  const std::string fifo = folder_ / "fifo.sff";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int watch = ::inotify_init1(IN_NONBLOCK);
  ASSERT_GE(::inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);
  for (const char* command : {"check", "list"}) {
    CliResult result = Run({command, fifo});
    EXPECT_EQ(result.code, kUnreadable) << command;
    EXPECT_NE(result.err.find("not a regular file"), std::string::npos) << result.err;
  }
  char event[256];
  EXPECT_LT(::read(watch, event, sizeof event), 0);  // no open was seen
  ::close(watch);
}
#else
// A device or a pipe under the archive's name is refused: reading the console would wait for a
// key, and a pipe for its other end.
TEST_F(CliTest, WhatIsNoRegularFileIsRefused) {
  const std::string pipe =
      "\\\\.\\pipe\\tessaly-cli-test-" + std::to_string(::GetCurrentProcessId());
  const HANDLE server = ::CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                           PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  for (const std::string& path : {std::string("CON"), std::string("nul.sff"), pipe}) {
    for (const char* command : {"check", "list"}) {
      CliResult result = Run({command, path});
      EXPECT_EQ(result.code, kUnreadable) << command << " " << path;
      EXPECT_NE(result.err.find(path), std::string::npos) << result.err;
    }
  }
  ::CloseHandle(server);
}
#endif

// Two sprites of group 0, item 1 with different images: both come back in the new file, and the
// command says as a fact what the window asks before it goes on; --quiet leaves it out.
TEST_F(CliTest, SpritesSharingAGroupAndItemAreWarnedOfAndAllBuilt) {
  SffDescription twice = Hero();
  twice.sprites.push_back(ImageSprite(0, 1, MixedImage(5, 2, 9), 1));
  testing::WriteSff(folder_ / "twice.sff", twice);
  const std::string warning = "tessaly-cli: " + folder_ / "twice.sff" +
                              ": more than one sprite has these group and item numbers, and the "
                              "engine shows only the first of each:\n  0, 1\n";
  for (const char* command : {"make-text", "build"}) {
    SCOPED_TRACE(command);
    testing::TempFolder out;
    CliResult result = Run({command, folder_ / "twice.sff", out.Path()});
    EXPECT_EQ(result.code, kOk) << result.err;
    EXPECT_EQ(result.err, warning);
    EXPECT_EQ(Run({command, folder_ / "twice.sff", out.Path(), "--quiet"}).err, "");
  }
  testing::TempFolder out;
  ASSERT_EQ(Run({"build", folder_ / "twice.sff", out.Path()}).code, kOk);
  EXPECT_TRUE(std::filesystem::exists(out / "twice_00000_00001_2.pcx"));
  CliResult listed = Run({"list", out / "twice.sff"});
  EXPECT_NE(listed.out.find("\t0\t1\t"), std::string::npos);
  EXPECT_NE(listed.out.find("twice_00000_00001_2.pcx"), std::string::npos) << listed.out;
}

// A build into the archive's own folder would replace the archive itself: refused unless asked
// for, whatever name the folder is given.
TEST_F(CliTest, ABuildNeverReplacesItsOwnArchiveUnlessAskedTo) {
  for (bool through_link : {false, true}) {
    SCOPED_TRACE(through_link ? "the folder by another name" : "the archive's own folder");
    testing::TempFolder top;
    const std::string folder = top / "hero/";
    std::filesystem::create_directory(folder);
    testing::WriteSff(folder + "hero.sff", Hero());
    const std::string original = testing::ReadText(folder + "hero.sff");
    std::string work = folder;
    if (through_link) {
#ifdef _WIN32
      // Links are for administrators there: the folder's other spelling stands in for one.
      work = top.Path() + "HERO/";
#else
      std::filesystem::create_directory_symlink(folder, top / "other");
      work = top / "other";
#endif
    }
    CliResult refused = Run({"build", folder + "hero.sff", work});
    EXPECT_EQ(refused.code, kWriteFailed);
    EXPECT_NE(refused.err.find("would replace " + folder + "hero.sff"), std::string::npos)
        << refused.err;
    EXPECT_EQ(testing::ReadText(folder + "hero.sff"), original);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);

    CliResult replaced = Run({"build", folder + "hero.sff", work, "--replace"});
    EXPECT_EQ(replaced.code, kOk) << replaced.err;
    EXPECT_NE(testing::ReadText(folder + "hero.sff"), original);
  }
}

// An archive whose header declares more images than its chain reaches is rebuilt with every
// subfile reached, without a word about the rows beyond the end sharing group 0 and item 0.
TEST_F(CliTest, ABuildKeepsEverySubfileTheChainReaches) {
  SffDescription early = Hero();
  early.chain_end = 2;
  testing::WriteSff(folder_ / "early.sff", early);
  testing::TempFolder work;
  CliResult built = Run({"build", folder_ / "early.sff", work.Path()});
  ASSERT_EQ(built.code, kOk) << built.err;
  EXPECT_EQ(built.err, "");
  SffArchive archive;
  SpriteList rows;
  ASSERT_EQ(
      mdlMain::LoadSff(work / "early.sff", "early.sff", archive, rows, [] { return true; }).outcome,
      mdlMain::LoadOutcome::Loaded);
  EXPECT_EQ(archive.SffImageCount, 3);
}

// A missing DIR is made with its parents; one that cannot be made is said once, not once a file.
TEST_F(CliTest, AMissingFolderIsMadeAndOneThatCannotBeIsReportedOnce) {
  for (const char* command : {"export", "make-text", "build"}) {
    SCOPED_TRACE(command);
    testing::TempFolder top;
    CliResult made = Run({command, sound_, top / "new/and/deeper", "--quiet"});
    EXPECT_EQ(made.code, kOk) << made.err;
    EXPECT_TRUE(std::filesystem::exists(top / "new/and/deeper/hero_SFF.txt") ||
                std::filesystem::exists(top / "new/and/deeper/hero_09000_00000.pcx"));

    ASSERT_FALSE(platform::WriteWholeFile(top / "file", std::string_view("x")));
    CliResult refused = Run({command, sound_, top / "file/out"});
    EXPECT_EQ(refused.code, kWriteFailed);
    EXPECT_EQ(refused.err, "tessaly-cli: " + top / "file/out/" +
                               ": the folder cannot be made: Not a directory\n");
  }
}

// Allocation 0, 1, 2 ... of a command fails in turn: each time the command ends with its code
// for a file that cannot be read or written, saying so in one line, and never ends the program.
TEST_F(CliTest, RunningOutOfMemoryAnywhereEndsTheCommandWithItsCode) {
  for (const char* command : {"export", "list"}) {
    SCOPED_TRACE(command);
    testing::TempFolder out;
    std::vector<std::string> arguments = {command, sound_};
    if (std::string_view(command) == "export") arguments.push_back(out.Path());
    std::size_t failures = 0;
    for (std::size_t nth = 0;; ++nth) {
      std::ostringstream output;
      std::ostringstream errors;
      int code = kOk;
      bool failed = false;
      {
        const testing::FailingAllocation failing(nth);
        code = cli::Run(arguments, environment_, output, errors);
        failed = failing.Failed();
      }
      if (!failed) {
        EXPECT_EQ(code, kOk) << errors.str();
        break;
      }
      ++failures;
      const std::string said = errors.str();
      // Some allocations have a way on without memory (the error output's own, for one).
      if (code == kOk) continue;
      EXPECT_TRUE(code == kUnreadable || code == kWriteFailed) << nth << ": " << said;
      // Output that could not grow is output that could not be written.
      EXPECT_TRUE(said.find("not enough memory") != std::string::npos ||
                  said.find("could not be written") != std::string::npos)
          << nth << ": " << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << nth << ": " << said;
    }
    EXPECT_GT(failures, 10u);
  }
}

TEST_F(CliTest, ABuildThatCannotBeMadeSaysWhy) {
  testing::TempFolder out;
  testing::TempFolder tools;
  environment_.programFolder = tools.Path() + "x";  // nothing there
  CliResult missing = Run({"build", sound_, out.Path()});
  EXPECT_EQ(missing.code, kNoSffMade);
  EXPECT_NE(missing.err.find(tools.Path() + "x" + platform::kPathSeparator +
                             std::string(mdlMain::kInterpreterName)),
            std::string::npos)
      << missing.err;
  EXPECT_TRUE(std::filesystem::is_empty(out.Path()));

  std::filesystem::copy_file(platform::PathOf(testing::BuiltProgram("tessaly-cmd")),
                             platform::PathOf(tools / std::string(mdlMain::kInterpreterName)));
  testing::WriteStandIn(tools / "sprmaker.exe",
                        {"say", "error: no luck", "say", "no SFF file written"});
  environment_.programFolder = tools.Path().substr(0, tools.Path().size() - 1);
  CliResult failed = Run({"build", sound_, out.Path(), "--quiet"});
  EXPECT_EQ(failed.code, kNoSffMade);
  EXPECT_NE(failed.err.find("CreateLog.txt:\n  error: no luck\n  no SFF file written\n"),
            std::string::npos)
      << failed.err;
}

TEST_F(CliTest, CheckPrintsTheHeaderFacts) {
  SffDescription early = Hero();
  early.chain_end = 2;
  testing::WriteSff(folder_ / "early.sff", early);
  SffDescription toFirst = Hero();
  toFirst.sprites.push_back(LinkedSprite(7, 8, 0));
  testing::WriteSff(folder_ / "to_first.sff", toFirst);
  struct Case {
    std::string path;
    std::string facts;
  };
  const Case cases[] = {
      // Linked index 0 and no data of its own: a link to subfile 0, counted as sprites shows it.
      {folder_ / "to_first.sff", "linked: 2\nchain end: subfile 5 at offset 0x" +
                                     [&] {
                                       char hex[16];
                                       std::snprintf(hex, sizeof hex, "%X",
                                                     testing::SubfileOffset(toFirst, 5));
                                       return std::string(hex);
                                     }() +
                                     ", 6 of 6 subfiles reached\n"},
      {sound_,
       "images: 5\npalette mode: 1 (shared)\npalette owner: subfile 1\n"
       "shared palette: in the file\nlinked: 1\n"
       "chain end: subfile 4 at offset 0x" +
           [&] {
             char hex[16];
             std::snprintf(hex, sizeof hex, "%X", testing::SubfileOffset(Hero(), 4));
             return std::string(hex);
           }() +
           ", 5 of 5 subfiles reached\n"},
      // The linked subfile lies beyond the chain's end.
      {folder_ / "early.sff", "linked: 0\nchain end: subfile 2 at offset 0x" +
                                  [&] {
                                    char hex[16];
                                    std::snprintf(hex, sizeof hex, "%X",
                                                  testing::SubfileOffset(early, 2));
                                    return std::string(hex);
                                  }() +
                                  ", 3 of 5 subfiles reached\n"},
  };
  for (const Case& c : cases) {
    CliResult result = Run({"check", c.path});
    EXPECT_EQ(result.code, kOk) << result.err;
    EXPECT_EQ(result.out.rfind("file: " + c.path + "\n", 0), 0u) << result.out;
    EXPECT_TRUE(result.out.ends_with(c.facts)) << result.out;
  }
}

TEST_F(CliTest, ListPrintsTheTextsOfTheRowsInListOrder) {
  SffArchive archive;
  SpriteList rows;
  ASSERT_EQ(mdlMain::LoadSff(sound_, "hero.sff", archive, rows, [] { return true; }).outcome,
            mdlMain::LoadOutcome::Loaded);
  std::string tsv =
      "SortNo\tGroupNo\tItemNo\tPalType\tSortKey\tP.Pos\tPCX Name\taxisX\taxisY\tPcxPath\n";
  for (int r = 0; r < rows.RowCount(); ++r) {
    for (int c = 0; c < kColumnCount; ++c) {
      tsv += (c == 0 ? "" : "\t") + rows.Text(r, static_cast<Column>(c));
    }
    tsv += "\n";
  }
  EXPECT_EQ(Run({"list", sound_}).out, tsv);

#ifndef _WIN32  // a quote and a tab are no characters of a Windows name
  // A name with a quote, a backslash and a tab stays one value in either form.
  SffDescription one;
  one.sprites = {ImageSprite(3, 4, MixedImage(2, 2, 1), 0)};
  one.sprites[0].axis_x = -1;
  const std::string odd = folder_ / "a\"b\\c\td.sff";
  testing::WriteSff(odd, one);
  EXPECT_EQ(Run({"list", odd, "--format=json"}).out,
            "[\n  {\"file\": \"" + folder_ / "a\\\"b\\\\c\\u0009d.sff" +
                "\", \"rows\": [\n"
                "    {\"SortNo\": \"01\", \"GroupNo\": \"3\", \"ItemNo\": \"4\", "
                "\"PalType\": \"1\", \"SortKey\": \"00000300004\", \"P.Pos\": \"0\", "
                "\"PCX Name\": \"a\\\"b\\\\c\\u0009d_00003_00004.pcx\", \"axisX\": \"-1\", "
                "\"axisY\": \"0\", \"PcxPath\": \"\"}\n  ]}\n]\n");
  EXPECT_NE(Run({"list", odd}).out.find("\ta\"b\\\\c\\td_00003_00004.pcx\t"), std::string::npos);
#endif
}

TEST_F(CliTest, CheckAndListTakeSeveralFilesAndEndWithTheWorstCode) {
  const std::string sound = Run({"check", sound_}).out;
  const std::string mode = Run({"check", mode_}).out;
  CliResult three = Run({"check", sound_, damaged_, mode_});
  EXPECT_EQ(three.code, kDamaged);
  EXPECT_EQ(three.out, sound + "\n" + mode);
  EXPECT_NE(three.err.find("damaged.sff"), std::string::npos) << three.err;

  // The damaged file is the worst, though the missing one comes first.
  CliResult list = Run({"list", folder_ / "missing.sff", sound_, damaged_, mode_});
  EXPECT_EQ(list.code, kDamaged);
  EXPECT_EQ(list.out, "file: " + InTsv(sound_) + "\n" + Run({"list", sound_}).out +
                          "\nfile: " + InTsv(mode_) + "\n" + Run({"list", mode_}).out);
  EXPECT_NE(list.err.find("cannot be read"), std::string::npos) << list.err;

  CliResult json = Run({"check", sound_, mode_, "--format", "json"});
  EXPECT_EQ(json.code, kOk);
  auto alone = [&](const std::string& path) {
    const std::string array = Run({"check", path, "--format=json"}).out;
    return array.substr(4, array.size() - 7);  // the record alone, without "[\n  " and "\n]\n"
  };
  EXPECT_EQ(json.out, "[\n  " + alone(sound_) + ",\n  " + alone(mode_) + "\n]\n");
  CliResult rows = Run({"list", sound_, mode_, "--yes", "--format", "json"});
  EXPECT_EQ(rows.code, kOk);
  EXPECT_EQ(rows.out.rfind(
                "[\n  {\"file\": \"" + InJson(sound_) + "\", \"rows\": [\n    {\"SortNo\": ", 0),
            0u)
      << rows.out;
  EXPECT_TRUE(rows.out.ends_with("\"PcxPath\": \"\"}\n  ]}\n]\n")) << rows.out;
  EXPECT_EQ(Run({"check", sound_, mode_, "--quiet"}).out, "");
}

TEST_F(CliTest, CheckGivesTheHeaderFactsTypedInJson) {
  SffDescription early = Hero();
  early.chain_end = 2;
  testing::WriteSff(folder_ / "early.sff", early);
  EXPECT_EQ(Run({"check", folder_ / "early.sff", "--format", "json"}).out,
            "[\n  {\"file\": \"" + InJson(folder_ / "early.sff") +
                "\", \"version\": \"1.01\", \"images\": 5, \"palette_mode\": 1, "
                "\"shared_palette\": true, "
                "\"palette_owner\": 1, \"shared_palette_from\": \"in the file\", \"linked\": 0, "
                "\"chain_end_subfile\": 2, "
                "\"chain_end_offset\": " +
                std::to_string(testing::SubfileOffset(early, 2)) +
                ", \"subfiles_reached\": 3, \"palette_files\": [], \"notes\": []}\n]\n");
  // shared_palette says whether the sprites that use the shared palette have one, as
  // shared_palette_from does.
  EXPECT_NE(Run({"check", mode_, "--format", "json"})
                .out.find("\"palette_mode\": 0, \"shared_palette\": true, \"palette_owner\": 1, "
                          "\"shared_palette_from\": \"in the file\""),
            std::string::npos);
  testing::TempFolder bare;
  testing::WriteSff(bare / "hero.sff", testing::HeroArchive());
  EXPECT_NE(Run({"check", bare / "hero.sff", "--format", "json"})
                .out.find("\"palette_mode\": 1, \"shared_palette\": false, \"palette_owner\": 0, "
                          "\"shared_palette_from\": \"missing\""),
            std::string::npos);
}

TEST_F(CliTest, SpritesGivesTypedRecordsInTheFilesOrder) {
  // The chain ends at subfile 6: the last subfile is never reached.
  SffDescription sff = Hero();
  sff.sprites.push_back(LinkedSprite(7, 8, 0));
  sff.sprites.push_back(ImageSprite(1, 1, MixedImage(2, 2, 1), 1));
  sff.sprites.push_back(ImageSprite(1, 2, MixedImage(2, 2, 1), 1));
  sff.chain_end = 6;
  const std::string path = folder_ / "typed.sff";
  testing::WriteSff(path, sff);
  auto offset = [&](int i) { return std::to_string(testing::SubfileOffset(sff, i) + 32); };
  auto length = [&](int i) {
    return std::to_string(sff.sprites[static_cast<std::size_t>(i)].data.size());
  };
  const std::string json = Run({"sprites", path}).out;
  const std::string expected =
      "[\n  {\"file\": \"" + InJson(path) +
      "\", \"sprites\": [\n"
      "    {\"index\": 0, \"group\": 9000, \"item\": 0, \"axis_x\": 0, \"axis_y\": 0, \"width\": "
      "4, "
      "\"height\": 4, \"linked_to\": null, \"palette\": \"own\", "
      "\"format\": \"pcx\", "
      "\"data_offset\": " +
      offset(0) + ", \"data_length\": " + length(0) +
      "},\n"
      // The palette's owner is drawn with the shared palette it carries.
      "    {\"index\": 1, \"group\": 0, \"item\": 0, \"axis_x\": 0, \"axis_y\": 0, \"width\": 6, "
      "\"height\": 5, \"linked_to\": null, \"palette\": \"shared\", "
      "\"format\": \"pcx\", "
      "\"data_offset\": " +
      offset(1) + ", \"data_length\": " + length(1) +
      "},\n"
      "    {\"index\": 2, \"group\": 0, \"item\": 1, \"axis_x\": -2, \"axis_y\": 0, \"width\": 7, "
      "\"height\": 3, \"linked_to\": null, \"palette\": \"shared\", "
      "\"format\": \"pcx\", "
      "\"data_offset\": " +
      offset(2) + ", \"data_length\": " + length(2) +
      "},\n"
      "    {\"index\": 3, \"group\": 200, \"item\": 3, \"axis_x\": 0, \"axis_y\": 0, \"width\": 3, "
      "\"height\": 3, \"linked_to\": null, \"palette\": \"own\", "
      "\"format\": \"pcx\", "
      "\"data_offset\": " +
      offset(3) + ", \"data_length\": " + length(3) +
      "},\n"
      // A link shows its target's size and stores nothing.
      "    {\"index\": 4, \"group\": 0, \"item\": 2, \"axis_x\": 0, \"axis_y\": 0, \"width\": 7, "
      "\"height\": 3, \"linked_to\": 2, \"palette\": \"shared\", "
      "\"format\": \"pcx\", "
      "\"data_offset\": " +
      offset(4) +
      ", \"data_length\": 0},\n"
      // Linked index 0 with no data of its own is a link to subfile 0, and its flag 1 does not
      // make it drawn with the shared palette: its image is the portrait's, in its own colours.
      "    {\"index\": 5, \"group\": 7, \"item\": 8, \"axis_x\": 0, \"axis_y\": 0, \"width\": 4, "
      "\"height\": 4, \"linked_to\": 0, \"palette\": \"own\", "
      "\"format\": \"pcx\", "
      "\"data_offset\": " +
      offset(5) +
      ", \"data_length\": 0},\n"
      "    {\"index\": 6, \"group\": 1, \"item\": 1, \"axis_x\": 0, \"axis_y\": 0, \"width\": 2, "
      "\"height\": 2, \"linked_to\": null, \"palette\": \"shared\", "
      "\"format\": \"pcx\", "
      "\"data_offset\": " +
      offset(6) + ", \"data_length\": " + length(6) +
      "},\n"
      "    {\"index\": 7, \"group\": null, \"item\": null, \"axis_x\": null, \"axis_y\": null, "
      "\"width\": null, \"height\": null, \"linked_to\": null, \"palette\": null, "
      "\"format\": null, \"data_offset\": null, \"data_length\": null}\n"
      "  ]}\n]\n";
  EXPECT_EQ(json, expected);

  const std::string tsv = Run({"sprites", path, "--format", "tsv"}).out;
  EXPECT_EQ(tsv.substr(0, tsv.find('\n', tsv.find('\n') + 1) + 1),
            "index\tgroup\titem\taxis_x\taxis_y\twidth\theight\tlinked_to\tpalette\t"
            "format\t"
            "data_offset\tdata_length\n"
            "0\t9000\t0\t0\t0\t4\t4\t\town\tpcx\t" +
                offset(0) + "\t" + length(0) + "\n");
  EXPECT_TRUE(tsv.ends_with("\n7\t\t\t\t\t\t\t\t\t\t\t\n")) << tsv;
}

// Version 2: the palette is the node's palette index (none for a sprite of colours), the format
// the node's, and a link stores nothing and shows its target's size.
TEST_F(CliTest, SpritesOfAVersion2ArchiveNameTheirPaletteAndFormat) {
  testing::Sff2Description sff;
  sff.palettes = {testing::Sff2Colors(1, 1, testing::Sff2Ramp(256)),
                  testing::Sff2Colors(1, 2, testing::Sff2Ramp(256, 3))};
  const std::vector<std::uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  sff.sprites = {
      testing::Sff2Image(0, 0, testing::format::kLz5, 4, 3, pixels, 0),
      testing::Sff2Link(0, 1, 0, 1),
      testing::Sff2Image(5, 0, testing::format::kRaw, 2, 2, {0, 0, 0, 0}, 0),
  };
  // A sprite of colours; the data is never decoded here.
  sff.sprites[2].format = testing::format::kPngRgb;
  const std::string path = folder_ / "v2.sff";
  testing::WriteSff2(path, sff);
  const std::string json = Run({"sprites", path}).out;
  const std::string rows[] = {
      "\"index\": 0, \"group\": 0, \"item\": 0, \"axis_x\": 0, \"axis_y\": 0, \"width\": 4, "
      "\"height\": 3, \"linked_to\": null, \"palette\": 0, \"format\": \"lz5\", \"data_offset\": ",
      "\"index\": 1, \"group\": 0, \"item\": 1, \"axis_x\": 0, \"axis_y\": 0, \"width\": 4, "
      "\"height\": 3, \"linked_to\": 0, \"palette\": 1, \"format\": \"lz5\", \"data_offset\": ",
      "\"index\": 2, \"group\": 5, \"item\": 0, \"axis_x\": 0, \"axis_y\": 0, \"width\": 2, "
      "\"height\": 2, \"linked_to\": null, \"palette\": null, \"format\": \"png_rgb\", "
      "\"data_offset\": ",
  };
  for (const std::string& row : rows) EXPECT_NE(json.find(row), std::string::npos) << row << json;
  EXPECT_NE(json.find("\"data_length\": " + std::to_string(sff.sprites[0].data.size()) + "}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"data_length\": 0}"), std::string::npos) << json;
}

#ifndef _WIN32  // names are bytes only on POSIX: a Windows name is UTF-16
TEST_F(CliTest, ANameThatIsNotUtf8StaysValidUtf8InJsonAndTsv) {
  SffDescription one;
  one.sprites = {ImageSprite(3, 4, MixedImage(2, 2, 1), 0)};
  const std::string path = folder_ / "bad\xff\xc3name.sff";  // a stray byte and a cut sequence
  testing::WriteSff(path, one);
  const std::string shown = "bad\xEF\xBF\xBD\xEF\xBF\xBDname";
  EXPECT_NE(Run({"list", path, "--format", "json"}).out.find("\"" + shown + "_00003_00004.pcx\""),
            std::string::npos);
  EXPECT_NE(Run({"list", path}).out.find("\t" + shown + "_00003_00004.pcx\t"), std::string::npos);
  EXPECT_NE(Run({"check", path, "--format", "json"}).out.find(folder_ / shown + ".sff\""),
            std::string::npos);
}
#endif

// The PNG file as libpng reads it: size, palette and indices.
struct ReadPng {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  std::vector<std::uint8_t> palette;
  std::vector<std::uint8_t> alphas;  // of the tRNS chunk, one per index from 0; none without one
  std::vector<std::uint8_t> indices;
};

ReadPng Decode(const std::string& path) {
  ReadPng png;
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"),
                                                          &std::fclose);
  if (!file) return png;
  png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(reader);
  if (setjmp(png_jmpbuf(reader))) {
    png_destroy_read_struct(&reader, &info, nullptr);
    return ReadPng();
  }
  png_init_io(reader, file.get());
  png_read_info(reader, info);
  png.width = png_get_image_width(reader, info);
  png.height = png_get_image_height(reader, info);
  png.bitDepth = png_get_bit_depth(reader, info);
  png.colorType = png_get_color_type(reader, info);
  png_colorp colors = nullptr;
  int count = 0;
  png_get_PLTE(reader, info, &colors, &count);
  for (int i = 0; i < count; ++i) {
    png.palette.insert(png.palette.end(), {colors[i].red, colors[i].green, colors[i].blue});
  }
  png_bytep alphas = nullptr;
  int alphaCount = 0;
  if (png_get_tRNS(reader, info, &alphas, &alphaCount, nullptr) != 0) {
    png.alphas.assign(alphas, alphas + alphaCount);
  }
  png.indices.resize(static_cast<std::size_t>(png.width) * png.height);
  for (png_uint_32 y = 0; y < png.height; ++y) {
    png_read_row(reader, png.indices.data() + static_cast<std::size_t>(y) * png.width, nullptr);
  }
  png_destroy_read_struct(&reader, &info, nullptr);
  return png;
}

// Colour 0 is transparent, as the engine draws it, unless --opaque; the pixels and the palette
// are the same either way.
TEST_F(CliTest, PngFilesHoldTheSpritesIndicesAndPalettes) {
  testing::TempFolder out;
  testing::TempFolder opaque;
  ASSERT_EQ(Run({"export", sound_, out.Path(), "--png"}).code, kOk);
  ASSERT_EQ(Run({"export", sound_, opaque.Path(), "--png", "--opaque"}).code, kOk);
  struct Case {
    std::string name;
    testing::PcxImage image;  // its palette is the one the sprite is shown with
  };
  const Case cases[] = {
      {"hero_00000_00001.png", MixedImage(7, 3, 2)},     // odd width, the shared palette (the ramp)
      {"hero_09000_00000.png", MixedImage(4, 4, 3, 1)},  // its own palette
  };
  for (const Case& c : cases) {
    ReadPng png = Decode(out / c.name);
    EXPECT_EQ(png.width, static_cast<png_uint_32>(c.image.width)) << c.name;
    EXPECT_EQ(png.height, static_cast<png_uint_32>(c.image.height)) << c.name;
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.indices, c.image.pixels) << c.name;
    EXPECT_TRUE(std::equal(png.palette.begin(), png.palette.end(), c.image.palette.begin(),
                           c.image.palette.end()))
        << c.name;
    EXPECT_EQ(png.alphas, std::vector<std::uint8_t>{0}) << c.name;
    ReadPng shown = Decode(opaque / c.name);
    EXPECT_EQ(shown.alphas, std::vector<std::uint8_t>{}) << c.name;
    EXPECT_EQ(shown.indices, png.indices) << c.name;
    EXPECT_EQ(shown.palette, png.palette) << c.name;
  }
}

// A PNG file holds the picture stored in the PCX data, also where the viewer's grid does not
// follow the stored lines: XMin and YMin not 0, a line longer than the width rounded up to even.
TEST_F(CliTest, PngFilesHoldThePictureWhateverTheLineLayout) {
  struct Case {
    std::string name;
    int xMin, yMin, bytesPerLine;
  };
  const Case cases[] = {{"lines_00000_00000.png", 0, 0, 8}, {"lines_00000_00001.png", 10, 2, 6}};
  SffDescription sff;
  std::vector<testing::PcxImage> images;
  for (const Case& c : cases) {
    testing::PcxImage image = MixedImage(5, 4, static_cast<unsigned>(images.size() + 1));
    image.x_min = c.xMin;
    image.y_min = c.yMin;
    image.x_max = c.xMin + image.width - 1;
    image.y_max = c.yMin + image.height - 1;
    image.bytes_per_line = c.bytesPerLine;
    sff.sprites.push_back(ImageSprite(0, static_cast<int>(images.size()), image, 0));
    images.push_back(image);
  }
  const std::string archive = folder_ / "lines.sff";
  testing::WriteSff(archive, sff);
  testing::TempFolder out;
  CliResult exported = Run({"export", archive, out.Path(), "--png"});
  ASSERT_EQ(exported.code, kOk) << exported.err;
  for (std::size_t k = 0; k < images.size(); ++k) {
    ReadPng png = Decode(out / cases[k].name);
    EXPECT_EQ(png.width, 5u) << cases[k].name;
    EXPECT_EQ(png.height, 4u) << cases[k].name;
    EXPECT_EQ(png.indices, images[k].pixels) << cases[k].name;
  }
}

// The PNG files of folder in name order folded into one hash: their names, colour types and
// sizes, indices with PLTE and tRNS or RGBA pixels; not how the zlib streams are coded.
std::uint64_t PngFingerprint(const std::string& folder, std::size_t& files) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".png") names.insert(entry.path().filename().string());
  }
  files = names.size();
  std::uint64_t hash = 0xcbf29ce484222325;
  auto fold = [&hash](std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3;
  };
  for (const std::string& name : names) {
    const std::vector<std::uint8_t> file = testing::ReadBytes(folder + "/" + name);
    if (file.size() < 33) return 0;
    fold(std::vector<std::uint8_t>(name.begin(), name.end()));
    fold(std::span(file).subspan(16, 10));  // IHDR: width, height, depth and colour type
    const auto side = [&file](std::size_t at) {
      return static_cast<std::int32_t>(file[at] << 24 | file[at + 1] << 16 | file[at + 2] << 8 |
                                       file[at + 3]);
    };
    if (file[25] == PNG_COLOR_TYPE_PALETTE) {
      const ReadPng png = Decode(folder + "/" + name);
      fold(png.indices);
      fold(png.palette);
      fold(png.alphas);
    } else {
      std::vector<std::uint8_t> data(4, 0);  // the length field of a sprite's PNG data
      data.insert(data.end(), file.begin(), file.end());
      DecodedSprite rgba;
      if (DecodePng(data, side(16), side(20), true, rgba)) return 0;
      fold(rgba.cells);
    }
  }
  return hash;
}

// The sample character's PNG files have the pixels, palettes and transparency that the export
// wrote before the pixel level was shared (the zlib streams may differ).
TEST_F(CliTest, TheSampleCharactersPngFilesKeepTheirPixelsAndColours) {
  const std::filesystem::path sample = testing::SamplesFolder() / "jen.sff";
  if (!std::filesystem::exists(sample)) {
    GTEST_SKIP() << "jen.sff not found in shared/samples: its PNG files are not checked";
  }
  testing::TempFolder out;
  const CliResult exported = Run({"export", sample.string(), out.Path(), "--png", "--quiet"});
  ASSERT_EQ(exported.code, kOk) << exported.err;
  std::size_t files = 0;
  EXPECT_EQ(PngFingerprint(out.Path(), files), 1077019172852729049u);
  EXPECT_EQ(files, 278u);
}

// The hero's sprites of group 0, once built into path, show palette.
void ExpectBuiltInColours(const std::string& path, const testing::PaletteBytes& palette) {
  SffArchive archive;
  SpriteList rows;
  ASSERT_EQ(mdlMain::LoadSff(path, "hero.sff", archive, rows, [] { return true; }).outcome,
            mdlMain::LoadOutcome::Loaded);
  EXPECT_EQ(archive.SharedPaletteFrom, SharedPaletteSource::File);
  std::vector<std::uint8_t> image;
  for (int r = 0; r < rows.RowCount(); ++r) {
    if (rows.Text(r, Column::GroupNo) != "0") continue;
    ASSERT_FALSE(mdlMain::PcxBytesOfRow(archive, rows, r, image));
    EXPECT_TRUE(testing::EndsWithPalette(image, palette)) << rows.Text(r, Column::ItemNo);
  }
}

TEST_F(CliTest, APaletteKeptOutsideTheArchiveIsNamedTakenAndChosen) {
  testing::TempFolder character;
  const std::string hero = testing::WriteCharacterFolder(character.Path());
  CliResult check = Run({"check", hero});
  EXPECT_EQ(check.code, kOk) << check.err;
  EXPECT_NE(check.out.find("palette owner: subfile 0\nshared palette: pal1 of hero.def: "
                           "hero1.act\n"),
            std::string::npos)
      << check.out;
  EXPECT_TRUE(
      check.out.ends_with("palette file: pal1: hero1.act\npalette file: pal2: Blue.act\n"
                          "palette file: pal3: missing.act (cannot be read: " +
                          testing::MissingFileReason() + ")\npalette file: pal4: green.act\n"))
      << check.out;

  // The archive has no shared palette of its own: the one chosen (pal1 when none is) colours the
  // PNG files and goes into the PCX files; the portrait keeps its own.
  struct Case {
    std::vector<std::string> options;
    unsigned palette;
  };
  const Case cases[] = {
      {{}, 1}, {{"--palette", "2"}, 2}, {{"--palette=" + character / "sub/green.act"}, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.palette);
    testing::TempFolder out;
    std::vector<std::string> arguments = {"export", hero, out.Path(), "--png", "--pcx"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    CliResult exported = Run(arguments);
    ASSERT_EQ(exported.code, kOk) << exported.err;
    const ReadPng owner = Decode(out / "hero_00000_00000.png");
    EXPECT_EQ(owner.indices, testing::HeroImage(0).pixels);
    const testing::PaletteBytes colours = testing::CharacterPalette(c.palette);
    EXPECT_TRUE(
        std::equal(owner.palette.begin(), owner.palette.end(), colours.begin(), colours.end()));
    EXPECT_TRUE(
        testing::EndsWithPalette(testing::ReadBytes(out / "hero_00000_00000.pcx"), colours));
    EXPECT_TRUE(
        testing::EndsWithPalette(testing::ReadBytes(out / "hero_00000_00001.pcx"), colours));
    const ReadPng portrait = Decode(out / "hero_09000_00000.png");
    const testing::PcxImage own = testing::HeroImage(5);
    EXPECT_TRUE(std::equal(portrait.palette.begin(), portrait.palette.end(), own.palette.begin(),
                           own.palette.end()));
  }

  const std::pair<std::string, std::string> refused[] = {
      {"3", character / "missing.act: cannot be read: " + testing::MissingFileReason()},
      {"5", "hero.def names no pal5"},
      {character.Path(), "cannot be read: not a regular file"},
      {character / "hero.def", "a palette file is exactly 768 bytes"},
  };
  for (const auto& [palette, said] : refused) {
    testing::TempFolder out;
    CliResult result = Run({"export", hero, out.Path(), "--png", "--palette", palette});
    EXPECT_EQ(result.code, kUnreadable) << palette;
    EXPECT_NE(result.err.find(said), std::string::npos) << result.err;
  }

  // The build takes the stand-in, and the new archive shows it.
  testing::TempFolder work;
  CliResult built = Run({"build", hero, work.Path()});
  ASSERT_EQ(built.code, kOk) << built.err;
  ExpectBuiltInColours(work / "hero.sff", testing::CharacterPalette(1));
}

TEST_F(CliTest, WithoutAnyPaletteFileExportWarnsAndAChosenOneRecoloursOnlyPngFiles) {
  testing::TempFolder bare;
  testing::WriteSff(bare / "hero.sff", testing::HeroArchive());
  EXPECT_NE(Run({"check", bare / "hero.sff"}).out.find("shared palette: missing\n"),
            std::string::npos);
  testing::TempFolder out;
  CliResult warned = Run({"export", bare / "hero.sff", out.Path()});
  EXPECT_EQ(warned.code, kDeclined);
  EXPECT_NE(warned.err.find("パレットファイルが見つかりません。"), std::string::npos) << warned.err;
  EXPECT_NE(warned.err.find("--yes goes on"), std::string::npos) << warned.err;
  EXPECT_TRUE(std::filesystem::is_empty(out.Path()));
  EXPECT_EQ(Run({"export", bare / "hero.sff", out.Path(), "--yes"}).code, kOk);
  EXPECT_EQ(Run({"build", bare / "hero.sff", out.Path()}).code, kNoSffMade);
  // The user can hand the build a palette.
  testing::TempFolder work;
  ASSERT_FALSE(platform::WriteWholeFile(bare / "night.act",
                                        testing::PaletteFileBytes(testing::CharacterPalette(8))));
  CliResult built = Run({"build", bare / "hero.sff", work.Path(), "--palette", bare / "night.act"});
  ASSERT_EQ(built.code, kOk) << built.err;
  ExpectBuiltInColours(work / "hero.sff", testing::CharacterPalette(8));

  // An archive with a shared palette of its own: --palette recolours the shared-palette sprites
  // of the PNG files only.
  testing::TempFolder palettes;
  ASSERT_FALSE(platform::WriteWholeFile(palettes / "blue.act",
                                        testing::PaletteFileBytes(testing::CharacterPalette(2))));
  testing::TempFolder plain;
  testing::TempFolder recoloured;
  ASSERT_EQ(Run({"export", sound_, plain.Path(), "--png"}).code, kOk);
  ASSERT_EQ(
      Run({"export", sound_, recoloured.Path(), "--png", "--palette", palettes / "blue.act"}).code,
      kOk);
  for (const auto& entry : std::filesystem::directory_iterator(plain.Path())) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".pcx") {
      EXPECT_EQ(testing::ReadBytes(plain / name), testing::ReadBytes(recoloured / name)) << name;
    }
  }
  const testing::PaletteBytes blue = testing::CharacterPalette(2);
  const ReadPng shared = Decode(recoloured / "hero_00000_00001.png");
  EXPECT_TRUE(std::equal(shared.palette.begin(), shared.palette.end(), blue.begin(), blue.end()));
  EXPECT_EQ(shared.indices, Decode(plain / "hero_00000_00001.png").indices);
  EXPECT_EQ(Decode(recoloured / "hero_09000_00000.png").palette,
            Decode(plain / "hero_09000_00000.png").palette);
  for (const char* command : {"export", "build"}) {
    CliResult refused =
        Run({command, sound_, recoloured.Path(), "--palette", palettes / "blue.act"});
    EXPECT_EQ(refused.code, kUsage) << command;
    EXPECT_TRUE(refused.err.ends_with("; see tessaly-cli --help\n")) << refused.err;
  }
}

TEST_F(CliTest, AProgressLineOnATerminalForMoreThanAThousandSprites) {
  for (int rows : {1000, 1001}) {
    // The last sprite lies beyond the chain's end: its row has no file to write.
    SffDescription many;
    for (int i = 0; i < rows; ++i) {
      many.sprites.push_back(ImageSprite(1, i, MixedImage(2, 1, 1), i == 0 ? 0 : 1));
    }
    many.chain_end = rows - 2;
    const std::string path = folder_ / ("many" + std::to_string(rows) + ".sff");
    testing::WriteSff(path, many);
    // The files are written from several threads: the first count shown is the one reached at
    // the first look after a hundred.
    const std::string first = "\rexport: ";
    const std::string last =
        "\rexport: " + std::to_string(rows - 1) + " of " + std::to_string(rows - 1) + " files\n";
    for (const char* command : {"export", "build"}) {
      for (bool terminal : {false, true}) {
        for (bool quiet : {false, true}) {
          testing::TempFolder out;
          environment_.errorIsTerminal = terminal;
          std::vector<std::string> arguments{command, path, out.Path()};
          if (quiet) arguments.push_back("--quiet");
          CliResult result = Run(arguments);
          const bool shown = rows > 1000 && terminal && !quiet;
          EXPECT_EQ(result.err.starts_with(first), shown) << command << ": " << result.err;
          EXPECT_EQ(result.err.find(last) != std::string::npos, shown) << command;
          if (std::string(command) == "export") {
            EXPECT_EQ(result.err.empty(), !shown) << result.err;
            EXPECT_EQ(result.out.empty(), quiet);
          }
        }
      }
    }
  }
}

TEST(CliProgram, RunsAsACommandOfItsOwn) {
  testing::TempFolder folder;
  testing::WriteSff(folder / "hero.sff", Hero());
  EXPECT_EQ(testing::RunTool({testing::BuiltProgram("tessaly-cli"), "check", "hero.sff"},
                             folder.Path(), {}, folder / "out.txt"),
            kOk);
  EXPECT_NE(testing::ReadText(folder / "out.txt").find("images: 5\n"), std::string::npos);
  EXPECT_EQ(testing::RunTool({testing::BuiltProgram("tessaly-cli"), "check", "missing.sff"},
                             folder.Path(), {}, folder / "out.txt"),
            kUnreadable);
}

#ifndef _WIN32  // a stack limit through the shell's ulimit, which Windows has not
// A stack limit of a terabyte leaves no room for the export's writer threads, as a small limit
// of the address space does: the export is written by the threads that could start, here none.
TEST(CliProgram, AnExportWhoseWriterThreadsCannotStartIsWrittenAllTheSame) {
  testing::TempFolder folder;
  testing::WriteSff(folder / "hero.sff", Hero());
  EXPECT_EQ(testing::RunTool({"/bin/sh", "-c", "ulimit -s 1073741824 && exec \"$0\" \"$@\"",
                              testing::BuiltProgram("tessaly-cli"), "export", "hero.sff", "out"},
                             folder.Path(), {}, folder / "said.txt"),
            kOk);
  EXPECT_NE(testing::ReadText(folder / "said.txt").find("4 PCX files written"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(folder / "out/hero_00200_00003.pcx"));
}
#endif

// Results that cannot be written (a full device) are a failed write, not a success; a failure
// before them keeps its own code. Windows has no full device to write to.
#ifndef _WIN32
TEST(CliProgram, OutputThatCannotBeWrittenEndsWithCode5) {
  testing::TempFolder folder;
  testing::WriteSff(folder / "hero.sff", Hero());
  std::vector<std::uint8_t> damaged = testing::BuildSff(Hero());
  damaged.resize(700);
  ASSERT_FALSE(platform::WriteWholeFile(folder / "damaged.sff", damaged));
  const std::string cli = testing::BuiltProgram("tessaly-cli");
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{cli, "list", "hero.sff"}, kWriteFailed},
      {{cli, "check", "hero.sff", "--format", "json"}, kWriteFailed},
      {{cli, "--help"}, kWriteFailed},
      {{cli, "check", "missing.sff"}, kUnreadable},
      // The standard output is one more result: the worst code of all, a damaged file's
      // included.
      {{cli, "list", "hero.sff", "damaged.sff", "hero.sff"}, kWriteFailed},
      {{cli, "check", "missing.sff", "--format", "json"}, kWriteFailed},
      {{cli, "build", "hero.sff", "out"}, kWriteFailed},
  };
  for (const auto& [arguments, code] : cases) {
    EXPECT_EQ(testing::RunTool(arguments, folder.Path(), {}, "/dev/full"), code) << arguments[1];
  }
}
#endif

// The catalogue's texts (the palette question, the warning of an export without a shared
// palette) in Japanese under a Japanese locale and in English under any other, C and C.UTF-8
// included, whatever message file the user has: no Japanese line comes among English ones.
// Without a locale variable, Windows gives the language: that of the user's interface.
TEST(CliProgram, SpeaksEnglishUnlessTheLocaleIsJapanese) {
  testing::TempFolder folder;
  SffDescription mode = Hero();
  mode.palette_mode = 0;
  testing::WriteSff(folder / "mode.sff", mode);
  testing::WriteSff(folder / "bare.sff", testing::HeroArchive());
  SffDescription twice = Hero();
  twice.sprites.push_back(ImageSprite(0, 1, MixedImage(5, 2, 9), 1));
  testing::WriteSff(folder / "twice.sff", twice);
  testing::TempFolder config;
  std::filesystem::create_directories(config / "tessaly");
  ASSERT_FALSE(platform::WriteWholeFile(config / "tessaly/tessaly.ini",
                                        std::string_view("[MESSAGE]\nMSG_009_001=Own words\n")));
  struct Case {
    std::vector<std::string> locale;
    std::string question;  // its first line
  };
  const std::string english = "This SFF file is not in shared-palette mode.\n";
  const std::string japanese = "このSFFファイルは共有パレットモードではありません。\n";
  // With no locale variable set, the user's interface language on Windows; English on Linux.
  const std::string unset = platform::UserInterfaceLanguage() == "ja" ? japanese : english;
  const Case cases[] = {
      {{"LANG=en_US.UTF-8"}, english},
      {{"LANG=C"}, english},
      {{"LANG=C.UTF-8"}, english},
      {{"LANG=POSIX"}, english},
      {{"LANG="}, unset},
      {{"LANG=ja_JP.UTF-8", "LC_ALL=C"}, english},
      {{"LANG=ja_JP.UTF-8"}, japanese},
  };
  const std::vector<std::vector<std::string>> commands = {
      {"export", "mode.sff", "out"},     {"export", "bare.sff", "out"},
      {"make-text", "twice.sff", "out"}, {"list", "mode.sff"},
      {"build", "nowhere.sff", "out"},   {"check", "mode.sff", "twice.sff", "--format", "json"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.front() + (c.locale.size() > 1 ? " " + c.locale.back() : ""));
    std::vector<std::string> environment = {
        "LC_ALL=", "LC_MESSAGES=", "XDG_CONFIG_HOME=" + config.Path(), "HOME=" + config.Path(),
        "APPDATA=" + config.Path()};
    for (const std::string& variable : c.locale) {
      environment.erase(std::remove_if(environment.begin(), environment.end(),
                                       [&](const std::string& set) {
                                         return set.substr(0, set.find('=')) ==
                                                variable.substr(0, variable.find('='));
                                       }),
                        environment.end());
      environment.push_back(variable);
    }
    for (const std::vector<std::string>& command : commands) {
      // The error output after the standard output, which only list and check write to.
      std::vector<std::string> arguments = {testing::Probe(), "run", "60", folder / "errors.txt",
                                            testing::BuiltProgram("tessaly-cli")};
      arguments.insert(arguments.end(), command.begin(), command.end());
      testing::RunTool(arguments, folder.Path(), {}, folder / "said.txt", environment);
      const std::string said =
          testing::ReadText(folder / "said.txt") + testing::ReadText(folder / "errors.txt");
      if (c.question == english) {
        EXPECT_TRUE(std::all_of(said.begin(), said.end(),
                                [](char byte) { return static_cast<unsigned char>(byte) < 0x80; }))
            << command[0] << " " << command[1] << ":\n"
            << said;
      }
      if (command[1] == "mode.sff" && command[0] == "export") {
        // The command's own line after the question stays English.
        EXPECT_TRUE(
            said.starts_with(c.question) &&
            said.ends_with("\ntessaly-cli: mode.sff: not in shared-palette mode; --yes goes on\n"))
            << said;
      }
    }
  }
}

// Where a started program and its files can be looked at while it runs.
struct Running {
  explicit Running(platform::ProgramStart start)
      : started(platform::StartProgram(start)), process(std::get<platform::Process>(started)) {}
  platform::StartResult started;
  platform::Process& process;
};

platform::ProgramStart CliStart(const std::string& cli, const std::vector<std::string>& operands) {
  platform::ProgramStart start;
  start.arguments = {cli};
  start.arguments.insert(start.arguments.end(), operands.begin(), operands.end());
  start.input_from_null = true;
  start.output_to_null = true;
  return start;
}

std::vector<std::string> HiddenNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".tessaly-")) {
      names.push_back(entry.path().filename().string());
    }
  }
  return names;
}

// Ctrl+C, a kill or a closed terminal during a build: the command passes the signal on to the
// batch, which ends the archive maker; once the command has ended, the maker is gone, the older
// archive is as it was and no temporary file is left. (On Windows, see the tests after it.)
#ifndef _WIN32
TEST(CliProgram, AnEndSignalDuringABuildEndsTheMakerAndKeepsTheOlderArchive) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    testing::TempFolder folder;
    testing::TempFolder tools;  // tessaly-cli with the interpreter and a maker that takes long
    for (const char* name : {"tessaly-cli", "tessaly-cmd"}) {
      std::filesystem::copy_file(testing::BuiltProgram(name), tools / name);
    }
    testing::WriteScript(tools / "sprmaker.exe",
                         "echo $$ > '" + folder / "maker.pid" + "'\nexec sleep 30\n");
    testing::WriteSff(folder / "hero.sff", Hero());
    testing::TempFolder work;
    ASSERT_FALSE(platform::WriteWholeFile(work / "hero.sff", std::string_view("older archive")));
    Running cli(CliStart(tools / "tessaly-cli", {"build", folder / "hero.sff", work.Path()}));
    for (int i = 0; i < 6000 && testing::ReadText(folder / "maker.pid").empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string maker = testing::ReadText(folder / "maker.pid");
    ASSERT_FALSE(maker.empty());
    ::kill(cli.process.Id(), signal);
    cli.process.Wait();
    EXPECT_EQ(cli.process.ExitCode(), 128 + signal);
    EXPECT_TRUE(testing::HasEnded(std::stoi(maker)));
    EXPECT_EQ(testing::ReadText(work / "hero.sff"), "older archive");
    EXPECT_EQ(HiddenNamesIn(work.Path()), std::vector<std::string>{});
  }
}
#endif

#ifdef _WIN32
// A build whose archive maker is at work: tessaly-cli, beside it the interpreter and a maker that
// says its process id and sleeps; the older archive in the work folder.
struct SlowBuild {
  testing::TempFolder folder;
  testing::TempFolder tools;
  testing::TempFolder work;
  std::string maker;  // its process id

  platform::ProgramStart Start(bool ownGroup) {
    for (const char* name : {"tessaly-cli", "tessaly-cmd"}) {
      std::filesystem::copy_file(platform::PathOf(testing::BuiltProgram(name)),
                                 platform::PathOf(tools / (std::string(name) + ".exe")));
    }
    testing::WriteStandIn(tools / "sprmaker.exe", {"pid", folder / "maker.pid", "sleep", "30000"});
    testing::WriteSff(folder / "hero.sff", Hero());
    EXPECT_FALSE(platform::WriteWholeFile(work / "hero.sff", std::string_view("older archive")));
    platform::ProgramStart start =
        CliStart(tools / "tessaly-cli.exe", {"build", folder / "hero.sff", work.Path()});
    start.own_process_group = ownGroup;
    return start;
  }
  void WaitForTheMaker() { maker = testing::WaitForText(folder / "maker.pid"); }
  // Ended by the job objects, one by one.
  bool MakerEnds() const { return testing::HasEnded(std::stoi(maker), std::chrono::seconds(10)); }
};

// Killed, the command cannot end anything itself: the job object of the batch it started ends
// the interpreter and the maker with it. Started in no job of the test's, so that only that one
// can.
TEST(CliProgram, AKilledBuildEndsTheMakerWithItAndKeepsTheOlderArchive) {
  SlowBuild build;
  Running cli(build.Start(false));
  build.WaitForTheMaker();
  ASSERT_FALSE(build.maker.empty());
  const HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, cli.process.Id());
  ASSERT_NE(process, nullptr);
  ::TerminateProcess(process, 1);
  ::CloseHandle(process);
  cli.process.Wait();
  EXPECT_TRUE(build.MakerEnds());
  EXPECT_EQ(testing::ReadText(build.work / "hero.sff"), "older archive");
}

// Ctrl+Break, the end signal there: the command ends the batch's group, then ends with the code of
// SIGINT, and leaves no temporary file.
TEST(CliProgram, ABreakDuringABuildEndsTheMakerAndKeepsTheOlderArchive) {
  SlowBuild build;
  Running cli(build.Start(true));
  build.WaitForTheMaker();
  ASSERT_FALSE(build.maker.empty());
  if (!::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, static_cast<DWORD>(cli.process.Id()))) {
    platform::EndProcessGroup(cli.process.Id(), SIGINT, std::chrono::milliseconds(0));
    GTEST_SKIP() << "no console control event can be sent to a process group here: "
                    "GenerateConsoleCtrlEvent fails (Wine sends none to a group)";
  }
  cli.process.Wait();
  EXPECT_EQ(cli.process.ExitCode(), 128 + SIGINT);
  EXPECT_TRUE(build.MakerEnds());
  EXPECT_EQ(testing::ReadText(build.work / "hero.sff"), "older archive");
  EXPECT_EQ(HiddenNamesIn(build.work.Path()), std::vector<std::string>{});
}
#endif

// An export ended by SIGTERM leaves no temporary file; one killed (SIGKILL) may leave those it
// was putting in place over older files, which the next write into the folder removes once they
// are old. Every PCX file there is whole either way. The export is stopped at its first file by
// SIGSTOP, seen by inotify: POSIX's.
#ifndef _WIN32
TEST(CliProgram, AnExportEndedBySignalLeavesWholeFilesAndNoTemporaryOneForLong) {
  testing::TempFolder folder;
  // The earlier export is of other images: a file that already holds what would be written is
  // kept, and the export over it would be over before the signal.
  for (const char* name : {"many.sff", "older.sff"}) {
    SffDescription many;
    for (int i = 0; i < 1000; ++i) {
      many.sprites.push_back(
          ImageSprite(1, i, MixedImage(8, 8, name[0] == 'm' ? 1 : 2), i == 0 ? 0 : 1));
    }
    testing::WriteSff(folder / name, many);
  }
  const std::string cli = testing::BuiltProgram("tessaly-cli");
  testing::TempFolder whole;
  testing::TempFolder older;
  std::map<std::string, std::string> written[2];  // of the two exports, by name
  for (auto [sff, out] : {std::pair{"many.sff", &whole}, std::pair{"older.sff", &older}}) {
    ASSERT_EQ(testing::RunTool({cli, "export", folder / sff, out->Path()}, folder.Path(), {},
                               "/dev/null"),
              kOk);
    for (const auto& entry : std::filesystem::directory_iterator(out->Path())) {
      written[out == &older][entry.path().filename()] = testing::ReadText(entry.path());
    }
  }
  for (int signal : {SIGTERM, SIGKILL}) {
    for (bool again : {false, true}) {
      SCOPED_TRACE(std::to_string(signal) + (again ? " over an earlier export" : " anew"));
      std::unique_ptr<testing::TempFolder> folder_of_run;
      std::optional<int> code;
      // Stopped at its first file, so that the signal lands in the middle of the export, and let
      // go once the signal waits for it. A machine busy with other work may let the export run
      // to its end before the stop: it is tried again.
      for (int tries = 0; tries < 5 && (!code || *code == kOk); ++tries) {
        folder_of_run = std::make_unique<testing::TempFolder>();
        if (again) std::filesystem::copy(older.Path(), folder_of_run->Path());
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(
            ::inotify_add_watch(watch, folder_of_run->Path().c_str(), IN_CREATE | IN_MOVED_TO), 0);
        Running run(CliStart(cli, {"export", folder / "many.sff", folder_of_run->Path()}));
        pollfd first{watch, POLLIN, 0};
        ASSERT_EQ(::poll(&first, 1, 60000), 1);
        ::kill(run.process.Id(), SIGSTOP);
        ::close(watch);
        ::kill(run.process.Id(), signal);
        ::kill(run.process.Id(), SIGCONT);
        run.process.Wait();
        code = run.process.ExitCode();
      }
      EXPECT_EQ(code, 128 + signal);
      const testing::TempFolder& out = *folder_of_run;
      const std::vector<std::string> hidden = HiddenNamesIn(out.Path());
      if (signal == SIGTERM || !again) {
        EXPECT_EQ(hidden, std::vector<std::string>{});
      }
      for (const auto& entry : std::filesystem::directory_iterator(out.Path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".tessaly-")) continue;
        const std::string text = testing::ReadText(entry.path());
        ASSERT_TRUE(text == written[0][name] || (again && text == written[1][name])) << name;
      }
      const timespec old[2] = {{::time(nullptr) - 2 * platform::kLeftoverAgeSeconds, 0},
                               {::time(nullptr) - 2 * platform::kLeftoverAgeSeconds, 0}};
      for (const std::string& name : hidden) {
        ::utimensat(AT_FDCWD, (out / name).c_str(), old, AT_SYMLINK_NOFOLLOW);
      }
      ASSERT_FALSE(platform::WriteWholeFile(out / "note.txt", std::string_view("later")));
      EXPECT_EQ(HiddenNamesIn(out.Path()), std::vector<std::string>{});
    }
  }
}
#endif

// A version-2 character of every format: check names its version and formats, export writes a
// PCX file for every indexed sprite and a PNG file for every sprite it can decode, and names the
// others once; make-text and build as version 1 write nothing.
TEST_F(CliTest, AVersion2ArchiveIsCheckedListedAndExportedButNotBuiltAsVersion1) {
  const std::string path = folder_ / "jen.sff";
  testing::WriteSff2(path, testing::Sff2Character());
  CliResult check = Run({"check", path});
  EXPECT_EQ(check.code, kOk) << check.err;
  EXPECT_EQ(check.out, "file: " + path +
                           "\nversion: 2.01\nimages: 9\npalettes: 4, the default is palette 1\n"
                           "linked: 2\nformats: raw 1, RLE8 1, RLE5 1, LZ5 3, PNG indexed 1, "
                           "PNG RGB 1, PNG RGBA 1\n");
  CliResult json = Run({"check", path, "--format", "json"});
  EXPECT_NE(json.out.find("\"version\": \"2.01\", \"images\": 9, \"palettes\": 4, "
                          "\"default_palette\": 1, \"linked\": 2, \"format_raw\": 1"),
            std::string::npos)
      << json.out;
  CliResult list = Run({"list", path});
  EXPECT_EQ(list.code, kOk);
  EXPECT_NE(list.out.find("\t9000\t0\t0\t 0000000000\t0\tjen_09000_00000.pcx\t"), std::string::npos)
      << list.out;

  auto files_in = [](const std::string& folder) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      files.insert(entry.path().filename().string());
    }
    return files;
  };
  const std::set<std::string> pngs = {
      "jen_09000_00000.png", "jen_00000_00000.png", "jen_00000_00002.png", "jen_00005_00000.png",
      "jen_00005_00001.png", "jen_00006_00000.png", "jen_00007_00000.png"};
  testing::TempFolder out;
  CliResult exported = Run({"export", path, out.Path(), "--png", "--pcx"});
  EXPECT_EQ(exported.code, kOk) << exported.err;
  std::set<std::string> expected = {"jen_09000_00000.pcx", "jen_00000_00000.pcx",
                                    "jen_00000_00002.pcx", "jen_00005_00000.pcx",
                                    "jen_00005_00001.pcx"};
  expected.insert(pngs.begin(), pngs.end());
  EXPECT_EQ(files_in(out.Path()), expected);
  for (const char* name : {"jen_00006_00000.pcx", "jen_00006_00001.pcx", "jen_00007_00000.pcx"}) {
    EXPECT_NE(exported.err.find(out / name + ": not exported as a PCX file: "), std::string::npos)
        << name;
  }
  EXPECT_NE(exported.err.find("RLE5 is not supported"), std::string::npos) << exported.err;
  // The files of each kind, each once (a link's file is its target's), and the sprites named.
  EXPECT_TRUE(exported.out.starts_with("5 PCX files, 7 PNG files written into ") &&
              exported.out.ends_with("; 3 sprites not exported as PCX files\n"))
      << exported.out;

  // PNG files alone: the pictures of colours of their own too; only the RLE5 sprite is named.
  testing::TempFolder only;
  CliResult png = Run({"export", path, only.Path(), "--png"});
  EXPECT_EQ(png.code, kOk) << png.err;
  EXPECT_EQ(files_in(only.Path()), pngs);
  EXPECT_EQ(png.err, "tessaly-cli: " + only / "jen_00006_00001.png" +
                         ": not exported as a PNG file: RLE5 is not supported\n");
  EXPECT_EQ(png.out,
            "7 PNG files written into " + only.Path() + "; 1 sprite not exported as PNG files\n");

  testing::TempFolder work;
  for (const auto& [command, code] :
       {std::pair{"make-text", kWriteFailed}, {"build", kNoSffMade}}) {
    std::vector<std::string> arguments{command, path, work.Path()};
    if (std::string_view(command) == "build")
      arguments.insert(arguments.end(), {"--sff-version", "1"});
    CliResult refused = Run(arguments);
    EXPECT_EQ(refused.code, code) << command;
    EXPECT_NE(refused.err.find("RGB, RGBA and RLE5 sprites cannot be PCX files"), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("  jen_00006_00001.pcx: RLE5 is not supported\n"), std::string::npos)
        << refused.err;
  }
  EXPECT_TRUE(std::filesystem::is_empty(work.Path()));
}

}  // namespace
}  // namespace tessaly::cli
