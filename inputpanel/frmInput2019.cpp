/*
 * Runs an on-screen keyboard as a single shared panel that types into the field being edited or,
 * in control-only mode, emits its text as a signal. An event filter and the focus changes decide
 * which field is current and when the panel shows or hides. Key clicks either go straight to
 * delivery or extend a spelling kept in the composition label; the candidate helper searches that
 * spelling, and a picked candidate goes through insertValue() and sendEvent() as a synthetic key
 * event. The input type, the visible page and the page to return to are shared by nearly all of
 * this. Construction builds and styles the widgets at once, but focus tracking and the word lists
 * start from a timer, so settings that these read must be made before it fires.
 */
#include "frmInput2019.h"

#include "frmInputNumber.h"
#include "core/SystemConfig.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QEasingCurve>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QScrollBar>
#include <QSpacerItem>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initInputPanelResources() { Q_INIT_RESOURCE(inputpanel); }

// Atomic so that Instance() can test it without taking the lock; the release store there pairs
// with the acquire load.
std::atomic<frmInput2019 *> frmInput2019::self{nullptr};

namespace {

// The zhuyin symbols as the keys bear them. The medial "i" is the CJK character 一, as on its key.
const QString Initials = QStringLiteral("ㄅㄆㄇㄈㄉㄊㄋㄌㄍㄎㄏㄐㄑㄒㄓㄔㄕㄖㄗㄘㄙ");
// Parallel to Initials: the position of a symbol there is the index here, so ㄓ at 14 gives "zh".
// Both hold 21 entries and must change together.
const char *const InitialSpellings[] = {"b", "p", "m", "f", "d", "t", "n", "l", "g", "k", "h",
                                        "j", "q", "x", "zh", "ch", "sh", "r", "z", "c", "s"};
const QString Finals = QStringLiteral("ㄚㄛㄜㄝㄞㄟㄠㄡㄢㄣㄤㄥㄦ");
// Parallel to Finals, 13 entries each. ㄜ and ㄝ share the spelling "e", so the conversion cannot be
// reversed from this table.
const char *const FinalSpellings[] = {"a", "o", "e", "e", "ai", "ei", "ao", "ou", "an", "en", "ang", "eng", "er"};
// The tone marks in the order of the zhuyin table's tone lists: light, second, third, fourth.
const QString ToneMarks = QStringLiteral("˙ˊˇˋ");
// Debian's fonts-dejavu-core: it draws all four tone marks.
const char ToneMarkFamily[] = "DejaVu Sans";

// Symbol pairs that are read as one unit, in the order they are tried, then the medials: each unit's spelling
// after an initial and on its own.
struct Medial
{
    // One or two UTF-16 units; it is compared as a whole.
    const char16_t *unit;
    const char *afterInitial;
    const char *alone;
};
// ㄋㄩ and ㄌㄩ are units of their own because ㄩ is spelt "v" there. Taken apart, ㄋ and ㄩ would give
// "nu", which is the spelling of ㄋㄨ.
const Medial Medials[] = {
    {u"ㄋㄩ", "nv", "nv"},     {u"ㄌㄩ", "lv", "lv"},     {u"一ㄚ", "ia", "ya"},    {u"一ㄛ", "io", "yo"},
    {u"一ㄝ", "ie", "ye"},     {u"一ㄠ", "iao", "yao"},   {u"一ㄡ", "iu", "you"},   {u"一ㄢ", "ian", "yan"},
    {u"一ㄣ", "in", "yin"},    {u"一ㄤ", "iang", "yang"}, {u"一ㄥ", "ing", "ying"}, {u"ㄨㄚ", "ua", "wa"},
    {u"ㄨㄛ", "uo", "wo"},     {u"ㄨㄞ", "uai", "wai"},   {u"ㄨㄟ", "ui", "wei"},   {u"ㄨㄢ", "uan", "wan"},
    {u"ㄨㄣ", "un", "wen"},    {u"ㄨㄤ", "uang", "wang"}, {u"ㄨㄥ", "ong", "weng"}, {u"ㄩㄝ", "ue", "yue"},
    {u"ㄩㄢ", "uan", "yuan"},  {u"ㄩㄣ", "un", "yun"},    {u"ㄩㄥ", "iong", "yong"}, {u"一", "i", "yi"},
    {u"ㄨ", "u", "wu"},        {u"ㄩ", "u", "yu"},
};

// Matches the whole unit, so "一" does not match the row of "一ㄚ". Returns a pointer into the static
// table, or null for initials, finals, tone marks and unlisted pairs.
const Medial *findMedial(QStringView unit)
{
    for (const Medial &m : Medials)
        if (unit == QStringView(m.unit))
            return &m;
    return nullptr;
}

} // namespace

// Double-checked creation: once the panel exists, callers take just the atomic load. The mutex is
// not recursive, so nothing reached from the constructor may call this. As the panel is a widget,
// the first call belongs in the GUI thread.
frmInput2019 *frmInput2019::Instance()
{
    if (frmInput2019 *panel = self.load(std::memory_order_acquire))
        return panel;
    static QMutex mutex;
    QMutexLocker locker(&mutex);
    // Relaxed order is enough here, because the mutex already orders this load after the store of
    // a thread that came first.
    if (!self.load(std::memory_order_relaxed))
        self.store(new frmInput2019, std::memory_order_release);
    return self.load(std::memory_order_relaxed);
}

// The order matters: the pictures come from the compiled-in resources, and initServer() fills and
// styles the widgets that buildForm() makes.
frmInput2019::frmInput2019(QWidget *parent) : QWidget(parent)
{
    initInputPanelResources();
    buildForm();
    initForm();
    initServer();
    // The rest waits for the event loop, so that start-up's configuration comes first.
    initTimer = new ClockTimer(this);
    // Fires once, 100 ms after the event loop can serve it. The control-only flag and the database
    // folder are read at that moment.
    initTimer->setSingleShot(true);
    connect(initTimer, &ClockTimer::timeout, this, &frmInput2019::initData);
    initTimer->start(100);
}

frmInput2019::~frmInput2019() = default;

// Writes the defaults straight into the fields. Setters such as setAutoRepeat() and setSpacing()
// reach for the number page, which does not exist until initServer().
void frmInput2019::initForm()
{
    // The panel never takes the focus: the field being edited must keep it, or the focus tracking would hide the
    // panel at its first key.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    dragOffset = QPoint(0, 0);
    mousePressed = false;
    isTraditional = true;
    isUpper = false;
    charType = 0;
    autoRepeat = true;
    onlyControl = false;
    onlyTouch = true;
    hideLabelNoText = true;
    useHardKeyBoard = false;
    // On the board this is the application's own folder; on a host the binary's folder is not the app dir.
    dbPath = Paths::appDir();
    // needInput() tests these with inherits(), so subclasses of the listed classes take input too.
    classNames = QStringList{QStringLiteral("QLineEdit"),
                             QStringLiteral("QTextEdit"),
                             QStringLiteral("QPlainTextEdit"),
                             QStringLiteral("QAbstractSpinBox"),
                             QStringLiteral("QComboBox"),
                             QStringLiteral("QQuickWidget"),
                             QStringLiteral("QWebView"),
                             QStringLiteral("QtWebEngineCore::RenderWidgetHostViewQtDelegateWidget")};
}

// The steps depend on each other. The labels must exist before initClass() hands them over, the
// number page before the fonts and spacing reach it, and size and position before setInputType(),
// whose page switch resizes the panel according to both.
void frmInput2019::initServer()
{
    initBtn();
    initLab();
    initAnimation();
    initInputNumber();
    initClass();
    initZhuyinConfig();
    setFontInfo(font().family(), 20, 18);
    setFixedSize2(650, 280);
    iconWidth = 20;
    iconHeight = 20;
    setSpacing(6);
    setTopHeight(40);
    setPosition(QStringLiteral("control"));
    setInputType(QStringLiteral("zhuyin"));
    setStyleName(QStringLiteral("black"));
    setUseHardKeyBoard(false);
}

// Connects the letter and symbol pages to btnClicked() and the zhuyin page to zyBtnClicked(). The
// dynamic properties set here are what those slots test later to tell a typing key from the rest.
void frmInput2019::initBtn()
{
    for (QWidget *page : {m_widgetLetter, m_widgetChar}) {
        for (QPushButton *key : page->findChildren<QPushButton *>()) {
            key->setProperty("btnInput", true);
            connect(key, &QPushButton::clicked, this, &frmInput2019::btnClicked);
        }
    }
    for (QPushButton *key : m_widgetzhuyin->findChildren<QPushButton *>()) {
        key->setProperty("btnZhuyin", true);
        connect(key, &QPushButton::clicked, this, &frmInput2019::zyBtnClicked);
    }
    // Just the keys in these two containers may extend a pinyin spelling: in the chinese type
    // btnClicked() checks this property before it adds a key's text to the composition.
    for (QWidget *row : {m_widgetLetter1, m_widgetLetter2})
        for (QPushButton *key : row->findChildren<QPushButton *>())
            key->setProperty("btnLetter", true);
    // Collected before the number page is made, so its keys are not in this list; setAutoRepeat()
    // has to tell that page separately.
    btns = findChildren<QPushButton *>();
    initBtn(btns);
}

void frmInput2019::initBtn(QList<QPushButton *> btns)
{
    for (QPushButton *key : btns) {
        // A key that took the focus on a click would take it from the field, and focusChanged()
        // would then react to the key instead.
        key->setFocusPolicy(Qt::NoFocus);
        // Read by needInput() and focusChanged(): a widget marked so is not treated as a field to
        // type into.
        key->setProperty("noinput", true);
        key->setAutoRepeat(autoRepeat);
        key->setAutoRepeatDelay(500);
    }
}

// Makes three sets of candidate labels: 5 in the row used with a hardware keyboard, 40 in the
// scrolling strip and 40 in the grid. The properties labCn and labMore let filterCandidate() find
// the scroll area a label belongs to.
void frmInput2019::initLab()
{
    chCount = 5;
    for (int i = 0; i < chCount; ++i) {
        auto *lab = new QLabel;
        lab->setProperty("labCh", true);
        m_layoutCh->addWidget(lab);
        labCh << lab;
    }

    maxCountCn = 40;
    for (int i = 0; i < maxCountCn; ++i) {
        auto *lab = new QLabel;
        lab->setProperty("labCn", true);
        lab->setAlignment(Qt::AlignCenter);
        m_layoutCn->addWidget(lab);
        labCn << lab;
    }

    columnCount = 8;
    int row = 0;
    for (int i = 0; i < maxCountCn; ++i) {
        auto *lab = new QLabel;
        lab->setProperty("labMore", true);
        lab->setAlignment(Qt::AlignCenter);
        m_layoutMore->addWidget(lab, row, i % columnCount);
        labMore << lab;
        // With 8 columns, label 7 ends row 0 and label 8 starts row 1.
        if (i % columnCount == columnCount - 1)
            ++row;
    }
    // After 40 labels in 8 columns, row is 5, one below the last filled row. The expanding spacer
    // there takes the spare height, so the labels stay together at the top.
    m_layoutMore->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), row, 0);

    // Display only; presses on the arrow still reach the panel's event filter.
    for (QLabel *lab : {m_letterRow2LeftGap, m_letterRow2RightGap, m_labPinYin, m_labMore})
        lab->setEnabled(false);
}

// The animations drive the value of the scroll bars, and a scroll bar bounds what it is given to
// its range. filterSwipe() may therefore set an end value beyond either end.
void frmInput2019::initAnimation()
{
    animationCn = new QPropertyAnimation(m_scrollAreaCn->horizontalScrollBar(), "value", this);
    animationCn->setEasingCurve(QEasingCurve::OutCirc);
    animationCn->setDuration(500);
    animationMore = new QPropertyAnimation(m_scrollAreaMore->verticalScrollBar(), "value", this);
    animationMore->setEasingCurve(QEasingCurve::OutCirc);
    animationMore->setDuration(500);
}

// Number keys reach the field directly through sendEvent(), not insertValue(): they touch no
// composition, are not learned and ignore the field's "upper" property.
void frmInput2019::initInputNumber()
{
    numberType = QStringLiteral("number");
    inputNumber = new frmInputNumber;
    m_panelLayout->addWidget(inputNumber, 5, 0);
    inputNumber->setBtns({m_btnDelete, m_btnSpace, m_btnEnter, m_btnClose});
    inputNumber->initClicked();
    initBtn(inputNumber->keys());
    connect(inputNumber, &frmInputNumber::keyPressed, this, [this](const QString &text) { sendEvent(4, text); });
    inputNumber->setVisible(false);
}

// Runs after initLab(), because setLabs() is given the label lists as they are at this moment.
void frmInput2019::initClass()
{
    pinyinChar.setInput(this);
    pinyinChar.setBtns(m_widgetChar->findChildren<QPushButton *>());
    pinyinHelper.setInput(this);
    pinyinHelper.setLabs(labCh, labCn, labMore);
}

// Reads the table into entries of one head and four token lists, one per tone. Without the file
// the table gets a single empty entry, so it is never empty, and the index is built on both paths.
void frmInput2019::initZhuyinConfig()
{
    // The table lies beside the program, not beside the word lists.
    zhuyinTable.clear();
    QFile file(Paths::appDir() + QStringLiteral("/yinbiaoTable.txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        zhuyinTable << yinbiaoTable_t{};
        indexWordLists();
        return;
    }
    // Read as bytes: the entries hold UTF-8 tokens, and the marks are found by their UTF-8 bytes.
    QByteArray text = file.readAll();
    // The order of the replacements matters: a blank before a carriage return goes together with
    // it, so that such a line does not split into an empty last token. The plain carriage returns
    // are removed after that.
    text.replace("  ", " ");
    text.replace(" \r", "");
    text.replace("\r", "");
    const QList<QByteArray> lines = text.split('\n');

    // marks[0] to marks[3] follow ToneMarks: light, second, third, fourth. The same numbers index
    // entry.tones below.
    QByteArray marks[4];
    for (int tone = 0; tone < 4; ++tone)
        marks[tone] = QString(ToneMarks.at(tone)).toUtf8();
    // Returns the first tone whose mark occurs anywhere in the line, or -1. A line without a mark
    // counts as a head, and that includes an empty line.
    const auto toneOf = [&marks](const QByteArray &line) {
        for (int tone = 0; tone < 4; ++tone)
            if (line.contains(marks[tone]))
                return tone;
        return -1;
    };
    // Holds one tone per line, at the same index as lines, so the grouping loop below need not
    // search the bytes again.
    QList<int> tones;
    tones.reserve(lines.size());
    qsizetype heads = 0;
    for (const QByteArray &line : lines) {
        tones << toneOf(line);
        if (tones.last() < 0)
            ++heads;
    }

    // An entry is a head line and the tone lines right after it, four at most; a fifth starts the next entry.
    qsizetype i = 0;
    // Takes at most as many entries as there are lines without a mark. Each round consumes at
    // least the head line, so the loop ends whatever the file holds.
    while (zhuyinTable.size() < heads && i < lines.size()) {
        yinbiaoTable_t entry;
        entry.head = lines.at(i++);
        for (int taken = 0; taken < 4 && i < lines.size() && tones.at(i) >= 0; ++taken, ++i) {
            const QList<QByteArray> tokens = lines.at(i).split(' ');
            // The first token of a tone line is dropped and the others are kept in order: a line
            // of three tokens adds two. A second line with the same tone in one entry is appended,
            // not put in place of the first.
            entry.tones[tones.at(i)] += tokens.mid(1);
        }
        zhuyinTable << entry;
    }
    indexWordLists();
}

void frmInput2019::learnPick(const QString &value, const QString &composition)
{
    // Only a word picked from the Chinese candidates while a spelling is typed is worth learning.
    if (inputType == QLatin1String("chinese") && !pressedText.isEmpty())
        pinyinCustom.saveChinese(value, composition);
}

// Maps each head to its position in zhuyinTable, and the first entry wins when a head occurs
// twice. The positions go stale if the table changes, so this must run again after a change.
void frmInput2019::indexWordLists()
{
    zhuyinIndex.clear();
    for (int i = 0; i < zhuyinTable.size(); ++i)
        if (!zhuyinIndex.contains(zhuyinTable.at(i).head))
            zhuyinIndex.insert(zhuyinTable.at(i).head, i);
}

// Normally the filter goes on the application and sees the events of all its objects, which is how
// presses on any field are noticed. In control-only mode it watches just the panel, the bar's
// labels and the two candidate containers, and focus is not tracked.
void frmInput2019::initData()
{
    if (!onlyControl) {
        connect(qApp, &QApplication::focusChanged, this, &frmInput2019::focusChanged);
        qApp->installEventFilter(this);
    } else {
        QList<QObject *> watched{this, m_labType, m_labType2, m_labMore, m_widgetCn, m_widgetMore};
        for (const QList<QLabel *> *labels : {&labCh, &labCn, &labMore})
            for (QLabel *lab : *labels)
                watched << lab;
        for (QObject *object : watched)
            object->installEventFilter(this);
    }
    // The word lists are opened here and not in setDbPath(), so the folder must be set before the
    // start-up timer fires.
    pinyinGoogle.open(dbPath);
    pinyinCustom.setFolder(dbPath);
    pinyinCustom.readChinese();
}

// ---- configuration ----

void frmInput2019::setFontInfo(QString fontName, int btnFontSize, int labFontSize)
{
    QFont btnFont(fontName);
    btnFont.setPixelSize(btnFontSize);
    QFont labFont(fontName);
    labFont.setPixelSize(labFontSize);

    // The CJK font draws the tone marks ˊ and ˋ as empty glyphs: the tone keys take theirs from a font that draws
    // them (the font given stays behind it).
    QFont toneFont = btnFont;
    toneFont.setFamilies({QLatin1String(ToneMarkFamily), fontName});

    // The size test is needed because contains() is true for an empty text, which would otherwise
    // give keys without text the tone font.
    for (QPushButton *key : findChildren<QPushButton *>())
        key->setFont(key->text().size() == 1 && ToneMarks.contains(key->text()) ? toneFont : btnFont);
    m_labType->setFont(btnFont);
    m_labType2->setFont(btnFont);

    m_labPinYin->setFont(labFont);
    for (const QList<QLabel *> *labels : {&labCh, &labCn, &labMore})
        for (QLabel *lab : *labels)
            lab->setFont(labFont);
}

// Remembers the full size: setWidgetVisible() derives the smaller number page from it and returns
// to it for the other pages.
void frmInput2019::setFixedSize2(int fixedWidth, int fixedHeight)
{
    this->fixedWidth = fixedWidth;
    this->fixedHeight = fixedHeight;
    applyFixedSize(fixedWidth, fixedHeight);
}

void frmInput2019::applyFixedSize(int width, int height)
{
    setFixedSize(width, height);
    // setFixedSize() returns early when the limits are already these; a window shown once may meanwhile have taken
    // its old size back from the window system's late answer, so the size is asked for again.
    if (size() != QSize(width, height))
        resize(width, height);
}

// Stores the values only; initIconSize() reads them at the first show, so call this before that.
void frmInput2019::setIconSize(int iconWidth, int iconHeight)
{
    this->iconWidth = iconWidth;
    this->iconHeight = iconHeight;
}

void frmInput2019::setSpacing(int spacing)
{
    for (QWidget *row : {m_widgetLetter1, m_widgetLetter2, m_widgetLetter3, m_widgetChar1, m_widgetChar2,
                         m_widgetChar3})
        row->layout()->setSpacing(spacing);
    inputNumber->setSpacing(spacing);
}

void frmInput2019::setTopHeight(int topHeight) { m_widgetTop->setFixedHeight(topHeight); }

// The keys of the number page are not in btns, so that page is told on its own.
void frmInput2019::setAutoRepeat(bool autoRepeat)
{
    if (this->autoRepeat == autoRepeat)
        return;
    this->autoRepeat = autoRepeat;
    inputNumber->setAutoRepeat(autoRepeat);
    for (QPushButton *key : btns)
        key->setAutoRepeat(autoRepeat);
}

// initData() reads this once to choose the filter and the focus tracking, so it has to be set
// before the start-up timer fires.
void frmInput2019::setOnlyControl(bool onlyControl) { this->onlyControl = onlyControl; }

void frmInput2019::setOnlyTouch(bool onlyTouch)
{
    this->onlyTouch = onlyTouch;
    // The hover rules are part of the style sheet, so the current scheme is built again for the
    // new setting.
    setStyleName(styleName);
}

void frmInput2019::setHideLabelNoText(bool hideLabelNoText)
{
    const bool changed = this->hideLabelNoText != hideLabelNoText;
    this->hideLabelNoText = hideLabelNoText;
    // With a hardware keyboard the strip is out of use, so the new value is just kept.
    if (!changed || useHardKeyBoard)
        return;
    for (const QList<QLabel *> *labels : {&labCn, &labMore}) {
        // setMaxCount() may raise maxCountCn above the number of labels made in initLab(); the
        // smaller of the two keeps the index in range.
        const int count = std::min<int>(maxCountCn, int(labels->size()));
        for (int i = 0; i < count; ++i)
            labels->at(i)->setVisible(!hideLabelNoText);
    }
}

// Swaps the short row of labels for the scrolling strip and its arrow, or back. The candidates
// shown belong to the other layout, so they are cleared.
void frmInput2019::setUseHardKeyBoard(bool useHardKeyBoard)
{
    this->useHardKeyBoard = useHardKeyBoard;
    m_widgetCh->setVisible(useHardKeyBoard);
    m_scrollAreaCn->setVisible(!useHardKeyBoard);
    m_labMore->setVisible(!useHardKeyBoard);
    pinyinHelper.clearChinese();
}

void frmInput2019::setColumnCount(int columnCount) { this->columnCount = columnCount; }

void frmInput2019::setMaxCount(int maxCountCn) { this->maxCountCn = maxCountCn; }

// showPanel() compares this with the current input type to decide whether to leave that type when
// the panel opens.
void frmInput2019::setNumberType(QString numberType) { this->numberType = numberType; }

void frmInput2019::setDbPath(QString dbPath) { this->dbPath = dbPath; }

// "bottom" is treated apart: setWidgetVisible() then leaves the size alone and filterPanel() does
// not let the panel be dragged. Other values take effect through movePosition().
void frmInput2019::setPosition(QString position) { this->position = position; }

// ---- colours and pictures ----

void frmInput2019::setStyleName(QString styleName)
{
    // Applies one of the named schemes. A name not in the table leaves the style sheet as it was,
    // but the icons are still loaded again, in white.
    this->styleName = styleName;
    iconColor = QStringLiteral("white");

    struct Scheme
    {
        const char *name;
        // In the order of setColor()'s parameters.
        const char *colors[7];
    };
    static const Scheme schemes[] = {
        {"black", {"#191919", "#F3F3F3", "#313131", "#24B1DF", "#F3F3F3", "#F95717", "#F3F3F3"}},
        {"blue", {"#377FC9", "#F3F3F3", "#4189D3", "#386487", "#F3F3F3", "#386487", "#F3F3F3"}},
        {"gray", {"#989898", "#FFFFFF", "#A2A2A2", "#333333", "#F3F3F3", "#2E2E2E", "#F3F3F3"}},
        {"brown", {"#667481", "#F3F3F3", "#566373", "#4189D3", "#F3F3F3", "#4189D3", "#F3F3F3"}},
        {"silvery", {"#868690", "#000002", "#C3C2C7", "#F0F0F0", "#000002", "#F0F0F0", "#000002"}},
    };
    for (const Scheme &s : schemes) {
        if (styleName != QLatin1String(s.name))
            continue;
        const auto c = [&s](int i) { return QString::fromLatin1(s.colors[i]); };
        setColor(c(0), c(1), c(2), c(3), c(4), c(5), c(6));
        // The text of this scheme is nearly black, and the icons follow it.
        if (styleName == QLatin1String("silvery"))
            iconColor = QStringLiteral("black");
        break;
    }

    // Loaded after the loop, because keyImage() builds the file names from iconColor, which the
    // scheme may just have changed.
    setLabMoreImage();
    setUpperImage();
    const QIcon deleteIcon(keyImage(QStringLiteral("delete")));
    const QIcon enterIcon(keyImage(QStringLiteral("enter")));
    const QIcon closeIcon(keyImage(QStringLiteral("close")));
    for (QPushButton *key : {m_btnDelete, m_btnDeleteZhuyin, m_btnDelete2})
        key->setIcon(deleteIcon);
    for (QPushButton *key : {m_btnEnter, m_btnEnterZhuyin, m_btnEnter2})
        key->setIcon(enterIcon);
    for (QPushButton *key : {m_btnClose, m_btnCloseZhuyin, m_btnClose2})
        key->setIcon(closeIcon);
}

void frmInput2019::setColor(QString mainBackgroundColor, QString mainTextColor, QString btnBackgroundColor,
                            QString btnHoveColor, QString btnHoveTextColor, QString labHoveColor,
                            QString labHoveTextColor)
{
    QString qss = QStringLiteral("QScrollArea{border:none;background:rgba(255,255,255,0);}"
                                 "QWidget#widgetCn,QWidget#widgetMore{background:rgba(0,0,0,0);}");
    qss += QStringLiteral("QWidget#widgetTop,QWidget#widgetLetter,QWidget#widgetChar,QWidget#widgetzhuyin"
                          "{background-color:%1;}")
               .arg(mainBackgroundColor);
    qss += QStringLiteral("QWidget#widgetChinese,QWidget#widgetNumber{background-color:%1;}").arg(mainBackgroundColor);
    qss += QStringLiteral("#labType,#labType2,QPushButton{border-width:0px;border-radius:3px;color:%1;}")
               .arg(mainTextColor);
    qss += QStringLiteral("#labType,#labType2,QPushButton{padding:0px;background-color:%1;}").arg(btnBackgroundColor);
    // On a touch screen the hover state can outlast the finger and leave a key highlighted, so
    // touch use gets the pressed rules alone.
    if (onlyTouch) {
        qss += QStringLiteral("QPushButton:pressed{background-color:%1;color:%2;}").arg(btnHoveColor, btnHoveTextColor);
        qss += QStringLiteral("QLabel:pressed{background-color:%1;color:%2;}").arg(labHoveColor, labHoveTextColor);
    } else {
        qss += QStringLiteral("QPushButton:pressed,QPushButton:hover{background-color:%1;color:%2;}")
                   .arg(btnHoveColor, btnHoveTextColor);
        qss += QStringLiteral("QLabel:pressed,QLabel:hover{background-color:%1;color:%2;}")
                   .arg(labHoveColor, labHoveTextColor);
    }
    qss += QStringLiteral("QLabel{padding:0px 5px 0px 5px;border-width:0px;border-radius:3px;color:%1;"
                          "background:none;}")
               .arg(mainTextColor);
    // This rule weighs as much as the hover rule above and wins by coming later, so the labels
    // disabled in initLab() show no highlight. Keep it last.
    qss += QStringLiteral("QLabel:disabled{background:none;}");
    setStyleSheet(qss);

    m_labType->setText(tr("英"));
    m_labType2->setText(tr("返回"));
    // Handles pending events at once, so other handlers can run before this method returns.
    QCoreApplication::processEvents();
}

// For example "delete" with white icons gives ":/image/btn_delete_white.png".
QString frmInput2019::keyImage(const QString &word) const
{
    return QStringLiteral(":/image/btn_%1_%2.png").arg(word, iconColor);
}

void frmInput2019::setLabMoreImage()
{
    // isVisible() is also false while the whole panel is hidden, so the arrow then points down.
    const QString word = m_widgetMore->isVisible() ? QStringLiteral("up") : QStringLiteral("down");
    m_labMore->setPixmap(QPixmap(keyImage(word)));
}

void frmInput2019::setUpperImage()
{
    m_btnUpper->setIcon(QIcon(keyImage(isUpper ? QStringLiteral("upper") : QStringLiteral("lower"))));
}

void frmInput2019::showEvent(QShowEvent *event)
{
    // Icon sizes are applied once; start-up's single show and hide does it before any user sees the panel.
    if (!iconsSized) {
        iconsSized = true;
        initIconSize();
    }
    update();
    QWidget::showEvent(event);
}

// With the default 20 by 20, the delete icons become 30 by 20, enter and shift 23 by 20, and close
// 25 by 23.
void frmInput2019::initIconSize()
{
    m_btnUpper->setIconSize(QSize(iconWidth + 3, iconHeight));
    for (QPushButton *key : {m_btnDelete, m_btnDeleteZhuyin, m_btnDelete2})
        key->setIconSize(QSize(iconWidth + 10, iconHeight));
    for (QPushButton *key : {m_btnEnter, m_btnEnterZhuyin, m_btnEnter2})
        key->setIconSize(QSize(iconWidth + 3, iconHeight));
    for (QPushButton *key : {m_btnClose, m_btnCloseZhuyin, m_btnClose2})
        key->setIconSize(QSize(iconWidth + 5, iconHeight + 3));
}

// ---- pages ----

void frmInput2019::setInputType(QString inputType)
{
    // The spelling and its candidates belong to the type being left, so they go before the page
    // changes. A type that matches no branch below, such as the empty one from chineseType(), is
    // stored but leaves the page as it is.
    clearScroll();
    pinyinHelper.clearChinese();
    m_labPinYin->clear();
    mousePressed = false;
    this->inputType = inputType;

    if (inputType == QLatin1String("number")) {
        setWidgetVisible(4);
    } else if (inputType == QLatin1String("char")) {
        setWidgetVisible(2);
    } else if (inputType == QLatin1String("english")) {
        setWidgetVisible(1);
        m_labType->setText(tr("中"));
    } else if (inputType == QLatin1String("chinese")) {
        setWidgetVisible(1);
        m_labType->setText(tr("英"));
        // The chinese type works in simplified and the zhuyin type in traditional characters. The
        // other types leave the flag as the last Chinese type set it.
        isTraditional = false;
    } else if (inputType == QLatin1String("zhuyin")) {
        setWidgetVisible(5);
        isTraditional = true;
    }

    m_btnSpace->setText(tr("空格"));
    m_btnSpace2->setText(tr("空格"));
    setLabMoreImage();
}

// Pages: 1 letters, 2 symbols, 3 the candidate grid, 4 numbers, 5 zhuyin. Exactly one is shown,
// with the top bar above each but the number page. The choice is kept in currentPage, which
// showPanel() restores.
void frmInput2019::setWidgetVisible(int indexVisible)
{
    currentPage = indexVisible;
    if (indexVisible == 3 && m_widgetChinese->isHidden()) {
        // Showing it once lays the grid out before the labels get their height.
        m_widgetChinese->setVisible(true);
        m_widgetChinese->setVisible(false);
        // The label font is set in pixels, so its point size reads -1: the labels are 44 pixels high.
        const int height = m_labPinYin->font().pointSize() + 45;
        for (QLabel *lab : labMore)
            lab->setFixedHeight(height);
    }

    m_widgetLetter->setVisible(indexVisible == 1);
    m_widgetChar->setVisible(indexVisible == 2);
    m_widgetChinese->setVisible(indexVisible == 3);
    inputNumber->setVisible(indexVisible == 4);
    m_widgetzhuyin->setVisible(indexVisible == 5);
    m_widgetTop->setVisible(indexVisible != 4);

    if (position == QLatin1String("bottom"))
        return;
    // The default 650 by 280 shrinks to 295 by 233 for the number page.
    if (indexVisible == 4)
        applyFixedSize(int(fixedWidth / 2.2), int(fixedHeight / 1.2));
    else
        applyFixedSize(fixedWidth, fixedHeight);
}

// Changes the texts on the keys themselves, and both btnClicked() and hardKey() work from those
// texts. The picture follows the member isUpper, not the argument, so a caller sets the member
// first.
void frmInput2019::setUpper(bool isUpper)
{
    for (QPushButton *key : m_widgetLetter->findChildren<QPushButton *>())
        key->setText(isUpper ? key->text().toUpper() : key->text().toLower());
    setUpperImage();
}

void frmInput2019::reTranslateUI()
{
    m_labType->setText(tr("英"));
    m_labType2->setText(tr("返回"));
    retranslateForm();
}

void frmInput2019::clearScroll()
{
    m_scrollAreaCn->horizontalScrollBar()->setValue(0);
    m_scrollAreaMore->verticalScrollBar()->setValue(0);
}

// ---- focus, showing and hiding ----

bool frmInput2019::needInput()
{
    // Answers for currentWidget, so the caller must have set that first.
    QWidget *widget = currentWidget;
    if (!widget)
        return false;
    // A combo box that is not editable is skipped with continue, not refused, so a later class
    // name may still match it.
    bool matched = false;
    for (const QString &name : std::as_const(classNames)) {
        if (!widget->inherits(name.toLatin1().constData()))
            continue;
        // A combo box that only offers a choice has nothing to type into.
        if (name == QLatin1String("QComboBox") && !widget->property("editable").toBool())
            continue;
        matched = true;
        break;
    }
    if (!matched)
        return false;
    // A property the widget does not have reads as false, so fields without these markers pass.
    if (widget->property("noinput").toBool() || widget->property("readOnly").toBool())
        return false;
    return widget->property("enabled").toBool();
}

// Follows the focus but never opens the panel. No focus, or a widget that takes no input, hides
// it; a widget marked noinput or readOnly hides it a moment later; a widget inside the panel or a
// real field leaves it as it is.
void frmInput2019::focusChanged(QWidget *oldWidget, QWidget *nowWidget)
{
    if (!nowWidget && oldWidget && oldWidget->isVisible() && QApplication::activeWindow() == this) {
        // A platform that activates every window it shows (the offscreen one does, whatever the window's flags)
        // has taken the focus from the field for the panel. The field's window gets it back and the panel stays.
        // A field that lost the focus because it was hidden (its dialog closed) is left: the panel goes.
        setCurrentWidget(oldWidget);
        oldWidget->activateWindow();
        return;
    }
    setCurrentWidget(nowWidget);
    if (!nowWidget) {
        hidePanel(true);
        return;
    }
    if (isAncestorOf(nowWidget))
        return;
    if (nowWidget->property("noinput").toBool() || nowWidget->property("readOnly").toBool()) {
        // Made on first use and restarted afterwards. The hiding then happens from the event loop
        // and not in the middle of the focus change.
        if (!hideTimer) {
            hideTimer = new ClockTimer(this);
            hideTimer->setSingleShot(true);
            connect(hideTimer, &ClockTimer::timeout, this, [this] { hidePanel(); });
        }
        hideTimer->start(1);
        return;
    }
    // Focus alone never shows the panel; a press does.
    if (needInput())
        return;
    hidePanel(true);
}

// Does nothing while the panel is disabled or no field is current. Otherwise it restores the last
// page, or moves from the number type to the Chinese type of the system language.
void frmInput2019::showPanel()
{
    if (!isEnabled() || !currentWidget)
        return;
    setWidgetVisible(currentPage);
    m_labMore->setPixmap(QPixmap(keyImage(QStringLiteral("down"))));
    if (inputType == numberType) {
        hide();
        // 0 and 3 are the languages for which chineseType() names a type; with others the number
        // page stays.
        const int language = SystemConfig::GetInstance()->getSystemLanguage();
        if (language == 0 || language == 3)
            setInputType(chineseType());
    }
    // Placed after the page is settled, because changing the page can change the panel's size.
    pinyinHelper.movePosition();
    show();
}

// Keeps a single connection to the current field's end. The old one is cut first, or a field left
// long ago would hide the panel when it is destroyed.
void frmInput2019::setCurrentWidget(QWidget *widget)
{
    if (currentWidget == widget)
        return;
    disconnect(currentWidgetEnd);
    currentWidget = widget;
    if (widget)
        currentWidgetEnd = connect(widget, &QObject::destroyed, this, [this] { hidePanel(true); });
}

// Tells whether the widget is the field or contains it. isAncestorOf() does not look across
// windows, so hiding the main window does not count for a field in a separate dialog. The widget
// must not be null.
bool frmInput2019::holdsCurrentWidget(QObject *widget) const
{
    if (!currentWidget || !widget->isWidgetType())
        return false;
    return widget == currentWidget || static_cast<QWidget *>(widget)->isAncestorOf(currentWidget);
}

void frmInput2019::hidePanel(bool clear)
{
    // Done before the visibility test, so the field is forgotten even when the panel is already
    // hidden.
    if (clear)
        setCurrentWidget(nullptr);
    if (!isVisible())
        return;
    // An open grid is folded by a press on the arrow. That has to come before the candidates are
    // cleared, because the filter acts on the arrow only while getCount() is above 0.
    if (m_widgetMore->isVisible())
        sendEvent(1);
    pinyinHelper.clearChinese();
    m_labPinYin->clear();
    hide();
}

// Returns an empty string for languages without a Chinese type here; callers pass the result on to
// setInputType().
QString frmInput2019::chineseType() const
{
    switch (SystemConfig::GetInstance()->getSystemLanguage()) {
    case 0:
        return QStringLiteral("zhuyin");
    case 3:
        return QStringLiteral("chinese");
    default:
        return QString();
    }
}

// Upper case suspends the chinese type, whose keys then type directly, but has no effect on
// zhuyin.
bool frmInput2019::isChineseMode() const
{
    return (inputType == QLatin1String("chinese") && !isUpper) || inputType == QLatin1String("zhuyin");
}

bool frmInput2019::isMasked() const
{
    // A hidden text (the access code, a Wi-Fi password) is typed as it is: never shown as a composition, never
    // learned as a word.
    const auto *edit = qobject_cast<const QLineEdit *>(currentWidget.data());
    // Every echo mode but Normal counts as masked, NoEcho included. A field that is not a
    // QLineEdit is never masked.
    return edit && edit->echoMode() != QLineEdit::Normal;
}

// ---- the event filter ----

bool frmInput2019::eventFilter(QObject *watched, QEvent *event)
{
    // The branches run from particular to general: the type labels and the arrow are QLabels too
    // and must be caught before the branch for candidate labels. Returning true ends the event
    // here, false lets it go on to its object.
    const QEvent::Type type = event->type();
    if (watched == this) {
        if (filterPanel(event))
            return true;
    } else if (watched == m_labMore) {
        if (type == QEvent::MouseButtonPress && isChineseMode() && pinyinHelper.getCount() > 0) {
            // Kept for clearValue(), which returns to this page once a candidate from the grid has
            // been inserted.
            returnPage = inputType == QLatin1String("chinese") ? 1 : 5;
            setWidgetVisible(m_widgetChinese->isVisible() ? returnPage : 3);
            setLabMoreImage();
            return true;
        }
    } else if (watched == m_labType) {
        if (type == QEvent::MouseButtonPress)
            setInputType(inputType != QLatin1String("english") ? QStringLiteral("english") : chineseType());
    } else if (watched == m_labType2) {
        if (type == QEvent::MouseButtonPress)
            setInputType(returnPage == 2 ? QStringLiteral("english") : chineseType());
    } else if (watched == m_widgetCn) {
        if (filterSwipe(swipeCn, event, Qt::Horizontal))
            return true;
    } else if (watched == m_widgetMore) {
        if (filterSwipe(swipeMore, event, Qt::Vertical))
            return true;
    } else if (auto *label = qobject_cast<QLabel *>(watched)) {
        if (useHardKeyBoard) {
            if (type == QEvent::MouseButtonPress) {
                const QString text = label->text();
                if (!text.isEmpty())
                    commitCandidate(text);
                return true;
            }
        } else {
            filterCandidate(label, event);
        }
    } else {
        switch (type) {
        case QEvent::MouseButtonPress:
            // A press picks the field only while the panel is hidden; while it shows,
            // focusChanged() tracks the field.
            if (!isVisible()) {
                // Windows and other objects that are no widgets are seen too; they take no input.
                setCurrentWidget(watched->isWidgetType() ? static_cast<QWidget *>(watched) : nullptr);
                if (needInput())
                    showPanel();
            }
            break;
        case QEvent::KeyPress:
            // A key reaches the window first and then its focused widget: it is handled once, at the widget. The
            // panel's own synthetic keys are no keyboard's.
            if (useHardKeyBoard && !delivering && watched->isWidgetType() &&
                hardKey(static_cast<QKeyEvent *>(event)))
                return true;
            break;
        case QEvent::RequestSoftwareInputPanel:
            showPanel();
            break;
        case QEvent::CloseSoftwareInputPanel:
            hidePanel(true);
            break;
        case QEvent::Hide:
            // The field, or a dialog or screen that holds it, goes out of sight however that happens (closed by a
            // key or by the program, with the focus still in the field): the panel does not stay over what is
            // left. Hiding a widget hides its children first, each with its own event.
            if (isVisible() && holdsCurrentWidget(watched))
                hidePanel(true);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool frmInput2019::filterPanel(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        mousePressed = true;
        // The distance from the panel's corner to the finger stays fixed during a drag. With the
        // panel at (100, 200) and a press at (130, 210) it is (30, 10), so a move to (150, 240)
        // puts the panel at (120, 230).
        dragOffset = mouse->globalPosition().toPoint() - pos();
        return true;
    }
    case QEvent::MouseButtonRelease:
        mousePressed = false;
        return true;
    case QEvent::MouseMove:
        if (mousePressed && position != QLatin1String("bottom")) {
            move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - dragOffset);
            update();
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Scrolls one candidate area by finger, sideways for the strip and up or down for the grid. It
// needs candidates and a text in pressedText, which filterCandidate() sets when a label is
// pressed.
bool frmInput2019::filterSwipe(Swipe &swipe, QEvent *event, Qt::Orientation axis)
{
    if (pinyinHelper.getCount() == 0 || pressedText.isEmpty())
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;

    const bool across = axis == Qt::Horizontal;
    QScrollBar *bar = across ? m_scrollAreaCn->horizontalScrollBar() : m_scrollAreaMore->verticalScrollBar();
    QPropertyAnimation *animation = across ? animationCn : animationMore;
    const int fling = across ? 350 : 150;
    // The cast holds because the test above lets just the three mouse events through.
    const QPoint point = static_cast<QMouseEvent *>(event)->position().toPoint();
    const auto coordinate = [across](const QPoint &p) { return across ? p.x() : p.y(); };

    if (type == QEvent::MouseButtonPress) {
        swipe.lastPos = point;
        // Stops a fling still running, which would go on setting the bar against the finger.
        animation->stop();
        swipe.lastTime = Clock::instance()->monotonicMs();
        // The press is not consumed, so it can go on to the panel: filterPanel() sets mousePressed
        // there, which the move branch below requires.
        return false;
    }
    if (type == QEvent::MouseButtonRelease) {
        // A release within 600 ms of the press, at another point, is a fling. With the strip at
        // 100, a finger that moved left animates it to 450; one that moved right aims at -250, and
        // the bar stops at its minimum.
        if (point != swipe.lastPos && Clock::instance()->monotonicMs() - swipe.lastTime < 600) {
            const int from = bar->value();
            // A finger that moved left (or up) shows what lies further on.
            const int to = coordinate(point) < coordinate(swipe.lastPos) ? from + fling : from - fling;
            animation->setStartValue(from);
            animation->setEndValue(to);
            animation->start();
        }
        return false;
    }
    if (!mousePressed || pinyinHelper.getCount() <= 0)
        return false;
    // Measured from the press, not from the last move. A press at 200 with the finger at 196 does
    // nothing; at 195 each further move event scrolls 5 onward.
    const int d = coordinate(point) - coordinate(swipe.lastPos);
    if (d > 4 || d < -4)
        bar->setValue(d < 0 ? bar->value() + 5 : bar->value() - 5);
    // Consumed, since filterPanel() would otherwise take the same move as a drag of the whole
    // panel.
    return true;
}

// Turns a press and release on a strip or grid label into a pick. The press notes the scroll value
// and the text, and the release compares. It consumes nothing, so the container below can still
// follow the swipe.
void frmInput2019::filterCandidate(QLabel *label, QEvent *event)
{
    if (!isChineseMode())
        return;
    QScrollBar *bar = nullptr;
    Swipe *swipe = nullptr;
    if (label->property("labCn").toBool()) {
        bar = m_scrollAreaCn->horizontalScrollBar();
        swipe = &swipeCn;
    } else if (label->property("labMore").toBool()) {
        bar = m_scrollAreaMore->verticalScrollBar();
        swipe = &swipeMore;
    } else {
        return;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        swipe->lastPosition = bar->value();
        pressedText = label->text();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // A press that scrolled the area was a swipe, not a choice.
        if (bar->value() == swipe->lastPosition && !pressedText.isEmpty()) {
            insertValue(label->text());
            pinyinHelper.clearChinese();
        }
    }
}

// Picks without a press and release pair. pressedText is set first because learnPick() ignores a
// pick without it, and the composition is cleared here because insertValue() leaves it when there
// is no field.
void frmInput2019::commitCandidate(const QString &text)
{
    pressedText = text;
    insertValue(text);
    pinyinHelper.clearChinese();
    m_labPinYin->clear();
}

// Maps a hardware key to the panel and returns true when the field must not get it. Many branches
// click the matching on-screen key, so that both keyboards share one path; click() works on a key
// of a hidden page too.
bool frmInput2019::hardKey(QKeyEvent *event)
{
    const QString composition = m_labPinYin->text();
    switch (event->key()) {
    case Qt::Key_Space:
        m_btnSpace->click();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (composition.isEmpty()) {
            hidePanel(true);
        } else {
            insertValue(composition);
            pinyinHelper.clearChinese();
            m_labPinYin->clear();
        }
        // Not consumed: the Enter still goes on to the field after the spelling is inserted or the
        // panel hidden.
        return false;
    case Qt::Key_Shift:
        sendEvent(0);
        return true;
    // The key in view is clicked: one opens the symbol page, the other steps through its sets.
    case Qt::Key_Alt:
        (m_btnChar->isVisible() ? m_btnChar : m_btnChar2)->click();
        return true;
    case Qt::Key_Escape:
        m_btnClose->click();
        return true;
    case Qt::Key_CapsLock:
        m_btnUpper->click();
        return true;
    case Qt::Key_Backspace:
        // With a spelling in progress Backspace shortens it; otherwise the key is left to the
        // field.
        if (inputType == QLatin1String("chinese") && !composition.isEmpty()) {
            shortenComposition();
            return true;
        }
        return false;
    default:
        break;
    }

    const QString text = event->text();
    if (text == QLatin1String("+") || text == QLatin1String("=")) {
        // Without a spelling these are ordinary characters and go to the field.
        if (composition.isEmpty())
            return false;
        pinyinHelper.showNext();
        return true;
    }
    if (text == QLatin1String("-") || text == QLatin1String("_")) {
        if (composition.isEmpty())
            return false;
        pinyinHelper.showPrevious();
        return true;
    }
    // In the other types, or with the panel hidden, the character is left to the field.
    if (!isVisible() || inputType != QLatin1String("chinese") || text.size() != 1)
        return false;

    bool handled = false;
    for (QPushButton *key : m_widgetLetter->findChildren<QPushButton *>()) {
        // Compared with case: after setUpper() the keys bear capitals, and just capitals match
        // them.
        if (!key->text().isEmpty() && key->text() == text) {
            key->click();
            handled = true;
            break;
        }
    }
    bool isNumber = false;
    const int n = text.toInt(&isNumber);
    // The digit counts from 1 and the list from 0, so "3" picks labCh.at(2). A digit beyond the
    // labels, or one whose label is empty, is not handled here.
    if (isNumber && n >= 1 && n <= std::min<int>(chCount, int(labCh.size()))) {
        const QString candidate = labCh.at(n - 1)->text();
        if (!candidate.isEmpty()) {
            commitCandidate(candidate);
            handled = true;
        }
    }
    return handled;
}

// ---- keys ----

void frmInput2019::shortenComposition()
{
    // The shorter spelling is searched afresh. After the last letter is removed, the empty
    // spelling is searched too, so that no old candidates remain.
    QString composition = m_labPinYin->text();
    composition.chop(1);
    m_labPinYin->setText(composition);
    pinyinHelper.selectChinese(composition, QStringList());
}

// Acts on the object name of the clicked key. startsWith() lets keys on several pages share a
// branch, while btnChar and btnChar2 need the exact comparison because one name begins with the
// other.
void frmInput2019::btnClicked()
{
    auto *key = qobject_cast<QPushButton *>(sender());
    if (!key)
        return;
    clearScroll();
    const QString name = key->objectName();
    QString text = key->text();
    const QString composition = m_labPinYin->text();
    const bool chinese = inputType == QLatin1String("chinese");

    if (name == QLatin1String("btnUpper")) {
        isUpper = !isUpper;
        setUpper(isUpper);
        // Letters are typed directly in upper case, so a spelling begun in lower case is dropped.
        pinyinHelper.clearChinese();
        m_labPinYin->clear();
    } else if (name == QLatin1String("btnChar")) {
        returnPage = chinese ? 1 : 2;
        setInputType(QStringLiteral("char"));
        pinyinChar.setCharType(0, m_btnChar2);
    } else if (name == QLatin1String("btnChar2")) {
        // Cycles 0, 1, 2 and back to 0; an unexpected value also leads to 0.
        const quint8 next = charType == 0 ? 1 : charType == 1 ? 2 : 0;
        charType = next;
        pinyinChar.setCharType(next, m_btnChar2);
    } else if (name == QLatin1String("btnZy")) {
        setInputType(QStringLiteral("zhuyin"));
    } else if (name.startsWith(QLatin1String("btnDelete"))) {
        if (chinese && !composition.isEmpty())
            shortenComposition();
        else
            deleteValue();
    } else if (name.startsWith(QLatin1String("btnSpace"))) {
        spaceKey(chinese ? composition : QString());
    } else if (name.startsWith(QLatin1String("btnEnter"))) {
        enterKey(chinese ? composition : QString());
    } else if (name.startsWith(QLatin1String("btnClose"))) {
        // Losing the focus normally makes focusChanged() hide the panel and forget the field; the
        // call below covers the cases without a field or without focus tracking.
        if (currentWidget)
            currentWidget->clearFocus();
        hidePanel(false);
    } else {
        // A button text needs "&&" to show one ampersand, since a single one marks a shortcut
        // letter.
        if (text == QLatin1String("&&"))
            text = QStringLiteral("&");
        // Types directly outside the chinese type, into a masked field, and for capitals from the
        // on-screen keys. Otherwise a letter extends the spelling: "ni" and "h" search "nih" as a
        // whole.
        if (!chinese || (isUpper && !useHardKeyBoard) || isMasked()) {
            insertValue(text);
        } else if (key->property("btnLetter").toBool()) {
            const QString longer = composition + text;
            m_labPinYin->setText(longer);
            pinyinHelper.selectChinese(longer, QStringList());
        }
    }
}

// Inserts a blank without a spelling, else the first candidate, or the spelling itself when there
// is none. The label comes from the row or the strip, whichever is in use, and value(0) yields
// null for an empty list.
void frmInput2019::spaceKey(const QString &composition)
{
    if (composition.isEmpty()) {
        insertValue(QStringLiteral(" "));
        return;
    }
    QLabel *first = useHardKeyBoard ? labCh.value(0) : labCn.value(0);
    const QString candidate = first ? first->text() : QString();
    insertValue(candidate.isEmpty() ? composition : candidate);
    pinyinHelper.clearChinese();
}

// Inserts a pending spelling as it was typed and then sends the Enter as well. In control-only
// mode the Enter travels as a newline through receiveValue().
void frmInput2019::enterKey(const QString &composition)
{
    if (!composition.isEmpty()) {
        insertValue(composition);
        pinyinHelper.clearChinese();
    }
    if (!currentWidget || onlyControl) {
        insertValue(QStringLiteral("\n"));
        return;
    }
    // Decided before the Enter goes out: it may close the field's dialog and take the field with it.
    const QVariant enterHide = currentWidget->property("enterhide");
    // The field's own "enterhide" property decides if it is set. By default the panel closes after
    // Enter in a one-line field and stays for the multi-line editors, where Enter begins a new
    // line.
    const bool hide = enterHide.isValid() ? enterHide.toBool()
                                          : !(currentWidget->inherits("QTextEdit") ||
                                              currentWidget->inherits("QPlainTextEdit") ||
                                              currentWidget->inherits("QTextBrowser"));
    sendEvent(3);
    if (hide)
        hidePanel(false);
}

// The counterpart of btnClicked() for the zhuyin page. The composition counts just in the zhuyin
// type, so delete, space and enter act on the field in any other.
void frmInput2019::zyBtnClicked()
{
    auto *key = qobject_cast<QPushButton *>(sender());
    if (!key)
        return;
    clearScroll();
    const QString name = key->objectName();
    const bool zhuyin = inputType == QLatin1String("zhuyin");
    const QString composition = zhuyin ? m_labPinYin->text() : QString();

    if (name == QLatin1String("btnChar_2")) {
        returnPage = zhuyin ? 5 : 2;
        setInputType(QStringLiteral("char"));
        pinyinChar.setCharType(0, m_btnChar2);
    } else if (name == QLatin1String("btnYinType")) {
        setInputType(QStringLiteral("english"));
    } else if (name.startsWith(QLatin1String("btnDelete_2"))) {
        if (composition.isEmpty()) {
            deleteValue();
        } else {
            // Also when nothing remains: the search of the empty spelling clears the candidates.
            searchZhuyin(composition.chopped(1));
        }
    } else if (name.startsWith(QLatin1String("btnSpace_2"))) {
        spaceKey(composition);
    } else if (name.startsWith(QLatin1String("btnEnter_2"))) {
        enterKey(composition);
    } else if (name.startsWith(QLatin1String("btnClose_2"))) {
        // Unlike the close key in btnClicked(), this leaves the field focused and current.
        hidePanel(false);
    } else if (key->property("btnZhuyin").toBool()) {
        // In a masked field the symbol itself is inserted, without a composition or a search.
        if (isMasked())
            insertValue(key->text());
        else
            searchZhuyin(m_labPinYin->text() + key->text());
    }
}

void frmInput2019::searchZhuyin(const QString &zhuyin)
{
    m_labPinYin->setText(zhuyin);
    QStringList zhuyins;
    const QString pinyin = zhuyinToPinyin(zhuyin, zhuyins);
    pinyinHelper.selectChinese(pinyin, zhuyins);
}

// True just after a single initial. It is false at the start, after a tone mark and after a pair
// such as ㄋㄩ, so the next medial then takes its spelling for standing alone.
bool frmInput2019::consonantIsprev(QString &prevStr)
{
    return prevStr.size() == 1 && Initials.contains(prevStr.at(0));
}

// Returns the syllables joined and appends a syllable and its mark to the list for each, so the
// caller passes an empty list. ㄓㄨㄥˋ gives "zh" and, after that initial, "ong": the result is
// "zhong" with the pair "zhong", "ˋ". ㄨㄥ on its own gives "weng".
QString frmInput2019::zhuyinToPinyin(QString zhuyin, QStringList &zhuyins)
{
    QString pinyin;
    QString syllable;
    QString previous;
    for (qsizetype i = 0; i < zhuyin.size();) {
        QString unit = zhuyin.mid(i, 1);
        // Pairs are tried before single symbols. Read one by one, 一ㄡ would give "yiou" and not
        // "you".
        if (i + 1 < zhuyin.size()) {
            const QStringView pair = QStringView(zhuyin).mid(i, 2);
            const Medial *m = findMedial(pair);
            if (m && pair.size() == 2)
                unit = pair.toString();
        }
        i += unit.size();

        const qsizetype initial = unit.size() == 1 ? Initials.indexOf(unit.at(0)) : -1;
        const qsizetype final = unit.size() == 1 ? Finals.indexOf(unit.at(0)) : -1;
        const qsizetype tone = unit.size() == 1 ? ToneMarks.indexOf(unit.at(0)) : -1;
        if (initial >= 0) {
            syllable += QLatin1String(InitialSpellings[initial]);
        } else if (final >= 0) {
            syllable += QLatin1String(FinalSpellings[final]);
        } else if (const Medial *m = findMedial(unit)) {
            syllable += QLatin1String(consonantIsprev(previous) ? m->afterInitial : m->alone);
        } else if (tone >= 0) {
            // A syllable ends only at a tone mark; a mark before any syllable is dropped.
            if (!syllable.isEmpty()) {
                pinyin += syllable;
                zhuyins << syllable << unit;
                syllable.clear();
            }
        }
        previous = unit;
    }
    // A last syllable without a mark is listed with the light tone, so ㄇㄚ yields "ma" and "˙" and
    // can be searched while it is still being typed.
    if (!syllable.isEmpty()) {
        pinyin += syllable;
        zhuyins << syllable << ToneMarks.left(1);
    }
    return pinyin;
}

// ---- delivery ----

void frmInput2019::insertValue(QString value)
{
    mousePressed = false;
    // Keeps the part after the last blank, so "1 ab" becomes "ab"; without a blank the index is -1
    // and the whole value stays. The single blank of the space key is exempt, or it would become
    // empty.
    if (value != QLatin1String(" "))
        value = value.mid(value.lastIndexOf(QLatin1Char(' ')) + 1);
    // Read before clearValue() empties the label, since learning needs the spelling along with the
    // word.
    const QString composition = m_labPinYin->text();

    if (onlyControl) {
        learnPick(value.trimmed(), composition);
        // Cleared before the signal, so a receiver finds the panel ready for the next input.
        clearValue();
        emit receiveValue(value);
        return;
    }
    if (!currentWidget)
        return;
    if (!isMasked())
        learnPick(value.trimmed(), composition);
    // Applied after the learning, so the word is learned as it was picked and not in capitals.
    if (currentWidget->property("upper").toBool())
        value = value.toUpper();
    if (!value.isEmpty())
        sendEvent(4, value);
    clearValue();
}

// Resets the composition after an insertion. An open grid gives way to the page it was opened
// from, and the arrow is drawn after that because its picture depends on the grid being visible.
void frmInput2019::clearValue()
{
    clearScroll();
    m_labPinYin->clear();
    if (m_widgetChinese->isVisible()) {
        setWidgetVisible(returnPage);
        setLabMoreImage();
    }
}

void frmInput2019::deleteValue()
{
    if (currentWidget)
        sendEvent(2);
}

// Types 0 and 1 press the type label and the arrow and need no field. Types 2, 3 and 4 send
// Backspace, Enter or text to the current field and do nothing without one.
void frmInput2019::sendEvent(quint8 type, QString text)
{
    if (type == 0 || type == 1) {
        // isVisibleTo() asks whether the label would show with the panel, so the choice is right
        // even while the panel is hidden. The press takes effect in eventFilter(), not in the
        // label.
        QLabel *target = type == 1 ? m_labMore : m_labType->isVisibleTo(this) ? m_labType : m_labType2;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), QPointF(0, 0), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        return;
    }
    QWidget *target = currentWidget;
    if (!target || type > 4)
        return;
    // Text goes out with key code 0: the field is to act on the text, which may be several
    // characters long.
    QKeyEvent key = type == 2   ? QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(), false, 1)
                    : type == 3 ? QKeyEvent(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier, QStringLiteral("\n"))
                                : QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, text);
    // sendEvent() returns after the field has handled the key, so the flag covers exactly that
    // time. Without it, the application-wide filter would hand the panel's own key to hardKey().
    delivering = true;
    QCoreApplication::sendEvent(target, &key);
    delivering = false;
}
