// The "Trevalo" menu: captions and built-in face numbers of its items.
#pragma once

namespace trevalo {

inline constexpr const char* kMenuCaption = "Trevalo";
inline constexpr const char* kCodeWindowBar = "Code Window";

// Caption of item i at 2i-2 and its face at 2i-1 (i from 1), as the menu is
// built from two alternating lists.
struct MenuItem {
  const char* caption;
  short face_id;
};

inline constexpr MenuItem kTopItems[10] = {
    {"オートインデント", 119}, {"アンドゥ", 128},         {"定型コメント", 162},
    {"コンパクション", 35},    {"リストの作成", 498},     {"一括エキスポート", 331},
    {"複数インポート", 524},   {"すべて閉じる", 410},     {"オプション", 502},
    {"Trevaloのヘルプ", 49},
};

inline constexpr MenuItem kSubItems[10] = {
    {"全て実行", 119},         {"１行目の処理", 193},   {"２行目以降の処理", 194},
    {"コメントの削除", 290},   {"コメントの移動", 450}, {"コメントのインデント", 315},
    {"１行１変数", 11},        {"AS句を揃える", 163},   {"「：」の禁止", 214},
    {"空白行の削除", 143},
};

// Sink names of the top items and the sub items, in table order.
inline constexpr const char* kTopSinks[10] = {"CntM01", "CntM02", "CntM03", "CntM04", "CntM05",
                                              "CntM06", "CntM07", "CntM08", "CntM09", "CntM10"};
inline constexpr const char* kSubSinks[10] = {"CntS01", "CntS02", "CntS03", "CntS04", "CntS05",
                                              "CntS06", "CntS07", "CntS08", "CntS09", "CntS10"};

inline constexpr const char* kHelpFile = "trevalohelp.chm";
inline constexpr const char* kHelpTopic = "tqhelpmain.htm";

}  // namespace trevalo
