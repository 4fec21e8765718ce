/*
 * Checks the sample curve dialog from the outside: runs with known flat curves are stored, the
 * dialog is opened through the history screen, and its widgets, table model and grabbed plot
 * pixels are compared with computed values. Most tests go through openCurves(), which stores the
 * run, presses the newest row and the curve button, and returns the dialog once its events have
 * run. Because the curves are flat, a stored value converts directly into a pixel row, so scale,
 * threshold and colours can be read from single pixels. The test configuration and the stored rows
 * must be in place before the dialog opens, since it loads them then; later changes to rows show
 * up at the next toggle or reopening.
 */
#include "TestEnv.h"

#include "ReviewScreenFixture.h"
#include "TextTranslator.h"

#include "core/SystemConfig.h"
#include "results/SampleSplineDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QSignalSpy>
#include <QStandardItemModel>

namespace {

// Indexed by curve, 0 to 15. The pixel tests compare for exact equality, so a colour changed in
// the dialog must be changed here too.
const QList<QColor> curveColours{
    QColor(255, 51, 0),   QColor(0, 153, 51),   QColor(0, 102, 255),   QColor(153, 0, 255),
    QColor(255, 51, 153), QColor(0, 255, 255),  QColor(102, 255, 0),   QColor(255, 255, 0),
    QColor(255, 153, 51), QColor(51, 255, 153), QColor(102, 102, 255), QColor(204, 102, 0),
    QColor(204, 0, 255),  QColor(153, 204, 102), QColor(204, 255, 51), QColor(204, 0, 0)};

// A run whose curves are flat at the given values (curve index -> value).
SampleInfoFixture::Run flatRun(std::function<double(int)> value, int rows = 16)
{
    SampleInfoFixture::Run run;
    run.rows = rows;
    // The lambda keeps its own copy of value, so the run can outlive the argument. The second
    // parameter is ignored, which is what makes the curve flat.
    run.curve = [value](int curve, int) { return value(curve); };
    return run;
}

// Coloured lines count as dark as well: pure red has a qGray of 87, well under 160.
bool dark(const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) < 160; }

// Curve colours 0 (255, 51, 0) and 15 (204, 0, 0) pass this test too, so a run must keep those two
// curves away from the rows where the threshold is looked for.
bool redAt(const QImage &image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

// The row of the image has a stretch of the red threshold.
bool redRow(const QImage &image, int y)
{
    // The scan stays between the y axis at x 99 or 100 and the end of the x axis.
    for (int x = 110; x < 660; ++x)
        if (redAt(image, x, y))
            return true;
    return false;
}

} // namespace

// Pixel positions follow one formula: y = 315 - value * 275 / fullScale, so 0 lies on the x axis
// at 315 plus the frame's drawing offset seen in the checks, and the full scale is the largest
// shown value plus a tenth, with 330 as its least. Curves 0 to 7 are FAM and 8 to 15 HEX; well d,
// counted from 0, holds curves d and d + 8.
class TestSampleSplineDlg : public QObject
{
    Q_OBJECT

    // Stores the run, shows the history screen and opens the curves of its newest row with the curve button.
    static SampleSplineDlg *openCurves(ReviewScreenFixture &f, const SampleInfoFixture::Run &run)
    {
        // One key comes back per stored row, so a short list means that storing failed. The null
        // result then stops the caller at its QVERIFY(dlg).
        const QStringList keys = SampleInfoFixture::addRun(run);
        if (keys.size() != run.rows)
            return nullptr;
        f.open();
        f.press(0);
        QTest::mouseClick(f.screenButton("btnCurve"), Qt::LeftButton);
        auto *dlg = qobject_cast<SampleSplineDlg *>(f.window->currentDialogWidget());
        if (dlg)
            settle();
        return dlg;
    }
    // Several rounds, because handling one event can post another, such as a layout or repaint
    // request.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Finds a child by object name and type. The result is null if either does not match, and most
    // callers dereference it directly.
    template <class W = QWidget>
    static W *part(QWidget *dialog, const char *name)
    {
        return dialog->findChild<W *>(QLatin1String(name));
    }
    static QAbstractButton *well(QWidget *dialog, int d)
    {
        // Object names count from 1: d = 3 gives "splinetoolButton4". The temporary QByteArray
        // lives until the end of the full expression, so its pointer stays valid during the call.
        return part<QAbstractButton>(dialog, QByteArray("splinetoolButton" + QByteArray::number(d + 1)).constData());
    }
    static QTableView *table(QWidget *dialog) { return part<QTableView>(dialog, "sampleInfoTableView"); }
    // Reads the model and not the painted cells, so texts come back whole even where the view
    // shortens them.
    static QStringList column(QWidget *dialog, int c)
    {
        QStringList texts;
        QAbstractItemModel *model = table(dialog)->model();
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, c).data().toString();
        return texts;
    }
    // Positions are relative to the frame, not the dialog. They are used as image pixels
    // unchanged, which holds at a device pixel ratio of 1.
    static QImage plot(QWidget *dialog) { return part<QFrame>(dialog, "frame")->grab().toImage(); }

private Q_SLOTS:
    void fullScale_data()
    {
        QTest::addColumn<double>("largest");
        QTest::addColumn<int>("fullScale");
        QTest::addColumn<int>("thresholdY");
        // 250 is under the floor of 300, so the scale is 300 * 1.1 = 330 and the threshold of 40
        // falls at 315 - 40 * 275 / 330 = 281.7, row 281. For 2000 the scale is 2200 and the
        // threshold lies 5 above 315, at 310.
        QTest::newRow("below 300") << 250.0 << 330 << 281;
        QTest::newRow("2000") << 2000.0 << 2200 << 310;
    }
    void fullScale()
    {
        QFETCH(double, largest);
        QFETCH(int, fullScale);
        QFETCH(int, thresholdY);
        ReviewScreenFixture f;
        // The other curves stay at 100, which puts them at about row 231 or 302, clear of the rows
        // searched for red.
        SampleSplineDlg *dlg = openCurves(f, flatRun([largest](int c) { return c == 5 ? largest : 100.0; }));
        QVERIFY(dlg);
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->fullScale(), fullScale);
        QStringList labels{"0"};
        // Ten equal steps above 0, the last being the full scale itself: 33, 66, up to 330.
        for (int i = 1; i <= 10; ++i)
            labels << QString::number(i * fullScale / 10);
        QCOMPARE(SampleSplineDlg::scaleLabels(fullScale), labels);

        const QImage image = plot(dlg);
        QVERIFY(dark(image, 300, 344) || dark(image, 300, 345));   // x axis
        QVERIFY(dark(image, 660, 344) || dark(image, 660, 345));
        QVERIFY(!dark(image, 669, 345) && !dark(image, 669, 344));
        QVERIFY(dark(image, 99, 100) || dark(image, 100, 100));     // y axis
        QVERIFY(dark(image, 99, 42) || dark(image, 100, 42));
        QVERIFY(!dark(image, 99, 30) && !dark(image, 100, 30));
        QVERIFY(dark(image, 98, 40) && dark(image, 98, 39));        // top scale mark
        QVERIFY(redRow(image, thresholdY));
        // Bounds the line from both sides, so that a thick or misplaced threshold fails as well.
        QVERIFY(!redRow(image, thresholdY + 2) && !redRow(image, thresholdY - 3));
    }

    void wellsAndChannelBoxes()
    {
        ReviewScreenFixture f;
        // Six rows fill curves 0 to 5, which leaves wells 7 and 8 without a curve.
        SampleInfoFixture::Run run = flatRun([](int) { return 50.0; }, 6);
        run.sampleIds = {"A12", "7", "S3", "milo-1", "cattery-north-0042ab", "cattery-north-0042ac"};
        SampleSplineDlg *dlg = openCurves(f, run);
        QVERIFY(dlg);
        // Each id as far as its button holds it.
        QCOMPARE(well(dlg, 0)->text(), QStringLiteral("A12"));
        QCOMPARE(well(dlg, 1)->text(), QStringLiteral("7"));
        QCOMPARE(well(dlg, 2)->text(), QStringLiteral("S3"));
        QCOMPARE(well(dlg, 3)->text(), QStringLiteral("milo-1"));
        // A long id keeps both its ends, so that two that differ only at their end read apart.
        const QString cut = well(dlg, 4)->text();
        const qsizetype dots = cut.indexOf(QLatin1String("..."));
        QVERIFY2(dots > 0 && cut.size() > 6 && run.sampleIds[4].startsWith(cut.left(dots))
                     && run.sampleIds[4].endsWith(cut.mid(dots + 3)) && cut.size() > dots + 3,
                 qPrintable(cut));
        // 70 is the button's width, so the shortened id has to fit inside it.
        QVERIFY(QFontMetrics(well(dlg, 4)->font()).horizontalAdvance(cut) < 70);
        QVERIFY2(well(dlg, 5)->text() != cut, qPrintable(cut));
        for (int d = 0; d < 8; ++d) {
            QCOMPARE(well(dlg, d)->isChecked(), d < 6);
            QCOMPARE(well(dlg, d)->isEnabled(), d < 6);
            QCOMPARE(well(dlg, d)->geometry(), QRect(210 + 80 * d, 405, 70, 70));
        }
        // A well without a curve shows its number instead of an id.
        QCOMPARE(well(dlg, 7)->text(), QStringLiteral("8"));
        // The caption differs from the object name: the HEX channel is labelled VIC here.
        QCOMPARE(part<QCheckBox>(dlg, "hexCheckBox")->text(), QStringLiteral("VIC"));
        QVERIFY(part<QCheckBox>(dlg, "famCheckBox")->isChecked());
        QVERIFY(part<QCheckBox>(dlg, "hexCheckBox")->isChecked());
        QVERIFY(part<QWidget>(dlg, "btnRunStop_2")->isHidden());
    }

    // Each change of selection draws once and fills the table once, from the rows as they are now.
    void selectionChanges()
    {
        ReviewScreenFixture f;
        // FAM curves high, HEX curves low; curve 3 the highest.
        SampleSplineDlg *dlg = openCurves(f, flatRun([](int c) { return c < 8 ? (c == 3 ? 1500.0 : 900.0) : 120.0; }));
        QVERIFY(dlg);
        QCOMPARE(column(dlg, 0).size(), 16);
        QCOMPARE(dlg->fullScale(), 1650);
        QCOMPARE(dlg->drawings(), 1);
        // Connected after the dialog has opened, so the first fill is not counted: refills stays
        // one behind drawings throughout.
        QSignalSpy refills(table(dlg)->model(), &QAbstractItemModel::modelReset);

        auto *fam = part<QCheckBox>(dlg, "famCheckBox");
        QTest::mouseClick(fam, Qt::LeftButton);
        settle();
        QVERIFY(!fam->isChecked());
        QCOMPARE(column(dlg, 0).size(), 8);
        // The highest curve left is 120, so the scale drops to its floor.
        QCOMPARE(dlg->fullScale(), 330);
        QCOMPARE(dlg->drawings(), 2);
        QCOMPARE(refills.size(), 1);
        // Only the HEX curves are left, all at one height: the last drawn (oldest key, curve 8) is on top.
        QImage image = plot(dlg);
        // 120 * 275 / 330 is exactly 100, so the curves lie at 215 and the pixel just above
        // belongs to the line.
        const int hexY = 315 - 120 * 275 / 330;
        QCOMPARE(image.pixelColor(300, hexY - 1), curveColours[8]);

        QTest::mouseClick(well(dlg, 3), Qt::LeftButton);   // well 4 off: HEX curve 11 goes too
        settle();
        QCOMPARE(column(dlg, 0).size(), 7);
        QCOMPARE(dlg->drawings(), 3);
        QCOMPARE(refills.size(), 2);

        QTest::mouseClick(fam, Qt::LeftButton);
        settle();
        // Well 4 is still off and takes out both its curves, 3 and 11: 16 - 2 = 14 rows.
        QCOMPARE(column(dlg, 0).size(), 14);
        // Without the 1500 curve the largest value is 900, and 900 * 1.1 = 990.
        QCOMPARE(dlg->fullScale(), 990);   // curve 3 is off with its well
        QTest::mouseClick(well(dlg, 3), Qt::LeftButton);
        settle();
        QCOMPARE(column(dlg, 0).size(), 16);
        QCOMPARE(dlg->fullScale(), 1650);
        QCOMPARE(dlg->drawings(), 5);
        QCOMPARE(refills.size(), 4);

        // A repaint nobody asked for shows the same plot without drawing it again.
        image = plot(dlg);
        // update() alone must repaint from the stored drawing; both counters below stay as they
        // were.
        dlg->update();
        settle();
        QCOMPARE(plot(dlg), image);
        QCOMPARE(dlg->drawings(), 5);
        QCOMPARE(refills.size(), 4);

        // A row stored now on a curve that is shown appears at the next toggle.
        SampleInfoFixture::Run run;
        run.sampleIds = {"LATE"};
        auto late = SampleInfoFixture::runRow(run, 0);
        QVERIFY(SampleInfoAccess().addModel(late.get()));
        QTest::mouseClick(well(dlg, 7), Qt::LeftButton);
        settle();
        // 17 rows are stored by now, and switching off well 8 removes curves 7 and 15, which
        // leaves 15. The late row has the newest key and so comes first.
        QCOMPARE(column(dlg, 0).size(), 15);
        QCOMPARE(column(dlg, 0).first(), QStringLiteral("LATE"));
    }

    void resultTable()
    {
        ReviewScreenFixture f;
        SampleInfoFixture::Run run = flatRun([](int) { return 10.0; }, 5);
        run.sampleIds = {"C1", "C2", "C3", "C4", "C5"};
        // A Ct of 41 is shown as "0", and 23.456789 is rounded to six significant digits, 23.4568.
        run.ctValues = {41, 23.456789, 30, 12.5, 41};
        // Result 1 alone reads as negative; 0, 2, 3 and 4 read as positive. C5 shows that the text
        // follows the result and not the Ct: its Ct is "0", yet it is positive.
        run.results = {1, 0, 2, 3, 4};
        SampleSplineDlg *dlg = openCurves(f, run);
        QVERIFY(dlg);
        QTableView *view = table(dlg);
        QAbstractItemModel *model = view->model();
        QCOMPARE(model->columnCount(), 4);
        const QStringList headers{"樣本ID", "品類", "Ct", "結果"};
        const int widths[] = {55, 90, 50, 60};
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), headers[c]);
            QCOMPARE(view->columnWidth(c), widths[c]);
        }
        QCOMPARE(view->horizontalHeader()->styleSheet(),
                 QStringLiteral("QHeaderView::section{background-color:rgb(55,174,173);font:10px 'Microsoft "
                                "YaHei';color: white;};"));
        // Newest key first.
        QCOMPARE(column(dlg, 0), (QStringList{"C5", "C4", "C3", "C2", "C1"}));
        QCOMPARE(column(dlg, 1).first(), Common::getPanelNameStr(PanelType(3)));
        QCOMPARE(column(dlg, 2), (QStringList{"0", "12.5", "30", "23.4568", "0"}));
        QCOMPARE(column(dlg, 3), (QStringList{"陽性", "陽性", "陽性", "陽性", "陰性"}));
        QCOMPARE(view->geometry(), QRect(672, 30, 271, 336));
        QVERIFY(view->isVisible());
    }

    // A panel name longer than its column keeps both its ends, with the ellipsis between them: its text reaches
    // the right end of the cell.
    void longPanelNameKeepsBothEnds()
    {
        ReviewScreenFixture f;
        // Must exist before the dialog opens, because the table is filled with the translated name
        // at that point.
        TextTranslator names("Common", {{QStringLiteral("貓皰疹病毒"), QStringLiteral("Feline herpesvirus type 1")}});
        SampleSplineDlg *dlg = openCurves(f, flatRun([](int) { return 10.0; }, 1));
        QVERIFY(dlg);
        QTableView *view = table(dlg);
        QCOMPARE(column(dlg, 1), QStringList{"Feline herpesvirus type 1"});
        const QImage cells = view->viewport()->grab().toImage();
        const QRect cell = view->visualRect(view->model()->index(0, 1));
        // Looks for a dark pixel between two offsets from the cell's left edge, leaving out the
        // rows at its top and bottom border.
        auto inked = [&](int from, int to) {
            for (int x = cell.left() + from; x < cell.left() + to; ++x)
                for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
                    if (dark(cells, x, y))
                        return true;
            return false;
        };
        QVERIFY(inked(0, 20));
        // Text cut off at its end or simply shorter than the cell could leave this strip blank.
        QVERIFY(inked(cell.width() - 20, cell.width()));
    }

    // Each curve is drawn in its own colour.
    void curveColoursOnThePlot()
    {
        ReviewScreenFixture f;
        // Curve c flat at 12 (c + 1): y = 315 - 10 (c + 1), each line two pixels wide above y.
        SampleSplineDlg *dlg = openCurves(f, flatRun([](int c) { return 12.0 * (c + 1); }));
        QVERIFY(dlg);
        QCOMPARE(dlg->fullScale(), 330);
        const QImage image = plot(dlg);
        // The highest curve is 12 * 16 = 192, below the floor, so the scale stays 330 and
        // neighbouring curves lie 10 rows apart without covering each other.
        for (int c = 0; c < 16; ++c)
            QCOMPARE(image.pixelColor(400, 315 - 10 * (c + 1) - 1), curveColours[c]);
    }

    void testModeAppliesTheGain()
    {
        ReviewScreenFixture f;
        // Mode and gain are set before the dialog opens, as it works out its scale on loading.
        SystemConfig::GetInstance()->setTestModel(1);
        SystemConfig::GetInstance()->setFamHexCorrectiontalk(2, 1.5);
        // Curve 2 stored at 240: drawn at 360, the full scale follows to 396.
        SampleSplineDlg *dlg = openCurves(f, flatRun([](int c) { return c == 2 ? 240.0 : 12.0; }, 3));
        QVERIFY(dlg);
        QCOMPARE(dlg->fullScale(), 396);
        const QImage image = plot(dlg);
        const int y = 315 - 360 * 275 / 396;   // exactly 65
        QCOMPARE(image.pixelColor(400, y - 1), curveColours[2]);
        // The threshold is not multiplied by the gain: 40 * 275 / 396 = 27.8 gives row 287,
        // whereas a gained threshold of 60 would lie at row 273.
        QVERIFY(redRow(image, int(315 - 40.0 * 275 / 396)));
        // SystemConfig is a singleton, so test mode would carry over into the tests that follow.
        SystemConfig::GetInstance()->setTestModel(0);
    }

    void badKeysCloseAtOnce_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << "ERR: m_key == STR_INVALID";
        QTest::newRow("no row") << "20240305999" << "ERR: num <= 0";
    }
    void badKeysCloseAtOnce()
    {
        QFETCH(QString, key);
        QFETCH(QString, message);
        ReviewScreenFixture f;
        // With rows in the table, the "no row" case fails because of its key and not because the
        // table is empty.
        QVERIFY(!SampleInfoFixture::addRun(flatRun([](int) { return 1.0; }, 2)).isEmpty());
        f.open();
        // A QPointer turns null when its object is deleted, so the last check proves that this
        // very screen survived and is shown again.
        QPointer<ReviewWidget> screen = f.screen();
        // Emitted directly, because pressing a row in the history could not supply an empty or
        // unknown key.
        emit screen->switchDialogWidget(IDialogWidget::DLG_SAMPLE_SPLINE, key);
        settle();
        QCOMPARE(f.criticals(), QStringList{message});
        QCOMPARE(f.window->currentDialogWidget(), nullptr);
        QVERIFY(screen && screen->isVisible());
    }

    // Damaged or foreign rows: non-finite values read as 0, huge ones saturate, curve indexes outside the
    // sixteen curves are left out.
    void corruptRows()
    {
        ReviewScreenFixture f;
        const QStringList keys = SampleInfoFixture::addRun(flatRun([](int) { return 100.0; }, 8));
        QCOMPARE(keys.size(), 8);
        // These values are stored as text, while the next statement writes numbers beyond the
        // range of a double.
        QVERIFY(SampleInfoFixture::exec(QStringLiteral("UPDATE SampleInfoTable SET prodata40 = 'nan', prodata3 = 'inf' "
                                                       "WHERE Key = '%1'").arg(keys[1])));
        QVERIFY(SampleInfoFixture::exec(QStringLiteral("UPDATE SampleInfoTable SET prodata40 = 9e999, prodata7 = -9e999 "
                                                       "WHERE Key = '%1'").arg(keys[2])));
        SampleInfoFixture::Run run;
        // One past the last curve, one before the first, and no number at all.
        for (const QString &index : {QStringLiteral("16"), QStringLiteral("-1"), QStringLiteral("x")}) {
            auto foreign = SampleInfoFixture::runRow(run, 4);
            foreign->m_pieId = index;
            foreign->m_sampleId = QStringLiteral("FOREIGN");
            QVERIFY(SampleInfoAccess().addModel(foreign.get()));
        }
        f.open();
        f.press(0);
        QTest::mouseClick(f.screenButton("btnCurve"), Qt::LeftButton);
        auto *dlg = qobject_cast<SampleSplineDlg *>(f.window->currentDialogWidget());
        QVERIFY(dlg);
        settle();
        // An infinity taken at face value would have driven the scale up; read as 0, it leaves 100
        // as the largest value and the scale at its floor.
        QCOMPARE(dlg->fullScale(), 330);
        // The damaged rows keep their place in the table; the three foreign ones are left out.
        QCOMPARE(column(dlg, 0).size(), 8);
        QVERIFY(!column(dlg, 0).contains(QStringLiteral("FOREIGN")));
        QVERIFY(plot(dlg).pixelColor(400, 315 - 100 * 275 / 330 - 1).alpha() == 255);

        // A huge last value saturates instead of wrapping the scale negative.
        QVERIFY(SampleInfoFixture::exec(QStringLiteral("UPDATE SampleInfoTable SET prodata40 = 1e12 WHERE Key = '%1'")
                                            .arg(keys[3])));
        // Goes back and opens the dialog again, so that the huge value is met on loading and not
        // at a toggle.
        QTest::mouseClick(f.button("backBtn"), Qt::LeftButton);
        settle();
        f.press(0);
        QTest::mouseClick(f.screenButton("btnCurve"), Qt::LeftButton);
        dlg = qobject_cast<SampleSplineDlg *>(f.window->currentDialogWidget());
        QVERIFY(dlg);
        settle();
        QCOMPARE(dlg->fullScale(), std::numeric_limits<int>::max());
        // Computing i * fullScale / 10 in int, as fullScale() does for its small scales, would
        // overflow here from i = 2 on; the last label must still equal the full scale.
        QCOMPARE(SampleSplineDlg::scaleLabels(dlg->fullScale()).last(), QString::number(std::numeric_limits<int>::max()));
        QCOMPARE(column(dlg, 0).size(), 8);
        QTest::mouseClick(well(dlg, 3), Qt::LeftButton);   // the huge curve off: back to the ordinary scale
        settle();
        QCOMPARE(dlg->fullScale(), 330);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included here for its
// meta-object to be built.
VETPCR_TEST_MAIN(TestSampleSplineDlg)
#include "tst_samplesplinedlg.moc"
