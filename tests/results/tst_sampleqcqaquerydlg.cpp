/*
 * Checks the query that narrows the history screen to whole runs, optionally to those of one
 * patient id. The dialog gets the screen's own access object as payload, so an accepted query
 * leaves its filter where the screen reads it, and the tests look for the outcome in m_isQuery,
 * m_findNum and the listed ids. A refused query shows one notice, keeps the dialog open and leaves
 * m_isQuery false.
 */
#include "ReviewScreenFixture.h"

#include "results/SampleQcqaQueryDlg.h"

#include <QDateEdit>
#include <QLineEdit>

namespace {

// Runs stored under this date fall inside the range the dialog opens with, because its date edits
// start on the same clock's day.
QDate today() { return Clock::instance()->now().date(); }

// Types the text key by key, as the on-screen keyboard sends it, whatever the characters are.
void type(QWidget *edit, const QString &text)
{
    for (const QChar c : text) {
        // QLineEdit inserts the event's text, so no key code is needed and characters such as é or
        // 樣 can be sent like the others.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

} // namespace

class TestSampleQcqaQueryDlg : public QObject
{
    Q_OBJECT

    // Dialog 5 opened by its number over the history screen, lent the screen's own access object.
    static SampleQcqaQueryDlg *openQc(ReviewScreenFixture &f)
    {
        f.open();
        emit f.screen()->switchDialogWidget(IDialogWidget::DLG_SAMPLE_QCQA_QUERY,
                                            QVariant::fromValue(SampleAccessRef{f.access()}));
        return qobject_cast<SampleQcqaQueryDlg *>(f.window->currentDialogWidget());
    }
    template <class W>
    static W *part(QWidget *dialog, const char *name)
    {
        // The name must be the widget's object name and W its class: findChild gives null on a
        // mismatch, and callers use the result directly.
        return dialog->findChild<W *>(QLatin1String(name));
    }

private Q_SLOTS:
    void idFields_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // The field keeps 16 characters; the 17th, the final 7, is dropped.
        QTest::newRow("17 characters") << "ABCDEFGHIJ1234567" << "ABCDEFGHIJ123456";
        QTest::newRow("blank") << "AB CD" << "ABCD";
        QTest::newRow("accented letter") << "AéB" << "AB";
        // Unwanted characters are refused one at a time without ending the input, so the 7 typed
        // after two refused ones still arrives.
        QTest::newRow("Chinese") << "樣本7" << "7";
        QTest::newRow("hyphen") << "QC-2024-a" << "QC-2024-a";
    }
    void idFields()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        ReviewScreenFixture f;
        SampleQcqaQueryDlg *dlg = openQc(f);
        QVERIFY(dlg);
        QCOMPARE(dlg->size(), QSize(800, 380));
        for (const char *name : {"ch_sampleIdLineEdit", "ch_patientIdLineEdit"}) {
            auto *edit = part<QLineEdit>(dlg, name);
            // Typed rather than set with setText, because a QLineEdit validator holds back typed
            // characters but not text set by the program.
            type(edit, typed);
            QCOMPARE(edit->text(), kept);
        }
    }

    void opensWithToday()
    {
        ReviewScreenFixture f;
        // Format 1 puts the year first with slashes, which gives the 2024/03/05 expected below.
        SystemConfig::GetInstance()->setDateFormat(1);
        SampleQcqaQueryDlg *dlg = openQc(f);
        for (const char *name : {"nu_startDateEdit", "nu_endDateEdit"}) {
            auto *edit = part<QDateEdit>(dlg, name);
            QCOMPARE(edit->text(), QStringLiteral("2024/03/05"));
            QVERIFY(edit->isEnabled());
        }
        QCOMPARE(part<QDateEdit>(dlg, "nu_endDateEdit")->geometry(), QRect(510, 190, 200, 60));
        QCOMPARE(part<QToolButton>(dlg, "btnQuery")->geometry(), QRect(350, 280, 120, 56));
    }

    void query_data()
    {
        QTest::addColumn<int>("rows");          // today's rows of the run with the patient id
        QTest::addColumn<QString>("patient");   // typed patient id
        QTest::addColumn<int>("endOffset");
        QTest::addColumn<QString>("notice");    // empty: accepted
        QTest::newRow("16 rows") << 16 << "" << 0 << "";
        // Fifteen rows fall one short of a run of sixteen, so no run counts and nothing is found.
        QTest::newRow("15 rows") << 15 << "" << 0 << "未查询到满足条件的数据!";
        // The end becomes yesterday while the start stays today, so the range is refused although
        // a full run is stored.
        QTest::newRow("reversed range") << 16 << "" << -1 << "起止日期输入错误，请重新输入!";
        // "77" is only a part of the stored "PAT-77", so a partial patient id is enough; "78" in
        // the next row occurs in no stored id.
        QTest::newRow("patient id part") << 16 << "77" << 0 << "";
        QTest::newRow("other patient") << 16 << "78" << 0 << "未查询到满足条件的数据!";
    }
    // The count is of whole runs of sixteen rows; a patient id matches the rows that carry it.
    void query()
    {
        QFETCH(int, rows);
        QFETCH(QString, patient);
        QFETCH(int, endOffset);
        QFETCH(QString, notice);
        ReviewScreenFixture f;
        SampleInfoFixture::Run run;
        run.rows = rows;
        run.date = today();
        run.patientId = QStringLiteral("PAT-77");
        run.sampleIds = {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"};
        QCOMPARE(SampleInfoFixture::addRun(run).size(), rows);
        // A second full run of the same day, without a patient id. If the patient filter were
        // ignored, m_findNum would be 2 instead of 1 and N ids could appear in the listing.
        if (!patient.isEmpty()) {
            run.time = QTime(9, 0, 0);
            run.patientId.clear();
            run.sampleIds = {"N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8"};
            QCOMPARE(SampleInfoFixture::addRun(run).size(), rows);
        }
        // A QPointer turns null when the dialog is deleted, which lets the accepted case check
        // that it is really gone.
        QPointer<SampleQcqaQueryDlg> dlg = openQc(f);
        type(part<QLineEdit>(dlg, "ch_patientIdLineEdit"), patient);
        part<QDateEdit>(dlg, "nu_endDateEdit")->setDate(today().addDays(endOffset));

        f.answer();
        QTest::mouseClick(part<QToolButton>(dlg, "btnQuery"), Qt::LeftButton);
        f.flushDeletes();
        if (!notice.isEmpty()) {
            QCOMPARE(f.shown, QStringList{notice});
            QCOMPARE(f.window->currentDialogWidget(), dlg.data());
            QVERIFY(!f.access()->m_isQuery);
            return;
        }
        QVERIFY(f.shown.isEmpty());
        QVERIFY(!dlg);
        QVERIFY(f.access()->m_isQuery);
        QCOMPARE(f.access()->m_findNum, 1);
        // The screen lists page 1 under the filter: the patient's rows only.
        const QStringList ids = f.listedIds();
        // The run has 16 rows, but a page of the screen lists eight.
        QCOMPARE(ids.size(), 8);
        for (const QString &id : ids)
            QVERIFY2(id.startsWith(QLatin1Char('P')), qPrintable(id));
        QCOMPARE(f.screenButton("btnQuery")->text(), QStringLiteral("      取消查詢"));
    }

    void missingPayloadClosesAtOnce()
    {
        ReviewScreenFixture f;
        f.open();
        emit f.screen()->switchDialogWidget(IDialogWidget::DLG_SAMPLE_QCQA_QUERY, QVariant());
        f.flushDeletes();
        QVERIFY(!f.window->currentDialogWidget());
        QVERIFY(f.screen()->isVisible());
        QCOMPARE(ReviewScreenFixture::criticals(), QStringList{"ERR: m_pModelAcs == NULL"});
    }
};

VETPCR_TEST_MAIN(TestSampleQcqaQueryDlg)
#include "tst_sampleqcqaquerydlg.moc"
