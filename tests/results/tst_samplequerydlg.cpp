/*
 * Checks the history screen's query dialog, from its opening to the filtered listing it leaves on
 * the screen. Tab 0 takes an id and a date range, tab 1 an id alone and tab 2 a range alone; the
 * dialog's btnQuery then either accepts the values or shows one notice. The filter sits in the
 * access object that the screen lists from, so the tests read m_isQuery and m_findNum there and
 * compare them with the screen's rows, page text and button caption. Runs are stored before the
 * screen opens, and the expected page counts depend on them.
 */
#include "ReviewScreenFixture.h"

#include "results/SampleQueryDlg.h"
#include "ui/widgets/Tumbler.h"
#include "ui/widgets/TumblerDateTime.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>

namespace {

QDate today() { return Clock::instance()->now().date(); }

} // namespace

class TestSampleQueryDlg : public QObject
{
    Q_OBJECT

    // The history screen with the query dialog opened by its button.
    static SampleQueryDlg *openQuery(ReviewScreenFixture &f)
    {
        f.open();
        // The same button opens the dialog only while no filter is active; with a filter its
        // caption is the cancel text and a click drops the filter instead.
        QTest::mouseClick(f.screenButton("btnQuery"), Qt::LeftButton);
        return qobject_cast<SampleQueryDlg *>(f.window->currentDialogWidget());
    }
    template <class W>
    static W *part(QWidget *dialog, const char *name)
    {
        return dialog->findChild<W *>(QLatin1String(name));
    }

    // One run a day: yesterday "CAT-0012" and others, today "DOG-1" and others, tomorrow "CAT-0012" again.
    static void storeThreeDays()
    {
        // Each run fills 16 rows, so the three make 48 rows, or six pages of eight. Ids that are
        // not given are filled up as S2, S3 and so on, and each sample takes two rows, which is
        // why one id is listed twice.
        SampleInfoFixture::Run run;
        run.date = today().addDays(-1);
        run.sampleIds = {"CAT-0012", "O'Brien\"x", "Y3"};
        QVERIFY(!SampleInfoFixture::addRun(run).isEmpty());
        run.date = today();
        run.sampleIds = {"DOG-1"};
        QVERIFY(!SampleInfoFixture::addRun(run).isEmpty());
        run.date = today().addDays(1);
        run.sampleIds = {"CAT-0012"};
        QVERIFY(!SampleInfoFixture::addRun(run).isEmpty());
    }

private Q_SLOTS:
    void opensOnTimeTabWithToday()
    {
        ReviewScreenFixture f;
        // Format 4 puts the day first, so 5 March 2024 reads 05-03-2024.
        SystemConfig::GetInstance()->setDateFormat(4);
        f.storeNumbered(1);
        SampleQueryDlg *dlg = openQuery(f);
        QVERIFY(dlg);
        QCOMPARE(f.window->currentDialogWidgetId(), int(IDialogWidget::DLG_SAMPLE_QUERY));
        QVERIFY(f.screen()->isHidden());
        auto *tabs = part<QTabWidget>(dlg, "tabWidget");
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("時間"));
        QCOMPARE(tabs->geometry(), QRect(110, 30, 801, 361));
        for (const char *name : {"nu_startDateEdit", "nu_endDateEdit", "nu_startDateEdit_2", "nu_endDateEdit_2"}) {
            auto *edit = part<QDateEdit>(dlg, name);
            QCOMPARE(edit->date(), today());
            QCOMPARE(edit->text(), QStringLiteral("05-03-2024"));
            // The edits take no direct input; their dates change through the picker buttons, which
            // the picker test covers.
            QVERIFY(!edit->isEnabled());
            QCOMPARE(edit->buttonSymbols(), QAbstractSpinBox::NoButtons);
        }
        QCOMPARE(part<QToolButton>(dlg, "btnQuery")->geometry(), QRect(400, 400, 225, 52));
    }

    void refusals_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("startOffset");   // days from today
        QTest::addColumn<int>("endOffset");
        QTest::addColumn<QString>("notice");
        // Both the range and the id are wrong here, and the notice names the range, so the range
        // is checked first.
        QTest::newRow("range before id") << 0 << "" << 0 << -1 << "起止日期輸入錯誤，請重新輸入!";
        // Yesterday to today is a valid range, which leaves the empty id as the only reason to
        // refuse.
        QTest::newRow("empty id") << 0 << "" << -1 << 0 << "樣本ID輸入錯誤，請重新輸入!";
        QTest::newRow("empty id, sample tab") << 1 << "" << 0 << 0 << "樣本ID輸入錯誤，請重新輸入!";
        QTest::newRow("reversed range, time tab") << 2 << "" << 1 << 0 << "起止日期輸入錯誤，請重新輸入!";
        // The earliest stored run is dated yesterday, so a range that ends three days ago holds no
        // rows.
        QTest::newRow("no match") << 2 << "" << -5 << -3 << "未查詢到滿足條件的數據!";
        // DOG-1 exists, but only today, while the range covers yesterday alone: id and range must
        // both match.
        QTest::newRow("id not in range") << 0 << "DOG" << -1 << -1 << "未查詢到滿足條件的數據!";
        // The input is looked for as plain text, and no stored id contains it. Were its quotes
        // read as part of the condition, rows would match and the notice would not appear.
        QTest::newRow("quote cannot widen") << 1 << "' OR '1'='1" << 0 << 0 << "未查詢到滿足條件的數據!";
    }
    // A refused query says why and changes nothing: the dialog stays open with its values.
    void refusals()
    {
        QFETCH(int, tab);
        QFETCH(QString, id);
        QFETCH(int, startOffset);
        QFETCH(int, endOffset);
        QFETCH(QString, notice);
        ReviewScreenFixture f;
        storeThreeDays();
        QPointer<SampleQueryDlg> dlg = openQuery(f);
        part<QTabWidget>(dlg, "tabWidget")->setCurrentIndex(tab);
        // Indexed by tab number. Tab 1 has no date edits, so its empty entry only keeps tab 2 in
        // place, and the checks on tab keep it from being looked up.
        const char *starts[] = {"nu_startDateEdit", "", "nu_startDateEdit_2"};
        const char *ends[] = {"nu_endDateEdit", "", "nu_endDateEdit_2"};
        if (tab != 1) {
            // setDate works on a disabled edit too, since disabling blocks only the user's input.
            part<QDateEdit>(dlg, starts[tab])->setDate(today().addDays(startOffset));
            part<QDateEdit>(dlg, ends[tab])->setDate(today().addDays(endOffset));
        } else {
            QTest::keyClicks(part<QLineEdit>(dlg, "ch_sampleIdLineEdit_2"), id);
        }
        if (tab == 0)
            QTest::keyClicks(part<QLineEdit>(dlg, "ch_sampleIdLineEdit"), id);

        f.answer();
        QTest::mouseClick(part<QToolButton>(dlg, "btnQuery"), Qt::LeftButton);
        f.flushDeletes();
        QCOMPARE(f.shown, QStringList{notice});
        // Checked after flushDeletes, so a dialog that had closed itself would already have turned
        // this QPointer null.
        QVERIFY(dlg);
        QCOMPARE(f.window->currentDialogWidget(), dlg.data());
        QVERIFY(!f.access()->m_isQuery);
        if (tab != 1)
            QCOMPARE(part<QDateEdit>(dlg, starts[tab])->date(), today().addDays(startOffset));
    }

    void acceptedQueries_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("page");
        // A part of the id, from 1970 to today: not the row dated tomorrow.
        QTest::newRow("part of an id") << 1 << "0012" << QStringList{"CAT-0012", "CAT-0012"} << "1/1";
        // Holds both kinds of quote, each of which has to match literally inside O'Brien"x.
        QTest::newRow("quotes are text") << 1 << "'Brien\"" << QStringList{"O'Brien\"x", "O'Brien\"x"} << "1/1";
        // Page 1 of today's 16 rows, newest first; the run repeats its eight samples, so page 2
        // would hold the same ids.
        QTest::newRow("today") << 2 << "" << QStringList{"S8", "S7", "S6", "S5", "S4", "S3", "S2", "DOG-1"}
                               << "1/2";
    }
    // An accepted query closes the dialog and shows page 1 of the filtered rows with the found count; the cancel
    // text, and leaving and coming back, bring the whole listing back.
    void acceptedQueries()
    {
        QFETCH(int, tab);
        QFETCH(QString, id);
        QFETCH(QStringList, listed);
        QFETCH(QString, page);
        ReviewScreenFixture f;
        storeThreeDays();
        f.open();
        // Leaves page 1 before the query, so that the page text checked later proves that an
        // accepted query goes back to it.
        QTest::mouseClick(f.screenButton("btn_downPage"), Qt::LeftButton);
        QTest::mouseClick(f.screenButton("btnQuery"), Qt::LeftButton);
        QPointer<IDialogWidget> dlg = f.window->currentDialogWidget();
        part<QTabWidget>(dlg, "tabWidget")->setCurrentIndex(tab);
        if (tab == 1)
            QTest::keyClicks(part<QLineEdit>(dlg, "ch_sampleIdLineEdit_2"), id);
        // A full page of eight stands for today's whole run of 16 rows; a shorter list is already
        // the complete result, as with the 2 rows of CAT-0012.
        const int found = listed.size() == 8 ? 16 : listed.size();

        f.answer();
        QTest::mouseClick(part<QToolButton>(dlg, "btnQuery"), Qt::LeftButton);
        f.flushDeletes();
        QVERIFY(f.shown.isEmpty());
        QVERIFY(!dlg);
        QVERIFY(!f.window->currentDialogWidget());
        QVERIFY(f.screen()->isVisible());
        QCOMPARE(f.listedIds(), listed);
        QCOMPARE(f.page(), page);
        QCOMPARE(f.access()->m_findNum, found);
        QCOMPARE(f.screenButton("btnQuery")->text(), QStringLiteral("      取消查詢"));
        QVERIFY(f.button("btnUishow")->isEnabled());

        // The cancel text drops the filter.
        QTest::mouseClick(f.screenButton("btnQuery"), Qt::LeftButton);
        // All 48 stored rows are back, eight to a page.
        QCOMPARE(f.page(), QStringLiteral("1/6"));
        QCOMPARE(f.screenButton("btnQuery")->text(), QStringLiteral("      查詢"));
        QVERIFY(!f.window->currentDialogWidget());
    }

    void leavingDropsTheFilter()
    {
        ReviewScreenFixture f;
        storeThreeDays();
        QPointer<SampleQueryDlg> dlg = openQuery(f);
        part<QTabWidget>(dlg, "tabWidget")->setCurrentIndex(1);
        QTest::keyClicks(part<QLineEdit>(dlg, "ch_sampleIdLineEdit_2"), QStringLiteral("DOG"));
        QTest::mouseClick(part<QToolButton>(dlg, "btnQuery"), Qt::LeftButton);
        // "DOG" finds the two rows of DOG-1, which fit on one page; the 1/6 expected after coming
        // back therefore shows that the filter is gone.
        QCOMPARE(f.page(), QStringLiteral("1/1"));

        f.request(IFunWidget::WGT_MAINMENU);
        f.open();
        QCOMPARE(f.page(), QStringLiteral("1/6"));
        QCOMPARE(f.screenButton("btnQuery")->text(), QStringLiteral("      查詢"));
        QVERIFY(!f.access()->m_isQuery);
    }

    void picker_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("confirm");
        // The buttons are numbered straight through from the first to _4, whereas the edits carry
        // _2 for the second tab with dates, so button _3 belongs to nu_startDateEdit_2.
        QTest::newRow("tab 0 start") << "dateTimeChangeBtn" << "nu_startDateEdit" << true;
        QTest::newRow("tab 0 end") << "dateTimeChangeBtn_2" << "nu_endDateEdit" << true;
        QTest::newRow("tab 2 start") << "dateTimeChangeBtn_3" << "nu_startDateEdit_2" << true;
        QTest::newRow("tab 2 end") << "dateTimeChangeBtn_4" << "nu_endDateEdit_2" << true;
        // The wheels are turned here as well, so an edit that took over their date without
        // confirmation would show up.
        QTest::newRow("tab 2 end, cancelled") << "dateTimeChangeBtn_4" << "nu_endDateEdit_2" << false;
    }
    // Each "選擇" opens the date wheels on its own edit; only a confirmed choice changes that edit's date.
    void picker()
    {
        QFETCH(QString, button);
        QFETCH(QString, edit);
        QFETCH(bool, confirm);
        ReviewScreenFixture f;
        f.storeNumbered(1);
        SampleQueryDlg *dlg = openQuery(f);
        QVERIFY(dlg);
        QStringList visibleWheels;
        // Runs while the click below is still being handled, hence it is set before the click. It
        // captures locals by reference, so these must outlive that click.
        f.onPicker = [&](QDialog *box) {
            auto *wheels = box->findChild<TumblerDateTime *>();
            for (Tumbler *t : wheels->findChildren<Tumbler *>())
                if (t->isVisible())
                    visibleWheels << t->objectName();
            // 9 November 2023 differs from today in year, month and day, so a wheel whose value
            // was lost would make the comparison fail.
            wheels->setYear(2023);
            wheels->setMonth(11);
            wheels->setDay(9);
            box->findChild<QAbstractButton *>(QLatin1String(confirm ? "yesBtn" : "cancelBtn"))->click();
        };
        f.answer();
        QTest::mouseClick(part<QToolButton>(dlg, button.toLatin1().constData()), Qt::LeftButton);
        QCOMPARE(f.shown, QStringList{"日期编辑"});
        QCOMPARE(visibleWheels.size(), 3);   // the date wheels only
        // Looks at all four edits, so that a date written to the wrong one is noticed too.
        for (const char *name : {"nu_startDateEdit", "nu_endDateEdit", "nu_startDateEdit_2", "nu_endDateEdit_2"})
            QCOMPARE(part<QDateEdit>(dlg, name)->date(),
                     confirm && edit == QLatin1String(name) ? QDate(2023, 11, 9) : today());
    }

    // The main window does not show a dialog that closed itself while it was filled.
    void missingPayloadClosesAtOnce()
    {
        ReviewScreenFixture f;
        f.open();
        emit f.screen()->switchDialogWidget(IDialogWidget::DLG_SAMPLE_QUERY, QVariant());
        f.flushDeletes();
        QVERIFY(!f.window->currentDialogWidget());
        // -1 is the id the window reports when it has no dialog.
        QCOMPARE(f.window->currentDialogWidgetId(), -1);
        QVERIFY(f.screen()->isVisible());
        QVERIFY(f.button("btnUishow")->isEnabled());
        QCOMPARE(ReviewScreenFixture::criticals().size(), 1);
        QVERIFY(ReviewScreenFixture::criticals().at(0).endsWith(QLatin1String("ERR: m_pModelAcs == NULL")));
    }
};

VETPCR_TEST_MAIN(TestSampleQueryDlg)
#include "tst_samplequerydlg.moc"
