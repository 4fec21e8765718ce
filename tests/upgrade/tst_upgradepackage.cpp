#include "PackageBuilder.h"
#include "TestAccess.h"
#include "TestEnv.h"

#include "platform/FileSystemStats.h"
#include "platform/Paths.h"
#include "platform/TarUnpacker.h"
#include "upgrade/UpgradePackage.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QtTest>

#include <cstring>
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
        QTest::addColumn<qint64>("spare");  // free bytes beyond the members' total
        QTest::addColumn<bool>("unpacked");
        QTest::newRow("one byte short") << qint64(-1) << false;
        QTest::newRow("exactly enough") << qint64(0) << true;
    }
    // The members together must fit the free space of the app dir's file system.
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
        TestAccess::setFileSystemQuery([total, spare](const QString &path, FileSystemStats &out) {
            if (path != Paths::appDir())
                return false;
            out.blockSize = 1;
            out.blocks = 1 << 30;
            out.blocksAvailable = quint64(total + spare);
            return true;
        });
        if (unpacked) {
            QString why;
            QVERIFY2(UpgradePackage::unpack(UpgradePackage::packageFile(), newFolder(), &why), qPrintable(why));
            QVERIFY(QFileInfo(UpgradePackage::packageFolder() + QStringLiteral("/app_v2.0")).isFile());
        } else {
            expectRefused(tree(env->appDir()), "free");
        }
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
