#include "PrintTestSupport.h"

#include "platform/CommandRunner.h"
#include "results/UsbPrint.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/resource.h>

// The host filter path with the real programs: imagetopdf (cups-filters), pdf2ps (ghostscript) and foo2zjs-wrapper
// (printer-driver-foo2zjs) turn a report bitmap into the printer's stream, copied into "dev/lp0" under the sys
// root, here a plain file.
class TestUsbFilter : public QObject
{
    Q_OBJECT
    std::unique_ptr<PrinterRig> rig;
    HostCommandRunner host;

    static QByteArray read(const QString &path) { return TestEnv::readFile(path); }

private Q_SLOTS:
    void initTestCase()
    {
        const UsbPrint::FilterPrograms programs;
        const bool present = QFileInfo(programs.imagetopdf).isExecutable()
                             && !QStandardPaths::findExecutable(programs.pdf2ps).isEmpty()
                             && !QStandardPaths::findExecutable(programs.foo2zjs).isEmpty();
        if (!present) {
            const QString why = QStringLiteral("the filter programs are missing (install cups-filters and "
                                               "printer-driver-foo2zjs: scripts/install-deps)");
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                QFAIL(qPrintable(why));
            QSKIP(qPrintable(why));
        }
    }
    void init()
    {
        rig = std::make_unique<PrinterRig>();
        CommandRunner::setInstance(&host);
        UsbPrint::setFilterPrograms(UsbPrint::FilterPrograms());
    }
    void cleanup()
    {
        UsbPrint::setFilterPrograms(UsbPrint::FilterPrograms());
        rig.reset();
    }

    // A P1108 in the device list, then mode 2: the page reaches the device and every working file goes.
    void printsAPage()
    {
        UsbPrint printer;
        const QString lp0 = PrinterRig::makeDevice();
        PrinterRig::writeDeviceList("S:  Product=HP LaserJet Professional P1108\n");
        for (int mode : {1, 2}) {
            QFile::resize(lp0, 0);
            printer.setMode(mode);
            const QString bitmap = PrinterRig::writeBitmap(QStringLiteral("Sample%1.bmp").arg(mode));
            QElapsedTimer wall;
            wall.start();
            QCOMPARE(printer.startPrint(PRINT_DATA_BITMAP, QStringList{bitmap}), 0);
            qInfo("mode %d: one page through the filters in %lld ms", mode, wall.elapsed());
            const QByteArray stream = read(lp0);
            QVERIFY(stream.startsWith("\x1b%-12345X@PJL"));
            QCOMPARE(UsbPrint::zjsPageCount(stream), 1);
            QVERIFY(!QFile::exists(bitmap));
            QVERIFY(!QFile::exists(PrintFiles::file("print.pdf")));
            QVERIFY(!QFile::exists(PrintFiles::file("print.ps")));
            QVERIFY(!QFile::exists(PrintFiles::file("printData")));
        }
        QCOMPARE(DebugLines::countStarting("foocmd = "), 6);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("truncated bitmap") << "truncated";
        QTest::newRow("bitmap cut in its pixel data") << "cut pixels";
        QTest::newRow("program not found") << "program";
        QTest::newRow("empty PostScript") << "emptyps";
        QTest::newRow("device is a folder") << "folder";
        QTest::newRow("device full") << "fsize";
    }
    // Each failure ends the job with -1, leaves the device as it was and keeps the bitmap.
    void failures()
    {
        QFETCH(QString, failure);
        UsbPrint printer;
        printer.setMode(2);
        const QString lp0 = Paths::sys(QStringLiteral("/dev/lp0"));
        QByteArray before;
        const QString bitmap = PrinterRig::writeBitmap(QStringLiteral("Sample1.bmp"), QSize(300, 450));
        UsbPrint::FilterPrograms programs;
        rlimit oldLimit{};
        const rlim_t limit = 16 * 1024 * 1024;
        if (failure == "folder") {
            QVERIFY(QDir().mkpath(lp0));
        } else if (failure == "fsize") {
            // The device takes no byte more: the file is at the process's size limit already.
            before = QByteArray(int(limit), 'o');
            PrinterRig::makeDevice(before);
        } else {
            PrinterRig::makeDevice();
        }
        if (failure == "truncated") {
            // Cut inside its header: imagetopdf cannot open it and says "ERROR:".
            QFile::resize(bitmap, 20);
        } else if (failure == "cut pixels") {
            // The readers would print the rows that are there as a partial page.
            QFile::resize(bitmap, QFileInfo(bitmap).size() - 300 * 4 * 10);
        } else if (failure == "program") {
            programs.imagetopdf = rig->env.app("no-such-folder/imagetopdf");
        } else if (failure == "emptyps") {
            // A filter that writes a valid PostScript file without a page.
            const QString fake = rig->env.app("emptyps");
            rig->env.writeFile("emptyps", "#!/bin/sh\nprintf '%%!PS-Adobe-3.0\\n%%%%EOF\\n'\n");
            QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            programs.pdf2ps = fake;
        }
        UsbPrint::setFilterPrograms(programs);
        if (failure == "fsize") {
            signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &oldLimit);
            rlimit l = oldLimit;
            l.rlim_cur = limit;
            setrlimit(RLIMIT_FSIZE, &l);
        }
        const int result = printer.startPrint(PRINT_DATA_BITMAP, QStringList{bitmap});
        if (failure == "fsize") {
            setrlimit(RLIMIT_FSIZE, &oldLimit);
            signal(SIGXFSZ, SIG_DFL);
        }
        QCOMPARE(result, -1);
        QVERIFY(QFile::exists(bitmap));
        if (failure == "folder")
            QVERIFY(QFileInfo(lp0).isDir() && QDir(lp0).isEmpty());
        else
            QCOMPARE(read(lp0), before);
    }

    // A printer that takes no byte (a pipe that nobody empties, here full from the start) ends the job with -1
    // once 30 s have passed without progress, instead of holding the print worker for good.
    void stalledDeviceEndsTheJob()
    {
        UsbPrint printer;
        printer.setMode(2);
        const QString lp0 = Paths::sys(QStringLiteral("/dev/lp0"));
        const int reader = PrinterRig::makeFullDevice();
        QVERIFY(reader >= 0);
        const QString bitmap = PrinterRig::writeBitmap(QStringLiteral("Sample1.bmp"), QSize(300, 450));
        const qint64 before = Clock::instance()->monotonicMs();
        QElapsedTimer wall;
        wall.start();

        QCOMPARE(printer.startPrint(PRINT_DATA_BITMAP, QStringList{bitmap}), -1);

        const qint64 waited = Clock::instance()->monotonicMs() - before;
        QVERIFY2(waited >= UsbPrint::StallLimitMs && waited < 35000, qPrintable(QString::number(waited)));
        QVERIFY(wall.elapsed() < 30000);
        QCOMPARE(DebugLines::countStarting(QStringLiteral("\"%1\" took no byte for 30 s").arg(lp0)), 1);
        QVERIFY(QFile::exists(bitmap));
        ::close(reader);
    }
};

VETPCR_TEST_MAIN(TestUsbFilter)
#include "tst_usbfilter.moc"
