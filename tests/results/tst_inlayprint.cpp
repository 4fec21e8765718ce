/*
 * Drives InlayPrint against a simulated thermal printer library and compares what the job returned
 * with what reached the device. A row of job_data() scripts the results of library functions by
 * name; job() then prints and checks the return value, the recorded calls, the sheets in the paper
 * folder, the bitmaps left on disk and the debug log. Two further tests look at the printed
 * picture and at which bitmap files a job deletes.
 */
#include "PrintTestSupport.h"

#include "results/InlayPrint.h"

#include <QtTest>

using Script = QList<QPair<QString, QList<int>>>;
// Lets a Script travel through QVariant for addColumn() and QFETCH. The alias is needed because
// the macro would split the written-out type at its comma.
Q_DECLARE_METATYPE(Script)

class TestInlayPrint : public QObject
{
    Q_OBJECT
    std::unique_ptr<PrinterRig> rig;

    static QStringList sheets() { return QDir(SimThermalPrinterLibrary::paperDir()).entryList(QDir::Files); }

private Q_SLOTS:
    // The counts in job() are absolute, so each data row needs its own rig; init() runs before
    // every row, not once per function.
    void init() { rig = std::make_unique<PrinterRig>(); }
    void cleanup() { rig.reset(); }

    void job_data()
    {
        QTest::addColumn<Script>("script");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("printCalls");
        QTest::addColumn<int>("sheets");
        QTest::addColumn<bool>("filesKept");
        QTest::addColumn<int>("feeds");
        QTest::addColumn<int>("closes");
        QTest::addColumn<QString>("line");

        QTest::newRow("ready, one bitmap") << Script{} << 1 << 0 << 1 << 1 << false << 1 << 1 << "Sprt_serial_close() ok!";
        // A status of 1 gives -2, while the negative status in the next row gives -1. Either way
        // the port was already open, so it is closed once, and nothing is printed or deleted.
        QTest::newRow("not ready") << Script{{"POS_Status_RTQueryTypeStatus", {1}}} << 1 << -2 << 0 << 0 << true << 0 << 1
                                   << "TypeStatus = 1";
        QTest::newRow("status query fails") << Script{{"POS_Status_RTQueryTypeStatus", {-5}}} << 1 << -1 << 0 << 0 << true
                                            << 0 << 1 << "TypeStatus = -5";
        // The only row without a close, because the port never opened.
        QTest::newRow("open fails") << Script{{"Sprt_serial_open", {-1}}} << 1 << -1 << 0 << 0 << true << 0 << 0
                                    << "Sprt_serial_open() fail!";
        QTest::newRow("parity fails") << Script{{"Sprt_set_parity", {-1}}} << 1 << -1 << 0 << 0 << true << 0 << 1
                                      << "Sprt_set_Parity() fail!";
        QTest::newRow("reset fails") << Script{{"POS_Control_ReSet", {-1}}} << 1 << -1 << 0 << 0 << true << 0 << 1
                                     << "POS_Control_ReSet() fail!";
        QTest::newRow("error state") << Script{{"QueryErrState", {3}}} << 1 << -1 << 0 << 0 << true << 0 << 1
                                     << "ErrState = 3";
        // A refused bitmap ends the printing but not the job: one print call for two files and no
        // sheet, yet feed and close follow, the result is 0 and both files are deleted.
        QTest::newRow("first of two refused") << Script{{"POS_Output_PrintBmpDirect", {-1, 0}}} << 2 << 0 << 1 << 0
                                              << false << 1 << 1 << "POS_Output_PrintBuffAndFeedLines() ok!";
        QTest::newRow("second of two refused") << Script{{"POS_Output_PrintBmpDirect", {0, -1}}} << 2 << 0 << 2 << 1
                                               << false << 1 << 1 << "Sprt_serial_close() ok!";
        // With no files neither a bitmap nor a feed is sent, but the port is still opened and
        // closed. filesKept has no effect here, since there is no path to check.
        QTest::newRow("empty list") << Script{} << 0 << 0 << 0 << 0 << false << 0 << 1 << "Sprt_serial_close() ok!";
        // In this row and the next the sheet is already out, so a failing feed or close shows only
        // in the log and the result stays 0.
        QTest::newRow("feed fails") << Script{{"POS_Output_PrintBuffAndFeedLines", {-1}}} << 1 << 0 << 1 << 1 << false
                                    << 1 << 1 << "POS_Output_PrintBuffAndFeedLines() fail!";
        QTest::newRow("close fails") << Script{{"Sprt_serial_close", {-1}}} << 1 << 0 << 1 << 1 << false << 1 << 1
                                     << "Sprt_serial_close() fail!";
    }
    void job()
    {
        QFETCH(Script, script);
        QFETCH(int, files);
        QFETCH(int, result);
        QFETCH(int, printCalls);
        QFETCH(int, sheets);
        QFETCH(bool, filesKept);
        QFETCH(int, feeds);
        QFETCH(int, closes);
        QFETCH(QString, line);

        InlayPrint printer;
        QStringList paths;
        for (int i = 0; i < files; ++i)
            paths << PrinterRig::writeBitmap(QStringLiteral("Sample%1.bmp").arg(i), QSize(64, 32));
        for (const auto &s : script)
            rig->thermal.setResults(s.first, s.second);

        QCOMPARE(printer.startPrint(PRINT_DATA_BITMAP, paths), result);
        QCOMPARE(rig->thermal.count("POS_Output_PrintBmpDirect"), printCalls);
        // The fetched variable hides the member function of the same name, hence this->.
        QCOMPARE(this->sheets().size(), sheets);
        for (const QString &p : std::as_const(paths))
            QCOMPARE(QFile::exists(p), filesKept);
        QCOMPARE(rig->thermal.count("POS_Output_PrintBuffAndFeedLines"), feeds);
        QCOMPARE(rig->thermal.count("Sprt_serial_close"), closes);
        QVERIFY2(DebugLines::has(line), qPrintable(DebugLines::all().join('\n')));

        // The port and its settings, the status type and the feed, as the printer takes them.
        const QList<SimThermalPrinterLibrary::Call> calls = rig->thermal.calls();
        QCOMPARE(calls.first().name, QStringLiteral("Sprt_serial_open"));
        QCOMPARE(calls.first().args, QStringList{rig->env.sysRoot() + "/dev/ttymxc1"});
        for (const auto &c : calls) {
            if (c.name == "Sprt_set_speed")
                QCOMPARE(c.args, QStringList{"115200"});
            if (c.name == "Sprt_set_parity")
                QCOMPARE(c.args, (QStringList{"8", "1", "N"}));
            if (c.name == "POS_Status_RTQueryTypeStatus")
                QCOMPARE(c.args, QStringList{"4"});
            if (c.name == "POS_Output_PrintBuffAndFeedLines")
                QCOMPARE(c.args, QStringList{"2"});
        }
        // Nothing is printed after a close.
        const int lastClose = int(rig->thermal.callNames().lastIndexOf("Sprt_serial_close"));
        // When the open fails there is no close and lastIndexOf() gives -1, so the check is
        // skipped.
        if (lastClose >= 0)
            QCOMPARE(lastClose, int(calls.size()) - 1);
    }

    // A printed sheet holds the job's picture; the bitmap goes with the job.
    void printsTheBitmapItself()
    {
        InlayPrint printer;
        const QString path = PrinterRig::writeBitmap("Sample120000000.bmp", QSize(80, 40));
        // Loaded before printing, because the job deletes the file.
        const QImage picture(path);
        QCOMPARE(printer.startPrint(PRINT_DATA_BITMAP, QStringList{path}), 0);
        QCOMPARE(QImage(SimThermalPrinterLibrary::paperDir() + "/" + sheets().value(0)), picture);
        QVERIFY(!QFile::exists(path));
    }

    // The job list is command data: a file outside the print folder is printed and left where it is.
    void deletesOnlyItsOwnBitmaps()
    {
        InlayPrint printer;
        QDir().mkpath(rig->env.app("keep"));
        const QString outside = rig->env.app("keep/Sample.bmp");
        QVERIFY(QFile::copy(PrinterRig::writeBitmap("a.bmp", QSize(16, 16)), outside));
        // The path begins with the print folder but resolves outside it, so comparing the leading
        // text alone would take the file for one of the job's own.
        const QString viaDots = PrintFiles::folder() + "/../keep/Sample.bmp";
        QCOMPARE(printer.startPrint(PRINT_DATA_BITMAP, QStringList{viaDots}), 0);
        QCOMPARE(sheets().size(), 1);
        QVERIFY(QFile::exists(outside));
        QVERIFY(DebugLines::countStarting("print: not deleting") == 1);
    }
};

VETPCR_TEST_MAIN(TestInlayPrint)
#include "tst_inlayprint.moc"
