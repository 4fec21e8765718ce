// Half a million sample rows, ten times the table's cap and years of a busy clinic, stored through the sample table's
// own insert into the encrypted database the application opens. Measured: the start-up to the first paint of the
// first screen against an empty database and stock SQLite's quick check of a plain copy of the same rows (all in this
// run, interleaved); the history's first run count, the history screen's first opening and the first search by
// sample id after a start, timed a touch after the first paint, as a user meets them (the start counts ahead on a
// thread of its own, a slice at a time); then, on the reopened database, the slices of counting ahead, the history
// screen's row count, its first page after a reopen, its oldest page, and the sample query by sample id and by a
// 31-day period. Each figure is printed with its goal; the program fails when one is missed.
//
// Seeding takes minutes, so the seeded folder is kept between runs: "--dir DIR" (default "halfmillion-data" beside
// this program; delete it to seed anew). "--reads" measures the reads alone, without the starts.
#include "BenchStartup.h"
#include "TestAccess.h"

#include "core/DebugLog.h"
#include "results/ReviewWidget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <functional>

using namespace BenchStartup;

namespace {

constexpr int Rows = 500000;
constexpr int Rounds = 3;
constexpr double QueryGoalMs = 30;
// The longest the GUI thread may wait for anything the history asks of the database.
constexpr double GuiWaitGoalMs = 100;
// A user's first touch after the first screen appears: reading the screen and reaching for the menu takes longer.
constexpr int TouchMs = 1000;

// ---- the child of the history figures: the application's start, then, a touch later, on the GUI thread, the
// history's run count, the history screen opened (its counts and first page) and a search by sample id, as the
// history and query screens ask for them ----

class TouchAfterFirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Paint && qobject_cast<IFunWidget *>(watched)) {
            m_done = true;
            QTimer::singleShot(TouchMs, qApp, [] {
                SampleInfoAccess history;
                QElapsedTimer t;
                t.start();
                const int runs = history.getModelTestNum();
                std::printf("runs %.3f %d\n", t.nsecsElapsed() / 1e6, runs);
                t.restart();
                ReviewWidget::GetInstance()->initWidget();
                std::printf("screen %.3f\n", t.nsecsElapsed() / 1e6);
                QDate from(2000, 1, 1), to(2099, 12, 31);
                t.restart();
                const int found = history.getFindModelNum(from, to, QStringLiteral("S01234"), QString());
                std::printf("byid %.3f %d\n", t.nsecsElapsed() / 1e6, found);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    bool m_done = false;
};

int historyChild(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TouchAfterFirstPaint probe;
    app.installEventFilter(&probe);
    Startup startup;
    return startup.exec();
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("unknown");
}

// The seeded folder: "full" with the rows, "plain.db" its plain copy, "seeded" written last, when both are whole.
bool ensureSeeded(const QString &dir, const QString &fullApp, const QString &fullSys, const QString &plain)
{
    const QString stamp = dir + QStringLiteral("/seeded");
    if (QFileInfo::exists(stamp) && QFileInfo::exists(plain)) {
        std::printf("seeded database kept from an earlier run: %s\n", qPrintable(dir));
        return true;
    }
    QDir(dir + QStringLiteral("/full")).removeRecursively();
    QFile::remove(plain);
    std::printf("seeding %d rows through the sample table's insert into %s (this takes minutes)\n", Rows,
                qPrintable(dir));
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    if (!prepareAppDir(fullApp, fullSys, Rows, 25000))
        return false;
    std::printf("seeded in %.0f s\n", t.elapsed() / 1e3);
    Paths::setAppDir(fullApp);
    Paths::setSysRoot(fullSys);
    TestAccess::reset<SystemConfig>();
    const QString key = SystemConfig::GetInstance()->getDbKey();
    TestAccess::reset<SystemConfig>();
    if (!plainCopy(fullApp + QStringLiteral("/AppDatabase.db"), plain, key))
        return false;
    QFile f(stamp);
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray::number(Rows)) > 0;
}

struct Figure
{
    QString what;
    double ms = 0;
    double goal = 0;
    bool met() const { return ms <= goal; }
};

int parent(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    char self[4096];
    const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0)
        return 1;
    self[len] = '\0';
    const QStringList args = app.arguments();
    const qsizetype dirAt = args.indexOf(QStringLiteral("--dir"));
    const QString dir = QDir(dirAt > 0 && dirAt + 1 < args.size()
                                 ? args.at(dirAt + 1)
                                 : QCoreApplication::applicationDirPath() + QStringLiteral("/halfmillion-data"))
                            .absolutePath();
    const QString fullApp = dir + QStringLiteral("/full/app"), fullSys = dir + QStringLiteral("/full/sys");
    const QString emptyApp = dir + QStringLiteral("/empty/app"), emptySys = dir + QStringLiteral("/empty/sys");
    const QString plain = dir + QStringLiteral("/plain.db");
    QDir().mkpath(dir);
    if (!ensureSeeded(dir, fullApp, fullSys, plain)) {
        std::printf("could not seed the database\n");
        return 1;
    }
    QDir(dir + QStringLiteral("/empty")).removeRecursively();
    if (!prepareAppDir(emptyApp, emptySys, 0)) {
        std::printf("could not prepare the empty database\n");
        return 1;
    }
    const QString database = fullApp + QStringLiteral("/AppDatabase.db");
    std::printf("database file: %d rows, %.1f MB; plain copy %.1f MB; load average %s\n", Rows,
                QFileInfo(database).size() / 1e6, QFileInfo(plain).size() / 1e6, loadAverage().constData());
    std::fflush(stdout);

    std::vector<Figure> figures;
    bool right = true;
    auto expect = [&right](bool ok, const char *what) {
        if (!ok) {
            std::printf("WRONG: %s\n", what);
            right = false;
        }
    };

    // Start-up, interleaved with the empty start and the plain quick check, so that a change of the machine's load
    // weighs on all three alike.
    std::vector<double> empty, full, check;
    const bool starts = !args.contains(QStringLiteral("--reads"));
    for (int round = 0; starts && round < Rounds; ++round) {
        std::printf("-- round %d\n", round + 1);
        const Timing e = report("empty database", self, emptyApp, emptySys);
        const Timing f = report("500,000 sample rows", self, fullApp, fullSys);
        if (e.ms < 0 || f.ms < 0)
            return 1;
        empty.push_back(e.ms);
        full.push_back(f.ms);
        for (int i = 0; i < Starts; ++i) {
            const Timing q = plainQuickCheck(plain);
            if (q.ms < 0)
                return 1;
            check.push_back(q.ms);
        }
    }
    using BenchTools::median;
    const double q = starts ? median(check) : 0;
    if (starts)
        std::printf("stock SQLite quick_check of the plain copy: median %.1f ms\n", q);
    if (starts)
        figures.push_back({QStringLiteral("start-up with 500,000 rows (median of %1 rounds; empty %2 ms + 1.3 x quick_check "
                                      "%3 ms)")
                           .arg(Rounds)
                           .arg(median(empty), 0, 'f', 1)
                           .arg(q, 0, 'f', 1),
                       median(full), median(empty) + 1.3 * q});

    // The history's first run count and first search by id after a start, as a user meets them: the application
    // started, its first screen painted, a touch later the history (and then a search by id).
    if (starts) {
        std::vector<double> runsMs, screenMs, byIdMs;
        for (int i = 0; i < Starts; ++i) {
            const Start s = startOnce(self, fullApp, fullSys, "--child-history");
            double ms = -1, openMs = -1, idMs = -1;
            int n = -1, found = -1;
            const size_t at = s.output.find("runs "), screenAt = s.output.find("screen "),
                         idAt = s.output.find("byid ");
            if (s.status != 0 || at == std::string::npos || screenAt == std::string::npos
                || idAt == std::string::npos || std::sscanf(s.output.c_str() + at, "runs %lf %d", &ms, &n) != 2
                || std::sscanf(s.output.c_str() + screenAt, "screen %lf", &openMs) != 1
                || std::sscanf(s.output.c_str() + idAt, "byid %lf %d", &idMs, &found) != 2) {
                std::printf("history after a start %d failed (status %d)\n", i + 1, s.status);
                return 1;
            }
            expect(n == Rows / 16 && found == 16, "history after a start");
            runsMs.push_back(ms);
            screenMs.push_back(openMs);
            byIdMs.push_back(idMs);
            std::printf("start %d, %d ms after the first paint: run count %.2f ms, history screen opened %.2f ms, "
                        "search by id %.2f ms (load average %s)\n",
                        i + 1, TouchMs, ms, openMs, idMs, loadAverage().constData());
            std::fflush(stdout);
        }
        figures.push_back({QStringLiteral("first history run count after a start, %1 ms after the first paint (median)")
                               .arg(TouchMs),
                           BenchTools::median(runsMs), QueryGoalMs});
        figures.push_back(
            {QStringLiteral("history screen opened then: counts and first page (slowest of %1)").arg(Starts),
             *std::max_element(screenMs.begin(), screenMs.end()), GuiWaitGoalMs});
        figures.push_back({QStringLiteral("first search by sample id after a start, then (median)"),
                           BenchTools::median(byIdMs), QueryGoalMs});
        figures.push_back({QStringLiteral("the longest of these waits of the GUI thread in %1 starts").arg(Starts),
                           std::max({*std::max_element(runsMs.begin(), runsMs.end()),
                                     *std::max_element(screenMs.begin(), screenMs.end()),
                                     *std::max_element(byIdMs.begin(), byIdMs.end())}),
                           GuiWaitGoalMs});
    }

    // The history screen's reads, in this process, on the database the starts used.
    Paths::setAppDir(fullApp);
    Paths::setSysRoot(fullSys);
    TestAccess::reset<SystemConfig>();
    DbConnection::setDatabaseFile(database, SystemConfig::GetInstance()->getDbKey());
    // The table's indexes, as every start makes sure of them (a file seeded by an older program gets them here).
    SampleInfoAccess().createTable();
    const int runs = Rows / 16;
    const QDate lastDay = FirstDay.addDays((runs - 1) / RunsPerDay);
    auto add = [&](const char *what, double ms) { figures.push_back({QString::fromLatin1(what), ms, QueryGoalMs}); };
    {
        SampleInfoAccess history;
        if (history.getModelNum() != Rows) {
            std::printf("the database holds %d rows, not %d: delete %s to seed anew\n", history.getModelNum(), Rows,
                        qPrintable(dir));
            return 1;
        }
    }
    auto reopen = [] {
        DbConnection::closeThisThread();
        DbConnection::bumpGeneration();
    };
    // What the start leaves to the thread that counts ahead, timed on a reopened file: how long after the first
    // paint the history's run count and the ids are ready.
    reopen();
    {
        // Each slice holds the database lock: the longest is the longest a query of the GUI thread can wait for it.
        std::vector<double> slices;
        QElapsedTimer t, slice;
        TestAccess::setSampleCountSlices(SampleInfoAccess::SliceRows, [&] {
            if (slice.isValid())
                slices.push_back(slice.nsecsElapsed() / 1e6);
            slice.start();
        });
        t.start();
        expect(SampleInfoAccess::countAhead(), "counting ahead");
        const double total = t.nsecsElapsed() / 1e6;
        TestAccess::setSampleCountSlices(SampleInfoAccess::SliceRows, nullptr);
        std::printf("counting ahead after a reopen (row count, run count, ids): %.1f ms in %zu slices, from one "
                    "slice's start to the next's median %.1f ms, longest %.1f ms (load average %s)\n",
                    total, slices.size() + 1, slices.empty() ? 0.0 : BenchTools::median(slices),
                    slices.empty() ? 0.0 : *std::max_element(slices.begin(), slices.end()), loadAverage().constData());
        if (!slices.empty())
            figures.push_back({QStringLiteral("longest slice of counting ahead (the longest a query waits for it)"),
                               *std::max_element(slices.begin(), slices.end()), GuiWaitGoalMs});
    }
    // Of that, the row count alone: what the first visit of the history would wait for if nothing had counted ahead.
    reopen();
    {
        SampleInfoAccess history;
        QElapsedTimer t;
        t.start();
        expect(history.getModelNum() == Rows, "count after a reopen");
        std::printf("row count after a reopen, counted once (ahead in the program): %.1f ms\n", t.nsecsElapsed() / 1e6);
    }
    // The first page after a reopen needs no count and reads none.
    reopen();
    add("first history page after a reopen: getModel(0, 8)", measure("first history page after a reopen", 5, [&] {
            SampleInfoAccess history;
            expect(history.getModel(0, 8) == 8, "first page");
        }, reopen));
    SampleInfoAccess history;
    add("history row count: getModelNum()",
        measure("history row count getModelNum()", 10, [&] { expect(history.getModelNum() == Rows, "count"); }));
    add("history run count: getModelTestNum()",
        measure("history run count getModelTestNum()", 5, [&] { expect(history.getModelTestNum() == runs, "runs"); }));
    add("history page: getModel(0, 8)", measure("history page getModel(0, 8)", 10, [&] {
            expect(history.getModel(0, 8) == 8, "page");
        }));
    // Every page past the first: the next one, the two either side of the middle (the farthest from both ends), the
    // oldest. The count they need is the kept one.
    add("next page: getModel(8, 8)", measure("next page getModel(8, 8)", 10, [&] {
            expect(history.getModel(8, 8) == 8, "next page");
        }));
    // The history reaches a page only by stepping from its neighbour: the steps across the middle, the farthest
    // from both ends, one way and back.
    expect(history.getModel(Rows / 2 - 8, 8) == 8, "middle page");
    int step = 0;
    add("middle page, stepped to from its neighbour: getModel(250000, 8) / (249992, 8)",
        measure("middle page, stepped to from its neighbour", 10, [&] {
            expect(history.getModel(++step % 2 ? Rows / 2 : Rows / 2 - 8, 8) == 8, "middle page");
        }));
    const QString oldestKey = FirstDay.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("001");
    add("oldest page: getModel(499992, 8)", measure("oldest page getModel(499992, 8)", 10, [&] {
            expect(history.getModel(Rows - 8, 8) == 8 && history.m_modelLIst.last()->m_key == oldestKey,
                   "oldest page");
        }));

    QDate from(2000, 1, 1), to(2099, 12, 31);
    const QString id = QStringLiteral("S01234");
    SampleInfoAccess byId;
    add("sample query by sample id, count: getFindModelNum(all dates, \"S01234\")",
        measure("sample id search: count", 10, [&] {
            expect(byId.getFindModelNum(from, to, id, QString()) == 16, "id count");
        }));
    byId.setsqlQueryStr(from, to, id, QString());
    byId.m_isQuery = true;
    add("sample query by sample id, first page", measure("sample id search: first page", 10, [&] {
            expect(byId.getModel(0, 8) == 8, "id page");
        }));
    SampleInfoAccess byKey;
    const QString key = FirstDay.addDays(3000).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("017");
    add("sample by key: findKeyModel()", measure("sample by key findKeyModel()", 10, [&] {
            expect(byKey.findKeyModel(key) == 1, "by key");
        }));

    QDate first = lastDay.addDays(-30), last = lastDay;
    SampleInfoAccess byDate;
    add("sample query by 31 days, count: getFindModelNum(31 days, \"\")",
        measure("31-day search: count", 10, [&] {
            expect(byDate.getFindModelNum(first, last, QString(), QString()) == 31 * RunsPerDay * 16, "31-day count");
        }));
    byDate.setsqlQueryStr(first, last, QString(), QString());
    byDate.m_isQuery = true;
    add("sample query by 31 days, first page", measure("31-day search: first page", 10, [&] {
            expect(byDate.getModel(0, 8) == 8, "31-day page");
        }));
    TestAccess::reset<DbConnection>();
    TestAccess::reset<SystemConfig>();

    std::printf("\nfigures (load average %s):\n", loadAverage().constData());
    bool met = right;
    for (const Figure &f : figures) {
        std::printf("  %-84s %9.1f ms  goal at most %7.1f ms  %s\n", qPrintable(f.what), f.ms, f.goal,
                    f.met() ? "met" : "MISSED");
        met = met && f.met();
    }
    std::fflush(stdout);
    return met ? 0 : 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--child-history") == 0)
        return historyChild(argc, argv);
    return parent(argc, argv);
}
