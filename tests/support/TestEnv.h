#pragma once

#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/SteppedClock.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A fresh app dir and sys root, a manual clock and a recording command runner for one test case. Making one
// points every seam at it; destroying it points them back. Create one per test case (init()) so that no case
// sees another's files.
class TestEnv
{
public:
    explicit TestEnv(const QDateTime &start = QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0)));
    ~TestEnv();

    QString appDir() const;
    QString sysRoot() const;
    QString app(const QString &relative) const;   // path under the app dir
    ManualClock &clock() { return m_clock; }
    // Installs a stepped clock in place of the manual one, for tests with threads (made on first call, by the
    // thread that will drive it).
    SteppedClock &steppedClock();
    RecordingCommandRunner &commands() { return m_commands; }

    // Writes a file under the app dir (folders made as needed).
    void writeFile(const QString &relative, const QByteArray &content) const;
    static QByteArray readFile(const QString &path);

private:
    QTemporaryDir m_app;
    QTemporaryDir m_sys;
    ManualClock m_clock;
    RecordingCommandRunner m_commands;
    std::unique_ptr<SteppedClock> m_stepped;
};

// Every test executable runs in its own temporary folders, so ctest -j can run them side by side.
#define VETPCR_TEST_MAIN(TestClass) QTEST_MAIN(TestClass)
