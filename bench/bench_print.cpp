// One report page through the printers: a simulated thermal job, and the USB filter path with the real programs
// (each program, the copy into the device, and the whole job).
#include "BenchTools.h"
#include "TestEnv.h"

#include "platform/CommandRunner.h"
#include "platform/Paths.h"
#include "results/InlayPrint.h"
#include "results/PrintFiles.h"
#include "results/UsbPrint.h"
#include "sim/SimPrinterLibraries.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <memory>
#include <vector>

namespace {
QString reportPage(const QString &name)
{
    QImage img(1200, 1800, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(100, 100, 1000, 200, Qt::black);
    p.drawText(QRect(100, 600, 1000, 200), QStringLiteral("Real-time PCR Test Report"));
    p.end();
    const QString path = PrintFiles::file(name);
    img.save(path, "BMP");
    return path;
}

// A printer stream without the time its job was made ("JobAttr4=" and yyyyMMddhhmmss), which foo2zjs stamps.
QByteArray unstamped(QByteArray stream)
{
    const qsizetype at = stream.indexOf("JobAttr4=");
    if (at >= 0)
        stream.remove(at, 9 + 14);
    return stream;
}
} // namespace

class BenchPrint : public QObject
{
    Q_OBJECT

    // The filter path's rounds: the machine's own programs, the printer, their timings so far.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<HostCommandRunner> host;
    std::unique_ptr<UsbPrint> printer;
    QString lp0;
    std::vector<double> before, now;

    static constexpr int Rounds = 3;

    void endFilterPath()
    {
        CommandRunner::setInstance(nullptr);
        printer.reset();
        host.reset();
        env.reset();
    }

private Q_SLOTS:
    void cleanupTestCase() { endFilterPath(); }

    void thermalJob()
    {
        TestEnv env;
        SimThermalPrinterLibrary lib;
        ThermalPrinterLibrary::setInstance(&lib);
        QDir().mkpath(PrintFiles::folder());
        InlayPrint printer;
        constexpr int Jobs = 20;
        qint64 total = 0;
        for (int i = 0; i < Jobs; ++i) {
            const QString page = reportPage(QStringLiteral("Sample%1.bmp").arg(i));
            QElapsedTimer t;
            t.start();
            printer.startPrint(PRINT_DATA_BITMAP, QStringList{page});
            total += t.nsecsElapsed();
        }
        std::printf("simulated thermal job, one 1200 x 1800 page: %.2f ms\n", total / 1e6 / Jobs);
        std::fflush(stdout);
        ThermalPrinterLibrary::setInstance(nullptr);
    }

    // Today's whole job against the way the filter path went before: imagetops (which pipes imagetopdf into
    // pdf2ps) and foo2zjs-wrapper. Rounds alternate the two, so that a busy spell of the machine weighs on both.
    // The printer streams must be the same but for the job's time stamp ("JobAttr4=" and the time). Each round is a
    // data row of its own and prints its figures when done: on a busy machine the whole takes minutes, and Qt Test
    // times each row against its limit on its own.
    void filterPathRound_data()
    {
        QTest::addColumn<int>("round");
        for (int round = 1; round <= Rounds; ++round)
            QTest::addRow("round %d", round) << round;
    }
    void filterPathRound()
    {
        QFETCH(int, round);
        if (!env) {
            env = std::make_unique<TestEnv>();
            host = std::make_unique<HostCommandRunner>();
            CommandRunner::setInstance(host.get());
            QDir().mkpath(PrintFiles::folder());
            QDir().mkpath(Paths::sys(QStringLiteral("/dev")));
            lp0 = Paths::sys(QStringLiteral("/dev/lp0"));
            QFile device(lp0);
            QVERIFY(device.open(QIODevice::WriteOnly));
            device.close();
            printer = std::make_unique<UsbPrint>();
            printer->setMode(2);
            before.clear();
            now.clear();
        }
        const UsbPrint::FilterPrograms programs;
        const QString ps = PrintFiles::file(QStringLiteral("bench.ps"));
        const QString stream = PrintFiles::file(QStringLiteral("bench.zjs"));
        const QString page = reportPage(QStringLiteral("Sample1.bmp"));
        QElapsedTimer t;
        t.start();
        host->runRedirected(QStringLiteral("/usr/lib/cups/filter/imagetops"), {"10", "", "", "1", "position=top", page},
                            {ps, {QStringLiteral("CUPS_SERVERBIN=/usr/lib/cups")}}, -1);
        const qint64 imagetops = t.restart();
        host->runRedirected(programs.foo2zjs, {"-z3", "-p9", "-u150x450", ps}, {stream, {}}, -1);
        const qint64 foo2zjs = t.elapsed();
        before.push_back(imagetops + foo2zjs);
        std::printf("round %d, the pipe: imagetops %lld ms (%lld bytes), foo2zjs-wrapper %lld ms (%lld bytes)\n",
                    round, imagetops, QFileInfo(ps).size(), foo2zjs, QFileInfo(stream).size());
        std::fflush(stdout);

        QVERIFY(QFile::resize(lp0, 0));
        const QString again = reportPage(QStringLiteral("Sample2.bmp"));
        t.restart();
        const int result = printer->startPrint(PRINT_DATA_BITMAP, QStringList{again});
        now.push_back(t.elapsed());
        std::printf("round %d, the print job through files: %.0f ms, result %d\n", round, now.back(), result);
        std::fflush(stdout);
        QCOMPARE(result, 0);
        QCOMPARE(unstamped(TestEnv::readFile(lp0)), unstamped(TestEnv::readFile(stream)));
    }

    // The medians of the rounds against their goals.
    void filterPathGoals()
    {
        QVERIFY2(int(now.size()) == Rounds && int(before.size()) == Rounds, "a round of the filter path failed");
        QCOMPARE(QDir(PrintFiles::folder()).entryList({"print*"}, QDir::Files), QStringList());
        const double job = BenchTools::median(now), pipe = BenchTools::median(before);
        std::printf("laser page through the filter path, medians of %d: %.0f ms (goal at most 1500 ms); the pipe "
                    "%.0f ms; ratio %.3f (goal at most 0.2); the printer streams are the same but for the job's time\n",
                    Rounds, job, pipe, job / pipe);
        std::fflush(stdout);
        endFilterPath();
        QVERIFY2(job <= 1500, "the page took longer than 1.5 s");
        QVERIFY2(job <= pipe / 5, "the page took more than a fifth of the pipe's time");
    }
};

QTEST_MAIN(BenchPrint)
#include "bench_print.moc"
