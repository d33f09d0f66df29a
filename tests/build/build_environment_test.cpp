/*
 * Checks the environment entry that carries the start of the loaded archive's header to the
 * archive maker, and that the reader gets the same bytes back from it. An archive with no data
 * yields no entry.
 */
#include "build/build_environment.h"

#include <gtest/gtest.h>

namespace tessaly::mdlMain {
namespace {

TEST(BuildEnvironment, HandsOverTheFirstSixteenBytesAsHexDigits) {
  SffArchive archive;
  EXPECT_TRUE(BuildEnvironment(archive).empty());
  archive.SffBuffer.assign(512, 0);
  // Multiples of 17 give 00, 11, 22 and so on, so a misplaced byte shows in the text.
  for (std::uint8_t k = 0; k < 16; ++k) archive.SffBuffer[k] = static_cast<std::uint8_t>(k * 17);
  archive.SffBuffer[15] = 1;
  archive.SffBuffer[16] = 0xAB;  // the number of groups is not handed over
  std::vector<std::string> environment = BuildEnvironment(archive);
  ASSERT_EQ(environment.size(), 1u);
  EXPECT_EQ(environment[0], "TESSALY_SFF_HEADER=00112233445566778899AABBCCDDEE01");

  // The name and its equals sign take 19 characters; the digits follow.
  std::optional<SffHeaderStart> start = ReadSffHeaderStart(environment[0].substr(19));
  ASSERT_TRUE(start);
  EXPECT_TRUE(std::equal(start->begin(), start->end(), archive.SffBuffer.begin()));

  // A version-2 archive is rebuilt as version 1.01, its identification kept.
  archive.Version = 2;
  archive.SffBuffer[12] = 0;
  archive.SffBuffer[13] = 1;
  archive.SffBuffer[14] = 0;
  archive.SffBuffer[15] = 2;
  EXPECT_EQ(BuildEnvironment(archive),
            std::vector<std::string>{"TESSALY_SFF_HEADER=00112233445566778899AABB00010001"});
}

}  // namespace
}  // namespace tessaly::mdlMain
