/*
 * Drives a screen that lists stored sample results eight to a page, and checks what it shows, what
 * can be chosen and what its buttons do. Each test builds its own ReviewScreenFixture, puts in the
 * rows it needs, and only then opens the screen, so the first page already reflects them. Replies
 * to message boxes are queued with answer() before the action that raises the boxes, and the texts
 * that appeared are read back from the fixture's shown list. Results are checked both on the
 * widgets and in the stored rows or files. The file and sync hooks are shared beyond one test, so
 * they have to be taken out again after use.
 */
#include "FileSizeLimit.h"
#include "TestAccess.h"
#include "ReviewScreenFixture.h"
#include "UnkeptNumbers.h"

#include "core/Common.h"
#include "platform/FileOps.h"
#include "platform/Syncer.h"
#include "results/SampleSplineDlg.h"
#include "ui/MessageDialog.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <optional>

namespace {

// Counts days from the Clock instance rather than from QDate::currentDate(), so test dates follow
// whatever that clock says; day(-1) is the day before.
QDate day(int offset = 0) { return Clock::instance()->now().date().addDays(offset); }

// Fetches the stored key behind a sample id, to check that a dialog was opened for the right row.
// The query neither orders nor limits its rows, so use it for ids stored once, such as the
// numbered ones.
QString keyOf(const QString &sampleId)
{
    return SampleInfoFixture::scalar(QStringLiteral("SELECT Key FROM SampleInfoTable WHERE SampleId = ?"), {sampleId})
        .toString();
}

// Counts the rows in storage, not those listed, so it also covers rows on other pages.
int storedRows() { return SampleInfoFixture::storedKeys().size(); }

} // namespace

// Qt Test runs the private slots as tests and feeds a test from the slot of the same name ending
// in _data, once for each row. A failed QCOMPARE or QVERIFY returns from the function at once, so
// anything that must be undone is left to destructors or to cleanup().
class TestReviewWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test and every data row, failed ones included, so that a hook never reaches
    // the next one. An empty function takes the hook out.
    void cleanup()
    {
        TestAccess::setFileOpsHook({});
        TestAccess::setSyncHook({});
    }

    void paging_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("unfinished");
        QTest::addColumn<QString>("clicks");        // D page down, U page up
        QTest::addColumn<QStringList>("states");    // after opening and after each click: page, top row, up, down
        QTest::newRow("8 rows") << 8 << 0 << "D" << QStringList{"1/1 R08 0 0", "1/1 R08 0 0"};
        // The second D falls on a disabled button, so the state must stay the same.
        QTest::newRow("9 rows") << 9 << 2 << "DD" << QStringList{"1/2 R09 0 1", "2/2 R08 1 0", "2/2 R08 1 0"};
        // The way back differs from the way down. With 20 rows the top row moves from offset 0
        // (R20) to 8 (R12), then to 12 (R08) rather than 16, because the last page stays full.
        // Going up subtracts 8 from 12, giving offset 4 (R16), and the next step stops at 0 (R20).
        QTest::newRow("20 rows") << 20 << 3 << "DDUU"
                                 << QStringList{"1/3 R20 0 1", "2/3 R12 1 1", "3/3 R08 1 0", "2/3 R16 1 1",
                                                "1/3 R20 0 1"};
    }
    // Eight rows a page, the last page full (so it repeats rows); rows without a channel are never listed.
    void paging()
    {
        QFETCH(int, rows);
        QFETCH(int, unfinished);
        QFETCH(QString, clicks);
        QFETCH(QStringList, states);
        ReviewScreenFixture f;
        f.storeNumbered(rows, unfinished);
        f.open();
        QCOMPARE(f.label("nameLabel_1")->text(), QStringLiteral("記錄"));

        // Packs page label, top id and both buttons' enabled flags into one string, so one
        // comparison covers them and a failure shows them together. value(0) gives an empty string
        // instead of failing when nothing is listed.
        auto state = [&] {
            QStringList ids = f.listedIds();
            return QStringLiteral("%1 %2 %3 %4")
                .arg(f.page(), ids.value(0))
                .arg(int(f.screenButton("btn_upPage")->isEnabled()))
                .arg(int(f.screenButton("btn_downPage")->isEnabled()));
        };
        QCOMPARE(state(), states.at(0));
        for (int i = 0; i < clicks.size(); ++i) {
            // The page is checked before the click that leaves it: it must be full, and an id
            // without the R prefix would mean that an unfinished row had slipped in.
            const QStringList ids = f.listedIds();
            QCOMPARE(ids.size(), 8);
            for (const QString &id : ids)
                QVERIFY2(id.startsWith(QLatin1Char('R')), qPrintable(id));
            QTest::mouseClick(f.screenButton(clicks.at(i) == QLatin1Char('D') ? "btn_downPage" : "btn_upPage"),
                              Qt::LeftButton);
            QCOMPARE(state(), states.at(i + 1));
        }
        // With 9 rows the second page starts one row down, at R08, and so repeats seven rows of
        // the first page.
        if (rows == 9)
            QCOMPARE(f.listedIds(), (QStringList{"R08", "R07", "R06", "R05", "R04", "R03", "R02", "R01"}));
    }

    void emptyTable()
    {
        ReviewScreenFixture f;
        f.storeNumbered(0);
        // Storage is not empty here: it holds one row that must not be listed, so the page label
        // has to count listed rows and not stored ones.
        QVERIFY(SampleInfoFixture::insert(QStringLiteral("20240305001"), day(), 0, QStringLiteral("U1")));
        f.open();
        QCOMPARE(f.page(), QStringLiteral("0/0"));
        for (const char *name : {"btn_upPage", "btn_downPage", "btnQuery", "btnCurve"})
            QVERIFY2(!f.screenButton(name)->isEnabled(), name);
        // Export works on the whole database file, so it stays available when no row is listed.
        QVERIFY(f.screenButton("btnExport")->isEnabled());
        QCOMPARE(f.table()->model()->rowCount(), 8);
        // The model still has eight rows when there is nothing to list. The fillers are blank and
        // not enabled, which is what keeps the press below from selecting one.
        for (int r = 0; r < 8; ++r) {
            QCOMPARE(f.cellText(r, 0), QString());
            QVERIFY(!(f.table()->model()->flags(f.table()->model()->index(r, 0)) & Qt::ItemIsEnabled));
        }
        f.press(0);
        QVERIFY(f.table()->selectionModel()->selectedRows().isEmpty());
        QVERIFY(!f.screenButton("btnCurve")->isEnabled());
    }

    void cells_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("when");
        // The number is the date format setting. All six cases use the same moment, and only the
        // order and separator of the date part change.
        QTest::newRow("yyyy-MM-dd") << 0 << "2024-03-05 09:08:07";
        QTest::newRow("yyyy/MM/dd") << 1 << "2024/03/05 09:08:07";
        QTest::newRow("MM-dd-yyyy") << 2 << "03-05-2024 09:08:07";
        QTest::newRow("MM/dd/yyyy") << 3 << "03/05/2024 09:08:07";
        QTest::newRow("dd-MM-yyyy") << 4 << "05-03-2024 09:08:07";
        QTest::newRow("dd/MM/yyyy") << 5 << "05/03/2024 09:08:07";
    }
    void cells()
    {
        QFETCH(int, format);
        QFETCH(QString, when);
        ReviewScreenFixture f;
        // The format is set before the screen opens, so the rows are already read and shown with
        // it.
        SystemConfig::GetInstance()->setDateFormat(format);
        SampleInfoFixture::Run run;
        run.date = QDate(2024, 3, 5);
        run.time = QTime(9, 8, 7);
        run.rows = 6;
        run.sampleIds = {"A", "B", "C", "D", "E", "F"};
        // The values cover the display rules: 41 and 0 are both shown as 0, 23.456 and 23.45 keep
        // their own digits, and 12.3456789 is cut to six significant digits, 12.3457.
        run.ctValues = {41, 23.456, 23.45, 0, 12.3456789, 41};
        // These codes pick the result texts: 0 陽性, 1 陰性, 2 弱陽, 3 強陽, 4 臨界. Code 1 comes twice,
        // once with a Ct value that is shown and once with one shown as 0.
        run.results = {0, 1, 2, 3, 4, 1};
        run.panelType = 5;
        QCOMPARE(SampleInfoFixture::addRun(run).size(), 6);
        f.open();

        QTableView *view = f.table();
        const QStringList headers{"樣本ID", "檢測品項", "Ct值", "結果", "日期/時間"};
        // The id's column holds a whole id of the editor's 20 characters; the five fill the view.
        const int widths[] = {270, 220, 80, 120, 221};
        // The widths add up to 911, which must equal the viewport's width: a change to one column
        // has to be made up in another, or the table gets a gap or has to scroll.
        int filled = 0;
        for (int c = 0; c < 5; ++c) {
            QCOMPARE(view->model()->headerData(c, Qt::Horizontal).toString(), headers.at(c));
            QCOMPARE(view->columnWidth(c), widths[c]);
            filled += widths[c];
        }
        QCOMPARE(filled, view->viewport()->width());
        // One line a cell, a text too long for it shortened in the middle.
        QVERIFY(!view->wordWrap());
        QCOMPARE(view->textElideMode(), Qt::ElideMiddle);
        QCOMPARE(view->horizontalHeader()->height(), 40);
        QCOMPARE(view->rowHeight(0), 40);

        // Newest key first: the run's last curve is the top row.
        const QString panel = Common::getPanelNameStr(PanelType(5));
        const QStringList expected[] = {
            {"F", panel, "0", "陰性", when},      {"E", panel, "12.3457", "臨界", when},
            {"D", panel, "0", "強陽", when},      {"C", panel, "23.45", "弱陽", when},
            {"B", panel, "23.456", "陰性", when}, {"A", panel, "0", "陽性", when},
        };
        for (int r = 0; r < 6; ++r) {
            QStringList row;
            for (int c = 0; c < 5; ++c) {
                row << f.cellText(r, c);
                QCOMPARE(view->model()->index(r, c).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
            }
            QCOMPARE(row, expected[r]);
        }
    }

    // A row whose stored values cannot be read as such is listed as far as it can be; its neighbours are not
    // touched by it.
    void corruptRowIsListed()
    {
        ReviewScreenFixture f;
        SampleInfoFixture::Run run;
        run.rows = 3;
        run.ctValues = {20.5, 21.5, 22.5};
        run.results = {0, 0, 0};
        const QStringList keys = SampleInfoFixture::addRun(run);
        // Spoils only the middle of three rows, so that a good row stands on each side of it.
        // Result 9 has no text of its own.
        QVERIFY(SampleInfoFixture::exec(
            QStringLiteral("UPDATE SampleInfoTable SET date = NULL, time = NULL, ctvalue = 'abc', Result = 9 "
                           "WHERE Key = '%1'")
                .arg(keys.at(1))));
        f.open();
        QCOMPARE(f.listedIds(), (QStringList{"S3", "S2", "S1"}));
        // An unknown result code gives an empty cell. The date cell is trimmed before comparing,
        // since a separator may remain between the missing date and time.
        QCOMPARE(f.cellText(1, 3), QString());
        QCOMPARE(f.cellText(1, 4).trimmed(), QString());
        QCOMPARE(f.cellText(0, 2), QStringLiteral("22.5"));
        QCOMPARE(f.cellText(0, 4), QStringLiteral("2024-03-05 10:00:00"));
        QCOMPARE(f.cellText(2, 2), QStringLiteral("20.5"));
        QCOMPARE(f.cellText(2, 3), QStringLiteral("陽性"));
        QCOMPARE(f.page(), QStringLiteral("1/1"));
    }

    // The curve button wants exactly one chosen row; an empty row cannot be chosen and its press changes nothing.
    void selectionAndCurveButton()
    {
        ReviewScreenFixture f;
        // Three numbered rows fill table rows 0 to 2 as R03, R02, R01; rows 3 to 7 are empty.
        f.storeNumbered(3);
        f.open();
        QToolButton *curve = f.screenButton("btnCurve");
        QCOMPARE(f.screenButton("btnQuery")->text(), QStringLiteral("      查詢"));
        QVERIFY(f.screenButton("btnQuery")->isEnabled());
        QVERIFY(!curve->isEnabled());

        f.press(1);
        QVERIFY(curve->isEnabled());
        // Row 5 is empty. Pressing it must not clear the choice of row 1 either, which is why the
        // curve button is still enabled.
        f.press(5);
        QVERIFY(curve->isEnabled());
        QVERIFY(!f.table()->selectionModel()->isRowSelected(5, QModelIndex()));

        // Two rows: the second added with Ctrl, as the table's extended selection allows.
        f.press(0);
        f.press(2, Qt::ControlModifier);
        QCOMPARE(f.table()->selectionModel()->selectedRows().size(), 2);
        QVERIFY(!curve->isEnabled());
        // These widgets still exist on the form but must stay hidden; the tests named hidden call
        // the slots behind some of them directly.
        for (const char *hidden : {"btnDel", "btnReport1", "btnupload", "pageLabel2", "pageLabel3"})
            QVERIFY2(f.on<QWidget>(hidden)->isHidden(), hidden);

        // Two rows are still selected here, so the selection is cleared first and the press leaves
        // exactly one.
        f.table()->selectionModel()->clearSelection();
        f.press(2);
        QVERIFY(curve->isEnabled());
        QTest::mouseClick(curve, Qt::LeftButton);
        QCOMPARE(f.window->currentDialogWidgetId(), int(IDialogWidget::DLG_SAMPLE_SPLINE));
        auto *curves = qobject_cast<SampleSplineDlg *>(f.window->currentDialogWidget());
        QVERIFY(curves);
        // The dialog is given the row's key, not its sample id. Row 2 of three is R01.
        QCOMPARE(curves->m_key, keyOf(QStringLiteral("R01")));
    }

    // Each case lists the boxes expected in order. The test also reads that list: two boxes mean a
    // copy was tried, and the completion text means it succeeded.
    void exportDatabase_data()
    {
        QTest::addColumn<bool>("stick");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("fault");   // "", "unwritable" or "full"
        QTest::addColumn<QStringList>("boxes");
        const QString ask = QStringLiteral("是否進行數據導出？");
        QTest::newRow("no stick") << false << "saveBtn" << "" << QStringList{"未檢測到USB!"};
        QTest::newRow("no") << true << "cancelBtn" << "" << QStringList{ask};
        QTest::newRow("yes") << true << "saveBtn" << "" << QStringList{ask, "數據導出完成！"};
        QTest::newRow("folder not writable") << true << "saveBtn" << "unwritable" << QStringList{ask, "數據導出失敗！"};
        QTest::newRow("stick full") << true << "saveBtn" << "full" << QStringList{ask, "數據導出失敗！"};
    }
    // The stick gets a whole copy of the database file or keeps what it had, and the user is told which.
    void exportDatabase()
    {
        QFETCH(bool, stick);
        QFETCH(QString, reply);
        QFETCH(QString, fault);
        QFETCH(QStringList, boxes);
        ReviewScreenFixture f;
        SampleInfoFixture::Run run;
        QCOMPARE(SampleInfoFixture::addRun(run).size(), 16);
        f.open();

        const QString live = Paths::app(QStringLiteral("AppDatabase.db"));
        const QByteArray liveBefore = TestEnv::readFile(live);
        // Rules out an empty or tiny database file, for which the comparisons below would prove
        // little and half the size would be no useful limit.
        QVERIFY(liveBefore.size() >= 8192);
        const QString folder = Paths::sys(QStringLiteral("/run/media/udisk11110"));
        const QString copy = QDir(folder).filePath(QStringLiteral("AppDatabase.db"));
        const QByteArray oldCopy("the copy of an earlier export");
        // The folder itself stands for the stick. It starts with an older copy of different
        // content, so a failed export can be told from a successful one. The QFile closes at the
        // end of this block, so its bytes are on disk before the export starts.
        if (stick) {
            QVERIFY(QDir().mkpath(folder));
            QFile old(copy);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(oldCopy);
        }

        // The window's workers go on syncing on their own threads while the hooks are in: what the hooks record is
        // locked, and the guard below takes them away before anything they capture goes.
        QMutex lock;
        QStringList busy;
        QStringList steps;
        // Syncs are recorded only once a copy step has been seen. The background workers sync at
        // any time, and an earlier one would otherwise take the first place in the list.
        TestAccess::setSyncHook([&] {
            QMutexLocker l(&lock);
            if (!steps.isEmpty())
                steps << QStringLiteral("sync");
        });
        TestAccess::setFileOpsHook([&](FileOps::Step, const QString &path) {
            if (!path.startsWith(folder))
                return true;
            // The copy runs on a thread of its own; the boxes are read in the GUI thread, which waits meanwhile.
            QStringList texts;
            // Widgets may only be read in the GUI thread, so the call is queued there and waited
            // for. A blocking queued call made from the GUI thread itself would deadlock, so this
            // hook relies on the copy running elsewhere.
            QMetaObject::invokeMethod(qApp, [&texts] { texts = visibleMessageBoxTexts(); },
                                      Qt::BlockingQueuedConnection);
            // Locked only after the blocking call has returned. If it were held during the wait, a
            // sync made in the GUI thread would block on it and neither thread could go on.
            QMutexLocker l(&lock);
            steps << QStringLiteral("copy");
            busy << texts;
            // Returning false makes the step fail, which plays the part of a folder that cannot be
            // written.
            return fault != QLatin1String("unwritable");
        });
        const auto unhook = qScopeGuard([] {
            TestAccess::setFileOpsHook({});
            TestAccess::setSyncHook({});
        });
        f.answer({reply});
        {
            // The limit is half the database's size, so the copy starts but cannot finish. It
            // lasts only for this block and is gone before the files are read back for checking.
            std::unique_ptr<FileSizeLimit> limit;
            if (fault == QLatin1String("full"))
                limit = std::make_unique<FileSizeLimit>(liveBefore.size() / 2);
            QTest::mouseClick(f.screenButton("btnExport"), Qt::LeftButton);
        }
        // Boxes deleted with deleteLater() go only when the event loop handles them, so this comes
        // before checking that none is left on screen.
        f.flushDeletes();
        QCOMPARE(f.shown, boxes);
        QVERIFY(visibleMessageBoxTexts().isEmpty());

        const bool copied = boxes.contains(QStringLiteral("數據導出完成！"));
        const bool tried = boxes.size() == 2;
        // One entry means the hook was called once for the stick's folder and the progress box was
        // the only one visible at that moment.
        QCOMPARE(busy, tried ? QStringList({"正在導出數據中..."}) : QStringList());
        // Only the first two steps are compared, because the workers may add more syncs later.
        // Tried exports that fail must show the same two.
        QCOMPARE(steps.mid(0, 2), tried ? QStringList({"copy", "sync"}) : QStringList());
        QCOMPARE(TestEnv::readFile(live), liveBefore);
        if (stick) {
            QCOMPARE(TestEnv::readFile(copy), copied ? liveBefore : oldCopy);
            // Hidden files are listed too, so a partial or temporary file left on the stick fails
            // the test.
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"AppDatabase.db"});
        } else {
            QVERIFY(!QFileInfo::exists(folder));
        }
    }

    void hiddenDelete_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("chosen");   // sample ids of the rows selected on page 1
        QTest::addColumn<QStringList>("gone");     // sample ids without a row afterwards
        QTest::addColumn<int>("left");
        QTest::addColumn<bool>("kept"); // whether the record of the numbers handed out can keep the rows' numbers
        QTest::newRow("no") << "cancelBtn" << QStringList{"S1"} << QStringList{} << 40 << true;
        // S1 and S3 each have two rows in the older run and two in the newer one, so 8 of the 40
        // rows go and 32 are left.
        QTest::newRow("two ids, both runs") << "saveBtn" << QStringList{"S1", "S3"} << QStringList{"S1", "S3"} << 32
                                            << true;
        // An empty id removes the rows with an empty id and nothing else.
        QTest::newRow("empty id") << "saveBtn" << QStringList{""} << QStringList{""} << 36 << true;
        // The rows may be all that proves their numbers were handed out: they stay, and the screen says so.
        QTest::newRow("numbers not kept") << "saveBtn" << QStringList{"S1", "S3"} << QStringList{} << 40 << false;
    }
    // The hidden delete removes every row of each selected sample id, in every run, then shows page 1; where the
    // record of the numbers handed out cannot keep their numbers first, it removes none and says it failed.
    void hiddenDelete()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, gone);
        QFETCH(int, left);
        QFETCH(bool, kept);
        ReviewScreenFixture f;
        SampleInfoFixture::Run older;
        older.date = day(-1);
        older.sampleIds = {"S1", "A2", "S3", "A4", "A5", "A6", "A7", "A8"};
        SampleInfoFixture::Run withEmpty;
        withEmpty.date = day(-1);
        withEmpty.time = QTime(11, 0, 0);
        // This run has one row for each id, while the other two have sixteen rows for eight ids,
        // two for each. Together that makes 16 + 8 + 16 = 40.
        withEmpty.rows = 8;
        withEmpty.sampleIds = {"", "", "E3", "E4", "E5", "E6", "E7", "E8"};
        SampleInfoFixture::Run newer;
        newer.sampleIds = {"S1", "S3", "", "B4", "B5", "B6", "B7", "B8"};
        for (const auto &run : {older, withEmpty, newer})
            QVERIFY(!SampleInfoFixture::addRun(run).isEmpty());
        QCOMPARE(storedRows(), 40);
        f.open();

        // Page 1 holds the newer run's HEX rows, well 8 down to well 1.
        const QStringList page = f.listedIds();
        QCOMPARE(page, (QStringList{"B8", "B7", "B6", "B5", "B4", "", "S3", "S1"}));
        // On this page S1 is row 7, S3 row 6 and the empty id row 5. Looking the rows up by id
        // keeps the test data free of positions.
        for (const QString &id : chosen)
            f.select({int(page.indexOf(id))});

        f.answer({reply});
        {
            // Exists only while the delete runs, so that keeping the numbers fails then and the
            // checks afterwards are not affected.
            std::optional<UnkeptNumbers> unkept;
            if (!kept)
                unkept.emplace();
            // The button is hidden and cannot be clicked, so its slot is called by name.
            // invokeMethod returns false if there is no such slot, so a renamed slot fails here.
            QVERIFY(QMetaObject::invokeMethod(f.screen(), "on_btnDel_clicked"));
        }
        QCOMPARE(f.shown, kept ? QStringList{"是否刪除?"} : (QStringList{"是否刪除?", "刪除失敗！"}));
        QCOMPARE(storedRows(), left);
        for (const QString &id : gone)
            QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable WHERE SampleId = ?"),
                                               {id})
                         .toInt(),
                     0);
        // Adding 7 before dividing rounds up: 32 rows give 4 pages, 36 and 40 give 5.
        QCOMPARE(f.page(), QStringLiteral("1/%1").arg((left + 7) / 8));
        QVERIFY(f.on<QWidget>("btnDel")->isHidden());
    }

    void hiddenUpload_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("notice");   // empty: the event is not for this screen
        // Event 53 carries a code and a message. Code 0 shows a fixed success text; in the failure
        // case the message itself is shown.
        QTest::newRow("success") << 53 << QVariant(QVariantList{0, QString()}) << "上傳成功";
        QTest::newRow("failure") << 53 << QVariant(QVariantList{1, QStringLiteral("msg")}) << "msg";
        QTest::newRow("upload progress") << 44 << QVariant(50) << "";
        // The value has the same form as a success, so only the event number can tell the screen
        // to ignore it.
        QTest::newRow("other command") << 38 << QVariant(QVariantList{0, QString()}) << "";
    }
    void hiddenUpload()
    {
        QFETCH(int, event);
        QFETCH(QVariant, value);
        QFETCH(QString, notice);
        ReviewScreenFixture f;
        f.open();
        auto *upload = f.screenButton("btnupload");
        QCOMPARE(upload->text(), QStringLiteral("上傳實驗數據"));
        // Attached after opening, so commands sent while the screen opens are not counted.
        QSignalSpy commands(f.screen(), &IFunWidget::sendCmd);

        f.answer({"saveBtn"});
        QVERIFY(QMetaObject::invokeMethod(f.screen(), "on_btnupload_clicked"));
        QCOMPARE(f.shown, QStringList{"是否上傳最近三個實驗數據到雲端？"});
        QCOMPARE(commands.size(), 1);
        QCOMPARE(commands.at(0).at(0).toInt(), 53);
        QCOMPARE(commands.at(0).at(1).toInt(), -1);
        // The button stays disabled with its busy text until the matching event arrives, so a
        // second upload cannot be started from it meanwhile.
        QVERIFY(!upload->isEnabled());
        QCOMPARE(upload->text(), QStringLiteral("上傳中"));

        // Drops the question already checked, so that only boxes raised by the event remain.
        f.shown.clear();
        f.window->httpEventSlot(event, value);
        QCOMPARE(f.shown, notice.isEmpty() ? QStringList() : QStringList{notice});
        // An event for something else must leave the upload pending: the button comes back only
        // together with a notice.
        QCOMPARE(upload->isEnabled(), !notice.isEmpty());
        QCOMPARE(upload->text(), notice.isEmpty() ? QStringLiteral("上傳中") : QStringLiteral("上傳實驗數據"));
    }

    void hiddenUploadDeclined()
    {
        ReviewScreenFixture f;
        f.open();
        QSignalSpy commands(f.screen(), &IFunWidget::sendCmd);
        f.answer({"cancelBtn"});
        QVERIFY(QMetaObject::invokeMethod(f.screen(), "on_btnupload_clicked"));
        // Declining must send nothing and leave the button usable, since no event would come to
        // enable it again.
        QCOMPARE(commands.size(), 0);
        QVERIFY(f.screenButton("btnupload")->isEnabled());
    }

    void hiddenReport()
    {
        ReviewScreenFixture f;
        f.storeNumbered(4);
        f.open();
        f.press(1);
        QVERIFY(QMetaObject::invokeMethod(f.screen(), "on_btnReport1_clicked"));
        QCOMPARE(f.window->currentDialogWidgetId(), int(IDialogWidget::DLG_SAMPLE_REPORT));
        QVERIFY(ProbeDialog::last());
        // Four numbered rows are listed from R04 down, so row 1 is R03. As with the curve, the
        // dialog receives the row's key.
        QCOMPARE(ProbeDialog::last()->payload.toString(), keyOf(QStringLiteral("R03")));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output is included below,
// where the full definition is already known; without it the test class would not link.
VETPCR_TEST_MAIN(TestReviewWidget)
#include "tst_reviewwidget.moc"
