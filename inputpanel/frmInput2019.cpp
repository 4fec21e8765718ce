#include "frmInput2019.h"

#include "frmInput2019Form.h"
#include "frmInputNumber.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QEasingCurve>
#include <QMutex>
#include <QMutexLocker>
#include <QScrollBar>
#include <QSpacerItem>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initInputPanelResources() { Q_INIT_RESOURCE(inputpanel); }

std::atomic<frmInput2019 *> frmInput2019::self{nullptr};

frmInput2019 *frmInput2019::Instance()
{
    if (frmInput2019 *panel = self.load(std::memory_order_acquire))
        return panel;
    static QMutex mutex;
    QMutexLocker locker(&mutex);
    if (!self.load(std::memory_order_relaxed))
        self.store(new frmInput2019, std::memory_order_release);
    return self.load(std::memory_order_relaxed);
}

void frmInput2019::resetInstanceForTests()
{
    frmInput2019 *panel = self.exchange(nullptr);
    if (!panel)
        return;
    qApp->removeEventFilter(panel);
    QObject::disconnect(qApp, nullptr, panel, nullptr);
    delete panel;
}

frmInput2019::frmInput2019(QWidget *parent) : QWidget(parent), ui(new Ui_frmInput2019)
{
    initInputPanelResources();
    ui->setupUi(this);
    initForm();
    initServer();
    // The rest waits for the event loop, so that start-up's configuration comes first.
    initTimer = new ClockTimer(this);
    initTimer->setSingleShot(true);
    connect(initTimer, &ClockTimer::timeout, this, &frmInput2019::initData);
    initTimer->start(100);
}

frmInput2019::~frmInput2019() { delete ui; }

void frmInput2019::initForm()
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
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
    currentWidget = nullptr;
    // On the board this is the application's own folder; on a host the binary's folder is not the app dir.
    dbPath = Paths::appDir();
    classNames = QStringList{QStringLiteral("QLineEdit"),
                             QStringLiteral("QTextEdit"),
                             QStringLiteral("QPlainTextEdit"),
                             QStringLiteral("QAbstractSpinBox"),
                             QStringLiteral("QComboBox"),
                             QStringLiteral("QQuickWidget"),
                             QStringLiteral("QWebView"),
                             QStringLiteral("QtWebEngineCore::RenderWidgetHostViewQtDelegateWidget")};
}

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

void frmInput2019::initBtn()
{
    for (QWidget *page : {ui->widgetLetter, ui->widgetChar}) {
        for (QPushButton *key : page->findChildren<QPushButton *>()) {
            key->setProperty("btnInput", true);
            connect(key, &QPushButton::clicked, this, &frmInput2019::btnClicked);
        }
    }
    for (QPushButton *key : ui->widgetzhuyin->findChildren<QPushButton *>()) {
        key->setProperty("btnZhuyin", true);
        connect(key, &QPushButton::clicked, this, &frmInput2019::zyBtnClicked);
    }
    for (QWidget *row : {ui->widgetLetter1, ui->widgetLetter2})
        for (QPushButton *key : row->findChildren<QPushButton *>())
            key->setProperty("btnLetter", true);
    btns = findChildren<QPushButton *>();
    initBtn(btns);
}

void frmInput2019::initBtn(QList<QPushButton *> btns)
{
    for (QPushButton *key : btns) {
        key->setFocusPolicy(Qt::NoFocus);
        key->setProperty("noinput", true);
        key->setAutoRepeat(autoRepeat);
        key->setAutoRepeatDelay(500);
    }
}

void frmInput2019::initLab()
{
    chCount = 5;
    for (int i = 0; i < chCount; ++i) {
        auto *lab = new QLabel;
        lab->setProperty("labCh", true);
        ui->layoutCh->addWidget(lab);
        labCh << lab;
    }

    maxCountCn = 40;
    for (int i = 0; i < maxCountCn; ++i) {
        auto *lab = new QLabel;
        lab->setProperty("labCn", true);
        lab->setAlignment(Qt::AlignCenter);
        ui->layoutCn->addWidget(lab);
        labCn << lab;
    }

    columnCount = 8;
    int row = 0;
    for (int i = 0; i < maxCountCn; ++i) {
        auto *lab = new QLabel;
        lab->setProperty("labMore", true);
        lab->setAlignment(Qt::AlignCenter);
        ui->layoutMore->addWidget(lab, row, i % columnCount);
        labMore << lab;
        if (i % columnCount == columnCount - 1)
            ++row;
    }
    ui->layoutMore->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), row, 0);

    // Display only; presses on the arrow still reach the panel's event filter.
    for (QLabel *lab : {ui->lab1, ui->lab2, ui->labPinYin, ui->labMore})
        lab->setEnabled(false);
}

void frmInput2019::initAnimation()
{
    animationCn = new QPropertyAnimation(ui->scrollAreaCn->horizontalScrollBar(), "value", this);
    animationCn->setEasingCurve(QEasingCurve::OutCirc);
    animationCn->setDuration(500);
    animationMore = new QPropertyAnimation(ui->scrollAreaMore->verticalScrollBar(), "value", this);
    animationMore->setEasingCurve(QEasingCurve::OutCirc);
    animationMore->setDuration(500);
}

void frmInput2019::initInputNumber()
{
    numberType = QStringLiteral("number");
    inputNumber = new frmInputNumber;
    ui->gridLayout_2->addWidget(inputNumber, 5, 0);
    inputNumber->setInput(this);
    inputNumber->setBtns({ui->btnDelete, ui->btnSpace, ui->btnEnter, ui->btnClose});
    inputNumber->initClicked();
    inputNumber->setVisible(false);
}

void frmInput2019::initClass()
{
    pinyinCustom.setInput(this);
    pinyinChar.setInput(this);
    pinyinChar.setBtns(ui->widgetChar->findChildren<QPushButton *>());
    pinyinHelper.setInput(this);
    pinyinHelper.setLabs(labCh, labCn, labMore);
}

void frmInput2019::initZhuyinConfig() {}

void frmInput2019::initData()
{
    pinyinGoogle.open(dbPath);
    pinyinCustom.readChinese();
}

// ---- configuration ----

void frmInput2019::setFontInfo(QString fontName, int btnFontSize, int labFontSize)
{
    QFont btnFont(fontName);
    btnFont.setPixelSize(btnFontSize);
    QFont labFont(fontName);
    labFont.setPixelSize(labFontSize);

    for (QPushButton *key : findChildren<QPushButton *>())
        key->setFont(btnFont);
    ui->labType->setFont(btnFont);
    ui->labType2->setFont(btnFont);

    ui->labPinYin->setFont(labFont);
    for (const QList<QLabel *> *labels : {&labCh, &labCn, &labMore})
        for (QLabel *lab : *labels)
            lab->setFont(labFont);
}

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

void frmInput2019::setIconSize(int iconWidth, int iconHeight)
{
    this->iconWidth = iconWidth;
    this->iconHeight = iconHeight;
}

void frmInput2019::setSpacing(int spacing)
{
    for (QWidget *row : {ui->widgetLetter1, ui->widgetLetter2, ui->widgetLetter3, ui->widgetChar1, ui->widgetChar2,
                         ui->widgetChar3})
        row->layout()->setSpacing(spacing);
    inputNumber->setSpacing(spacing);
}

void frmInput2019::setTopHeight(int topHeight) { ui->widgetTop->setFixedHeight(topHeight); }

void frmInput2019::setAutoRepeat(bool autoRepeat)
{
    if (this->autoRepeat == autoRepeat)
        return;
    this->autoRepeat = autoRepeat;
    inputNumber->setAutoRepeat(autoRepeat);
    for (QPushButton *key : btns)
        key->setAutoRepeat(autoRepeat);
}

void frmInput2019::setOnlyControl(bool onlyControl) { this->onlyControl = onlyControl; }

void frmInput2019::setOnlyTouch(bool onlyTouch)
{
    this->onlyTouch = onlyTouch;
    setStyleName(styleName);
}

void frmInput2019::setHideLabelNoText(bool hideLabelNoText)
{
    const bool changed = this->hideLabelNoText != hideLabelNoText;
    this->hideLabelNoText = hideLabelNoText;
    if (!changed || useHardKeyBoard)
        return;
    for (const QList<QLabel *> *labels : {&labCn, &labMore}) {
        const int count = std::min<int>(maxCountCn, int(labels->size()));
        for (int i = 0; i < count; ++i)
            labels->at(i)->setVisible(!hideLabelNoText);
    }
}

void frmInput2019::setUseHardKeyBoard(bool useHardKeyBoard)
{
    this->useHardKeyBoard = useHardKeyBoard;
    ui->widgetCh->setVisible(useHardKeyBoard);
    ui->scrollAreaCn->setVisible(!useHardKeyBoard);
    ui->labMore->setVisible(!useHardKeyBoard);
    pinyinHelper.clearChinese();
}

void frmInput2019::setColumnCount(int columnCount) { this->columnCount = columnCount; }

void frmInput2019::setMaxCount(int maxCountCn) { this->maxCountCn = maxCountCn; }

void frmInput2019::setNumberType(QString numberType) { this->numberType = numberType; }

void frmInput2019::setDbPath(QString dbPath) { this->dbPath = dbPath; }

void frmInput2019::setPosition(QString position) { this->position = position; }

// ---- colours and pictures ----

void frmInput2019::setStyleName(QString styleName)
{
    this->styleName = styleName;
    iconColor = QStringLiteral("white");

    struct Scheme
    {
        const char *name;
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
        if (styleName == QLatin1String("silvery"))
            iconColor = QStringLiteral("black");
        break;
    }

    setLabMoreImage();
    setUpperImage();
    const QIcon deleteIcon(keyImage(QStringLiteral("delete")));
    const QIcon enterIcon(keyImage(QStringLiteral("enter")));
    const QIcon closeIcon(keyImage(QStringLiteral("close")));
    for (QPushButton *key : {ui->btnDelete, ui->btnDelete_2, ui->btnDelete2})
        key->setIcon(deleteIcon);
    for (QPushButton *key : {ui->btnEnter, ui->btnEnter_2, ui->btnEnter2})
        key->setIcon(enterIcon);
    for (QPushButton *key : {ui->btnClose, ui->btnClose_2, ui->btnClose2})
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
    qss += QStringLiteral("QLabel:disabled{background:none;}");
    setStyleSheet(qss);

    ui->labType->setText(tr("英"));
    ui->labType2->setText(tr("返回"));
    QCoreApplication::processEvents();
}

QString frmInput2019::keyImage(const QString &word) const
{
    return QStringLiteral(":/image/btn_%1_%2.png").arg(word, iconColor);
}

void frmInput2019::setLabMoreImage()
{
    const QString word = ui->widgetMore->isVisible() ? QStringLiteral("up") : QStringLiteral("down");
    ui->labMore->setPixmap(QPixmap(keyImage(word)));
}

void frmInput2019::setUpperImage()
{
    ui->btnUpper->setIcon(QIcon(keyImage(isUpper ? QStringLiteral("upper") : QStringLiteral("lower"))));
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

void frmInput2019::initIconSize()
{
    ui->btnUpper->setIconSize(QSize(iconWidth + 3, iconHeight));
    for (QPushButton *key : {ui->btnDelete, ui->btnDelete_2, ui->btnDelete2})
        key->setIconSize(QSize(iconWidth + 10, iconHeight));
    for (QPushButton *key : {ui->btnEnter, ui->btnEnter_2, ui->btnEnter2})
        key->setIconSize(QSize(iconWidth + 3, iconHeight));
    for (QPushButton *key : {ui->btnClose, ui->btnClose_2, ui->btnClose2})
        key->setIconSize(QSize(iconWidth + 5, iconHeight + 3));
}

// ---- pages ----

void frmInput2019::setInputType(QString inputType)
{
    clearScroll();
    pinyinHelper.clearChinese();
    ui->labPinYin->clear();
    mousePressed = false;
    this->inputType = inputType;

    if (inputType == QLatin1String("number")) {
        setWidgetVisible(4);
    } else if (inputType == QLatin1String("char")) {
        setWidgetVisible(2);
    } else if (inputType == QLatin1String("english")) {
        setWidgetVisible(1);
        ui->labType->setText(tr("中"));
    } else if (inputType == QLatin1String("chinese")) {
        setWidgetVisible(1);
        ui->labType->setText(tr("英"));
        isTraditional = false;
    } else if (inputType == QLatin1String("zhuyin")) {
        setWidgetVisible(5);
        isTraditional = true;
    }

    ui->btnSpace->setText(tr("空格"));
    ui->btnSpace2->setText(tr("空格"));
    setLabMoreImage();
}

void frmInput2019::setWidgetVisible(int indexVisible)
{
    currentPage = indexVisible;
    if (indexVisible == 3 && ui->widgetChinese->isHidden()) {
        // Showing it once lays the grid out before the labels get their height.
        ui->widgetChinese->setVisible(true);
        ui->widgetChinese->setVisible(false);
        // The label font is set in pixels, so its point size reads -1: the labels are 44 pixels high.
        const int height = ui->labPinYin->font().pointSize() + 45;
        for (QLabel *lab : labMore)
            lab->setFixedHeight(height);
    }

    ui->widgetLetter->setVisible(indexVisible == 1);
    ui->widgetChar->setVisible(indexVisible == 2);
    ui->widgetChinese->setVisible(indexVisible == 3);
    inputNumber->setVisible(indexVisible == 4);
    ui->widgetzhuyin->setVisible(indexVisible == 5);
    ui->widgetTop->setVisible(indexVisible != 4);

    if (position == QLatin1String("bottom"))
        return;
    if (indexVisible == 4)
        applyFixedSize(int(fixedWidth / 2.2), int(fixedHeight / 1.2));
    else
        applyFixedSize(fixedWidth, fixedHeight);
}

void frmInput2019::setUpper(bool isUpper)
{
    for (QPushButton *key : ui->widgetLetter->findChildren<QPushButton *>())
        key->setText(isUpper ? key->text().toUpper() : key->text().toLower());
    setUpperImage();
}

void frmInput2019::reTranslateUI()
{
    ui->labType->setText(tr("英"));
    ui->labType2->setText(tr("返回"));
    ui->retranslateUi(this);
}

void frmInput2019::clearScroll()
{
    ui->scrollAreaCn->horizontalScrollBar()->setValue(0);
    ui->scrollAreaMore->verticalScrollBar()->setValue(0);
}

// ---- keys ----
//
// Typing into fields (the key handlers and the delivery of events) is not wired yet: a click reaches these slots
// and goes no further.

void frmInput2019::btnClicked() {}

void frmInput2019::zyBtnClicked() {}

void frmInput2019::sendEvent(quint8 type, QString text)
{
    Q_UNUSED(type);
    Q_UNUSED(text);
}
