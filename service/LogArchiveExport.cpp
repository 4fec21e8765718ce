#include "LogArchiveExport.h"

#include "platform/CheckedFile.h"
#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/FileOps.h"
#include "platform/FileSystemStats.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"
#include "platform/WallStopwatch.h"
#include "platform/UsbStick.h"
#include "service/Logging.h"

#include <QDebug>
#include <QDirIterator>
#include <QFileInfo>

namespace {
LogArchiveExport *g_running = nullptr;

constexpr qint64 WaitMs = 30000;
// How often the archiver, and then the copy onto the stick, is looked at once the 30 s are over.
constexpr qint64 PollMs = 100;

qint64 bytesUnder(const QString &folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}
} // namespace

LogArchiveExport::LogArchiveExport()
    : m_wait(new ClockTimer(this)), m_poll(new ClockTimer(this)), m_copyPoll(new ClockTimer(this))
{
    m_wait->setSingleShot(true);
    connect(m_wait, &ClockTimer::timeout, this, &LogArchiveExport::waitEnded);
    connect(m_poll, &ClockTimer::timeout, this, &LogArchiveExport::poll);
    connect(m_copyPoll, &ClockTimer::timeout, this, &LogArchiveExport::pollCopy);
}

LogArchiveExport::~LogArchiveExport()
{
    if (m_copy)
        m_copy->wait();
    if (g_running == this)
        g_running = nullptr;
}

LogArchiveExport *LogArchiveExport::running() { return g_running; }

void LogArchiveExport::begin()
{
    g_running = this;
    const QString stamp = Clock::instance()->now().toString(QStringLiteral("yyyyMMddhhmmss"));
    const QString name = QStringLiteral("Data") + stamp + QStringLiteral(".tar.gz");
    m_archive = UsbStick::mountDir() + QLatin1Char('/') + name;
    m_work = std::make_unique<QTemporaryDir>(Paths::app(QStringLiteral("logExport-XXXXXX")));
    if (!m_work->isValid()) {
        qCDebug(lcService) << "export: no private folder in the app dir";
        end(false, -1);
        return;
    }
    m_staged = m_work->filePath(name);
    const QString rawData = Paths::app(QStringLiteral("Rawdata"));
    const QString debugLog = Paths::app(QStringLiteral("debugLog"));
    // The archive is never larger than what it holds (gzip keeps a block that does not shrink as it is).
    FileSystemStats stats;
    const qint64 logs = bytesUnder(rawData) + bytesUnder(debugLog);
    if (FileSystemStats::query(Paths::appDir(), stats)
        && logs + FileSystemStats::AppDirReserveBytes > qint64(stats.blocksAvailable * stats.blockSize)) {
        qCDebug(lcService) << "export: the logs take" << logs << "bytes, more than the app dir can spare";
        end(false, -1);
        return;
    }
    const QStringList args = {QStringLiteral("-zcvf"), m_staged, rawData, debugLog};
    qCDebug(lcService).noquote() << "save file path is " << QStringLiteral("tar ") + args.join(QLatin1Char(' '));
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
    const QString outcome = started ? QStringLiteral("exit %1").arg(exitCode) : QStringLiteral("not started");
    if (!ok) {
        if (m_process) {
            // tar lists every file it archives; its complaint is in the last lines.
            const QList<QByteArray> lines = m_process->readOutput().trimmed().split('\n');
            const QByteArray why = lines.mid(qMax(0, int(lines.size()) - 3)).join('\n');
            if (!why.isEmpty())
                qCDebug(lcService).noquote() << "export: tar says" << QString::fromLocal8Bit(why);
        }
        finish(false, outcome);
        return;
    }
    // Onto the stick through its checked writer, off the GUI thread: the stick may be slow.
    const QString staged = m_staged;
    const QString mount = UsbStick::mountDir();
    const QString name = QFileInfo(m_archive).fileName();
    m_copy.reset(QThread::create([this, staged, mount, name] {
        m_copied = CheckedFile::copyNew(staged, mount, QString(), name) == CheckedFile::Refusal::None;
    }));
    m_copy->start();
    m_copyPoll->start(PollMs);
}

void LogArchiveExport::pollCopy()
{
    if (!m_copy->isFinished())
        return;
    m_copyPoll->stop();
    m_copy->wait();
    const bool copied = m_copied;
    if (!copied)
        qCDebug(lcService).noquote() << "export: the archive could not be written to" << m_archive;
    finish(copied, copied ? QStringLiteral("copied") : QStringLiteral("not copied"));
}

void LogArchiveExport::finish(bool ok, const QString &outcome)
{
    // The private folder and the archive staged in it.
    m_work.reset();
    Syncer::sync();
    qCDebug(lcService).noquote() << (ok ? "export: done" : "export: failed") << m_archive << outcome;
    if (g_running == this)
        g_running = nullptr;
    emit finished(ok);
    deleteLater();
}
