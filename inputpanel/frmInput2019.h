#pragma once

#include "PinYinChar.h"
#include "PinYinCustom.h"
#include "PinYinGoogle.h"
#include "PinYinHelper.h"

#include <QByteArray>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <atomic>

class ClockTimer;
class QGridLayout;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

// One syllable of the zhuyin table: its pinyin, and per tone mark ("˙", "ˊ", "ˇ", "ˋ") the characters that the
// candidates of that tone are ordered by, in the table's order.
struct yinbiaoTable_t
{
    QByteArray head;
    QList<QByteArray> tones[4];
};
class frmInputNumber;

// The on-screen keyboard: one frameless tool window above every screen. Start-up configures it once and the main
// window again on each language change; the pages are switched by input type.
//
// Pages: 1 letters, 2 symbols, 3 more candidates, 4 number pad, 5 zhuyin.
class frmInput2019 : public QWidget
{
    Q_OBJECT
public:
    // The one panel, made on the first call.
    static frmInput2019 *Instance();

    ~frmInput2019() override;

    // What the tests and the shell read back.
    QString getInputType() const { return inputType; }
    QString getStyleName() const { return styleName; }
    QString getIconColor() const { return iconColor; }
    QString getPosition() const { return position; }
    int getCurrentPage() const { return currentPage; }
    quint8 getCharType() const { return charType; }
    bool getIsTraditional() const { return isTraditional; }
    bool getAutoRepeat() const { return autoRepeat; }
    QSize getIconSize() const { return QSize(iconWidth, iconHeight); }
    QWidget *getCurrentWidget() const { return currentWidget; }
    QString getPressedText() const { return pressedText; }
    PinYinHelper *getPinYinHelper() { return &pinyinHelper; }
    PinYinGoogle *getPinYinGoogle() { return &pinyinGoogle; }
    const QList<yinbiaoTable_t> &getZhuyinTable() const { return zhuyinTable; }

Q_SIGNALS:
    void receiveValue(QString value);

public Q_SLOTS:
    // Pixel sizes: keys (and labType, labType2) and labels (spelling and candidates).
    void setFontInfo(QString fontName, int btnFontSize, int labFontSize);
    void setFixedSize2(int fixedWidth, int fixedHeight);
    // Takes effect at the first show only.
    void setIconSize(int iconWidth, int iconHeight);
    void setSpacing(int spacing);
    void setTopHeight(int topHeight);
    void setAutoRepeat(bool autoRepeat);
    void setOnlyControl(bool onlyControl);
    void setOnlyTouch(bool onlyTouch);
    void setHideLabelNoText(bool hideLabelNoText);
    void setUseHardKeyBoard(bool useHardKeyBoard);
    // Stored only: the candidate labels are made once, at construction.
    void setColumnCount(int columnCount);
    void setMaxCount(int maxCountCn);
    void setNumberType(QString numberType);
    void setDbPath(QString dbPath);
    void setPosition(QString position);
    void setStyleName(QString styleName);
    void setColor(QString mainBackgroundColor, QString mainTextColor, QString btnBackgroundColor,
                  QString btnHoveColor, QString btnHoveTextColor, QString labHoveColor, QString labHoveTextColor);

    void setInputType(QString inputType);
    void setWidgetVisible(int indexVisible);
    // The caller sets isUpper first; the argument only picks the case of the letter texts.
    void setUpper(bool isUpper);
    void reTranslateUI();

    // No focus, "noinput", auto-repeat as the panel's setting with a 500 ms delay; the number pad's keys too.
    void initBtn(QList<QPushButton *> btns);
    // Whether currentWidget takes its input from the panel.
    bool needInput();
    void focusChanged(QWidget *oldWidget, QWidget *nowWidget);
    void showPanel();
    // clear: forget currentWidget too.
    void hidePanel(bool clear = true);

    // Commits text: the last word of it, to currentWidget (or through receiveValue in only-control mode).
    void insertValue(QString value);
    void clearValue();
    void deleteValue();
    // Delivers a synthetic event at once: 0 a press on labType (labType2 on the symbols page), 1 a press on the
    // arrow label, 2 Backspace, 3 Enter, 4 the text, the last three to currentWidget.
    void sendEvent(quint8 type, QString text = QString());
    void clearScroll();

    // Converts a zhuyin string to the pinyin spelling it answers, and appends its syllables to zhuyins as pairs of
    // pinyin and tone mark.
    QString zhuyinToPinyin(QString zhuyin, QStringList &zhuyins);
    // Whether the symbol is one of the 21 initials.
    bool consonantIsprev(QString &prevStr);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void initForm();
    void initServer();
    void initBtn();
    void initLab();
    void initAnimation();
    void initInputNumber();
    void initClass();
    void initZhuyinConfig();
    void initData();
    void initIconSize();

    void btnClicked();
    void zyBtnClicked();

private:
    explicit frmInput2019(QWidget *parent = nullptr);

    friend class PinYinChar;
    friend class PinYinHelper;

    // One candidate area's swipe: where and when the last press on it was, and its scroll value at the last press
    // on one of its labels.
    struct Swipe
    {
        QPoint lastPos;
        qint64 lastTime = 0;
        int lastPosition = 0;
    };

    bool filterPanel(QEvent *event);
    bool filterSwipe(Swipe &swipe, QEvent *event, Qt::Orientation axis);
    void filterCandidate(QLabel *label, QEvent *event);
    bool hardKey(QKeyEvent *event);
    void commitCandidate(const QString &text);
    // The space and Enter keys of the letters and zhuyin pages; composition is what they commit first, if any.
    void spaceKey(const QString &composition);
    void enterKey(const QString &composition);
    // Shows a zhuyin string and looks up its candidates.
    void searchZhuyin(const QString &zhuyin);
    // Where each key of the word lists and each syllable of the zhuyin table stands first.
    void indexWordLists();
    // Hands a picked word to the phrase store when the keyboard is in a state that learns it.
    void learnPick(const QString &value, const QString &composition);
    void shortenComposition();
    bool isChineseMode() const;
    // Makes widget the field the panel types into; a field that is destroyed takes the panel with it.
    void setCurrentWidget(QWidget *widget);
    // Whether widget is the field the panel types into or holds it (its hiding hides the field).
    bool holdsCurrentWidget(QObject *widget) const;
    bool isMasked() const;
    QString chineseType() const;

    void applyFixedSize(int width, int height);
    QString keyImage(const QString &word) const;
    void setLabMoreImage();
    void setUpperImage();

    friend class TestAccess;
    static std::atomic<frmInput2019 *> self;

    // The form (built in frmInput2019Form.cpp): the top bar over the pages of letters, symbols, more candidates and
    // zhuyin.
    void buildForm();
    void retranslateForm();
    QGridLayout *m_panelLayout = nullptr;
    // Top bar: spelling, candidate strip, candidate row and the arrow that opens the more-candidates page.
    QWidget *m_widgetTop = nullptr;
    QHBoxLayout *m_topBarLayout = nullptr;
    QLabel *m_labPinYin = nullptr;
    QWidget *m_widgetCh = nullptr;
    QHBoxLayout *m_layoutCh = nullptr;
    QScrollArea *m_scrollAreaCn = nullptr;
    QWidget *m_widgetCn = nullptr;
    QHBoxLayout *m_candidateRowLayout = nullptr;
    QHBoxLayout *m_layoutCn = nullptr;
    QLabel *m_labMore = nullptr;
    // Letters page.
    QWidget *m_widgetLetter = nullptr;
    QVBoxLayout *m_letterPageLayout = nullptr;
    QWidget *m_widgetLetter1 = nullptr;
    QHBoxLayout *m_letterRow1Layout = nullptr;
    QPushButton *m_btnq = nullptr, *m_btnw = nullptr, *m_btne = nullptr, *m_btnr = nullptr, *m_btnt = nullptr;
    QPushButton *m_btny = nullptr, *m_btnu = nullptr, *m_btni = nullptr, *m_btno = nullptr, *m_btnp = nullptr;
    QWidget *m_widgetLetter2 = nullptr;
    QGridLayout *m_letterRow2Layout = nullptr;
    QLabel *m_letterRow2LeftGap = nullptr;
    QPushButton *m_btna = nullptr, *m_btns = nullptr, *m_btnd = nullptr, *m_btnf = nullptr, *m_btng = nullptr;
    QPushButton *m_btnh = nullptr, *m_btnj = nullptr, *m_btnk = nullptr, *m_btnl = nullptr;
    QLabel *m_letterRow2RightGap = nullptr;
    QPushButton *m_btnUpper = nullptr;
    QPushButton *m_btnz = nullptr, *m_btnx = nullptr, *m_btnc = nullptr, *m_btnv = nullptr, *m_btnb = nullptr;
    QPushButton *m_btnn = nullptr, *m_btnm = nullptr;
    QPushButton *m_btnDelete = nullptr;
    QWidget *m_widgetLetter3 = nullptr;
    QHBoxLayout *m_letterRow3Layout = nullptr;
    QPushButton *m_btnChar = nullptr;
    QLabel *m_labType = nullptr;
    QPushButton *m_btnSpace = nullptr, *m_btnEnter = nullptr, *m_btnClose = nullptr;
    // Symbols page.
    QWidget *m_widgetChar = nullptr;
    QVBoxLayout *m_symbolPageLayout = nullptr;
    QWidget *m_widgetChar1 = nullptr;
    QGridLayout *m_symbolRows1Layout = nullptr;
    QPushButton *m_btn0 = nullptr, *m_btn1 = nullptr, *m_btn2 = nullptr, *m_btn3 = nullptr, *m_btn4 = nullptr;
    QPushButton *m_btn5 = nullptr, *m_btn6 = nullptr, *m_btn7 = nullptr, *m_btn8 = nullptr, *m_btn9 = nullptr;
    QPushButton *m_btn10 = nullptr, *m_btn11 = nullptr, *m_btn12 = nullptr, *m_btn13 = nullptr, *m_btn14 = nullptr;
    QPushButton *m_btn15 = nullptr, *m_btn16 = nullptr, *m_btn17 = nullptr, *m_btn18 = nullptr, *m_btn19 = nullptr;
    QWidget *m_widgetChar2 = nullptr;
    QHBoxLayout *m_symbolRow2Layout = nullptr;
    QPushButton *m_btnChar2 = nullptr;
    QPushButton *m_btn20 = nullptr, *m_btn21 = nullptr, *m_btn22 = nullptr, *m_btn23 = nullptr, *m_btn24 = nullptr;
    QPushButton *m_btn25 = nullptr;
    QPushButton *m_btnDelete2 = nullptr;
    QWidget *m_widgetChar3 = nullptr;
    QHBoxLayout *m_symbolRow3Layout = nullptr;
    QLabel *m_labType2 = nullptr;
    QPushButton *m_btnSpace2 = nullptr, *m_btnEnter2 = nullptr, *m_btnClose2 = nullptr;
    // More-candidates page.
    QWidget *m_widgetChinese = nullptr;
    QVBoxLayout *m_morePageLayout = nullptr;
    QScrollArea *m_scrollAreaMore = nullptr;
    QWidget *m_widgetMore = nullptr;
    QVBoxLayout *m_moreListLayout = nullptr;
    QGridLayout *m_layoutMore = nullptr;
    // Zhuyin page.
    QWidget *m_widgetzhuyin = nullptr;
    QVBoxLayout *m_zhuyinPageLayout = nullptr;
    QWidget *m_zhuyinRow1 = nullptr;
    QHBoxLayout *m_zhuyinRow1Layout = nullptr;
    QPushButton *m_btnzy1 = nullptr, *m_btnzy2 = nullptr, *m_btnzy3 = nullptr, *m_btnzy4 = nullptr;
    QPushButton *m_btnzy5 = nullptr, *m_btnzy6 = nullptr, *m_btnzy7 = nullptr, *m_btnzy8 = nullptr;
    QPushButton *m_btnzy9 = nullptr, *m_btnzy10 = nullptr, *m_btnzy41 = nullptr;
    QWidget *m_zhuyinRows2 = nullptr;
    QGridLayout *m_zhuyinRows2Layout = nullptr;
    QLabel *m_zhuyinIndent1 = nullptr, *m_zhuyinIndent3 = nullptr, *m_zhuyinIndent2 = nullptr;
    QLabel *m_zhuyinIndent4 = nullptr;
    QPushButton *m_btnzy11 = nullptr, *m_btnzy12 = nullptr, *m_btnzy13 = nullptr, *m_btnzy14 = nullptr;
    QPushButton *m_btnzy15 = nullptr, *m_btnzy16 = nullptr, *m_btnzy17 = nullptr, *m_btnzy18 = nullptr;
    QPushButton *m_btnzy19 = nullptr, *m_btnzy20 = nullptr;
    QPushButton *m_btnzy21 = nullptr, *m_btnzy22 = nullptr, *m_btnzy23 = nullptr, *m_btnzy24 = nullptr;
    QPushButton *m_btnzy25 = nullptr, *m_btnzy26 = nullptr, *m_btnzy27 = nullptr, *m_btnzy28 = nullptr;
    QPushButton *m_btnzy29 = nullptr, *m_btnzy30 = nullptr;
    QWidget *m_zhuyinRow3 = nullptr;
    QHBoxLayout *m_zhuyinRow3Layout = nullptr;
    QPushButton *m_btnzy31 = nullptr, *m_btnzy32 = nullptr, *m_btnzy33 = nullptr, *m_btnzy34 = nullptr;
    QPushButton *m_btnzy35 = nullptr, *m_btnzy36 = nullptr, *m_btnzy37 = nullptr, *m_btnzy38 = nullptr;
    QPushButton *m_btnzy39 = nullptr, *m_btnzy40 = nullptr;
    QPushButton *m_btnDeleteZhuyin = nullptr;
    QWidget *m_zhuyinBottomRow = nullptr;
    QHBoxLayout *m_zhuyinBottomRowLayout = nullptr;
    QPushButton *m_btnCharZhuyin = nullptr, *m_btnYinType = nullptr, *m_btnSpaceZhuyin = nullptr;
    QPushButton *m_btnEnterZhuyin = nullptr, *m_btnCloseZhuyin = nullptr;
    ClockTimer *initTimer = nullptr;
    ClockTimer *hideTimer = nullptr;
    // Set while the panel delivers its own key events, which are no keyboard's keys.
    bool delivering = false;
    Swipe swipeCn;
    Swipe swipeMore;
    bool iconsSized = false;

    // Configuration.
    int fixedWidth = 0;
    int fixedHeight = 0;
    int iconWidth = 0;
    int iconHeight = 0;
    bool autoRepeat = true;
    bool onlyControl = false;
    bool onlyTouch = true;
    bool hideLabelNoText = true;
    bool useHardKeyBoard = false;
    int maxCountCn = 40;
    int columnCount = 8;
    int chCount = 5;
    QString numberType;
    QString dbPath;
    QString position;
    QString styleName;
    QString iconColor;

    // Run-time state. currentWidget is set through setCurrentWidget, which also watches its end.
    QPointer<QWidget> currentWidget;
    QMetaObject::Connection currentWidgetEnd;
    QString inputType;
    int currentPage = 0;
    int returnPage = 0;
    bool isUpper = false;
    quint8 charType = 0;
    bool isTraditional = true;
    bool mousePressed = false;
    QPoint dragOffset;
    QString pressedText;

    PinYinGoogle pinyinGoogle;
    PinYinCustom pinyinCustom;
    PinYinChar pinyinChar;
    PinYinHelper pinyinHelper;
    frmInputNumber *inputNumber = nullptr;

    QList<QPushButton *> btns;
    QList<QLabel *> labCh;
    QList<QLabel *> labCn;
    QList<QLabel *> labMore;
    QPropertyAnimation *animationCn = nullptr;
    QPropertyAnimation *animationMore = nullptr;

    QStringList classNames;
    QList<yinbiaoTable_t> zhuyinTable;

    // Look-ups into the lists above: the first equal key wins. Traditional characters by the single character
    // they replace.
    QHash<QByteArray, int> zhuyinIndex;
};
