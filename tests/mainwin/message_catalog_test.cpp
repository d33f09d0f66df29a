/*
 * Checks which text a MessageCatalog gives for each message, caption and font key: its built-in
 * default, or the value from a message file. The two tables hold the expected defaults for the
 * test without a file; the tests after it build catalogues from bytes in memory, so they touch no
 * disk. The English sample is read from the source folder and walked with the catalogue's own
 * entry lists. The loading test writes a real file beside the test executable and removes it
 * again, so that path must be free when it starts.
 */
#include "mainwin/message_catalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/executable_path.h"
#include "platform/file_io.h"

namespace tessaly::mdlGlobal {
namespace {

// Every text with its built-in default, written out here once more so that a slip in the
// catalogue's own list shows.
const std::pair<Msg, const char*> kMessageDefaults[] = {
    {Msg::ERR_MSG_0_PCX, "この形式のＰＣＸファイルは、本プログラムでは対応していません！"},
    {Msg::ERR_MSG_0_ZOOM, "の数値を入力して下さい！"},
    {Msg::MSG_001_001, "作業用フォルダを指定して下さい。"},
    {Msg::MSG_002_001, "キャンセルされました。"},
    {Msg::MSG_002_002, "処理を中止します。"},
    {Msg::MSG_003_001, "SFF 作成に失敗しました。"},
    {Msg::MSG_003_002, "作業用フォルダに作成されたバッチファイルを、手動実行してみて下さい。"},
    {Msg::MSG_004_001, "終了しますか？"},
    {Msg::MSG_005_001, "SFF 情報テーブルを初期化しますか？"},
    {Msg::MSG_006_001, "全PCXが出力されました。"},
    {Msg::MSG_007_001, "SFF 作成用テキストファイル、及びバッチファイルが出力されました。"},
    {Msg::MSG_008_001, "数値を入力して下さい。"},
    {Msg::MSG_009_001, "このSFFファイルは共有パレットモードではありません。"},
    {Msg::MSG_009_002, "このSFFを正しくデコードすることは出来ません。"},
    {Msg::MSG_009_003, "デコード結果から、正しくSFFを再構築出来る保証はありません。"},
    {Msg::MSG_009_004, "処理を続行しますか？"},
    {Msg::MSG_010_001, "選択中の画像を削除しますか？"},
    {Msg::MSG_011_001, "この操作により、表示中のSFF情報は破棄されます。"},
    {Msg::MSG_011_002, "続行しますか？"},
};
// Captions have an id type of their own, hence a second table. The "&" is part of the stored text
// and is compared with it.
const std::pair<Caption, const char*> kCaptionDefaults[] = {
    {Caption::PATH, "ディレクトリの指定"},
    {Caption::PATH_OK, "O K"},
    {Caption::PATH_CANCEL, "Cancel"},
    {Caption::PCX, "Tessaly - Screen"},
    {Caption::PCX_ZOOM, "Zoom"},
    {Caption::PCX_GROUP, "Group"},
    {Caption::PCX_ITEM, "Item"},
    {Caption::PCX_X, "X axis"},
    {Caption::PCX_Y, "Y axis"},
    {Caption::PCX_MOVE, "PCX Pos"},
    {Caption::PCX_PALLET, "Share Pallet"},
    {Caption::PCX_CHANGEPCX, "Change PCX"},
    {Caption::PCX_BGDEL, "Hide BackColor"},
    {Caption::PCX_BGWHITE, "White BackColor"},
    {Caption::MAIN, "Tessaly"},
    {Caption::MAIN_SFFOPEN, "&Open SFF"},
    {Caption::MAIN_IMGCNT, "Image Count"},
    {Caption::MAIN_BUILDSFF, "&Build SFF"},
    {Caption::MAIN_PCX, "Save All &PCX"},
    {Caption::MAIN_TEXT, "Make &Text"},
    {Caption::MAIN_SCREEN, "Show &Screen"},
    {Caption::MAIN_END, "E&xit"},
    {Caption::MAIN_ADD, "&Add"},
    {Caption::MAIN_COPY, "&Copy"},
    {Caption::MAIN_DEL, "&Delete"},
    {Caption::MAIN_INIT, "&Initialize"},
    {Caption::MAIN_LST_1, "SortNo"},
    {Caption::MAIN_LST_2, "GroupNo"},
    {Caption::MAIN_LST_3, "ItemNo"},
    {Caption::MAIN_LST_4, "PalType"},
    {Caption::MAIN_LST_5, "SortKey"},
    {Caption::MAIN_LST_6, "P.Pos"},
    {Caption::MAIN_LST_7, "PCX Name"},
    {Caption::MAIN_LST_8, "axisX"},
    {Caption::MAIN_LST_9, "axisY"},
};

// The font fallbacks 8 and 128 checked here come back in the font test, where a value that is no
// number yields them again.
TEST(MessageCatalog, WithoutAFileHoldsEveryDefault) {
  MessageCatalog catalog;
  for (const auto& [id, text] : kMessageDefaults) EXPECT_EQ(catalog.Text(id), text);
  for (const auto& [id, text] : kCaptionDefaults) EXPECT_EQ(catalog.Text(id), text);
  EXPECT_EQ(catalog.FontName(), "ＭＳ Ｐゴシック");
  EXPECT_EQ(catalog.FontSize(), 8);
  EXPECT_EQ(catalog.FontCharset(), 128);
}

TEST(MessageCatalog, FileValuesReplaceTheirDefaultsOnly) {
  // Section and key names match in any case: "[caption]" with "main" sets Caption::MAIN. A key
  // counts only in its own section, so MSG_005_001 under [OTHER] leaves the built-in text.
  MessageCatalog catalog(MessageFile::FromBytes(
      "[caption]\nmain=Mine\nPCX_ZOOM=\n[MESSAGE]\nMSG_004_001=Quit?\n[OTHER]\nMSG_005_001=x\n"));
  EXPECT_EQ(catalog.Text(Caption::MAIN), "Mine");
  // A key that is present but empty replaces the default "Zoom" with an empty text; only a missing
  // key keeps the default.
  EXPECT_EQ(catalog.Text(Caption::PCX_ZOOM), "");
  EXPECT_EQ(catalog.Text(Msg::MSG_004_001), "Quit?");
  EXPECT_EQ(catalog.Text(Msg::MSG_005_001), "SFF 情報テーブルを初期化しますか？");
  EXPECT_EQ(catalog.Text(Caption::MAIN_SFFOPEN), "&Open SFF");
}

// Each of the two texts is looked up under its own key first, then under the shared ERR_MSG_0, and
// last comes its own default. With ERR_MSG_0=X and ERR_MSG_0_PCX=P the PCX text is P, while the
// zoom text, having no key of its own, is X.
TEST(MessageCatalog, ErrMsg0ServesBothTextsUnlessTheirOwnKeysAreGiven) {
  const std::string pcx_default = "この形式のＰＣＸファイルは、本プログラムでは対応していません！";
  const std::string zoom_default = "の数値を入力して下さい！";
  struct Case {
    const char* lines;
    std::string pcx;
    std::string zoom;
  };
  // The third case puts the specific key before the shared one and in small letters: neither the
  // order of the lines nor the case of the key changes the result.
  const Case cases[] = {
      {"ERR_MSG_0=X", "X", "X"},
      {"ERR_MSG_0=X\nERR_MSG_0_PCX=P", "P", "X"},
      {"err_msg_0_zoom=Z\nERR_MSG_0=X", "X", "Z"},
      {"ERR_MSG_0_PCX=P\nERR_MSG_0_ZOOM=Z", "P", "Z"},
      {"ERR_MSG_0_ZOOM=Z", pcx_default, "Z"},
      {"ERR_MSG_0=X\nERR_MSG_0_PCX=", "", "X"},  // present but empty: empty, as for every key
  };
  for (const Case& c : cases) {
    MessageCatalog catalog(MessageFile::FromBytes(std::string("[MESSAGE]\n") + c.lines + "\n"));
    EXPECT_EQ(catalog.Text(Msg::ERR_MSG_0_PCX), c.pcx) << c.lines;
    EXPECT_EQ(catalog.Text(Msg::ERR_MSG_0_ZOOM), c.zoom) << c.lines;
  }
  // The keys refine one section's key only.
  MessageCatalog elsewhere(MessageFile::FromBytes("[CAPTION]\nERR_MSG_0_PCX=P\n"));
  EXPECT_EQ(elsewhere.Text(Msg::ERR_MSG_0_PCX), pcx_default);
  EXPECT_EQ(elsewhere.Text(Msg::ERR_MSG_0_ZOOM), zoom_default);
}

// Size and charset are read by the same rule but have different fallbacks, so each case writes one
// value to both keys and a failed conversion shows as the pair 8 and 128.
TEST(MessageCatalog, FontNumbersRoundHalfToEvenAndFallBackWhenNotANumber) {
  struct Case {
    const char* value;
    std::int32_t size;
    std::int32_t charset;
  };
  // Halves go to the even neighbour: 7.5 gives 8, but 6.5 gives 6, where rounding up would give 7.
  // The whole value must be a number, so "10pt" falls back rather than giving 10. Quotes around a
  // value are dropped, and 0 and negative numbers are kept. 3000000000 is a number but exceeds the
  // largest std::int32_t, 2147483647, so it falls back too.
  const Case cases[] = {
      {"10", 10, 10},  {"7.5", 8, 8}, {"6.5", 6, 6},    {"-2.5", -2, -2}, {"1e1", 10, 10},
      {"abc", 8, 128}, {"", 8, 128},  {"10pt", 8, 128}, {"\"0\"", 0, 0},  {"3000000000", 8, 128},
  };
  for (const Case& c : cases) {
    MessageCatalog catalog(MessageFile::FromBytes(std::string("[FONT]\nNAME=Sans\nSIZE=") +
                                                  c.value + "\nCHARSET=" + c.value + "\n"));
    EXPECT_EQ(catalog.FontSize(), c.size) << c.value;
    EXPECT_EQ(catalog.FontCharset(), c.charset) << c.value;
    EXPECT_EQ(catalog.FontName(), "Sans");
  }
}

bool IsAscii(const std::string& text) {
  for (char c : text) {
    // Where char is signed, a byte from 0x80 up is negative and would never compare as large
    // enough; the cast makes the test work on both kinds.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

TEST(MessageCatalog, TheEnglishSampleSetsEveryText) {
  MessageFile sample = MessageFile::Load(TESSALY_SOURCE_DIR "/examples/tessaly-en.ini");
  // Returned for a key the sample lacks. The marker is itself ASCII, so IsAscii alone would let a
  // missing key pass; the comparison with the marker is what catches it.
  const std::string unset = "\x01unset";
  // Walking the catalogue's own list means that a text added there without a line in the sample
  // fails here, with its key named.
  for (const TextEntry& entry : kMessageEntries) {
    std::string text = sample.GetIniString(entry.section, entry.key, unset);
    EXPECT_NE(text, unset) << entry.key;
    EXPECT_TRUE(IsAscii(text)) << entry.key << ": " << text;
  }
  for (const TextEntry& entry : kCaptionEntries) {
    std::string text = sample.GetIniString(entry.section, entry.key, unset);
    EXPECT_NE(text, unset) << entry.key;
    EXPECT_TRUE(IsAscii(text)) << entry.key << ": " << text;
  }
}

TEST(MessageCatalog, LoadsTheFileBesideTheExecutable) {
  std::optional<std::string> executable = platform::ExecutablePath();
  ASSERT_TRUE(executable);
  const std::string path = platform::MessageFilePath(*executable);
  // The test writes to this path and deletes it afterwards, so it stops here rather than lose a
  // file that is already there.
  ASSERT_FALSE(std::filesystem::exists(path)) << path;
  ASSERT_FALSE(platform::WriteWholeFile(path, std::string_view("[CAPTION]\nMAIN=Beside\n")));
  std::ostringstream notes;
  MessageCatalog catalog = LoadMessageCatalog(notes);
  // The catalogue has been loaded by now and no longer needs the file. Left behind, it would stop
  // the next run at the check above.
  std::filesystem::remove(path);
  EXPECT_EQ(catalog.Text(Caption::MAIN), "Beside");
  // Without a [MESSAGE] section no message changes: the file is named, once.
  EXPECT_EQ(notes.str(), "tessaly: " + path +
                             ": the message file has no [MESSAGE] section; the messages keep "
                             "their built-in texts\n");
  // The section name in small letters still counts as [MESSAGE], so the message changes and no
  // note is written.
  ASSERT_FALSE(platform::WriteWholeFile(
      path, std::string_view("[message]\nMSG_004_001=Quit?\n[CAPTION]\nMAIN=Beside\n")));
  std::ostringstream none;
  EXPECT_EQ(LoadMessageCatalog(none).Text(Msg::MSG_004_001), "Quit?");
  std::filesystem::remove(path);
  EXPECT_EQ(none.str(), "");
}

}  // namespace
}  // namespace tessaly::mdlGlobal
