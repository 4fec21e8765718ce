#pragma once

#include "platform/CommandRunner.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

// The upgrade package file as the device receives it, and its way into the unpack folder. No widgets: the upgrade
// engines call it on their worker threads, and the device information screen asks it whether a stick's package fits.
//
// A package is a plain tar archive followed by a detached Ed25519 signature of the archive's bytes and a fixed-size
// trailer, all in one file:
//
//   [ tar archive: N bytes ][ signature: S bytes ][ S: 4 bytes, big-endian ][ "KV93SIG1": 8 bytes ]
//
// S is 64 (Ed25519). A file that does not end in the marker is unsigned. The signature is checked with the maker's
// public key ("/app/config/upgrade_pub.pem") over the archive's N bytes, and only those bytes are ever listed or
// unpacked. "scripts/sign-package" makes such a file; the README describes it byte by byte.
//
// Order of the work, each step only when the one before passed: the signature; the list of members read from the
// archive's headers (refused when a member is absolute, climbs with "..", is a link, a device or a FIFO, or is of a
// kind this reader does not know); the room (refused when what the members unpack to would not leave
// FileSystemStats::AppDirReserveBytes of the app dir's file system free); then tar. Nothing is written before the
// last step.
namespace UpgradePackage {

constexpr char TrailerMarker[] = "KV93SIG1"; // the last 8 bytes of a signed package
constexpr int MarkerSize = 8;
constexpr int TrailerSize = 4 + MarkerSize;  // the signature's length and the marker

// "/app/update.tar": the package once copied from a stick or downloaded.
QString packageFile();
// "/app/update/new": the unpack folder.
QString unpackFolder();
// "/app/update/new/re8_rore_vid": the package folder that the unpack makes inside the unpack folder.
QString packageFolder();
constexpr char PackageFolderName[] = "re8_rore_vid";

// True when a file of size bytes may be copied into the app dir in place of the file replaced (whose room the copy
// gets back): the file in whole blocks must leave FileSystemStats::AppDirReserveBytes free, the reserve every unpack
// keeps, as the database and the settings live there. True too when the free space cannot be had.
bool fitsAppDir(qint64 size, const QString &replaced);
// The same for a package on its way in, a first bound before its copy: the package and its members (at most its
// own size again) must leave FileSystemStats::AppDirReserveBytes free, as the database import does. What the
// package unpacks to in full, its root file system's tree included, is weighed by check() once it is in place.
bool packageFitsAppDir(qint64 size, const QString &replaced);

// Where the signature lies in a package file; ok false (and why set) when the file cannot be read, has no trailer,
// or its trailer does not fit the file.
struct Layout
{
    bool ok = false;
    qint64 archiveSize = 0;   // N: the signed bytes, from the start of the file
    QByteArray signature;     // the S signature bytes
    QString why;
};
Layout layoutOf(const QString &package);

// True when the package's archive carries a valid signature of the key in keyFile (the maker's key unless given).
// The archive is mapped, not read into memory. When true, archiveSize (if given) receives N; when false, why (if
// given) the reason.
bool verify(const QString &package, qint64 *archiveSize = nullptr, QString *why = nullptr,
            const QString &keyFile = QString());

// One member of the archive as tar would unpack it.
struct Member
{
    QByteArray name;   // the full name (long-name and pax records applied)
    char type = '0';   // '0' a file, '5' a folder (a file's header whose name ends in a slash is one for tar)
    qint64 size = 0;   // bytes of content
    qint64 offset = 0; // where the content starts in the archive
};

// The members of the first `length` bytes of the file, read from their headers. ok false (and why set) when the
// bytes are not a tar archive this reader fully understands, or when a member would be unsafe to unpack: an
// absolute name, a ".." component, a hard or symbolic link, a character or block device, a FIFO, any other kind
// than a file or a folder, or a folder that carries content (tar would read that content as headers). The long names
// ('L') and extended headers ('x') it reads; every other kind of header is refused.
struct Listing
{
    bool ok = false;
    QList<Member> members;
    qint64 totalSize = 0;  // the members' content together
    QString why;
};
Listing listMembers(const QString &archive, qint64 length);
Listing listMembers(const uchar *data, qint64 length);

// Whether a member of the archive is a root file system that the installation unpacks in its turn (into
// "update/new/rootfs"): a file of the package folder that recognition names "rootfs-emmc.tar.bz2".
bool isRootFileSystem(const QByteArray &memberName);

// What the whole installation unpacks into the app dir, on a file system of blockSize-byte blocks: every member in
// whole blocks, and the tree of each root file system member, counted from its compressed headers (upgrade/
// UnpackRoom.h). The count stops once it passes limit. A tree whose headers cannot be weighed counts as the largest
// value, so that the package fits nowhere. The inodes it makes go to inodes when given.
quint64 unpackedRoom(const uchar *archive, const Listing &listing, quint64 blockSize, quint64 limit,
                     quint64 *inodes = nullptr);

// Verifies the package, lists and checks its members and weighs what the installation unpacks (unpackedRoom())
// against the app dir's free space, writing nothing: true when every check passed and the reserve is left
// (archiveSize, if given, then receives N); otherwise why (if given) receives the reason, and noRoom (if given)
// whether it was the room. What the unpack folder holds now counts as free: the installation empties it before it
// unpacks.
bool check(const QString &package, qint64 *archiveSize = nullptr, QString *why = nullptr, bool *noRoom = nullptr);

// Verifies the package and checks its members again, and that they themselves leave the reserve of the app dir's
// file system free, then starts tar into the folder (the unpack folder unless given). A package refused by any
// check gives a process that never started (wasStarted() false) and why receives the reason; nothing has been
// written then. Otherwise the process is tar's: the unpack succeeded when it ends with exitCode() 0. The root file
// system's tree, which the installation unpacks later, is check()'s to weigh.
std::shared_ptr<StartedProcess> startUnpack(const QString &package = packageFile(),
                                            const QString &folder = unpackFolder(), QString *why = nullptr);

// The same, waiting for tar (without handling events): true when the package passed every check and tar
// unpacked it with exit code 0.
bool unpack(const QString &package = packageFile(), const QString &folder = unpackFolder(), QString *why = nullptr);

} // namespace UpgradePackage
