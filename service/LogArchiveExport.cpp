#include "LogArchiveExport.h"

#include "platform/CheckedFile.h"
#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"
#include "platform/WallStopwatch.h"
#include "platform/UsbStick.h"
#include "service/Logging.h"

#include <QDebug>
#include <QFileInfo>

namespace {
LogArchiveExport *g_running = nullptr;

constexpr qint64 WaitMs = 30000;
// How often the archiver is looked at once the 30 s are over.
constexpr qint64 PollMs = 100;
} // namespace

LogArchiveExport::LogArchiveExport() : m_wait(new ClockTimer(this)), m_poll(new ClockTimer(this))
{
    m_wait->setSingleShot(true);
    connect(m_wait, &ClockTimer::timeout, this, &LogArchiveExport::waitEnded);
    connect(m_poll, &ClockTimer::timeout, this, &LogArchiveExport::poll);
}

LogArchiveExport::~LogArchiveExport()
{
    if (g_running == this)
        g_running = nullptr;
}

LogArchiveExport *LogArchiveExport::running() { return g_running; }

void LogArchiveExport::begin()
{
    g_running = this;
    const QString stamp = Clock::instance()->now().toString(QStringLiteral("yyyyMMddhhmmss"));
    m_archive = UsbStick::mountDir() + QStringLiteral("/Data") + stamp
                + QStringLiteral(".tar.gz");
    const QStringList args = {QStringLiteral("-zcvf"), m_archive, Paths::app(QStringLiteral("Rawdata")),
                              Paths::app(QStringLiteral("debugLog"))};
    qCDebug(lcService).noquote() << "save file path is " << QStringLiteral("tar ") + args.join(QLatin1Char(' '));
    // tar would write through a link in the archive's place, or in the stick's.
    if (CheckedFile::makeRealFolders(QFileInfo(m_archive).path(), QString()).isEmpty()
        || !CheckedFile::isPlainTarget(m_archive)) {
        qCDebug(lcService).noquote() << "export: not writing through a link at" << m_archive;
        m_refused = true;
        end(false, -1);
        return;
    }
    m_took = WallStopwatch();
    m_process = CommandRunner::instance()->start(QStringLiteral("tar"), args);
    if (!m_process->wasStarted()) {
        end(false, -1);
        return;
    }
    m_wait->start(WaitMs);
}

void LogArchiveExport::waitEnded()
{
    if (m_process->isRunning()) {
        qCDebug(lcService) << "export: archive still being written after 30 s, waiting for it";
        m_poll->start(PollMs);
        return;
    }
    end(true, m_process->exitCode());
}

void LogArchiveExport::poll()
{
    if (m_process->isRunning())
        return;
    m_poll->stop();
    end(true, m_process->exitCode());
}

void LogArchiveExport::end(bool started, int exitCode)
{
    if (m_ended)
        return;
    m_ended = true;
    // tar's 1 means a file changed while it was read (the day's debug log is written as it is archived): the
    // archive is whole, that file as it was at that moment.
    const bool ok = started && (exitCode == 0 || exitCode == 1);
    if (started)
        qCDebug(lcService) << "export: tar ran for" << m_took.elapsedMs() << "ms";
    if (started && exitCode == 1)
        qCDebug(lcService).noquote() << "export: a file changed while it was archived; archive kept" << m_archive;
    if (!ok) {
        if (!m_refused && QFileInfo::exists(m_archive) && !FileOps::remove(m_archive))
            qCDebug(lcService).noquote() << "export: cannot remove the unfinished archive" << m_archive;
        if (m_process) {
            // tar lists every file it archives; its complaint is in the last lines.
            const QList<QByteArray> lines = m_process->readOutput().trimmed().split('\n');
            const QByteArray why = lines.mid(qMax(0, int(lines.size()) - 3)).join('\n');
            if (!why.isEmpty())
                qCDebug(lcService).noquote() << "export: tar says" << QString::fromLocal8Bit(why);
        }
    }
    Syncer::sync();
    qCDebug(lcService).noquote() << (ok ? "export: done" : "export: failed") << m_archive
                       << (started ? QStringLiteral("exit %1").arg(exitCode) : QStringLiteral("not started"));
    if (g_running == this)
        g_running = nullptr;
    emit finished(ok);
    deleteLater();
}
