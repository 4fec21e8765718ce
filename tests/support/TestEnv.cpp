#include "TestEnv.h"

#include "platform/Paths.h"
#include "platform/Syncer.h"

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
}

TestEnv::~TestEnv()
{
    CommandRunner::setInstance(nullptr);
    Clock::setInstance(nullptr);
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
