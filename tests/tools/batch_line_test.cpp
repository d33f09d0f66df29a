/*
 * Feeds single lines to ParseBatchLine and compares the parts it returns. Accepted lines are
 * checked for their kind, program and redirections, echo lines for their exact text, and refused
 * lines for the Error kind with a message in text. No program is run and no file is opened here.
 */
#include "cmd/batch_line.h"

#include <gtest/gtest.h>

namespace tessaly::cmd {
namespace {

// Fields left out of a row are expected to be empty, so a plain command must not report a program
// or a redirection.
struct Case {
  const char* line;
  LineKind kind;
  const char* program = "";
  const char* input = "";
  const char* output = "";
};

TEST(BatchLine, CommandsAndProgramLines) {
  // Redirections may come in either order and need no blanks around them. Quotes are dropped and
  // %% becomes %, so "o%%.txt" gives o%.txt. A remark may hold a single % as well as | and &.
  const Case cases[] = {
      {"", LineKind::Blank},
      {"  \t", LineKind::Blank},
      {"@echo off", LineKind::EchoOff},
      {"ECHO On  ", LineKind::EchoOn},
      {"echo", LineKind::EchoState},
      {"cls", LineKind::Cls},
      {"Pause ", LineKind::Pause},
      {"rem 100% of it | any & thing", LineKind::Remark},
      {"REM", LineKind::Remark},
      {"tool", LineKind::Run, "tool"},
      {"\"/opt/my tools/sprmaker.exe\" < hero_SFF.txt > CreateLog.txt", LineKind::Run,
       "/opt/my tools/sprmaker.exe", "hero_SFF.txt", "CreateLog.txt"},
      {"tool > \"my log.txt\" < \"my list.txt\"", LineKind::Run, "tool", "my list.txt",
       "my log.txt"},
      {"\"/a/b%%c/t\"<in.txt>\"o%%.txt\"", LineKind::Run, "/a/b%c/t", "in.txt", "o%.txt"},
      {"tool <in", LineKind::Run, "tool", "in"},
      {"\"/opt/ツール/sprmaker.exe\" < 勇者_SFF.txt > CreateLog.txt", LineKind::Run,
       "/opt/ツール/sprmaker.exe", "勇者_SFF.txt", "CreateLog.txt"},
  };
  for (const Case& c : cases) {
    BatchLine line = ParseBatchLine(c.line);
    // The text is printed too because it holds the message when a line was refused.
    EXPECT_EQ(line.kind, c.kind) << c.line << ": " << line.text;
    EXPECT_EQ(line.program, c.program) << c.line;
    EXPECT_EQ(line.input, c.input) << c.line;
    EXPECT_EQ(line.output, c.output) << c.line;
  }
}

TEST(BatchLine, EchoKeepsItsTextAfterOneBlank) {
  // Only the blank right after echo is dropped: the two blanks in "@echo  two" leave one, and the
  // blank at the end here stays.
  BatchLine line = ParseBatchLine("echo SFF を作成中 ... 100%% ");
  EXPECT_EQ(line.kind, LineKind::Echo);
  EXPECT_EQ(line.text, "SFF を作成中 ... 100% ");
  EXPECT_FALSE(line.quiet);
  line = ParseBatchLine("@echo  two");
  EXPECT_TRUE(line.quiet);
  EXPECT_EQ(line.text, " two");
}

TEST(BatchLine, RefusesWhatTheDialectLacks) {
  // A program line takes redirections but no arguments, and at most one of each direction. Outside
  // a remark a single % is refused, and cls and pause accept nothing but blanks after them.
  for (const char* text :
       {"tool < a < b", "tool > a > b", "tool <", "tool > ", "tool arg", "tool >> log",
        "tool & del x", "tool | more", "tool ^x", "\"tool < a", "echo 50% done", "tool %PATH%",
        "< in.txt", "\"\" < in.txt", "cls now", "pause 5"}) {
    BatchLine line = ParseBatchLine(text);
    EXPECT_EQ(line.kind, LineKind::Error) << text;
    EXPECT_FALSE(line.text.empty()) << text;
  }
}

}  // namespace
}  // namespace tessaly::cmd
