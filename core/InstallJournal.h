#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// How far an installation of an upgrade got, kept in one small file ("update/install_journal" of the app dir) so
// that the start after a power cut can put the set-aside database back and complete or undo what the installation
// left half done, before anything opens the database.
//
// The installation writes it before the database is moved aside and advances it as its steps complete. Every
// write goes to a temporary file that is flushed to storage and renamed over the journal (owner-only), then the
// storage is synced: the journal on storage is always one whole state. It is removed last, once the database is
// back, the installed record written and the working files gone.
//
// Files that must change together (the kernel image with its device tree; the application) are copied under
// temporary names first. While they are copied the journal says Copying and lists them; once every copy is
// flushed it says Staged, and only then are they renamed over their installed names. A start that finds Copying
// removes the temporary files (the installed ones are untouched); one that finds Staged renames whichever are
// still waiting, so the pair is never left half old and half new. The version of a component joins the journal's
// versions only once its files are all in place, and the start writes exactly those into the installed record.
namespace InstallJournal {

enum class Step { SetAside, Copying, Staged };

struct State
{
    // The set-aside database's file name in the app dir and the SHA-1 (hex) of its content when it was set
    // aside; both empty when there was no database to set aside.
    QString database;
    QByteArray digest;
    Step step = Step::SetAside;
    // The files of the component being installed: each temporary name with its installed name, and which
    // partition holds them ("boot", "root", or empty for the app dir itself).
    QList<QPair<QString, QString>> files;
    QString partition;
    // The version record key and version of that component ("LINUX_VERSION", "1.0.2").
    QString component;
    QString componentVersion;
    // Every version whose component's files are all in place: record key to version.
    QMap<QString, QString> versions;
};

QString path();
bool exists();
// False when there is no journal or it cannot be read as one.
bool read(State *state);
// Replaces the journal on storage by state; false when it could not be written whole.
bool write(const State &state);
// Removes the journal and syncs; true when it is gone.
bool remove();
// The name in the app dir under which the installation sets the database aside.
constexpr char SetAsideDatabase[] = "AppDatabase_backup.db";

// Whether a journal says the database was set aside: the restore from periodic backups must not run then, since
// the database is not missing but waiting to be put back. A journal that cannot be read, or that names any other
// file, says nothing.
bool databaseSetAside();
// Moves the journal (or whatever stands in its place, a folder too) out of the way as "install_journal.damaged",
// replacing an older one there, and syncs; the new path, or empty when it could not be moved.
QString setAside();

QString stepName(Step step);

} // namespace InstallJournal
