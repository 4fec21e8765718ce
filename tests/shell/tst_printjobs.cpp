/*
 * Holds the simulated printer inside its bitmap call so that two print jobs are pending at a known
 * moment, then lets it go and watches both finish. The commands enter through the main window, the
 * job counts are read back from it, and a probe screen collects the events it is sent. The printer
 * library is one object installed as the global instance for the test and removed afterwards.
 */
#include "MainWindowFixture.h"

#include "FakeControllerPort.h"
#include "instrument/serialPortProc/SerialPortProc.h"
#include "network/NetWorkProc.h"
#include "results/PrintFiles.h"
#include "sim/SimPrinterLibraries.h"
#include "core/CommandEventTypes.h"

#include <QImage>

// Print jobs through the main window and the real print worker, on the simulated thermal printer.
class TestPrintJobs : public QObject
{
    Q_OBJECT
    std::unique_ptr<MainWindowFixture> fx;
    std::unique_ptr<FakeControllerPort> port;
    SimThermalPrinterLibrary thermal;

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<MainWindowFixture>();
        port = std::make_unique<FakeControllerPort>();
        thermal.clear();
        ThermalPrinterLibrary::setInstance(&thermal);
    }
    void cleanup()
    {
        // The printer is let go first, so a job still held after a failed check does not block the
        // fixture's teardown. The library instance is taken away only once the fixture is gone.
        thermal.release();
        fx.reset();
        ThermalPrinterLibrary::setInstance(nullptr);
        port.reset();
    }

    // Two jobs sent while the printer is still busy with the first: both print, in order, and the screen hears
    // one done event, after the second.
    void twoJobsOneDoneEvent()
    {
        SystemConfig::GetInstance()->setPrintDevice(0);
        MainWindow *w = fx->makeAndRun();
        fx->request(IFunWidget::WGT_REVIEW);
        ProbeScreen *review = ProbeScreen::of(IFunWidget::WGT_REVIEW);
        review->events.clear();

        QDir().mkpath(PrintFiles::folder());
        QStringList bitmaps;
        for (int i = 0; i < 2; ++i) {
            QImage img(40, 20, QImage::Format_RGB32);
            img.fill(i ? Qt::black : Qt::white);
            bitmaps << PrintFiles::file(QStringLiteral("Sample%1.bmp").arg(i));
            QVERIFY(img.save(bitmaps.last(), "BMP"));
        }
        thermal.hold("POS_Output_PrintBmpDirect");
        w->sendCtlCmdSlot(Cmd_print, QStringList{bitmaps[0]});
        // The second job may be sent only once the first is inside the held call; otherwise the
        // test would not cover a busy printer.
        QTRY_VERIFY(thermal.held());
        w->sendCtlCmdSlot(Cmd_printSecondary, QStringList{bitmaps[1]});
        QCOMPARE(w->printJobCount(PRINT_WAY_PRIMARY) + w->printJobCount(PRINT_WAY_SECONDARY), 2);
        QVERIFY(review->events.isEmpty());

        thermal.release();
        QTRY_COMPARE(w->printJobCount(PRINT_WAY_PRIMARY) + w->printJobCount(PRINT_WAY_SECONDARY), 0);
        QTRY_COMPARE(review->events.size(), 1);
        QCOMPARE(review->events.first().first, int(WS_PRINT_DONE));
        QVERIFY(review->m_isPrintIdle);
        QStringList printed;
        for (const auto &c : thermal.calls())
            if (c.name == "POS_Output_PrintBmpDirect")
                printed << c.args;
        // Comparing the collected arguments with the list checks order, number and paths at once.
        QCOMPARE(printed, bitmaps);
        QCOMPARE(QDir(SimThermalPrinterLibrary::paperDir()).entryList(QDir::Files).size(), 2);
    }
};

VETPCR_TEST_MAIN(TestPrintJobs)
#include "tst_printjobs.moc"
