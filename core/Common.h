#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <Qt>
#include <atomic>


// A test panel: a plain number, 0..239 or 701..704, stored as an integer in the sample table. Only the "no test"
// value has a name; every other value is used as its number.
enum PanelType : int {
    PANEL_NONE = 705,
};

// Dual panels and their two single-channel parts, one row each: the dual panel, its FAM part, its HEX part.
// The last row (three PANEL_NONE) is an ordinary row that every look-up reads.
constexpr int PanelTypeChannelRows = 30;
extern const PanelType PanelTypeChannel[PanelTypeChannelRows][3];

// The species page of the sample editor on which a panel is offered (Common::getPetType).
enum PetType : int {
    PET_CAT = 0,
    PET_DOG = 1,
    PET_LARGE_ANIMAL = 2,
    PET_EXOTIC = 3,
    PET_NONE = 4,
};

// Report items, named by abbreviation or by full name after the report item-language setting.
enum ItemName : int {
    ITEM_ALB = 0,
    ITEM_ALP = 1,
    ITEM_ALT = 2,
    ITEM_AMY = 3,
    ITEM_AST = 4,
};

// The date-format setting: an index into six date patterns.
enum DateFormat : int {
    DATE_FORMAT_YMD_DASH = 0,   // yyyy-MM-dd
    DATE_FORMAT_YMD_SLASH = 1,  // yyyy/MM/dd
    DATE_FORMAT_MDY_DASH = 2,   // MM-dd-yyyy
    DATE_FORMAT_MDY_SLASH = 3,  // MM/dd/yyyy
    DATE_FORMAT_DMY_DASH = 4,   // dd-MM-yyyy
    DATE_FORMAT_DMY_SLASH = 5,  // dd/MM/yyyy
};

// The user-interface language setting.
enum LanguageType : int {
    LANGUAGE_TRADITIONAL_CHINESE = 0,
    LANGUAGE_ENGLISH = 1,
    LANGUAGE_SPANISH = 2,
    LANGUAGE_SIMPLIFIED_CHINESE = 3,
    LANGUAGE_PORTUGUESE = 4,
    LANGUAGE_JAPANESE = 5,
};

// The printer setting.
enum PrintType : int {
    PRINT_TYPE_RECORDER = 0,  // built-in thermal printer
    PRINT_TYPE_PRINTER = 1,   // USB printer
    PRINT_TYPE_PCL = 2,       // PCL printer
};

// The print-mode setting; the same numbers name the two print routes of the main window.
enum PrintWay : int {
    PRINT_WAY_PRIMARY = 0,    // manual printing
    PRINT_WAY_SECONDARY = 1,  // immediate printing
};

// Small services shared by screens and workers: setting texts, panel catalogue, Ct value, the export folder, an
// event-handling wait and network-address queries (the helpers that need a widget are ui/WidgetCommon's). Its only
// state is the wlan0 hardware address read at creation; everything else may be called from any thread (the wait
// belongs to the thread whose events it keeps handling). User-visible texts are translated in the context "Common" at each call, so a
// change of language shows at the next look-up.
class Common : public QObject
{
    Q_OBJECT
public:
    // The one instance, made on the first call (also when several threads ask at once) and never deleted.
    static Common *GetInstance();

    // Setting texts; a value outside the table gives "yyyy-MM-dd" for the date format, else the empty text.
    static QString getDateFormatStr(DateFormat format);
    static QString getLanguageTypeStr(LanguageType language);
    static QString getPrintTypeStr(PrintType type);
    static QString getPrintModeStr(PrintWay way);
    static QString getSoftwareVer();

    // Ct value of a curve of at least 40 points (index 0 is cycle 1): the interpolated cycle at which the curve
    // first rises above threshold + curve[0], rounded to two decimals. Without a crossing it is `ct` when the
    // threshold is 40, else 0.
    static double getCtVaule(const double *curve, double ct, int threshold);

    // 1 when a exceeds b by more than 0.00001, -1 when b exceeds a by as much, else 0.
    static int comparDoubleNum(float a, float b);

    // The folder on the USB stick into which records are exported: the stick's mount point plus the
    // instrument's serial number. Not created here.
    static QString getExportDir();

    // Waits the given milliseconds while the calling thread keeps handling its events.
    static void delayMsecTimeIM(int msec);

    // The wlan0 hardware address read when the instance was made; empty when wlan0 was absent then.
    QString getWlan0Mac() const;
    // Reads the wlan0 hardware address now (the flag has no effect).
    static QString getWlan0Mac(bool now);
    // First IPv4 address of wlan0 / eth0, empty when there is none.
    static QString getIP();
    static QString getEth0IP();
    // Default gateway through wlan0, "0.0.0.0" when there is none.
    static QString get_wlan0_route();

    // Panel catalogue. Values without an entry give the empty text.
    static QString getPanelNameStr(PanelType type);
    static QString getPanelNameStrShort(PanelType type);
    // Looks the value up among the dual panels: on a hit fam and hex get its two parts, else both PANEL_NONE.
    static bool isTwoChannelPanel(PanelType type, PanelType &fam, PanelType &hex);
    static bool isTwoChannelPanel(PanelType type);
    static bool isFamChannelPanel(PanelType type);
    static bool isHexChannelPanel(PanelType type);
    // The species page (a PetType) on which the panel is offered.
    static int getPetType(PanelType type);
    // The report item's abbreviation or full name, after the report item-language setting.
    static QString getItemNameStr(ItemName item);

private:
    Common();

    friend class TestAccess;
    static QMutex s_instanceLock;
    static std::atomic<Common *> m_pInstance;
    QString m_wlan0Mac;
};
