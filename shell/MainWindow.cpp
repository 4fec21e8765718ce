/*
 * Runs the main window: it shows one screen at a time, or a dialog in its place, and carries
 * commands and events between them and the worker threads. Commands from screens and dialogs
 * arrive at sendCtlCmdSlot(), which handles them here or passes them to the HTTP worker or the
 * controller link. Answers come back through serialEventSlot(), httpEventSlot() and printEvent(),
 * which pick the receiver. These slots share the current screen and dialog, the stack of earlier
 * screens, the print job counts and the countdown. The constructor starts the first workers; run()
 * must follow to show a screen and start the network-status thread.
 */
#include "MainWindow.h"

#include "WifiConnect.h"
#include "ui_MainWindow.h"

#include "core/Common.h"
#include "core/OffThread.h"
#include "ui/WidgetCommon.h"
#include "core/SystemConfig.h"
#include "datastore/LogOpt.h"
#include "datastore/DbConnection.h"
#include "datastore/DbManage.h"
#include "datastore/SampleCountAhead.h"
#include "inputpanel/frmInput2019.h"
#include "instrument/Beep.h"
#include "instrument/Instrument.h"
#include "instrument/serialPortProc/SerialPortProc.h"
#include "network/HttpFun.h"
#include "network/NetWorkProc.h"
#include "platform/CheckedFile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Sysfs.h"
#include "platform/UsbStick.h"
#include "results/PrintFactory.h"
#include "settings/TouchCalibration.h"
#include "core/CommandEventTypes.h"
#include "shell/Logging.h"
#include "ui/DialogWidgetFactory.h"
#include "ui/FunWidgetFactory.h"
#include "ui/MessageDialog.h"
#include "ui/ShieldWidget.h"
#include "ui/UiResources.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace {
const char DevDir[] = "/dev/";
const char PrinterNode[] = "/dev/lp0";
// Goes to Sysfs::write() as it stands, while the two /dev paths pass through Paths::resolve() at
// each use.
const char BacklightFile[] = "/sys/class/backlight/backlight.9/brightness";
// The object name Qt gives the viewport inside a scroll area; eventFilter() recognises scrolled
// contents by it.
const char ScrollViewport[] = "qt_scrollarea_viewport";

QString statusIconSheet(const char *picture)
{
    // The sheet replaces the label's whole style, so the centring rules are repeated with each
    // picture: ":/usb" gives url(:/usb).
    return QStringLiteral("QLabel{background-repeat: no-repeat;background-position: center;background-image: url(%1);}")
        .arg(QLatin1String(picture));
}
} // namespace

// Set as the constructor's last step and cleared by the destructor, so code called while the first
// window is being built still gets null from GetInstance().
MainWindow *MainWindow::m_pInstance = nullptr;

MainWindow *MainWindow::GetInstance() { return m_pInstance; }

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui_MainWindow)
{
    initUiResources();
    // One thread only, so that screenshots are written to the stick one after another, in the
    // order they were taken.
    m_stickWrites.setMaxThreadCount(1);
    ui->setupUi(this);
    ShieldWidget::setHostWindow(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    setBackLight();
    updateUSBIcon(false);
    updateDateFormat();
    setStyle();
    followSettings();

    const QString devDir = Paths::resolve(QLatin1String(DevDir));
    m_fileWatcher = new QFileSystemWatcher(this);
    m_fileWatcher->addPath(devDir);
    connect(m_fileWatcher, &QFileSystemWatcher::directoryChanged, this, &MainWindow::fileChangedSlot);
    // The watcher reports only later changes, so the slot is called once by hand: a stick or
    // printer plugged in before the start is found here.
    fileChangedSlot(devDir);
    initWorkerThreads();
    m_systemTimer = new QTimer;
    connect(m_systemTimer, &QTimer::timeout, this, &MainWindow::systemTimerHandle);
    // One tick a second: besides moving the clock, it is the unit of the countdown in
    // systemTimerHandle().
    m_systemTimer->start(1000);

    dealWifiSig(false);
    // Nothing reports the Ethernet state before the network-status worker runs; show it as not connected.
    dealEthernetSig(false);
    // Must come after initWorkerThreads(), because setPrint() sends the printer type only while
    // the print thread is running.
    setPrint();

    const QString version = Common::getSoftwareVer();
    ui->softwareVerLab->setText(version);
    qCDebug(lcShell) << "softwareVer:" << version;

    m_pInstance = this;
}

MainWindow::~MainWindow()
{
    // Only the registered window clears the pointer, so deleting another one leaves the
    // registration alone.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    // The workers stop before the widgets are deleted, since the slots their signals reach write
    // to ui. The timer has no parent and is deleted by hand.
    stopWorkerThreads();
    delete m_systemTimer;
    delete ui;
}

void MainWindow::run()
{
    // The first screen is put in place before show(), so that the window does not appear empty.
    switchFunctionWidgetSlot(IFunWidget::WGT_MEASURE, QString());
    WidgetCommon::moveFormToCenter(this);
    show();

    SystemConfig *config = SystemConfig::GetInstance();
    // The flag tells an orderly end from any other: it stands at 1 while the program runs, and
    // only a confirmed shutdown in on_btnShutdown_clicked() sets it to 0. Finding 1 here means the
    // last run ended without that, which is logged as a power loss ahead of the usual power-on
    // entry.
    if (config->getShutdownFlag() == 1)
        LogOpt::GetInstance()->addLog(LogOpt::Log_PowerOnAfterPowerLoss);
    else
        config->setShutdownFlag(1);
    LogOpt::GetInstance()->addLog(LogOpt::Log_PowerOn);

    wifiTest();
    // The answer to this request is handled in httpEventSlot(), which shows a notice when new
    // software is on offer.
    sendCtlCmdSlot(Cmd_getUpgradePackageInfo, 0);
}

void MainWindow::wifiTest()
{
    m_wifiThread = new QThread;
    m_wifiThread->setObjectName(QStringLiteral("m_wifiThread"));
    m_pWifiConnect = new WifiConnect;
    // Taken while the object still belongs to this thread, so that Cmd_ntpOnOff can later hold the
    // clock directly, without waiting for the worker to get to a queued call.
    m_clockHold = m_pWifiConnect->clockHold();
    connect(m_pWifiConnect, &WifiConnect::sendWifiStaru, this, &MainWindow::dealWifiSig);
    connect(m_pWifiConnect, &WifiConnect::sendEthernetStaru, this, &MainWindow::dealEthernetSig);
    // Both ends on the worker's thread: the time keeper runs within each status tick.
    connect(m_pWifiConnect, &WifiConnect::sendWifiStaru, m_pWifiConnect, &WifiConnect::NtpUpdateTime);
    connect(this, &MainWindow::senmNtpOnOff, m_pWifiConnect, &WifiConnect::NtpUpdateTimeOnOff);
    connect(this, &MainWindow::send_get_net_time, m_pWifiConnect, &WifiConnect::ntp_get_net_time);
    // The object can have no parent, because moveToThread() refuses objects that have one; the end
    // of its thread is therefore what deletes it.
    connect(m_wifiThread, &QThread::finished, m_pWifiConnect, &QObject::deleteLater);
    m_pWifiConnect->moveToThread(m_wifiThread);
    m_workers.start(m_wifiThread);
}

WifiConnect *MainWindow::wifiConnect() const { return m_pWifiConnect; }

// ---- event filter and language ----

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        sendCtlCmdSlot(Cmd_keyBeep, true);
        // Returning true swallows the event: a right-button click reaches no filtered widget,
        // while other buttons sound the beep and go on to their target.
        return static_cast<QMouseEvent *>(event)->button() == Qt::RightButton;
    case QEvent::MouseMove: {
        // Named scroll areas and item views scroll by the scroll bar only: a drag over their contents does nothing.
        const QObject *parent = watched->parent();
        if (watched->objectName().contains(QLatin1String(ScrollViewport)) && parent && !parent->objectName().isEmpty())
            return true;
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // A QDialog takes Escape as reject() and would close without an answer, so the key is
        // swallowed.
        if (key == Qt::Key_Escape)
            return true;
        // Tab is swallowed for widgets lying directly on a scroll area's viewport: moving the
        // focus among them would make a QScrollArea scroll to the newly focused one.
        if (key == Qt::Key_Tab) {
            const QObject *parent = watched->parent();
            if (parent && parent->objectName().contains(QLatin1String(ScrollViewport)))
                return true;
        }
        // With a stick plugged in, this key saves a screenshot. It is swallowed in either case, so
        // a backslash cannot be typed into a filtered widget from a key event.
        if (key == Qt::Key_Backslash) {
            if (m_isUdiskExist)
                saveDebugScreenshot();
            return true;
        }
        break;
    }
    // Widgets with hover tracking repaint when the pointer enters or leaves them; dropping these
    // events spares that.
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
        return true;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::saveDebugScreenshot()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The name holds the time of day without the date: a shot taken at 14:05:09 becomes
    // 140509_Debug.jpg.
    const QString name = Clock::instance()->now().toString(QStringLiteral("hhmmss")) + QStringLiteral("_Debug.jpg");
    // Grabbed here, encoded and written on the stick's own thread: the stick may be slow, and its names are the
    // stick's (a link there would be followed by a plain save, a FIFO would never let it end).
    const QImage shot = screen->grabWindow(0).toImage();
    // The lambda keeps its own copies of the picture and the name and touches nothing of the
    // window. The picture is a QImage because a QPixmap may not be used outside the GUI thread.
    m_stickWrites.start([shot, name] {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!shot.save(&buffer, "JPG")) {
            qCDebug(lcShell) << "debug screenshot not encoded";
            return;
        }
        const CheckedFile::Refusal r = CheckedFile::writeNew(UsbStick::mountDir(), QString(), name, jpeg);
        if (r != CheckedFile::Refusal::None)
            qCDebug(lcShell).noquote() << "debug screenshot not saved:" << name << CheckedFile::describe(r);
    });
}

// The clock's format and the language follow their settings as they are stored. The clock is still read afresh on
// leaving the date screen, and the printer on leaving the print screen.
void MainWindow::followSettings()
{
    SystemConfig *config = SystemConfig::GetInstance();
    // Read once here and then kept current by the signal below; changeEvent() chooses the keyboard
    // and the font from this copy.
    m_language = config->getSystemLanguage();
    connect(config, &SystemConfig::languageChanged, this, [this](int language) { m_language = language; });
    // The clock is redrawn at once with the new format instead of at the next one-second tick.
    connect(config, &SystemConfig::dateFormatChanged, this, [this](int format) {
        setDateFormat(format);
        updateSysTime();
    });
}

void MainWindow::changeEvent(QEvent *event)
{
    // Qt sends this event when a translator is installed or removed. The input panel, the
    // application font and the style sheet then change together, according to m_language.
    if (event->type() == QEvent::LanguageChange) {
        QFont font = QApplication::font();
        const int language = m_language;

        frmInput2019 *panel = frmInput2019::Instance();
        panel->reTranslateUI();
        if (language == LANGUAGE_TRADITIONAL_CHINESE)
            panel->setInputType(QStringLiteral("zhuyin"));
        else if (language == LANGUAGE_SIMPLIFIED_CHINESE)
            panel->setInputType(QStringLiteral("chinese"));
        else
            panel->setInputType(QStringLiteral("english"));

        switch (language) {
        case LANGUAGE_ENGLISH:
        case LANGUAGE_SPANISH:
        case LANGUAGE_PORTUGUESE:
        case LANGUAGE_JAPANESE:
            font.setFamily(QStringLiteral("Segoe UI"));
            break;
        default:
            font.setFamily(QStringLiteral("Microsoft YaHei"));
            break;
        }
        QApplication::setFont(font);
        // Comes after the new font, because setting the style sheet polishes the widgets again.
        setStyle();
    }
    QMainWindow::changeEvent(event);
}

// ---- look ----

void MainWindow::setStyle()
{
    QString sheet;
    // The name resolves to :/qss/app.css. If it cannot be opened, the application's sheet consists
    // of the logo button's rules alone.
    QFile file(QStringLiteral(":/qss/%1.css").arg(QStringLiteral("app")));
    if (file.open(QIODevice::ReadOnly))
        sheet = QString::fromLatin1(file.readAll());
    sheet += QStringLiteral("QToolButton#btnUishow         {             background-image: url(:/logo);         }"
                            "         QToolButton#btnUishow:pressed         {             background-image: "
                            "url(:/logoPress);         }");

    const QPixmap logo(QStringLiteral(":/logo"));
    // The button takes the logo's width and ends at x = 1024: a logo 200 pixels wide puts its left
    // edge at 824.
    ui->btnUishow->resize(logo.width(), ui->btnUishow->height());
    ui->btnUishow->move(1024 - logo.width(), 0);

    qApp->setStyleSheet(sheet);
    QApplication::setPalette(QPalette(QColor(QStringLiteral("#F0F0F0"))));
}

void MainWindow::setBackLight()
{
    SystemConfig *config = SystemConfig::GetInstance();
    // The driver's attribute takes the level as a line of text: 5 is written as "5" and a newline.
    const int level = config->getBacklight();
    // The level goes straight into the driver's attribute; a missing or refusing driver is not reported.
    Sysfs::write(QLatin1String(BacklightFile), QByteArray::number(level) + '\n');
    config->setBacklight(level);
}

void MainWindow::updateUSBIcon(bool present)
{
    ui->usbLabel->setStyleSheet(statusIconSheet(present ? ":/usb" : ":/usb1"));
    // Goes through serialEventSlot() so that the open dialog or screen hears of it too. That slot
    // copies m_isUdiskExist to the screen and not this argument, so a caller must set the member
    // before calling here.
    serialEventSlot(WS_UDISK_CHECK, present);
}

void MainWindow::dealWifiSig(bool connected)
{
    ui->netLabel->setStyleSheet(statusIconSheet(connected ? ":/wifi4" : ":/wifi1"));
}

void MainWindow::dealEthernetSig(bool connected)
{
    ui->netLabel_2->setStyleSheet(statusIconSheet(connected ? ":/lis" : ":/lis1"));
}

void MainWindow::setWindowCornerMark(int show, int widget)
{
    // A show of 0 leaves the present picture standing; it does not remove it.
    if (show == 0)
        return;
    // The sheets pass through tr(), so a translation can name another picture for its language. A
    // screen without a case of its own gets the settings picture.
    QString sheet;
    switch (widget) {
    case IFunWidget::WGT_MEASURE: sheet = tr("background-image: url(:/measuring);"); break;
    case IFunWidget::WGT_REVIEW: sheet = tr("background-image: url(:/DataIcon);"); break;
    case IFunWidget::WGT_INFO: sheet = tr("background-image: url(:/infoCorner);"); break;
    case IFunWidget::WGT_DATE_SET: sheet = tr("background-image: url(:/dateCorner);"); break;
    case IFunWidget::WGT_PRINT_SET: sheet = tr("background-image: url(:/printCorner);"); break;
    case IFunWidget::WGT_COM_SET: sheet = tr("background-image: url(:/networkCorner);"); break;
    case IFunWidget::WGT_DATA_MANAGE: sheet = tr("background-image: url(:/dataCorner);"); break;
    case IFunWidget::WGT_AGENTMANAGE: sheet = tr("background-image: url(:/maintainCorner);"); break;
    case IFunWidget::WGT_HELP: sheet = tr("background-image: url(:/HelpCorner);"); break;
    default: sheet = tr("background-image: url(:/settingCorner);"); break;
    }
    ui->nameLabel->setStyleSheet(sheet);
}

void MainWindow::hideMouseCursor()
{
    // One blank override for the whole run: hiding again replaces it instead of stacking another.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(Qt::BlankCursor));
    else
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
}

// ---- clock, temperature, printer ----

void MainWindow::updateDateFormat() { setDateFormat(SystemConfig::GetInstance()->getDateFormat()); }

void MainWindow::setDateFormat(int format)
{
    // If the date part is yyyy-MM-dd, the clock's format becomes "yyyy-MM-dd HH:mm:ss". The string
    // is kept, so that the tick need not read the settings each second.
    m_dateFormatStr = QStringLiteral("%1 HH:mm:ss").arg(Common::getDateFormatStr(DateFormat(format)));
}

void MainWindow::updateSysTime() { ui->timeLabel->setText(Clock::instance()->now().toString(m_dateFormatStr)); }

void MainWindow::systemTimerHandle()
{
    updateSysTime();

    // A countdown set to 0 ends on the next step without a timeout; only reaching 0 by counting is a timeout.
    if (m_isWaitTimeSeq && m_outTimecount != -1) {
        // With 3 set, the ticks leave 2, 1 and 0, and the third one reports the timeout.
        // serialEventSlot() then puts the count back to -1, which means that no countdown is
        // running.
        --m_outTimecount;
        if (m_outTimecount == 0)
            serialEventSlot(WS_TIMESEQ_TIMEOUT, 0);
    }
}

void MainWindow::updateTempValue(QVariant value)
{
    const double temp = value.toDouble();
    // Exactly -1 stands for no reading and is shown as dashes; 36.64 is shown as 36.6. A value
    // that is not a number converts to 0 and appears as 0.0.
    const QString text = temp == -1 ? QStringLiteral("---") : QString::number(temp, 'f', 1);
    ui->tempLabel->setText(QStringLiteral("%1℃").arg(text));
}

void MainWindow::setPrint()
{
    // The signal is queued to the print worker, and a thread that is not running would not take
    // it, so nothing is sent then.
    if (m_workThread && m_workThread->isRunning())
        emit setPrinterType(SystemConfig::GetInstance()->getPrintDevice());
}

bool MainWindow::printProc(PrintWay way, QVariant job)
{
    // The result tells the caller whether the job was handed over, and sendCtlCmdSlot() counts it
    // only then. True does not mean printed: the worker takes the job from its queue later and
    // reports through printEvent().
    if (m_curFunWidgetId != 1 && m_curFunWidgetId != 2 && m_curFunWidgetId != 4)
        return false;
    emit startPrint(way, 0, job);
    return true;
}

void MainWindow::printEvent(int way, QVariant value)
{
    Q_UNUSED(value);
    // The way is checked before it is used as an index. The count stops at 0, so a report without
    // a counted job cannot turn it negative and upset the idle test below.
    if ((way == PRINT_WAY_PRIMARY || way == PRINT_WAY_SECONDARY) && m_printJobCount[way] > 0)
        --m_printJobCount[way];
    // Printing counts as done only when both ways are empty: with two primary jobs and one
    // secondary, the first two reports end here and the third one sends WS_PRINT_DONE.
    if (m_printJobCount[PRINT_WAY_PRIMARY] != 0 || m_printJobCount[PRINT_WAY_SECONDARY] != 0 || !m_curFunWidget)
        return;
    if (m_curDialogWidget) {
        m_curDialogWidget->serialEventHandle(WS_PRINT_DONE, 0);
    } else {
        m_curFunWidget->m_isPrintIdle = true;
        m_curFunWidget->serialEventHandle(WS_PRINT_DONE, 0);
    }
}

// ---- worker threads ----

void MainWindow::initWorkerThreads()
{
    // Every connection is automatic: calls between this thread and a worker are queued. Each worker ends with
    // its thread, so stopping the threads leaves nothing behind.
    m_comThread = new QThread;
    // On Linux, Qt gives the object name to the system thread as well, which tells the workers
    // apart in a debugger. It has to be set before the start.
    m_comThread->setObjectName(QStringLiteral("m_comThread"));
    SerialPortProc *link = Instrument::instance()->controller();
    connect(link, &SerialPortProc::sendSerialEvent, this, &MainWindow::serialEventSlot);
    connect(m_comThread, &QThread::finished, link, &QObject::deleteLater);
    link->moveToThread(m_comThread);
    // Started after its signals are connected, so that nothing it reports early is lost; the other
    // workers follow the same order.
    m_workers.start(m_comThread);

    m_netThread = new QThread;
    m_netThread->setObjectName(QStringLiteral("m_netThread"));
    NetWorkProc *pcLink = NetWorkProc::GetInstance();
    connect(pcLink, &NetWorkProc::sendnetEvent, this, &MainWindow::networkEventSlot);
    connect(this, &MainWindow::UpdateSocketInfo, pcLink, &NetWorkProc::rebuildUdpSocket);
    connect(m_netThread, &QThread::finished, pcLink, &QObject::deleteLater);
    pcLink->moveToThread(m_netThread);
    m_workers.start(m_netThread);

    m_httpThread = new QThread(this);
    m_httpThread->setObjectName(QStringLiteral("m_httpThread"));
    m_pHttpFun = new HttpFun;
    connect(m_pHttpFun, &HttpFun::signal_sendHttpEvent, this, &MainWindow::httpEventSlot);
    connect(this, &MainWindow::sendHttpRequest, m_pHttpFun, &HttpFun::slot_sendHttpRequest);
    connect(m_httpThread, &QThread::finished, m_pHttpFun, &QObject::deleteLater);
    m_pHttpFun->moveToThread(m_httpThread);
    m_workers.start(m_httpThread);

    m_workThread = new QThread;
    m_workThread->setObjectName(QStringLiteral("m_workThread"));
    m_pPrintFactory = new PrintFactory;
    connect(m_workThread, &QThread::finished, m_pPrintFactory, &QObject::deleteLater);
    connect(this, &MainWindow::startPrint, m_pPrintFactory, &PrintFactory::startPrint);
    connect(this, &MainWindow::setPrinterType, m_pPrintFactory, &PrintFactory::setPrinterType);
    connect(m_pPrintFactory, &PrintFactory::sendPrinterEvent, this, &MainWindow::printEvent);
    m_pPrintFactory->moveToThread(m_workThread);
    m_workers.start(m_workThread);

    // Stops the workers when the application quits while the window still exists. The destructor
    // calls the same method, so stopAll() can run twice.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::stopWorkerThreads);
}

void MainWindow::stopWorkerThreads() { m_workers.stopAll(); }

HttpFun *MainWindow::httpFun() const { return m_pHttpFun; }

PrintFactory *MainWindow::printFactory() const { return m_pPrintFactory; }

// ---- devices ----

void MainWindow::fileChangedSlot(QString path)
{
    // Device nodes appear a moment after the notification; give them that moment.
    Clock::instance()->sleepMs(101);
    // The comparison needs the same resolved path that the constructor gave the watcher; a call
    // with any other path has no effect on the device states.
    if (path != Paths::resolve(QLatin1String(DevDir)))
        return;
    hideMouseCursor();

    const bool stick = QFileInfo::exists(UsbStick::node());
    // The directory changes for many reasons. Comparing with the last known state lets only a real
    // arrival or removal through, and a second notification for the same stick sends nothing; the
    // printer below is treated alike.
    if (stick != m_isUdiskExist) {
        m_isUdiskExist = stick;
        updateUSBIcon(stick);
    }
    const bool printer = QFileInfo::exists(Paths::resolve(QLatin1String(PrinterNode)));
    if (printer != m_isUsbPrinterExist) {
        m_isUsbPrinterExist = printer;
        serialEventSlot(WS_PRINTER_CHECK, printer);
    }
}

// ---- command bus ----

void MainWindow::sendCtlCmdSlot(int cmd, QVariant value)
{
    // Server commands leave for the HTTP worker here and never reach the switch, so a case for one
    // of them below would not run.
    if (isServerCommand(cmd)) {
        emit sendHttpRequest(cmd, value);
        qCDebug(lcShell) << "sendCtlCmdSlot" << "emit sendHttpRequest(cmd, data)";
        return;
    }
    switch (cmd) {
    case Cmd_setBackBtnVisible:
        // A request to show the button is overruled on the measurement screen, where there is
        // nothing to go back to.
        ui->backBtn->setVisible(value.toBool() && m_curFunWidgetId != IFunWidget::WGT_MEASURE);
        break;
    case Cmd_setHomeBtnEnabled:
        ui->homeBtn->setEnabled(value.toBool());
        break;
    case Cmd_goBack:
        on_backBtn_clicked();
        break;
    case Cmd_getTimeSequencTimes: {
        const int seconds = Instrument::instance()->controller()->getTimeSequencTimes(TimeSequenc(value.toInt()));
        // -1 passes unchanged and means no countdown. Any other time gets 10 seconds more as a
        // margin, so a sequence of 120 seconds times out after 130 ticks.
        serialEventSlot(WS_GET_TIMES, seconds == -1 ? -1 : seconds + 10);
        break;
    }
    case Cmd_sendTimingSequenc:
        // Lets the countdown run, if Cmd_getTimeSequencTimes has set a time. The wait ends with a
        // WS_TIMESEQ_DONE frame that reports 1, or with the timeout.
        m_isWaitTimeSeq = true;
        Instrument::instance()->controller()->sendTimingSequenc(TimeSequenc(value.toInt()));
        break;
    case Cmd_touchCalibration:
        touchCalibration();
        break;
    case Cmd_print:
    case Cmd_printSecondary:
        // Only a job the print worker has taken is counted: a job that was never handed over would never be
        // reported finished, and printing would never be idle again.
        if (m_workThread && m_workThread->isRunning()) {
            const PrintWay way = cmd == Cmd_print ? PRINT_WAY_PRIMARY : PRINT_WAY_SECONDARY;
            // Counting after the hand-over is early enough: the worker's report is queued to this
            // thread and cannot be handled before this slot returns.
            if (printProc(way, value))
                ++m_printJobCount[way];
        }
        break;
    case Cmd_hideShutdownBtn:
        ui->btnShutdown->setVisible(!value.toBool());
        break;
    case Cmd_keyBeep:
        // The sound setting has the last word: with it off, the beeper is given false whatever was
        // asked for.
        Beep::GetInstance()->setSoundSW(SystemConfig::GetInstance()->getSoundOnOff() == 1 ? value.toBool() : false);
        break;
    case Cmd_rebuildUdpSocket:
        emit UpdateSocketInfo();
        break;
    case Cmd_reopenDatabase:
        reopenDatabase();
        break;
    case Cmd_ntpOnOff:
        // The clock is held at once: the keeper may be waiting for an answer, and takes its pause only after it.
        if (m_clockHold)
            m_clockHold->hold(!value.toBool());
        emit senmNtpOnOff(value.toBool());
        break;
    case Cmd_commitDatabase:
        if (m_pDbManage)
            m_pDbManage->commitExecToDb();
        break;
    case Cmd_getNetTime:
        emit send_get_net_time(value.toBool());
        break;
    case Cmd_setLogoBtnEnabled:
        ui->btnUishow->setEnabled(value.toBool());
        break;
    default:
        // Controller commands, and every number nobody handles: the controller link logs and drops those.
        Instrument::instance()->controller()->sendCtlCmd(cmd, value);
        break;
    }
}

void MainWindow::touchCalibration()
{
    hide();
    hideMouseCursor();
    int result = 0;
    {
        // The block makes sure that the calibration window is destroyed before the main window
        // shows again.
        TouchCalibration calibration(nullptr);
        result = calibration.exec();
    }
    hideMouseCursor();
    show();
    // Looks at the stick and the printer again, so that their states are current before the screen
    // hears that the calibration is done.
    fileChangedSlot(Paths::resolve(QLatin1String(DevDir)));
    serialEventSlot(WS_TOUCH_CALIBRATION_DONE, result);
}

void MainWindow::reopenDatabase()
{
    if (!m_pDbManage) {
        qCWarning(lcShell) << "MainWindow: no database manager, database not reopened";
        return;
    }
    // Testing the file (every page of it), restoring it from a backup or making a backup that is due take seconds
    // on a large database: they run on a thread of their own while this one keeps painting. Whoever asked for the
    // reopen shows its busy notice meanwhile.
    DbManage *manager = m_pDbManage;
    const int result = runOffThread([manager] {
        // The tables are created whatever openDb() gave; its result is what runOffThread() hands
        // back for the choice of notice below.
        const int opened = manager->openDb();
        manager->CreateAllTable();
        // The worker's own connection goes with it.
        DbConnection::closeThisThread();
        return opened;
    });
    // The counts and ids of the file now open are read ahead on a thread of their own, as after the start, so that
    // the history's first visit after an import or a restore finds them kept. It ends by itself; the window waits
    // for it when it goes first.
    auto *ahead = new SampleCountAhead(this);
    // The thread object deletes itself when it has finished; as its parent, the window deletes it
    // if the window goes first.
    connect(ahead, &QThread::finished, ahead, &QObject::deleteLater);
    ahead->start();
    // Two results are told to the user: 0, a wrong password or a damaged file, which has been
    // backed up, and -3, a failed read that leaves the file in place for the next start. Other
    // results pass without a notice.
    if (result == 0 || result == -3) {
        auto *box = new MessageDialog(result == 0 ? tr("數據庫密碼錯誤或者已損壞，源文件已備份！")
                                                  : tr("數據庫讀取失敗，原文件保留不動，儀器重啓時將再次讀取！"),
                                      MsgStyle_Notice, true, QString(), nullptr);
        box->exec();
    }
}

void MainWindow::cmdAckErr(QVariant value)
{
    const QByteArray frame = value.toByteArray();
    // A frame too short to carry an error code is reported as an unknown error rather than read past its end.
    const int code = frame.size() > 7 ? quint8(frame.at(7)) : -1;
    QString text;
    // The code is the eighth byte of the frame, read as unsigned: 2 there gives the text for a
    // command not meant for this unit, while 200, like the -1 of a short frame, gives the text for
    // other errors.
    switch (code) {
    case 1: text = tr("非法帧类型!"); break;
    case 2: text = tr("非本单元指令!"); break;
    case 3: text = tr("非法命令标识!"); break;
    case 4: text = tr("参数高位错误!"); break;
    case 5: text = tr("指令长度错误!"); break;
    case 6: text = tr("样本位错误!"); break;
    default: text = tr("其它错误!"); break;
    }
    auto *box = new MessageDialog(text, MsgStyle_Notice, true, QString(), nullptr);
    box->exec();
}

void MainWindow::httpEventSlot(int event, QVariant value)
{
    // Events outside this range and the two extra commands are dropped before any screen sees
    // them.
    const bool known = (event >= Cmd_sampleUpload && event <= 47) || event == Cmd_clearServerSample
                       || event == Cmd_partSampleUpload;
    if (!known)
        return;

    // The answer goes to the screen that is current when it arrives, which need not be the one
    // that asked. On screens not listed here it is not delivered.
    switch (m_curFunWidgetId) {
    case IFunWidget::WGT_MEASURE:
    case IFunWidget::WGT_REVIEW:
    case IFunWidget::WGT_INFO:
    case IFunWidget::WGT_DATA_MANAGE:
    case IFunWidget::WGT_ISN_SET:
    case IFunWidget::WGT_AGENTMANAGE:
        if (m_curFunWidget) {
            m_curFunWidget->httpRequestEvent(event, value);
            qCDebug(lcShell) << "httpEventSlot" << "1635";
        }
        break;
    default:
        break;
    }

    // The information screen has already received the answer above, so the notice is left out
    // there.
    if (event == Cmd_getUpgradePackageInfo && m_curFunWidget && m_curFunWidgetId != IFunWidget::WGT_INFO) {
        // An answer without a result code, or with one that is not a number, is no offer of new software.
        const QVariantList answer = value.toList();
        // toInt() gives 0 for text that is not a number too, and 0 is the code for an offer; only
        // this flag tells the two apart.
        bool isNumber = false;
        const int code = answer.isEmpty() ? -1 : answer.first().toInt(&isNumber);
        if (isNumber && code == 0) {
            // Set before the box opens, because exec() runs an event loop in which screens may
            // already look at the flag.
            IFunWidget::m_ishaveNewver = true;
            auto *box = new MessageDialog(tr("伺服器存在軟件更新，請及時更新！"), MsgStyle_Notice, true, QString(),
                                          nullptr);
            box->exec();
        }
    }
}

void MainWindow::networkEventSlot(int event, QVariant value)
{
    Q_UNUSED(event);
    Q_UNUSED(value);
}

void MainWindow::serialEventSlot(int event, QVariant value)
{
    // Each case does the window's own bookkeeping first. All events except the temperature then go
    // on to one receiver: the dialog if there is one, otherwise the screen.
    switch (event) {
    case WS_TEMP_VALUE:
        // Shown on the status bar only; no screen or dialog gets it.
        if (m_isShowTemp)
            updateTempValue(value);
        return;
    case WS_GET_TIMES:
        // Replaces whatever count was running; -1 switches the countdown off.
        m_outTimecount = value.toInt();
        qCDebug(lcShell) << "m_outTimecount: " << m_outTimecount;
        break;
    case WS_TIMESEQ_DONE: {
        const QByteArray frame = value.toByteArray();
        // Only a frame with 1 as its eighth byte ends the wait. Any other leaves the countdown
        // running towards its timeout, though the event is still passed on.
        if (frame.size() > 7 && frame.at(7) == 1) {
            m_isWaitTimeSeq = false;
            m_outTimecount = -1;
        }
        break;
    }
    case WS_TIMESEQ_TIMEOUT:
        m_isWaitTimeSeq = false;
        m_outTimecount = -1;
        break;
    // The screen's flag is updated even while a dialog receives the event, so it is right when the
    // dialog closes.
    case WS_UDISK_CHECK:
        if (m_curFunWidget)
            m_curFunWidget->m_isUdiskExist = m_isUdiskExist;
        break;
    case WS_CMD_ACK_ERR:
        cmdAckErr(value);
        break;
    default:
        break;
    }
    // The receiver is looked up only now: the error box above runs its own event loop, during
    // which the dialog or the screen may have changed.
    if (m_curDialogWidget)
        m_curDialogWidget->serialEventHandle(event, value);
    else if (m_curFunWidget)
        m_curFunWidget->serialEventHandle(event, value);
}

// ---- screens ----

void MainWindow::switchFunctionWidgetSlot(int widget, QVariant value)
{
    // A switch while a dialog is open first takes the dialog down, so that the screen under it is shown, asked
    // and disconnected like any other and no hidden screen stays wired to the window.
    if (m_curDialogWidget) {
        closeDialog();
        sendCtlCmdSlot(Cmd_setLogoBtnEnabled, true);
        if (m_curFunWidget && m_curFunWidget->isHidden())
            m_curFunWidget->show();
    }

    if (m_curFunWidget) {
        // A screen may refuse to be left. This is asked before the stack is popped, so a refused
        // back step keeps its entry and can be tried again.
        if (!m_curFunWidget->isQuit(m_isBack))
            return;
        // Popped outside the debug line: a category switched off, or a build without debug output, skips the whole
        // line.
        if (m_isBack && !prevWidgetIdList.isEmpty()) {
            const int popped = prevWidgetIdList.takeLast();
            qCDebug(lcShell) << ":" << popped;
        }
    }

    FunWidgetFactory factory;
    IFunWidget *next = factory.getFunWidget(IFunWidget::WidgetType(widget));
    // A number without a screen, such as 4 from the main menu, or the screen already shown changes
    // nothing. The factory is asked before the old screen is released, so an unknown number leaves
    // that one working.
    if (!next || next == m_curFunWidget)
        return;

    if (m_curFunWidget && !m_curFunWidget->isHidden()) {
        IFunWidget *old = m_curFunWidget;
        const int oldId = m_curFunWidgetId;
        // Both directions are cut before quit(), so nothing emitted while leaving reaches the
        // window. If the same object is shown again later, connections left here would deliver
        // each of its signals twice.
        disconnect(old, nullptr, this, nullptr);
        disconnect(this, nullptr, old, nullptr);
        old->quit();
        m_curFunWidget = nullptr;

        // Going forward stores the screen being left: from the measurement screen to the settings
        // and on to the date screen, the stack holds measurement and settings, and back returns to
        // settings. The password and test screens are not stored, and the way to the main menu
        // stores nothing because applyFrame() empties the stack there.
        if (!m_isBack && widget != IFunWidget::WGT_MAINMENU && oldId != IFunWidget::WGT_Password
            && oldId != IFunWidget::WGT_SCREEN_TEST_SET && oldId != IFunWidget::WGT_BUTUN_TEST_SET) {
            prevWidgetIdList.append(oldId);
            qCDebug(lcShell) << "prevWidgetIdList add id: " << oldId;
        }
        // When a test screen itself asks for the screen that opened it, this drops the entry
        // stored on the way in; otherwise back on that screen would lead to itself.
        if ((oldId == IFunWidget::WGT_SCREEN_TEST_SET || oldId == IFunWidget::WGT_BUTUN_TEST_SET)
            && !prevWidgetIdList.isEmpty())
            prevWidgetIdList.removeLast();

        // The date and printer settings are read again once their screens are left. A server
        // request is stopped on leaving the other two, since a late answer would go to whichever
        // screen is current by then.
        if (oldId == IFunWidget::WGT_DATE_SET)
            updateDateFormat();
        else if (oldId == IFunWidget::WGT_PRINT_SET)
            setPrint();
        else if (oldId == IFunWidget::WGT_INFO || oldId == IFunWidget::WGT_DATA_MANAGE)
            sendCtlCmdSlot(Cmd_StopCurrRequest, 0);
    }

    // Both flags are set before initWidget(), so the screen can already use them there.
    next->m_isPrintIdle = m_printJobCount[0] == 0 && m_printJobCount[1] == 0;
    next->m_isUdiskExist = m_isUdiskExist;
    connect(next, &IFunWidget::switchFunctionWidget, this, &MainWindow::switchFunctionWidgetSlot);
    connect(next, &IFunWidget::switchDialogWidget, this, &MainWindow::switchDialogWidgetSlot);
    connect(next, &IFunWidget::sendCmd, this, &MainWindow::sendCtlCmdSlot);
    // Set before initWidget(), because commands the screen sends from there, such as
    // Cmd_setBackBtnVisible or Cmd_print, are judged by the current screen's number.
    m_curFunWidget = next;
    m_curFunWidgetId = widget;
    // setParent() hides a widget even if it was visible, which is why show() has to follow below.
    next->setParent(this);
    next->initWidget();
    const QString title = next->getNameStr();
    if (!title.isEmpty()) {
        setWindowCornerMark(1, widget);
        ui->nameLabel_1->setText(title);
    }

    // Only the password screen is given the value that came with the request.
    if (widget == IFunWidget::WGT_Password)
        next->updateWidget(value);
    // Runs after initWidget() and so has the last word: on an ordinary screen the back button
    // shows even if initWidget() had asked to hide it.
    applyFrame(widget);

    next->setAttribute(Qt::WA_TranslucentBackground);
    next->show();
    qCDebug(lcShell) << "prevWidgetIdList size: " << prevWidgetIdList.size();
}

void MainWindow::applyFrame(int widget)
{
    // Screens shown with the top bar start right below it; those that cover the bar's place start
    // at 0.
    const int top = ui->bootWidget->height();
    switch (widget) {
    case IFunWidget::WGT_MAINMENU:
        ui->btnShutdown->show();
        ui->bootWidget->hide();
        ui->infoWidget->show();
        ui->homeBtn->hide();
        ui->backBtn->hide();
        m_curFunWidget->move(0, 0);
        // The main menu and the measurement screen are where a path begins: arriving at either
        // ends a back step and forgets the earlier screens.
        m_isBack = false;
        prevWidgetIdList.clear();
        m_isShowTemp = true;
        break;
    case IFunWidget::WGT_MEASURE:
        ui->btnShutdown->show();
        ui->bootWidget->show();
        ui->infoWidget->show();
        ui->homeBtn->hide();
        ui->backBtn->hide();
        m_curFunWidget->move(0, top);
        m_isBack = false;
        prevWidgetIdList.clear();
        break;
    case IFunWidget::WGT_SYS_INIT:
    case IFunWidget::WGT_SHUTDOWN:
        ui->bootWidget->hide();
        ui->infoWidget->hide();
        m_curFunWidget->move(0, 0);
        hideMouseCursor();
        break;
    case IFunWidget::WGT_SCREEN_TEST_SET:
    case IFunWidget::WGT_BUTUN_TEST_SET:
        ui->btnShutdown->hide();
        ui->bootWidget->hide();
        ui->infoWidget->hide();
        m_curFunWidget->move(0, 0);
        break;
    default:
        ui->btnShutdown->hide();
        ui->bootWidget->show();
        ui->infoWidget->show();
        ui->backBtn->show();
        m_curFunWidget->move(0, top);
        break;
    }
}

void MainWindow::on_backBtn_clicked()
{
    // With a dialog open, back means an answer to the dialog: its back type is handled as if the
    // dialog had sent that event. A type outside the range does nothing.
    if (m_curDialogWidgetId != -1 && m_curFunWidgetId != -1) {
        const int backType = m_curDialogWidget ? m_curDialogWidget->getBackType() : -1;
        if (backType >= IDialogWidget::DLG_EVENT_CLOSE && backType <= IDialogWidget::DLG_EVENT_TASK_FAILED)
            funDialogEventSlot(backType);
    } else {
        // The entry is only read here; switchFunctionWidgetSlot() removes it once the current
        // screen agrees to be left. With an empty stack, back leads to the measurement screen.
        const int target = prevWidgetIdList.isEmpty() ? int(IFunWidget::WGT_MEASURE) : prevWidgetIdList.last();
        m_isBack = true;
        switchFunctionWidgetSlot(target, QString());
        // Reset here as well as in applyFrame(), because a refused switch returns early and the
        // next forward step would otherwise be taken for a back step.
        m_isBack = false;
    }
    // The screen that is current now is refreshed, whether the step changed the screen, closed a
    // dialog or did nothing.
    if (m_curFunWidget)
        m_curFunWidget->updateWidget(QString());
}

void MainWindow::on_homeBtn_clicked()
{
    if (m_curDialogWidget) {
        closeDialog();
        sendCtlCmdSlot(Cmd_setLogoBtnEnabled, true);
    }
    // The screen under the dialog has to be visible again, because the switch disconnects and
    // quits the old screen only if it is not hidden.
    if (m_curFunWidget && m_curFunWidget->isHidden())
        m_curFunWidget->show();
    switchFunctionWidgetSlot(IFunWidget::WGT_MAINMENU, QString());
}

void MainWindow::on_btnUishow_clicked() { slotSub(); }

void MainWindow::slotSub()
{
    qCDebug(lcShell) << "this is a uibut pressed";
    if (m_curDialogWidgetId == -1)
        switchFunctionWidgetSlot(IFunWidget::WGT_SETTING, QString());
}

void MainWindow::on_btnShutdown_clicked()
{
    auto *box = new MessageDialog(tr("是否退出程序並關機？"), MsgStyle_Question, true, QString(), nullptr);
    // Only an answer of 1 goes on; closing the box in another way leaves everything as it was.
    if (box->exec() != 1)
        return;
    m_isShowTemp = false;
    // Stored before the shutdown screen opens, so the next start does not log a power loss even if
    // the power goes while that screen is up.
    SystemConfig::GetInstance()->setShutdownFlag(0);
    LogOpt::GetInstance()->addLog(LogOpt::Log_Shutdown);
    switchFunctionWidgetSlot(IFunWidget::WGT_SHUTDOWN, QString());
}

// ---- dialogs ----

void MainWindow::switchDialogWidgetSlot(int dialog, QVariant payload)
{
    DialogWidgetFactory factory;
    IDialogWidget *next = factory.getDialogWidget(IDialogWidget::DialogType(dialog));
    if (!next)
        return;
    if (m_curDialogWidget && !m_curDialogWidget->isHidden())
        closeDialog();

    connect(next, &IDialogWidget::sendEvent, this, &MainWindow::funDialogEventSlot);
    connect(next, &IDialogWidget::sendCmd, this, &MainWindow::sendCtlCmdSlot);
    // The states are copied before updateDialog(), so the dialog can rely on them while it is
    // filled.
    next->m_isPrintIdle = m_printJobCount[0] == 0 && m_printJobCount[1] == 0;
    next->m_isUsbPrinterExist = m_isUsbPrinterExist;
    next->m_isUdiskExist = m_isUdiskExist;

    // Made current before it is filled: funDialogEventSlot() ignores events while no dialog is
    // set, so a dialog closing itself inside updateDialog() could not be taken down otherwise.
    m_curDialogWidget = next;
    next->setParent(this);
    next->updateDialog(payload);
    // A dialog may close itself already while it is filled (a payload it cannot use); it is not shown then.
    if (m_curDialogWidget != next)
        return;
    // Stored after the check, because a dialog that has closed itself has already had the number
    // reset to -1, and that must stand.
    m_curDialogWidgetId = dialog;

    next->move(0, ui->bootWidget->height());
    next->show();
    // Hidden only once the dialog is shown, so that the window has no empty moment in between.
    if (m_curFunWidget)
        m_curFunWidget->hide();
    sendCtlCmdSlot(Cmd_setLogoBtnEnabled, false);
}

void MainWindow::funDialogEventSlot(int event)
{
    // With no dialog set there is nothing to answer for, and the screen and buttons stay as they
    // are.
    if (!m_curDialogWidget)
        return;
    if (m_curFunWidget) {
        // Shown before the event is handled, because the screen may ask for a switch in
        // isDoneTask() or updateWidget(), and a hidden screen would not be disconnected there.
        m_curFunWidget->show();
        if (m_curFunWidgetId == IFunWidget::WGT_MEASURE)
            ui->btnShutdown->show();
    }

    switch (event) {
    case IDialogWidget::DLG_EVENT_CLOSE:
        closeDialog();
        break;
    case IDialogWidget::DLG_EVENT_UPDATE:
        // The dialog is taken down before the screen is told, so that events the screen causes in
        // reply go to the screen and not to the finished dialog.
        closeDialog();
        if (m_curFunWidget)
            m_curFunWidget->updateWidget(QString());
        break;
    case IDialogWidget::DLG_EVENT_TASK_DONE:
        closeDialog();
        if (m_curFunWidget)
            m_curFunWidget->isDoneTask(true);
        break;
    case IDialogWidget::DLG_EVENT_TASK_FAILED:
        closeDialog();
        if (m_curFunWidget)
            m_curFunWidget->isDoneTask(false);
        break;
    default:
        qCDebug(lcShell) << "void MainWindow::funDialogEventSlot(int)" << "default...";
        break;
    }
    sendCtlCmdSlot(Cmd_setLogoBtnEnabled, true);
    m_curDialogWidgetId = -1;
}

void MainWindow::closeDialog()
{
    // The members are cleared before close(), so whatever happens during closing finds no current
    // dialog. Calling this without one is allowed and does nothing more.
    IDialogWidget *dialog = m_curDialogWidget;
    m_curDialogWidget = nullptr;
    m_curDialogWidgetId = -1;
    if (!dialog)
        return;
    // Cut before close(), so the closing dialog cannot send the window another event, and an
    // object shown again later is not connected twice.
    disconnect(dialog, nullptr, this, nullptr);
    dialog->close();
}
