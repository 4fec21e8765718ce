#pragma once

// A test function run again in a child process of its own on a small medium: a tmpfs mounted in a user and mount
// namespace of the child's own, which a write really fills (a file size limit fills nothing, so room that comes back
// cannot be seen with it). The child finds the tmpfs's folder in VETPCR_TMPFS; when asked, every temporary folder
// it makes lies there too (TMPDIR), its app dir and sys root among them.

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace TmpfsChild {

// The tmpfs's folder in such a child; empty in any other process.
inline QString folder() { return qEnvironmentVariable("VETPCR_TMPFS"); }

struct Result
{
    // False where no tmpfs can be mounted in a user and mount namespace (the output says why): the caller skips.
    bool mounted = false;
    // The child ended well and printed the PASS line it was to pass.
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
                                "VETPCR_TMPFS=\"$1\" %2exec \"$2\" \"$3\"")
                     .arg(size, temporaryFolders ? QStringLiteral("TMPDIR=\"$1\" ") : QString()),
                 QStringLiteral("sh"), mountPoint.path(), QCoreApplication::applicationFilePath(), function});
    Result result;
    const bool ended = child.waitForFinished(15 * 60 * 1000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    result.output = child.readAll();
    result.mounted = !ended
                     || !(child.exitStatus() != QProcess::NormalExit || child.exitCode() == 90
                          || result.output.contains("unshare:"));
    result.passed = ended && result.mounted && child.exitCode() == 0 && result.output.contains(QByteArray(QByteArray("PASS   : ") + passLine));
    return result;
}

} // namespace TmpfsChild
