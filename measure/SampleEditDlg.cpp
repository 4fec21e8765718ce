/*
 * Fills a dialog for one measurement well from constant tables and writes the user's choice back
 * to that well's record. The constructor turns the button table into radio buttons on four species
 * pages and lays out the tabs for the project mode. Each updateDialog call then binds a record and
 * loads its panel and sample id into the widgets. Until Save or Clear writes the record, edits
 * live only in those widgets, so leaving by another way changes nothing. Save checks the id, then
 * whether a multi-well kit fits into the row, then whether anything changed, and reports the
 * result through sendEvent.
 */
#include "SampleEditDlg.h"

#include "ui_SampleEditDlg.h"

#include "core/Common.h"
#include "core/SystemConfig.h"
#include "datastore/SampleInfoModel.h"
#include "measure/Logging.h"
#include "ui/DialogPayload.h"
#include "ui/MessageDialog.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDebug>
#include <QMouseEvent>
#include <QRadioButton>
#include <algorithm>

namespace {

// These numbers index the stacked widget, the tab and list arrays and FirstPanel, and updateDialog
// also compares them with what Common::getPetType returns. Renumbering a page therefore means
// changing all of these together.
enum Page : int {
    PageCat = 0,
    PageDog = 1,
    PageLargeAnimal = 2,
    PageExotic = 3,
};
constexpr int PageCount = 4;
// The panel a page's tab chooses.
constexpr int FirstPanel[PageCount] = {0, 20, 60, 117};

// Project-mode bits that decide which species tabs are offered; the large-animal bit is not among them, as that
// page is never offered by its tab.
constexpr unsigned ProjectPet = 0x01;
// Offers the exotic page's tab. The constructor masks the mode with this bit and ProjectPet, so
// other bits have no influence on the tabs.
constexpr unsigned ProjectOther = 0x08;

// One radio button of the dialog. A new panel needs just one more row in the table below, provided
// its number is not used there yet and its grid cell on the page is free.
struct PanelButton
{
    // Serves as the button's id in the group, so it must be unique over all pages: QButtonGroup
    // looks a button up by id alone, and a repeated number would make one of the two unreachable.
    int panel;
    int page;
    int row;
    // Indexes ButtonX, so it must stay within 0 to 3.
    int column;
    // A hidden button cannot be clicked, but updateDialog can still check it and Save then reads
    // its panel like any other.
    bool hidden;
    const char *text;
};

// Every panel button, page by page and row by row. The texts are translation keys and must stay literal here: the
// most are the catalogue's display names with "/" for the line break, a few read better in a button of their own.
// The hidden ones stay in the group so that a record holding such a panel still shows it as chosen.
constexpr PanelButton PanelButtons[] = {
    {62, PageCat, 0, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓呼吸道五項")},
    {0, PageCat, 0, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓冠狀病毒")},
    {2, PageCat, 0, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓卡里西病毒")},
    {13, PageCat, 0, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓卡里西病毒/貓皰疹病毒")},
    {61, PageCat, 1, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓呼吸道四項")},
    {1, PageCat, 1, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓小病毒")},
    {3, PageCat, 1, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓皰疹病毒")},
    {32, PageCat, 1, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓披衣菌/貓呼吸道黴漿菌")},
    {78, PageCat, 2, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓消化道四項")},
    {6, PageCat, 2, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "弓蟲")},
    {4, PageCat, 2, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓呼吸道黴漿菌")},
    {14, PageCat, 2, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓小病毒/貓冠狀病毒")},
    {81, PageCat, 3, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "人寵共通六項")},
    {7, PageCat, 3, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "梨形鞭毛蟲")},
    {5, PageCat, 3, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓披衣菌")},
    {71, PageCat, 3, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "梨形鞭毛蟲/毛滴蟲")},
    {120, PageCat, 4, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓口炎四項")},
    {79, PageCat, 4, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "幽門螺旋桿菌")},
    {56, PageCat, 4, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓毛滴蟲")},
    {36, PageCat, 4, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "博德氏菌")},
    {121, PageCat, 5, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓貧血四項")},
    {10, PageCat, 5, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓免疫不全病毒")},
    {11, PageCat, 5, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓白血病病毒")},
    {68, PageCat, 5, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓抓熱/弓蟲")},
    {233, PageCat, 6, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓貧血六項")},
    {12, PageCat, 6, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "萊姆病")},
    {116, PageCat, 6, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "心絲蟲")},
    {33, PageCat, 6, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "鉤端螺旋體/弓蟲")},
    {57, PageCat, 7, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓免疫不全病毒\n貓白血病病毒")},
    {8, PageCat, 7, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "隱孢子蟲")},
    {9, PageCat, 7, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓抓熱")},
    {34, PageCat, 7, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "鉤端螺旋體")},
    {35, PageCat, 8, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "布氏桿菌")},
    {173, PageCat, 8, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓血液黴漿菌(俄亥俄州型)")},
    {169, PageCat, 8, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓黴漿菌(加州型)")},
    {174, PageCat, 8, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓血液黴漿菌(蘇黎世型)")},
    {115, PageCat, 9, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "狂犬病毒")},
    {175, PageCat, 9, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓血液黴漿菌")},
    {176, PageCat, 9, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "嗜肝DNA病毒")},
    {197, PageCat, 9, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "肝簇蟲")},
    {122, PageCat, 10, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓抓熱/血液黴漿菌 ")},
    {701, PageCat, 10, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貓血液黴漿菌不分型")},
    {223, PageCat, 10, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "沙門氏菌")},
    {63, PageCat, 10, 3, true, QT_TRANSLATE_NOOP("SampleEditDlg", "貓艾滋/白血/傳腹")},
    {100, PageDog, 0, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬消化道四項")},
    {20, PageDog, 0, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬瘟熱病毒")},
    {16, PageDog, 0, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬小病毒")},
    {75, PageDog, 0, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬焦蟲/吉布森焦蟲")},
    {96, PageDog, 1, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬血液寄生蟲四項")},
    {21, PageDog, 1, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬副流感病毒")},
    {15, PageDog, 1, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬冠狀病毒")},
    {31, PageDog, 1, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬小病毒/犬冠狀病毒")},
    {89, PageDog, 2, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬貧血六項")},
    {19, PageDog, 2, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "焦蟲不分型")},
    {22, PageDog, 2, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "梨形鞭毛蟲")},
    {105, PageDog, 2, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "梨形鞭毛蟲/毛滴蟲")},
    {82, PageDog, 3, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "人寵共通六項")},
    {23, PageDog, 3, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "鉤端螺旋體")},
    {104, PageDog, 3, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬毛滴蟲")},
    {38, PageDog, 3, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "鉤端螺旋體/弓蟲")},
    {108, PageDog, 4, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬呼吸道四項")},
    {30, PageDog, 4, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "艾利希體")},
    {28, PageDog, 4, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬腺病毒Ⅱ型")},
    {17, PageDog, 4, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬呼吸道黴漿菌")},
    {154, PageDog, 5, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "壁蝨套組")},
    {80, PageDog, 5, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "幽門螺旋桿菌")},
    {27, PageDog, 5, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬腺病毒Ⅰ型")},
    {25, PageDog, 5, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "隱孢子蟲")},
    {40, PageDog, 6, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "布氏桿菌")},
    {18, PageDog, 6, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "弓蟲")},
    {29, PageDog, 6, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "心絲蟲")},
    {162, PageDog, 6, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "吉布森焦蟲")},
    {55, PageDog, 7, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "狂犬病毒")},
    {24, PageDog, 7, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "萊姆病")},
    {161, PageDog, 7, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬焦蟲")},
    {166, PageDog, 7, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "博德氏菌")},
    {163, PageDog, 8, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "嗜吞噬球無形體")},
    {164, PageDog, 8, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "片狀邊蟲")},
    {165, PageDog, 8, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "利什曼原蟲")},
    {167, PageDog, 8, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬血巴東")},
    {171, PageDog, 9, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "新孢子蟲")},
    {177, PageDog, 9, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "發熱伴血小板減少綜合症")},
    {178, PageDog, 9, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬流感病毒")},
    {179, PageDog, 9, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬呼吸道冠狀病毒")},
    {180, PageDog, 10, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬疱疹病毒1型")},
    {181, PageDog, 10, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬肺炎病毒")},
    {182, PageDog, 10, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬呼吸道病原六項")},
    {183, PageDog, 10, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬瘟熱病毒\n犬副流感病毒")},
    {186, PageDog, 11, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬呼吸道黴漿菌\n犬流感病毒")},
    {189, PageDog, 11, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "肝簇蟲")},
    {702, PageDog, 11, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "犬皰疹病毒1型")},
    {224, PageDog, 11, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "沙門氏菌")},
    {26, PageDog, 12, 0, true, QT_TRANSLATE_NOOP("SampleEditDlg", "犬輪狀病毒")},
    {37, PageDog, 12, 1, true, QT_TRANSLATE_NOOP("SampleEditDlg", "犬披衣菌/犬呼吸道黴漿菌")},
    {39, PageDog, 12, 2, true, QT_TRANSLATE_NOOP("SampleEditDlg", "犬披衣菌")},
    {60, PageLargeAnimal, 0, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "非洲豬瘟病毒")},
    {64, PageLargeAnimal, 0, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "豬僞狂犬病毒(gB基因)")},
    {143, PageLargeAnimal, 0, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "豬僞狂犬病毒(gE基因)")},
    {66, PageLargeAnimal, 0, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "豬圓環病毒2型")},
    {67, PageLargeAnimal, 1, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "豬繁殖與呼吸綜合徵(通用型)")},
    {141, PageLargeAnimal, 1, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "豬繁殖與呼吸綜合徵(變異株)")},
    {142, PageLargeAnimal, 1, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "豬瘟病毒(通用型)")},
    {65, PageLargeAnimal, 1, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "口蹄疫病毒(通用型)")},
    {144, PageLargeAnimal, 2, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "豬流行性腹瀉病毒(通用型)")},
    {146, PageLargeAnimal, 2, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "豬鏈球菌2型")},
    {145, PageLargeAnimal, 2, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "豬傳染性胃腸炎病毒")},
    {147, PageLargeAnimal, 2, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "乙型腦炎病毒(通用型)")},
    {148, PageLargeAnimal, 3, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "豬小病毒")},
    {149, PageLargeAnimal, 3, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "豬Delta冠狀病毒")},
    {150, PageLargeAnimal, 3, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "副豬嗜血桿菌")},
    {151, PageLargeAnimal, 3, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "小反芻獸疫病毒")},
    {152, PageLargeAnimal, 4, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "牛結節性皮膚病病毒")},
    {153, PageLargeAnimal, 4, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "絲狀支原體絲狀亞種SC型")},
    {74, PageLargeAnimal, 4, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "布氏桿菌")},
    {117, PageExotic, 0, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "鸚鵡博爾納病毒")},
    {118, PageExotic, 0, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "鸚鵡啄羽症病毒")},
    {119, PageExotic, 0, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "法蘭西斯掉羽症")},
    {125, PageExotic, 0, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "鸚鵡熱披衣菌")},
    {126, PageExotic, 1, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "鸚鵡皰疹病毒")},
    {127, PageExotic, 1, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "鴿副黏液病毒")},
    {128, PageExotic, 1, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "鴿腺病毒Ⅰ型")},
    {129, PageExotic, 1, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "鳥毛滴蟲")},
    {130, PageExotic, 2, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "鴿圓環病毒")},
    {131, PageExotic, 2, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "龜黴漿菌")},
    {132, PageExotic, 2, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "鴿腺病毒Ⅱ型")},
    {133, PageExotic, 2, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "海龜疱疹病毒")},
    {134, PageExotic, 3, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "副黏病毒/黃病毒")},
    {137, PageExotic, 3, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "兔腦孢子蟲")},
    {138, PageExotic, 3, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "兔病毒性出血症")},
    {139, PageExotic, 3, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貂腸炎病毒")},
    {140, PageExotic, 4, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貂瘟熱病毒")},
    {155, PageExotic, 4, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "鳥類雙病毒")},
    {168, PageExotic, 4, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "貂阿留申病病毒")},
    {170, PageExotic, 4, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "隱孢子蟲")},
    {172, PageExotic, 5, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "蛇副黏病毒")},
    {190, PageExotic, 5, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "禽胃酵母")},
    {191, PageExotic, 5, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "錦鯉疱疹病毒")},
    {192, PageExotic, 5, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "蜥蜴隱孢子蟲")},
    {193, PageExotic, 6, 0, false, QT_TRANSLATE_NOOP("SampleEditDlg", "蛇隱孢子蟲\n蜥蜴隱孢子蟲")},
    {196, PageExotic, 6, 1, false, QT_TRANSLATE_NOOP("SampleEditDlg", "陸龜疱疹病毒")},
    {703, PageExotic, 6, 2, false, QT_TRANSLATE_NOOP("SampleEditDlg", "蛇巢状病毒")},
    {704, PageExotic, 6, 3, false, QT_TRANSLATE_NOOP("SampleEditDlg", "兔梅毒")},
};

// Button grid inside a page's list.
constexpr int ButtonX[] = {20, 270, 520, 770};
// Together with the pitch this gives a button's y inside its list: row 3 lies at 10 + 60 * 3 =
// 190.
constexpr int ButtonTop = 10;
// Must exceed ButtonHeight or rows would overlap; 60 against 46 leaves a gap of 14.
constexpr int ButtonPitch = 60;
// The columns stand 250 apart, so this width leaves 9 between neighbours.
constexpr int ButtonWidth = 241;
constexpr int ButtonHeight = 46;

// A panel that fills several neighbouring wells. Panels missing from the table below are never
// refused by position.
struct Kit
{
    int panel;
    // Counts the chosen well itself, so 3 means this well and the next two.
    int wells;
    // An untranslated key; kitRefusal translates it when the refusal is needed.
    const char *refusal;
};

// Panels that take this well and the next one or two of the same row.
constexpr Kit Kits[] = {
    {61, 2, QT_TRANSLATE_NOOP("SampleEditDlg", "該孔位不能使用呼吸道四項！")},
    {62, 3, QT_TRANSLATE_NOOP("SampleEditDlg", "該孔位不能使用呼吸道五項！")},
    {63, 2, QT_TRANSLATE_NOOP("SampleEditDlg", "該孔位不能使用貓艾滋/白血/傳腹項目！")},
    {78, 2, QT_TRANSLATE_NOOP("SampleEditDlg", "該孔位不能使用貓消化道四項！")},
    {81, 3, QT_TRANSLATE_NOOP("SampleEditDlg", "該孔位不能使用人寵共通六項！")},
    {82, 3, QT_TRANSLATE_NOOP("SampleEditDlg", "該孔位不能使用人寵共通六項！")},
    {89, 3, QT_TRANSLATE_NOOP("SampleEditDlg", "該孔位不能使用犬貧血六項！")},
    {96, 2, QT_TRANSLATE_NOOP("SampleEditDlg", "該孔位不能使用犬血液寄生蟲四項！")},
    {100, 2, QT_TRANSLATE_NOOP("SampleEditDlg", "該孔位不能使用犬消化道四項！")},
    {108, 2, QT_TRANSLATE_NOOP("SampleEditDlg", "該孔位不能使用犬呼吸道四項！")},
    {120, 2, QT_TRANSLATE_NOOP("SampleEditDlg", "該孔位不能使用貓口炎四項！")},
    {121, 2, QT_TRANSLATE_NOOP("SampleEditDlg", "該孔位不能使用貓貧血四項！")},
    {154, 2, QT_TRANSLATE_NOOP("SampleEditDlg", "該孔位不能使用壁蝨套組！")},
    {182, 3, QT_TRANSLATE_NOOP("SampleEditDlg", "該孔位不能使用犬呼吸道病原六項！")},
    {233, 3, QT_TRANSLATE_NOOP("SampleEditDlg", "該孔位不能使用貓貧血六項！")},
};

// A well's index modulo this number is its column in the row: well 6 stands in column 2.
constexpr int WellsPerRow = 4;
// A drag step this long is taken as the finger landing elsewhere, not as a move.
constexpr qint64 DragJump = 51;

// The texts of the boxes this dialog shows.
QString text(const char *source) { return QCoreApplication::translate("SampleEditDlg", source); }

} // namespace

// Creates the buttons before anything looks them up by id, and chooses the start page from the
// project mode. No panel is checked here; the first updateDialog does that.
SampleEditDlg::SampleEditDlg(QWidget *parent)
    : IDialogWidget(parent), m_panelGroup(new QButtonGroup(this)), ui(new Ui_SampleEditDlg)
{
    // Must come first, as the lists, tabs and stacked widget used below are created by it.
    ui->setupUi(this);
    ui->stackedWidget->setCurrentIndex(PageCat);

    // The order must follow Page, because b.page picks the parent list.
    QWidget *const lists[PageCount] = {ui->widget, ui->widget_2, ui->widget_3, ui->widget_4};
    // Radio buttons exclude each other by themselves only among siblings of one parent. The group
    // extends this over the four lists, so checking a dog panel unchecks a cat panel.
    m_panelGroup->setExclusive(true);
    for (const PanelButton &b : PanelButtons) {
        auto *button = new QRadioButton(text(b.text), lists[b.page]);
        button->setObjectName(QStringLiteral("panelButton_%1").arg(b.panel));
        button->setGeometry(ButtonX[b.column], ButtonTop + ButtonPitch * b.row, ButtonWidth, ButtonHeight);
        // With the panel number as id, button(panel) finds the button and checkedId() gives the
        // panel back without any further mapping.
        m_panelGroup->addButton(button, b.panel);
    }
    // The lists have no scrolling of their own here; eventFilter moves them when it sees their
    // mouse moves.
    for (QWidget *list : lists)
        list->installEventFilter(this);

    QToolButton *const tabs[PageCount] = {ui->item_page1, ui->item_page2, ui->item_page3, ui->item_page4};
    for (QToolButton *tab : tabs)
        tab->setEnabled(true);
    ui->widget->move(ui->widget->x(), 0);

    // Read once, so a later change of the project mode does not alter the tabs of an existing
    // dialog.
    const unsigned mode = SystemConfig::GetInstance()->getProjectMode();
    qCDebug(lcMeasure) << "projectMode is " << mode;
    // The shown tabs are spread evenly over the tab row: with n slots a tab in slot k is centred on k * (W / n).
    const int rowWidth = ui->proCheackWidget->width();
    // For a row 600 wide and 6 slots the step is 100, so a tab 80 wide in slot 3 starts at 260 and
    // is centred on 300. The division is done in integers, which may shift tabs left by a few
    // pixels.
    auto place = [rowWidth](QToolButton *tab, int slot, int slotCount) {
        tab->move(slot * (rowWidth / slotCount) - tab->width() / 2, 0);
        tab->show();
    };
    ui->item_page3->hide();
    int page = PageCat;
    // Masking first lets a mode with further bits set still match one of the cases.
    switch (mode & (ProjectPet | ProjectOther)) {
    case ProjectPet | ProjectOther:
        place(ui->item_page1, 1, 6);
        place(ui->item_page2, 3, 6);
        place(ui->item_page4, 5, 6);
        break;
    // The only case that starts on another page than the cat page, since the cat and dog tabs are
    // hidden. Slot 4 of 8 is the middle of the row.
    case ProjectOther:
        ui->item_page1->hide();
        ui->item_page2->hide();
        place(ui->item_page4, 4, 8);
        page = PageExotic;
        break;
    // Takes the pet bit alone and also a mode with neither bit, so at least two tabs are always
    // offered. They stand at a quarter and three quarters of the row.
    default:
        ui->item_page4->hide();
        place(ui->item_page1, 1, 4);
        place(ui->item_page2, 3, 4);
        break;
    }
    ui->stackedWidget->setCurrentIndex(page);
    // The tab of the page on show is the disabled one, which marks it and keeps it from being
    // clicked again.
    tabs[page]->setEnabled(false);

    // An explicit hide holds when the parent list is shown later. The lookup cannot fail, as the
    // loop above added a button for each row of the table.
    for (const PanelButton &b : PanelButtons)
        if (b.hidden)
            m_panelGroup->button(b.panel)->hide();
}

// Frees only the struct of pointers; the widgets and the button group are children of the dialog
// and go with it.
SampleEditDlg::~SampleEditDlg() { delete ui; }

// Binds the dialog to a well and loads its values. It can run again for another well, so it starts
// from whatever page and tab states the previous use left.
void SampleEditDlg::updateDialog(QVariant payload)
{
    // A payload of another type closes the dialog before any member is touched.
    if (!payload.canConvert<SampleRecordRef>()) {
        qCCritical(lcMeasure) << "ERR: the payload is not a well's record:" << payload.typeName() << "in" << Q_FUNC_INFO;
        emit sendEvent(DLG_EVENT_CLOSE);
        return;
    }
    const SampleRecordRef well = payload.value<SampleRecordRef>();
    // The QPointer turns null if the record is destroyed while the dialog is open, which is why
    // Save and Clear test it again.
    m_pSampleInfo = well.record;
    // Stored in eight bits, so the index must lie within 0 to 255; kitRefusal derives the column
    // from it.
    m_location = quint8(well.location);
    qCDebug(lcMeasure) << "this m_location is " << int(m_location);
    if (!m_pSampleInfo) {
        qCCritical(lcMeasure) << Q_FUNC_INFO << "ERR: m_pSampleInfo == NULL";
        emit sendEvent(DLG_EVENT_CLOSE);
        return;
    }

    const int panel = m_pSampleInfo->m_panelType;
    // A well without a test keeps the page on show and is offered that page's first panel, for
    // example panel 20 on the dog page.
    if (panel == PANEL_NONE) {
        selectPanel(FirstPanel[ui->stackedWidget->currentIndex()]);
    } else {
        // The result is used as a page index below, so the range test has to come before tabs[pet]
        // is read.
        const int pet = Common::getPetType(PanelType(panel));
        if (pet >= PageCat && pet <= PageExotic && m_panelGroup->button(panel)) {
            // The tabs keep their visibility: a large-animal panel shows its page though its tab stays hidden.
            for (QToolButton *tab : {ui->item_page1, ui->item_page2, ui->item_page3, ui->item_page4})
                tab->setEnabled(true);
            // Unlike showPage, this keeps the record's own panel instead of the page's first one.
            selectPanel(panel);
            ui->stackedWidget->setCurrentIndex(pet);
            QToolButton *const tabs[PageCount] = {ui->item_page1, ui->item_page2, ui->item_page3, ui->item_page4};
            tabs[pet]->setEnabled(false);
        } else {
            // Kit parts and panels of no page have no button: the well is offered panel 0 on the page shown.
            selectPanel(0);
        }
    }
    ui->ch_patientLineEdit->setText(m_pSampleInfo->m_sampleId);
}

// The fallback relies on panel 0 staying in the button table; without it the second lookup would
// give null and the call below would crash.
void SampleEditDlg::selectPanel(int panel)
{
    QAbstractButton *button = m_panelGroup->button(panel);
    if (!button)
        button = m_panelGroup->button(0);
    // Checking one button makes the exclusive group uncheck the former one, so nothing has to be
    // cleared first.
    button->setChecked(true);
}

// Switching pages drops the earlier choice: with panel 62 chosen, going to the dog page chooses
// 20, and returning to the cat page chooses 0, not 62. The record stays untouched.
void SampleEditDlg::showPage(int page)
{
    QToolButton *const tabs[PageCount] = {ui->item_page1, ui->item_page2, ui->item_page3, ui->item_page4};
    QWidget *const lists[PageCount] = {ui->widget, ui->widget_2, ui->widget_3, ui->widget_4};
    ui->stackedWidget->setCurrentIndex(page);
    for (int i = 0; i < PageCount; ++i)
        tabs[i]->setEnabled(i != page);
    lists[page]->move(lists[page]->x(), 0);
    selectPanel(FirstPanel[page]);
}

// No connect call names these slots. The generated setupUi links them by name, on_ plus object
// name plus signal, so renaming a slot or its widget breaks the link without a compile error.
void SampleEditDlg::on_item_page1_clicked() { showPage(PageCat); }
void SampleEditDlg::on_item_page2_clicked() { showPage(PageDog); }
void SampleEditDlg::on_item_page3_clicked() { showPage(PageLargeAnimal); }
void SampleEditDlg::on_item_page4_clicked() { showPage(PageExotic); }

// The empty test is needed because all_of is true for an empty range, and an empty id gets a
// notice of its own. Two spaces give true; a tab character or a space with a letter gives false.
bool SampleEditDlg::isBlankOnly(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c == QLatin1Char(' '); });
}

// Adds the kit's wells to the well's column. Well 6 is in column 2: a kit of two gives 2 + 2 = 4
// and fits, a kit of three gives 5 and is refused.
QString SampleEditDlg::kitRefusal(int panel) const
{
    for (const Kit &kit : Kits)
        if (kit.panel == panel)
            return m_location % WellsPerRow + kit.wells > WellsPerRow ? text(kit.refusal) : QString();
    // Reached by panels outside the kit table, which fit into any well.
    return QString();
}

// Runs its checks on a copy and assigns the record only after the last of them. A rejected id or
// kit leaves the dialog open for correction; the other ways out send exactly one event.
void SampleEditDlg::on_btnSave_clicked()
{
    if (!m_pSampleInfo) {
        emit sendEvent(DLG_EVENT_CLOSE);
        return;
    }
    // Copying the whole record carries over the fields this dialog does not edit, and lets the
    // comparison below tell whether anything changed.
    SampleInfoModel edited;
    edited = *m_pSampleInfo;

    const QString id = ui->ch_patientLineEdit->text();
    // The id is only tested for blanks, not trimmed, so leading or trailing spaces next to other
    // characters are saved as typed.
    if (id.isEmpty() || isBlankOnly(id)) {
        const char *notice = id.isEmpty() ? QT_TRANSLATE_NOOP("SampleEditDlg", "樣本名不能爲空！")
                                          : QT_TRANSLATE_NOOP("SampleEditDlg", "樣本名不能全是空格！");
        (new MessageDialog(text(notice), MsgStyle_Notice, true))->exec();
        // Empties the field so that the invisible spaces do not stay in front of the next input.
        ui->ch_patientLineEdit->clear();
        return;
    }
    // Gives the id of the checked button, hidden ones included. It would be -1 with nothing
    // checked, but updateDialog has always chosen a panel once a record is bound.
    edited.m_panelType = m_panelGroup->checkedId();
    edited.m_sampleId = id;
    qCDebug(lcMeasure) << "m_location is" << int(m_location);
    qCDebug(lcMeasure) << "m_panelType is " << m_pSampleInfo->m_panelType;

    // Tested before the comparison with the old record, so a kit that does not fit is refused even
    // when the user has changed nothing.
    const QString refusal = kitRefusal(edited.m_panelType);
    if (!refusal.isEmpty()) {
        (new MessageDialog(refusal, MsgStyle_Notice, true))->exec();
        return;
    }
    // Nothing to write, so the dialog just closes, without the question and without asking for a
    // refresh.
    if (edited == *m_pSampleInfo) {
        emit sendEvent(DLG_EVENT_CLOSE);
        return;
    }
    // A well without a test has nothing to lose; changing one that has a test is confirmed first.
    if (m_pSampleInfo->m_panelType != PANEL_NONE
        && (new MessageDialog(text(QT_TRANSLATE_NOOP("SampleEditDlg", "是否保存更改?")), MsgStyle_Question, true))
                   ->exec()
               != 1) {
        // Any answer but 1 discards the edits and closes the dialog instead of returning to it.
        emit sendEvent(DLG_EVENT_CLOSE);
        return;
    }
    *m_pSampleInfo = edited;
    // Sent after the assignment, so whoever handles the event already finds the new values in the
    // record.
    emit sendEvent(DLG_EVENT_UPDATE);
}

// Asks before it looks at the record, and a declined question leaves the dialog open with its
// input intact. Any text typed but not saved is not considered; the record is cleared either way.
void SampleEditDlg::on_btnClear_clicked()
{
    if ((new MessageDialog(text(QT_TRANSLATE_NOOP("SampleEditDlg", "是否清除數據並退出?")), MsgStyle_Question, true))
            ->exec()
        != 1)
        return;
    if (!m_pSampleInfo) {
        emit sendEvent(DLG_EVENT_CLOSE);
        return;
    }
    // Starts from a copy so that only the four fields reset below change and the rest of the
    // record survives.
    SampleInfoModel cleared;
    cleared = *m_pSampleInfo;
    // Marks the well as having no test, so the next updateDialog offers a page's first panel and
    // the next Save asks no question.
    cleared.m_panelType = PANEL_NONE;
    cleared.m_sampleId.clear();
    cleared.m_pieId.clear();
    cleared.m_noteInfo.clear();
    *m_pSampleInfo = cleared;
    emit sendEvent(DLG_EVENT_UPDATE);
}

// Needs no confirmation or undo, since the record has not been written at this point.
void SampleEditDlg::on_btnCancel_clicked() { emit sendEvent(DLG_EVENT_CLOSE); }

// Moves a list by the difference between successive mouse positions. Three cases are told apart: a
// change of direction, a jump, and a plain step; only the last one moves the list.
bool SampleEditDlg::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *const lists[PageCount] = {ui->widget, ui->widget_2, ui->widget_3, ui->widget_4};
    // Other events and other objects leave at once, so the drag fields change only on moves over
    // one of the four lists.
    if (event->type() != QEvent::MouseMove || std::find(std::begin(lists), std::end(lists), watched) == std::end(lists))
        return false;
    auto *list = static_cast<QWidget *>(watched);
    // The position is relative to the list itself, not to the page, so moving the list also
    // changes the y of a pointer that rests.
    const qint64 y = static_cast<QMouseEvent *>(event)->position().toPoint().y();
    m_dragCurY = y;
    m_dragStep = m_dragCurY - m_dragLastY;
    // A turn only sets a new reference and flips the direction. Dragging down with the reference
    // at 200, a move to 195 leaves the list in place; the next move to 190 shifts it by -5. A step
    // of 0 counts as downward.
    if (m_dragDown ? m_dragStep < 0 : m_dragStep >= 0) {
        m_dragLastY = m_dragCurY;
        m_dragDown = m_dragStep >= 0;
    } else if (qAbs(m_dragStep) >= DragJump) {
        // A step of 51 or more, either way, only becomes the new reference. As the reference
        // outlives a drag, this keeps the list from leaping when the next drag begins far from
        // where the last one ended.
        m_dragLastY = m_dragCurY;
    } else {
        // The list is taller than its page: its top runs from 0 up to where its bottom meets the page's bottom.
        const qint64 limit = ui->stackedWidget->height() - list->height();
        // With a page 500 high and a list of 800 the limit is -300, so a list at -290 with a step
        // of -20 stops at -300. The list must be at least as high as the page, since clamp needs
        // its lower bound not above the upper one.
        const qint64 top = std::clamp(list->y() + m_dragStep, limit, qint64(0));
        list->move(list->x(), int(top));
        m_dragLastY = m_dragCurY;
    }
    // The list still receives the move for its own handling, as the filter only watches.
    return false;
}
