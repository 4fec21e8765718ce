#pragma once

#include <QFileDevice>
#include <QMap>
#include <QString>
#include <QVariant>

// INI files of the settings class's format (QSettings::IniFormat) replaced as a whole, never left shorter than they
// were. The settings class writes through a save file but does not notice a short write of its last buffer (a full
// medium): it renames the cut-short file into place and reports success. So every settings-format file the
// program changes is written here instead: the settings class writes the values into a new file beside it, the new
// file is read back under a name the settings class has never cached and must hold exactly those values, its bytes
// are written into another new file through a descriptor of our own and flushed to storage through that same
// descriptor (the only flush whose answer counts: after a failed one the kernel keeps the bytes readable and tells
// no descriptor opened later), and only then is that file renamed over the file. When any step fails the file stays
// as it was, the new ones go, and the failure is logged.
namespace IniFile {

// The values of the file (keys "Group/Name"), as the settings class reads them; empty when there is none.
QMap<QString, QVariant> read(const QString &path);

// Replaces path by a file holding exactly values. permissions, when given, are the new file's; else it keeps the old
// file's, or is readable by all when there was none. Until it is renamed into place the new file is readable by its
// owner alone. False, with path untouched, when any step failed.
bool replace(const QString &path, const QMap<QString, QVariant> &values, QFileDevice::Permissions permissions = {});

// Whether a name in the folder of path is a new file of replace() left behind by a cut: "<file name>.XXXXXX",
// the settings class's own save file of it "<file name>.XXXXXX.XXXXXX", and its lock "<file name>.XXXXXX.lock".
bool isLeftover(const QString &path, const QString &name);

} // namespace IniFile
