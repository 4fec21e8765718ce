/*
 * Runs tar over the leading bytes of an archive and gives the caller a handle to poll. start()
 * journals the request, lets an installed starter take over, checks the folder and then builds a
 * FedTar. Its constructor starts a worker thread and waits until that thread knows whether tar
 * came up. From then on the worker alone touches the QProcess and the mapping; the two sides meet
 * in atomics and an output buffer behind a lock.
 */
#include "TarUnpacker.h"

#include "platform/Paths.h"
#include "platform/SeamJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QThread>

#include <atomic>

namespace {
// A block at a time keeps the process's write buffer small whatever the archive's size.
constexpr qint64 FeedBlock = 1024 * 1024;
// The longest single wait, in milliseconds, before the worker looks at m_cancel again while it
// feeds or awaits tar.
constexpr int PollMs = 50;

// With root /opt/app, /opt/app/x passes, /opt/app/../etc cleans to /opt/etc and fails, and the
// added slash keeps /opt/app2 out. A root of / is refused, as every folder would lie inside it.
bool insideAppDir(const QString &folder)
{
    const QString root = QDir::cleanPath(QFileInfo(Paths::appDir()).absoluteFilePath());
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return root != QLatin1String("/") && (path == root || path.startsWith(root + QLatin1Char('/')));
}

// tar fed by a thread of its own from the mapped archive.
class FedTar : public StartedProcess
{
public:
    FedTar(const QString &archive, qint64 length, const QString &folder)
        : m_archive(archive), m_length(length), m_folder(folder)
    {
        // Started in the body, not in the initializer list, because run() uses members declared
        // after m_thread.
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->start();
        // The handle answers wasStarted() at once, as the command seam's processes do.
        m_startedKnown.acquire();
    }
    ~FedTar() override { stop(); }

    qint64 processId() const override { return m_pid; }
    bool wasStarted() const override { return m_pid != 0; }
    bool isRunning() override { return !m_done.load(); }
    int exitCode() override { return m_done.load() ? m_exitCode : -1; }
    QByteArray readOutput() override
    {
        QMutexLocker l(&m_outputLock);
        QByteArray out;
        out.swap(m_output);
        return out;
    }
    void stop() override
    {
        if (!m_thread)
            return;
        // run() sees the flag, kills tar if it still runs and ends; a later stop() finds m_thread
        // empty and returns.
        m_cancel = true;
        m_thread->wait();
        m_thread.reset();
    }

private:
    void keep(const QByteArray &output)
    {
        if (output.isEmpty())
            return;
        QMutexLocker l(&m_outputLock);
        m_output += output;
    }

    void run()
    {
        QFile file(m_archive);
        const uchar *data = nullptr;
        if (file.open(QIODevice::ReadOnly) && m_length >= 0 && m_length <= file.size())
            data = m_length > 0 ? file.map(0, m_length) : nullptr;
        QProcess tar;
        tar.setProcessChannelMode(QProcess::MergedChannels);
        // Zero bytes cannot be mapped, so a length of 0 starts tar with empty input; with a longer
        // length, null data means tar is not started.
        if (data || m_length == 0) {
            tar.start(QStringLiteral("tar"), {QStringLiteral("-x"), QStringLiteral("--no-same-owner"),
                                              QStringLiteral("-f"), QStringLiteral("-"), QStringLiteral("-C"),
                                              m_folder});
            if (tar.waitForStarted())
                m_pid = tar.processId();
        }
        // Released on both outcomes and only after m_pid is set: the constructor blocks on it, and
        // wasStarted() relies on m_pid.
        m_startedKnown.release();
        if (m_pid == 0) {
            m_done = true;
            return;
        }

        qint64 offset = 0;
        while (offset < m_length && !m_cancel && tar.state() == QProcess::Running) {
            // A length of 2.5 MiB goes out as 1, 1 and 0.5 MiB, each block drained before the next
            // is queued.
            const qint64 n = qMin(FeedBlock, m_length - offset);
            tar.write(reinterpret_cast<const char *>(data) + offset, n);
            offset += n;
            while (tar.bytesToWrite() > 0 && !m_cancel && tar.state() == QProcess::Running) {
                tar.waitForBytesWritten(PollMs);
                keep(tar.readAll());
            }
        }
        file.unmap(const_cast<uchar *>(data));
        tar.closeWriteChannel();
        while (!m_cancel && !tar.waitForFinished(PollMs))
            keep(tar.readAll());
        if (m_cancel && tar.state() != QProcess::NotRunning) {
            tar.kill();
            tar.waitForFinished(-1);
        }
        keep(tar.readAll());
        // A stopped tar has no exit code, as the command seam's stopped processes have none.
        m_exitCode = !m_cancel && tar.exitStatus() == QProcess::NormalExit ? tar.exitCode() : -1;
        // Set after the exit code and the last output, so a caller that sees isRunning() false
        // finds both complete.
        m_done = true;
    }

    const QString m_archive;
    const qint64 m_length;
    const QString m_folder;
    std::unique_ptr<QThread> m_thread;
    QSemaphore m_startedKnown;
    std::atomic<qint64> m_pid{0};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_cancel{false};
    int m_exitCode = -1;
    QMutex m_outputLock;
    QByteArray m_output;
};

} // namespace

QMutex TarUnpacker::s_starterLock;
TarUnpacker::Starter TarUnpacker::s_starter;

std::shared_ptr<StartedProcess> TarUnpacker::start(const QString &archive, qint64 length, const QString &folder)
{
    Starter starter;
    {
        QMutexLocker l(&s_starterLock);
        starter = s_starter;
    }
    SeamJournal::record(QStringLiteral("tar -x --no-same-owner -f - -C %1 < %2 (%3 bytes)")
                            .arg(folder, archive)
                            .arg(length));
    if (starter)
        return starter(archive, length, folder);
    if (!insideAppDir(folder) || !QFileInfo(folder).isDir())
        return ScriptedProcess::refused();
    auto tar = std::make_shared<FedTar>(archive, length, folder);
    if (!tar->wasStarted())
        return ScriptedProcess::refused();
    return tar;
}

void TarUnpacker::waitForEnd(StartedProcess &process)
{
    while (process.isRunning())
        QThread::msleep(2);
}
