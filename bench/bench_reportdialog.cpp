// Opening the report dialog on a sample of two rows, on the encrypted database the instrument uses: the row look-up
// and the two content reads, the page drawing, the preview scaling and both summary bitmaps (all of updateDialog).
#include "BenchTools.h"
#include "TestAccess.h"
#include "TestEnv.h"

#include "datastore/DbConnection.h"
#include "datastore/SampleInfoAccess.h"
#include "datastore/SampleInfoModel.h"
#include "results/ReportFonts.h"
#include "results/SampleReportDlg.h"

#include <QElapsedTimer>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Stores two results, opens the dialog once cold and then 20 times, and fails if the median of the
// 20 exceeds 250 ms. Each opening builds a new dialog for the same key, so no state carries over
// in the dialog object. The handler below drops messages, so that printing them does not count in
// the times.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

class BenchReportDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openOnTwoRows()
    {
        substituteReportFonts();
        TestEnv env;
        DbConnection::setDatabaseFile(env.app(QStringLiteral("AppDatabase.db")), QStringLiteral("bench passphrase"));
        qInstallMessageHandler(quiet);
        SampleInfoAccess access;
        access.createTable();
        QString key;
        // Curve 0 gives isDone 1 and a Ct of 20, curve 8 gives isDone 2 and a Ct of 22. The key
        // left after the loop is the second row's.
        for (int curve : {0, 8}) {
            SampleInfoModel row;
            row.m_date = QDate(2024, 3, 5);
            row.m_time = QTime(10, 0, 0);
            row.m_sampleId = QStringLiteral("CAT-7");
            row.m_sbtId = row.m_pieId = QString::number(curve);
            row.m_isDone = curve < 8 ? 1 : 2;
            row.m_panelType = 3;
            row.m_ctValue = 20 + curve / 4.0;
            // A logistic rise towards 6000 that passes 3000 where c + 1 equals m_ctValue: index 19
            // for the first row, 21 for the second.
            for (int c = 0; c < SampleInfoModel::CurvePoints; ++c)
                row.m_proData[c] = 6000 / (1 + std::exp(-(c + 1 - row.m_ctValue) / 1.5));
            QVERIFY(access.addModel(&row));
            key = row.m_key;
        }

        auto open = [&key] {
            QElapsedTimer t;
            t.start();
            SampleReportDlg dialog;
            dialog.m_isPrintIdle = true;
            dialog.m_isUsbPrinterExist = true;
            dialog.updateDialog(key);
            const double ms = BenchTools::msSince(t);
            // The time is already taken here. An axis of 400 or less counts as curves not shown,
            // and -1 then fails the caller's check.
            return dialog.yMax() > 400 ? ms : -1.0;
        };
        // Kept out of the median, as the first opening also bears one-time costs.
        const double cold = open();
        QVERIFY(cold >= 0);

        constexpr int Runs = 20;
        std::vector<double> times;
        for (int i = 0; i < Runs; ++i) {
            times.push_back(open());
            QVERIFY(times.back() >= 0);
        }
        // Must precede qInfo, as quiet would swallow the result line.
        qInstallMessageHandler(nullptr);
        qInfo().noquote() << QStringLiteral("report dialog, 2 rows, %1 runs: open median %2 ms (max %3), first %4 ms; "
                                            "goal 250 ms")
                                 .arg(Runs)
                                 .arg(BenchTools::median(times), 0, 'f', 1)
                                 .arg(*std::max_element(times.begin(), times.end()), 0, 'f', 1)
                                 .arg(cold, 0, 'f', 1);
        QVERIFY2(BenchTools::median(times) <= 250, "opening the report dialog takes longer than 250 ms");
        TestAccess::reset<DbConnection>();
    }
};

QTEST_MAIN(BenchReportDialog)
#include "bench_reportdialog.moc"
