/*
 * Builds animation texts in memory, one fixed and one drawn from a seed. For the drawn one a
 * single Writer holds the random generator, the current line end and the growing output, and each
 * method either returns a piece of a line or appends finished lines. All choices take numbers from
 * that one generator in turn, so a draw added or removed shifts those after it and changes the
 * text of every seed.
 */
#include "support/animation_writer.h"

#include <random>

namespace tessaly::testing {

// Adjacent literals join into one string, so each line needs its own \n. The empty field in "20,3,
// 0,0, 5, , A" holds the flip's place and keeps A in the one after it.
std::string WalkingAnimationText() {
  return "; walking\n"
         "[Begin Action 20]\n"
         "Clsn2Default: 1\n"
         " Clsn2[0] = -15, -80, 15, 0\n"
         "20,0, 0,0, 6\n"
         "20,1, 0,0, 6\n"
         "Loopstart\n"
         "20,2, 2,0, 5, H\n"
         "Clsn1: 1\n"
         " Clsn1[0] = 10, -60, 40, -40\n"
         "20,3, 0,0, 5, , A\n"
         "-1,0, 0,0, 3\n";
}

namespace {

class Writer {
 public:
  explicit Writer(unsigned seed) : random_(seed) {}

  // Gives 0 to count - 1; count must be above 0, as the remainder by 0 is undefined. The plain
  // remainder gives the same numbers with every standard library, which
  // std::uniform_int_distribution does not promise.
  int Pick(int count) { return static_cast<int>(random_() % static_cast<unsigned>(count)); }
  bool OneIn(int n) { return Pick(n) == 0; }

  // The line end is looked up at each call, so SetCrlf changes only the lines still to come.
  void Line(const std::string& text) {
    out += text;
    out += crlf_ ? "\r\n" : "\n";
  }
  void SetCrlf(bool crlf) { crlf_ = crlf; }

  // The keyword in lower case, in upper case or as usually written.
  std::string Keyword(const std::string& lower, const std::string& usual) {
    // Two of the four draws reach default, so the usual spelling comes about half the time and the
    // other two a quarter each.
    switch (Pick(4)) {
      case 0:
        return lower;
      case 1: {
        std::string upper = lower;
        for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        return upper;
      }
      default:
        return usual;
    }
  }
  std::string Blanks() { return std::string(static_cast<std::size_t>(Pick(3)), ' '); }

  void Boxes(int kind, bool isDefault, int count) {
    const std::string name = "Clsn" + std::to_string(kind) + (isDefault ? "Default" : "");
    std::string lower = name;
    for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    // The heading states the very count that the loop below writes; a count of 0 leaves a heading
    // with no box lines.
    Line(Blanks() + Keyword(lower, name) + Blanks() + ": " + std::to_string(count));
    for (int i = 0; i < count; ++i) {
      // The second corner lies at least 1 beyond the first on both axes, so no box is empty or
      // reversed: x = -20 with a draw of 39 gives -20 + 1 + 39 = 20.
      const int x = Pick(40) - 20, y = -Pick(90);
      Line(" Clsn" + std::to_string(kind) + "[" + std::to_string(i) + "]" + Blanks() + "=" +
           Blanks() + std::to_string(x) + ", " + std::to_string(y) + "," + Blanks() +
           std::to_string(x + 1 + Pick(40)) + ", " + std::to_string(y + 1 + Pick(60)));
    }
  }

  std::string Frame() {
    const int group = OneIn(12) ? -1 : Pick(10);
    std::string line = std::to_string(group) + "," + Blanks() + std::to_string(Pick(4)) + ", " +
                       std::to_string(Pick(21) - 10) + "," + std::to_string(Pick(11) - 5) + ", " +
                       std::to_string(OneIn(15) ? (OneIn(2) ? 0 : -1) : 1 + Pick(12));
    // The calls Pick(7) and Pick(8) below repeat the lengths of these two arrays and must change
    // with them.
    static const char* const kFlips[] = {"", "H", "V", "HV", "VH", "h", "vh"};
    static const char* const kBlends[] = {"", "A", "A1", "S", "SUB", "AS128D128", "as64d192", "a"};
    switch (Pick(6)) {
      case 0:
        return line;
      case 1:
        return line + ", " + kFlips[Pick(7)];
      case 2:
      case 3:
        return line + "," + Blanks() + kFlips[Pick(7)] + ", " + kBlends[Pick(8)];
      case 4:
        return line + ", " + kFlips[Pick(7)] + ", " + kBlends[Pick(8)] + ", " +
               std::to_string(1 + Pick(3)) + ".5, " + (OneIn(2) ? "" : "0.75");
      default:
        return line + ",, " + kBlends[Pick(8)] + ", 1, 1, " + std::to_string(Pick(360));
    }
  }

  std::string out;

 private:
  std::mt19937 random_;
  bool crlf_ = false;
};

}  // namespace

std::string VariedAnimationText(int actions, unsigned seed, bool damaged, int first) {
  Writer w(seed);
  w.Line("; made by the test fixture writer");
  if (damaged) w.Line("Clsn2[0] = 0, 0, 1, 1");
  for (int a = 0; a < actions; ++a) {
    // Set before the blank line, so an action and the blank line above it share one line end; the
    // lines ahead of the first action end in LF.
    w.SetCrlf(w.OneIn(3));
    const int number = first + 10 * a;
    w.Line("");
    w.Line(w.Blanks() + "[" + w.Keyword("begin action", "Begin Action") + " " +
           std::to_string(number) + "]" + (w.OneIn(4) ? " ; action" : ""));
    if (w.OneIn(2)) w.Boxes(2, true, 1 + w.Pick(3));
    if (w.OneIn(4)) w.Boxes(1, true, w.Pick(2));
    const int frames = 3 + w.Pick(6);
    // -1 matches no frame, so there is no loop line. A draw equal to frames matches none in the
    // loop either; the check after it then writes Loopstart behind the last frame.
    const int loop = w.OneIn(3) ? w.Pick(frames + 1) : -1;
    for (int f = 0; f < frames; ++f) {
      if (f == loop) w.Line(w.Keyword("loopstart", "Loopstart") + w.Blanks());
      if (w.OneIn(4)) w.Boxes(1 + w.Pick(2), false, w.Pick(3));
      if (w.OneIn(30)) {
        static const char* const kWhat[] = {"Offset", "Blend", "Scale", "Angle"};
        w.Line(w.Keyword("interpolate", "Interpolate") + " " + kWhat[w.Pick(4)]);
      }
      w.Line(w.Frame() + (w.OneIn(5) ? " ; frame" : ""));
      // Only the damaged text draws here, so the damaged and undamaged texts of one seed differ in
      // more than the added lines.
      if (!damaged || !w.OneIn(6)) continue;
      switch (w.Pick(7)) {
        case 0:
          w.Line("1,2,3");
          break;
        case 1:
          w.Line("1, 2, 3 4, 5, 6");
          break;
        case 2:
          w.Line("Clsn2[7] = 1, 2, 3, 4");
          break;
        case 3:
          // The heading promises three boxes and one follows, so the next line comes where a box
          // is still due.
          w.Line("Clsn1: 3");
          w.Line("Clsn1[0] = 1, 2, 3, 4");
          break;
        case 4:
          w.Line("jump");
          break;
        case 5:
          w.Line(std::string(3000, 'x'));
          break;
        default:
          w.Line("5., 1., 0., 0., 4.");
          break;
      }
    }
    if (loop == frames) w.Line("Loopstart");
  }
  // With no actions there is no first one to repeat, so the whole ending is left out.
  if (damaged && actions > 0) {
    w.Line("[Begin Action " + std::to_string(first) + "]");
    w.Line("9, 9, 0, 0, 1");
    w.Line("[Begin Action]");
    w.Line("[Statedef 0]");
    w.Line("0, 0, 0, 0, 1");
  }
  return w.out;
}

}  // namespace tessaly::testing
