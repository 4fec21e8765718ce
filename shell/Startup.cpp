#include "Startup.h"
#include "instrument/Instrument.h"
#include "platform/HostEnvironment.h"
#include "shell/Logging.h"

#include "FatalSignalReport.h"
#include "MainWindow.h"
#include "ScreenRegistration.h"

#include "core/DebugLog.h"
#include "core/SystemConfig.h"
#include "datastore/DbManage.h"
#include "datastore/SampleCountAhead.h"
#include "upgrade/InstallRecovery.h"
#include "inputpanel/frmInput2019.h"
#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"
#include "results/ReportFonts.h"
#include "sim/SimController.h"
#include "sim/SimInstrument.h"
#include "sim/SimPrinterLibraries.h"
#include "ui/MessageDialog.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QMutex>
#include <QTimer>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

QTranslator g_curTranslator;

// The icon font is compiled into the shell library, which nothing else would keep linked in.
static void initFontResources() { Q_INIT_RESOURCE(fonts); }

namespace {

// The font that stands in for both families above: Debian's fonts-wqy-microhei, which has the Chinese glyphs the
// untranslated texts need in every language.
const char CjkFamily[] = "WenQuanYi Micro Hei";

// Lines logged while the board is made safe, before the debug log is opened (holdLines()).
struct HeldLine
{
    QtMsgType type;
    QString message;
};
QMutex g_heldLock;
QList<HeldLine> g_held;

void holdLine(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    QMutexLocker l(&g_heldLock);
    g_held.append(HeldLine{type, message});
}

const char SplashFifos[][32] = {"/mnt/.psplash/psplash_fifo", "/tmp/psplash_fifo"};
const char SplashQuit[10] = {'Q', 'U', 'I', 'T', '\r', '\n', 0, 0, 0, 0};

// The two families the language table names are Windows fonts; Debian's fonts-wqy-microhei takes their place.
void substituteFonts()
{
#ifdef VETPCR_CJK_FONT_FILE
    // The system's font configuration normally knows it already; a board image without it still has the file.
    if (!QFontDatabase::families().contains(QLatin1String(CjkFamily)))
        QFontDatabase::addApplicationFont(QStringLiteral(VETPCR_CJK_FONT_FILE));
#endif
    substituteReportFonts();
    QFont::insertSubstitution(QLatin1String(FontFamilySegoeUi), QLatin1String(CjkFamily));
}

// Calls its function once, just after the first paint of a widget of the given window.
class OnFirstPaint : public QObject
{
public:
    OnFirstPaint(QWidget *window, std::function<void()> then)
        : QObject(window)
        , m_window(window)
        , m_then(std::move(then))
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window) {
            qApp->removeEventFilter(this);
            // After the paint, not inside it.
            QTimer::singleShot(0, this, [this] {
                m_then();
                deleteLater();
            });
        }
        return false;
    }

private:
    QWidget *m_window;
    std::function<void()> m_then;
};

} // namespace

Startup::Startup() = default;

Startup::~Startup()
{
    delete m_countAhead;
    delete m_mainWindow;
    delete m_dbManage;
}

int Startup::main(int argc, char *argv[])
{
    secureBoard();
    QApplication app(argc, argv);
    Startup startup;
    return startup.exec();
}

void Startup::secureBoard()
{
    holdLines();
    installFatalSignalReport();
    startSimulatedBoard();
    makeOutputsSafe();
    installMessageHandler();
}

int Startup::exec()
{
    setTextCodec();
    hideCursor();
    startSimulatedPeers();
    applyLanguage();
    finishInterruptedClear();
    settleInterruptedInstall();
    if (!openDatabase())
        return -1;
    configureInputPanel();
    stopPsplash();
    checkRootfsUpdate();
    prepareInstrument();
    showMainWindow();
    flashInputPanel();
    countAheadAfterFirstPaint();
    noticeRecreatedDatabase();
    return QApplication::exec();
}

void Startup::startSimulatedBoard()
{
    if (HostEnvironment::simulated() && !Instrument::instance()->simulation())
        Instrument::instance()->adoptSimulation(SimInstrument::startOnHost(nullptr));
}

void Startup::startSimulatedPeers()
{
    if (!HostEnvironment::simulated())
        return;
    // Made before the application object; it goes with it.
    if (QObject *simulation = Instrument::instance()->simulation(); simulation && !simulation->parent())
        simulation->setParent(qApp);
    // The link opens this device once its thread runs; a peer already standing at the path keeps it.
    const QString device = Paths::sys(QStringLiteral("/dev/ttymxc") + QString::number(SystemConfig::GetInstance()->getCom()));
    SimControllerPty::start(device, qApp);
    // The printers' closed libraries: sheets of the thermal printer land in "<sys root>/paper".
    static SimThermalPrinterLibrary thermalPrinter;
    static SimPclLibrary pclPrinter;
    ThermalPrinterLibrary::setInstance(&thermalPrinter);
    PclLibrary::setInstance(&pclPrinter);
}

void Startup::makeOutputsSafe() { Instrument::instance()->makeOutputsSafe(); }

void Startup::prepareInstrument() { Instrument::instance()->prepareOutputs(); }

LanguageSettings Startup::languageSettings(int language) { return ::languageSettings(language); }

void Startup::holdLines()
{
    qInstallMessageHandler(holdLine);
    DebugLog::keepOwnCategoriesOn();
}

void Startup::installMessageHandler()
{
    qInstallMessageHandler(debugMessageHandler);
    DebugLog::keepOwnCategoriesOn();
    QList<HeldLine> held;
    {
        QMutexLocker l(&g_heldLock);
        held.swap(g_held);
    }
    for (const HeldLine &line : std::as_const(held))
        DebugLog::GetInstance()->debugMessageHandler(line.type, line.message);
}

void Startup::hideCursor()
{
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(Qt::BlankCursor));
    else
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
}

void Startup::installFatalSignalReport()
{
    if (!FatalSignalReport::prepare())
        qCDebug(lcShell) << "Startup" << __LINE__ << "ERR:" << "no debug folder for fatal-signal reports";
    FatalSignalReport::install();
}

void Startup::applyLanguage()
{
    substituteFonts();
    QFont font = QApplication::font();
    const LanguageSettings s = languageSettings(SystemConfig::GetInstance()->getSystemLanguage());
    font.setFamily(s.fontFamily);
    // A missing or unreadable file leaves the source texts in place.
    (void)g_curTranslator.load(s.translationFile);
    QCoreApplication::installTranslator(&g_curTranslator);
    font.setPointSize(10);
    QApplication::setFont(font);
    initFontResources();
    if (QFontDatabase::addApplicationFont(QStringLiteral(":/fontawesome")) < 0)
        qCDebug(lcShell) << "Startup" << __LINE__ << "ERR:" << "icon font not loaded";
}

void Startup::finishInterruptedClear() { DbManage::finishInterruptedClear(); }

void Startup::settleInterruptedInstall() { InstallRecovery::settleAtStart(); }

bool Startup::openDatabase()
{
    if (!m_dbManage)
        m_dbManage = new DbManage;
    m_openResult = m_dbManage->openDb();
    // A file the medium would not let the open read stays where it is: the program goes on without it, each
    // screen failing as it reads, the user is told, and the next start reads it again.
    if (!m_dbManage->isOpen() && m_openResult != -3)
        return false;
    DbManage::removeLeftoverImportCopy();
    m_dbManage->CreateAllTable();
    return true;
}

void Startup::configureInputPanel()
{
    frmInput2019 *panel = frmInput2019::Instance();
    panel->hide();
    panel->setFontInfo(QStringLiteral("MicroSoft Yahei"), 25, 22);
    panel->setFixedSize2(650, 300);
    panel->setIconSize(25, 25);
    panel->setTopHeight(60);
    panel->setStyleName(QStringLiteral("brown"));
    panel->setPosition(QStringLiteral("control"));
    panel->setInputType(languageSettings(SystemConfig::GetInstance()->getSystemLanguage()).inputType);
}

void Startup::stopPsplash()
{
    for (const char *fifo : SplashFifos) {
        const QString path = Paths::resolve(QLatin1String(fifo));
        if (!QFileInfo::exists(path))
            continue;
        // Without blocking: a splash that is already gone has no reader, and the open then fails at once.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            (void)::write(fd, SplashQuit, sizeof SplashQuit);
            ::close(fd);
        }
        break;
    }
    CommandRunner::instance()->run(QStringLiteral("killall"), {QStringLiteral("psplash")});
}

void Startup::checkRootfsUpdate()
{
    const unsigned char flag = SystemConfig::GetInstance()->get_system_rootfs_update();
    qCDebug(lcShell) << "main" << __LINE__ << "rootfs update flag:" << flag;
    if (flag == 1)
        handOverToRootfsUpdater();
}

void Startup::handOverToRootfsUpdater()
{
    qCDebug(lcShell) << "main" << __LINE__ << "ERR:" << 1;
    SystemConfig::GetInstance()->set_system_rootfs_update(0);
    Clock::instance()->sleepMs(3000);
    for (int i = 0; i < 3; ++i)
        Syncer::sync();
    CommandRunner *runner = CommandRunner::instance();
    // The start scripts would start the application again as soon as it ends.
    runner->run(QStringLiteral("killall"), {QStringLiteral("monitor.sh")});
    runner->run(QStringLiteral("killall"), {QStringLiteral("auto_run.sh")});
    runner->startDetached(Paths::resolve(QStringLiteral("/app/update/sysUpdate")), {});
    // Ends this process too (through the fatal-signal report for the terminate signal); should it survive, the start
    // goes on.
    runner->run(QStringLiteral("killall"), {QFileInfo(QCoreApplication::applicationFilePath()).fileName()});
}

void Startup::showMainWindow()
{
    registerScreensAndDialogs();
    MessageDialog::installAsUserNotice();
    m_mainWindow = new MainWindow;
    m_mainWindow->setDbManage(m_dbManage);
    qApp->installEventFilter(m_mainWindow);
    m_mainWindow->run();
}

void Startup::flashInputPanel()
{
    frmInput2019 *panel = frmInput2019::Instance();
    panel->show();
    panel->hide();
}

void Startup::countAheadAfterFirstPaint()
{
    if (!m_mainWindow || m_countAhead)
        return;
    m_countAhead = new SampleCountAhead;
    SampleCountAhead *worker = m_countAhead;
    new OnFirstPaint(m_mainWindow, [worker] { worker->start(); });
}

void Startup::noticeRecreatedDatabase()
{
    QString text;
    if (m_openResult == 0)
        text = tr("数据库密码错误或者已损坏,原文件已备份");
    else if (m_openResult == -3)
        text = tr("數據庫讀取失敗，原文件保留不動，儀器重啓時將再次讀取！");
    else
        return;
    auto *box = new MessageDialog(text, MsgStyle_Notice, true, QString(), nullptr);
    box->exec();
}
