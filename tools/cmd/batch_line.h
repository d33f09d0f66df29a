// One line of the batch dialect that Tessaly writes, taken apart without running anything.
//
// The dialect: "@" in front of a line keeps it from being echoed; "echo off" and "echo on";
// "echo TEXT"; "cls"; "pause"; "rem ..."; blank lines; and a line that starts a program: its
// path, quoted or bare, then "< FILE" and "> FILE" in either order, each at most once, each
// quoted or bare. "%%" stands for "%"; a lone "%" (a variable) is refused, and so are the
// operators & | ^ and ">>" outside quotes. Commands are matched without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace tessaly::cmd {

enum class LineKind { Blank, Remark, EchoOff, EchoOn, EchoState, Echo, Cls, Pause, Run, Error };

struct BatchLine {
  LineKind kind = LineKind::Blank;
  bool quiet = false;  // the line began with "@"
  std::string text;    // Echo: the text to print; Error: why the line was refused
  std::string program;
  std::string input;   // empty: no "<"
  std::string output;  // empty: no ">"
};

// line is UTF-8 without its line end.
BatchLine ParseBatchLine(std::string_view line);

}  // namespace tessaly::cmd
