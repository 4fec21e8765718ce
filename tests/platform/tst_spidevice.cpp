// The SPI seam: the board's form reports each step's errno, the device handle records into the journal and
// closes itself, and the recorder keeps every transfer with the settings of its device.
#include "TestEnv.h"
#include "RecordingSpiBus.h"

#include "platform/Paths.h"
#include "platform/SeamJournal.h"
#include "platform/SpiDevice.h"

#include <QDir>
#include <QtTest>
#include <cerrno>

class TestSpiDevice : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup()
    {
        SpiBus::setInstance(nullptr);
        SeamJournal::setEnabled(false);
        SeamJournal::clear();
        env.reset();
    }

    void boardFormReportsEachStepsError()
    {
        SpiDevice dev;
        QCOMPARE(dev.open(QStringLiteral("/dev/spidev2.0")), ENOENT); // found under the sys root only
        QCOMPARE(dev.transfer("\x01", nullptr, 1, 1000000, 8), EBADF);

        // A plain file where the device should be: it opens, and every ioctl is refused.
        QDir().mkpath(Paths::sys(QStringLiteral("/dev")));
        env->writeFile(QStringLiteral("x"), QByteArray());
        QVERIFY(QFile::rename(env->app(QStringLiteral("x")), Paths::sys(QStringLiteral("/dev/spidev2.0"))));
        QCOMPARE(dev.open(QStringLiteral("/dev/spidev2.0")), 0);
        quint8 mode = 0;
        quint32 hz = 0;
        const int modeError = dev.setMode(0);
        if (modeError == ENOSYS) // no kernel would answer so: the board build's tests under qemu-user
            QSKIP("qemu-user answers ENOSYS to device requests it does not know, before they reach the kernel");
        QCOMPARE(modeError, ENOTTY);
        QCOMPARE(dev.readMode(&mode), ENOTTY);
        QCOMPARE(dev.setMaxSpeed(1000000), ENOTTY);
        QCOMPARE(dev.readMaxSpeed(&hz), ENOTTY);
        QCOMPARE(dev.transfer("\x01\x02", nullptr, 2, 1000000, 8), ENOTTY);
        QCOMPARE(dev.close(), 0);
        QCOMPARE(dev.close(), EBADF);
    }

    void recorderKeepsTransfersAndScriptedFailures()
    {
        RecordingSpiBus bus;
        SpiBus::setInstance(&bus);
        SeamJournal::setEnabled(true);
        bus.failNext(RecordingSpiBus::Transfer, EIO, QStringLiteral("/dev/spidev3.0"));
        {
            SpiDevice a;
            QCOMPARE(a.open(QStringLiteral("/dev/spidev2.0")), 0);
            QCOMPARE(a.setMode(3), 0);
            QCOMPARE(a.setMaxSpeed(500000), 0);
            quint8 mode = 0;
            QCOMPARE(a.readMode(&mode), 0);
            QCOMPARE(mode, quint8(3));
            QCOMPARE(a.transfer("\xAB\xCD", nullptr, 2, 1000000, 8), 0); // not the failing device
            SpiDevice b;
            QCOMPARE(b.open(QStringLiteral("/dev/spidev3.0")), 0);
            char rx[1] = {'x'};
            QCOMPARE(b.transfer("\x00", rx, 1, 1000000, 8), EIO);
            QCOMPARE(b.transfer("\x00", rx, 1, 1000000, 8), 0);
            QCOMPARE(rx[0], '\0');
        } // both closed on the way out
        QCOMPARE(bus.openCount(), 2);
        QCOMPARE(bus.closeCount(), 2);
        const auto t = bus.transfers();
        QCOMPARE(t.size(), 3);
        QCOMPARE(t[0].device, QStringLiteral("/dev/spidev2.0"));
        QCOMPARE(t[0].tx, QByteArray("\xAB\xCD"));
        QCOMPARE(t[0].mode, quint8(3));
        QCOMPARE(t[0].maxSpeedHz, 500000u);
        QCOMPARE(t[0].speedHz, 1000000u);
        QCOMPARE(t[0].bitsPerWord, quint8(8));
        QVERIFY(!t[0].hasRx);
        QCOMPARE(t[1].error, EIO);
        QVERIFY(t[1].hasRx);
        QCOMPARE(SeamJournal::entries(), (QStringList{"spi /dev/spidev2.0 ab cd", "spi /dev/spidev3.0 00 failed",
                                                      "spi /dev/spidev3.0 00"}));
    }
};

VETPCR_TEST_MAIN(TestSpiDevice)
#include "tst_spidevice.moc"
