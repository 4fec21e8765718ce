#include "IniFile.h"

#include "core/Logging.h"
#include "platform/FileOps.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryFile>

#include <unistd.h>

namespace IniFile {

namespace {

// A new empty file of a name no one uses, beside path: "<path>.XXXXXX". Empty when it cannot be made.
QString newName(const QString &path)
{
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}

bool failed(const QString &path, const char *step, const QStringList &remove)
{
    qCWarning(lcCore).noquote() << "file not saved, kept as it was:" << path << "-" << step;
    for (const QString &f : remove) {
        if (!f.isEmpty()) {
            QFile::remove(f);
            QFile::remove(f + QStringLiteral(".lock"));
        }
    }
    return false;
}

// Whether the settings class reads back the value that was written: a list as a list, anything else as its text.
bool sameValue(const QVariant &back, const QVariant &written)
{
    if (back.userType() == QMetaType::QStringList || written.userType() == QMetaType::QStringList)
        return back.toStringList() == written.toStringList();
    return back.toString() == written.toString();
}

} // namespace

QMap<QString, QVariant> read(const QString &path)
{
    QMap<QString, QVariant> values;
    if (!QFileInfo(path).isFile())
        return values;
    const QSettings settings(path, QSettings::IniFormat);
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

bool replace(const QString &path, const QMap<QString, QVariant> &values, QFileDevice::Permissions permissions)
{
    // Its folder is made as the settings class makes it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString written = newName(path);
    if (written.isEmpty())
        return failed(path, "no new file can be made beside it", {});
    {
        QSettings out(written, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            out.setValue(it.key(), it.value());
        out.sync();
        if (out.status() != QSettings::NoError)
            return failed(path, "the new file could not be written", {written});
    }
    // The settings class keeps what it wrote in a cache under the file's name: read back under that name, a
    // cut-short file would look whole. Under a name it has never seen, it reads what is on the medium.
    const QString checked = newName(path);
    if (checked.isEmpty() || ::rename(QFile::encodeName(written).constData(), QFile::encodeName(checked).constData()) != 0)
        return failed(path, "the new file could not be moved to be read back", {written, checked});
    {
        const QSettings back(checked, QSettings::IniFormat);
        bool same = back.status() == QSettings::NoError && back.allKeys().size() == values.size();
        for (auto it = values.cbegin(); same && it != values.cend(); ++it)
            same = back.contains(it.key()) && sameValue(back.value(it.key()), it.value());
        if (!same)
            return failed(path, "the new file does not read back as written (storage full?)", {checked});
    }
    // The settings class flushes its file but does not look at the answer, and a flush that failed cannot be asked
    // again: the kernel keeps the written bytes readable and reports the failure once, to the descriptor that
    // wrote them, so a flush through a descriptor opened later succeeds all the same. The checked bytes therefore
    // go into a new file of our own, flushed through the very descriptor that wrote them.
    QByteArray content;
    {
        QFile in(checked);
        if (!in.open(QIODevice::ReadOnly))
            return failed(path, "the new file could not be read", {checked});
        content = in.readAll();
        if (in.error() != QFileDevice::NoError)
            return failed(path, "the new file could not be read", {checked});
    }
    QFile::remove(checked);
    const QString stored = newName(path);
    if (stored.isEmpty())
        return failed(path, "no new file can be made beside it", {});
    QFile out(stored);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || out.write(content) != content.size())
        return failed(path, "the new file could not be written (storage full?)", {stored});
    // Without permissions given the file keeps those it had; a new one is readable by all, as the settings class
    // makes it.
    if (!permissions)
        permissions = QFileInfo::exists(path) ? QFile::permissions(path)
                                              : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                    | QFileDevice::ReadOther;
    out.setPermissions(permissions);
    // The settings class also caches the file being replaced and reads it again only when its size or time stamp
    // changed: a new file of the same size must not carry the same time stamp.
    const QFileInfo before(path);
    if (before.exists()) {
        const QDateTime oldTime = before.lastModified();
        if (out.fileTime(QFileDevice::FileModificationTime) == oldTime)
            out.setFileTime(oldTime.addSecs(-1), QFileDevice::FileModificationTime);
    }
    // Flushed after the permissions and the time stamp, so that they are on storage too.
    if (!FileOps::hookAllows(FileOps::Step::Flush, path) || ::fsync(out.handle()) != 0)
        return failed(path, "the new file could not be flushed to storage", {stored});
    out.close();
    if (out.error() != QFileDevice::NoError)
        return failed(path, "the new file could not be closed", {stored});
    if (!FileOps::rename(stored, path))
        return failed(path, "the new file could not be renamed into place", {stored});
    return true;
}

bool isLeftover(const QString &path, const QString &name)
{
    static const QString suffix = QStringLiteral("\\.[A-Za-z0-9]{6}(\\.[A-Za-z0-9]{6}|\\.lock)?");
    const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(QFileInfo(path).fileName()) + suffix));
    return pattern.match(name).hasMatch();
}

} // namespace IniFile
