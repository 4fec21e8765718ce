#pragma once

// A test function run again in a child process of its own on a small medium: a tmpfs mounted in a user and mount
// namespace of the child's own, which a write really fills (a file size limit fills nothing, so room that comes back
// cannot be seen with it). The child finds the tmpfs's folder in VETPCR_TMPFS; when asked, every temporary folder
// it makes lies there too (TMPDIR), its app dir and sys root among them.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace TmpfsChild {

// The tmpfs's folder in such a child; empty in any other process.
inline QString folder() { return qEnvironmentVariable("VETPCR_TMPFS"); }

// The line the child's shell prints once the tmpfs is mounted, before the test executable takes its place.
constexpr char MountedLine[] = "TmpfsChild: tmpfs mounted\n";

struct Result
{
    // False only where the tmpfs could not be had: unshare cannot be started or refuses a user and mount namespace,
    // or the mount fails (the shell's exit 90); the output says why, and the caller skips. Once the tmpfs is mounted
    // whatever the child does counts: a child that fails, aborts, is killed by a signal or never ends is mounted
    // and has not passed.
    bool mounted = false;
    // The child ended well (exit code 0, no signal) and printed the PASS line it was to pass.
    bool passed = false;
    QByteArray output;
};

// Runs the function of this test executable in the child, on a tmpfs of the given size ("64k", "80m"); passLine is
// the function (with its data row) as Qt Test names it after "PASS   : ".
inline Result run(const QString &function, const QString &size, const QByteArray &passLine, bool temporaryFolders = false)
{
    QTemporaryDir mountPoint;
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs -o size=%1 tmpfs \"$1\" || exit 90\n"
                                "printf '%s' '%2'\n"
                                "VETPCR_TMPFS=\"$1\" %3exec \"$2\" \"$3\"")
                     .arg(size, QString::fromLatin1(MountedLine),
                          temporaryFolders ? QStringLiteral("TMPDIR=\"$1\" ") : QString()),
                 QStringLiteral("sh"), mountPoint.path(), QCoreApplication::applicationFilePath(), function});
    Result result;
    if (!child.waitForStarted()) {
        result.output = "unshare cannot be started: " + child.errorString().toLocal8Bit();
        return result;
    }
    const bool ended = child.waitForFinished(15 * 60 * 1000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    result.output = child.readAll();
    result.mounted = result.output.contains(MountedLine);
    result.passed = ended && result.mounted && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                    && result.output.contains(QByteArray(QByteArray("PASS   : ") + passLine));
    return result;
}

// In such a child: fills the tmpfs with a file of its own, whose path it returns (empty where it could not be made).
// Removing the file gives the room back.
inline QString fill()
{
    const QString path = QDir(folder()).filePath(QStringLiteral("filler"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return QString();
    const QByteArray page(4096, 'f');
    while (file.write(page) == page.size()) {
    }
    return path;
}

} // namespace TmpfsChild

// At the top of a test function that runs whole in a tmpfs child: in the test's own process, runs the function in
// the child and ends it with the child's verdict (skipped where no tmpfs can be had); in the child, does nothing.
#define VETPCR_RUN_IN_TMPFS_CHILD(function, size, passLine, temporaryFolders)                                        \
    do {                                                                                                              \
        if (TmpfsChild::folder().isEmpty()) {                                                                         \
            const TmpfsChild::Result child_ =                                                                         \
                TmpfsChild::run(QStringLiteral(function), QStringLiteral(size), passLine, temporaryFolders);          \
            if (!child_.mounted)                                                                                      \
                QSKIP(qPrintable(QStringLiteral("no tmpfs in a user and mount namespace here (unshare -rm): ")        \
                                 + QString::fromLocal8Bit(child_.output.left(200))));                                  \
            QVERIFY2(child_.passed, child_.output.constData());                                                       \
            return;                                                                                                   \
        }                                                                                                             \
    } while (false)
