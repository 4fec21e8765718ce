// A whole run of the engine on the simulated instrument: DNA, all 16 curves, "RunConfig/Mode" 40, with the
// product's debug log. On the stepped clock by default (the figure is its wall and CPU time); with --speed N on the
// real clock N times faster, in wall time.
//
//   bench_run [--scenario FILE] [--limit MINUTES] [--out FOLDER] [--speed N]
//
// --scenario: a simulated-instrument scenario (JSON), else the built-in one. --limit: virtual minutes after which a
// stop thread stops the run (default 90), so that a fault scenario ends too. --out: a folder that receives the run's
// app dir (debug log and raw log), its sys root, the instrument's trace, the vectors (vectors.csv) and the virtual
// time of every signal (signals.csv).
#include "RunFixture.h"

#include <QCommandLineParser>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>
#include <sys/resource.h>

namespace {
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    bool ok = QDir().mkpath(to);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir())
            ok = QDir().mkpath(target) && ok;
        else
            ok = (QFile::exists(target) || QFile::copy(path, target)) && ok;
    }
    return ok;
}

bool writeText(const QString &path, const QString &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(text.toUtf8()) >= 0;
}
} // namespace

int main(int argc, char *argv[])
{
    qputenv("VETPCR_HW", "sim");
    const TestProcess process;
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOption({QStringLiteral("scenario"), QStringLiteral("Scenario file (JSON)."), QStringLiteral("file")});
    args.addOption({QStringLiteral("limit"), QStringLiteral("Virtual minutes before the run is stopped."),
                    QStringLiteral("minutes"), QStringLiteral("90")});
    args.addOption({QStringLiteral("out"), QStringLiteral("Folder for the run's files."), QStringLiteral("folder")});
    args.addOption({QStringLiteral("speed"), QStringLiteral("Play in wall time, this many times faster."),
                    QStringLiteral("N"), QStringLiteral("0")});
    args.process(app);

    SimScenario scenario = SimScenario::builtIn();
    if (args.isSet(QStringLiteral("scenario"))) {
        QFile f(args.value(QStringLiteral("scenario")));
        QString error;
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(f.fileName()));
            return 2;
        }
        scenario = SimScenario::fromJson(f.readAll(), &error);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "scenario refused: %s\n", qPrintable(error));
            return 2;
        }
    }
    const qint64 limitMs = qint64(args.value(QStringLiteral("limit")).toDouble() * 60000);
    const QString out = args.value(QStringLiteral("out"));

    RunSettings settings;
    settings.speed = args.value(QStringLiteral("speed")).toDouble();
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuSeconds();

    RunFixture fx(settings, scenario);
    fx.logToFile();
    if (!out.isEmpty())
        fx.sim->startTrace(fx.env->app(QStringLiteral("trace.csv")));
    fx.make(PCR_ARG_DNA);
    fx.start(0xFFFF);
    const bool ended = fx.runUntil([&] { return fx.count(QStringLiteral("stopMachine")) > 0; }, limitMs);
    if (!ended) {
        fx.stopFromThread();
        fx.runUntil([&] { return fx.stopReturnedMs >= 0; }, 60000);
    }
    const bool joined = fx.joinThreads();
    const double wallS = wall.nsecsElapsed() / 1e9, cpuS = cpuSeconds() - cpu0;

    QStringList codes;
    for (const RunFixture::Event &e : fx.events(QStringLiteral("sendTestState")))
        codes << e.value.toString();
    const QList<QVector<int>> vectors = fx.vectors();
    std::printf("run %s after %.1f virtual min: %d vectors, fault codes [%s], %lld debug lines\n",
                ended ? "ended" : "stopped", fx.now() / 60000.0, int(vectors.size()), qPrintable(codes.join(',')),
                RunFixture::debugLines());
    std::printf("wall %.1f s, CPU %.1f s%s\n", wallS, cpuS, settings.speed > 0 ? "" : " (stepped clock)");
    // Holds, from the crossing of a step's threshold to its end, against the program's 195 and 40 s of the first
    // cycle and 15 and 35 s of the others (instrument time).
    {
        const QList<qint64> at = fx.linesAt(QStringLiteral("MachineHeat"));
        const QStringList lines = RunFixture::keptLines().filter(QRegularExpression(QStringLiteral(
            "^MachineHeat(Up|Down) (QTime start|TEST_ERR: heat_(up|down)_temp_detection)")));
        QList<qint64> begun, holds;
        for (int i = 0; i < lines.size() && i < at.size(); ++i) {
            if (lines[i].contains(QLatin1String("QTime start")))
                begun << at[i];
            else if (begun.size() > holds.size())
                holds << at[i] - begun.last();
        }
        qint64 worst = 0;
        for (int i = 0; i < holds.size(); ++i) {
            const qint64 expected = i == 0 ? 195000 : i == 1 ? 40000 : i % 2 == 0 ? 15000 : 35000;
            worst = qMax(worst, qAbs(holds[i] - expected));
        }
        std::printf("holds: %d, largest deviation from the program %lld ms\n", int(holds.size()), static_cast<long long>(worst));
    }
    // Goal of the stepped run: the whole of it in at most 20 s of CPU.
    const bool cpuMet = settings.speed > 0 || cpuS <= 20.0;
    if (settings.speed <= 0)
        std::printf("goal: at most 20 s of CPU for the whole stepped run: %s\n", cpuMet ? "met" : "MISSED");

    if (!out.isEmpty()) {
        QString v, s;
        QTextStream vs(&v), ss(&s);
        vs << "cycle";
        for (int i = 0; i < 16; ++i)
            vs << ",curve" << i;
        vs << '\n';
        for (int c = 0; c < vectors.size(); ++c) {
            vs << c + 1;
            for (int x : vectors[c])
                vs << ',' << x;
            vs << '\n';
        }
        ss << "ms,signal,value\n";
        for (const RunFixture::Event &e : fx.recorded)
            ss << e.ms << ',' << e.name << ',' << e.value.toString() << '\n';
        vs.flush();
        ss.flush();
        const bool saved = QDir().mkpath(out) && writeText(out + QStringLiteral("/vectors.csv"), v)
                           && writeText(out + QStringLiteral("/signals.csv"), s)
                           && copyTree(fx.env->appDir(), out + QStringLiteral("/app"))
                           && copyTree(fx.env->sysRoot(), out + QStringLiteral("/sys"));
        if (!saved)
            std::fprintf(stderr, "could not save everything in %s\n", qPrintable(out));
    }
    return joined && cpuMet ? 0 : 1;
}
