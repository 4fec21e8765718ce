#include "ReviewScreenFixture.h"

#include "FileSizeLimit.h"

#include "results/PrintFiles.h"
#include "results/ReportFonts.h"
#include "results/SampleReportDlg.h"
#include "sim/SimPrinterLibraries.h"
#include "core/CommandEventTypes.h"

#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>

namespace {

// Two curves of one sample, flat at the given values (the first stored is curve 0).
SampleInfoFixture::Run sampleRun(const QList<double> &levels)
{
    SampleInfoFixture::Run run;
    run.rows = int(levels.size());
    run.sampleIds = QStringList(8, QStringLiteral("CAT-7"));
    run.curve = [levels](int curve, int) { return levels.value(curve); };
    return run;
}

bool nearColour(const QImage &image, int x, int y, const QColor &colour)
{
    for (int d = -1; d <= 1; ++d)
        if (image.pixelColor(x, y + d) == colour)
            return true;
    return false;
}

bool inkIn(const QImage &image, const QRect &box)
{
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                return true;
    return false;
}

} // namespace

class TestSampleReportDlg : public QObject
{
    Q_OBJECT
    std::unique_ptr<ReviewScreenFixture> f;
    SimThermalPrinterLibrary thermal;

    // Shows the history screen and opens the report of the key as the screen's request does.
    SampleReportDlg *openReport(const QString &key)
    {
        f->open();
        emit f->screen()->switchDialogWidget(IDialogWidget::DLG_SAMPLE_REPORT, key);
        return qobject_cast<SampleReportDlg *>(f->window->currentDialogWidget());
    }
    SampleReportDlg *openStored(const QList<double> &levels = {100, 200})
    {
        const QStringList keys = SampleInfoFixture::addRun(sampleRun(levels));
        return keys.isEmpty() ? nullptr : openReport(keys.first());
    }
    template <class W = QWidget>
    static W *part(QWidget *dialog, const char *name)
    {
        return dialog->findChild<W *>(QLatin1String(name));
    }
    static QToolButton *printButton(QWidget *dialog) { return part<QToolButton>(dialog, "btnPrint"); }
    QToolButton *bar(const char *name) const { return f->button(name); }
    static QStringList printFiles() { return QDir(PrintFiles::folder()).entryList(QDir::Files); }

    // The real window with the real history screen and this dialog on number 2; the printer node, when wanted,
    // is made after the window, which notices it as it notices a plugged-in printer.
    void makeWindow(bool printer, bool printFolder = true)
    {
        f = std::make_unique<ReviewScreenFixture>();
        DialogWidgetFactory::registerDialog<SampleReportDlg>(IDialogWidget::DLG_SAMPLE_REPORT);
        if (printFolder)
            QVERIFY(QDir().mkpath(PrintFiles::folder()));
        if (printer) {
            MainWindowFixture::touch(Paths::sys(QStringLiteral("/dev/lp0")));
            QTRY_VERIFY(f->window->isUsbPrinterExist());
        }
    }
    static bool logged(const QString &end)
    {
        for (const QString &line : capturedDebug())
            if (line.endsWith(end))
                return true;
        return false;
    }

private Q_SLOTS:
    void initTestCase() { substituteReportFonts(); }
    void init()
    {
        thermal.clear();
        ThermalPrinterLibrary::setInstance(&thermal);
    }
    void cleanup()
    {
        thermal.release();
        f.reset();
        ThermalPrinterLibrary::setInstance(nullptr);
    }

    // The preview page comes first: the whole page scaled to the label's width less 47, scrolled vertically.
    void opensOnThePreview()
    {
        makeWindow(false);
        SampleReportDlg *dlg = openStored();
        QVERIFY(dlg);
        QVERIFY(dlg->isVisible());
        QVERIFY(!f->screen()->isVisible());
        QCOMPARE(part<QStackedWidget>(dlg, "stackedWidget")->currentIndex(), 1);

        auto *area = part<QScrollArea>(dlg, "scrollArea");
        auto *preview = qobject_cast<QLabel *>(area->widget());
        QVERIFY(preview);
        QVERIFY(!part<QWidget>(dlg, "scrollAreaWidgetContents"));
        const QPixmap page = preview->pixmap();
        QCOMPARE(page.width(), 955);
        QVERIFY(qAbs(page.height() - 1432) <= 1);
        QCOMPARE(dlg->reportPage().size(), QSize(1200, 1800));
        QCoreApplication::processEvents();
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        QCOMPARE(area->horizontalScrollBar()->maximum(), 0);

        // The page carries the report's title line.
        QVERIFY(inkIn(page.toImage(), QRect(300, 45, 355, 40)));
        QVERIFY(!inkIn(page.toImage(), QRect(0, 0, 955, 40)));
    }

    // An empty key or a key without a stored row closes the dialog at once, with a critical line and no box.
    void unusableKeyClosesAtOnce_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("critical");
        QTest::newRow("empty key") << QString() << "ERR: m_key == STR_INVALID";
        QTest::newRow("no such row") << "20240305999" << "ERR: num <= 0";
    }
    void unusableKeyClosesAtOnce()
    {
        QFETCH(QString, key);
        QFETCH(QString, critical);
        makeWindow(false);
        SampleInfoFixture::addRun(sampleRun({100}));
        QVERIFY(!openReport(key));
        f->flushDeletes();
        QVERIFY(!f->window->currentDialogWidget());
        QCOMPARE(f->window->currentDialogWidgetId(), -1);
        QVERIFY(f->window->findChildren<SampleReportDlg *>().isEmpty());
        QVERIFY(f->screen()->isVisible());
        QVERIFY(f->button("btnUishow")->isEnabled());
        QCOMPARE(ReviewScreenFixture::criticals().size(), 1);
        QVERIFY(ReviewScreenFixture::criticals().at(0).endsWith(critical));
    }

    // Without the printer node the button stays disabled whatever the device setting; the node's coming and going
    // reaches the open dialog through the window's device check.
    void printButtonFollowsThePrinterNode_data()
    {
        QTest::addColumn<int>("device");
        for (int device : {0, 1, 2})
            QTest::addRow("device %d", device) << device;
    }
    void printButtonFollowsThePrinterNode()
    {
        QFETCH(int, device);
        makeWindow(false);
        SystemConfig::GetInstance()->setPrintDevice(device);
        SampleReportDlg *dlg = openStored();
        QVERIFY(dlg);
        QVERIFY(!printButton(dlg)->isEnabled());

        const QString node = Paths::sys(QStringLiteral("/dev/lp0"));
        MainWindowFixture::touch(node);
        QTRY_VERIFY(printButton(dlg)->isEnabled());
        QVERIFY(dlg->m_isUsbPrinterExist);
        QVERIFY(QFile::remove(node));
        QTRY_VERIFY(!printButton(dlg)->isEnabled());
        QCOMPARE(f->window->currentDialogWidget(), dlg);
    }

    // A job still pending when the dialog opens keeps the button disabled until the window says it is done.
    void pendingJobAtOpening()
    {
        makeWindow(true);
        f->open();
        const QString earlier = PrintFiles::file(QStringLiteral("Sample000000001.bmp"));
        QImage blank(40, 20, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QVERIFY(blank.save(earlier, "BMP"));
        thermal.hold(QStringLiteral("POS_Output_PrintBmpDirect"));
        f->window->sendCtlCmdSlot(Cmd_print, QStringList{earlier});
        QTRY_VERIFY(thermal.held());

        SampleReportDlg *dlg = openStored();
        QVERIFY(dlg);
        QVERIFY(!dlg->m_isPrintIdle);
        QVERIFY(!printButton(dlg)->isEnabled());
        thermal.release();
        QTRY_VERIFY(printButton(dlg)->isEnabled());
    }

    // "打印" saves the page, greys the button, hides back and disables home, and sends the job; the simulated
    // thermal printer prints the file and it is gone; the done event gives everything back, on the preview too.
    void printThroughTheThermalPrinter()
    {
        makeWindow(true);
        QCOMPARE(SystemConfig::GetInstance()->getPrintDevice(), 0);
        SampleReportDlg *dlg = openStored();
        QVERIFY(dlg);
        QVERIFY(printButton(dlg)->isEnabled());
        QVERIFY(!bar("backBtn")->isHidden());

        thermal.hold(QStringLiteral("POS_Output_PrintBmpDirect"));
        QSignalSpy commands(dlg, &IDialogWidget::sendCmd);
        QTest::mouseClick(printButton(dlg), Qt::LeftButton);
        QCOMPARE(commands.size(), 3);
        QCOMPARE(commands.at(0), (QVariantList{int(Cmd_setBackBtnVisible), false}));
        QCOMPARE(commands.at(1), (QVariantList{int(Cmd_setHomeBtnEnabled), false}));
        QCOMPARE(commands.at(2).at(0).toInt(), int(Cmd_print));
        const QStringList job = commands.at(2).at(1).toStringList();
        QCOMPARE(job.size(), 1);
        const QRegularExpression name(QStringLiteral("^%1/Sample\\d{9}\\.bmp$")
                                          .arg(QRegularExpression::escape(Paths::app(QStringLiteral("print")))));
        QVERIFY2(name.match(job.first()).hasMatch(), qPrintable(job.first()));
        QVERIFY(QImage(job.first()).size() == QSize(1200, 1800));

        QVERIFY(!printButton(dlg)->isEnabled());
        QVERIFY(bar("backBtn")->isHidden());
        QVERIFY(!bar("homeBtn")->isEnabled());
        QTRY_VERIFY(thermal.held());
        QCOMPARE(f->window->printJobCount(PRINT_WAY_PRIMARY), 1);

        thermal.release();
        QTRY_VERIFY(printButton(dlg)->isEnabled());
        QVERIFY(!bar("backBtn")->isHidden());
        QVERIFY(bar("homeBtn")->isEnabled());
        QCOMPARE(part<QStackedWidget>(dlg, "stackedWidget")->currentIndex(), 1);
        QStringList printed;
        for (const auto &call : thermal.calls())
            if (call.name == QLatin1String("POS_Output_PrintBmpDirect"))
                printed << call.args;
        QCOMPARE(printed, job);
        QVERIFY(!QFile::exists(job.first()));
    }

    // When the page cannot be saved, pressing the button sends nothing and changes nothing.
    void unsavedPagePrintsNothing_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("no print folder") << false;
        QTest::newRow("storage full") << true;
    }
    void unsavedPagePrintsNothing()
    {
        QFETCH(bool, folder);
        makeWindow(true, folder);
        SampleReportDlg *dlg = openStored();
        QVERIFY(dlg);
        QSignalSpy commands(dlg, &IDialogWidget::sendCmd);
        {
            FileSizeLimit limit(folder ? 100000 : RLIM_INFINITY);
            QTest::mouseClick(printButton(dlg), Qt::LeftButton);
        }
        QCOMPARE(commands.size(), 0);
        QVERIFY(printButton(dlg)->isEnabled());
        QVERIFY(dlg->m_isPrintIdle);
        QVERIFY(!bar("backBtn")->isHidden());
        QVERIFY(bar("homeBtn")->isEnabled());
        QCOMPARE(f->window->printJobCount(PRINT_WAY_PRIMARY), 0);
        QCOMPARE(printFiles(), QStringList());
    }

    // "返回" shows the summary and the back button; "打印预览" shows the preview and hides the back button.
    void pagesAndTheBackButton()
    {
        makeWindow(false);
        SampleReportDlg *dlg = openStored();
        QVERIFY(dlg);
        auto *pages = part<QStackedWidget>(dlg, "stackedWidget");
        QSignalSpy commands(dlg, &IDialogWidget::sendCmd);

        QTest::mouseClick(part<QToolButton>(dlg, "btnPrint_2"), Qt::LeftButton);
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(commands.takeFirst(), (QVariantList{int(Cmd_setBackBtnVisible), true}));
        QVERIFY(!bar("backBtn")->isHidden());

        QTest::mouseClick(part<QToolButton>(dlg, "btnPritView"), Qt::LeftButton);
        QCOMPARE(pages->currentIndex(), 1);
        QCOMPARE(commands.takeFirst(), (QVariantList{int(Cmd_setBackBtnVisible), false}));
        QVERIFY(bar("backBtn")->isHidden());
        QVERIFY(commands.isEmpty());

        // Other events are only noted.
        dlg->serialEventHandle(WS_UDISK_CHECK, true);
        QVERIFY(logged(QStringLiteral("default...")));
    }

    // Rows of the summary: one row at the top, two at 0 and 92, eight at a pitch of 46; cells 23 high.
    void summaryRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pitch");
        QTest::newRow("one") << 1 << 185;
        QTest::newRow("two") << 2 << 92;
        QTest::newRow("seven") << 7 << 26;
        QTest::newRow("eight") << 8 << 46;
    }
    void summaryRows()
    {
        QFETCH(int, rows);
        QFETCH(int, pitch);
        QCOMPARE(SampleReportDlg::rowPitch(rows, 371), pitch);
        const QSize size(391, 371);
        QCOMPARE(SampleReportDlg::rowCell(0, 92, size), QRect(0, 92, 178, 23));
        QCOMPARE(SampleReportDlg::rowCell(1, 92, size), QRect(130, 92, 130, 23));
        QCOMPARE(SampleReportDlg::rowCell(2, 92, size), QRect(260, 92, 130, 23));

        makeWindow(false);
        SampleReportDlg *dlg = openStored(QList<double>(rows, 100));
        QVERIFY(dlg);
        const QImage summary = part<QLabel>(dlg, "Reselts_label")->pixmap().toImage();
        QCOMPARE(summary.size(), size);
        // Each row's Ct and result words lie in their cells, and nothing lies below the last row.
        for (int i = 0; i < rows; ++i) {
            QVERIFY2(inkIn(summary, SampleReportDlg::rowCell(1, i * pitch, size)), qPrintable(QString::number(i)));
            QVERIFY2(inkIn(summary, SampleReportDlg::rowCell(2, i * pitch, size)), qPrintable(QString::number(i)));
        }
        QVERIFY(!inkIn(summary, QRect(0, (rows - 1) * pitch + 24, 391, 371 - ((rows - 1) * pitch + 24))));
    }

    // The curves: frame from (55, 20) to (541, 331), the newest row's curve navy, the others cyan, scaled to the
    // preview maximum; signal marks every 28 px up from 300, cycle marks at 1, 4, ..., 40.
    void summaryCurves()
    {
        makeWindow(false);
        SampleReportDlg *dlg = openStored({100, 200});
        QVERIFY(dlg);
        QCOMPARE(dlg->yMax(), 400);
        const QImage chart = part<QLabel>(dlg, "line_label")->pixmap().toImage();
        QCOMPARE(chart.size(), QSize(561, 371));
        auto drawn = [&chart](int x, int y) { return qGray(chart.pixel(x, y)) < 200; };

        for (int y : {40, 180, 320}) {
            QVERIFY(drawn(55, y) || drawn(54, y));
            QVERIFY(drawn(541, y) || drawn(540, y));
        }
        for (int x : {100, 300, 500}) {
            QVERIFY(drawn(x, 20) || drawn(x, 19));
            QVERIFY(drawn(x, 331) || drawn(x, 330));
        }
        QVERIFY(!drawn(56 + 3, 25));

        // Rows come newest first: curve 1 (200) is the first.
        QVERIFY(nearColour(chart, 300, 300 - 200 * 280 / 400, QColor(0, 0, 128)));
        QVERIFY(nearColour(chart, 300, 300 - 100 * 280 / 400, QColor(0, 255, 255)));

        for (int i = 0; i <= 10; ++i) {
            const int u = 300 - (i * 280) / 10;
            QVERIFY2(drawn(53, u), qPrintable(QString::number(u)));
        }
        QVERIFY(!drawn(53, 286));
        for (int w = 1; w <= 40; ++w) {
            const int x = 55 + ((w - 1) * 486) / 39;
            QCOMPARE(drawn(x, 328), (w - 1) % 3 == 0);
        }
    }

    // The signal marks follow the preview maximum: 400 up to a last value of 400, else rounded up past it.
    void signalLabels_data()
    {
        QTest::addColumn<double>("last");
        QTest::addColumn<int>("yMax");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("400") << 300.0 << 400
                             << QStringList{"0", "40", "80", "120", "160", "200", "240", "280", "320", "360", "400"};
        QTest::newRow("600") << 550.0 << 600
                             << QStringList{"0", "60", "120", "180", "240", "300", "360", "420", "480", "540", "600"};
    }
    void signalLabels()
    {
        QFETCH(double, last);
        QFETCH(int, yMax);
        QFETCH(QStringList, labels);
        makeWindow(false);
        SampleReportDlg *dlg = openStored({last});
        QVERIFY(dlg);
        QCOMPARE(dlg->yMax(), yMax);
        QCOMPARE(SampleReportDlg::signalLabels(dlg->yMax()), labels);
    }
};

VETPCR_TEST_MAIN(TestSampleReportDlg)
#include "tst_samplereportdlg.moc"
