// tessaly-cli list: each file's rows in list order, with the texts the list shows.
#include <string_view>

#include "cli/command.h"
#include "cli/opened_archive.h"
#include "cli/output.h"
#include "cli/script_text.h"

namespace tessaly::cli {
namespace {

// Indexed by the value of Column: both writers cast the same index to Column to fetch the text, so
// the order here must match that enum or texts would appear under the wrong name. They serve as
// JSON keys and as the TSV header, so a changed spelling changes the output scripts read.
constexpr const char* kKeys[kColumnCount] = {"SortNo", "GroupNo",  "ItemNo", "PalType", "SortKey",
                                             "P.Pos",  "PCX Name", "axisX",  "axisY",   "PcxPath"};

// The opening bracket gets no indent because the caller puts it right after "rows": on the same
// line; indent applies to the row lines, two blanks deeper, and to the closing bracket. No rows
// give "[]" on one line.
std::string RowsJson(const SpriteList& rows, std::string_view indent) {
  const int n = rows.RowCount();
  std::string json = "[";
  for (int r = 0; r < n; ++r) {
    json += (r == 0 ? "\n" : ",\n") + std::string(indent) + "  {";
    for (int col = 0; col < kColumnCount; ++col) {
      json += (col == 0 ? "" : ", ") + JsonString(kKeys[col]) + ": " +
              JsonString(rows.Text(r, static_cast<Column>(col)));
    }
    json += "}";
  }
  return json + (n == 0 ? "]" : "\n" + std::string(indent) + "]");
}

std::string RowsTsv(const SpriteList& rows) {
  std::string tsv;
  // The header is written even when there are no rows, so an empty archive still gives one line.
  for (int col = 0; col < kColumnCount; ++col) tsv += (col == 0 ? "" : "\t") + TsvField(kKeys[col]);
  tsv += "\n";
  for (int r = 0; r < rows.RowCount(); ++r) {
    for (int col = 0; col < kColumnCount; ++col) {
      tsv += (col == 0 ? "" : "\t") + TsvField(rows.Text(r, static_cast<Column>(col)));
    }
    tsv += "\n";
  }
  return tsv;
}

int RunList(Context& c) {
  // Counts the files asked for, not those that opened, so with two operands the remaining block
  // keeps its "file:" line even if the other file fails.
  const bool several = c.options.operands.size() > 1;
  Results results(c, c.Format() == "json");
  return EachFile(c, results, [&](const Opened& opened) {
    if (results.Json()) {
      results.AddRecord("{\"file\": " + JsonString(opened.path) +
                        ", \"rows\": " + RowsJson(opened.rows, "  ") + "}");
    } else {
      // The path is escaped like a field, so a line break in it cannot split the "file:" line.
      results.AddText((several ? "file: " + TsvField(opened.path) + "\n" : "") +
                      RowsTsv(opened.rows));
    }
  });
}

}  // namespace

CommandSpec ListCommand() {
  return {"list",
          "FILE.sff...",
          1,
          kAnyNumber,
          {"tsv", "json"},
          {"--format"},
          "print the sprite rows in list order, with the texts the list shows",
          "Prints each file's rows in list order with all ten columns, as the list shows their\n"
          "texts: tab-separated under a header line (a tab, line break or backslash written\n"
          "\\t, \\n, \\r, \\\\); for several files each block starts with a line\n"
          "\"file: PATH\". --format json gives one array with an object for each file,\n"
          "{\"file\": PATH, \"rows\": [...]} whose rows' values are all strings, or its\n"
          "\"error\" (code and message). It only reads, like check.\n",
          RunList};
}

}  // namespace tessaly::cli
