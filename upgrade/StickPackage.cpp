/*
 * Finds the upgrade package on a stick and copies it in the background behind the StartedProcess
 * interface, so that a caller can poll the copy as it would an external program. startCopy()
 * returns a handle whose constructor starts the thread; copy() runs there and its return value
 * becomes the exit code. The stop request and the result pass between the threads as atomics.
 */
#include "StickPackage.h"

#include "UpgradePackage.h"

#include "platform/CheckedFile.h"
#include "platform/CommandRunner.h"
#include "upgrade/Logging.h"

#include <QDebug>
#include <QThread>

#include <atomic>
#include <limits>

namespace {

class StickCopy : public StartedProcess
{
public:
    StickCopy(const QString &package, const QString &target)
    {
        // Started from the constructor's body, when the stop flag and the result already hold
        // their initial values, although they are declared after the thread.
        m_thread.reset(QThread::create([this, package, target] { m_exit = copy(package, target); }));
        m_thread->start();
    }
    // The thread uses this object's members, so it must have ended before they are destroyed.
    ~StickCopy() override { stop(); }

    qint64 processId() const override { return 0; }
    bool wasStarted() const override { return true; }
    bool isRunning() override { return !m_thread->isFinished(); }
    int exitCode() override { return m_thread->isFinished() ? m_exit.load() : -1; }
    QByteArray readOutput() override { return QByteArray(); }
    void stop() override
    {
        m_stop = true;
        // Only the callback given to copyTo() reads the flag, so a stop during open() or the room
        // check waits for those to finish.
        m_thread->wait();
    }

private:
    int copy(const QString &package, const QString &target)
    {
        CheckedFile::Source source;
        CheckedFile::Refusal refusal = source.open(package, std::numeric_limits<qint64>::max());
        if (refusal == CheckedFile::Refusal::None && !UpgradePackage::packageFitsAppDir(source.size(), target)) {
            qCDebug(lcUpgrade) << "package not copied, too large for the app dir:" << package << source.size() << "bytes";
            return StickPackage::NoRoom;
        }
        if (refusal == CheckedFile::Refusal::None)
            refusal = source.copyTo(target, {}, [this] { return !m_stop.load(); });
        if (refusal != CheckedFile::Refusal::None) {
            qCDebug(lcUpgrade).noquote() << "package not copied:" << package << CheckedFile::describe(refusal);
            return StickPackage::Refused;
        }
        qCDebug(lcUpgrade) << "package copied:" << source.size() << "bytes";
        return 0;
    }

    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_exit{-1};
};

} // namespace

namespace StickPackage {

QString find(const QString &folder)
{
    for (const QString &name : CheckedFile::regularFiles(folder, {QStringLiteral("*.ota")})) {
        if (name.contains(QLatin1String("MQ_SOC"), Qt::CaseSensitive))
            return folder + QLatin1Char('/') + name;
    }
    return QString();
}

std::shared_ptr<StartedProcess> startCopy(const QString &package, const QString &target)
{
    return std::make_shared<StickCopy>(package, target);
}

} // namespace StickPackage
