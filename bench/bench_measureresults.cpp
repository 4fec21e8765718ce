// How long a run's fortieth reading holds the GUI thread with sixteen amplifying curves (eight wells with a dual
// panel), on the encrypted database, empty and at its cap of 50,000 rows. The whole reading is timed through the
// real run object, whose one commit (command 52) is carried out as the main window does:
// the rotation of the database backup. Its parts are timed apart: the analysis alone on the same curves, sixteen
// inserts, and the commit with its rotation.
#include "BenchSampleRows.h"
#include "BenchTools.h"
#include "TestAccess.h"
#include "TestEnv.h"

#include "datastore/DbConnection.h"
#include "datastore/SampleInfoAccess.h"
#include "datastore/SystemBackup.h"
#include "instrument/Instrument.h"
#include "measure/CurveAnalysis.h"
#include "measure/Run.h"
#include "core/CommandEventTypes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cmath>
#include <cstdio>
#include <vector>

using BenchTools::median;
using BenchTools::msSince;

namespace {

constexpr int Repeats = 5;

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// FAM of well w rises at cycle 14 + w, its HEX at 19 + w.
int reading(int curve, int cycle)
{
    const double ct = curve < 8 ? 14 + curve : 19 + curve - 8;
    return 400 + curve + int(3000 / (1 + std::exp(-(cycle + 1 - ct) / 1.5)));
}

CycleReadings cycleVector(int cycle)
{
    CycleReadings v;
    v.cycle = cycle + 1;
    for (int k = 0; k < 16; ++k)
        v.values[k] = reading(k, cycle);
    return v;
}

struct Figures
{
    std::vector<double> reading40, analysis, inserts, commit;
};

void measureOnce(Figures &figures)
{
    // The whole fortieth reading through the run.
    QList<SampleInfoModel *> records;
    for (int i = 0; i < 16; ++i) {
        records << new SampleInfoModel;
        records.last()->initModel();
        records.last()->m_sampleId = QStringLiteral("B%1").arg(i % 8 + 1);
        records.last()->m_panelType = 13;
    }
    auto *run = new Run(PCR_ARG_DNA, records, *Instrument::instance());
    double commitMs = 0;
    QObject::connect(run, &Run::sendCmd, run, [&commitMs](int cmd, const QVariant &value) {
        if (cmd == Cmd_singleSampleUpload)
            delete value.value<SampleInfoModel *>();
        if (cmd == Cmd_commitDatabase) {
            QElapsedTimer t;
            t.start();
            SystemBackup::GetInstance()->SysFileBackup(AppDataBaseBackup, 2);
            commitMs = msSince(t);
        }
    });
    for (int c = 0; c < 39; ++c)
        run->takeReadings(cycleVector(c));
    QElapsedTimer t;
    t.start();
    run->takeReadings(cycleVector(39));
    figures.reading40.push_back(msSince(t));
    figures.commit.push_back(commitMs);
    delete run;
    qDeleteAll(records);

    // The analysis alone, on the same curves.
    Pcrlist lists;
    List work[16], copy[16];
    int panels[16];
    for (int i = 0; i < 16; ++i) {
        panels[i] = 13;
        for (int c = 0; c < 40; ++c) {
            lists.list_push_tail(&work[i], char(c), reading(i, c));
            lists.list_push_tail(&copy[i], char(c), reading(i, c));
        }
    }
    CurveAnalysis analysis(lists, work, copy, panels, AnalysisCoefficients::stored());
    t.restart();
    const std::vector<CurveRow> rows = analysis.run();
    figures.analysis.push_back(msSince(t));

    // Sixteen inserts of such rows.
    SampleInfoAccess access;
    SampleInfoModel row;
    t.restart();
    for (const CurveRow &r : rows) {
        row.initModel();
        row.m_date = Clock::instance()->now().date();
        row.m_time = Clock::instance()->now().time();
        row.m_isDone = qint8(r.channel);
        row.m_panelType = r.panel;
        for (int j = 0; j < 40; ++j) {
            row.m_data[j] = r.before[j];
            row.m_proData[j] = r.analysed[j];
        }
        access.addModel(&row);
    }
    figures.inserts.push_back(msSince(t));
}

void report(const char *database, const Figures &f)
{
    auto line = [](const char *what, const std::vector<double> &ms) {
        std::printf("  %-40s median %8.1f ms   worst %8.1f ms\n", what, median(ms),
                    *std::max_element(ms.begin(), ms.end()));
    };
    std::printf("%s (%d repeats)\n", database, Repeats);
    line("fortieth reading through the run", f.reading40);
    line("  analysis of 16 curves", f.analysis);
    line("  16 inserts", f.inserts);
    line("  one commit with the backup rotation", f.commit);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestProcess process;
    QApplication app(argc, argv);
    qInstallMessageHandler(quiet);

    for (int stored : {0, 50000}) {
        TestEnv env(QDateTime(QDate(2026, 3, 5), QTime(9, 30, 0)));
        DbConnection::setDatabaseFile(env.app(QStringLiteral("AppDatabase.db")), QStringLiteral("bench passphrase"));
        SampleInfoAccess::resetRowCount();
        TestAccess::reset<SystemBackup>();
        if (stored == 0)
            SampleInfoAccess().createTable();
        else if (!BenchSampleRows::storeRows(stored))
            return 1;
        Figures figures;
        for (int r = 0; r < Repeats; ++r)
            measureOnce(figures);
        report(stored == 0 ? "empty database" : "50,000 rows", figures);
        TestAccess::reset<DbConnection>();
    }
    return 0;
}
