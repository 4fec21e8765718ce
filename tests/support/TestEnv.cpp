#include "TestEnv.h"

#include "core/RepeatedFailure.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"
#include "ui/ModalAnswerer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestEnv::TestEnv(const QDateTime &start) : m_clock(start)
{
    Paths::setAppDir(m_app.path());
    Paths::setSysRoot(m_sys.path());
    Clock::setInstance(&m_clock);
    CommandRunner::setInstance(&m_commands);
    Syncer::setReal(false);
    Syncer::resetCount();
    // Each test starts with no failure held back from an earlier one (whose clock is gone).
    RepeatedFailure::resetForTests();
}

TestEnv::~TestEnv()
{
    CommandRunner::setInstance(nullptr);
    Clock::setInstance(nullptr);
    // Back to the environment: the test executable's own folders.
    Paths::setAppDir(QString());
    Paths::setSysRoot(QString());
}

SteppedClock &TestEnv::steppedClock()
{
    if (!m_stepped) {
        m_stepped = std::make_unique<SteppedClock>(m_clock.now());
        Clock::setInstance(m_stepped.get());
    }
    return *m_stepped;
}

QString TestEnv::appDir() const { return m_app.path(); }
QString TestEnv::sysRoot() const { return m_sys.path(); }
QString TestEnv::app(const QString &relative) const { return m_app.path() + QLatin1Char('/') + relative; }

void TestEnv::writeFile(const QString &relative, const QByteArray &content) const
{
    const QString path = app(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

QByteArray TestEnv::readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TestProcess::TestProcess()
    : m_app(QDir::tempPath() + QStringLiteral("/vetpcr-test-app-XXXXXX")),
      m_sys(QDir::tempPath() + QStringLiteral("/vetpcr-test-sys-XXXXXX"))
{
    if (!m_app.isValid() || !m_sys.isValid())
        qFatal("no temporary folder for the test's app dir and sys root");
    qputenv("VETPCR_APP_DIR", m_app.path().toLocal8Bit());
    qputenv("VETPCR_SYS_ROOT", m_sys.path().toLocal8Bit());
    Paths::setAppDir(QString());
    Paths::setSysRoot(QString());
}

TestProcess::~TestProcess()
{
    ModalAnswerer::setUnexpectedBoxHandler(nullptr);
}

void TestProcess::failUnexpectedBoxes()
{
    ModalAnswerer::setUnexpectedBoxHandler([](const QString &text) {
        const QString message = QStringLiteral("a box opened that no answerer was installed for: \"%1\"").arg(text);
        if (QTest::currentTestFunction())
            QTest::qFail(qPrintable(message), __FILE__, __LINE__);
        else
            qCritical().noquote() << message;
    });
}

OwnModalLoops::OwnModalLoops() { ModalAnswerer::setUnexpectedBoxHandler(nullptr); }

OwnModalLoops::~OwnModalLoops() { TestProcess::failUnexpectedBoxes(); }
