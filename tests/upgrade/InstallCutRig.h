#pragma once

// What the power-cut tests of the installation and their child process share: a command runner that does on the
// sys root what the board's shell programs do on the partitions (the mount points stand for the mounted
// partitions), and a power cut at a numbered step, where every file operation, every sync and every command counts
// as one step.

#include "platform/CommandRunner.h"
#include "TestAccess.h"
#include "platform/FileOps.h"
#include "platform/Syncer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace InstallCutRig {

// Called before every command with its text; a test may end the process there.
inline std::function<void(const QString &)> &commandHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// cp, mv, rm -f and mkdir -p done for real; mount, umount, sync, reboot and everything else succeed and do nothing.
class PartitionRunner : public CommandRunner
{
public:
    // When set, the root file system's unpack ("tar -xjvf <archive> -C <folder>") makes a tree that takes every
    // byte its medium has left (a file of at most 1 GiB) and fails as tar fails when the medium is full; otherwise
    // it succeeds and does nothing, like every other program.
    bool fillOnUnpack = false;

    Result run(const QString &program, const QStringList &args, int = 30000) override
    {
        if (commandHook())
            commandHook()(program + QLatin1Char(' ') + args.join(QLatin1Char(' ')));
        Result r;
        r.started = true;
        r.exitCode = perform(program, args) ? 0 : 1;
        return r;
    }
    bool startDetached(const QString &program, const QStringList &args) override
    {
        return run(program, args).exitCode == 0;
    }
    std::shared_ptr<StartedProcess> start(const QString &program, const QStringList &args) override
    {
        auto p = std::make_shared<ScriptedProcess>(1);
        p->finish(run(program, args).exitCode);
        return p;
    }

private:
    bool perform(const QString &program, const QStringList &args) const
    {
        if (program == QLatin1String("tar") && fillOnUnpack && args.contains(QLatin1String("-xjvf")))
            return fillTree(args.value(args.indexOf(QLatin1String("-C")) + 1));
        if (program == QLatin1String("cp") && args.size() == 2) {
            QFile::remove(args[1]);
            return QFile::copy(args[0], args[1]);
        }
        if (program == QLatin1String("mv") && args.size() == 2)
            return ::rename(QFile::encodeName(args[0]).constData(), QFile::encodeName(args[1]).constData()) == 0;
        if (program == QLatin1String("rm")) {
            for (const QString &a : args)
                if (!a.startsWith(QLatin1Char('-')))
                    QFile::remove(a);
            return true;
        }
        if (program == QLatin1String("mkdir"))
            return QDir().mkpath(args.last());
        return true;
    }

    // False once a write fell short: the medium is full.
    static bool fillTree(const QString &folder)
    {
        QDir().mkpath(folder + QStringLiteral("/etc"));
        QDir().mkpath(folder + QStringLiteral("/var"));
        QFile issue(folder + QStringLiteral("/etc/issue"));
        if (!issue.open(QIODevice::WriteOnly) || issue.write("root file system\n") != 17)
            return false;
        QFile fill(folder + QStringLiteral("/var/fill"));
        if (!fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(1 << 20, '\0');
        for (int i = 0; i < 1024; ++i)
            if (fill.write(block) != block.size())
                return false;
        return true;
    }
};

// Counts every file operation, sync and command from now on, writes "S <n> <what>" on stdout before each, and
// kills the process with SIGKILL at step killAt (0: never).
inline void cutPowerAtStep(long killAt)
{
    static long steps = 0;
    static long target = 0;
    steps = 0;
    target = killAt;
    static auto step = [](const QString &what) {
        ++steps;
        const QByteArray line = "S " + QByteArray::number(steps) + ' ' + what.toUtf8().left(400) + '\n';
        if (::write(STDOUT_FILENO, line.constData(), size_t(line.size())) < 0)
            _exit(5);
        if (steps == target)
            ::kill(::getpid(), SIGKILL);
    };
    TestAccess::setFileOpsHook([](FileOps::Step s, const QString &path) {
        static const char *const names[] = {"copy", "write", "rename", "remove", "flush"};
        step(QLatin1String(names[int(s)]) + QLatin1Char(' ') + QFileInfo(path).fileName());
        return true;
    });
    TestAccess::setSyncHook([] { step(QStringLiteral("sync")); });
    commandHook() = [](const QString &command) { step(QStringLiteral("run ") + command); };
}

inline void stopCounting()
{
    TestAccess::setFileOpsHook({});
    TestAccess::setSyncHook({});
    commandHook() = {};
}

} // namespace InstallCutRig
