#include "MainWindowFixture.h"
#include "TestAccess.h"

#include "FakeControllerPort.h"
#include "instrument/serialPortProc/SerialPortProc.h"
#include "network/NetWorkProc.h"
#include "network/UpgradeInfo.h"
#include "core/CommandEventTypes.h"

#include <QDialog>
#include <QSettings>

namespace {
using Events = QList<QPair<int, QVariant>>;

// A controller frame whose byte 7 carries the given code.
QByteArray frameWithCode(int code, int size = 10)
{
    QByteArray frame(size, '\0');
    if (size > 7)
        frame[7] = char(code);
    return frame;
}

struct Shown
{
    QString text;
    bool notice;
    bool parentless;
    int screenEventsAtShow;
};

QList<int> numbers(const Events &events)
{
    QList<int> out;
    for (const auto &e : events)
        out << e.first;
    return out;
}
} // namespace

class TestEventRouting : public QObject
{
    Q_OBJECT
    std::unique_ptr<MainWindowFixture> fx;
    QList<Shown> shown;

    // Answers every message box with its button, noting its text and how many events the current screen had then.
    void answerBoxes()
    {
        shown.clear();
        ModalAnswerer::install([this](QDialog *box) {
            IFunWidget *screen = fx->window->currentFunWidget();
            const auto *probe = dynamic_cast<ProbeScreen *>(screen);
            shown << Shown{box->findChild<QLabel *>(QStringLiteral("msgLabel"))->text(),
                           box->findChild<QToolButton *>(QStringLiteral("yesBtn"))->isVisible()
                               && !box->findChild<QToolButton *>(QStringLiteral("saveBtn"))->isVisible(),
                           box->parentWidget() == nullptr, probe ? int(probe->events.size()) : -1};
            box->findChild<QToolButton *>(QStringLiteral("yesBtn"))->click();
        });
    }

    ProbeScreen *show(int type)
    {
        if (fx->window->currentFunWidgetId() != type)
            fx->request(type);
        ProbeScreen *probe = ProbeScreen::of(type);
        probe->events.clear();
        probe->httpEvents.clear();
        return probe;
    }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<MainWindowFixture>();
        IFunWidget::m_ishaveNewver = false;
        for (int type : {3, 7, 8, 12, 14, 22, 30})
            FunWidgetFactory::registerWidget(
                IFunWidget::WidgetType(type), [type] { return static_cast<IFunWidget *>(ProbeScreen::of(type)); },
                FunWidgetFactory::Lifetime::Hidden);
        answerBoxes();
    }
    void cleanup()
    {
        fx.reset();
        IFunWidget::m_ishaveNewver = false;
    }

    // ---- controller events ----

    // An event goes to the open dialog, else to the current screen; the dialog alone gets it while open.
    void eventsGoToDialogElseScreen()
    {
        MainWindow *w = fx->makeAndRun();
        ProbeScreen *review = show(IFunWidget::WGT_REVIEW);
        emit review->switchDialogWidget(IDialogWidget::DLG_SAMPLE_REPORT);
        ProbeDialog *dialog = ProbeDialog::last();
        QVERIFY(dialog);

        w->serialEventSlot(WS_CTL81_RESULT, frameWithCode(0));
        QCOMPARE(dialog->events, (Events{{WS_CTL81_RESULT, frameWithCode(0)}}));
        QVERIFY(review->events.isEmpty());

        // Event 27 still brings the screen's stick flag up to date while the dialog has the event.
        MainWindowFixture::touch(Paths::sys(QStringLiteral("/dev/udisk11110")));
        w->fileChangedSlot(Paths::sys(QStringLiteral("/dev/")));
        QVERIFY(review->m_isUdiskExist);
        QCOMPARE(dialog->events.last(), qMakePair(int(WS_UDISK_CHECK), QVariant(true)));
        QVERIFY(review->events.isEmpty());

        // Event 25 is the status bar's: neither the dialog nor the screen hears of it.
        w->serialEventSlot(WS_TEMP_VALUE, 36.5);
        QCOMPARE(dialog->events.size(), 2);
        QVERIFY(review->events.isEmpty());

        dialog->sendEvent(IDialogWidget::DLG_EVENT_CLOSE);
        w->serialEventSlot(WS_CTL82_RESULT, frameWithCode(0));
        w->serialEventSlot(WS_TEMP_VALUE, 36.5);
        QCOMPARE(review->events, (Events{{WS_CTL82_RESULT, frameWithCode(0)}}));
    }

    // Events of the controller link cross from its thread to the GUI thread as queued calls.
    void controllerEventsAreQueuedToTheGuiThread()
    {
        fx->makeAndRun();
        ProbeScreen *measure = show(IFunWidget::WGT_MEASURE);
        SerialPortProc *link = SerialPortProc::GetInstance();
        // While the GUI thread waits here the event cannot be routed: it waits in the GUI thread's queue.
        QMetaObject::invokeMethod(
            link, [link] { emit link->sendSerialEvent(WS_ITEM_TEST_DATA, frameWithCode(3)); },
            Qt::BlockingQueuedConnection);
        QVERIFY(measure->events.isEmpty());
        QTRY_COMPARE(measure->events, (Events{{WS_ITEM_TEST_DATA, frameWithCode(3)}}));
    }

    void acknowledgeErrors_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << frameWithCode(1) << QStringLiteral("非法帧类型!");
        QTest::newRow("2") << frameWithCode(2) << QStringLiteral("非本单元指令!");
        QTest::newRow("3") << frameWithCode(3) << QStringLiteral("非法命令标识!");
        QTest::newRow("4") << frameWithCode(4) << QStringLiteral("参数高位错误!");
        QTest::newRow("5") << frameWithCode(5) << QStringLiteral("指令长度错误!");
        QTest::newRow("6") << frameWithCode(6) << QStringLiteral("样本位错误!");
        QTest::newRow("0") << frameWithCode(0) << QStringLiteral("其它错误!");
        QTest::newRow("7") << frameWithCode(7) << QStringLiteral("其它错误!");
        QTest::newRow("255") << frameWithCode(255) << QStringLiteral("其它错误!");
        QTest::newRow("frame of 7 bytes") << frameWithCode(1, 7) << QStringLiteral("其它错误!");
        QTest::newRow("empty frame") << QByteArray() << QStringLiteral("其它错误!");
    }
    // The error is shown as a parentless notice, and only after it is confirmed does the screen get the event.
    void acknowledgeErrors()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, text);
        MainWindow *w = fx->makeAndRun();
        ProbeScreen *measure = show(IFunWidget::WGT_MEASURE);
        w->serialEventSlot(WS_CMD_ACK_ERR, frame);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, text);
        QVERIFY(shown[0].notice);
        QVERIFY(shown[0].parentless);
        QCOMPARE(shown[0].screenEventsAtShow, 0);
        QCOMPARE(measure->events, (Events{{WS_CMD_ACK_ERR, frame}}));
    }

    void countdown_data()
    {
        QTest::addColumn<int>("fileSeconds");   // what the link reports for the file; -1: missing
        QTest::addColumn<bool>("run");          // command 2 follows the answer
        QTest::addColumn<int>("doneCode");      // byte 7 of event 9; -1: no event 9
        QTest::addColumn<int>("timeoutStep");   // step at which event 10 comes; -1: never
        QTest::newRow("times out after the file's time plus 10") << 20 << true << -1 << 30;
        QTest::newRow("done first") << 20 << true << 1 << -1;
        QTest::newRow("time-file error keeps counting") << 20 << true << 2 << 30;
        QTest::newRow("file missing") << -1 << true << -1 << -1;
        QTest::newRow("no run requested") << 20 << false << -1 << -1;
    }
    // Command 1 answers with event 7 (the file's time plus 10, or -1); while command 2's run is awaited each timer
    // step counts down, and reaching 0 sends event 10 once, unless event 9 with code 1 ended the wait.
    void countdown()
    {
        QFETCH(int, fileSeconds);
        QFETCH(bool, run);
        QFETCH(int, doneCode);
        QFETCH(int, timeoutStep);
        MainWindow *w = fx->makeAndRun();
        ProbeScreen *measure = show(IFunWidget::WGT_MEASURE);
        if (fileSeconds != -1)
            installTimeSequenceFile(timeSequenceFile(quint32(fileSeconds) * 10));

        w->sendCtlCmdSlot(Cmd_getTimeSequencTimes, int(TimeSequenc_Test));
        const int expected = fileSeconds == -1 ? -1 : fileSeconds + 10;
        QCOMPARE(measure->events, (Events{{WS_GET_TIMES, expected}}));
        QCOMPARE(w->outTimecount(), expected);
        if (run)
            emit measure->sendCmd(Cmd_sendTimingSequenc, int(TimeSequenc_Test));

        QList<int> timeouts;
        for (int step = 1; step <= 40; ++step) {
            if (step == 10 && doneCode != -1)
                w->serialEventSlot(WS_TIMESEQ_DONE, frameWithCode(doneCode));
            const int before = measure->events.size();
            w->systemTimerHandle();
            for (int i = before; i < measure->events.size(); ++i)
                if (measure->events[i].first == WS_TIMESEQ_TIMEOUT) {
                    QCOMPARE(measure->events[i].second, QVariant(0));
                    timeouts << step;
                }
        }
        QCOMPARE(timeouts, timeoutStep == -1 ? QList<int>() : QList<int>{timeoutStep});
        if (run || fileSeconds == -1)
            QCOMPARE(w->outTimecount(), -1);
    }

    void runningTimeFromFile_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file
        QTest::addColumn<int>("event7");
        QTest::addColumn<QString>("line");
        QTest::newRow("00 0B B8") << timeSequenceFile(3000) << 310 << QString();
        QTest::newRow("00 0B B9") << timeSequenceFile(3001) << 311 << QString();
        QTest::newRow("wrong check") << timeSequenceFile(3000, false) << -1 << QStringLiteral("checkout erorr!!");
        QTest::newRow("missing") << QByteArray() << -1 << QStringLiteral("open timeSequenc failed!!");
        QTest::newRow("shorter than 22 bytes") << timeSequenceFile(3000).right(21) << -1 << QString();
    }
    // Command 1 reads the running time from the file the link names and answers with event 7.
    void runningTimeFromFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, event7);
        QFETCH(QString, line);
        if (!file.isEmpty())
            installTimeSequenceFile(file);
        MainWindow *w = fx->makeAndRun();
        ProbeScreen *measure = show(IFunWidget::WGT_MEASURE);
        w->sendCtlCmdSlot(Cmd_getTimeSequencTimes, int(TimeSequenc_Test));
        QCOMPARE(measure->events, (Events{{WS_GET_TIMES, event7}}));
        if (!line.isEmpty())
            QVERIFY(capturedDebug().contains(line));
    }

    // A countdown set to 0 ends on the next step without a timeout; a later event 7 starts a new one.
    void countdownFromZero()
    {
        MainWindow *w = fx->makeAndRun();
        ProbeScreen *measure = show(IFunWidget::WGT_MEASURE);
        w->sendCtlCmdSlot(Cmd_sendTimingSequenc, int(TimeSequenc_Test));
        w->serialEventSlot(WS_GET_TIMES, 0);
        w->systemTimerHandle();
        QCOMPARE(w->outTimecount(), -1);
        w->systemTimerHandle();
        QCOMPARE(numbers(measure->events), QList<int>{WS_GET_TIMES});

        w->serialEventSlot(WS_GET_TIMES, 2);
        w->systemTimerHandle();
        w->systemTimerHandle();
        QCOMPARE(numbers(measure->events), (QList<int>{WS_GET_TIMES, WS_GET_TIMES, WS_TIMESEQ_TIMEOUT}));
    }

    // ---- server events ----

    void serverEvents_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<bool>("taker");
        for (int screen : {0, 1, 2, 3, 7, 8, 12, 14, 22, 30})
            QTest::addRow("screen %d", screen) << screen << QList<int>{1, 2, 7, 14, 22, 30}.contains(screen);
    }
    // Server events reach only the screens that deal with the server, and only under the server's numbers.
    void serverEvents()
    {
        QFETCH(int, screen);
        QFETCH(bool, taker);
        MainWindow *w = fx->makeAndRun();
        ProbeScreen *probe = show(screen);
        const QList<int> accepted = {38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 49, 53};
        const QVariant value = QVariantList{5, QStringLiteral("busy")};
        Events expected;
        int notes = 0;
        capturedDebug().clear();
        for (int event : {0, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 52, 53, 54, 99}) {
            w->httpEventSlot(event, value);
            if (taker && accepted.contains(event)) {
                expected << qMakePair(event, value);
                ++notes;
            }
        }
        QCOMPARE(probe->httpEvents, expected);
        QCOMPARE(capturedDebug().count(QStringLiteral("httpEventSlot 1635")), notes);
        QVERIFY(probe->events.isEmpty());
        QVERIFY(shown.isEmpty());
    }

    // An open dialog gets no server event; the screen under it does.
    void serverEventsBypassDialogs()
    {
        MainWindow *w = fx->makeAndRun();
        ProbeScreen *review = show(IFunWidget::WGT_REVIEW);
        emit review->switchDialogWidget(IDialogWidget::DLG_SAMPLE_REPORT);
        w->httpEventSlot(Cmd_partSampleUpload, QVariantList{0, QString()});
        QCOMPARE(numbers(review->httpEvents), QList<int>{Cmd_partSampleUpload});
        QVERIFY(ProbeDialog::last()->events.isEmpty());
    }

    void upgradeAnswer_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<bool>("offer");
        const QVariant success = QVariantList{0, QStringLiteral("v2")};
        QTest::newRow("success on measurement") << 1 << success << true << true;
        QTest::newRow("success on information") << 7 << success << true << false;
        QTest::newRow("success on settings menu") << 3 << success << false << true;
        QTest::newRow("code as text") << 1 << QVariant(QVariantList{QStringLiteral("0"), QString()}) << true << true;
        QTest::newRow("failure code") << 1 << QVariant(QVariantList{1, QStringLiteral("none")}) << true << false;
        QTest::newRow("empty list") << 1 << QVariant(QVariantList{}) << true << false;
        QTest::newRow("no value") << 1 << QVariant() << true << false;
        QTest::newRow("code not a number") << 1 << QVariant(QVariantList{QStringLiteral("x"), QString()}) << true
                                           << false;
    }
    // A successful answer to 43 away from the information screen sets the new-version flag and shows the notice;
    // anything without a result code of 0 is no offer.
    void upgradeAnswer()
    {
        QFETCH(int, screen);
        QFETCH(QVariant, value);
        QFETCH(bool, delivered);
        QFETCH(bool, offer);
        MainWindow *w = fx->makeAndRun();
        ProbeScreen *probe = show(screen);
        w->httpEventSlot(Cmd_getUpgradePackageInfo, value);
        QCOMPARE(probe->httpEvents.size(), delivered ? 1 : 0);
        QCOMPARE(IFunWidget::m_ishaveNewver, offer);
        QCOMPARE(shown.size(), offer ? 1 : 0);
        if (offer) {
            QCOMPARE(shown[0].text, QStringLiteral("伺服器存在軟件更新，請及時更新！"));
            QVERIFY(shown[0].notice);
        }
    }

    // The start-up's package question answered by a real server with a newer package: the record is written on
    // the client's thread, and the measurement screen gets the answer, the flag and the notice.
    void upgradeOfferFromServer()
    {
        HttpPeer server;
        QVERIFY(server.port() > 0);
        SystemConfig::GetInstance()->setServerAddress(QStringLiteral("127.0.0.1"), QString::number(server.port()));
        const QString serial = SystemConfig::GetInstance()->getISN();
        server.answerJson(QStringLiteral("/package/version"),
                          QStringLiteral(R"({"ack":"download_data","data_type":"upgrade_package_info",)"
                                         R"("device_serial":"%1","upgrade_package_info":{"version":"V1.1.2.7",)"
                                         R"("md5":"m","project":"JU87_ZX_YT","property":"p","file_path":"f",)"
                                         R"("file_size":"9","upload_time":"t","create_user_id":"u"}})")
                              .arg(serial)
                              .toUtf8());
        fx->makeAndRun();
        ProbeScreen *measure = ProbeScreen::of(IFunWidget::WGT_MEASURE);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 20000);
        QCOMPARE(shown[0].text, QStringLiteral("伺服器存在軟件更新，請及時更新！"));
        QVERIFY(shown[0].notice);
        QVERIFY(IFunWidget::m_ishaveNewver);
        QCOMPARE(measure->httpEvents.size(), 1);
        QCOMPARE(measure->httpEvents[0].first, int(Cmd_getUpgradePackageInfo));
        QCOMPARE(measure->httpEvents[0].second.toList().value(0).toInt(), 0);
        const QSettings record(Paths::app(QStringLiteral("config/upgradeInfo.ini")), QSettings::IniFormat);
        QCOMPARE(record.value(QStringLiteral("OtaInfo/version")).toString(), QStringLiteral("V1.1.2.7"));
        QCOMPARE(server.requests().size(), 1);
    }

    // Before any screen is shown there is no one to tell.
    void upgradeAnswerWithoutScreen()
    {
        MainWindow *w = fx->make();
        w->httpEventSlot(Cmd_getUpgradePackageInfo, QVariantList{0, QString()});
        QVERIFY(!IFunWidget::m_ishaveNewver);
        QVERIFY(shown.isEmpty());
    }

    // Command 42 from the data-management screen reaches the HTTP client on its thread, and the answer from that
    // thread reaches the screen; leaving the screen sends 48, which empties the client's queue except for the
    // single-sample uploads.
    void serverRoundTrip()
    {
        MainWindow *w = fx->makeAndRun();
        HttpFun *http = w->httpFun();
        ProbeScreen *data = show(IFunWidget::WGT_DATA_MANAGE);
        emit data->sendCmd(Cmd_singleSampleUpload, QVariant::fromValue(new SampleInfoModel));
        emit data->sendCmd(Cmd_pingServer);
        QTRY_COMPARE(fx->httpRequests(), (QList<int>{Cmd_getUpgradePackageInfo, Cmd_singleSampleUpload, Cmd_pingServer}));

        const QVariant answer = QVariantList{0, QStringLiteral("pong")};
        QMetaObject::invokeMethod(http, [http, answer] { emit http->signal_sendHttpEvent(Cmd_pingServer, answer); });
        QTRY_COMPARE(data->httpEvents, (Events{{Cmd_pingServer, answer}}));

        fx->request(IFunWidget::WGT_MEASURE);
        QTRY_COMPARE(fx->httpRequests().last(), int(Cmd_StopCurrRequest));
        // A request is noted as received before the worker acts on it: wait for the queue to be emptied.
        const auto pending = [http] {
            QList<int> cmds;
            for (const HttpFun::Request &r : TestAccess::pending(*http))
                cmds << r.cmd;
            return cmds;
        };
        QTRY_COMPARE(pending(), QList<int>{Cmd_singleSampleUpload});
    }

    // PC-link events concern no screen.
    void pcLinkEventsAreDropped()
    {
        fx->makeAndRun();
        ProbeScreen *measure = show(IFunWidget::WGT_MEASURE);
        NetWorkProc *pcLink = NetWorkProc::GetInstance();
        QMetaObject::invokeMethod(pcLink, [pcLink] { emit pcLink->sendnetEvent(WS_CTL81_RESULT, 1); },
                                  Qt::BlockingQueuedConnection);
        QCoreApplication::processEvents();
        QVERIFY(measure->events.isEmpty());
        QVERIFY(measure->httpEvents.isEmpty());
    }
};

VETPCR_TEST_MAIN(TestEventRouting)
#include "tst_eventrouting.moc"
