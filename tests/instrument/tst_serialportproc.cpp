// The controller link worker on a fake port and the manual clock: commands to frames, frames to events, the port's
// opening and the time-sequence file's send and busy flag.
#include "BoardFixture.h"
#include "FakeControllerPort.h"

#include "core/CommandEventTypes.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
QByteArray toHost(unsigned char type, unsigned char cmd, const QByteArray &params = QByteArray(1, '\0'))
{
    return Frame::build(Frame::ToHost, type, 7, cmd, params);
}
bool logged(const QString &line) { return capturedDebugLines().contains(line); }
} // namespace

using Events = QList<QPair<int, QByteArray>>;

class TestSerialPortProc : public QObject
{
    Q_OBJECT
    std::unique_ptr<BoardFixture> fx;
    std::unique_ptr<FakeControllerPort> port;

    SerialPortProc *makeLink()
    {
        SerialPortProc *link = SerialPortProc::GetInstance();
        QCoreApplication::sendPostedEvents(link); // the port opens first thing in the link's thread
        return link;
    }
    void poll()
    {
        fx->env->clock().advance(100);
        QCoreApplication::sendPostedEvents();
    }
    static Events events(const QSignalSpy &spy)
    {
        Events e;
        for (const QList<QVariant> &args : spy)
            e << qMakePair(args.at(0).toInt(), args.at(1).toByteArray());
        return e;
    }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<BoardFixture>();
        port = std::make_unique<FakeControllerPort>();
    }
    void cleanup()
    {
        port.reset();
        fx.reset();
    }

    void commands_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("id"); // -1: nothing reaches the port
        QTest::addColumn<bool>("cmdError");
        const int ids[] = {0x78, 0x81, 0x82, 0x83, 0x80, 0x87, 0x86, 0xEE, 0x95,
                           0x84, 0x88, 0x85, 0x89, 0x90, 0x96, 0x98, 0x99, 0x92};
        for (int cmd = 4; cmd <= 21; ++cmd)
            QTest::addRow("%d", cmd) << cmd << ids[cmd - 4] << false;
        for (int cmd : {1, 2, 3, 22, 23, 24, 25})
            QTest::addRow("%d", cmd) << cmd << -1 << true;
        for (int cmd : {-1, 0, 26, 1000})
            QTest::addRow("%d", cmd) << cmd << -1 << false;
    }
    // Numbers 4 to 21 become frames of their identifier, written by the link; any other number is logged and
    // dropped. The caller always gets 0.
    void commands()
    {
        QFETCH(int, cmd);
        QFETCH(int, id);
        QFETCH(bool, cmdError);
        SerialPortProc *link = makeLink();
        capturedDebugLines().clear();
        QCOMPARE(link->sendCtlCmd(cmd, QByteArray::fromHex("0102")), 0);
        QCoreApplication::sendPostedEvents(link);
        if (id >= 0) {
            const QByteArray frame = Frame::build(Frame::FromHost, Frame::Command, 0, quint8(id),
                                                  QByteArray::fromHex("0102"));
            QCOMPARE(port->frames(), QList<QByteArray>{frame});
            QVERIFY(logged(QStringLiteral("sendCmd:  \"%1\"").arg(Frame::hex(frame))));
            QVERIFY(logged(QStringLiteral("sendPortNo:  1")));
            return;
        }
        QStringList expected;
        if (cmdError)
            expected << QStringLiteral("int SerialPortProc::getPackage(int, QVariant, QByteArray&) :cmd error!!");
        expected << QStringLiteral("sendCmd:  \"\"") << QStringLiteral("sendPortNo:  -1")
                 << QStringLiteral("int SerialPortProc::sendCtlCmd(int, QVariant) portNo err!!");
        QCOMPARE(capturedDebugLines(), expected);
        QVERIFY(port->frames().isEmpty());
        QCOMPARE(int(link->frameSeq()), 0);
    }

    void received_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("event"); // -1: none
        QTest::addColumn<QString>("line");
        QTest::newRow("result 93") << toHost(3, 0x93, QByteArray(1, 1)) << int(WS_TIMESEQ_DONE) << QString();
        QTest::newRow("result 92") << toHost(3, 0x92) << int(WS_STOP_TEST_DONE) << QString();
        QTest::newRow("result 95") << toHost(3, 0x95, QByteArray::fromHex("0102")) << int(WS_ADC_TEST_DATA) << QString();
        QTest::newRow("result EE") << toHost(3, 0xEE) << int(WS_PD_GAIN_SET_DONE) << QString();
        QTest::newRow("result 78") << toHost(3, 0x78) << -1
                                   << QStringLiteral("void SerialPortProc::cmdCtrResult(QByteArray) ERR: cmd err!");
        QTest::newRow("result unknown") << toHost(3, 0x42) << -1
                                        << QStringLiteral("void SerialPortProc::cmdCtrResult(QByteArray) ERR: cmd err!");
        QTest::newRow("ack 0") << toHost(2, 0x81, QByteArray(1, 0)) << -1 << QStringLiteral("err:  \"0\"");
        QTest::newRow("ack 5") << toHost(2, 0x81, QByteArray(1, 5)) << int(WS_CMD_ACK_ERR) << QStringLiteral("err:  \"5\"");
        QTest::newRow("data 91") << toHost(4, 0x91) << int(WS_ITEM_TEST_DATA) << QString();
        QTest::newRow("data 90") << toHost(4, 0x90) << -1
                                 << QStringLiteral("void SerialPortProc::cmdData(QByteArray) ERR: cmd err!");
        QTest::newRow("warning") << toHost(5, 0x91) << -1 << QStringLiteral("cmd:  145");
        QTest::newRow("command") << toHost(1, 0x81) << -1
                                 << QStringLiteral("void SerialPortProc::serialDataTranslate(QByteArray) 68xx err!");
    }
    // Each frame becomes its event carrying the whole frame, or only a line.
    void received()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, event);
        QFETCH(QString, line);
        SerialPortProc *link = makeLink();
        QSignalSpy spy(link, &SerialPortProc::sendSerialEvent);
        port->feed(frame);
        poll();
        QCOMPARE(events(spy), event < 0 ? Events() : Events({{event, frame}}));
        if (!line.isEmpty())
            QVERIFY2(logged(line), qPrintable(capturedDebugLines().join('\n')));
        QVERIFY(logged(QStringLiteral("read SerialPort1 \"%1\"").arg(Frame::hex(frame))));
        QVERIFY(logged(QStringLiteral("m_serial1PreData:  \"\"")));
    }

    // An acknowledge and a result in one read raise their events in stream order; nothing is read between polls.
    void eventsInStreamOrder()
    {
        SerialPortProc *link = makeLink();
        QSignalSpy spy(link, &SerialPortProc::sendSerialEvent);
        const QByteArray ack = toHost(2, 0x92, QByteArray(1, 3));
        const QByteArray result = toHost(3, 0x92);
        port->feed(ack + result);
        fx->env->clock().advance(99);
        QCOMPARE(spy.size(), 0);
        fx->env->clock().advance(1);
        QCOMPARE(events(spy), (Events{{WS_CMD_ACK_ERR, ack}, {WS_STOP_TEST_DONE, result}}));
    }

    void device_data()
    {
        QTest::addColumn<int>("com"); // -1: setting missing
        QTest::addColumn<QString>("device");
        QTest::newRow("missing") << -1 << QStringLiteral("/dev/ttymxc1");
        QTest::newRow("3") << 3 << QStringLiteral("/dev/ttymxc3");
        QTest::newRow("12") << 12 << QStringLiteral("/dev/ttymxc12");
    }
    // The device is named by the setting, under the system root, and opened in the link's thread.
    void device()
    {
        QFETCH(int, com);
        QFETCH(QString, device);
        if (com >= 0)
            SystemConfig::GetInstance()->setCom(quint8(com));
        QThread thread;
        SerialPortProc *link = SerialPortProc::GetInstance();
        link->moveToThread(&thread);
        thread.start();
        QTRY_VERIFY(port->isOpen());
        QCOMPARE(port->device(), Paths::sys(device));
        QCOMPARE(port->openThread(), &thread);
        QVERIFY(logged(QStringLiteral("com is %1").arg(com < 0 ? 1 : com)));
        QVERIFY(logged(QStringLiteral("open Serial OK")));
        QMetaObject::invokeMethod(link, [link] { link->moveToThread(qApp->thread()); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    // With no device the link says so once; polls read nothing and writes go nowhere.
    void noDevice()
    {
        port.reset(); // the serial device itself, absent under the test's root
        SerialPortProc *link = makeLink();
        QVERIFY(logged(QStringLiteral("open Serial1 false")));
        QSignalSpy spy(link, &SerialPortProc::sendSerialEvent);
        QCOMPARE(link->sendCtlCmd(5, QByteArray()), 0);
        installTimeSequenceFile(timeSequenceFile(3000));
        QCOMPARE(link->sendTimingSequenc(TimeSequenc_Test), 1);
        QCoreApplication::sendPostedEvents(link);
        QVERIFY(logged(QStringLiteral("SendLen = 0")));
        capturedDebugLines().clear();
        poll();
        poll();
        QCOMPARE(spy.size(), 0);
        QVERIFY(capturedDebugLines().isEmpty());
        QVERIFY(link->isBusy()); // nothing came back to clear it
    }

    // The file goes out whole in one write and sets the busy flag at once; a second send and a send of another
    // number are refused; any byte from the controller frees the link again.
    void sendTimeSequence()
    {
        SerialPortProc *link = makeLink();
        const QByteArray file = timeSequenceFile(3000);
        installTimeSequenceFile(file);
        QCOMPARE(link->sendTimingSequenc(TimeSequenc_Test), 1);
        QVERIFY(link->isBusy());
        QVERIFY(port->frames().isEmpty()); // handed over, not yet written
        QCoreApplication::sendPostedEvents(link);
        QCOMPARE(port->frames(), QList<QByteArray>{file});
        QVERIFY(logged(QStringLiteral("SendLen = %1").arg(file.size())));

        capturedDebugLines().clear();
        QCOMPARE(link->sendTimingSequenc(TimeSequenc_Test), 0);
        QCOMPARE(link->sendTimingSequenc(TimeSequenc(1)), 0);
        QCOMPARE(capturedDebugLines().count(QStringLiteral("portNum isBusy")), 2);
        poll(); // nothing arrived: still busy
        QVERIFY(link->isBusy());
        port->feed(QByteArray(1, char(0x55)));
        poll();
        QVERIFY(!link->isBusy());
        QCOMPARE(link->sendTimingSequenc(TimeSequenc(1)), 0); // another number is refused when idle too
        QCOMPARE(link->sendTimingSequenc(TimeSequenc_Test), 1);
        QCoreApplication::sendPostedEvents(link);
        QCOMPARE(port->frames().size(), 2);
    }

    // A missing file is still taken: nothing is written, and the link waits for the controller all the same.
    void sendMissingTimeSequence()
    {
        SerialPortProc *link = makeLink();
        QCOMPARE(link->sendTimingSequenc(TimeSequenc_Test), 1);
        QVERIFY(link->isBusy());
        QCoreApplication::sendPostedEvents(link);
        QVERIFY(port->frames().isEmpty());
        QVERIFY(logged(QStringLiteral("SendLen = 0")));
    }

    void runningTime_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file
        QTest::addColumn<int>("seq");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("line");
        QTest::newRow("3000") << timeSequenceFile(3000) << 0 << 300 << QStringLiteral("time:  300");
        QTest::newRow("3001") << timeSequenceFile(3001) << 0 << 301 << QStringLiteral("time:  301");
        QTest::newRow("24 bits") << timeSequenceFile(0xFFFFFF) << 0 << 1677722 << QString();
        QTest::newRow("bad check") << timeSequenceFile(3000, false) << 0 << -1 << QStringLiteral("checkout erorr!!");
        QTest::newRow("missing") << QByteArray() << 0 << -1 << QStringLiteral("open timeSequenc failed!!");
        QTest::newRow("21 bytes") << timeSequenceFile(3000).right(21) << 0 << -1 << QString();
        QTest::newRow("exactly 22 bytes") << timeSequenceFile(3000).right(22) << 0 << 300 << QString();
        QTest::newRow("other number") << timeSequenceFile(3000) << 1 << -1 << QString();
    }
    void runningTime()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, seq);
        QFETCH(int, seconds);
        QFETCH(QString, line);
        if (!file.isEmpty())
            installTimeSequenceFile(file);
        SerialPortProc *link = makeLink();
        QCOMPARE(link->getTimeSequencTimes(TimeSequenc(seq)), seconds);
        if (!line.isEmpty())
            QVERIFY(logged(line));
        QCOMPARE(link->timeSequencPath(TimeSequenc_Test), Paths::app(QStringLiteral("timeSeqFile/time1.bin")));
    }
};

VETPCR_TEST_MAIN(TestSerialPortProc)
#include "tst_serialportproc.moc"
