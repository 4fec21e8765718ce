// The controller link's reader over a full 64 KiB buffer (worst-case candidates, then ordinary traffic), and
// commands per second answered by the simulated controller through a pty.
#include "TestEnv.h"

#include "instrument/serialPortProc/SerialPortProc.h"
#include "platform/Paths.h"
#include "sim/SimController.h"
#include "core/CommandEventTypes.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>
#include <cstdio>

namespace {
// Measures the serial link at two levels and prints each figure beside its goal; the goals are not
// asserted, so a slow result still passes. The first test builds byte buffers in memory and hands
// them straight to a FrameReader. The second runs the whole path: commands go to a link that lives
// on its own thread, and the replies come back as signals counted on the test's thread. Qt's
// message handler is process-wide, so both tests install a silent one while they measure and
// restore the default afterwards.
void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// Candidates everywhere: every 5 bytes a header whose length reaches almost to the end of the buffer and whose
// check is wrong, so each one costs a check over tens of kilobytes when done naively.
QByteArray worstCase(int size)
{
    QByteArray b(size, char(0x00));
    for (int i = 0; i + 5 <= size - 10; i += 5) {
        // In 65,536 bytes this gives 65,535 at i = 0, the most two bytes can hold, and 65,530 at i
        // = 5; the cap takes effect only in larger buffers.
        const int length = qMin(0xFFFF, size - i - 1);
        b[i] = char(0xFA);
        b[i + 1] = char(0x01);
        b[i + 2] = char(length >> 8);
        b[i + 3] = char(length & 0xFF);
        b[i + 4] = char(0x03);
    }
    return b;
}

QByteArray ordinary(int size)
{
    QByteArray b;
    const QByteArray frame = Frame::build(Frame::ToHost, Frame::Result, 1, 0x95, QByteArray(11, char(0x42)));
    // Whole frames only: at 20 bytes each, 3,276 fit into 65,536 and the buffer ends 16 bytes
    // short.
    while (b.size() + frame.size() <= size)
        b += frame;
    return b;
}

double pollMs(const QByteArray &bytes, int *frames)
{
    FrameReader reader;
    double best = 1e9;
    for (int round = 0; round < 50; ++round) {
        // Fresh for each round, so bytes left by one round cannot lengthen the next.
        QByteArray buffer;
        int n = 0;
        QElapsedTimer t;
        t.start();
        reader.serialPortProc(bytes, buffer, [&n](const QByteArray &) { ++n; });
        // The fastest round counts, because other load on the machine can only add time.
        best = qMin(best, t.nsecsElapsed() / 1e6);
        *frames = n;
    }
    return best;
}
} // namespace

class BenchControllerLink : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reader()
    {
        qInstallMessageHandler(dropMessages);
        int frames = 0;
        const double worst = pollMs(worstCase(64 * 1024), &frames);
        const double traffic = pollMs(ordinary(64 * 1024), &frames);
        qInstallMessageHandler(nullptr);
        std::printf("poll over 64 KiB of worst-case candidates: %.3f ms (goal <= 2 ms)\n", worst);
        std::printf("poll over 64 KiB of 20-byte frames (%d frames): %.3f ms (goal <= 2 ms)\n", frames, traffic);
    }

    void commandsPerSecond()
    {
        TestEnv env;
        Clock::setInstance(nullptr);
        qInstallMessageHandler(dropMessages);
        const QString device = Paths::sys(QStringLiteral("/dev/ttymxc1"));
        std::unique_ptr<SimControllerPty> pty(SimControllerPty::start(device));
        QVERIFY(pty);
        QThread comThread;
        SerialPortProc *link = SerialPortProc::GetInstance();
        int results = 0;
        // The context object of the connection below: it lives on this thread, so Qt queues
        // signals emitted on the link's thread to here, and results needs no lock.
        QObject receiver;
        connect(link, &SerialPortProc::sendSerialEvent, &receiver, [&results](int e, QVariant) {
            results += e == WS_STOP_TEST_DONE;
        });
        connect(&comThread, &QThread::finished, link, &QObject::deleteLater);
        link->moveToThread(&comThread);
        comThread.start();
        const int commands = 5000;
        QElapsedTimer t;
        t.start();
        for (int k = 0; k < commands; ++k)
            link->sendCtlCmd(Cmd_stopTest, QByteArray(1, '\0'));
        // The wait runs the event loop, which delivers the queued replies.
        QTRY_VERIFY_WITH_TIMEOUT(results == commands, 60000);
        const double seconds = t.nsecsElapsed() / 1e9;
        comThread.quit();
        comThread.wait();
        qInstallMessageHandler(nullptr);
        std::printf("commands answered through a pty: %.0f/s (%d in %.2f s; goal >= 1000/s)\n", commands / seconds,
                    commands, seconds);
    }
};

int main(int argc, char *argv[])
{
    const TestProcess process;
    QApplication app(argc, argv);
    BenchControllerLink bench;
    return QTest::qExec(&bench, argc, argv);
}
#include "bench_controllerlink.moc"
