#include "PackageBuilder.h"
#include "TestAccess.h"
#include "TestEnv.h"

#include "platform/FileSystemStats.h"
#include "platform/Paths.h"
#include "platform/TarUnpacker.h"
#include "upgrade/UnpackRoom.h"
#include "upgrade/UpgradePackage.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every entry below a folder with its kind, size and content digest: two snapshots are equal when nothing under
// the folder changed.
QStringList tree(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString entry = path.mid(root.size());
        if (info.isSymLink())
            entry += QStringLiteral(" -> ") + info.symLinkTarget();
        else if (info.isDir())
            entry += QLatin1Char('/');
        else {
            QFile f(path);
            entry += QStringLiteral(" %1 ").arg(info.size());
            if (f.open(QIODevice::ReadOnly))
                entry += PackageBuilder::sha1(f.readAll());
        }
        out << entry;
    }
    out.sort();
    return out;
}

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// What the entry of a member's last name takes in its folder on ext4: 8 bytes and the name, in 4-byte steps.
quint64 entryBytes(QByteArray name)
{
    while (name.endsWith('/'))
        name.chop(1);
    return (8 + quint64(name.size() - name.lastIndexOf('/') - 1) + 3) / 4 * 4;
}

quint64 inBlocks(quint64 bytes, quint64 block) { return (bytes + block - 1) / block * block; }

// What ext3 takes to map the blocks of a file of size bytes written whole, in blocks of at least 1 KiB (for files of
// fewer than 12 + P + P * P blocks, P a block's four-byte numbers): an indirect block past the first 12 blocks, then a
// double indirect block and one below it for every P blocks more.
quint64 indexBytes(quint64 size, quint64 block)
{
    const quint64 b = qMax<quint64>(block, 1024);
    const quint64 p = b / 4;
    const quint64 n = (size + b - 1) / b;
    quint64 index = n > 12 ? 1 : 0;
    if (n > 12 + p)
        index += 1 + (n - 12 - p + p - 1) / p;
    return index * b;
}

bool putFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// What "tar -xjf" of the archive takes on an empty tmpfs, in a user and mount namespace of its own: the blocks in
// bytes and the inodes. False, with the reason, where no such namespace can be had.
bool unpackedOnTmpfs(const QString &archive, quint64 *bytes, quint64 *inodes, QString *why)
{
    QTemporaryDir mountPoint;
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=512m tmpfs \"$1\" || exit 90\n"
        "before=$(stat -f -c '%S %f %d' \"$1\")\n"
        "tar -xjf \"$2\" -C \"$1\" 2>/dev/null\n"
        "echo $before $(stat -f -c '%f %d' \"$1\")\n");
    QProcess p;
    p.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                        QStringLiteral("sh"), mountPoint.path(), archive});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = QStringLiteral("no tmpfs in a user and mount namespace here (unshare -rm): ")
               + QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return false;
    }
    const QList<QByteArray> f = p.readAllStandardOutput().simplified().split(' ');
    if (f.size() != 5) {
        *why = QStringLiteral("unexpected figures of the tmpfs");
        return false;
    }
    *bytes = (f[1].toULongLong() - f[3].toULongLong()) * f[0].toULongLong();
    *inodes = f[2].toULongLong() - f[4].toULongLong();
    return true;
}

// mke2fs and dumpe2fs of e2fsprogs, where they are installed (empty where not).
QString e2fsTool(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return path;
}

// What "tar -xjf" of the archive makes, as an ext3 file system of blockSize-byte blocks holds it: the tree unpacked
// by GNU tar on an empty tmpfs (in a user and mount namespace of its own), an ext3 image of imageBytes made of it by
// "mke2fs -t ext3 -d" (no mount needed), and the blocks in bytes and the inodes it uses beyond an image of the same
// size made of an empty folder. False, with the reason, where that cannot be had.
bool unpackedOnExt3(const QString &archive, quint64 blockSize, quint64 imageBytes, quint64 *bytes, quint64 *inodes,
                    QString *why)
{
    const QString mke2fs = e2fsTool(QStringLiteral("mke2fs"));
    const QString dumpe2fs = e2fsTool(QStringLiteral("dumpe2fs"));
    if (mke2fs.isEmpty() || dumpe2fs.isEmpty()) {
        *why = QStringLiteral("no mke2fs or dumpe2fs here (e2fsprogs)");
        return false;
    }
    QTemporaryDir work;
    const QString script = QStringLiteral(
        "mkdir \"$1/tree\" \"$1/empty\" && mount -t tmpfs -o size=512m tmpfs \"$1/tree\" || exit 90\n"
        "tar -xjf \"$2\" -C \"$1/tree\" 2>/dev/null\n"
        "for t in tree empty; do\n"
        "  \"$3\" -q -F -t ext3 -b \"$5\" -d \"$1/$t\" \"$1/$t.img\" \"$6\"k >/dev/null || exit 91\n"
        "  \"$4\" -h \"$1/$t.img\" 2>/dev/null | sed -n 's/^\\(Free blocks\\|Free inodes\\):  *//p'\n"
        "done\n");
    QProcess p;
    p.start(QStringLiteral("unshare"),
            {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
             work.path(), archive, mke2fs, dumpe2fs, QString::number(blockSize),
             QString::number((imageBytes + 1023) / 1024)});
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = QStringLiteral("no ext3 image of the unpacked tree here (unshare -rm, mke2fs -d): exit %1 %2")
                   .arg(p.exitCode())
                   .arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
        return false;
    }
    const QList<QByteArray> f = p.readAllStandardOutput().simplified().split(' ');
    if (f.size() != 4) {
        *why = QStringLiteral("unexpected figures of the ext3 images");
        return false;
    }
    *bytes = (f[2].toULongLong() - f[0].toULongLong()) * blockSize;
    *inodes = f[3].toULongLong() - f[1].toULongLong();
    return true;
}

enum Tamper {
    ArchiveByte,
    SignatureByte,
    TrailerLengthByte,
    TrailerMarkerByte,
    CutByOne,
    PlainTar,
    OtherKey,
    EmptyFile,
    TrailerAlone,
    NoPublicKey,
};

} // namespace

// The package file on its way into the unpack folder: its signature, its members, and tar.
class TestUpgradePackage : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<PackageBuilder> maker;

    QString newFolder() const { return UpgradePackage::unpackFolder(); }

    // The preparation leaves an empty unpack folder; a refused package must leave it so and change nothing else.
    void prepareFolders()
    {
        QDir().mkpath(newFolder());
        QVERIFY(maker->installKey());
        env->writeFile(QStringLiteral("config/SystemConfig.ini"), "[General]\n");
    }

    void addComponents()
    {
        maker->add(QStringLiteral("re8_rore_vid/app_v2.0"), QByteArray(3000, 'a'));
        maker->add(QStringLiteral("re8_rore_vid/info_kv93.ini"), "[VERSION]\nAPPFS_VERSION=2.0\n");
        maker->add(QStringLiteral("re8_rore_vid/sysUpdate"), "#!/bin/sh\n");
    }

    // Refused with its reason, nothing started, nothing written anywhere under the app dir.
    void expectRefused(const QStringList &before, const char *reasonPart = nullptr)
    {
        QString why;
        const std::shared_ptr<StartedProcess> tar = UpgradePackage::startUnpack(
            UpgradePackage::packageFile(), newFolder(), &why);
        QVERIFY(!tar->wasStarted());
        QVERIFY(!tar->isRunning());
        QCOMPARE(tar->exitCode(), -1);
        QVERIFY(!why.isEmpty());
        if (reasonPart)
            QVERIFY2(why.contains(QLatin1String(reasonPart)), qPrintable(why));
        QCOMPARE(QDir(newFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QCOMPARE(tree(env->appDir()), before);
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        maker = std::make_unique<PackageBuilder>();
        QVERIFY(maker->key().isValid());
    }
    void cleanup()
    {
        TestAccess::setFileSystemQuery({});
        TestAccess::setTarStarter({});
        maker.reset();
        env.reset();
    }

    // A validly signed package is unpacked as the archive holds it, and nothing but its archive reaches tar.
    void validPackageIsUnpacked()
    {
        prepareFolders();
        addComponents();
        const QByteArray archive = maker->archive();
        QVERIFY(!archive.isEmpty());
        QVERIFY(PackageBuilder::put(maker->sign(archive)));

        qint64 size = 0;
        QString why;
        QVERIFY2(UpgradePackage::verify(UpgradePackage::packageFile(), &size, &why), qPrintable(why));
        QCOMPARE(size, archive.size());
        QVERIFY2(UpgradePackage::unpack(UpgradePackage::packageFile(), newFolder(), &why), qPrintable(why));

        const QString folder = UpgradePackage::packageFolder();
        QCOMPARE(TestEnv::readFile(folder + QStringLiteral("/app_v2.0")), QByteArray(3000, 'a'));
        QCOMPARE(TestEnv::readFile(folder + QStringLiteral("/info_kv93.ini")),
                 QByteArray("[VERSION]\nAPPFS_VERSION=2.0\n"));
        QVERIFY(QFileInfo(folder + QStringLiteral("/sysUpdate")).isFile());
        QCOMPARE(QDir(newFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"re8_rore_vid"});
    }

    // The started form hands back tar's process, polled by its starter; members outside the package folder are
    // unpacked too (the recognition later finds nothing in them).
    void startedUnpackIsPolled()
    {
        prepareFolders();
        maker->add(QStringLiteral("other/readme.txt"), "not a package folder");
        QVERIFY(PackageBuilder::put(maker->sign(maker->tar({QStringLiteral("other")}))));
        QString why;
        const std::shared_ptr<StartedProcess> tar = UpgradePackage::startUnpack(UpgradePackage::packageFile(),
                                                                               newFolder(), &why);
        QVERIFY2(tar->wasStarted(), qPrintable(why));
        QVERIFY(tar->processId() > 0);
        TarUnpacker::waitForEnd(*tar);
        QCOMPARE(tar->exitCode(), 0);
        QCOMPARE(TestEnv::readFile(newFolder() + QStringLiteral("/other/readme.txt")),
                 QByteArray("not a package folder"));
        QVERIFY(!QFileInfo::exists(UpgradePackage::packageFolder()));
    }

    // A package made by the maker's own script verifies on the device.
    void signedByTheMakersScript()
    {
        prepareFolders();
        addComponents();
        QTemporaryDir keys;
        const QString privateKey = keys.filePath(QStringLiteral("maker.pem"));
        const QString publicKey = keys.filePath(QStringLiteral("maker_pub.pem"));
        QCOMPARE(QProcess::execute(QStringLiteral("openssl"), {QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                                                               QStringLiteral("ED25519"), QStringLiteral("-out"),
                                                               privateKey}),
                 0);
        QCOMPARE(QProcess::execute(QStringLiteral("openssl"), {QStringLiteral("pkey"), QStringLiteral("-in"), privateKey,
                                                               QStringLiteral("-pubout"), QStringLiteral("-out"),
                                                               publicKey}),
                 0);
        QVERIFY(QFile::remove(SignatureVerify::makerKeyFile()));
        QVERIFY(QFile::copy(publicKey, SignatureVerify::makerKeyFile()));
        const QByteArray archive = maker->archive();
        const QString archiveFile = keys.filePath(QStringLiteral("package.tar"));
        QVERIFY(PackageBuilder::put(archive, archiveFile));
        QCOMPARE(QProcess::execute(QStringLiteral(VETPCR_SOURCE_DIR "/scripts/sign-package"),
                                   {privateKey, archiveFile, UpgradePackage::packageFile()}),
                 0);

        const QByteArray package = TestEnv::readFile(UpgradePackage::packageFile());
        QCOMPARE(package.size(), archive.size() + 64 + UpgradePackage::TrailerSize);
        QVERIFY(package.startsWith(archive));
        QVERIFY(package.endsWith(PackageBuilder::trailer(64)));
        QString why;
        QVERIFY2(UpgradePackage::unpack(UpgradePackage::packageFile(), newFolder(), &why), qPrintable(why));
        QVERIFY(QFileInfo(UpgradePackage::packageFolder() + QStringLiteral("/app_v2.0")).isFile());
    }

    void authenticity_data()
    {
        QTest::addColumn<int>("tamper");
        QTest::newRow("a byte of the archive") << int(ArchiveByte);
        QTest::newRow("a byte of the signature") << int(SignatureByte);
        QTest::newRow("the trailer's length") << int(TrailerLengthByte);
        QTest::newRow("the trailer's marker") << int(TrailerMarkerByte);
        QTest::newRow("cut by one byte") << int(CutByOne);
        QTest::newRow("plain tar without trailer") << int(PlainTar);
        QTest::newRow("signed with another key") << int(OtherKey);
        QTest::newRow("empty file") << int(EmptyFile);
        QTest::newRow("trailer alone") << int(TrailerAlone);
        QTest::newRow("no public key") << int(NoPublicKey);
    }
    // Every package whose signature does not hold is refused before anything is listed or written.
    void authenticity()
    {
        QFETCH(int, tamper);
        prepareFolders();
        addComponents();
        const QByteArray archive = maker->archive();
        QByteArray package = maker->sign(archive);
        const qsizetype signatureAt = archive.size();
        const qsizetype trailerAt = package.size() - UpgradePackage::TrailerSize;
        switch (Tamper(tamper)) {
        case ArchiveByte: package[600] = char(package.at(600) ^ 0x01); break;
        case SignatureByte: package[signatureAt + 17] = char(package.at(signatureAt + 17) ^ 0x80); break;
        case TrailerLengthByte: package[trailerAt + 3] = char(package.at(trailerAt + 3) + 1); break;
        case TrailerMarkerByte: package[package.size() - 1] = 'X'; break;
        case CutByOne: package.chop(1); break;
        case PlainTar: package = archive; break;
        case OtherKey: {
            SigningKey other;
            package = PackageBuilder::sign(archive, other);
            break;
        }
        case EmptyFile: package.clear(); break;
        case TrailerAlone: package = PackageBuilder::trailer(64); break;
        case NoPublicKey: QVERIFY(QFile::remove(SignatureVerify::makerKeyFile())); break;
        }
        QVERIFY(PackageBuilder::put(package));
        const QStringList before = tree(env->appDir());
        QVERIFY(!UpgradePackage::verify(UpgradePackage::packageFile()));
        expectRefused(before);
    }

    void hostileMembers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("../x") << "parent" << "climbs out";
        QTest::newRow("/abs/x") << "absolute" << "absolute name";
        QTest::newRow("climbs out of the app dir") << "deep parent" << "climbs out";
        QTest::newRow("symlink to a file outside") << "symlink" << "symbolic link";
        QTest::newRow("hard link") << "hard link" << "hard link";
        QTest::newRow("FIFO") << "fifo" << "FIFO";
        // GNU tar reads only the last extended header before a member: the size of the one before it does not carry
        // the member over the link behind it.
        QTest::newRow("symlink behind a member whose first extended header is dropped")
            << "dropped extended header" << "symbolic link";
        // tar makes a folder of the member and unpacks the headers its content holds.
        QTest::newRow("symlink inside a file named as a folder") << "slash file" << "carries content";
    }
    // Validly signed packages whose members would reach outside the unpack folder, or are not plain files and
    // folders: refused before tar runs.
    void hostileMembers()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        prepareFolders();
        addComponents();
        // Where a climbing member would land, were it unpacked.
        const QString escaped = QDir::cleanPath(env->appDir() + QStringLiteral("/../escaped-") +
                                                QFileInfo(env->appDir()).fileName());
        QByteArray archive;
        if (kind == QLatin1String("parent")) {
            maker->add(QStringLiteral("x"), "outside");
            archive = maker->tar({QStringLiteral("-P"), QStringLiteral("--transform=s,^x$,../x,"),
                                  QStringLiteral("re8_rore_vid"), QStringLiteral("x")});
        } else if (kind == QLatin1String("absolute")) {
            maker->add(QStringLiteral("x"), "outside");
            archive = maker->tar({QStringLiteral("-P"), QStringLiteral("--transform=s,^x$,/abs/x,"),
                                  QStringLiteral("re8_rore_vid"), QStringLiteral("x")});
        } else if (kind == QLatin1String("deep parent")) {
            maker->add(QStringLiteral("x"), "outside");
            archive = maker->tar({QStringLiteral("-P"),
                                  QStringLiteral("--transform=s,^x$,re8_rore_vid/../../../../escaped-%1,")
                                      .arg(QFileInfo(env->appDir()).fileName()),
                                  QStringLiteral("re8_rore_vid"), QStringLiteral("x")});
        } else if (kind == QLatin1String("symlink")) {
            QVERIFY(QFile::link(env->app(QStringLiteral("config/SystemConfig.ini")),
                                maker->stage(QStringLiteral("re8_rore_vid/Ambrel"))));
            archive = maker->archive();
        } else if (kind == QLatin1String("hard link")) {
            QCOMPARE(::link(QFile::encodeName(maker->stage(QStringLiteral("re8_rore_vid/app_v2.0"))).constData(),
                            QFile::encodeName(maker->stage(QStringLiteral("re8_rore_vid/Ambrel"))).constData()),
                     0);
            archive = maker->archive();
        } else if (kind == QLatin1String("dropped extended header")) {
            const QByteArray size = paxRecord("size", "512");
            const QByteArray path = paxRecord("path", "re8_rore_vid/q");
            archive = ustarMember("PaxHeaders/1", size, 'x') + ustarMember("PaxHeaders/2", path, 'x')
                      + ustarHeader("re8_rore_vid/p", '0', 0)
                      + ustarHeader("re8_rore_vid/evil", '2', 0, env->app(QStringLiteral("config")).toUtf8())
                      + maker->archive();
        } else if (kind == QLatin1String("slash file")) {
            const QByteArray inner =
                ustarHeader("re8_rore_vid/evil", '2', 0, env->app(QStringLiteral("config")).toUtf8());
            archive = ustarHeader("re8_rore_vid/x/", '0', inner.size()) + inner + maker->archive();
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(maker->stage(QStringLiteral("re8_rore_vid/pipe"))).constData(), 0600),
                     0);
            archive = maker->archive();
        }
        QVERIFY(!archive.isEmpty());
        QVERIFY(PackageBuilder::put(maker->sign(archive)));
        QVERIFY(UpgradePackage::verify(UpgradePackage::packageFile()));
        const QStringList before = tree(env->appDir());
        expectRefused(before, qPrintable(reason));
        QVERIFY(!QFileInfo::exists(escaped));
        QVERIFY(!QFileInfo::exists(env->app(QStringLiteral("update/x"))));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/abs/x")));
    }

    void freeSpace_data()
    {
        QTest::addColumn<qint64>("spare");  // free bytes beyond the members' room and the reserve
        QTest::addColumn<bool>("unpacked");
        QTest::newRow("one byte short") << qint64(-1) << false;
        QTest::newRow("exactly enough") << qint64(0) << true;
    }
    // The members together, each file in whole blocks, each folder a block of its own and every entry in its
    // folder, must leave the app dir's reserve free, as every large write into the app dir does.
    void freeSpace()
    {
        QFETCH(qint64, spare);
        QFETCH(bool, unpacked);
        prepareFolders();
        addComponents();
        QVERIFY(PackageBuilder::put(maker->sign(maker->archive())));
        const UpgradePackage::Listing listing =
            UpgradePackage::listMembers(UpgradePackage::packageFile(), UpgradePackage::layoutOf(
                                                                           UpgradePackage::packageFile()).archiveSize);
        QVERIFY2(listing.ok, qPrintable(listing.why));
        const qint64 total = listing.totalSize;
        QCOMPARE(total, qint64(3000 + 28 + 10));
        const qint64 folders = std::count_if(listing.members.cbegin(), listing.members.cend(),
                                             [](const UpgradePackage::Member &m) { return m.type == '5'; });
        QCOMPARE(folders, qint64(1));
        quint64 entries = 0;
        for (const UpgradePackage::Member &m : listing.members)
            entries += entryBytes(m.name);
        const qint64 free = total + folders + qint64(entries) + FileSystemStats::AppDirReserveBytes + spare;
        TestAccess::setFileSystemQuery([free](const QString &path, FileSystemStats &out) {
            if (path != Paths::appDir())
                return false;
            out.blockSize = 1;
            out.blocks = 1 << 30;
            out.blocksAvailable = quint64(free);
            return true;
        });
        QString why;
        bool noRoom = false;
        QCOMPARE(UpgradePackage::check(UpgradePackage::packageFile(), nullptr, &why, &noRoom), unpacked);
        QCOMPARE(noRoom, !unpacked);
        if (unpacked) {
            QVERIFY2(UpgradePackage::unpack(UpgradePackage::packageFile(), newFolder(), &why), qPrintable(why));
            QVERIFY(QFileInfo(UpgradePackage::packageFolder() + QStringLiteral("/app_v2.0")).isFile());
        } else {
            expectRefused(tree(env->appDir()), "free");
        }
    }

    // What a package unpacks to counts its root file system's tree too, read from the compressed archive's
    // headers: every file in whole blocks of the app dir's file system and the index blocks ext3 maps them with,
    // every folder a block, a short link nothing but its entry, and the entries in whole blocks. The
    // count equals what the staged tree holds, for bzip2's concatenated streams and long names as well; bytes that
    // are not bzip2 count only as themselves, and a tree that passes the room is refused as one of room before
    // anything is written.
    void rootFileSystemTree_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("blockSize");
        QTest::newRow("one-byte blocks") << "plain" << 1;
        QTest::newRow("4 KiB blocks") << "plain" << 4096;
        QTest::newRow("two concatenated bzip2 streams") << "concatenated" << 4096;
        QTest::newRow("not bzip2") << "random" << 4096;
        QTest::newRow("a name the recognition leaves alone") << "three pieces" << 4096;
    }
    void rootFileSystemTree()
    {
        QFETCH(QString, form);
        QFETCH(int, blockSize);
        const quint64 block = quint64(blockSize);
        prepareFolders();
        addComponents();
        maker->add(QStringLiteral("rootfs/etc/issue"), "board\n");
        maker->add(QStringLiteral("rootfs/usr/lib/libempty.so"), QByteArray());
        maker->add(QStringLiteral("rootfs/usr/share/") + QString(120, QLatin1Char('n')), QByteArray(513, 'x'));
        maker->add(QStringLiteral("rootfs/var/big"), QByteArray(3 << 20, '\0'));
        QVERIFY(QFile::link(QStringLiteral("issue"), maker->stage(QStringLiteral("rootfs/etc/motd"))));
        QByteArray rootfs = maker->bzip2Archive(QStringLiteral("rootfs"));
        QVERIFY(rootfs.startsWith("BZh"));
        // The staged tree as tar unpacks it into a folder that is there already: each folder, each file in whole
        // blocks, and every entry (the short link's included) in its folder.
        quint64 tree = 0;
        quint64 treeEntries = 0;
        QDirIterator it(maker->stage(QStringLiteral("rootfs")), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry(it.next());
            treeEntries += entryBytes(QFile::encodeName(entry.fileName()));
            if (!entry.isSymLink())
                tree += entry.isDir()
                            ? block
                            : inBlocks(quint64(entry.size()), block) + indexBytes(quint64(entry.size()), block);
        }
        tree += inBlocks(treeEntries, block);
        QString name = QStringLiteral("rootfs_opt_v1.0.3");
        if (form == QLatin1String("concatenated")) {
            // The tar split in two, each half compressed on its own: bzip2 -d gives back the whole tar.
            QTemporaryDir work;
            QVERIFY(work.isValid());
            const QString plain = work.filePath(QStringLiteral("rootfs.tar"));
            QProcess untar;
            untar.start(QStringLiteral("bzip2"), {QStringLiteral("-dc")});
            untar.write(rootfs);
            untar.closeWriteChannel();
            QVERIFY(untar.waitForFinished(60000));
            const QByteArray whole = untar.readAllStandardOutput();
            QVERIFY(whole.size() > 3 << 20);
            rootfs.clear();
            for (const QByteArray &half : {whole.left(whole.size() / 2), whole.mid(whole.size() / 2)}) {
                QProcess zip;
                zip.start(QStringLiteral("bzip2"), {QStringLiteral("-c")});
                zip.write(half);
                zip.closeWriteChannel();
                QVERIFY(zip.waitForFinished(60000));
                rootfs += zip.readAllStandardOutput();
            }
        } else if (form == QLatin1String("random")) {
            rootfs = randomBytes(5000, 3);
            tree = 0;
        } else if (form == QLatin1String("three pieces")) {
            name = QStringLiteral("rootfs_opt_v1.0_v2");
            tree = 0;
        }
        maker->add(QStringLiteral("re8_rore_vid/") + name, rootfs);
        QVERIFY(PackageBuilder::put(maker->sign(maker->archive())));

        const QByteArray package = TestEnv::readFile(UpgradePackage::packageFile());
        const qint64 archiveSize = UpgradePackage::layoutOf(UpgradePackage::packageFile()).archiveSize;
        const UpgradePackage::Listing listing = UpgradePackage::listMembers(UpgradePackage::packageFile(), archiveSize);
        QVERIFY2(listing.ok, qPrintable(listing.why));
        quint64 members = 0;
        quint64 memberEntries = 0;
        for (const UpgradePackage::Member &m : listing.members) {
            members += m.type == '5' ? block : inBlocks(quint64(m.size), block) + indexBytes(quint64(m.size), block);
            memberEntries += entryBytes(m.name);
        }
        members += inBlocks(memberEntries, block);
        const auto *data = reinterpret_cast<const uchar *>(package.constData());
        const quint64 room = UpgradePackage::unpackedRoom(data, listing, block, std::numeric_limits<quint64>::max());
        QCOMPARE(room, members + tree);

        // Exactly the room and the reserve free: checked; a block less: refused for room, nothing written.
        for (const bool blockShort : {false, true}) {
            const quint64 free = room + quint64(FileSystemStats::AppDirReserveBytes) - (blockShort ? block : 0);
            QCOMPARE(free % block, quint64(0));
            TestAccess::setFileSystemQuery([free, block](const QString &path, FileSystemStats &out) {
                if (path != Paths::appDir())
                    return false;
                out.blockSize = block;
                out.blocks = 1 << 30;
                out.blocksAvailable = free / block;
                return true;
            });
            QString why;
            bool noRoom = false;
            const bool checked = UpgradePackage::check(UpgradePackage::packageFile(), nullptr, &why, &noRoom);
            QVERIFY2(checked == !blockShort, qPrintable(why));
            QCOMPARE(noRoom, blockShort);
        }
        QCOMPARE(QDir(newFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // A root file system whose regions of a sparse file (GNU tar's own archives) take more than the room, though
    // what the archive holds of them fits, and one whose headers cannot be weighed (an extended header longer than
    // the count reads, hiding a large file behind a member of size 0), are refused as ones of room, nothing written.
    void rootFileSystemRefused_data()
    {
        QTest::addColumn<QString>("form");
        const QString sparse = QStringLiteral("--sparse --hole-detection=raw ");
        QTest::newRow("sparse file (gnu)") << sparse + "--format=gnu";
        QTest::newRow("sparse file (posix 1.0)") << sparse + "--format=posix --sparse-version=1.0";
        QTest::newRow("extended header past the count's reach") << "pax";
    }
    void rootFileSystemRefused()
    {
        QFETCH(QString, form);
        prepareFolders();
        addComponents();
        QByteArray rootfs;
        if (form == QLatin1String("pax")) {
            rootfs = bzip2(paxHeaderPastOneMiB("usr/lib/hidden", 16 << 20));
        } else {
            // 80 MiB, of which every 16 KiB a region of two pages: 40 MiB unpacked, 5 MiB archived.
            QVERIFY(maker->addSparse(QStringLiteral("rootfs/var/sparse"), 80 << 20, 16 << 10));
            rootfs = maker->bzip2Archive(QStringLiteral("rootfs"), form.split(QLatin1Char(' ')));
        }
        QVERIFY(rootfs.startsWith("BZh"));
        maker->add(QStringLiteral("re8_rore_vid/rootfs_opt_v1.0.3"), rootfs);
        QVERIFY(PackageBuilder::put(maker->sign(maker->archive())));
        // The reserve and 8 MiB free.
        TestAccess::setFileSystemQuery([](const QString &path, FileSystemStats &out) {
            if (path != Paths::appDir())
                return false;
            out.blockSize = 4096;
            out.blocks = 1 << 30;
            out.blocksAvailable = (FileSystemStats::AppDirReserveBytes + (8 << 20)) / 4096;
            return true;
        });
        QString why;
        bool noRoom = false;
        QVERIFY(!UpgradePackage::check(UpgradePackage::packageFile(), nullptr, &why, &noRoom));
        QVERIFY2(noRoom, qPrintable(why));
        QCOMPARE(QDir(newFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // A tree far larger than the room is not decompressed to its end: the count stops at the first header that
    // passes the room, and what follows it is never reached.
    void treeCountStopsAtTheRoom()
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        {
            QFile zeros(work.filePath(QStringLiteral("zeros")));
            QVERIFY(zeros.open(QIODevice::WriteOnly));
            QVERIFY(zeros.resize(qint64(64) << 20)); // 64 MiB of zeros, a few hundred bytes once compressed
            QFile small(work.filePath(QStringLiteral("small")));
            QVERIFY(small.open(QIODevice::WriteOnly) && small.write("s") == 1);
        }
        const QString archive = work.filePath(QStringLiteral("t.tar.bz2"));
        QProcess tar;
        tar.start(QStringLiteral("tar"), {QStringLiteral("-cjf"), archive, QStringLiteral("-C"), work.path(),
                                          QStringLiteral("zeros"), QStringLiteral("small")});
        QVERIFY(tar.waitForFinished(120000));
        QCOMPARE(tar.exitCode(), 0);
        QVERIFY(QFileInfo(archive).size() < 4096);
        UnpackRoom::Tree whole;
        QVERIFY(UnpackRoom::ofCompressedFile(archive, 4096, std::numeric_limits<quint64>::max(), &whole));
        QVERIFY(whole.bzip2 && !whole.passedLimit);
        // Each file in whole blocks with the index blocks that map them, and their two entries in one block.
        const quint64 zeros = (quint64(64) << 20) + indexBytes(quint64(64) << 20, 4096);
        QCOMPARE(whole.bytes, zeros + 4096 + 4096);
        UnpackRoom::Tree stopped;
        QVERIFY(UnpackRoom::ofCompressedFile(archive, 4096, 1 << 20, &stopped));
        QVERIFY(stopped.passedLimit);
        QCOMPARE(stopped.bytes, zeros + 4096);
    }

    // The count from the headers is never below what GNU tar itself takes unpacking the same archive onto a real
    // file system (a tmpfs of 4 KiB pages that counts its inodes), in blocks and in inodes, and above it by no more
    // than what the board's file system takes and tmpfs does not (a block per folder, the folders' entries, the index
    // blocks that map a file's blocks on ext3). GNU tar's own sparse archives of a file whose regions each touch two
    // pages count their regions' pages, not what the archive holds of them. Headers count as GNU tar reads them:
    // Solaris's extended header as a POSIX one, and what waits before a volume label goes to the label, not to the
    // member after it. An archive whose headers cannot be weighed (an extended header longer than the count reads,
    // whose records behind give the member its name and size; a kind of header the count does not weigh, which tar
    // unpacks as a file; a file named as a folder that carries content, which tar reads as headers) is refused,
    // whatever tar makes of it. Against ext3 (ext3Block, the board's root partition, without extents): the tree tar
    // unpacked, made into an ext3 image by mke2fs, with the indirect, double and triple indirect blocks its files
    // take, GNU tar's own sparse archives of data 4 MiB and 4 GiB apart among them.
    void countIsNeverBelowARealUnpack_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("slackBlocks");
        QTest::addColumn<bool>("weighed");
        QTest::addColumn<int>("ext3Block"); // 0: a tmpfs
        QTest::newRow("links, a folder and a FIFO whose headers carry a size") << "sized" << 2 << true << 0;
        QTest::newRow("long symbolic links (GNU tar)") << "links gnu" << 10 << true << 0;
        QTest::newRow("long symbolic links (pax)") << "links pax" << 10 << true << 0;
        QTest::newRow("folders only implied by names") << "implied" << 610 << true << 0;
        QTest::newRow("a size from an extended header") << "pax size" << 2 << true << 0;
        QTest::newRow("a size from a Solaris extended header ('X')") << "solaris size" << 2 << true << 0;
        QTest::newRow("an extended header before a volume label") << "label size" << 2 << true << 0;
        QTest::newRow("a long name before a volume label") << "label name" << 5 << true << 0;
        const QString sparse = QStringLiteral("sparse --sparse --hole-detection=raw ");
        const QString posix = sparse + QStringLiteral("--format=posix --sparse-version=");
        // The file's 2048 pages take an indirect block, a double indirect one and one below it on ext3.
        QTest::newRow("a sparse file (GNU tar, gnu format)") << sparse + "--format=gnu" << 5 << true << 0;
        QTest::newRow("a sparse file (GNU tar, posix 1.0)") << posix + "1.0" << 5 << true << 0;
        QTest::newRow("a sparse file (GNU tar, posix 0.1)") << posix + "0.1" << 5 << true << 0;
        QTest::newRow("a sparse file (GNU tar, posix 0.0)") << posix + "0.0" << 5 << true << 0;
        QTest::newRow("an extended header past the count's reach") << "pax past reach" << 0 << false << 0;
        QTest::newRow("a block that does not check, after an extended header") << "bad block" << 0 << false << 0;
        QTest::newRow("a kind of header the count does not weigh") << "unknown kind" << 0 << false << 0;
        QTest::newRow("a file named as a folder, carrying content") << "slash file" << 0 << false << 0;
        for (const int block : {1024, 4096}) {
            QTest::addRow("ext3 of %d-byte blocks: a file of 20 MiB", block) << "dense" << 4 << true << block;
            QTest::addRow("ext3 of %d-byte blocks: GNU tar's sparse file, data 4 MiB apart", block)
                << "apart 4" << 4 << true << block;
            QTest::addRow("ext3 of %d-byte blocks: GNU tar's sparse file, data 4 GiB apart", block)
                << "apart 4096" << 4 << true << block;
        }
    }
    void countIsNeverBelowARealUnpack()
    {
        QFETCH(QString, form);
        QFETCH(int, slackBlocks);
        QFETCH(bool, weighed);
        QFETCH(int, ext3Block);
        const quint64 block = ext3Block ? quint64(ext3Block) : 4096;
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString archive = work.filePath(QStringLiteral("rootfs-emmc.tar.bz2"));
        QByteArray tar;
        if (form == QLatin1String("sized")) {
            // Each non-regular member says 1 MiB; GNU tar reads no content after it, so the files behind come next.
            tar += ustarMember("a", "hello");
            const struct { const char *name; char type; const char *link; } odd[] = {
                {"h", '1', "a"}, {"d/", '5', ""}, {"p", '6', ""}, {"s", '2', "a"}};
            int n = 0;
            for (const auto &o : odd) {
                tar += ustarHeader(o.name, o.type, 1 << 20, o.link);
                for (int i = 0; i < 10; ++i)
                    tar += ustarMember("f" + QByteArray::number(n++), QByteArray(100, 'f'));
            }
            tar += QByteArray(1024, '\0');
            QVERIFY(putFile(archive, bzip2(tar)));
        } else if (form.startsWith(QLatin1String("links"))) {
            // The figures of the flaw: GNU tar's own archive of links whose targets take a block each.
            const QString stage = work.filePath(QStringLiteral("stage"));
            QVERIFY(QDir().mkpath(stage));
            const QString target = QString(200, QLatin1Char('t'));
            for (int i = 0; i < 2000; ++i)
                QVERIFY(QFile::link(target, stage + QStringLiteral("/l%1").arg(i, 4, 10, QLatin1Char('0'))));
            QProcess p;
            QStringList args{QStringLiteral("-cjf"), archive, QStringLiteral("-C"), stage, QStringLiteral(".")};
            if (form.endsWith(QLatin1String("pax")))
                args.prepend(QStringLiteral("--format=pax"));
            p.start(QStringLiteral("tar"), args);
            QVERIFY(p.waitForFinished(120000) && p.exitCode() == 0);
        } else if (form.startsWith(QLatin1String("sparse"))) {
            // 8 MiB of which every 16 KiB a region that touches two pages: 4 MiB unpacked, 512 KiB archived.
            PackageBuilder stage;
            QVERIFY(stage.addSparse(QStringLiteral("tree/var/sparse"), 8 << 20, 16 << 10));
            QVERIFY(putFile(archive, stage.bzip2Archive(QStringLiteral("tree"), form.split(' ').mid(1))));
        } else if (form.startsWith(QLatin1String("apart"))) {
            // Three regions of two pages the given MiB apart, none of their bytes zeros (mke2fs would leave such a
            // block out, where tar writes it): GNU tar's own sparse archive, as it makes it by default.
            const qint64 step = form.mid(6).toLongLong() << 20;
            PackageBuilder stage;
            const QString path = stage.stage(QStringLiteral("tree/var/sparse"));
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile sparseFile(path);
            QVERIFY(sparseFile.open(QIODevice::WriteOnly));
            for (int i = 0; i < 3; ++i)
                QVERIFY(sparseFile.seek(i * step) && sparseFile.write(QByteArray(8192, 's')) == 8192);
            sparseFile.close();
            QVERIFY(putFile(archive, stage.bzip2Archive(QStringLiteral("tree"), {QStringLiteral("--sparse")})));
        } else if (form == QLatin1String("dense")) {
            PackageBuilder stage;
            stage.add(QStringLiteral("tree/var/dense"), QByteArray(20 << 20, 'd'));
            QVERIFY(putFile(archive, stage.bzip2Archive(QStringLiteral("tree"))));
        } else if (form == QLatin1String("bad block")) {
            // tar passes the block over and drops the extended header that waited: the member says size 0, and
            // the file its size would have covered is unpacked.
            QByteArray bad = ustarHeader("junk", '0', 0);
            bad[0] = 'J';
            tar += ustarMember("PaxHeaders/p", paxRecord("size", "20480"), 'x') + bad + ustarHeader("p", '0', 0);
            tar += ustarMember("hidden", QByteArray(20000, 'h')) + QByteArray(1024, '\0');
            QVERIFY(putFile(archive, bzip2(tar)));
        } else if (form == QLatin1String("pax past reach")) {
            QVERIFY(putFile(archive, bzip2(paxHeaderPastOneMiB("hidden/data", 20 << 20))));
        } else if (form == QLatin1String("implied")) {
            for (int i = 0; i < 300; ++i)
                tar += ustarMember(QStringLiteral("d%1/e/f").arg(i, 3, 10, QLatin1Char('0')).toLatin1(), "0123456789");
            tar += QByteArray(1024, '\0');
            QVERIFY(putFile(archive, bzip2(tar)));
        } else if (form == QLatin1String("label size")) {
            // The extended header gives the label its size (none): tar unpacks the member that the label's own
            // size would have passed over.
            const QByteArray big = ustarMember("big", QByteArray(20000, 'b'));
            tar += ustarMember("PaxHeaders/label", paxRecord("size", "0"), 'x') + ustarHeader("label", 'V', big.size());
            tar += big + QByteArray(1024, '\0');
            QVERIFY(putFile(archive, bzip2(tar)));
        } else if (form == QLatin1String("label name")) {
            // The long name is the label's: the member after it makes its own folders.
            tar += ustarMember("././@LongLink", "label", 'L') + ustarHeader("label", 'V', 0);
            tar += ustarMember("d1/d2/d3/f", QByteArray(100, 'f')) + QByteArray(1024, '\0');
            QVERIFY(putFile(archive, bzip2(tar)));
        } else if (form == QLatin1String("unknown kind")) {
            tar += ustarMember("z", QByteArray(20000, 'z'), 'Z') + QByteArray(1024, '\0');
            QVERIFY(putFile(archive, bzip2(tar)));
        } else if (form == QLatin1String("slash file")) {
            // tar makes the folder and unpacks the member inside its content; its listing passes over it.
            const QByteArray inner = ustarMember("inner", QByteArray(20000, 'i'));
            tar += ustarHeader("dir/", '0', inner.size()) + inner + QByteArray(1024, '\0');
            QVERIFY(putFile(archive, bzip2(tar)));
        } else {
            // The ustar header says 0; the extended header before it says 20000, and tar unpacks 20000 (zeros after
            // Solaris's header, which a count that took the header for a member would read as the archive's end).
            const QByteArray record = "14 size=20000\n";
            const bool solaris = form == QLatin1String("solaris size");
            tar += ustarHeader("PaxHeaders/big", solaris ? 'X' : 'x', record.size()) + record
                   + QByteArray(512 - record.size(), '\0');
            tar += ustarHeader("big", '0', 0) + QByteArray(20000, solaris ? '\0' : 'b')
                   + QByteArray(512 - 20000 % 512, '\0');
            tar += QByteArray(1024, '\0');
            QVERIFY(putFile(archive, bzip2(tar)));
        }
        UnpackRoom::Tree counted;
        QVERIFY(UnpackRoom::ofCompressedFile(archive, block, std::numeric_limits<quint64>::max(), &counted));
        QCOMPARE(counted.unreadable.isEmpty(), weighed);
        QCOMPARE(counted.passedLimit, !weighed);
        quint64 bytes = 0;
        quint64 inodes = 0;
        QString why;
        if (ext3Block ? !unpackedOnExt3(archive, block, counted.bytes + counted.bytes / 4 + (quint64(32) << 20), &bytes,
                                        &inodes, &why)
                      : !unpackedOnTmpfs(archive, &bytes, &inodes, &why))
            QSKIP(qPrintable(why));
        qDebug() << form << "counted" << counted.bytes << "bytes," << counted.inodes << "inodes; tar took" << bytes
                 << "bytes," << inodes << "inodes" << (ext3Block ? "on ext3" : "on a tmpfs");
        QVERIFY(bytes > 0);
        QVERIFY2(counted.bytes >= bytes, qPrintable(QStringLiteral("%1 < %2").arg(counted.bytes).arg(bytes)));
        if (!weighed) {
            QCOMPARE(counted.bytes, std::numeric_limits<quint64>::max());
            return;
        }
        QVERIFY2(counted.inodes >= inodes, qPrintable(QStringLiteral("%1 < %2").arg(counted.inodes).arg(inodes)));
        QVERIFY2(counted.bytes <= bytes + quint64(slackBlocks) * block,
                 qPrintable(QStringLiteral("%1 > %2 + %3 blocks").arg(counted.bytes).arg(bytes).arg(slackBlocks)));
        QCOMPARE(counted.inodes, inodes);
    }

    // The unpack writes only into a folder of the app dir: any other target starts no tar.
    void unpackStaysInTheAppDir()
    {
        prepareFolders();
        addComponents();
        const QByteArray archive = maker->archive();
        QVERIFY(PackageBuilder::put(archive));
        QTemporaryDir elsewhere;
        const std::shared_ptr<StartedProcess> tar = TarUnpacker::start(UpgradePackage::packageFile(), archive.size(),
                                                                      elsewhere.path());
        QVERIFY(!tar->wasStarted());
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // Random changes and cuts of a signed package, and random trailers: every one is refused, nothing is
    // unpacked and nothing crashes. VETPCR_FUZZ_ROUNDS runs more rounds (the sanitizer job does).
    void fuzz()
    {
        const int rounds = Fuzz::rounds(200);
        const quint32 seed = Fuzz::seed();
        QRandomGenerator rng(seed);
        prepareFolders();
        addComponents();
        const QByteArray archive = maker->archive();
        const QByteArray good = maker->sign(archive);
        QVERIFY(PackageBuilder::put(good));
        const QStringList before = tree(env->appDir());
        // A tar that would run counts as a failure of the check: the starter records it instead.
        int tarStarts = 0;
        TestAccess::setTarStarter([&tarStarts](const QString &, qint64, const QString &) {
            ++tarStarts;
            return ScriptedProcess::refused();
        });
        const QtMessageHandler previous = qInstallMessageHandler(dropMessages);
        for (int round = 0; round < rounds; ++round) {
            QByteArray package = good;
            switch (rng.bounded(3)) {
            case 0: { // a few bytes changed anywhere
                const int changes = rng.bounded(1, 5);
                for (int i = 0; i < changes; ++i) {
                    const qsizetype at = rng.bounded(package.size());
                    package[at] = char(package.at(at) ^ char(rng.bounded(1, 256)));
                }
                break;
            }
            case 1: // cut anywhere
                package.truncate(rng.bounded(package.size()));
                break;
            default: { // a random trailer: random length, marker kept, behind random bytes of the package
                QByteArray t(4, '\0');
                const quint32 length = rng.bounded(4) == 0 ? rng.generate() : quint32(rng.bounded(200));
                qToBigEndian(length, t.data());
                package = package.left(rng.bounded(package.size())) + t
                          + QByteArray(UpgradePackage::TrailerMarker, UpgradePackage::MarkerSize);
                break;
            }
            }
            if (package == good)
                continue;
            QVERIFY(PackageBuilder::put(package));
            QString why;
            const auto tar = UpgradePackage::startUnpack(UpgradePackage::packageFile(), newFolder(), &why);
            if (tar->wasStarted() || tarStarts != 0) {
                qInstallMessageHandler(previous);
                QFAIL(qPrintable(QStringLiteral("round %1 (seed %2) passed a damaged package").arg(round).arg(seed)));
            }
        }
        qInstallMessageHandler(previous);
        QVERIFY(PackageBuilder::put(good));
        QCOMPARE(tree(env->appDir()), before);
    }

    // The member reader on damaged archives (as a maker's faulty tool could sign them): it never reads past the
    // archive, and whatever it lets through is a file or a folder that stays inside the unpack folder.
    void fuzzMemberReader()
    {
        const int rounds = Fuzz::rounds(300);
        const quint32 seed = Fuzz::seed();
        QRandomGenerator rng(seed);
        addComponents();
        maker->add(QStringLiteral("re8_rore_vid/") + QString(120, QLatin1Char('n')), "long name");
        const QByteArray plain = maker->archive();
        const QByteArray pax = maker->tar({QStringLiteral("--format=posix"), QStringLiteral("re8_rore_vid")});
        QVERIFY(UpgradePackage::listMembers(reinterpret_cast<const uchar *>(plain.constData()), plain.size()).ok);
        QVERIFY(UpgradePackage::listMembers(reinterpret_cast<const uchar *>(pax.constData()), pax.size()).ok);
        for (int round = 0; round < rounds; ++round) {
            QByteArray archive = rng.bounded(2) ? plain : pax;
            const int changes = rng.bounded(1, 8);
            for (int i = 0; i < changes; ++i) {
                // Mostly in the first headers, where the fields are.
                const qsizetype at = rng.bounded(2) ? rng.bounded(qMin<qsizetype>(archive.size(), 2048))
                                                    : rng.bounded(archive.size());
                archive[at] = char(rng.bounded(4) ? rng.bounded(256) : '0' + rng.bounded(8));
            }
            // A copy of exactly the archive's length, so that a read past its end is caught by the sanitizer.
            std::unique_ptr<uchar[]> exact(new uchar[size_t(archive.size())]);
            std::memcpy(exact.get(), archive.constData(), size_t(archive.size()));
            const UpgradePackage::Listing listing = UpgradePackage::listMembers(exact.get(), archive.size());
            if (!listing.ok)
                continue;
            for (const UpgradePackage::Member &m : listing.members) {
                const bool safe = !m.name.isEmpty() && !m.name.startsWith('/') && !m.name.split('/').contains("..")
                                  && (m.type == '0' || m.type == '5') && m.size >= 0;
                QVERIFY2(safe, qPrintable(QStringLiteral("round %1 (seed %2) let %3 through")
                                              .arg(round).arg(seed).arg(QString::fromUtf8(m.name))));
            }
        }
    }
};

VETPCR_TEST_MAIN(TestUpgradePackage)
#include "tst_upgradepackage.moc"
