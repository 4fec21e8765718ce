// The simulated second controller: its replies and faults, the time-sequence program through the main window, and
// the link's threads against it through a real pty.
#include "../instrument/FakeControllerPort.h"
#include "../shell/MainWindowFixture.h"

#include "sim/SimController.h"
#include "ui/CommandEventTypes.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
QByteArray fromHost(unsigned char cmd, const QByteArray &params, unsigned char seq = 4)
{
    return Frame::build(Frame::FromHost, Frame::Command, seq, cmd, params);
}
QByteArray toHost(unsigned char type, unsigned char cmd, const QByteArray &params, unsigned char seq = 4)
{
    return Frame::build(Frame::ToHost, type, seq, cmd, params);
}
QByteArray joined(const QSignalSpy &spy)
{
    QByteArray all;
    for (const QList<QVariant> &args : spy)
        all += args.at(0).toByteArray();
    return all;
}
} // namespace

class TestSimController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replies_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QByteArray>("params");
        QTest::addColumn<QByteArray>("expected");
        auto ack = [](int cmd, int code) { return toHost(2, quint8(cmd), QByteArray(1, char(code))); };
        QTest::newRow("81") << 0x81 << QByteArray() << QByteArray(ack(0x81, 0) + toHost(3, 0x81, QByteArray(1, 1)));
        QTest::newRow("84") << 0x84 << QByteArray(1, 2) << QByteArray(ack(0x84, 0) + toHost(3, 0x84, QByteArray(1, 0)));
        QTest::newRow("92") << 0x92 << QByteArray(1, 0) << QByteArray(ack(0x92, 0) + toHost(3, 0x92, QByteArray(1, 0)));
        QTest::newRow("95") << 0x95 << QByteArray::fromHex("0110")
                            << QByteArray(ack(0x95, 0) + toHost(3, 0x95, QByteArray::fromHex("0100")));
        QTest::newRow("EE") << 0xEE << QByteArray::fromHex("0203")
                            << QByteArray(ack(0xEE, 0) + toHost(3, 0xEE, QByteArray(1, 0)));
        QTest::newRow("98") << 0x98 << QByteArray::fromHex("020400")
                            << QByteArray(ack(0x98, 0) + toHost(3, 0x98, QByteArray::fromHex("0200")));
        QTest::newRow("99") << 0x99 << QByteArray::fromHex("01")
                            << QByteArray(ack(0x99, 0) + toHost(3, 0x99, QByteArray::fromHex("0100")));
        QTest::newRow("78: ack only") << 0x78 << QByteArray() << ack(0x78, 0);
        QTest::newRow("unknown: ack 3") << 0x42 << QByteArray() << ack(0x42, 3);
    }
    void replies()
    {
        QFETCH(int, cmd);
        QFETCH(QByteArray, params);
        QFETCH(QByteArray, expected);
        SimController sim;
        QSignalSpy spy(&sim, &SimController::send);
        sim.receive(fromHost(quint8(cmd), params));
        QCOMPARE(joined(spy), expected);
    }

    void faults_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("silent") << 0;
        QTest::newRow("ack code 5") << 1;
        QTest::newRow("noise") << 2;
        QTest::newRow("split") << 3;
        QTest::newRow("bad check") << 4;
    }
    // Each fault as the link sees it, through its reader.
    void faults()
    {
        QFETCH(int, fault);
        SimController sim;
        SimController::Faults f;
        f.silent = fault == 0;
        f.ackCode = fault == 1 ? 5 : -1;
        f.noise = fault == 2 ? QByteArray::fromHex("FA01FF0055") : QByteArray();
        f.splitInto = fault == 3 ? 4 : 1;
        f.badCheck = fault == 4;
        sim.setFaults(f);
        QSignalSpy spy(&sim, &SimController::send);
        sim.receive(fromHost(0x92, QByteArray(1, 0)));
        FrameReader reader;
        QByteArray buffer;
        QList<QByteArray> got;
        for (const QList<QVariant> &args : spy)
            reader.serialPortProc(args.at(0).toByteArray(), buffer, [&](const QByteArray &fr) { got << fr; });
        const QByteArray ack = toHost(2, 0x92, QByteArray(1, 0));
        const QByteArray result = toHost(3, 0x92, QByteArray(1, 0));
        switch (fault) {
        case 0: QCOMPARE(spy.size(), 0); break;
        case 1: QCOMPARE(got, QList<QByteArray>{toHost(2, 0x92, QByteArray(1, 5))}); break;
        case 2: QCOMPARE(got, (QList<QByteArray>{ack, result})); break;
        case 3:
            QCOMPARE(spy.size(), 8);
            QCOMPARE(got, (QList<QByteArray>{ack, result}));
            break;
        case 4: QVERIFY(got.isEmpty()); break;
        }
    }

    void timeSequence_data()
    {
        QTest::addColumn<bool>("spoilt");
        QTest::newRow("done") << false;
        QTest::newRow("a frame failed its check") << true;
    }
    // The program's running-time frame is acknowledged at once; its result comes after the running time, with 1,
    // or 2 when a frame of the same write failed its check.
    void timeSequence()
    {
        QFETCH(bool, spoilt);
        TestEnv env;
        SimController sim;
        QSignalSpy spy(&sim, &SimController::send);
        QByteArray file = timeSequenceFile(25);
        if (spoilt)
            file[file.size() - 2] = char((quint8(file.at(file.size() - 2)) + 1) & 7);
        sim.receive(file);
        const int acks = spoilt ? 2 : 3; // every good frame is acknowledged at once
        QCOMPARE(spy.size(), acks);
        env.clock().advance(2499);
        QCOMPARE(spy.size(), acks);
        env.clock().advance(1);
        const QByteArray last = spy.last().at(0).toByteArray();
        QCOMPARE(quint8(last.at(4)), quint8(3));
        QCOMPARE(quint8(last.at(6)), quint8(0x93));
        QCOMPARE(int(last.at(7)), spoilt ? 2 : 1);
    }

    // Through the main window: the controller's done result ends the wait and the countdown.
    void timeSequenceEndsTheWait()
    {
        MainWindowFixture fx;
        FakeControllerPort port;
        installTimeSequenceFile(timeSequenceFile(3000));
        MainWindow *w = fx.makeAndRun();
        fx.request(IFunWidget::WGT_MEASURE);
        SimController sim;
        connect(&sim, &SimController::send, &sim, [&port](const QByteArray &b) { port.feed(b); });

        w->sendCtlCmdSlot(Cmd_getTimeSequencTimes, int(TimeSequenc_Test));
        QCOMPARE(w->outTimecount(), 310);
        w->sendCtlCmdSlot(Cmd_sendTimingSequenc, int(TimeSequenc_Test));
        QTRY_COMPARE(port.frames().size(), 1);
        sim.receive(port.frames().at(0));
        fx.env->clock().advance(300000);
        // The link emits in its own thread; a spy would append there while this thread reads it, so the events are
        // queued over to this thread and read only here.
        QList<int> events;
        QObject receiver;   // ends the connection with this case
        connect(SerialPortProc::GetInstance(), &SerialPortProc::sendSerialEvent, &receiver,
                [&events](int event, const QVariant &) { events << event; }, Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT((fx.env->clock().advance(100), events.contains(int(WS_TIMESEQ_DONE))), 5000);
        QTRY_VERIFY(!SerialPortProc::GetInstance()->isBusy());
        QTRY_COMPARE(w->outTimecount(), -1);
        w->systemTimerHandle();
        QCOMPARE(w->outTimecount(), -1);
    }

    // Through a real pty on the real clock: a burst of commands from the GUI thread while the controller streams
    // its replies; every command reaches the peer whole and in order, the events arrive in the GUI thread in stream
    // order, and the link's thread stops in order.
    void threadsThroughAPty()
    {
        TestEnv env;
        Clock::setInstance(nullptr);
        SystemConfig::resetInstanceForTests();
        const QString device = Paths::sys(QStringLiteral("/dev/ttymxc1"));
        QDir().mkpath(Paths::sys(QStringLiteral("/dev")));
        QVERIFY(QFile::link(Paths::sys(QStringLiteral("/dev/pts-of-an-ended-run")), device)); // left by a killed run
        std::unique_ptr<SimControllerPty> pty(SimControllerPty::start(device));
        QVERIFY(pty);
        QVERIFY(!SimControllerPty::start(device)); // the path is taken: left alone

        QThread comThread;
        comThread.setObjectName(QStringLiteral("m_comThread"));
        SerialPortProc *link = SerialPortProc::GetInstance();
        QList<int> events;
        QList<QThread *> eventThreads;
        QObject receiver;
        connect(link, &SerialPortProc::sendSerialEvent, &receiver, [&](int e, QVariant) {
            events << e;
            eventThreads << QThread::currentThread();
        });
        connect(&comThread, &QThread::finished, link, &QObject::deleteLater);
        link->moveToThread(&comThread);
        comThread.start();

        const int burst = 200;
        for (int k = 0; k < burst; ++k)
            link->sendCtlCmd(Cmd_stopTest, QByteArray(1, char(k)));
        // Each stop command brings an acknowledge (no event) and a result (event 11).
        QTRY_VERIFY_WITH_TIMEOUT(events.size() >= burst, 20000);
        QCOMPARE(pty->controller()->framesTaken(), burst);
        for (int k = 0; k < burst; ++k)
            QCOMPARE(pty->controller()->takenFrames().at(k).mid(7, 1), QByteArray(1, char(k)));
        QCOMPARE(events, QList<int>(burst, WS_STOP_TEST_DONE));
        QVERIFY(std::all_of(eventThreads.begin(), eventThreads.end(),
                            [](QThread *t) { return t == qApp->thread(); }));

        QPointer<SerialPortProc> guard = link;
        comThread.quit();
        QVERIFY(comThread.wait(5000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(guard.isNull());
        pty.reset();
        QVERIFY(!QFileInfo(device).isSymLink());
        SystemConfig::resetInstanceForTests();
    }
};

VETPCR_TEST_MAIN(TestSimController)
#include "tst_simcontroller.moc"
