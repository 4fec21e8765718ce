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

// One syllable of the zhuyin table: its pinyin, and per tone mark ("˙", "ˊ", "ˇ", "ˋ") the characters that the
// candidates of that tone are ordered by, in the table's order.
struct yinbiaoTable_t
{
    QByteArray head;
    QList<QByteArray> tones[4];
};
class Ui_frmInput2019;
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
    // Deletes the panel, with whatever it connected to and installed on the application, so that the next
    // Instance() makes a new one (tests only).
    static void resetInstanceForTests();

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
    bool isMasked() const;
    QString chineseType() const;

    void applyFixedSize(int width, int height);
    QString keyImage(const QString &word) const;
    void setLabMoreImage();
    void setUpperImage();

    static std::atomic<frmInput2019 *> self;

    Ui_frmInput2019 *ui = nullptr;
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

    // Run-time state.
    QPointer<QWidget> currentWidget;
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
