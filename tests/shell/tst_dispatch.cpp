#include "MainWindowFixture.h"
#include "TestAccess.h"

#include "FakeControllerPort.h"
#include "MediumReadFault.h"
#include "../settings/CalibrationRunner.h"
#include "datastore/DbManage.h"
#include "instrument/serialPortProc/SerialPortProc.h"
#include "network/NetWorkProc.h"
#include "results/PrintFactory.h"
#include "core/CommandEventTypes.h"
#include "ui/MessageDialog.h"

#include <QDialog>
#include <QSignalSpy>

namespace {
enum class Goes { Window, Http, Controller };

// The numbers the window keeps, and the server commands; everything else is the controller link's.
Goes destinationOf(int cmd)
{
    static const QList<int> window = {1, 2, 28, 29, 30, 31, 32, 33, 34, 35, 37, 50, 51, 52, 58, 59};
    static const QList<int> http = {38, 39, 40, 41, 42, 43, 46, 48, 49, 53};
    if (window.contains(cmd))
        return Goes::Window;
    if (http.contains(cmd))
        return Goes::Http;
    return Goes::Controller;
}

QThread *threadNamed(MainWindow *w, const char *name)
{
    for (QThread *t : w->workerThreads())
        if (t->objectName() == QLatin1String(name))
            return t;
    return nullptr;
}

struct Notice
{
    QString text;
    bool noticeStyle = false;
    bool hasParent = false;
};

// Answers every message box, keeping what it showed.
QList<Notice> &answerNotices()
{
    static QList<Notice> shown;
    shown.clear();
    ModalAnswerer::install([](QDialog *box) {
        // The touch calibration (command 30) is left without touches: it ends as an incomplete run.
        if (!box->findChild<QLabel *>(QStringLiteral("msgLabel")))
            return;
        Notice n;
        n.text = box->findChild<QLabel *>(QStringLiteral("msgLabel"))->text();
        n.noticeStyle = box->findChild<QToolButton *>(QStringLiteral("yesBtn"))->isVisible()
                        && !box->findChild<QToolButton *>(QStringLiteral("saveBtn"))->isVisible();
        n.hasParent = box->parentWidget() != nullptr;
        shown << n;
        box->findChild<QToolButton *>(QStringLiteral("yesBtn"))->click();
    });
    return shown;
}

QList<int> eventNumbers(const QList<QPair<int, QVariant>> &events)
{
    QList<int> numbers;
    for (const auto &e : events)
        numbers << e.first;
    return numbers;
}
} // namespace

class TestDispatch : public QObject
{
    Q_OBJECT
    std::unique_ptr<MainWindowFixture> fx;
    std::unique_ptr<FakeControllerPort> port;

    // Jobs the print worker holds until the test reports them finished.
    void holdPrintJobs() { TestAccess::setHoldPrintJobs(true); }
    void finishPrintJob(MainWindow *w, int way)
    {
        QMetaObject::invokeMethod(w->printFactory(), "finishHeldJob", Qt::QueuedConnection, Q_ARG(int, way));
    }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<MainWindowFixture>();
        port = std::make_unique<FakeControllerPort>();
        TestAccess::setHoldPrintJobs(false);
        for (int type : {IFunWidget::WGT_SETTING, IFunWidget::WGT_DATA_MANAGE})
            FunWidgetFactory::registerWidget(
                IFunWidget::WidgetType(type), [type] { return static_cast<IFunWidget *>(ProbeScreen::of(type)); },
                FunWidgetFactory::Lifetime::Hidden);
    }
    void cleanup()
    {
        fx.reset();
        TestAccess::setHoldPrintJobs(false);
        port.reset();
    }

    // Four threads in their order, each with its worker; stopping them ends the workers with them, last thread
    // first, and leaves nothing running.
    void workerThreadsStartAndStopInOrder()
    {
        SystemConfig::GetInstance()->setPrintDevice(2);
        MainWindow *w = fx->make();
        const QList<QThread *> threads = w->workerThreads();
        QStringList names;
        for (QThread *t : threads) {
            names << t->objectName();
            QVERIFY(t->isRunning());
            QCOMPARE(t->priority(), QThread::InheritPriority);
        }
        QCOMPARE(names, (QStringList{"m_comThread", "m_netThread", "m_httpThread", "m_workThread"}));
        QCOMPARE(threads[2]->parent(), w);
        QVERIFY(!threads[0]->parent() && !threads[1]->parent() && !threads[3]->parent());

        QPointer<SerialPortProc> link = SerialPortProc::GetInstance();
        QPointer<NetWorkProc> pcLink = NetWorkProc::GetInstance();
        QPointer<HttpFun> http = w->httpFun();
        QPointer<PrintFactory> printer = w->printFactory();
        QCOMPARE(link->thread(), threads[0]);
        QCOMPARE(pcLink->thread(), threads[1]);
        QCOMPARE(http->thread(), threads[2]);
        QCOMPARE(printer->thread(), threads[3]);
        QVERIFY(!http->parent() && !printer->parent());
        // The printer type of the settings reaches the print worker.
        QTRY_COMPARE(TestAccess::printerType(*printer), 2);

        QPointer<QThread> http_thread = threads[2];
        QPointer<QThread> com_thread = threads[0];
        capturedDebug().clear();
        w->stopWorkerThreads();
        QStringList stopped;
        for (const QString &line : std::as_const(capturedDebug()))
            if (line.startsWith(QLatin1String("worker thread stopped:")))
                stopped << line.section(QLatin1Char('"'), 1, 1);
        QCOMPARE(stopped, (QStringList{"m_workThread", "m_httpThread", "m_netThread", "m_comThread"}));
        QVERIFY(w->workerThreads().isEmpty());
        QVERIFY(link.isNull() && pcLink.isNull() && http.isNull() && printer.isNull());
        QVERIFY(com_thread.isNull());
        QVERIFY(http_thread && !http_thread->isRunning());

        // With the print thread gone, print jobs are dropped without counting.
        fx->window->run();
        QSignalSpy prints(w, &MainWindow::startPrint);
        w->sendCtlCmdSlot(Cmd_print, QStringLiteral("/app/report.bmp"));
        QCOMPARE(prints.size(), 0);
        QCOMPARE(w->printJobCount(PRINT_WAY_PRIMARY), 0);
    }

    // Every number reaches the window, the HTTP client on its thread, or the controller link; the link writes
    // 4 to 21 on its own thread and logs and drops every other number it gets.
    void commandTable()
    {
        MainWindow *w = fx->makeAndRun();
        HttpFun *http = w->httpFun();
        SerialPortProc *link = SerialPortProc::GetInstance();
        QTRY_COMPARE(fx->httpRequests(), QList<int>{Cmd_getUpgradePackageInfo});
        answerNotices();

        QList<int> commands;
        for (int cmd = -1; cmd <= 60; ++cmd)
            commands << cmd;
        commands << 99 << 1000;
        QList<int> toHttp, written, dropped, httpNoted, droppedNoted;
        for (int cmd : std::as_const(commands)) {
            const Goes goes = destinationOf(cmd);
            if (goes == Goes::Http)
                toHttp << cmd;
            else if (goes == Goes::Controller && cmd >= 4 && cmd <= 21)
                written << cmd;
            else if (goes == Goes::Controller)
                dropped << cmd;

            capturedDebug().clear();
            w->sendCtlCmdSlot(cmd, QVariant(cmd * 10));
            if (capturedDebug().contains(QStringLiteral("sendCtlCmdSlot emit sendHttpRequest(cmd, data)")))
                httpNoted << cmd;
            if (capturedDebug().contains(QStringLiteral("sendPortNo:  -1"))
                && capturedDebug().contains(QStringLiteral("int SerialPortProc::sendCtlCmd(int, QVariant) portNo err!!")))
                droppedNoted << cmd;
        }
        QCOMPARE(httpNoted, toHttp);
        QCOMPARE(droppedNoted, dropped);

        // Markers behind them on both queues: once they are through, so is everything sent before.
        w->sendCtlCmdSlot(Cmd_pingServer, QStringLiteral("marker"));
        link->sendCtlCmd(21, QByteArray("marker"));
        QTRY_COMPARE(TestAccess::received(*http).last().value, QVariant(QStringLiteral("marker")));
        QTRY_VERIFY(!port->writes().isEmpty() && port->writes().last().bytes.contains("marker"));

        QList<int> httpGot;
        for (const HttpFun::Request &r : TestAccess::received(*http).mid(1, TestAccess::received(*http).size() - 2)) {
            httpGot << r.cmd;
            QCOMPARE(r.value, QVariant(r.cmd * 10));
            QCOMPARE(r.thread, threadNamed(w, "m_httpThread"));
        }
        QCOMPARE(httpGot, toHttp);

        QList<int> linkGot;
        // One frame per command, in order, written by the link's thread; the value's text is the parameters.
        static const QList<int> ids = {0x78, 0x81, 0x82, 0x83, 0x80, 0x87, 0x86, 0xEE, 0x95,
                                       0x84, 0x88, 0x85, 0x89, 0x90, 0x96, 0x98, 0x99, 0x92};
        const QList<FakeControllerPort::Write> writes = port->writes();
        for (const FakeControllerPort::Write &wr : writes.mid(0, writes.size() - 1)) {
            const int cmd = ids.indexOf(quint8(wr.bytes.at(6))) + 4;
            linkGot << cmd;
            QCOMPARE(wr.bytes.mid(7, wr.bytes.size() - 9), QByteArray::number(cmd * 10));
            QCOMPARE(wr.thread, threadNamed(w, "m_comThread"));
        }
        QCOMPARE(linkGot, written);
    }

    // The commands the window carries out through a worker or a signal of its own.
    void windowCommandsReachTheirReceivers()
    {
        MainWindow *w = fx->makeAndRun();
        NetWorkProc *pcLink = NetWorkProc::GetInstance();
        SerialPortProc *link = SerialPortProc::GetInstance();
        QSignalSpy ntpOnOff(w, &MainWindow::senmNtpOnOff);
        QSignalSpy netTime(w, &MainWindow::send_get_net_time);

        emit w->currentFunWidget()->sendCmd(Cmd_rebuildUdpSocket);
        QTRY_COMPARE(TestAccess::rebuildCount(*pcLink), 1);
        QCOMPARE(TestAccess::lastRebuildThread(*pcLink), threadNamed(w, "m_netThread"));

        w->sendCtlCmdSlot(Cmd_ntpOnOff, false);
        w->sendCtlCmdSlot(Cmd_getNetTime, true);
        QCOMPARE(ntpOnOff.size(), 1);
        QCOMPARE(ntpOnOff.at(0).at(0), QVariant(false));
        QCOMPARE(netTime.size(), 1);
        QCOMPARE(netTime.at(0).at(0), QVariant(true));

        // Time-sequence run: the link writes the numbered file, whole, on its own thread.
        installTimeSequenceFile(timeSequenceFile(3000));
        w->sendCtlCmdSlot(Cmd_sendTimingSequenc, int(TimeSequenc_Test));
        QVERIFY(link->isBusy());
        QTRY_COMPARE(port->writes().size(), 1);
        QCOMPARE(port->writes()[0].bytes, timeSequenceFile(3000));
        QCOMPARE(port->writes()[0].thread, threadNamed(w, "m_comThread"));
    }

    void touchCalibration_data()
    {
        QTest::addColumn<QPoint>("lastOffset");
        QTest::addColumn<int>("result");
        QTest::newRow("plausible") << QPoint() << 1;
        QTest::newRow("last touch off") << QPoint(0, 80) << 0;
    }
    // The calibration runs with the window hidden; afterwards the devices are looked at again before its result
    // goes out as event 26.
    void touchCalibration()
    {
        QFETCH(QPoint, lastOffset);
        QFETCH(int, result);
        SimulatedTouchCalibrationBackend backend;
        TestAccess::setTouchCalibrationBackend(&backend);
        MainWindow *w = fx->makeAndRun();
        ProbeScreen *measure = ProbeScreen::of(IFunWidget::WGT_MEASURE);
        measure->events.clear();
        MainWindowFixture::touch(Paths::sys(QStringLiteral("/dev/udisk11110")));

        CalibrationRunner run;
        run.offsets[4] = lastOffset;
        bool windowShown = true;
        run.during = [&](TouchCalibration *) { windowShown = w->isVisible(); };
        run.install();
        w->sendCtlCmdSlot(Cmd_touchCalibration, QVariant());
        ModalAnswerer::clear();
        TestAccess::setTouchCalibrationBackend(nullptr);

        QVERIFY(!windowShown);
        QCOMPARE(backend.calls().first(), QStringLiteral("clear"));
        QCOMPARE(run.questions.size(), 1);
        QVERIFY(w->isVisible());
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
        QCOMPARE(measure->events,
                 (QList<QPair<int, QVariant>>{{WS_UDISK_CHECK, true}, {WS_TOUCH_CALIBRATION_DONE, result}}));
    }

    void reopenDatabase_data()
    {
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<bool>("medium");
        QTest::newRow("readable") << false << false;
        QTest::newRow("unreadable") << true << false;
        QTest::newRow("the medium refusing its reads") << false << true;
    }
    // Command 50 opens the database again and makes its tables; a database that had to be set aside and made anew is
    // reported to the user, and so is one whose reads the medium refused, which stays as it is. The new file's
    // counts are then made ahead, off the GUI thread, for the history's first visit.
    void reopenDatabase()
    {
        QFETCH(bool, unreadable);
        QFETCH(bool, medium);
        const QString path = fx->env->app(QStringLiteral("AppDatabase.db"));
        // Start from no database at all, as on a first start.
        DbConnection::closeEveryThread();
        DbConnection::closeThisThread();
        QVERIFY(QFile::remove(path));
        DbManage db;
        QVERIFY(db.openDb() != -1);
        db.CreateAllTable();
        MainWindow *w = fx->make();
        w->setDbManage(&db);
        if (unreadable) {
            db.closeDb();
            DbConnection::closeEveryThread();
            DbConnection::closeThisThread();
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(4096, 'x'));
        }
        QList<Notice> &notices = answerNotices();
        const QByteArray before = TestEnv::readFile(path);
        const MediumReadFault::Healer healer;
        if (medium)
            MediumReadFault::failReadsOf(path, 1, true);

        w->sendCtlCmdSlot(Cmd_reopenDatabase, QVariant());
        // A file whose header the medium would not give back is not open; it stays as it is all the same.
        QCOMPARE(db.isOpen(), !medium);
        if (medium) {
            QVERIFY(MediumReadFault::failed() > 0);
            MediumReadFault::heal();
            QCOMPARE(TestEnv::readFile(path), before);
        }
        // Counts made ahead while the medium refused their reads are not kept: the history counts at its visit.
        if (!medium)
            QTRY_VERIFY(TestAccess::sampleCountsKept());
        QCOMPARE(QFileInfo::exists(fx->env->app(QStringLiteral("AppDatabase_backup.db"))), unreadable);
        if (unreadable || medium) {
            QCOMPARE(notices.size(), 1);
            QCOMPARE(notices[0].text, unreadable ? QStringLiteral("數據庫密碼錯誤或者已損壞，源文件已備份！")
                                                 : QStringLiteral("數據庫讀取失敗，原文件保留不動，儀器重啓時將再次讀取！"));
            QVERIFY(notices[0].noticeStyle);
        } else {
            QVERIFY(notices.isEmpty());
        }
        // The tables are there again: the operation log takes an entry.
        LogOpt::GetInstance()->addLog(LogOpt::Log_PowerOn);
        QCOMPARE(MainWindowFixture::logIds().last(), int(LogOpt::Log_PowerOn));

        // Command 52 commits and leaves a fresh backup.
        w->sendCtlCmdSlot(Cmd_commitDatabase, QVariant());
        QCOMPARE(QDir(fx->env->app(QStringLiteral("dbBackUp"))).entryList(QDir::Files).size(), 1);
        delete fx->window;
        fx->window = nullptr;
    }

    void printJobsEndInOneDoneEvent_data()
    {
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<bool>("dialogOpen");
        QTest::newRow("0 0 1") << QList<int>{0, 0, 1} << false;
        QTest::newRow("0 1 0") << QList<int>{0, 1, 0} << false;
        QTest::newRow("1 0 0") << QList<int>{1, 0, 0} << false;
        QTest::newRow("dialog open") << QList<int>{0, 1, 0} << true;
    }
    // Two jobs on route 0 and one on route 1: only the last completion, whatever the order, sends event 6 (to the
    // open dialog, or to the screen, which then counts as idle), and only then are newly shown screens idle.
    void printJobsEndInOneDoneEvent()
    {
        QFETCH(QList<int>, order);
        QFETCH(bool, dialogOpen);
        holdPrintJobs();
        MainWindow *w = fx->makeAndRun();
        fx->request(IFunWidget::WGT_REVIEW);
        ProbeScreen *review = ProbeScreen::of(IFunWidget::WGT_REVIEW);
        QSignalSpy prints(w, &MainWindow::startPrint);

        w->sendCtlCmdSlot(Cmd_print, QStringLiteral("/app/a.bmp"));
        w->sendCtlCmdSlot(Cmd_printSecondary, QStringLiteral("/app/b.bmp"));
        w->sendCtlCmdSlot(Cmd_print, QStringLiteral("/app/c.bmp"));
        QCOMPARE(prints.size(), 3);
        QCOMPARE(prints.at(1), (QVariantList{1, 0, QStringLiteral("/app/b.bmp")}));
        QCOMPARE(w->printJobCount(PRINT_WAY_PRIMARY), 2);
        QCOMPARE(w->printJobCount(PRINT_WAY_SECONDARY), 1);
        QTRY_COMPARE(TestAccess::heldJobCount(*w->printFactory()), 3);

        // A screen shown while jobs are pending is told that printing is busy.
        fx->request(IFunWidget::WGT_MEASURE);
        ProbeScreen *measure = ProbeScreen::of(IFunWidget::WGT_MEASURE);
        QVERIFY(!measure->m_isPrintIdle);
        if (dialogOpen)
            emit measure->switchDialogWidget(IDialogWidget::DLG_SAMPLE_REPORT);
        measure->events.clear();

        int pending = 3;
        for (int way : order) {
            finishPrintJob(w, way);
            --pending;
            QTRY_COMPARE(w->printJobCount(PRINT_WAY_PRIMARY) + w->printJobCount(PRINT_WAY_SECONDARY), pending);
            if (pending > 0)
                QVERIFY(measure->events.isEmpty());
        }
        const QList<QPair<int, QVariant>> done{{WS_PRINT_DONE, 0}};
        if (dialogOpen) {
            QCOMPARE(ProbeDialog::last()->events, done);
            QVERIFY(measure->events.isEmpty());
            QVERIFY(!measure->m_isPrintIdle);
        } else {
            QCOMPARE(measure->events, done);
            QVERIFY(measure->m_isPrintIdle);
        }
        review->m_isPrintIdle = false;
        fx->request(IFunWidget::WGT_REVIEW);
        QVERIFY(review->m_isPrintIdle);

        // A late report of an unknown route, or of a route with nothing pending, changes no counter.
        w->printEvent(5, QVariant());
        QCOMPARE(w->printJobCount(PRINT_WAY_PRIMARY) + w->printJobCount(PRINT_WAY_SECONDARY), 0);
    }

    // A job asked for on a screen that does not print is neither handed over nor counted, so printing stays idle
    // and the next job ends in its done event.
    void jobNotHandedOverIsNotCounted()
    {
        MainWindow *w = fx->makeAndRun();
        QSignalSpy prints(w, &MainWindow::startPrint);
        fx->request(IFunWidget::WGT_SETTING);
        w->sendCtlCmdSlot(Cmd_print, QStringLiteral("/app/a.bmp"));
        QCOMPARE(prints.size(), 0);
        QCOMPARE(w->printJobCount(PRINT_WAY_PRIMARY), 0);

        fx->request(IFunWidget::WGT_REVIEW);
        ProbeScreen *review = ProbeScreen::of(IFunWidget::WGT_REVIEW);
        QVERIFY(review->m_isPrintIdle);
        review->events.clear();
        w->sendCtlCmdSlot(Cmd_print, QStringLiteral("/app/b.bmp"));
        QCOMPARE(w->printJobCount(PRINT_WAY_PRIMARY), 1);
        QTRY_COMPARE(eventNumbers(review->events), QList<int>{WS_PRINT_DONE});
        QCOMPARE(w->printJobCount(PRINT_WAY_PRIMARY), 0);
        QVERIFY(review->m_isPrintIdle);
    }
};

VETPCR_TEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"
