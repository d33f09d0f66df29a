// Archives crafted to cost far more than their size, run through tessaly-cli as a user would:
// export, export --png and build of each stay within 20 times the file's size plus 256 MiB of
// memory (the finished process's peak, its companions included) and 10 s of processor time, and
// the build's archive within 20 times the file. Processor time, not the time on the clock: a
// machine busy with other work (other tests) stretches the latter several times over.
#include "support/hostile_archives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace tessaly {
namespace {

constexpr double kMiB = 1024.0 * 1024.0;

#ifndef _WIN32  // POSIX only: resource measurements and permissions
TEST(HostileArchives, ExportAndBuildStayWithinAMultipleOfTheFilePlusABudget) {
  struct Hostile {
    const char* name;
    std::function<void(const std::string&)> write;
  };
  const Hostile archives[] = {
      {"giant",
       [](const std::string& path) { testing::WriteSff2(path, testing::GiantLz5Archive()); }},
      {"links",
       [](const std::string& path) { testing::WriteSff(path, testing::LinksToOneSmallImage()); }},
      {"large",
       [](const std::string& path) { testing::WriteSff2(path, testing::LargeImageWithLinks()); }},
  };
  testing::TempFolder no_programs;
  testing::ScopedPath path(no_programs.Path());  // no terminal: the batch's pause returns at once
  testing::ScopedDisplay display(std::nullopt);
  for (const Hostile& hostile : archives) {
    testing::TempFolder source;
    const std::string sff = source / (std::string(hostile.name) + ".sff");
    hostile.write(sff);
    const auto size = static_cast<double>(std::filesystem::file_size(sff));
    const double budget = 20 * size + 256 * kMiB;
    struct Run {
      const char* command;
      std::vector<std::string> options;
    };
    for (const Run& run : {Run{"export", {}}, Run{"export", {"--png"}}, Run{"build", {}}}) {
      testing::TempFolder out;
      std::vector<std::string> arguments{testing::BuiltProgram("tessaly-cli"), run.command, sff,
                                         out.Path(), "--yes"};
      arguments.insert(arguments.end(), run.options.begin(), run.options.end());
      const std::string what = std::string(hostile.name) + " " + run.command +
                               (run.options.empty() ? "" : " " + run.options[0]);
      const testing::MeasuredRun measured =
          testing::RunMeasured(arguments, source.Path(), source / "errors.txt");
      std::cout << what << ": " << size / kMiB << " MiB, exit " << measured.code << ", peak "
                << measured.peakBytes / kMiB << " MiB, " << measured.seconds << " s, "
                << measured.processorSeconds << " s of processor time" << std::endl;
      EXPECT_GE(measured.code, 0) << what << ": " << measured.errors;
      EXPECT_GT(measured.peakBytes, 0) << what;
      EXPECT_LE(static_cast<double>(measured.peakBytes), budget) << what;
      EXPECT_LE(measured.processorSeconds, 10.0) << what;
      EXPECT_LE(measured.seconds, 120.0) << what;  // nothing waited for
      const std::string built = out / (std::string(hostile.name) + ".sff");
      if (std::string(run.command) == "build" && std::filesystem::exists(built)) {
        const auto built_size = static_cast<double>(std::filesystem::file_size(built));
        std::cout << what << ": the new archive " << built_size / kMiB << " MiB" << std::endl;
        EXPECT_LE(built_size, 20 * size) << what;
      }
    }
  }
}
#endif

}  // namespace
}  // namespace tessaly
