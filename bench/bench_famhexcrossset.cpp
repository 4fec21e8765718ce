// The crosstalk and gain calibration screen over the sample table at its cap of 50,000 rows (3,125 runs), on the
// encrypted database the instrument uses: showing the screen, which lists every run in its chooser, and one gain
// calculation from the newest run.
#include "BenchSampleRows.h"
#include "TestAccess.h"
#include "TestEnv.h"

#include "core/SystemConfig.h"
#include "datastore/DbConnection.h"
#include "service/FamHexCalibration.h"
#include "service/FamHexCrossSet.h"
#include "ui/ModalAnswerer.h"

#include <QComboBox>
#include <QToolButton>
#include <QtTest>
#include <cstdio>

using namespace BenchSampleRows;

namespace {
constexpr int Rows = 50000;
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}
} // namespace

class BenchFamHexCrossSet : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>(QDateTime(FirstDay.addDays(Rows / 16 / RunsPerDay), QTime(18, 0, 0)));
        TestAccess::reset<SystemConfig>();
        DbConnection::setDatabaseFile(env->app(QStringLiteral("AppDatabase.db")), QStringLiteral("bench passphrase"));
        qInstallMessageHandler(quiet);
        QVERIFY(storeRows(Rows));
        std::printf("%d rows, %d runs\n", Rows, Rows / 16);
    }
    void cleanupTestCase()
    {
        delete FamHexCrossSet::GetInstance();
        TestAccess::reset<DbConnection>();
        TestAccess::reset<SystemConfig>();
    }

    void showAndCalculate()
    {
        int notices = 0;
        ModalAnswerer::install([&](QDialog *) { ++notices; });
        FamHexCrossSet *screen = FamHexCrossSet::GetInstance();
        screen->show();
        const double show = measure("showing the calibration screen: initWidget()", 5, [&] { screen->initWidget(); });
        auto *runs = screen->findChild<QComboBox *>(QStringLiteral("SampleChooseComboBox"));
        QCOMPARE(runs->count(), Rows / 16);
        auto *calculate = screen->findChild<QToolButton *>(QStringLiteral("calculationBtn"));
        const double calc = measure("one gain calculation from the newest run", 10,
                                    [&] { QTest::mouseClick(calculate, Qt::LeftButton); });
        QCOMPARE(notices, 0);
        // The parts of the calculation: the selection of the run's rows alone, and the run chooser's read alone.
        const QDate day = FirstDay.addDays((Rows / 16 - 1) / RunsPerDay);
        const QTime at = QTime(8, 0, 0).addSecs(((Rows / 16 - 1) % RunsPerDay) * 5400);
        measure("calculation, part: the run's rows, runEnds()", 10, [&] {
            bool ok = false;
            QCOMPARE(FamHexCalibration::runEnds(day, at, &ok).size(), 16);
        });
        measure("calculation, part: sixteen gain factors stored", 5, [&] {
            for (int curve = 0; curve < 16; ++curve)
                SystemConfig::GetInstance()->setFamHexCorrectiontalk(quint8(curve), 1);
        });
        SampleInfoAccess runsRead;
        measure("showing, part: the runs, getAllModel()", 5, [&] { QCOMPARE(runsRead.getAllModel(), Rows / 16); });
        ModalAnswerer::clear();
        std::printf("show %s 1000 ms, calculation %s 100 ms\n", show <= 1000 ? "within" : "OVER",
                    calc <= 100 ? "within" : "OVER");
    }
};

QTEST_MAIN(BenchFamHexCrossSet)
#include "bench_famhexcrossset.moc"
