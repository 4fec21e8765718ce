/*
 * Answers questions about a panel from its PanelType number through fixed tables: its full and
 * short name, its species page, and whether it is a two-channel panel or one channel of such a
 * panel. Names are found by binary search and translated at each call, while the page and channel
 * lookups scan their tables from the start. The tables are read independently of each other, so a
 * new panel needs a row in each one that concerns it. Item names come from a separate table
 * indexed by ItemName, in the form that SystemConfig's item language selects.
 */
#include "Common.h"

#include "SystemConfig.h"

#include <QCoreApplication>
#include <algorithm>
#include <iterator>

namespace {
// Short-name column markers: the short name is the display name, or there is none (the empty text).
constexpr char SameAsNameMark[] = "";
// Recognised by its address, not by its text. The named array gives the marker one address for the
// whole table; a string literal written in each row would not be certain to share it, and
// getPanelNameStrShort compares pointers.
constexpr const char *SameAsName = SameAsNameMark;
// Passes through getPanelNameStrShort to translated(), which turns a null pointer into an empty
// string. Panel 69 therefore has a full name but an empty short one.
constexpr const char *NoShortName = nullptr;

// A row holds untranslated keys with static storage, so a pointer to a row or to its texts stays
// valid for the whole run and is not owned by whoever receives it.
struct PanelName
{
    // The number behind the PanelType. Gaps are allowed, as between 60 and 64, but a number may
    // stand only once.
    int value;
    const char *name;
    const char *shortName;
};

// Display and short names of every panel, by value. The texts are the keys of the translation files and must
// stay exactly as they are, Traditional and Simplified characters alike; "\n" breaks a name into two lines.
constexpr PanelName PanelNames[] = {
    {0, QT_TRANSLATE_NOOP("Common", "貓冠狀病毒"), SameAsName},
    {1, QT_TRANSLATE_NOOP("Common", "貓小病毒"), SameAsName},
    {2, QT_TRANSLATE_NOOP("Common", "貓卡里西病毒"), SameAsName},
    {3, QT_TRANSLATE_NOOP("Common", "貓皰疹病毒"), SameAsName},
    {4, QT_TRANSLATE_NOOP("Common", "貓呼吸道黴漿菌"), SameAsName},
    {5, QT_TRANSLATE_NOOP("Common", "貓披衣菌"), SameAsName},
    {6, QT_TRANSLATE_NOOP("Common", "弓蟲"), SameAsName},
    {7, QT_TRANSLATE_NOOP("Common", "梨形鞭毛蟲"), SameAsName},
    {8, QT_TRANSLATE_NOOP("Common", "隱孢子蟲"), SameAsName},
    {9, QT_TRANSLATE_NOOP("Common", "貓抓熱"), SameAsName},
    {10, QT_TRANSLATE_NOOP("Common", "貓免疫不全病毒"), QT_TRANSLATE_NOOP("Common", "貓免疫不全\n病毒")},
    {11, QT_TRANSLATE_NOOP("Common", "貓白血病病毒"), QT_TRANSLATE_NOOP("Common", "貓白血病\n病毒")},
    {12, QT_TRANSLATE_NOOP("Common", "萊姆病"), SameAsName},
    {13, QT_TRANSLATE_NOOP("Common", "貓卡里西病毒\n貓皰疹病毒"), SameAsName},
    {14, QT_TRANSLATE_NOOP("Common", "貓小病毒\n貓冠狀病毒"), SameAsName},
    {15, QT_TRANSLATE_NOOP("Common", "犬冠狀病毒"), SameAsName},
    {16, QT_TRANSLATE_NOOP("Common", "犬小病毒"), SameAsName},
    {17, QT_TRANSLATE_NOOP("Common", "犬呼吸道黴漿菌"), SameAsName},
    {18, QT_TRANSLATE_NOOP("Common", "弓蟲"), SameAsName},
    {19, QT_TRANSLATE_NOOP("Common", "焦蟲不分型"), SameAsName},
    {20, QT_TRANSLATE_NOOP("Common", "犬瘟熱病毒"), SameAsName},
    {21, QT_TRANSLATE_NOOP("Common", "犬副流感病毒"), SameAsName},
    {22, QT_TRANSLATE_NOOP("Common", "梨形鞭毛蟲"), SameAsName},
    {23, QT_TRANSLATE_NOOP("Common", "鉤端螺旋體"), SameAsName},
    {24, QT_TRANSLATE_NOOP("Common", "萊姆病"), SameAsName},
    {25, QT_TRANSLATE_NOOP("Common", "隱孢子蟲"), SameAsName},
    {26, QT_TRANSLATE_NOOP("Common", "犬輪狀病毒"), SameAsName},
    {27, QT_TRANSLATE_NOOP("Common", "犬腺病毒I型"), SameAsName},
    {28, QT_TRANSLATE_NOOP("Common", "犬腺病毒II型"), SameAsName},
    {29, QT_TRANSLATE_NOOP("Common", "心絲蟲"), SameAsName},
    {30, QT_TRANSLATE_NOOP("Common", "艾利希體"), SameAsName},
    {31, QT_TRANSLATE_NOOP("Common", "犬小病毒\n犬冠狀病毒"), SameAsName},
    {32, QT_TRANSLATE_NOOP("Common", "貓披衣菌\n貓呼吸道黴漿菌"), SameAsName},
    {33, QT_TRANSLATE_NOOP("Common", "鉤端螺旋體\n弓蟲"), SameAsName},
    {34, QT_TRANSLATE_NOOP("Common", "鉤端螺旋體"), SameAsName},
    {35, QT_TRANSLATE_NOOP("Common", "布氏桿菌"), SameAsName},
    {36, QT_TRANSLATE_NOOP("Common", "博德氏菌"), SameAsName},
    {37, QT_TRANSLATE_NOOP("Common", "犬披衣菌\n犬呼吸道黴漿菌"), SameAsName},
    {38, QT_TRANSLATE_NOOP("Common", "鉤端螺旋體\n弓蟲"), SameAsName},
    {39, QT_TRANSLATE_NOOP("Common", "犬披衣菌"), SameAsName},
    {40, QT_TRANSLATE_NOOP("Common", "布氏桿菌"), SameAsName},
    {41, QT_TRANSLATE_NOOP("Common", "貓卡里西病毒"), SameAsName},
    {42, QT_TRANSLATE_NOOP("Common", "貓皰疹病毒"), SameAsName},
    {43, QT_TRANSLATE_NOOP("Common", "貓小病毒"), SameAsName},
    {44, QT_TRANSLATE_NOOP("Common", "貓冠狀病毒"), SameAsName},
    {45, QT_TRANSLATE_NOOP("Common", "犬小病毒"), SameAsName},
    {46, QT_TRANSLATE_NOOP("Common", "犬冠狀病毒"), SameAsName},
    {47, QT_TRANSLATE_NOOP("Common", "貓披衣菌"), SameAsName},
    {48, QT_TRANSLATE_NOOP("Common", "貓呼吸道黴漿菌"), SameAsName},
    {49, QT_TRANSLATE_NOOP("Common", "鉤端螺旋體"), SameAsName},
    {50, QT_TRANSLATE_NOOP("Common", "弓蟲"), SameAsName},
    {51, QT_TRANSLATE_NOOP("Common", "犬披衣菌"), SameAsName},
    {52, QT_TRANSLATE_NOOP("Common", "犬呼吸道黴漿菌"), SameAsName},
    {53, QT_TRANSLATE_NOOP("Common", "鉤端螺旋體"), SameAsName},
    {54, QT_TRANSLATE_NOOP("Common", "弓蟲"), SameAsName},
    {55, QT_TRANSLATE_NOOP("Common", "狂犬病毒"), SameAsName},
    {56, QT_TRANSLATE_NOOP("Common", "毛滴蟲"), SameAsName},
    {57, QT_TRANSLATE_NOOP("Common", "貓免疫不全病毒\n貓白血病病毒"), SameAsName},
    {58, QT_TRANSLATE_NOOP("Common", "貓免疫不全病毒"), SameAsName},
    {59, QT_TRANSLATE_NOOP("Common", "貓白血病病毒"), SameAsName},
    {60, QT_TRANSLATE_NOOP("Common", "非洲豬瘟病毒"), SameAsName},
    {64, QT_TRANSLATE_NOOP("Common", "豬僞狂犬病毒(gB基因)"), QT_TRANSLATE_NOOP("Common", "豬僞狂犬病毒\n(gB基因)")},
    {65, QT_TRANSLATE_NOOP("Common", "口蹄疫病毒(通用型)"), QT_TRANSLATE_NOOP("Common", "口蹄疫病毒\n(通用型)")},
    {66, QT_TRANSLATE_NOOP("Common", "豬圓環病毒2型"), SameAsName},
    {67, QT_TRANSLATE_NOOP("Common", "猪繁殖与呼吸综合征(通用型)"), QT_TRANSLATE_NOOP("Common", "豬繁殖與呼吸\n綜合徵(通用型)")},
    {68, QT_TRANSLATE_NOOP("Common", "貓抓熱\n弓蟲"), SameAsName},
    {69, QT_TRANSLATE_NOOP("Common", "貓抓熱"), NoShortName},
    {70, QT_TRANSLATE_NOOP("Common", "弓蟲"), NoShortName},
    {71, QT_TRANSLATE_NOOP("Common", "梨形鞭毛蟲\n毛滴蟲"), SameAsName},
    {72, QT_TRANSLATE_NOOP("Common", "梨形鞭毛蟲"), NoShortName},
    {73, QT_TRANSLATE_NOOP("Common", "毛滴蟲"), NoShortName},
    {74, QT_TRANSLATE_NOOP("Common", "布氏桿菌"), SameAsName},
    {75, QT_TRANSLATE_NOOP("Common", "犬焦蟲\n吉布森焦蟲"), SameAsName},
    {76, QT_TRANSLATE_NOOP("Common", "犬焦蟲"), SameAsName},
    {77, QT_TRANSLATE_NOOP("Common", "吉布森焦蟲"), SameAsName},
    {79, QT_TRANSLATE_NOOP("Common", "幽門螺旋桿菌"), SameAsName},
    {80, QT_TRANSLATE_NOOP("Common", "幽門螺旋桿菌"), SameAsName},
    {83, QT_TRANSLATE_NOOP("Common", "貓抓熱\n心絲蟲"), SameAsName},
    {84, QT_TRANSLATE_NOOP("Common", "貓抓熱"), SameAsName},
    {85, QT_TRANSLATE_NOOP("Common", "心絲蟲"), SameAsName},
    {86, QT_TRANSLATE_NOOP("Common", "鉤端螺旋體\n弓蟲"), SameAsName},
    {87, QT_TRANSLATE_NOOP("Common", "鉤端螺旋體"), SameAsName},
    {88, QT_TRANSLATE_NOOP("Common", "弓蟲"), SameAsName},
    {89, QT_TRANSLATE_NOOP("Common", "犬貧血六項"), SameAsName},
    {90, QT_TRANSLATE_NOOP("Common", "萊姆病/艾利希體"), QT_TRANSLATE_NOOP("Common", "萊姆病\n艾利希體")},
    {91, QT_TRANSLATE_NOOP("Common", "萊姆病"), SameAsName},
    {92, QT_TRANSLATE_NOOP("Common", "艾利希體"), SameAsName},
    {93, QT_TRANSLATE_NOOP("Common", "嗜吞噬球無形體/犬血巴東"), QT_TRANSLATE_NOOP("Common", "嗜吞噬球無形體\n犬血巴東")},
    {94, QT_TRANSLATE_NOOP("Common", "嗜吞噬球無形體"), SameAsName},
    {95, QT_TRANSLATE_NOOP("Common", "犬血巴東"), SameAsName},
    {96, QT_TRANSLATE_NOOP("Common", "犬血液寄生蟲四項"), SameAsName},
    {97, QT_TRANSLATE_NOOP("Common", "嗜吞噬球無形體/心絲蟲"), QT_TRANSLATE_NOOP("Common", "嗜吞噬球無形體\n心絲蟲")},
    {98, QT_TRANSLATE_NOOP("Common", "嗜吞噬球無形體"), SameAsName},
    {99, QT_TRANSLATE_NOOP("Common", "心絲蟲"), SameAsName},
    {100, QT_TRANSLATE_NOOP("Common", "犬消化道四項"), QT_TRANSLATE_NOOP("Common", "犬消化道四项")},
    {101, QT_TRANSLATE_NOOP("Common", "梨形鞭毛蟲/隱孢子蟲"), QT_TRANSLATE_NOOP("Common", "梨形鞭毛蟲\n隱孢子蟲")},
    {102, QT_TRANSLATE_NOOP("Common", "梨形鞭毛蟲"), SameAsName},
    {103, QT_TRANSLATE_NOOP("Common", "隱孢子蟲"), SameAsName},
    {104, QT_TRANSLATE_NOOP("Common", "毛滴蟲"), SameAsName},
    {105, QT_TRANSLATE_NOOP("Common", "梨形鞭毛蟲/毛滴蟲"), QT_TRANSLATE_NOOP("Common", "梨形鞭毛蟲\n毛滴蟲")},
    {106, QT_TRANSLATE_NOOP("Common", "梨形鞭毛蟲"), SameAsName},
    {107, QT_TRANSLATE_NOOP("Common", "毛滴蟲"), SameAsName},
    {108, QT_TRANSLATE_NOOP("Common", "犬呼吸道四項"), QT_TRANSLATE_NOOP("Common", "犬呼吸道四项")},
    {109, QT_TRANSLATE_NOOP("Common", "犬瘟熱病毒/犬腺病毒II型"), QT_TRANSLATE_NOOP("Common", "犬瘟熱病毒\n犬腺病毒II型")},
    {110, QT_TRANSLATE_NOOP("Common", "犬瘟熱病毒"), SameAsName},
    {111, QT_TRANSLATE_NOOP("Common", "犬腺病毒II型"), SameAsName},
    {112, QT_TRANSLATE_NOOP("Common", "犬副流感病毒/博德氏菌"), QT_TRANSLATE_NOOP("Common", "犬副流感病毒\n博德氏菌")},
    {113, QT_TRANSLATE_NOOP("Common", "犬副流感病毒"), SameAsName},
    {114, QT_TRANSLATE_NOOP("Common", "博德氏菌"), SameAsName},
    {115, QT_TRANSLATE_NOOP("Common", "狂犬病毒"), SameAsName},
    {116, QT_TRANSLATE_NOOP("Common", "心絲蟲"), SameAsName},
    {117, QT_TRANSLATE_NOOP("Common", "鸚鵡博爾納病毒"), QT_TRANSLATE_NOOP("Common", "鸚鵡\n博爾納病毒")},
    {118, QT_TRANSLATE_NOOP("Common", "鸚鵡啄羽症病毒"), QT_TRANSLATE_NOOP("Common", "鸚鵡\n喙羽病病毒")},
    {119, QT_TRANSLATE_NOOP("Common", "法蘭西斯掉羽症"), SameAsName},
    {121, QT_TRANSLATE_NOOP("Common", "貓貧血四項"), SameAsName},
    {122, QT_TRANSLATE_NOOP("Common", "貓抓熱/血液微漿菌"), QT_TRANSLATE_NOOP("Common", "貓抓熱\n血液黴漿菌")},
    {123, QT_TRANSLATE_NOOP("Common", "貓抓熱"), SameAsName},
    {124, QT_TRANSLATE_NOOP("Common", "血液黴漿菌"), SameAsName},
    {125, QT_TRANSLATE_NOOP("Common", "鸚鵡熱披衣菌"), SameAsName},
    {126, QT_TRANSLATE_NOOP("Common", "鸚鵡皰疹病毒"), SameAsName},
    {127, QT_TRANSLATE_NOOP("Common", "鴿副黏液病毒"), SameAsName},
    {128, QT_TRANSLATE_NOOP("Common", "鴿腺病毒Ⅰ型"), SameAsName},
    {129, QT_TRANSLATE_NOOP("Common", "鳥毛滴蟲"), SameAsName},
    {130, QT_TRANSLATE_NOOP("Common", "鴿圓環病毒"), SameAsName},
    {131, QT_TRANSLATE_NOOP("Common", "龜黴漿菌"), SameAsName},
    {132, QT_TRANSLATE_NOOP("Common", "鴿腺病毒Ⅱ型"), SameAsName},
    {133, QT_TRANSLATE_NOOP("Common", "海龜疱疹病毒"), SameAsName},
    {134, QT_TRANSLATE_NOOP("Common", "副黏病毒/黃病毒"), QT_TRANSLATE_NOOP("Common", "副黏病毒\n黃病毒")},
    {135, QT_TRANSLATE_NOOP("Common", "副黏病毒"), SameAsName},
    {136, QT_TRANSLATE_NOOP("Common", "黃病毒"), SameAsName},
    {137, QT_TRANSLATE_NOOP("Common", "兔腦孢子蟲"), SameAsName},
    {138, QT_TRANSLATE_NOOP("Common", "兔病毒性出血症"), SameAsName},
    {139, QT_TRANSLATE_NOOP("Common", "貂腸炎病毒毒"), SameAsName},
    {140, QT_TRANSLATE_NOOP("Common", "貂瘟熱病毒"), SameAsName},
    {141, QT_TRANSLATE_NOOP("Common", "豬繁殖與呼吸綜合徵(變異株)"), QT_TRANSLATE_NOOP("Common", "豬繁殖與呼吸\n綜合徵(變異株)")},
    {142, QT_TRANSLATE_NOOP("Common", "豬瘟病毒(通用型)"), QT_TRANSLATE_NOOP("Common", "豬瘟病毒\n(通用型)")},
    {143, QT_TRANSLATE_NOOP("Common", "豬僞狂犬病毒(gE基因)"), QT_TRANSLATE_NOOP("Common", "豬僞狂犬病毒\n(gE基因)")},
    {144, QT_TRANSLATE_NOOP("Common", "豬流行性腹瀉病毒(通用型)"), QT_TRANSLATE_NOOP("Common", "豬流行性腹瀉\n病毒(通用型)")},
    {145, QT_TRANSLATE_NOOP("Common", "豬傳染性胃腸炎病毒"), QT_TRANSLATE_NOOP("Common", "豬傳染性\n胃腸炎病毒")},
    {146, QT_TRANSLATE_NOOP("Common", "豬鏈球菌2型"), SameAsName},
    {147, QT_TRANSLATE_NOOP("Common", "乙型腦炎病毒(通用型)"), QT_TRANSLATE_NOOP("Common", "乙型腦炎\n病毒(通用型)")},
    {148, QT_TRANSLATE_NOOP("Common", "豬細小病毒"), SameAsName},
    {149, QT_TRANSLATE_NOOP("Common", "豬Delta冠狀病毒"), QT_TRANSLATE_NOOP("Common", "豬Delta\n冠状病毒")},
    {150, QT_TRANSLATE_NOOP("Common", "副豬嗜血桿菌"), SameAsName},
    {151, QT_TRANSLATE_NOOP("Common", "小反芻獸疫病毒"), SameAsName},
    {152, QT_TRANSLATE_NOOP("Common", "牛結節性皮膚病病毒"), QT_TRANSLATE_NOOP("Common", "牛結節性\n皮膚病病毒")},
    {153, QT_TRANSLATE_NOOP("Common", "絲狀支原體絲狀亞種SC型"), QT_TRANSLATE_NOOP("Common", "絲狀支原體\n絲狀亞種SC型")},
    {155, QT_TRANSLATE_NOOP("Common", "鸚鵡啄羽症病毒\n法蘭西斯掉羽症"), SameAsName},
    {156, QT_TRANSLATE_NOOP("Common", "鸚鵡啄羽症病毒"), SameAsName},
    {157, QT_TRANSLATE_NOOP("Common", "法蘭西斯掉羽症"), SameAsName},
    {158, QT_TRANSLATE_NOOP("Common", "嗜吞噬球無形體\n艾利希體"), SameAsName},
    {159, QT_TRANSLATE_NOOP("Common", "嗜吞噬球無形體"), SameAsName},
    {160, QT_TRANSLATE_NOOP("Common", "艾利希體"), SameAsName},
    {161, QT_TRANSLATE_NOOP("Common", "犬焦蟲"), SameAsName},
    {162, QT_TRANSLATE_NOOP("Common", "吉布森焦蟲"), SameAsName},
    {163, QT_TRANSLATE_NOOP("Common", "嗜吞噬球無形體"), SameAsName},
    {164, QT_TRANSLATE_NOOP("Common", "片狀邊蟲"), SameAsName},
    {165, QT_TRANSLATE_NOOP("Common", "利什曼原蟲"), SameAsName},
    {166, QT_TRANSLATE_NOOP("Common", "博德氏菌"), SameAsName},
    {167, QT_TRANSLATE_NOOP("Common", "犬血巴東"), SameAsName},
    {168, QT_TRANSLATE_NOOP("Common", "貂阿留申病病毒"), SameAsName},
    {169, QT_TRANSLATE_NOOP("Common", "貓黴漿菌(加州型)"), SameAsName},
    {170, QT_TRANSLATE_NOOP("Common", "隱孢子蟲"), SameAsName},
    {171, QT_TRANSLATE_NOOP("Common", "新孢子蟲"), SameAsName},
    {172, QT_TRANSLATE_NOOP("Common", "蛇副黏病毒"), SameAsName},
    {173, QT_TRANSLATE_NOOP("Common", "貓血液黴漿菌(俄亥俄州型)"), SameAsName},
    {174, QT_TRANSLATE_NOOP("Common", "貓血液黴漿菌(蘇黎世型)"), SameAsName},
    {175, QT_TRANSLATE_NOOP("Common", "貓血液黴漿菌"), SameAsName},
    {176, QT_TRANSLATE_NOOP("Common", "嗜肝DNA病毒"), SameAsName},
    {177, QT_TRANSLATE_NOOP("Common", "發熱伴血小板減少綜合症"), SameAsName},
    {178, QT_TRANSLATE_NOOP("Common", "犬流感病毒"), SameAsName},
    {179, QT_TRANSLATE_NOOP("Common", "犬呼吸道冠狀病毒"), SameAsName},
    {180, QT_TRANSLATE_NOOP("Common", "犬疱疹病毒1型"), SameAsName},
    {181, QT_TRANSLATE_NOOP("Common", "犬肺炎病毒"), SameAsName},
    {182, QT_TRANSLATE_NOOP("Common", "犬呼吸道病原六項"), SameAsName},
    {183, QT_TRANSLATE_NOOP("Common", "犬瘟熱病毒\n犬副流感病毒"), SameAsName},
    {184, QT_TRANSLATE_NOOP("Common", "犬瘟熱病毒"), SameAsName},
    {185, QT_TRANSLATE_NOOP("Common", "犬副流感病毒"), SameAsName},
    {186, QT_TRANSLATE_NOOP("Common", "犬呼吸道黴漿菌\n犬流感病毒"), SameAsName},
    {187, QT_TRANSLATE_NOOP("Common", "犬呼吸道黴漿菌"), SameAsName},
    {188, QT_TRANSLATE_NOOP("Common", "犬流感病毒"), SameAsName},
    {189, QT_TRANSLATE_NOOP("Common", "肝簇蟲"), SameAsName},
    {190, QT_TRANSLATE_NOOP("Common", "禽胃酵母"), SameAsName},
    {191, QT_TRANSLATE_NOOP("Common", "錦鯉疱疹病毒"), SameAsName},
    {192, QT_TRANSLATE_NOOP("Common", "蜥蜴隱孢子蟲"), SameAsName},
    {193, QT_TRANSLATE_NOOP("Common", "蛇隱孢子蟲\n蜥蜴隱孢子蟲"), SameAsName},
    {194, QT_TRANSLATE_NOOP("Common", "蛇隱孢子蟲"), SameAsName},
    {195, QT_TRANSLATE_NOOP("Common", "蜥蜴隱孢子蟲"), SameAsName},
    {196, QT_TRANSLATE_NOOP("Common", "陸龜疱疹病毒"), SameAsName},
    {197, QT_TRANSLATE_NOOP("Common", "肝簇蟲"), SameAsName},
    {223, QT_TRANSLATE_NOOP("Common", "沙門氏菌"), SameAsName},
    {224, QT_TRANSLATE_NOOP("Common", "沙門氏菌"), SameAsName},
    {233, QT_TRANSLATE_NOOP("Common", "貓貧血六項"), NoShortName},
    {234, QT_TRANSLATE_NOOP("Common", "貓黴漿菌加州型\n貓黴漿菌蘇黎世型"), SameAsName},
    {235, QT_TRANSLATE_NOOP("Common", "貓黴漿菌加州型"), SameAsName},
    {236, QT_TRANSLATE_NOOP("Common", "貓黴漿菌蘇黎世型"), SameAsName},
    {237, QT_TRANSLATE_NOOP("Common", "貓黴漿菌俄亥俄州型\n貓抓熱"), SameAsName},
    {238, QT_TRANSLATE_NOOP("Common", "貓黴漿菌俄亥俄州型"), SameAsName},
    {239, QT_TRANSLATE_NOOP("Common", "貓抓熱"), SameAsName},
    {701, QT_TRANSLATE_NOOP("Common", "貓血液黴漿菌不分型"), SameAsName},
    {702, QT_TRANSLATE_NOOP("Common", "犬皰疹病毒1型"), SameAsName},
    {703, QT_TRANSLATE_NOOP("Common", "蛇巢状病毒"), SameAsName},
    {704, QT_TRANSLATE_NOOP("Common", "兔梅毒"), SameAsName},
};

// Compares each row with the one before it, starting at index 1 because the first row has no
// predecessor. Being constexpr, it can run inside the static_assert below and costs nothing at run
// time.
constexpr bool sortedByValue()
{
    for (std::size_t i = 1; i < std::size(PanelNames); ++i) {
        // Equal neighbours fail as well as descending ones: 60 followed by 64 passes, 64 followed
        // by 64 does not. A duplicate would leave its second row unreachable, since the search
        // stops at the first.
        if (PanelNames[i - 1].value >= PanelNames[i].value)
            return false;
    }
    return true;
}
// A row inserted out of order stops the build here instead of making findPanel miss names that are
// in the table.
static_assert(sortedByValue(), "the panel names are looked up by binary search");

// Finds a panel's row in PanelNames, or gives nullptr when the number has none. Both name getters
// go through it and must test the result before they read a text. The row belongs to the static
// table and must not be freed.
const PanelName *findPanel(PanelType type)
{
    const int value = static_cast<int>(type);
    const auto end = std::end(PanelNames);
    // Gives the first row whose value is not below the one sought, which need not be a match: 62
    // has no row, so the search lands on 64. The comparison takes a row on the left and a plain
    // number on the right, as lower_bound calls it.
    const auto it = std::lower_bound(std::begin(PanelNames), end, value,
                                     [](const PanelName &row, int v) { return row.value < v; });
    // The end test has to come first, because a number above the last row, such as 705, yields
    // end, which must not be dereferenced. The equality test then rejects a number that fell into
    // a gap.
    return it != end && it->value == value ? it : nullptr;
}

// Looks a key up in the translations installed at the time of the call, so a later change of
// language shows in the next call and not in strings already handed out. The context must stay
// "Common", the one the tables mark their texts with. Qt returns the key itself when it finds no
// translation.
QString translated(const char *source)
{
    // The pointer is tested before it is read, because NoShortName arrives here as null.
    return source && *source ? QCoreApplication::translate("Common", source) : QString();
}

// A run of panel numbers that share one species page. Both ends belong to the range, so a single
// panel is written with its number twice, as in 55 to 55.
struct PetRange
{
    int first;
    int last;
    PetType pet;
};

// Panels by species page; a value in none of the ranges is on no page. The classes do not follow the names:
// the same pathogen can be a cat panel under one value and a dog panel under another.
constexpr PetRange PetRanges[] = {
    {0, 14, PET_CAT},
    {15, 31, PET_DOG},
    {32, 36, PET_CAT},
    {37, 40, PET_DOG},
    {55, 55, PET_DOG},
    {56, 56, PET_CAT},
    {57, 57, PET_CAT},
    {60, 60, PET_LARGE_ANIMAL},
    {61, 63, PET_CAT},
    {64, 67, PET_LARGE_ANIMAL},
    {68, 68, PET_CAT},
    {71, 71, PET_CAT},
    {74, 74, PET_LARGE_ANIMAL},
    {75, 75, PET_DOG},
    {78, 78, PET_CAT},
    {79, 79, PET_CAT},
    {80, 80, PET_DOG},
    {104, 104, PET_DOG},
    {105, 105, PET_DOG},
    {115, 115, PET_CAT},
    {116, 116, PET_CAT},
    {117, 119, PET_EXOTIC},
    {122, 122, PET_CAT},
    {125, 134, PET_EXOTIC},
    {137, 140, PET_EXOTIC},
    {141, 153, PET_LARGE_ANIMAL},
    {155, 155, PET_EXOTIC},
    {161, 167, PET_DOG},
    {168, 168, PET_EXOTIC},
    {169, 169, PET_CAT},
    {170, 170, PET_EXOTIC},
    {171, 171, PET_DOG},
    {173, 176, PET_CAT},
    {177, 189, PET_DOG},
    {190, 196, PET_EXOTIC},
    {197, 197, PET_CAT},
    {223, 223, PET_CAT},
    {224, 224, PET_DOG},
    {701, 701, PET_CAT},
    {702, 702, PET_DOG},
    {703, 703, PET_EXOTIC},
    {704, 704, PET_EXOTIC},
};

// Column positions in PanelTypeChannel: the combined panel, then its FAM and its HEX channel. The
// numbers are used directly as array indexes, so they must change together with the order inside
// the table's rows.
enum ChannelColumn { DualColumn = 0, FamColumn = 1, HexColumn = 2 };

// The first row whose column holds the value, or -1.
int channelRow(PanelType type, ChannelColumn column)
{
    // The table is defined with this same row count. When adding a pair, raise the count too: too
    // many rows for it do not compile, but a count above the written rows would leave zero-filled
    // ones at the end, which would match panel 0 in all three columns.
    for (int row = 0; row < PanelTypeChannelRows; ++row) {
        if (PanelTypeChannel[row][column] == type)
            return row;
    }
    return -1;
}

// The two forms in which an item can be shown: an abbreviation that is used as it stands, and a
// name that serves as the key for translation.
struct ItemText
{
    const char *abbreviation;
    const char *name;
};

// The row position is the numeric value of the ItemName, so the order here must follow that
// enumeration. Nothing checks it while compiling; a swapped pair would show one item under the
// other's name.
const ItemText ItemTexts[] = {
    {"ALB", QT_TRANSLATE_NOOP("Common", "白蛋白")},
    {"ALP", QT_TRANSLATE_NOOP("Common", "鹼性磷酸酶")},
    {"ALT", QT_TRANSLATE_NOOP("Common", "谷丙轉氨酶")},
    {"AMY", QT_TRANSLATE_NOOP("Common", "澱粉酶")},
    {"AST", QT_TRANSLATE_NOOP("Common", "谷草转氨酶")},
};

// Lets the channel table be written with plain numbers. It only converts and does not check that
// the number has a row in PanelNames.
constexpr PanelType P(int value) { return static_cast<PanelType>(value); }
} // namespace

// Each row ties a combined panel to the panels of its two channels, in the column order of
// ChannelColumn. The first row says that panel 13 is reported as 41 on FAM and 42 on HEX, and the
// name of 13 lists those two pathogens in the same order. No number written with P() stands twice
// in the table, so such a panel has one role and channelRow's choice of the first match is never
// ambiguous.
const PanelType PanelTypeChannel[PanelTypeChannelRows][3] = {
    {P(13), P(41), P(42)},
    {P(14), P(43), P(44)},
    {P(31), P(45), P(46)},
    {P(32), P(47), P(48)},
    {P(33), P(49), P(50)},
    {P(37), P(51), P(52)},
    {P(38), P(53), P(54)},
    {P(57), P(58), P(59)},
    {P(68), P(69), P(70)},
    {P(71), P(72), P(73)},
    {P(75), P(76), P(77)},
    {P(83), P(84), P(85)},
    {P(86), P(87), P(88)},
    {P(90), P(91), P(92)},
    {P(93), P(94), P(95)},
    {P(97), P(98), P(99)},
    {P(101), P(102), P(103)},
    {P(105), P(106), P(107)},
    {P(109), P(110), P(111)},
    {P(112), P(113), P(114)},
    {P(122), P(123), P(124)},
    {P(134), P(135), P(136)},
    {P(155), P(156), P(157)},
    {P(158), P(159), P(160)},
    {P(183), P(184), P(185)},
    {P(186), P(187), P(188)},
    {P(193), P(194), P(195)},
    {P(234), P(235), P(236)},
    {P(237), P(238), P(239)},
    {PANEL_NONE, PANEL_NONE, PANEL_NONE},
};

// Gives an empty string for a number without a row, such as 62, so a caller cannot tell from an
// error value that the panel is unknown. Names of combined panels may contain a line break.
QString Common::getPanelNameStr(PanelType type)
{
    const PanelName *p = findPanel(type);
    return p ? translated(p->name) : QString();
}

// Gives the form meant for narrow places, often the same text with a line break put in. The result
// is empty both for an unknown panel and for a known one marked NoShortName, so a caller that
// needs some text has to fall back on getPanelNameStr.
QString Common::getPanelNameStrShort(PanelType type)
{
    const PanelName *p = findPanel(type);
    if (!p)
        return QString();
    // Compares addresses to spot the marker. Panel 0 carries it and yields its full name, panel 10
    // yields its own two-line key, and panel 69 passes null on and yields an empty string.
    return translated(p->shortName == SameAsName ? p->name : p->shortName);
}

// Splits a combined panel into its channel panels: 13 returns true with fam 41 and hex 42. A
// channel panel such as 41 is not itself combined, so it returns false. The type is taken by
// value, so a caller may pass the same variable as type and as an output.
bool Common::isTwoChannelPanel(PanelType type, PanelType &fam, PanelType &hex)
{
    // Both outputs are cleared before the search, so that a false return leaves PANEL_NONE in them
    // and not what the caller's variables held before.
    fam = PANEL_NONE;
    hex = PANEL_NONE;
    const int row = channelRow(type, DualColumn);
    if (row < 0)
        return false;
    fam = PanelTypeChannel[row][FamColumn];
    hex = PanelTypeChannel[row][HexColumn];
    return true;
}

// The same test as the overload above, for callers that do not need the channel panels.
bool Common::isTwoChannelPanel(PanelType type) { return channelRow(type, DualColumn) >= 0; }

// True for a panel that is the FAM half of a pair: 41 qualifies, while its combined panel 13 and
// its partner 42 do not.
bool Common::isFamChannelPanel(PanelType type) { return channelRow(type, FamColumn) >= 0; }

// The counterpart for the HEX half, so 42 qualifies and 41 does not.
bool Common::isHexChannelPanel(PanelType type) { return channelRow(type, HexColumn) >= 0; }

// Finds the species page by number alone, without looking at PanelNames: 78 is on the cat page
// although it has no name row. 38 falls in 37 to 40 and gives PET_DOG; 41, the FAM half of 13, is
// in no range and gives PET_NONE.
int Common::getPetType(PanelType type)
{
    const int value = static_cast<int>(type);
    // The ranges do not overlap, so the first hit is the only one and their order does not affect
    // the result. An overlapping range added later would make the earlier row win.
    for (const PetRange &r : PetRanges) {
        if (value >= r.first && value <= r.last)
            return r.pet;
    }
    return PET_NONE;
}

// Gives the text for an item in the form chosen in the system configuration. The setting is read
// on every call, so a change takes effect the next time a name is asked for.
QString Common::getItemNameStr(ItemName item)
{
    const int i = static_cast<int>(item);
    // Guards the array index on both sides, since a cast can put any number into an enumeration.
    // With five rows 0 to 4 pass, and 5 or -1 returns an empty string before the configuration is
    // consulted.
    if (i < 0 || i >= static_cast<int>(std::size(ItemTexts)))
        return QString();
    // For item 2, setting 0 gives "ALT" untranslated, while setting 1 looks the row's name up in
    // the current translation.
    switch (SystemConfig::GetInstance()->getItemLanguage()) {
    case 0:
        return QLatin1String(ItemTexts[i].abbreviation);
    case 1:
        return QCoreApplication::translate("Common", ItemTexts[i].name);
    // An item language other than 0 or 1 yields an empty string, so a new setting value needs a
    // case of its own here.
    default:
        return QString();
    }
}
