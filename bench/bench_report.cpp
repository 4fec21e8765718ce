// One report page with two result rows: drawing it and saving it as the printers' bitmap, timed apart.
#include "BenchTools.h"
#include "TestEnv.h"

#include "../tests/results/ReportPageSupport.h"
#include "results/ReportFonts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>
#include <algorithm>
#include <vector>

// Times drawing and saving in the same loop but keeps them in separate lists, so a slow page can
// be traced to one or the other.
class BenchReport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void drawAndSave()
    {
        substituteReportFonts();
        TestEnv env;
        QVERIFY(QDir().mkpath(env.app("print")));
        QList<QList<quint16>> curves;
        for (int c = 0; c < 2; ++c) {
            QList<quint16> curve;
            // An S-shaped curve from about 100 up to about 6,100, well within quint16. The first
            // curve is halfway, at 3,100, when k is 20; the second gets there at k = 23.
            for (int k = 0; k < 40; ++k)
                curve << quint16(100 + 6000 / (1 + std::exp(-(k - 20 - 3 * c) / 2.0)));
            curves << curve;
        }
        drawReportPage(2, curves); // fonts loaded and caches warm before timing

        constexpr int Runs = 20;
        std::vector<double> draw, save;
        for (int i = 0; i < Runs; ++i) {
            QElapsedTimer t;
            t.start();
            // The conversion from image to pixmap counts as part of the drawing time.
            QPixmap page = QPixmap::fromImage(drawReportPage(2, curves));
            draw.push_back(BenchTools::msSince(t));
            // The test clock is moved between the two timings, so this step counts in neither.
            env.clock().advance(1);
            t.restart();
            const QString path = DrawPrintTemplate::GetInstance()->saveUsbPrintTemplate(page);
            // Noted before the check and the removal of the file, which stay out of the figure.
            save.push_back(BenchTools::msSince(t));
            QVERIFY(!path.isEmpty());
            QFile::remove(path);
        }
        // The last figure adds the two medians: 30 ms and 12 ms are reported as 42 ms together.
        qInfo().noquote() << QStringLiteral("report page, 2 rows, %1 runs: draw median %2 ms (max %3), save median %4 ms "
                                            "(max %5), together %6 ms")
                                 .arg(Runs)
                                 .arg(BenchTools::median(draw), 0, 'f', 1)
                                 .arg(*std::max_element(draw.begin(), draw.end()), 0, 'f', 1)
                                 .arg(BenchTools::median(save), 0, 'f', 1)
                                 .arg(*std::max_element(save.begin(), save.end()), 0, 'f', 1)
                                 .arg(BenchTools::median(draw) + BenchTools::median(save), 0, 'f', 1);
    }
};

// QPixmap needs a GUI application object, which this macro's main creates before the slot runs.
QTEST_MAIN(BenchReport)
#include "bench_report.moc"
