// One report page through the printers: a simulated thermal job, and the USB filter path with the real programs
// (each program, the copy into the device, and the whole job).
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
} // namespace

class BenchPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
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
        ThermalPrinterLibrary::setInstance(nullptr);
    }

    void filterPath()
    {
        TestEnv env;
        HostCommandRunner host;
        CommandRunner::setInstance(&host);
        QDir().mkpath(PrintFiles::folder());
        QDir().mkpath(Paths::sys(QStringLiteral("/dev")));
        const UsbPrint::FilterPrograms programs;
        const QString page = reportPage(QStringLiteral("Sample1.bmp"));
        const QString ps = PrintFiles::file(QStringLiteral("bench.ps"));
        const QString stream = PrintFiles::file(QStringLiteral("bench.zjs"));
        QElapsedTimer t;
        t.start();
        host.runRedirected(programs.imagetops, {"10", "", "", "1", "position=top", page},
                           {ps, {"CUPS_SERVERBIN=" + programs.cupsServerBin}}, -1);
        const qint64 imagetops = t.restart();
        host.runRedirected(programs.foo2zjs, {"-z3", "-p9", "-u150x450", ps}, {stream, {}}, -1);
        const qint64 foo2zjs = t.restart();
        QFile::copy(stream, Paths::sys(QStringLiteral("/dev/lp0")));
        const qint64 copy = t.restart();
        std::printf("filter path: imagetops %lld ms (%lld bytes), foo2zjs-wrapper %lld ms (%lld bytes), copy %lld ms\n",
                    imagetops, QFileInfo(ps).size(), foo2zjs, QFileInfo(stream).size(), copy);

        QFile::resize(Paths::sys(QStringLiteral("/dev/lp0")), 0);
        UsbPrint printer;
        printer.setMode(2);
        const QString again = reportPage(QStringLiteral("Sample2.bmp"));
        t.restart();
        const int result = printer.startPrint(PRINT_DATA_BITMAP, QStringList{again});
        std::printf("filter path, whole job: %lld ms, result %d\n", t.elapsed(), result);
        CommandRunner::setInstance(nullptr);
    }
};

QTEST_MAIN(BenchPrint)
#include "bench_print.moc"
