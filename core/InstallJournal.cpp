#include "InstallJournal.h"

#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace InstallJournal {

namespace {
const QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const char Magic[] = "vetpcr install journal 1";

// One "key=value" line per field; a value runs to the end of its line, so it may hold anything but a line break.
QString line(const QString &key, const QString &value) { return key + QLatin1Char('=') + value + QLatin1Char('\n'); }

bool stepFromName(const QString &name, Step *step)
{
    for (Step s : {Step::SetAside, Step::Copying, Step::Staged}) {
        if (stepName(s) == name) {
            *step = s;
            return true;
        }
    }
    return false;
}
} // namespace

QString stepName(Step step)
{
    switch (step) {
    case Step::SetAside: return QStringLiteral("set-aside");
    case Step::Copying: return QStringLiteral("copying");
    case Step::Staged: return QStringLiteral("staged");
    }
    return QString();
}

QString path() { return Paths::app(QStringLiteral("update/install_journal")); }

bool exists() { return QFileInfo::exists(path()); }

bool read(State *state)
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.first() != QLatin1String(Magic) || !lines.contains(QStringLiteral("end")))
        return false;
    State s;
    bool stepSeen = false;
    for (const QString &l : lines) {
        const int eq = l.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = l.left(eq);
        const QString value = l.mid(eq + 1);
        if (key == QLatin1String("database")) {
            s.database = value;
        } else if (key == QLatin1String("digest")) {
            s.digest = value.toLatin1();
        } else if (key == QLatin1String("step")) {
            stepSeen = stepFromName(value, &s.step);
        } else if (key == QLatin1String("partition")) {
            s.partition = value;
        } else if (key == QLatin1String("file")) {
            const int bar = value.indexOf(QLatin1Char('\t'));
            if (bar <= 0)
                return false;
            s.files.append({value.left(bar), value.mid(bar + 1)});
        } else if (key == QLatin1String("component")) {
            s.component = value.section(QLatin1Char('\t'), 0, 0);
            s.componentVersion = value.section(QLatin1Char('\t'), 1);
        } else if (key == QLatin1String("version")) {
            s.versions.insert(value.section(QLatin1Char('\t'), 0, 0), value.section(QLatin1Char('\t'), 1));
        }
    }
    if (!stepSeen)
        return false;
    *state = s;
    return true;
}

bool write(const State &state)
{
    QString text = QLatin1String(Magic) + QLatin1Char('\n');
    text += line(QStringLiteral("database"), state.database);
    text += line(QStringLiteral("digest"), QString::fromLatin1(state.digest));
    text += line(QStringLiteral("step"), stepName(state.step));
    text += line(QStringLiteral("partition"), state.partition);
    for (const auto &f : state.files)
        text += line(QStringLiteral("file"), f.first + QLatin1Char('\t') + f.second);
    if (!state.component.isEmpty())
        text += line(QStringLiteral("component"), state.component + QLatin1Char('\t') + state.componentVersion);
    for (auto it = state.versions.cbegin(); it != state.versions.cend(); ++it)
        text += line(QStringLiteral("version"), it.key() + QLatin1Char('\t') + it.value());
    // Last: a journal without it was never written whole.
    text += QStringLiteral("end\n");
    QDir().mkpath(QFileInfo(path()).absolutePath());
    if (!FileOps::writeReplacing(path(), text.toUtf8(), OwnerOnly))
        return false;
    // The rename itself reaches storage before the step it announces begins.
    Syncer::sync();
    return true;
}

bool remove()
{
    const bool removed = FileOps::remove(path());
    Syncer::sync();
    return removed;
}

bool databaseSetAside()
{
    if (!exists())
        return false;
    State s;
    // Only a journal that reads as one and names the installer's own set-aside file holds the restore back: a
    // damaged one must not keep the database from its backups.
    return read(&s) && s.database == QLatin1String(SetAsideDatabase);
}

QString setAside()
{
    const QString damaged = path() + QStringLiteral(".damaged");
    // One damaged journal is kept, the newest: whatever stood there before goes (a folder with what it holds).
    const QFileInfo before(damaged);
    if (before.isDir() && !before.isSymLink())
        QDir(damaged).removeRecursively();
    else if (before.exists() || before.isSymLink())
        FileOps::remove(damaged);
    // A rename moves a folder in the journal's place as well as a file.
    const bool moved = FileOps::rename(path(), damaged);
    Syncer::sync();
    return moved ? damaged : QString();
}

} // namespace InstallJournal
