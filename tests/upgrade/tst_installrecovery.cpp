#include "DescriptorLimit.h"
#include "FileSizeLimit.h"
// The start after an installation that a power cut interrupted: whatever step the cut hit, the next start finds
// every committed row, the installed system wholly old or wholly new component by component (a record that names
// a version only when all of that version's files are in place), and no install journal once it has started.

#include "InstallCutRig.h"
#include "TestAccess.h"
#include "PackageBuilder.h"
#include "TestEnv.h"
#include "TmpfsChild.h"

#include "tests/datastore/DataSafetyRig.h"

#include "core/InstallJournal.h"
#include "core/SystemConfig.h"
#include "shell/Startup.h"
#include "upgrade/InstallRecovery.h"
#include "upgrade/LooseFileUpgrade.h"
#include "upgrade/PackageCheck.h"
#include "upgrade/PackageInstaller.h"

#include <QDirIterator>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString DbKey = QStringLiteral("Cut-key-1");

void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + src.mid(from.size());
        QDir().mkpath(QFileInfo(dst).absolutePath());
        QFile::copy(src, dst);
        QFile::setPermissions(dst, QFile::permissions(src));
    }
}

void replaceTree(const QString &dir, const QString &with)
{
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    copyTree(with, dir);
}

QByteArray content(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A component of the package: its record key and its files, each as installed and with its old and new content.
struct Component
{
    QString key;
    QStringList files; // system paths (partition files) or app dir paths ("app:" prefix)
    QByteArray before;
    QByteArray after;
};

QString resolve(const QString &file)
{
    return file.startsWith(QLatin1String("app:")) ? Paths::app(file.mid(4)) : Paths::sys(file);
}

const QList<Component> &components()
{
    static const QList<Component> list{
        {QStringLiteral("LINUX_VERSION"),
         {QStringLiteral("/mnt/mmcblk1p1/zImage"), QStringLiteral("/mnt/mmcblk1p1/zImagebak"),
          QStringLiteral("/mnt/mmcblk1p1/") + QLatin1String(PackageCheck::DtbFile)},
         "old kernel and tree",
         "new kernel and tree"},
        {QStringLiteral("APPFS_VERSION"), {QStringLiteral("/mnt/mmcblk1p2/app/Ambrel")}, "old program", "new program"},
        {QStringLiteral("TIMINGFS_VERSION"), {QStringLiteral("app:timeSeqFile/time1.bin")}, "old timing", "new timing"},
    };
    return list;
}

QtMessageHandler g_previous = nullptr;
QStringList g_lines;
void quiet(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtWarningMsg && g_previous)
        g_previous(type, context, message);
}

} // namespace

class TestInstallRecovery : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    InstallCutRig::PartitionRunner partitions;
    PackageBuilder maker;
    QStringList committed;

    // The instrument before the upgrade: rows committed with their backups and one committed after the last
    // backup (a restore from the backups would lose it), the old system on the partitions and its record, and a
    // signed package of a new kernel with its device tree, application and timing file (and, when asked, a new root
    // file system, which the installation unpacks between the kernel and the application).
    void seed(bool rootFileSystem = false)
    {
        env->writeFile(QStringLiteral("config/SystemConfig.ini"), "[ISNConfig]\nISN=VET0001\n");
        DataSafetyRig::forgetTheStore();
        SystemConfig::GetInstance()->setDbKey(DbKey);
        {
            auto dbm = DataSafetyRig::startStore();
            QVERIFY(dbm->isOpen());
            for (int i = 0; i < 3; ++i) {
                QVERIFY(DataSafetyRig::addRow(QStringLiteral("backed%1").arg(i), i));
                env->clock().advance(1000);
                dbm->commitExecToDb();
            }
            QVERIFY(DataSafetyRig::addRow(QStringLiteral("after-backup"), 9));
        }
        DataSafetyRig::forgetTheStore();
        committed = {QStringLiteral("after-backup"), QStringLiteral("backed0"), QStringLiteral("backed1"),
                     QStringLiteral("backed2")};

        env->writeFile(QStringLiteral("update/old/info_kv93.ini"),
                       QByteArray("[VERSION]\nLINUX_VERSION=1.0.0\nAPPFS_VERSION=1.0.0\nTIMINGFS_VERSION=1.0.0\n")
                           + (rootFileSystem ? "ROOTFS_VERSION=1.0.0\n" : ""));
        for (const Component &c : components()) {
            for (const QString &file : c.files) {
                QDir().mkpath(QFileInfo(resolve(file)).absolutePath());
                QFile f(resolve(file));
                QVERIFY(f.open(QIODevice::WriteOnly) && f.write(c.before) == c.before.size());
            }
        }

        QVERIFY(maker.installKey());
        QMap<QString, QString> record;
        const auto add = [&](const QString &file, const QByteArray &bytes, const char *digestKey) {
            maker.add(QStringLiteral("re8_rore_vid/") + file, bytes);
            record[QLatin1String(digestKey)] = PackageBuilder::sha1(bytes);
        };
        add(QStringLiteral("system_v1.0.2"), "new kernel and tree", "CHECKSUM/LINUX_SHA1SUM");
        add(QStringLiteral("board.dtb"), "new kernel and tree", "CHECKSUM/DTB_SHA1SUM");
        add(QStringLiteral("app_v1.0.2"), "new program", "CHECKSUM/APPFS_SHA1SUM");
        add(QStringLiteral("time1.bin"), "new timing", "CHECKSUM/TIMINGFS_SHA1SUM");
        if (rootFileSystem) {
            maker.add(QStringLiteral("rootfs/etc/issue"), "root file system");
            add(QStringLiteral("rootfs_opt_v1.0.2"), maker.bzip2Archive(QStringLiteral("rootfs")), "CHECKSUM/ROOTFS_SHA1SUM");
            record[QStringLiteral("VERSION/ROOTFS_VERSION")] = QStringLiteral("1.0.2");
        }
        for (const char *key : {"LINUX_VERSION", "APPFS_VERSION", "TIMINGFS_VERSION"})
            record[QStringLiteral("VERSION/") + QLatin1String(key)] = QStringLiteral("1.0.2");
        {
            QSettings ini(maker.stage(QStringLiteral("re8_rore_vid/info_kv93.ini")), QSettings::IniFormat);
            for (auto it = record.cbegin(); it != record.cend(); ++it)
                ini.setValue(it.key(), it.value());
        }
        QVERIFY(PackageBuilder::put(maker.sign(maker.archive())));
    }

    // Runs the installation in a child killed at the step (0: never), the root file system's unpack filling its
    // medium when asked; the child's lines.
    QList<QByteArray> installLines(int step, bool fill = false)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        QStringList args{env->appDir(), env->sysRoot(), QString::number(step)};
        if (fill)
            args << QStringLiteral("fill");
        child.start(QStringLiteral(INSTALL_CRASHTOOL), args);
        [&] { QVERIFY(child.waitForFinished(60000)); }();
        return child.readAllStandardOutput().split('\n');
    }

    // Runs the installation in a child killed at the step; false when it ended before reaching it.
    bool installCutAt(int step, QString *what, bool *finished, bool fill = false)
    {
        const QByteArray mark = "S " + QByteArray::number(step) + ' ';
        const QList<QByteArray> lines = installLines(step, fill);
        *finished = lines.contains("D") && !lines.contains("N");
        for (const QByteArray &line : lines) {
            if (line.startsWith(mark)) {
                *what = QString::fromUtf8(line.mid(mark.size()));
                return true;
            }
        }
        return false;
    }

    // The start-up's own steps up to the open database; checks what it finds. A start that puts the set-aside
    // database back also backs it up, its row written after the last backup included. With a sample id, the start
    // then stores a result under it, as the instrument goes on to do, and the next start must find it.
    void startAndCheck(const QString &state, bool mustBeNew, const QString &result = QString())
    {
        const bool aside = !QFileInfo::exists(env->app(QStringLiteral("AppDatabase.db")));
        const QStringList before = committed;
        DataSafetyRig::forgetTheStore();
        {
            Startup startup;
            startup.settleInterruptedInstall();
            QVERIFY2(startup.openDatabase(), qPrintable(state));
            QCOMPARE(DataSafetyRig::sampleIds(), committed);
            if (!result.isEmpty()) {
                QVERIFY2(DataSafetyRig::addRow(result, int(committed.size())), qPrintable(state + QStringLiteral(": result not stored")));
                committed.append(result);
                committed.sort();
            }
        }
        if (aside)
            QVERIFY2(DataSafetyRig::numberOneSampleIds(DbKey) == before,
                     qPrintable(state + QStringLiteral(": the database put back has no backup")));
        DataSafetyRig::forgetTheStore();
        QVERIFY2(!InstallJournal::exists(), qPrintable(state + QStringLiteral(": journal left")));
        QVERIFY2(!QFileInfo::exists(env->app(QStringLiteral("AppDatabase_backup.db"))),
                 qPrintable(state + QStringLiteral(": database left aside")));
        // No root file system waits for the updater: nothing the installation unpacked outlives the start.
        QVERIFY2(!QFileInfo::exists(env->app(QStringLiteral("update/new"))), qPrintable(state + QStringLiteral(": update/new left")));

        const QSettings record(PackageCheck::installedRecord(), QSettings::IniFormat);
        QCOMPARE(record.status(), QSettings::NoError);
        for (const Component &c : components()) {
            const QString version = record.value(QStringLiteral("VERSION/") + c.key).toString();
            QVERIFY2(version == QLatin1String("1.0.0") || version == QLatin1String("1.0.2"),
                     qPrintable(state + QLatin1Char(' ') + c.key + QLatin1Char('=') + version));
            if (mustBeNew)
                QCOMPARE(version, QStringLiteral("1.0.2"));
            const QByteArray expected = version == QLatin1String("1.0.2") ? c.after : c.before;
            for (const QString &file : c.files)
                QVERIFY2(content(resolve(file)) == expected,
                         qPrintable(QStringLiteral("%1: %2 is %3 under %4=%5")
                                        .arg(state, file, QString::fromUtf8(content(resolve(file))), c.key, version)));
            for (const QString &file : c.files)
                QVERIFY2(!QFileInfo::exists(resolve(file) + QStringLiteral(".new")), qPrintable(state + file));
        }
        QVERIFY2(!QFileInfo::exists(Paths::sys(QStringLiteral("/mnt/mmcblk1p2/app/.Ambrel.new"))), qPrintable(state));
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        QDir().mkpath(env->app(QStringLiteral("debugLog")));
        CommandRunner::setInstance(&partitions);
        g_previous = qInstallMessageHandler(quiet);
    }
    void cleanup()
    {
        qInstallMessageHandler(g_previous);
        TestAccess::setFileOpsHook({});
        CommandRunner::setInstance(&env->commands());
        DataSafetyRig::forgetTheStore();
        env.reset();
    }

    // A power cut at every step of the installation, from setting the database aside to the reboot, each followed
    // by a start; the run that no cut reaches leaves the whole new system.
    void powerCutAtEveryStep()
    {
        seed();
        QTemporaryDir appBefore;
        QTemporaryDir sysBefore;
        copyTree(env->appDir(), appBefore.path());
        copyTree(env->sysRoot(), sysBefore.path());
        int cuts = 0;
        for (int step = 1;; ++step) {
            QVERIFY2(step < 1000, "the installation never finished");
            replaceTree(env->appDir(), appBefore.path());
            replaceTree(env->sysRoot(), sysBefore.path());
            QString what;
            bool finished = false;
            const bool cut = installCutAt(step, &what, &finished);
            if (!cut) {
                QVERIFY(finished);
                startAndCheck(QStringLiteral("no cut"), true);
                break;
            }
            QVERIFY2(!finished, qPrintable(what));
            ++cuts;
            startAndCheck(QStringLiteral("cut at step %1 (%2)").arg(step).arg(what), false);
        }
        qInfo("%d power cuts", cuts);
        QVERIFY(cuts > 20);
    }

    // A root file system's unpack that fills the medium and fails, cut at every step from the failed unpack to the
    // end of its clean-up, and the run that no cut reaches, each followed by two starts that store a result. The
    // first start already has the room back, since it removes the failed tree before it writes anything: it settles
    // the journal and writes the record (the kernel installed before the unpack recorded; the root file system, the
    // application and the timing file not). No start keeps a journal or the tree, and every result is stored.
    void failedUnpackFillsTheMedium()
    {
        if (TmpfsChild::folder().isEmpty()) {
            // Runs again in a child of its own whose temporary folders (its app dir and sys root among them) lie on
            // a tmpfs with room for the package's check to pass, the app dir's reserve included, and little more.
            const TmpfsChild::Result child = TmpfsChild::run(QStringLiteral("failedUnpackFillsTheMedium"), QStringLiteral("80m"),
                                                             "TestInstallRecovery::failedUnpackFillsTheMedium()", true);
            if (!child.mounted)
                QSKIP(qPrintable(QStringLiteral("no tmpfs in a user and mount namespace here (unshare -rm): ")
                                 + QString::fromLocal8Bit(child.output.left(200))));
            QVERIFY2(child.passed, child.output.right(4000).constData());
            return;
        }
        seed(true);
        QTemporaryDir appBefore;
        QTemporaryDir sysBefore;
        copyTree(env->appDir(), appBefore.path());
        copyTree(env->sysRoot(), sysBefore.path());
        const QStringList rows = committed;
        int unpackStep = 0;
        for (const QByteArray &line : installLines(0, true))
            if (line.startsWith("S ") && line.contains(" run tar -xjvf "))
                unpackStep = line.split(' ').value(1).toInt();
        QVERIFY(unpackStep > 0);
        int fullWithJournal = 0;
        int step = unpackStep + 1;
        for (;; ++step) {
            QVERIFY2(step < unpackStep + 1000, "the installation never finished");
            replaceTree(env->appDir(), appBefore.path());
            replaceTree(env->sysRoot(), sysBefore.path());
            committed = rows;
            QString what;
            bool finished = false;
            const bool cut = installCutAt(step, &what, &finished, true);
            const QString state = cut ? QStringLiteral("cut at step %1 (%2)").arg(step).arg(what) : QStringLiteral("no cut");
            if (QStorageInfo(env->appDir()).bytesAvailable() < (64 << 10) && InstallJournal::exists())
                ++fullWithJournal;
            for (int start = 1; start <= 2; ++start) {
                const QString which = state + QStringLiteral(", start %1").arg(start);
                startAndCheck(which, false, QStringLiteral("result %1-%2").arg(step).arg(start));
                if (QTest::currentTestFailed())
                    return;
                QVERIFY2(QStorageInfo(env->appDir()).bytesAvailable() > (32 << 20), qPrintable(which + QStringLiteral(": no room")));
                const QSettings record(PackageCheck::installedRecord(), QSettings::IniFormat);
                for (const char *key : {"LINUX_VERSION", "ROOTFS_VERSION", "APPFS_VERSION", "TIMINGFS_VERSION"})
                    QVERIFY2(record.value(QStringLiteral("VERSION/") + QLatin1String(key)).toString()
                                 == QLatin1String(qstrcmp(key, "LINUX_VERSION") == 0 ? "1.0.2" : "1.0.0"),
                             qPrintable(which + QLatin1Char(' ') + QLatin1String(key)));
                QCOMPARE(SystemConfig::GetInstance()->get_system_rootfs_update(), (unsigned char)0);
                DataSafetyRig::forgetTheStore();
            }
            if (!cut)
                break;
        }
        qInfo("%d power cuts after the failed unpack, %d of them on a full medium with the journal", step - unpackStep - 1,
              fullWithJournal);
        // The cuts before the clean-up left a full medium and the journal, which the start had to settle.
        QVERIFY(fullWithJournal > 0);
    }

    // Journals that name anything but what the installer writes, or do not read as one: each is set aside with a
    // debug line and touches nothing it names; the start puts back the set-aside database when it is the newer
    // copy (every row, the one written after the last backup included), and the restore from backups keeps working
    // at the next start.
    void damagedJournal_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("liveNewer"); // the live copy is the newer one and stays
        QTest::newRow("names a file outside the app dir") << "outside" << false;
        QTest::newRow("names a missing file") << "missing" << false;
        QTest::newRow("names files the installer does not write") << "files" << false;
        QTest::newRow("names an unknown component") << "component" << false;
        QTest::newRow("does not read as one") << "junk" << false;
        QTest::newRow("a folder in its place") << "folder" << false;
        QTest::newRow("an empty database made while it was aside") << "empty live" << false;
        QTest::newRow("names no set-aside database while it is aside") << "no database" << false;
        QTest::newRow("names no set-aside database, an empty database made while it was aside")
            << "no database, empty live" << false;
        QTest::newRow("a live database newer than the set-aside copy") << "newer live" << true;
    }
    void damagedJournal()
    {
        QFETCH(QString, damage);
        QFETCH(bool, liveNewer);
        seed();
        QVERIFY(DbManage::setAsideForUpgrade());
        const QString live = env->app(QStringLiteral("AppDatabase.db"));
        const QString aside = env->app(QStringLiteral("AppDatabase_backup.db"));
        QStringList expected = committed;
        if (damage == QLatin1String("empty live") || damage == QLatin1String("no database, empty live")) {
            // What a start made of the live name while a damaged journal held the restore back.
            DataSafetyRig::startStore();
            DataSafetyRig::forgetTheStore();
            QVERIFY(QFileInfo::exists(live));
        } else if (damage == QLatin1String("newer live")) {
            QVERIFY(QFile::copy(aside, live));
            {
                QSqlDatabase raw = DbConnection::open(QStringLiteral("raw"), live, DbKey);
                QVERIFY(QSqlQuery(raw).exec(QStringLiteral("UPDATE SampleInfoTable SET SampleId = 'newer' WHERE SampleId = 'backed0'")));
                raw.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("raw"));
            QFile f(aside);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
            expected.replace(expected.indexOf(QStringLiteral("backed0")), QStringLiteral("newer"));
            expected.sort();
        }
        const QString journal = InstallJournal::path();
        const QString elsewhere = Paths::sys(QStringLiteral("/etc/keep.conf"));
        QDir().mkpath(QFileInfo(elsewhere).absolutePath());
        QFile::remove(journal);
        InstallJournal::State bad;
        bad.database = QStringLiteral("AppDatabase_backup.db");
        if (damage == QLatin1String("outside")) {
            bad.database = QStringLiteral("../AppDatabase_backup.db");
        } else if (damage == QLatin1String("missing")) {
            bad.database = QStringLiteral("AppDatabase_moved.db");
        } else if (damage == QLatin1String("files")) {
            env->writeFile(QStringLiteral("keep.new"), "not a component");
            QFile f(elsewhere);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("kept") == 4);
            bad.step = InstallJournal::Step::Staged;
            bad.files = {{env->app(QStringLiteral("keep.new")), elsewhere}};
            bad.component = QStringLiteral("TIMINGFS_VERSION");
            bad.componentVersion = QStringLiteral("9.9.9");
        } else if (damage == QLatin1String("component")) {
            bad.versions.insert(QStringLiteral("OTHER_VERSION"), QStringLiteral("9.9.9"));
        } else if (damage.startsWith(QLatin1String("no database"))) {
            // The journal's database line emptied, digest and all: it reads as one the installer writes when the
            // database stayed in place.
            bad.database.clear();
        } else {
            bad.database = QStringLiteral("AppDatabase_moved.db");
        }
        if (damage == QLatin1String("junk")) {
            env->writeFile(QStringLiteral("update/install_journal"), "\x01\x02 not a journal");
        } else if (damage == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(journal));
            env->writeFile(QStringLiteral("update/install_journal/inside"), "x");
        } else {
            QVERIFY(InstallJournal::write(bad));
        }
        const QByteArray recordBefore = content(PackageCheck::installedRecord());

        DataSafetyRig::forgetTheStore();
        QStringList lines;
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { g_lines << m; });
        g_lines.clear();
        {
            Startup startup;
            startup.settleInterruptedInstall();
            QVERIFY(startup.openDatabase());
            QCOMPARE(DataSafetyRig::sampleIds(), expected);
        }
        lines = g_lines;
        qInstallMessageHandler(quiet);
        DataSafetyRig::forgetTheStore();
        QVERIFY(!QFileInfo::exists(journal));
        QVERIFY(QFileInfo::exists(journal + QStringLiteral(".damaged")));
        QVERIFY2(!lines.filter(QStringLiteral("install journal damaged")).isEmpty(), qPrintable(lines.join('\n')));
        QCOMPARE(QFileInfo::exists(aside), liveNewer);
        QCOMPARE(content(PackageCheck::installedRecord()), recordBefore);
        if (damage == QLatin1String("files")) {
            QCOMPARE(content(elsewhere), QByteArray("kept"));
            QVERIFY(QFileInfo::exists(env->app(QStringLiteral("keep.new"))));
        }

        // The restore from backups works again: a damaged database is replaced by the newest backup, which is the
        // put-back copy's own when the start put it back (the row written after the last backup included).
        DataSafetyRig::damagePageOne(live);
        {
            Startup startup;
            startup.settleInterruptedInstall();
            QVERIFY(startup.openDatabase());
            const QStringList rows = DataSafetyRig::sampleIds();
            QCOMPARE(rows, liveNewer ? (QStringList{QStringLiteral("backed0"), QStringLiteral("backed1"),
                                                    QStringLiteral("backed2")})
                                     : expected);
        }
        DataSafetyRig::forgetTheStore();
    }

    // What an installation unpacked ("update/new") goes at a start, with or without a journal, unless a root file
    // system waits there for the updater that this start hands over to (its flag, or a journal that has taken its
    // version). Nothing is removed through a link, in the tree or in the folder's place: what it leads to stays.
    void leftoverUnpack_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("kept");
        QTest::newRow("left without a journal") << "no journal" << false;
        QTest::newRow("left by an installation cut short") << "journal" << false;
        QTest::newRow("a root file system waiting for the updater") << "flag" << true;
        QTest::newRow("a root file system whose version the journal has taken") << "journal rootfs" << true;
        QTest::newRow("a root file system the journal names as staged") << "journal staged rootfs" << true;
        QTest::newRow("links in the tree") << "links" << false;
        QTest::newRow("a link in the folder's place") << "folder link" << false;
    }
    void leftoverUnpack()
    {
        QFETCH(QString, form);
        QFETCH(bool, kept);
        seed();
        if (form.startsWith(QLatin1String("journal")))
            QVERIFY(DbManage::setAsideForUpgrade());
        if (form == QLatin1String("journal rootfs")) {
            InstallJournal::State s;
            QVERIFY(InstallJournal::read(&s));
            s.versions.insert(QStringLiteral("ROOTFS_VERSION"), QStringLiteral("1.0.2"));
            QVERIFY(InstallJournal::write(s));
        } else if (form == QLatin1String("journal staged rootfs")) {
            // Settling completes a staged component: its version and the flag follow.
            InstallJournal::State s;
            QVERIFY(InstallJournal::read(&s));
            s.step = InstallJournal::Step::Staged;
            s.component = QStringLiteral("ROOTFS_VERSION");
            s.componentVersion = QStringLiteral("1.0.2");
            QVERIFY(InstallJournal::write(s));
        } else if (form == QLatin1String("flag")) {
            SystemConfig::GetInstance()->set_system_rootfs_update(1);
        }
        // What lies outside the app dir, where links of the tree lead.
        const QString outside = env->sysRoot() + QStringLiteral("/outside");
        QVERIFY(QDir().mkpath(outside + QStringLiteral("/rootfs/etc")));
        const QString outsideFile = outside + QStringLiteral("/rootfs/etc/issue");
        {
            QFile f(outsideFile);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("kept") == 4);
        }
        const QString unpack = env->app(QStringLiteral("update/new"));
        if (form == QLatin1String("folder link")) {
            QVERIFY(QFile::link(outside, unpack));
        } else {
            env->writeFile(QStringLiteral("update/new/re8_rore_vid/rootfs-emmc.tar.bz2"), "compressed tree");
            env->writeFile(QStringLiteral("update/new/rootfs/etc/issue"), "half a tree");
        }
        if (form == QLatin1String("links")) {
            QVERIFY(QFile::link(outside, unpack + QStringLiteral("/rootfs/lib")));
            QVERIFY(QFile::link(outsideFile, unpack + QStringLiteral("/rootfs/etc/motd")));
        }
        DataSafetyRig::forgetTheStore();
        {
            Startup startup;
            startup.settleInterruptedInstall();
            QVERIFY(startup.openDatabase());
            QCOMPARE(DataSafetyRig::sampleIds(), committed);
        }
        DataSafetyRig::forgetTheStore();
        QVERIFY(!InstallJournal::exists());
        QCOMPARE(QFileInfo::exists(unpack) || QFileInfo(unpack).isSymLink(), kept);
        if (kept) {
            QCOMPARE(TestEnv::readFile(env->app(QStringLiteral("update/new/rootfs/etc/issue"))), QByteArray("half a tree"));
            QCOMPARE(SystemConfig::GetInstance()->get_system_rootfs_update(), (unsigned char)1);
        }
        QCOMPARE(TestEnv::readFile(outsideFile), QByteArray("kept"));
    }

    // What the older flow staged before a cut ("update/staged": whole copies of signed stick files, a copy cut short)
    // goes at every start, beside the unpack's removal and before the database opens, whatever else the start finds:
    // no journal, an installation's journal, a root file system waiting for the updater (whose tree stays). Nothing is
    // removed through a link, in the folder or in its place.
    void leftoverStaging_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("left by a flow cut short") << "flow";
        QTest::newRow("beside an installation's journal") << "journal";
        QTest::newRow("beside a root file system waiting for the updater") << "flag";
        QTest::newRow("links in the folder") << "links";
        QTest::newRow("a link in the folder's place") << "folder link";
    }
    void leftoverStaging()
    {
        QFETCH(QString, form);
        seed();
        const QString staged = LooseFileUpgrade::stagingFolder();
        const QString outside = env->sysRoot() + QStringLiteral("/outside");
        const QString outsideFile = outside + QStringLiteral("/issue");
        env->writeFile(QStringLiteral("update/new/rootfs/etc/issue"), "tree");
        QVERIFY(QDir().mkpath(outside));
        {
            QFile f(outsideFile);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("kept") == 4);
        }
        if (form == QLatin1String("folder link")) {
            QVERIFY(QDir().mkpath(QFileInfo(staged).path()));
            QVERIFY(QFile::link(outside, staged));
        } else {
            // The flow's own staging of a signed stick file, and a copy that the cut stopped halfway.
            const QString stick = Paths::sys(QStringLiteral("/run/media/udisk11110"));
            QVERIFY(QDir().mkpath(stick));
            QFile signedFile(stick + QStringLiteral("/Ambrel"));
            const QByteArray program = maker.sign(randomBytes(100000, 3));
            QVERIFY(signedFile.open(QIODevice::WriteOnly) && signedFile.write(program) == program.size());
            signedFile.close();
            QCOMPARE(LooseFileUpgrade::stageSigned(signedFile.fileName()), LooseFileUpgrade::staged(QStringLiteral("Ambrel")));
            env->writeFile(QStringLiteral("update/staged/rootfs-emmc.tar.bz2.Xq3kLm"), randomBytes(50000, 4));
        }
        if (form == QLatin1String("links")) {
            QVERIFY(QFile::link(outside, staged + QStringLiteral("/lib")));
            QVERIFY(QFile::link(outsideFile, staged + QStringLiteral("/motd")));
        } else if (form == QLatin1String("journal")) {
            QVERIFY(DbManage::setAsideForUpgrade());
        } else if (form == QLatin1String("flag")) {
            SystemConfig::GetInstance()->set_system_rootfs_update(1);
        }
        DataSafetyRig::forgetTheStore();
        {
            Startup startup;
            startup.settleInterruptedInstall();
            QVERIFY(!QFileInfo::exists(staged) && !QFileInfo(staged).isSymLink());
            QVERIFY(startup.openDatabase());
            QCOMPARE(DataSafetyRig::sampleIds(), committed);
            QVERIFY(DataSafetyRig::addRow(QStringLiteral("after the start"), 10));
        }
        DataSafetyRig::forgetTheStore();
        QVERIFY(!InstallJournal::exists());
        QCOMPARE(QFileInfo::exists(env->app(QStringLiteral("update/new"))), form == QLatin1String("flag"));
        QCOMPARE(TestEnv::readFile(outsideFile), QByteArray("kept"));
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("issue")});
    }

    // An unpack that failed or was cut may leave a tree deeper than the descriptors the program may hold: 1,500
    // levels of "update/new" under a limit of 1,024 go at the start all the same, with the files along the way and
    // the links at the bottom, removed as links (the file and the folder outside that they lead to stay); the
    // database opens and takes a result.
    void deepTreeRemovedAtTheStart()
    {
        seed();
        const QString outside = env->sysRoot() + QStringLiteral("/outside");
        const QString outsideFile = outside + QStringLiteral("/issue");
        QVERIFY(QDir().mkpath(outside + QStringLiteral("/lib")));
        {
            QFile f(outsideFile);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("kept") == 4);
        }
        const QString unpack = env->app(QStringLiteral("update/new"));
        QVERIFY(QDir().mkpath(unpack));
        // Made a level at a time through descriptors, one open at a time, as tar makes it.
        int dir = ::open(QFile::encodeName(unpack).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(dir >= 0);
        const int depth = 1500;
        for (int level = 1; level <= depth; ++level) {
            QCOMPARE(::mkdirat(dir, "d", 0755), 0);
            if (level % 100 == 0) {
                const int file = ::openat(dir, "file", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                QVERIFY(file >= 0 && ::write(file, "x", 1) == 1);
                ::close(file);
            }
            const int sub = ::openat(dir, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(dir);
            dir = sub;
            QVERIFY(dir >= 0);
        }
        QCOMPARE(::symlinkat(QFile::encodeName(outsideFile).constData(), dir, "motd"), 0);
        QCOMPARE(::symlinkat(QFile::encodeName(outside).constData(), dir, "lib"), 0);
        ::close(dir);
        DataSafetyRig::forgetTheStore();
        {
            const DescriptorLimit limit(1024);
            QVERIFY(limit.isSet());
            Startup startup;
            startup.settleInterruptedInstall();
            QVERIFY(!QFileInfo::exists(unpack));
            QVERIFY(startup.openDatabase());
            QCOMPARE(DataSafetyRig::sampleIds(), committed);
            QVERIFY(DataSafetyRig::addRow(QStringLiteral("after the start"), 10));
        }
        DataSafetyRig::forgetTheStore();
        QCOMPARE(TestEnv::readFile(outsideFile), QByteArray("kept"));
        QVERIFY(QFileInfo(outside + QStringLiteral("/lib")).isDir());
    }

    // The start writes the installed record on a medium with no room for it: the old record stays whole, never
    // emptied, and the journal stays; the next start with room writes the versions the journal names.
    void recordOnAFullMedium()
    {
        const QByteArray before = "[VERSION]\nLINUX_VERSION=1.0.0\nAPPFS_VERSION=1.0.0\n";
        env->writeFile(QStringLiteral("update/old/info_kv93.ini"), before);
        InstallJournal::State state;
        state.versions.insert(QStringLiteral("LINUX_VERSION"), QStringLiteral("1.0.2"));
        state.versions.insert(QStringLiteral("TIMINGFS_VERSION"), QStringLiteral("1.0.2"));
        QVERIFY(InstallJournal::write(state));
        {
            // Room for a copy of the old record, not for the longer new one.
            FileSizeLimit full(rlim_t(before.size()));
            QVERIFY(InstallRecovery::settleAtStart());
        }
        QCOMPARE(content(PackageCheck::installedRecord()), before);
        QVERIFY(InstallJournal::exists());
        QCOMPARE(QDir(env->app(QStringLiteral("update/old"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("info_kv93.ini")});

        QVERIFY(InstallRecovery::settleAtStart());
        QVERIFY(!InstallJournal::exists());
        const QSettings record(PackageCheck::installedRecord(), QSettings::IniFormat);
        QCOMPARE(record.value(QStringLiteral("VERSION/LINUX_VERSION")).toString(), QStringLiteral("1.0.2"));
        QCOMPARE(record.value(QStringLiteral("VERSION/APPFS_VERSION")).toString(), QStringLiteral("1.0.0"));
        QCOMPARE(record.value(QStringLiteral("VERSION/TIMINGFS_VERSION")).toString(), QStringLiteral("1.0.2"));
    }

    // The installation runs to its end but cannot write the installed record there (its copy fails, as on a full
    // medium or a failed flush): the record keeps the old versions and the journal stays, and the next start writes
    // the versions installed.
    void recordNotWrittenAtTheEnd()
    {
        seed();
        const QString installed = PackageCheck::installedRecord();
        {
            auto dbm = DataSafetyRig::startStore();
            QVERIFY(dbm->isOpen());
            TestAccess::setFileOpsHook([installed](FileOps::Step step, const QString &path) {
                return !(step == FileOps::Step::Copy && path == installed);
            });
            PackageInstaller installer;
            installer.run();
            TestAccess::setFileOpsHook({});
        }
        DataSafetyRig::forgetTheStore();
        {
            const QSettings record(installed, QSettings::IniFormat);
            for (const Component &c : components())
                QCOMPARE(record.value(QStringLiteral("VERSION/") + c.key).toString(), QStringLiteral("1.0.0"));
        }
        QVERIFY(InstallJournal::exists());
        startAndCheck(QStringLiteral("start after the record was not written"), true);
    }

    // The set-aside database cannot be put back at the first start: the journal stays, no backup takes the
    // database's place meanwhile, and the next start puts it back with every row, keeping what stood in its place.
    void putBackFailsOnce()
    {
        seed();
        QVERIFY(DbManage::setAsideForUpgrade());
        QVERIFY(InstallJournal::exists());
        const QString live = env->app(QStringLiteral("AppDatabase.db"));
        TestAccess::setFileOpsHook([live](FileOps::Step step, const QString &path) {
            return !(step == FileOps::Step::Rename && path == live);
        });
        DataSafetyRig::forgetTheStore();
        {
            Startup startup;
            startup.settleInterruptedInstall();
            startup.openDatabase();
            QCOMPARE(DataSafetyRig::sampleIds(), QStringList());
        }
        TestAccess::setFileOpsHook({});
        QVERIFY(InstallJournal::exists());
        startAndCheck(QStringLiteral("second start"), false);
    }
};

VETPCR_TEST_MAIN(TestInstallRecovery)
#include "tst_installrecovery.moc"
