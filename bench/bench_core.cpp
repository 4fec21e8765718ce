// Debug-log throughput from several threads and the latency of a settings setter (flushes counted, not run).
#include "TestAccess.h"
#include "TestEnv.h"

#include "core/DebugLog.h"
#include "core/SystemConfig.h"

#include <QDir>
#include <QThread>
#include <QtTest>

// Each test works in its own TestEnv and resets the singleton it used while that environment still
// exists. The logging test divides all lines by one wall-clock interval; the setter test leaves
// repetition and timing to QBENCHMARK.
class BenchCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void debugLogFourThreads()
    {
        TestEnv env;
        QDir().mkpath(env.app(QStringLiteral("debugLog")));
        qInstallMessageHandler(debugMessageHandler);
        constexpr int PerThread = 5000;
        QElapsedTimer timer;
        // Started before the threads are created, so their start-up counts in the rate of the
        // 20,000 lines.
        timer.start();
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t) {
            threads << QThread::create([] {
                for (int i = 0; i < PerThread; ++i)
                    qDebug("bench line %d of a typical length for a trace message", i);
            });
            threads.last()->start();
        }
        for (QThread *t : threads) {
            t->wait();
            delete t;
        }
        const double secs = timer.nsecsElapsed() / 1e9;
        // Taken out only after all threads have ended and before DebugLog is reset, so no bench
        // line arrives during the reset.
        qInstallMessageHandler(nullptr);
        std::printf("debug log: %d lines from 4 threads in %.3f s = %.0f lines/s\n", 4 * PerThread, secs,
                    4 * PerThread / secs);
        TestAccess::reset<DebugLog>();
    }

    void settingsSetter()
    {
        TestEnv env;
        env.writeFile(QStringLiteral("config/SystemConfig.ini"), "[ISNConfig]\nISN=A1\n");
        TestAccess::reset<SystemConfig>();
        SystemConfig *cfg = SystemConfig::GetInstance();
        int i = 0;
        QBENCHMARK {
            cfg->setDateFormat(i++ % 6);
        }
        TestAccess::reset<SystemConfig>();
    }
};

QTEST_MAIN(BenchCore)
#include "bench_core.moc"
