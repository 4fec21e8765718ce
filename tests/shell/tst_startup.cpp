// Start-up: the language table, the font and translator, the input panel, the boot-splash stop, the hand-over to
// the root-file-system updater, the notice of a recreated database; whole starts and fatal signals in a process of
// their own (startup_child), watched from outside.
#include "TestAccess.h"
#include "TestEnv.h"

#include "core/DebugLog.h"
#include "core/SystemConfig.h"
#include "datastore/DbConnection.h"
#include "datastore/LogOpt.h"
#include "inputpanel/frmInput2019.h"
#include "instrument/Beep.h"
#include "platform/Paths.h"
#include "platform/SeamJournal.h"
#include "shell/FatalSignalReport.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"
#include "ui/DialogWidgetFactory.h"
#include "ui/FunWidgetFactory.h"
#include "ui/MessageDialog.h"
#include "ui/ModalAnswerer.h"
#include "ui/PlaceholderScreens.h"
#include "ui/ShieldWidget.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

#include <csignal>
#include <execinfo.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The length is given explicitly because the message contains NUL bytes: 6 bytes of text and line
// end plus 4 NULs make 10. Built from the bare literal, the array would stop at the first NUL and
// hold 6.
const QByteArray SplashQuit("QUIT\r\n\0\0\0\0", 10);

// Ends the process with a test failure rather than the report's exit status, should a handler be left installed.
void restoreDefaultSignals()
{
    for (int sig : FatalSignalReport::HandledSignals)
        std::signal(sig, SIG_DFL);
}

// The read end of a boot-splash FIFO under the sys root, opened before the start-up writes to it.
class SplashFifo
{
public:
    // Creates the FIFO and, if asked, opens its read end. ok tells only whether the FIFO could be
    // created; without a reader fd stays -1, which stands for a splash program that has already
    // gone.
    explicit SplashFifo(const QString &systemPath, bool withReader = true)
    {
        const QString path = Paths::resolve(systemPath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        ok = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
        // O_NONBLOCK lets the open return at once although no writer exists yet; a plain read-only
        // open would wait for one. O_CLOEXEC keeps the read end out of the child processes, so
        // this process alone holds it.
        if (ok && withReader)
            fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~SplashFifo()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Drains what has been written so far without waiting. The bytes are consumed, so a second
    // call returns only what arrived in between.
    QByteArray received() const
    {
        QByteArray all;
        char buf[64];
        ssize_t n;
        // The loop ends on 0, when no writer has the FIFO open, and on -1, when a writer is there
        // but the FIFO is empty. With no reader the fd test fails at once and the result is empty.
        while (fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0)
            all.append(buf, int(n));
        return all;
    }
    bool ok = false;
    int fd = -1;
};

// The report entries in a debug file's text: signal, frame count and the frame lines.
struct ReportEntry
{
    int sig = 0;
    int count = 0;
    QStringList frames;
};
// Parses the log text back into entries, so tests can compare the announced frame count with the
// frame lines really written. Text that does not fit the pattern is skipped without notice;
// callers therefore check the number of entries too.
QList<ReportEntry> reportEntries(const QString &text)
{
    // The three groups are the signal number, the frame count and the block of frame lines. Each
    // frame line must end in CR LF, and the closing quote, space and newline belong to the debug
    // line around the report.
    static const QRegularExpression entry(QStringLiteral(
        "\\] Debug: \"sigid:(\\d+)\\r\\nObtained (\\d+) stack frames\\.nm\\r\\n((?:[^\\r\\n]*\\r\\n)*)\" \\n"));
    QList<ReportEntry> out;
    for (auto it = entry.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ReportEntry e;
        e.sig = m.captured(1).toInt();
        e.count = m.captured(2).toInt();
        e.frames = m.captured(3).split(QStringLiteral("\r\n"));
        // As each line ends in CR LF, the split leaves an empty string at the end: two lines give
        // three parts. Dropping the last also turns an empty block into zero frames, not one empty
        // frame.
        e.frames.removeLast();
        out << e;
    }
    return out;
}

// Uses the given offset in seconds instead of the machine's time zone, so the expected date rests
// on the same offset as the code under test.
QDateTime localAt(std::time_t t, long offset)
{
    return QDateTime::fromSecsSinceEpoch(qint64(t), Qt::OffsetFromUTC, int(offset));
}

} // namespace

// Runs the start-up steps first one at a time inside this process, then as whole starts in a child
// process. Each test gets its own environment with an application folder and a sys root, and the
// singletons, translator, cursor and signal handlers it may leave behind are put back between
// tests. Commands run in this process are recorded, which lets the tests check even those that
// would end it.
class TestStartup : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

    // Goes through the stored settings, because the start-up steps read the language from there
    // and take no argument for it.
    void setLanguage(int language)
    {
        SystemConfig::GetInstance()->setSystemLanguage(language);
    }

    // The files and folders a main window reads from the sys root.
    void prepareBoard() const
    {
        QDir().mkpath(Paths::sys(QStringLiteral("/dev")));
        QDir().mkpath(Paths::sys(QStringLiteral("/sys/class/backlight/backlight.9")));
        // Opening for writing is enough to create the brightness file; it stays empty.
        QFile f(Paths::sys(QStringLiteral("/sys/class/backlight/backlight.9/brightness")));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    // Points the child at this test's application folder and sys root. The FIFO, database and log
    // files are thereby shared, and the test can judge the child by what it leaves in them.
    QProcessEnvironment childEnvironment() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("VETPCR_APP_DIR"), env->appDir());
        e.insert(QStringLiteral("VETPCR_SYS_ROOT"), env->sysRoot());
        e.insert(QStringLiteral("VETPCR_HW"), QStringLiteral("sim"));
        // With the offscreen platform the child can create windows on a machine without a display.
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return e;
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        // The signal report tests write into or list this folder directly, so it has to exist
        // before they start.
        QDir().mkpath(DebugLog::logFolder());
        // Recording is off by default and switched on just around the calls under test; entries
        // from setting up would otherwise end up in the compared order.
        SeamJournal::setEnabled(false);
        SeamJournal::clear();
    }

    void cleanup()
    {
        // First, so that a fault during the rest of the teardown ends the process in the usual
        // way.
        restoreDefaultSignals();
        ModalAnswerer::clear();
        SeamJournal::setEnabled(false);
        // The translator is a global object installed on the application, which outlives the test;
        // left in place it would translate texts in the tests that follow.
        QCoreApplication::removeTranslator(&g_curTranslator);
        // Override cursors form a stack, so they are popped until none is left; one call would
        // remove only the topmost.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        env.reset();
    }

    // ---- language, fonts, translation ----

    void languageTable_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("inputType");
        const QString yahei = QStringLiteral("Microsoft YaHei"), segoe = QStringLiteral("Segoe UI");
        QTest::newRow("0 Traditional Chinese") << 0 << yahei << "lan/Ostlin_zh.qm" << "zhuyin";
        QTest::newRow("1 English") << 1 << segoe << "lan/Ostlin_en.qm" << "english";
        QTest::newRow("2 Spanish") << 2 << segoe << "lan/Ostlin_sp.qm" << "english";
        QTest::newRow("3 Simplified Chinese") << 3 << yahei << "lan/Ostlin_zh_jt.qm" << "chinese";
        QTest::newRow("4 Portuguese") << 4 << segoe << "lan/Ostlin_por.qm" << "english";
        QTest::newRow("5 Japanese") << 5 << segoe << "lan/Ostlin_jp.qm" << "english";
        // Outside 1 to 5: the Traditional Chinese font and file, but English input.
        QTest::newRow("-1") << -1 << yahei << "lan/Ostlin_zh.qm" << "english";
        QTest::newRow("6") << 6 << yahei << "lan/Ostlin_zh.qm" << "english";
    }

    void languageTable()
    {
        QFETCH(int, language);
        QFETCH(QString, family);
        QFETCH(QString, file);
        QFETCH(QString, inputType);
        // The table is asked directly with a number, so values that are not stored languages, such
        // as -1 and 6, can be tried as well.
        const LanguageSettings s = Startup::languageSettings(language);
        QCOMPARE(s.fontFamily, family);
        QCOMPARE(s.translationFile, env->app(file));
        QCOMPARE(s.inputType, inputType);
    }

    // The stored language picks the family and the translation file; the font is 10 points whatever it was; the icon
    // font is registered.
    void applyLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("translated");
        QTest::newRow("3 with its file") << 3 << "Microsoft YaHei" << true;
        QTest::newRow("1 without a file") << 1 << "Segoe UI" << false;
    }

    void applyLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, family);
        QFETCH(bool, translated);
        QDir().mkpath(env->app(QStringLiteral("lan")));
        // The test translation is installed under the Simplified Chinese name only. Language 3
        // finds it and gets the text with its [zh_jt] mark; language 1 looks for Ostlin_en.qm,
        // finds nothing and must return the source text unchanged.
        QVERIFY(QFile::copy(QStringLiteral(STARTUP_QM), env->app(QStringLiteral("lan/Ostlin_zh_jt.qm"))));
        setLanguage(language);
        QFont big = QApplication::font();
        // Starts from a size other than 10, so the check below proves that the size is set and not
        // merely inherited.
        big.setPointSize(17);
        QApplication::setFont(big);

        Startup::applyLanguage();

        QCOMPARE(QApplication::font().family(), family);
        QCOMPARE(QApplication::font().pointSize(), 10);
        const QString source = QStringLiteral("数据库密码错误或者已损坏,原文件已备份");
        QCOMPARE(Startup::tr("数据库密码错误或者已损坏,原文件已备份"),
                 translated ? QStringLiteral("[zh_jt] ") + source : source);
        // The system may know the font as well: only an application font proves the registration.
        bool registered = false;
        // Application fonts have small integer ids, and an id that is not in use yields an empty
        // list, so probing 0 to 63 needs no knowledge of how many are loaded. The search stops at
        // the first match.
        for (int id = 0; id < 64 && !registered; ++id)
            registered = QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("FontAwesome"));
        QVERIFY(registered);
    }

    void applyLanguageWithTheBuiltFiles_data()
    {
        QTest::addColumn<int>("language");
        // Holds just the variable part of the name: "zh_jt" becomes Ostlin_zh_jt.qm, both in the
        // build folder and in the application folder.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("expected"); // the start-up's own notice
        const QString yahei = QStringLiteral("Microsoft YaHei"), segoe = QStringLiteral("Segoe UI");
        QTest::newRow("0") << 0 << "zh" << yahei << "數據庫密碼錯誤或者已損壞,原文件已備份";
        QTest::newRow("1") << 1 << "en" << segoe
                           << "Wrong database password or damaged database; the original file was backed up";
        QTest::newRow("2") << 2 << "sp" << segoe
                           << "Contraseña de base de datos errónea o base dañada; se guardó una copia del archivo original";
        QTest::newRow("3") << 3 << "zh_jt" << yahei << "数据库密码错误或者已损坏,原文件已备份";
        QTest::newRow("4") << 4 << "por" << segoe
                           << "Senha do banco de dados errada ou banco danificado; o arquivo original foi copiado";
        QTest::newRow("5") << 5 << "jp" << segoe
                           << "データベースのパスワードが誤っているか破損しています。元のファイルはバックアップしました";
    }

    // Each language with the file the build makes, installed where start-up looks for it.
    void applyLanguageWithTheBuiltFiles()
    {
        QFETCH(int, language);
        QFETCH(QString, file);
        QFETCH(QString, family);
        QFETCH(QString, expected);
        // QFile::copy() does not create folders, so the target folder has to be there first.
        QDir().mkpath(env->app(QStringLiteral("lan")));
        QVERIFY(QFile::copy(QStringLiteral(QM_DIR "/Ostlin_%1.qm").arg(file),
                            env->app(QStringLiteral("lan/Ostlin_%1.qm").arg(file))));
        setLanguage(language);

        Startup::applyLanguage();

        QCOMPARE(QApplication::font().family(), family);
        QCOMPARE(QApplication::font().pointSize(), 10);
        // The notice is looked up by its Chinese source text, so that text must match the source
        // string in the translation files to the character.
        QCOMPARE(Startup::tr("数据库密码错误或者已损坏,原文件已备份"), expected);
    }

    // ---- input panel ----

    void inputPanel_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("inputType");
        // Zhuyin opens on page 5 and the other input types on page 1. The traditional flag is off
        // for language 3 only, so English input keeps it on.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("labType");
        QTest::addColumn<bool>("traditional");
        // Zhuyin leaves labType as the colour scheme set it.
        QTest::newRow("0") << 0 << "zhuyin" << 5 << "英" << true;
        QTest::newRow("3") << 3 << "chinese" << 1 << "英" << false;
        QTest::newRow("1") << 1 << "english" << 1 << "中" << true;
        QTest::newRow("2") << 2 << "english" << 1 << "中" << true;
        QTest::newRow("4") << 4 << "english" << 1 << "中" << true;
        QTest::newRow("5") << 5 << "english" << 1 << "中" << true;
    }

    void inputPanel()
    {
        QFETCH(int, language);
        QFETCH(QString, inputType);
        setLanguage(language);
        frmInput2019 *panel = frmInput2019::Instance();
        // The panel is shown beforehand so that the hidden state checked afterwards is the work of
        // configureInputPanel().
        panel->show();

        Startup::configureInputPanel();

        QVERIFY(panel->isHidden());
        const QFont keyFont = panel->findChild<QPushButton *>(QStringLiteral("btnq"))->font();
        const QFont labelFont = panel->findChild<QLabel *>(QStringLiteral("labPinYin"))->font();
        // The family is spelled differently here from the application font's "Microsoft YaHei".
        // The comparison is case-sensitive, so the two spellings cannot be exchanged.
        QCOMPARE(keyFont.family(), QStringLiteral("MicroSoft Yahei"));
        QCOMPARE(keyFont.pixelSize(), 25);
        QCOMPARE(labelFont.family(), QStringLiteral("MicroSoft Yahei"));
        QCOMPARE(labelFont.pixelSize(), 22);
        QCOMPARE(panel->size(), QSize(650, 300));
        QCOMPARE(panel->getIconSize(), QSize(25, 25));
        QCOMPARE(panel->findChild<QWidget *>(QStringLiteral("widgetTop"))->maximumHeight(), 60);
        QCOMPARE(panel->getStyleName(), QStringLiteral("brown"));
        // The style name alone would not show that the colours were applied, so one colour from
        // the resulting style sheet is checked too.
        QVERIFY(panel->styleSheet().contains(QStringLiteral("background-color:#667481;")));
        QCOMPARE(panel->getPosition(), QStringLiteral("control"));
        QCOMPARE(panel->getInputType(), inputType);

        QFETCH(int, page);
        QFETCH(QString, labType);
        QFETCH(bool, traditional);
        QCOMPARE(panel->getCurrentPage(), page);
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("labType"))->text(), labType);
        QCOMPARE(panel->getIsTraditional(), traditional);
    }

    // ---- boot splash ----

    void stopPsplash_data()
    {
        QTest::addColumn<bool>("mnt");
        QTest::addColumn<bool>("tmp");
        QTest::addColumn<bool>("reader");
        QTest::addColumn<QString>("receiver");
        // With both FIFOs present the one under /mnt is served and the one under /tmp must stay
        // empty.
        QTest::newRow("both: the first") << true << true << true << "mnt";
        QTest::newRow("only /tmp") << false << true << true << "tmp";
        QTest::newRow("neither") << false << false << true << "";
        // The FIFO exists but nobody reads it. A blocking open for writing would wait for ever
        // here, so the row passes only if stopPsplash() gets past it.
        QTest::newRow("splash gone: no reader") << true << false << false << "";
    }

    void stopPsplash()
    {
        QFETCH(bool, mnt);
        QFETCH(bool, tmp);
        QFETCH(bool, reader);
        QFETCH(QString, receiver);
        // The readers live until the end of the test: bytes in a FIFO are lost once both ends are
        // closed, so closing them before received() would lose the message.
        std::unique_ptr<SplashFifo> mntFifo, tmpFifo;
        if (mnt)
            mntFifo = std::make_unique<SplashFifo>(QStringLiteral("/mnt/.psplash/psplash_fifo"), reader);
        if (tmp)
            tmpFifo = std::make_unique<SplashFifo>(QStringLiteral("/tmp/psplash_fifo"), reader);
        QVERIFY(!mntFifo || mntFifo->ok);
        QVERIFY(!tmpFifo || tmpFifo->ok);

        Startup::stopPsplash();

        if (mntFifo)
            QCOMPARE(mntFifo->received(), receiver == QLatin1String("mnt") ? SplashQuit : QByteArray());
        if (tmpFifo)
            QCOMPARE(tmpFifo->received(), receiver == QLatin1String("tmp") ? SplashQuit : QByteArray());
        // Holds for all four rows: the splash is killed by name whether or not a FIFO took the
        // message, and exactly once.
        QCOMPARE(env->commands().callTexts(), QStringList{QStringLiteral("killall psplash")});
    }

    // ---- root-file-system hand-over ----

    // The flag is 0 in the settings before anything else happens; then the wait, the flushes, the start scripts
    // stopped, the updater started in the background and this process's own name ended.
    void rootfsHandOver()
    {
        // Notes in the journal, at the wait, whether the flag is already stored as 0.
        struct FlagWatchingClock : ManualClock
        {
            // The wait is the one point inside checkRootfsUpdate() where the test gets control, so
            // the stored state is looked at here.
            void sleepMs(qint64 ms) override
            {
                // Reads the settings file itself rather than asking SystemConfig, because a value
                // held only in memory would not survive a restart.
                QFile ini(SystemConfig::settingsPath());
                const bool keyZero =
                    ini.open(QIODevice::ReadOnly) && ini.readAll().contains("rootfs_update_flg=0");
                const bool fileGone = !QFileInfo::exists(SystemConfig::rootfsFlagPath());
                // Notes 0 only if the key is 0 in the file and the separate flag file is gone;
                // either one missing gives "flag 1". The note is made before the wait is passed
                // on, so it stands directly before "sleep 3000".
                SeamJournal::record(QStringLiteral("flag %1").arg(keyZero && fileGone ? 0 : 1));
                ManualClock::sleepMs(ms);
            }
        } clock;
        Clock::setInstance(&clock);
        QDir().mkpath(env->app(QStringLiteral("update")));
        // Set before recording begins, so the flushes caused by storing the 1 are not in the
        // journal.
        SystemConfig::GetInstance()->set_system_rootfs_update(1);
        QCOMPARE(SystemConfig::GetInstance()->get_system_rootfs_update(), 1);
        SeamJournal::setEnabled(true);

        Startup::checkRootfsUpdate();

        SeamJournal::setEnabled(false);
        const QStringList journal = SeamJournal::entries();
        int first = 0;
        // Looks for the flag note instead of assuming a position, since the number of flushes made
        // while storing the 0 is not fixed.
        while (first < journal.size() && !journal.at(first).startsWith(QLatin1String("flag ")))
            ++first;
        QVERIFY2(first < journal.size(), qPrintable(journal.join(QLatin1Char('\n'))));
        // Only the settings store's own flushes may come before.
        for (int i = 0; i < first; ++i)
            QCOMPARE(journal.at(i), QStringLiteral("sync"));
        const QStringList expected = {
            QStringLiteral("flag 0"),
            QStringLiteral("sleep 3000"),
            QStringLiteral("sync"),
            QStringLiteral("sync"),
            QStringLiteral("sync"),
            QStringLiteral("run killall monitor.sh"),
            QStringLiteral("run killall auto_run.sh"),
            QStringLiteral("run %1 (detached)").arg(env->app(QStringLiteral("update/sysUpdate"))),
            QStringLiteral("run killall tst_startup"),
        };
        // Everything from the flag note on must match, in order and with nothing after it. The
        // last entry names this test's own process; the command is recorded and not carried out,
        // otherwise the test would end there.
        QCOMPARE(journal.mid(first), expected);
        const QList<RecordingCommandRunner::Call> calls = env->commands().calls();
        QCOMPARE(calls.size(), 4);
        // Index 2 is the updater, after the two script kills. It must be detached, because the
        // next command ends the process that started it.
        QVERIFY(calls.at(2).detached);
        QVERIFY(calls.at(2).args.isEmpty());
        QCOMPARE(SystemConfig::GetInstance()->get_system_rootfs_update(), 0);
        // The watching clock is a local object, so the environment's clock is put back before it
        // goes out of scope.
        Clock::setInstance(&env->clock());
    }

    void noFlagNoHandOver()
    {
        // Creates the settings before recording starts, so that loading or first writing them
        // cannot add entries.
        SystemConfig::GetInstance();
        SeamJournal::setEnabled(true);
        Startup::checkRootfsUpdate();
        SeamJournal::setEnabled(false);
        QVERIFY(env->commands().calls().isEmpty());
        QCOMPARE(env->clock().sleptMs(), 0);
        QCOMPARE(SeamJournal::entries().filter(QStringLiteral("sync")).size(), 0);
    }

    // ---- database, main window and the recreated-database notice ----

    void databaseAndFirstScreen_data()
    {
        QTest::addColumn<QByteArray>("oldFile");
        QTest::addColumn<int>("openResult");
        // The number is the expected openResult(): 2 when no file was there and a new one was
        // made, 0 when an existing file was set aside first. Only 0 leads to the notice.
        QTest::newRow("none yet: created") << QByteArray() << 2;
        QTest::newRow("unreadable with the key: set aside and recreated") << QByteArray(4096, 'x') << 0;
    }

    // Tables are created; a recreated database leads to the first screen, then to the translated notice on its
    // shield, and after the confirmation start-up goes on.
    void databaseAndFirstScreen()
    {
        QFETCH(QByteArray, oldFile);
        QFETCH(int, openResult);
        prepareBoard();
        QDir().mkpath(env->app(QStringLiteral("lan")));
        QVERIFY(QFile::copy(QStringLiteral(STARTUP_QM), env->app(QStringLiteral("lan/Ostlin_zh_jt.qm"))));
        setLanguage(3);
        // An empty array stands for no file at all; writing it would instead leave an empty file
        // behind.
        if (!oldFile.isEmpty())
            env->writeFile(QStringLiteral("AppDatabase.db"), oldFile);
        // These singletons are dropped so that they are built again inside this test's
        // environment.
        TestAccess::reset<LogOpt>();
        TestAccess::reset<Beep>();
        TestAccess::reset<FunWidgetFactory>();
        TestAccess::reset<DialogWidgetFactory>();

        QStringList notices;
        int screenAtNotice = -1;
        int shieldsAtNotice = 0;
        // Runs while the message box is open and records what is on screen at that moment;
        // afterwards it would be too late, as the box and its shield are gone. It keeps references
        // to the locals above, and cleanup() removes it.
        ModalAnswerer::install([&](QDialog *box) {
            notices << box->findChild<QLabel *>(QStringLiteral("msgLabel"))->text();
            // Gives -1 if there is no main window or it is not visible, so a notice that came too
            // early fails the screen check below.
            screenAtNotice = MainWindow::GetInstance() && MainWindow::GetInstance()->isVisible()
                                 ? MainWindow::GetInstance()->currentFunWidgetId()
                                 : -1;
            // The condition counts as 0 or 1, so the sum is the number of visible shields.
            for (QWidget *w : QApplication::allWidgets())
                shieldsAtNotice += qobject_cast<ShieldWidget *>(w) && w->isVisible();
            // Confirms the box through a real click, which lets noticeRecreatedDatabase() return.
            QTest::mouseClick(box->findChild<QToolButton *>(QStringLiteral("yesBtn")), Qt::LeftButton);
        });
        {
            // The inner block ends the Startup object before the singletons are reset further
            // down, while the application itself runs on.
            Startup startup;
            Startup::applyLanguage();
            QVERIFY(startup.openDatabase());
            QCOMPARE(startup.openResult(), openResult);
            {
                // The query uses the shared database, so it runs under its lock. The locker is
                // declared first and thus destroyed last, after the query is finished; the block
                // releases both before start-up continues.
                DbConnection::Locker locker(&DbConnection::lock());
                QSqlQuery q(DbConnection::forThisThread());
                QVERIFY(q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")));
                QStringList tables;
                while (q.next())
                    tables << q.value(0).toString();
                QVERIFY2(tables.contains(QStringLiteral("SampleInfoTable")) && tables.contains(QStringLiteral("LogInfoTable")),
                         qPrintable(tables.join(QLatin1Char(' '))));
            }
            Startup::configureInputPanel();
            startup.showMainWindow();
            // The measurement screen must be current before the notice is asked for, as the notice
            // appears on top of it.
            QCOMPARE(startup.mainWindow()->currentFunWidgetId(), int(IFunWidget::WGT_MEASURE));
            QCOMPARE(startup.mainWindow()->dbManage(), startup.dbManage());
            Startup::flashInputPanel();
            // After flashInputPanel() the panel has to be hidden again, or it would cover the
            // first screen.
            QVERIFY(frmInput2019::Instance()->isHidden());
            startup.noticeRecreatedDatabase();

            if (openResult == 0) {
                QCOMPARE(notices, QStringList{QStringLiteral("[zh_jt] 数据库密码错误或者已损坏,原文件已备份")});
                QCOMPARE(screenAtNotice, int(IFunWidget::WGT_MEASURE));
                QCOMPARE(shieldsAtNotice, 1);
                // The backup must hold the old bytes unchanged: setting the file aside may not
                // lose data, even when the key does not open it.
                QCOMPARE(TestEnv::readFile(env->app(QStringLiteral("AppDatabase_backup.db"))), oldFile);
            } else {
                QVERIFY(notices.isEmpty());
            }
            // No event loop is running here, so objects given to deleteLater() would stay alive.
            // Sending the deferred deletes by hand ends them now, once while Startup exists and
            // again for those its destructor leaves.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TestAccess::reset<PlaceholderScreen>();
        TestAccess::reset<Beep>();
        TestAccess::reset<LogOpt>();
        TestAccess::reset<DbConnection>();
    }

    // ---- whole starts, in a process of their own ----

    void wholeStart_data()
    {
        QTest::addColumn<bool>("openable");
        QTest::newRow("database opens") << true;
        QTest::newRow("no database can be opened") << false;
    }

    // Without a database the process ends with -1 before anything is shown and leaves the splash running; with
    // one it stops the splash and shows the measurement screen.
    void wholeStart()
    {
        QFETCH(bool, openable);
        prepareBoard();
        // A folder with something in it takes the database's name, so no database file can be
        // opened or created there.
        if (!openable)
            QVERIFY(QDir().mkpath(env->app(QStringLiteral("AppDatabase.db/not-a-file"))));
        // Opened before the child starts, because the child finds a reader only if this end is
        // already open. The message then waits in the FIFO until it is read after the child has
        // ended.
        SplashFifo splash(QStringLiteral("/tmp/psplash_fifo"));
        QVERIFY(splash.ok);

        QProcess child;
        child.setProcessEnvironment(childEnvironment());
        child.start(QStringLiteral(STARTUP_CHILD), {QStringLiteral("start")});
        QVERIFY(child.waitForFinished(30000));
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        const QString log = TestEnv::debugLogText();
        if (openable) {
            QCOMPARE(child.exitCode(), 0);
            QVERIFY2(out.contains(QStringLiteral("shown %1\n").arg(int(IFunWidget::WGT_MEASURE))), qPrintable(out));
            QCOMPARE(splash.received(), SplashQuit);
            // The child's commands are not in this process's recorder, so its debug log has to
            // show whether the splash was killed.
            QVERIFY(log.contains(QStringLiteral("killall psplash")));
        } else {
            // An exit status keeps only its low 8 bits, so -1 arrives as 255.
            QCOMPARE(child.exitCode(), 255);
            QVERIFY2(out.contains(QStringLiteral("windows 0\n")), qPrintable(out));
            QVERIFY(!out.contains(QStringLiteral("shown")));
            QCOMPARE(splash.received(), QByteArray());
            QVERIFY(!log.contains(QStringLiteral("killall psplash")));
        }
    }

    // ---- fatal-signal report ----

    void fatalSignal_data()
    {
        QTest::addColumn<int>("sig");
        QTest::newRow("segmentation fault") << int(SIGSEGV);
        QTest::newRow("terminate") << int(SIGTERM);
        QTest::newRow("interrupt") << int(SIGINT);
        QTest::newRow("hang-up") << int(SIGHUP);
        QTest::newRow("quit") << int(SIGQUIT);
    }

    // One entry in the day's file, status 0.
    void fatalSignal()
    {
        QFETCH(int, sig);
        QProcess child;
        child.setProcessEnvironment(childEnvironment());
        child.start(QStringLiteral(STARTUP_CHILD), {QStringLiteral("signal"), QString::number(sig)});
        QVERIFY(child.waitForStarted());
        // No signal is sent for SIGSEGV: the child brings the fault about itself, without being
        // told. The other four are sent from here once the child has said it is ready.
        if (sig != SIGSEGV) {
            // waitForReadyRead() may return with part of a line, so the loop goes on until a whole
            // one is there. A signal sent before "ready" could arrive ahead of the handlers and
            // end the child without a report.
            while (!child.canReadLine())
                QVERIFY(child.waitForReadyRead(30000));
            QCOMPARE(child.readLine(), QByteArray("ready\n"));
            ::kill(pid_t(child.processId()), sig);
        }
        QVERIFY(child.waitForFinished(30000));
        // A normal exit with 0 shows that the report ended the process itself; a process killed by
        // the signal would be seen as a crash.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);

        const QDate today = QDate::currentDate();
        QString text = QString::fromUtf8(TestEnv::readFile(DebugLog::logFilePath(today)));
        if (!text.contains(QStringLiteral("sigid:")))   // the child ran across midnight
            text = QString::fromUtf8(TestEnv::readFile(DebugLog::logFilePath(today.addDays(1))));
        QVERIFY(text.contains(QStringLiteral("child ready for signal %1").arg(sig)));
        // The plain count is taken beside the parsed entries: an entry that is damaged or written
        // twice would otherwise escape the pattern.
        QCOMPARE(text.count(QStringLiteral("sigid:")), 1);
        const QList<ReportEntry> entries = reportEntries(text);
        QCOMPARE(entries.size(), 1);
        const ReportEntry &e = entries.first();
        QCOMPARE(e.sig, sig);
        QVERIFY(e.count >= 1 && e.count <= FatalSignalReport::MaxFrames);
        QCOMPARE(e.frames.size(), e.count);
        // At least one frame must name the child's program, which shows that the stack is that of
        // the signalled process.
        QVERIFY2(e.frames.filter(QStringLiteral("startup_child")).size() >= 1, qPrintable(e.frames.join('\n')));
    }

    void dayFileName_data()
    {
        QTest::addColumn<QDateTime>("utc");
        QTest::addColumn<int>("offset");
        // Builds the instants in UTC, so the rows mean the same on a machine in any time zone; the
        // offset is applied separately.
        const auto at = [](int y, int m, int d, int h, int mi, int s) {
            return QDateTime(QDate(y, m, d), QTime(h, mi, s), Qt::UTC);
        };
        QTest::newRow("epoch") << at(1970, 1, 1, 0, 0, 0) << 0;
        QTest::newRow("last second of a leap day") << at(2024, 2, 29, 23, 59, 59) << 0;
        QTest::newRow("the day after") << at(2024, 3, 1, 0, 0, 0) << 0;
        // 16:00 UTC plus 8 hours is midnight, so the name already carries 20240101. One second
        // less, in the next row, is still 23:59:59 on 20231231.
        QTest::newRow("east: new year already") << at(2023, 12, 31, 16, 0, 0) << 8 * 3600;
        QTest::newRow("east: not yet") << at(2023, 12, 31, 15, 59, 59) << 8 * 3600;
        // 03:00 UTC on 1 March minus 5 hours is 22:00 the evening before, which gives 20240229.
        QTest::newRow("west: still the leap day") << at(2024, 3, 1, 3, 0, 0) << -5 * 3600;
        QTest::newRow("2100 is no leap year") << at(2100, 3, 1, 12, 0, 0) << 0;
        QTest::newRow("2000 is one") << at(2000, 2, 29, 12, 0, 0) << 0;
    }

    void dayFileName()
    {
        QFETCH(QDateTime, utc);
        QFETCH(int, offset);
        char name[64];
        QVERIFY(FatalSignalReport::dayFileName(std::time_t(utc.toSecsSinceEpoch()), offset, name, sizeof name));
        // The expected name comes from Qt's calendar, so the function's own date arithmetic is
        // checked against an independent one.
        QCOMPARE(QString::fromLatin1(name),
                 QStringLiteral("DebugLog_%1.txt").arg(localAt(utc.toSecsSinceEpoch(), offset).toString("yyyyMMdd")));
        // A name such as DebugLog_20240229.txt needs 21 characters and a NUL, 22 bytes. With 8 the
        // function has to refuse instead of cutting the name short.
        char tooSmall[8];
        QVERIFY(!FatalSignalReport::dayFileName(std::time_t(utc.toSecsSinceEpoch()), offset, tooSmall,
                                                sizeof tooSmall));
    }

    void report_data()
    {
        QTest::addColumn<qint64>("later");
        QTest::addColumn<bool>("fullDay");
        QTest::newRow("at once") << qint64(0) << false;
        // Prepared once at start-up, the report still finds the day it is written on.
        QTest::newRow("three days on") << qint64(3 * 86400 + 5 * 3600 + 17) << false;
        // Whatever the caps say, the report is written.
        QTest::newRow("after a full day") << qint64(0) << true;
    }

    // The debug log's line with the report in quotes, appended to what the day's file already holds.
    void report()
    {
        QFETCH(qint64, later);
        QFETCH(bool, fullDay);
        QVERIFY(FatalSignalReport::prepare());
        // The shifted row adds 3 days, 5 hours and 17 seconds, 277217 seconds in all, so a path
        // fixed at prepare() would point to the wrong day.
        const std::time_t when = std::time(nullptr) + later;
        // Takes the offset stored by prepare(), the same one the report uses, so that both sides
        // agree on date and time.
        const QDateTime local = localAt(when, FatalSignalReport::preparedUtcOffset());
        const QString path = DebugLog::logFilePath(local.date());
        env->writeFile(QStringLiteral("debugLog/") + QFileInfo(path).fileName(), "[earlier] Debug: line\n");
        // A day's file at its cap and a folder past its cap (sparse: no disk is used).
        qint64 before = 0;
        if (fullDay) {
            QFile day(path);
            QVERIFY(day.resize(DebugLog::DayCapBytes));
            QFile folder(DebugLog::logFolder() + QStringLiteral("/DebugLog_20000101.txt"));
            // One file of the folder cap's full size puts the folder over its limit together with
            // the day's file.
            QVERIFY(folder.open(QIODevice::WriteOnly) && folder.resize(DebugLog::FolderCapBytes));
            // The first line is 22 bytes, as sizeof also counts the closing NUL. Resizing filled
            // the rest of the file with zero bytes, and their number is kept so that they can be
            // cut out again.
            before = DebugLog::DayCapBytes - qint64(sizeof "[earlier] Debug: line\n" - 1);
        }
        void *frames[FatalSignalReport::MaxFrames];
        const int count = backtrace(frames, FatalSignalReport::MaxFrames);
        QVERIFY(count > 0);

        QCOMPARE(FatalSignalReport::writeReport(SIGBUS, frames, count, when), 0);

        // Cuts out the zero bytes behind the first 22, so both kinds of row can be compared with
        // the same text. Where the file was not enlarged, before is 0 and nothing is removed.
        const QByteArray text = TestEnv::readFile(path).remove(22, before);
        // Starts with the earlier line, which proves that the report is appended. SIGBUS is signal
        // 7 on Linux, hence the number in the text.
        const QByteArray head = "[earlier] Debug: line\n["
                                + QLocale::system().toString(local, QStringLiteral("yyyy-MM-dd hh:mm:ss ddd")).toUtf8()
                                + "] Debug: \"sigid:7\r\nObtained " + QByteArray::number(count)
                                + " stack frames.nm\r\n";
        QVERIFY2(text.startsWith(head), text.left(200).constData());
        // The last frame line ends in CR LF; then come the closing quote, a space and a newline,
        // as in an ordinary quoted debug line.
        QVERIFY(text.endsWith("\r\n\" \n"));
        const QList<ReportEntry> entries = reportEntries(QString::fromUtf8(text));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().frames.size(), count);
        QStringList written = entries.first().frames;
#ifdef __SANITIZE_ADDRESS__
        // The address sanitizer puts its own backtrace() in place of the C library's: its frame comes first.
        QVERIFY(written.first().contains(QStringLiteral("libasan")));
        written.removeFirst();
#endif
        // The stack was taken in this function, so the first frame must lie in the test program.
        QVERIFY(written.first().contains(QStringLiteral("tst_startup")));
    }

    // The report goes only into the log's own plain file: a link at the day's name is not written through, and a
    // FIFO there (held open by a reader, so that a write would show) is neither waited on nor written.
    void reportIntoWhatIsNoFile_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("link") << false;
        QTest::newRow("FIFO") << true;
    }
    void reportIntoWhatIsNoFile()
    {
        QFETCH(bool, fifo);
        QVERIFY(FatalSignalReport::prepare());
        const std::time_t when = std::time(nullptr);
        const QString path = DebugLog::logFilePath(localAt(when, FatalSignalReport::preparedUtcOffset()).date());
        // The link's target is an ordinary file with known content, so a write through the link
        // would show as a change.
        env->writeFile(QStringLiteral("outside.txt"), "outside\n");
        int reader = -1;
        if (fifo) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            // Non-blocking, as no writer exists yet. With this reader in place a write into the
            // FIFO would succeed and leave bytes behind, which the check at the end would find.
            reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
            QVERIFY(reader >= 0);
        } else {
            QVERIFY(QFile::link(env->app(QStringLiteral("outside.txt")), path));
        }
        void *frames[FatalSignalReport::MaxFrames];
        const int count = backtrace(frames, FatalSignalReport::MaxFrames);

        // The status is 0 in both rows although neither target may take the report; that refusal
        // is not reported as an error.
        QCOMPARE(FatalSignalReport::writeReport(SIGTERM, frames, count, when), 0);

        QCOMPARE(TestEnv::readFile(env->app(QStringLiteral("outside.txt"))), QByteArray("outside\n"));
        if (reader >= 0) {
            char byte;
            // 0 means that no writer is there and -1 that the FIFO is empty; only 1 would mean
            // that something was written.
            QVERIFY(::read(reader, &byte, 1) <= 0); // nothing in it
            ::close(reader);
        }
    }

    // Without a frame there is no frame text: nothing is written and the status is 1.
    void reportWithoutFrames()
    {
        QVERIFY(FatalSignalReport::prepare());
        const std::time_t when = std::time(nullptr);
        void *frames[1] = {nullptr};
        QCOMPARE(FatalSignalReport::writeReport(SIGSEGV, frames, 0, when), 1);
        // The folder must hold no file at all, so neither prepare() nor the refused report may
        // create the day's file.
        QVERIFY(QDir(DebugLog::logFolder()).entryList(QDir::Files).isEmpty());
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included here,
// after the class.
VETPCR_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
