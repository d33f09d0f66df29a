// The message catalogue: every text and font setting that the windows show, read once at start
// from the message file, each with its built-in default (Japanese messages, English captions).
//
// A text is named by an enumerator of Msg (section MESSAGE) or Caption (section CAPTION):
// catalog.Text(Msg::MSG_004_001). Adding a text is one line in the list below: the enumerator,
// the key in the file and the default.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "archive/message_file.h"
#include "mainwin/message_file_location.h"

namespace tessaly::mdlGlobal {

// clang-format off
// ERR_MSG_0 serves two texts with their own defaults, so one value in the file replaces both;
// each text reads its own key first (kRefinedKeys below), so a translation can give both.
// MSG_012_001 onwards are failures shown followed by the path (or name) and the reason.
#define TESSALY_MESSAGE_TEXTS(X) \
  X(ERR_MSG_0_PCX, "ERR_MSG_0_PCX", "この形式のＰＣＸファイルは、本プログラムでは対応していません！") \
  X(ERR_MSG_0_ZOOM, "ERR_MSG_0_ZOOM", "の数値を入力して下さい！") \
  X(MSG_001_001, "MSG_001_001", "作業用フォルダを指定して下さい。") \
  X(MSG_002_001, "MSG_002_001", "キャンセルされました。") \
  X(MSG_002_002, "MSG_002_002", "処理を中止します。") \
  X(MSG_003_001, "MSG_003_001", "SFF 作成に失敗しました。") \
  X(MSG_003_002, "MSG_003_002", "作業用フォルダに作成されたバッチファイルを、手動実行してみて下さい。") \
  X(MSG_004_001, "MSG_004_001", "終了しますか？") \
  X(MSG_005_001, "MSG_005_001", "SFF 情報テーブルを初期化しますか？") \
  X(MSG_006_001, "MSG_006_001", "全PCXが出力されました。") \
  X(MSG_007_001, "MSG_007_001", "SFF 作成用テキストファイル、及びバッチファイルが出力されました。") \
  X(MSG_008_001, "MSG_008_001", "数値を入力して下さい。") \
  X(MSG_009_001, "MSG_009_001", "このSFFファイルは共有パレットモードではありません。") \
  X(MSG_009_002, "MSG_009_002", "このSFFを正しくデコードすることは出来ません。") \
  X(MSG_009_003, "MSG_009_003", "デコード結果から、正しくSFFを再構築出来る保証はありません。") \
  X(MSG_009_004, "MSG_009_004", "処理を続行しますか？") \
  X(MSG_010_001, "MSG_010_001", "選択中の画像を削除しますか？") \
  X(MSG_011_001, "MSG_011_001", "この操作により、表示中のSFF情報は破棄されます。") \
  X(MSG_011_002, "MSG_011_002", "続行しますか？") \
  X(MSG_012_001, "MSG_012_001", "SFFファイルを読み込めないか、ファイルが壊れています。") \
  X(MSG_013_001, "MSG_013_001", "PCXファイルの出力に失敗しました。") \
  X(MSG_014_001, "MSG_014_001", "SFF 作成用テキストファイル、又はバッチファイルの出力に失敗しました。") \
  X(MSG_015_001, "MSG_015_001", "SFF 作成用テキストファイル、又はバッチファイルに書き込めない名前があります。") \
  X(MSG_016_001, "MSG_016_001", "PCXファイルを読み込めませんでした。") \
  X(MSG_017_001, "MSG_017_001", "このSFFファイルは共有パレットをファイルの外に持っているため、次の画像にはパレットがありません。SFFを作成出来ません。") \
  /* Shown before Make Text and Build SFF, followed by the group and item numbers. */ \
  X(MSG_018_001, "MSG_018_001", "グループ番号とイメージ番号が同じ画像があります。処理を続行しますか？") \
  /* A failure that escaped the step it happened in, followed by what went wrong. */ \
  X(MSG_019_001, "MSG_019_001", "処理中に問題が発生したため、この操作を中止しました。") \
  /* The end of a build that ran without a terminal window: the new file's name and image */ \
  /* count, or the last lines of the log. */ \
  X(MSG_020_001, "MSG_020_001", "SFF ファイルが作成されました。") \
  X(MSG_020_002, "MSG_020_002", "画像数：") \
  X(MSG_021_001, "MSG_021_001", "SFF ファイルは作成されませんでした。") \
  X(MSG_021_002, "MSG_021_002", "CreateLog.txt の最後の行：") \
  /* Asked before Build SFF writes anything when the new file would replace the opened one, */ \
  /* followed by its path. */ \
  X(MSG_022_001, "MSG_022_001", "作成するSFFファイルは、現在開いているSFFファイルを上書きします。続行しますか？") \
  /* An archive that keeps its shared palette outside the file: said once when it is opened, */ \
  /* followed by the palette file that stands in; the warning of Save All PCX when none does; */ \
  /* a palette file chosen in the viewer that cannot be read, followed by the path and reason. */ \
  X(MSG_030_001, "MSG_030_001", "このSFFファイルは共有パレットをファイルの外に持っています。次のパレットファイルを共有パレットとして使います：") \
  X(MSG_031_001, "MSG_031_001", "このSFFファイルは共有パレットをファイルの外に持っていますが、パレットファイルが見つかりません。共有パレットを使う画像には色がありません。") \
  X(MSG_032_001, "MSG_032_001", "パレットファイルを読み込めませんでした。") \
  /* The end of an export stopped with Cancel, followed by the count of files written; the */ \
  /* progress dialog's text, followed by the count written of the count to write. */ \
  X(MSG_040_001, "MSG_040_001", "PCXファイルの出力を中止しました。") \
  X(MSG_040_002, "MSG_040_002", "出力したファイル数：") \
  X(MSG_040_003, "MSG_040_003", "PCXファイルを出力しています。出力したファイル数：") \
  /* Make Text and Build SFF on a version-2 archive, followed by up to ten sprites. */ \
  X(MSG_045_001, "MSG_045_001", "RGB、RGBA、RLE5 の画像はPCXファイルに出来ないため、このSFFからバージョン1のSFFを作成出来ません（Build SFFの右クリックメニューの「バージョン2で作成」なら、そのまま保存されます）。次の画像：") \
  /* The end of Save All PCX, followed by up to ten sprites and why. */ \
  X(MSG_046_001, "MSG_046_001", "次の画像はPCXファイルに出来ないため、出力しませんでした：") \
  /* Save All PNG: the entry of Save All PCX's context menu, then its texts as those of Save */ \
  /* All PCX above. */ \
  X(MSG_047_001, "MSG_047_001", "全PNG出力") \
  X(MSG_047_002, "MSG_047_002", "PNGファイルを出力しています。出力したファイル数：") \
  X(MSG_047_003, "MSG_047_003", "PNGファイルの出力に失敗しました。") \
  X(MSG_047_004, "MSG_047_004", "PNGファイルの出力を中止しました。") \
  X(MSG_047_005, "MSG_047_005", "次の画像はPNGファイルに出力しませんでした：") \
  X(MSG_047_006, "MSG_047_006", "全PNGが出力されました。") \
  /* A recent archive that has gone, followed by its path. */ \
  X(MSG_050_001, "MSG_050_001", "このSFFファイルは見つかりません。最近開いたファイルの一覧から削除しました。") \
  /* What the build batch echoes: before the archive maker runs, once it has ended, where its */ \
  /* log is. */ \
  X(MSG_055_001, "MSG_055_001", "SFF を作成中 ...") \
  X(MSG_055_002, "MSG_055_002", "SFF 作成処理終了.") \
  X(MSG_055_003, "MSG_055_003", "処理経過のログは、 CreateLog.txt を参照して下さい.") \
  /* The Animation window: an animation file that cannot be read, followed by the path and */ \
  /* the reason; the count of its lines passed over, followed by the first of them; said once */ \
  /* for an action that asks for interpolation, scale or angle; a frame whose sprite the */ \
  /* archive lacks, followed by why; no animation file found beside the archive. */ \
  X(MSG_060_001, "MSG_060_001", "アニメーションファイルを読み込めませんでした。") \
  X(MSG_060_002, "MSG_060_002", "読み飛ばした行の数：") \
  X(MSG_060_003, "MSG_060_003", "補間、拡大率、角度は反映せず、各フレームをそのまま表示しています。") \
  X(MSG_060_004, "MSG_060_004", "このフレームの画像は表示できません：") \
  X(MSG_060_005, "MSG_060_005", "このSFFファイルのアニメーションファイルが見つかりません。") \
  /* After the main window's title while Build SFF's batch runs; before the Exit question then. */ \
  X(MSG_070_001, "MSG_070_001", "SFFファイルを作成しています") \
  X(MSG_070_002, "MSG_070_002", "作成中のSFFファイルは、終了しても最後まで作成されます。") \
  /* Image files in: the file dialog's filter of Change PCX and Add images; image files */ \
  /* refused, each followed by its name and the reason; the rows whose new picture has colours */ \
  /* outside the shared palette, followed by their group and item; Add images asking once */ \
  /* before files replace the images of rows, followed by their names. */ \
  X(MSG_065_001, "MSG_065_001", "画像ファイル (*.pcx *.png)") \
  X(MSG_065_002, "MSG_065_002", "次の画像ファイルは使えませんでした：") \
  X(MSG_065_003, "MSG_065_003", "次の画像は共有パレットにない色を使うため、独自のパレットを持つ画像になりました（PalType 0）：") \
  X(MSG_065_004, "MSG_065_004", "次の画像ファイルは、リストにある画像を置き換えます。置き換えますか？") \
  /* Build SFF's context menu: the version of the SFF file it builds. A version-2 build that */ \
  /* cannot store a sprite, followed by its name and why; one whose file cannot be written, */ \
  /* followed by the path and the reason. */ \
  X(MSG_080_001, "MSG_080_001", "バージョン1で作成") \
  X(MSG_080_002, "MSG_080_002", "バージョン2で作成") \
  X(MSG_081_001, "MSG_081_001", "次の画像をSFFファイルに書き込めないため、SFF ファイルを作成出来ません：") \
  X(MSG_081_002, "MSG_081_002", "SFF ファイルを書き込めませんでした。")

#define TESSALY_CAPTION_TEXTS(X) \
  X(PATH, "PATH", "ディレクトリの指定") \
  X(PATH_OK, "PATH_OK", "O K") \
  X(PATH_CANCEL, "PATH_CANCEL", "Cancel") \
  X(PCX, "PCX", "Tessaly - Screen") \
  X(PCX_ZOOM, "PCX_ZOOM", "Zoom") \
  X(PCX_GROUP, "PCX_GROUP", "Group") \
  X(PCX_ITEM, "PCX_ITEM", "Item") \
  X(PCX_X, "PCX_X", "X axis") \
  X(PCX_Y, "PCX_Y", "Y axis") \
  X(PCX_MOVE, "PCX_MOVE", "PCX Pos") \
  X(PCX_PALLET, "PCX_PALLET", "Share Pallet") \
  X(PCX_CHANGEPCX, "PCX_CHANGEPCX", "Change PCX") \
  X(PCX_BGDEL, "PCX_BGDEL", "Hide BackColor") \
  X(PCX_BGWHITE, "PCX_BGWHITE", "White BackColor") \
  /* The picture's context menu: the palette of the shared-palette sprites. */ \
  X(PCX_PALETTE_OWN, "PCX_PALETTE_OWN", "The archive's own palette") \
  X(PCX_PALETTE_OTHER, "PCX_PALETTE_OTHER", "Other palette file…") \
  /* A palette of a version-2 archive, followed by its group and item. */ \
  X(PCX_PALETTE_SFF, "PCX_PALETTE_SFF", "The archive's palette") \
  /* The About box's title. */ \
  X(ABOUT, "ABOUT", "Tessaly のﾊﾞｰｼﾞｮﾝ情報") \
  /* The picture's context menu: the Animation window, and the onion skin in the viewer. */ \
  X(PCX_ANIMATION, "PCX_ANIMATION", "Animation") \
  X(PCX_ONION, "PCX_ONION", "Onion skin") \
  /* The Animation window. An action is listed as its number, its frames and ticks. */ \
  X(ANIM, "ANIM", "Tessaly - Animation") \
  X(ANIM_PLAY, "ANIM_PLAY", "Play") \
  X(ANIM_PAUSE, "ANIM_PAUSE", "Pause") \
  X(ANIM_BACK, "ANIM_BACK", "<") \
  X(ANIM_NEXT, "ANIM_NEXT", ">") \
  X(ANIM_BOXES, "ANIM_BOXES", "Boxes") \
  X(ANIM_ONION, "ANIM_ONION", "Onion skin") \
  X(ANIM_OPEN, "ANIM_OPEN", "Open animation file…") \
  X(ANIM_FRAMES, "ANIM_FRAMES", "frames") \
  X(ANIM_TICKS, "ANIM_TICKS", "ticks") \
  X(ANIM_FOREVER, "ANIM_FOREVER", "held for ever") \
  X(ANIM_LOOPS, "ANIM_LOOPS", "loops from frame") \
  X(ANIM_FRAME, "ANIM_FRAME", "Frame") \
  X(ANIM_OF, "ANIM_OF", "of") \
  X(ANIM_SPRITE, "ANIM_SPRITE", "sprite") \
  X(ANIM_BLANK, "ANIM_BLANK", "blank") \
  X(MAIN, "MAIN", "Tessaly") \
  X(MAIN_SFFOPEN, "MAIN_SFFOPEN", "&Open SFF") \
  X(MAIN_IMGCNT, "MAIN_IMGCNT", "Image Count") \
  X(MAIN_BUILDSFF, "MAIN_BUILDSFF", "&Build SFF") \
  X(MAIN_PCX, "MAIN_PCX", "Save All &PCX") \
  X(MAIN_TEXT, "MAIN_TEXT", "Make &Text") \
  X(MAIN_SCREEN, "MAIN_SCREEN", "Show &Screen") \
  X(MAIN_END, "MAIN_END", "E&xit") \
  X(MAIN_ADD, "MAIN_ADD", "&Add") \
  X(MAIN_COPY, "MAIN_COPY", "&Copy") \
  X(MAIN_DEL, "MAIN_DEL", "&Delete") \
  X(MAIN_INIT, "MAIN_INIT", "&Initialize") \
  X(MAIN_RECENT, "MAIN_RECENT", "Recent") \
  /* The sprite list's context menu. */ \
  X(MAIN_ADDIMAGES, "MAIN_ADDIMAGES", "Add images…") \
  X(MAIN_LST_1, "MAIN_LST_1", "SortNo") \
  X(MAIN_LST_2, "MAIN_LST_2", "GroupNo") \
  X(MAIN_LST_3, "MAIN_LST_3", "ItemNo") \
  X(MAIN_LST_4, "MAIN_LST_4", "PalType") \
  X(MAIN_LST_5, "MAIN_LST_5", "SortKey") \
  X(MAIN_LST_6, "MAIN_LST_6", "P.Pos") \
  X(MAIN_LST_7, "MAIN_LST_7", "PCX Name") \
  X(MAIN_LST_8, "MAIN_LST_8", "axisX") \
  X(MAIN_LST_9, "MAIN_LST_9", "axisY")
// clang-format on

#define TESSALY_TEXT_ENUMERATOR(name, key, default_text) name,
enum class Msg { TESSALY_MESSAGE_TEXTS(TESSALY_TEXT_ENUMERATOR) };
enum class Caption { TESSALY_CAPTION_TEXTS(TESSALY_TEXT_ENUMERATOR) };
#undef TESSALY_TEXT_ENUMERATOR

// One entry of the lists above as the program reads it.
struct TextEntry {
  std::string_view section;
  std::string_view key;
  std::string_view default_text;
};

#define TESSALY_TEXT_ENTRY(name, key, default_text) TextEntry{"MESSAGE", key, default_text},
inline constexpr TextEntry kMessageEntries[] = {TESSALY_MESSAGE_TEXTS(TESSALY_TEXT_ENTRY)};
#undef TESSALY_TEXT_ENTRY
#define TESSALY_TEXT_ENTRY(name, key, default_text) TextEntry{"CAPTION", key, default_text},
inline constexpr TextEntry kCaptionEntries[] = {TESSALY_CAPTION_TEXTS(TESSALY_TEXT_ENTRY)};
#undef TESSALY_TEXT_ENTRY
#undef TESSALY_CAPTION_TEXTS
#undef TESSALY_MESSAGE_TEXTS

// A key read before the shared key it refines: a file that has only the shared key gives its
// value to every text that refines it; where neither is present the text keeps its default.
struct RefinedKey {
  std::string_view key;
  std::string_view shared_key;
};
inline constexpr RefinedKey kRefinedKeys[] = {{"ERR_MSG_0_PCX", "ERR_MSG_0"},
                                              {"ERR_MSG_0_ZOOM", "ERR_MSG_0"}};

class MessageCatalog {
 public:
  // The built-in defaults, as with no message file.
  MessageCatalog() : MessageCatalog(MessageFile()) {}

  // Reads every entry: FONT (NAME, SIZE, CHARSET), then MESSAGE, then CAPTION. SIZE and CHARSET
  // are taken to whole numbers, halves to the even neighbour; a value that is not a number, or
  // does not fit, gives the default (8, 128).
  explicit MessageCatalog(const MessageFile& file);

  const std::string& Text(Msg id) const { return messages_[static_cast<std::size_t>(id)]; }
  const std::string& Text(Caption id) const { return captions_[static_cast<std::size_t>(id)]; }

  // Face name of the windows and of their captioned controls.
  const std::string& FontName() const { return font_name_; }
  // Point size of the captioned controls and the sprite list; the windows get FontSize() + 1.
  std::int32_t FontSize() const { return font_size_; }
  // Windows character set number of the sprite list's font (128: Japanese Shift-JIS).
  std::int32_t FontCharset() const { return font_charset_; }

 private:
  std::string font_name_;
  std::int32_t font_size_;
  std::int32_t font_charset_;
  std::array<std::string, std::size(kMessageEntries)> messages_;
  std::array<std::string, std::size(kCaptionEntries)> captions_;
};

// The catalogue from the message file that message_file_location.h finds for the program at
// besideName; the defaults when there is none. A file found without a [MESSAGE] section leaves
// every message at its built-in text: it is named on notes, once, so that a file meant to change
// them is not passed over without a word.
MessageCatalog LoadMessageCatalog(const std::string& besideName,
                                  const EnvironmentLookup& environment, std::ostream& notes);

// The same for the running executable and the process's environment; the defaults when the
// executable's path is unknown.
MessageCatalog LoadMessageCatalog(std::ostream& notes);

}  // namespace tessaly::mdlGlobal
