// The simulated second controller: its replies and faults, the time-sequence program through the main window, and
// the link's threads against it through a real pty.
#include "FakeControllerPort.h"
#include "../shell/MainWindowFixture.h"
#include "TestAccess.h"

#include "sim/SimController.h"
#include "core/CommandEventTypes.h"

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
        // A verification of a controller that no block has written is refused.
        QTest::newRow("99: nothing written") << 0x99 << QByteArray::fromHex("01")
                                             << QByteArray(ack(0x99, 0) + toHost(3, 0x99, QByteArray::fromHex("0101")));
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

    // The flash model: the blocks of an 8200-byte image are written, then a verification is answered 0 only when
    // its bytes 8195..8192, its size and its byte sum agree with what was written for that controller.
    void flashVerification_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("as written") << "";
        QTest::newRow("sum one more") << "sum";
        QTest::newRow("byte 8192 other") << "byte";
        QTest::newRow("size one less") << "size";
        QTest::newRow("a block missing") << "block";
        QTest::newRow("other controller") << "mcu";
        QTest::newRow("block refused once, then sent again") << "refused";
    }
    void flashVerification()
    {
        QFETCH(QString, change);
        QByteArray image(8200, Qt::Uninitialized);
        for (int i = 0; i < image.size(); ++i)
            image[i] = char((i * 7 + i / 256) & 0xFF);
        SimController sim;
        if (change == QLatin1String("refused"))
            sim.refuseBlockOnce(1, 4096, 5);
        QSignalSpy spy(&sim, &SimController::send);
        for (int offset = 0; offset < image.size(); offset += 512) {
            if (change == QLatin1String("block") && offset == 1024)
                continue;
            QByteArray params;
            params.append(char(1)).append(char(offset >> 8)).append(char(offset & 0xFF));
            params.append(image.mid(offset, 512).leftJustified(512, char(0xFF)));
            sim.receive(fromHost(0x98, params, quint8(offset / 512)));
            if (change == QLatin1String("refused") && offset == 4096) {
                QCOMPARE(spy.last().at(0).toByteArray(), toHost(3, 0x98, QByteArray::fromHex("0105"), 8));
                sim.receive(fromHost(0x98, params, 8));
            }
        }
        QCOMPARE(sim.flashImage(1, 8200) == image, change != QLatin1String("block"));
        quint32 sum = 0;
        for (char c : std::as_const(image))
            sum += quint8(c);
        int size = int(image.size());
        if (change == QLatin1String("sum"))
            ++sum;
        if (change == QLatin1String("size"))
            --size;
        QByteArray check(1, char(change == QLatin1String("mcu") ? 2 : 1));
        check.append(image.at(8195)).append(image.at(8194)).append(image.at(8193));
        check.append(char(image.at(8192) + (change == QLatin1String("byte") ? 1 : 0)));
        check.append(char(size >> 8)).append(char(size & 0xFF));
        check.append(char(sum >> 24)).append(char(sum >> 16)).append(char(sum >> 8)).append(char(sum));
        spy.clear();
        sim.receive(fromHost(0x99, check, 9));
        const bool good = change.isEmpty() || change == QLatin1String("refused");
        QByteArray answer(1, check.at(0));
        answer.append(char(good ? 0 : 1));
        QCOMPARE(joined(spy), QByteArray(toHost(2, 0x99, QByteArray(1, 0), 9) + toHost(3, 0x99, answer, 9)));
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
        TestAccess::reset<SystemConfig>();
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
        TestAccess::reset<SystemConfig>();
    }
};

VETPCR_TEST_MAIN(TestSimController)
#include "tst_simcontroller.moc"
