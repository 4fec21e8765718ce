// Power cuts and damaged files against the data store: whatever happens, the next start opens the database with
// every committed row or restores it from an intact backup, and never empties it while a good copy exists.

#include "ClearedDataProbe.h"
#include "DataSafetyRig.h"
#include "TestAccess.h"
#include "TestEnv.h"
#include "TmpfsChild.h"

#include "core/DebugLog.h"
#include "core/InstallJournal.h"
#include "datastore/DbKeyRing.h"
#include "shell/Startup.h"

#include <QDirIterator>
#include <QProcess>
#include <QtTest>

namespace {

const QString DeviceKey = QStringLiteral("Dev1234");
const QString NewKey = QStringLiteral("k3y-new"); // the key the crash tool changes to
constexpr int SeededRows = 5;

QStringList seededIds()
{
    QStringList ids;
    for (int i = 0; i < SeededRows; ++i)
        ids << QStringLiteral("seed%1").arg(i);
    return ids;
}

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

bool ownerOnly(const QString &path)
{
    const QFile::Permissions p = QFileInfo(path).permissions();
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    return (p & QFile::ReadOwner) && !(p & others);
}

QStringList g_messages;
void collect(QtMsgType, const QMessageLogContext &, const QString &message) { g_messages << message; }

} // namespace

class TestDataSafety : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    QtMessageHandler previous = nullptr;

    // The device as it stands before each case: settings with a serial number and the device key, a database
    // of SeededRows rows, each committed, so that the backup folder holds one backup per commit.
    void seed()
    {
        env->writeFile(QStringLiteral("config/SystemConfig.ini"), "[ISNConfig]\nISN=VET0001\n");
        DataSafetyRig::forgetTheStore();
        SystemConfig::GetInstance()->setDbKey(DeviceKey);
        auto dbm = DataSafetyRig::startStore();
        QVERIFY(dbm->isOpen());
        const QStringList ids = seededIds();
        for (int i = 0; i < ids.size(); ++i) {
            QVERIFY(DataSafetyRig::addRow(ids[i], i));
            env->clock().advance(1000);
            dbm->commitExecToDb();
        }
        dbm.reset();
        DataSafetyRig::forgetTheStore();
    }

    // Starts the store on the app dir as start-up does and checks what it holds.
    void expectStartWith(const QStringList &ids, const QString &state)
    {
        int opened = -9;
        auto dbm = DataSafetyRig::startStore(&opened);
        QVERIFY2(dbm->isOpen(), qPrintable(state));
        QStringList have = DataSafetyRig::sampleIds();
        QStringList want = ids;
        want.sort();
        QVERIFY2(have == want, qPrintable(state + QStringLiteral(": rows ") + have.join(QLatin1Char(','))));
        QVERIFY2(DataSafetyRig::setAsideFiles().isEmpty(), qPrintable(state + QStringLiteral(": set aside")));
        dbm.reset();
        DataSafetyRig::forgetTheStore();
    }

    // Runs the crash tool on the app dir; false when the operation ended before it reached the step.
    bool runStep(const QString &operation, int step, bool fail, QString *stepDone, const QString &extra = QString())
    {
        QProcess child;
        QStringList args{QStringLiteral("step"), env->appDir(), operation, QString::number(step),
                         fail ? QStringLiteral("fail") : QStringLiteral("kill")};
        if (!extra.isEmpty())
            args << extra;
        child.start(QStringLiteral(DATASTORE_CRASHTOOL), args);
        [&] { QVERIFY(child.waitForFinished(30000)); }();
        const QByteArray mark = "S " + QByteArray::number(step) + ' ';
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith(mark)) {
                *stepDone = QString::fromLatin1(line.mid(mark.size()));
                return true;
            }
        }
        return false;
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        QDir().mkpath(env->app(QStringLiteral("debugLog")));
        g_messages.clear();
        previous = qInstallMessageHandler(collect);
    }

    void cleanup()
    {
        qInstallMessageHandler(previous);
        DataSafetyRig::forgetTheStore();
        env.reset();
    }

    // The database, its backups, the copy an upgrade sets aside and the install journal are readable by their
    // owner alone from the moment they are made.
    void newFilesAreOwnerOnly()
    {
        seed();
        QStringList files{DataSafetyRig::databasePath()};
        for (const QFileInfo &fi : QDir(DataSafetyRig::backupDir()).entryInfoList(QDir::Files))
            files << fi.filePath();
        QVERIFY(files.size() > 1);
        for (const QString &file : std::as_const(files))
            QVERIFY2(ownerOnly(file), qPrintable(file));
        QVERIFY(DbManage::setAsideForUpgrade());
        for (const QString &file : {env->app(QStringLiteral("AppDatabase_backup.db")), InstallJournal::path()})
            QVERIFY2(ownerOnly(file), qPrintable(file));
    }

    // A power cut (or a failing file operation) at every step of an operation, each followed by the next start;
    // once as the cut left the files, and once more with the database's first page damaged as well, which sends
    // the start to the backups.
    void powerCutAtEveryStep_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("fail");
        QTest::newRow("rotation") << "rotate" << false;
        QTest::newRow("key change") << "rekey" << false;
        QTest::newRow("restore") << "restore" << false;
        QTest::newRow("rotation, failing file operation") << "rotate" << true;
        QTest::newRow("key change, failing file operation") << "rekey" << true;
        QTest::newRow("restore, failing file operation") << "restore" << true;
    }
    void powerCutAtEveryStep()
    {
        QFETCH(QString, operation);
        QFETCH(bool, fail);
        seed();
        if (operation == QLatin1String("restore"))
            DataSafetyRig::damagePageOne(DataSafetyRig::databasePath());
        QTemporaryDir before;
        copyTree(env->appDir(), before.path());

        QStringList committed = seededIds();
        if (operation == QLatin1String("rotate"))
            committed << QStringLiteral("new"); // committed to the database before the rotation starts
        if (operation == QLatin1String("rekey"))
            committed << QStringLiteral("unbacked"); // in the database only: it must not be replaced by a backup
        int stepsSeen = 0;
        for (int step = 1;; ++step) {
            QVERIFY2(step < 200, "the operation never finished");
            QDir(env->appDir()).removeRecursively();
            copyTree(before.path(), env->appDir());
            QString last;
            if (!runStep(operation, step, fail, &last))
                break; // the operation ran to its end before this step: every step has been cut
            stepsSeen = step;
            const QString state = QStringLiteral("%1 at step %2 (%3)").arg(operation).arg(step).arg(last);
            QTemporaryDir cut;
            copyTree(env->appDir(), cut.path());

            if (!fail) {
                QVERIFY2(DataSafetyRig::completeNumberOnes() >= 1, qPrintable(state + QStringLiteral(": no backup 1")));
                expectStartWith(committed, state);
            } else {
                // A failed step may leave the database to be restored at the next start; the start after that
                // finds every row all the same.
                DataSafetyRig::startStore();
                DataSafetyRig::forgetTheStore();
                for (const QString &name : DataSafetyRig::setAsideFiles())
                    QFile::remove(env->app(name));
                expectStartWith(committed, state);
            }
            if (operation != QLatin1String("restore")) {
                // The same cut, and the database's first page lost too: an intact backup takes its place, holding
                // at least every row committed before the operation began.
                QDir(env->appDir()).removeRecursively();
                copyTree(cut.path(), env->appDir());
                DataSafetyRig::damagePageOne(DataSafetyRig::databasePath());
                auto dbm = DataSafetyRig::startStore();
                QVERIFY2(dbm->isOpen(), qPrintable(state));
                const QStringList have = DataSafetyRig::sampleIds();
                for (const QString &id : seededIds())
                    QVERIFY2(have.contains(id), qPrintable(state + QStringLiteral(" and page 1 damaged: ") + id));
                QVERIFY2(DataSafetyRig::setAsideFiles().isEmpty(), qPrintable(state + QStringLiteral(": set aside")));
                dbm.reset();
                DataSafetyRig::forgetTheStore();
            }
        }
        QVERIFY(stepsSeen > 5);
        if (operation == QLatin1String("rekey") && !fail) {
            // At the end: the database, the setting, the settings backup and the ring all under the new key, and
            // the backup numbered 1 as well.
            QCOMPARE(SystemConfig::GetInstance()->getDbKey(), NewKey);
            QCOMPARE(SystemConfig::GetInstance()->getBackupDbKey(), NewKey);
            QCOMPARE(DbKeyRing::read().current, NewKey);
            QCOMPARE(DbKeyRing::read().previous, DeviceKey);
            QVERIFY(DbKeyRing::read().pending.isEmpty());
            QVERIFY(ownerOnly(DbKeyRing::path()));
        }
    }

    // A power cut at every step of SQLite's writing while rows are stored on a medium that fills (a real tmpfs, in a
    // child of its own), each followed, once the room is back, by a start: every row the store acknowledged is
    // there, none it refused, and only the row under way at the cut may be either.
    void storesOnAFillingMediumSurviveEveryCut()
    {
        VETPCR_RUN_IN_TMPFS_CHILD("storesOnAFillingMediumSurviveEveryCut", "4m", "TestDataSafety::storesOnAFillingMediumSurviveEveryCut()", true);
        QVERIFY(env->appDir().startsWith(TmpfsChild::folder()));
        seed();
        QTemporaryDir before;
        copyTree(env->appDir(), before.path());
        int refusals = 0;
        for (int step = 1;; ++step) {
            QVERIFY2(step < 3000, "the stores never finished");
            QDir(env->appDir()).removeRecursively();
            copyTree(before.path(), env->appDir());
            QProcess child;
            child.start(QStringLiteral(DATASTORE_CRASHTOOL), {QStringLiteral("fill"), env->appDir(), QString::number(step)});
            QVERIFY(child.waitForFinished(30000));
            QStringList acknowledged = seededIds(), refused;
            QString underWay;
            bool done = false;
            for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
                const QString id = QString::fromLatin1(line.mid(2));
                if (line.startsWith("T "))
                    underWay = id;
                else if (line.startsWith("A "))
                    acknowledged << id, underWay.clear();
                else if (line.startsWith("R "))
                    refused << id, underWay.clear();
                else if (line == "D")
                    done = true;
            }
            const QString state = QStringLiteral("cut at step %1 (%2 stored, %3 refused)")
                                      .arg(step)
                                      .arg(acknowledged.size() - SeededRows)
                                      .arg(refused.size());
            QVERIFY2(done || child.exitStatus() == QProcess::CrashExit, qPrintable(state + QStringLiteral(": ended with ")
                                                                                  + QString::number(child.exitCode())));
            refusals = qMax(refusals, int(refused.size()));
            QFile::remove(env->app(QStringLiteral("filler")));
            auto dbm = DataSafetyRig::startStore();
            QVERIFY2(dbm->isOpen(), qPrintable(state));
            QStringList have = DataSafetyRig::sampleIds();
            have.removeOne(underWay);
            acknowledged.sort();
            QVERIFY2(have == acknowledged, qPrintable(state + QStringLiteral(": rows ") + have.join(QLatin1Char(','))
                                                      + QStringLiteral(" under way ") + underWay));
            {
                DbConnection::Locker locker(&DbConnection::lock());
                QSqlQuery check(DbConnection::forThisThread());
                QVERIFY2(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next()
                             && check.value(0).toString() == QLatin1String("ok"),
                         qPrintable(state));
            }
            dbm.reset();
            DataSafetyRig::forgetTheStore();
            if (done)
                break;
        }
        QCOMPARE(refusals, 3); // the medium did fill, and every store it refused was cut somewhere too
    }

    // A power cut at every step of clearing the instrument's data, each followed by a start as start-up does it:
    // once the clear's record is on storage, the start finishes the clear before it opens or restores any database,
    // so no cleared row comes back and no file under the app dir holds a cleared sample id (the database and its
    // backups, the set-aside and dated copies, the PC link's snapshot, an import's leftovers, the raw data and every
    // file of the debug-log folder, undated and compressed parts included). A cut before the record leaves
    // everything as it was.
    void clearSurvivesEveryCut()
    {
        seed();
        const QString key = SystemConfig::GetInstance()->getDbKey();
        QTemporaryDir copy;
        QVERIFY(DbManage::copyLiveDatabase(copy.path()));
        const QString live = QDir(copy.path()).filePath(QStringLiteral("AppDatabase.db"));
        for (const char *name : {"AppDatabase_backup.db", "AppDatabase_backup_20240301101010.db", "AppDatabase_pc.db",
                                 "AppDatabase.db.import", "AppDatabase.db.import.Ab12Cd", "dbBackUp/.AppDatabase.new"})
            QVERIFY(QFile::copy(live, env->app(QLatin1String(name))));
        env->writeFile(QStringLiteral("Rawdata/RawData_20240305100000.txt"), "seed0 1 2 3\n");
        env->writeFile(QStringLiteral("debugLog/DebugLog_20240304.txt"), "sample seed1 Ct 23.5\n");
        env->writeFile(QStringLiteral("debugLog/DebugLog_20240303.txt.2.gz"), "sample seed2 Ct 23.5\n");
        env->writeFile(QStringLiteral("debugLog/notes.txt"), "sample seed3\n");
        const QStringList ids = seededIds();
        QVERIFY(ClearedDataProbe::filesHolding(env->appDir(), ids, key).size() >= 12);
        QTemporaryDir before;
        copyTree(env->appDir(), before.path());

        int cuts = 0;
        for (int step = 1;; ++step) {
            QVERIFY2(step < 200, "the clear never finished");
            QDir(env->appDir()).removeRecursively();
            copyTree(before.path(), env->appDir());
            QString last;
            const bool cut = runStep(QStringLiteral("clear"), step, false, &last);
            const QString state = cut ? QStringLiteral("clear cut at step %1 (%2)").arg(step).arg(last)
                                      : QStringLiteral("clear not cut");
            // Before its record is written a clear has not begun: that includes the record of the numbers handed out,
            // which the clear writes and flushes first.
            const bool begun = !(cut && (last.startsWith(QLatin1String("write clear_journal"))
                                         || last.endsWith(QLatin1String(" handed_numbers"))));
            DataSafetyRig::forgetTheStore();
            {
                Startup startup;
                startup.finishInterruptedClear();
                startup.settleInterruptedInstall();
                QVERIFY2(startup.openDatabase(), qPrintable(state));
                QVERIFY2(DataSafetyRig::sampleIds() == (begun ? QStringList() : ids), qPrintable(state));
            }
            DataSafetyRig::forgetTheStore();
            QVERIFY2(!QFileInfo::exists(env->app(QStringLiteral("clear_journal"))), qPrintable(state));
            const QStringList holding = ClearedDataProbe::filesHolding(env->appDir(), ids, key);
            if (begun) {
                QVERIFY2(holding.isEmpty(), qPrintable(state + QStringLiteral(": ") + holding.join(QStringLiteral(", "))));
                // And the start after that one opens the same empty database: nothing comes back later either.
                expectStartWith(QStringList(), state + QStringLiteral(", second start"));
            }
            if (!cut)
                break;
            ++cuts;
        }
        qInfo("%d power cuts", cuts);
        QVERIFY(cuts > 10);
    }

    // A power cut at every step of a database import from the stick and the reopen after it, each followed by a
    // start: the database is the old one or the imported one, whole, and no copy of the import is left in the app
    // dir; neither is a copy cut short half-way (its temporary file). Once the imported rows are there, so is a
    // backup of them: the old rows' backup never stays the newest.
    void importSurvivesEveryCut()
    {
        seed();
        QTemporaryDir stick;
        QVERIFY(DbManage::copyLiveDatabase(stick.path()));
        const QString stickFile = QDir(stick.path()).filePath(QStringLiteral("AppDatabase.db"));
        {
            QSqlDatabase raw = DbConnection::open(QStringLiteral("stick"), stickFile, DeviceKey);
            QVERIFY(QSqlQuery(raw).exec(QStringLiteral("UPDATE SampleInfoTable SET SampleId = 'stick-' || SampleId")));
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("stick"));
        QStringList imported;
        for (const QString &id : seededIds())
            imported << QStringLiteral("stick-") + id;
        QTemporaryDir before;
        copyTree(env->appDir(), before.path());

        int cuts = 0;
        bool sawOld = false;
        bool sawNew = false;
        for (int step = 1;; ++step) {
            QVERIFY2(step < 200, "the import never finished");
            QDir(env->appDir()).removeRecursively();
            copyTree(before.path(), env->appDir());
            QString last;
            const bool cut = runStep(QStringLiteral("import"), step, false, &last, stickFile);
            const QString state = cut ? QStringLiteral("import cut at step %1 (%2)").arg(step).arg(last)
                                      : QStringLiteral("import not cut");
            // A copy from the stick cut short half-way leaves its temporary file beside it.
            env->writeFile(QStringLiteral("AppDatabase.db.import.Xy34Zw"), "half a copy");
            DataSafetyRig::forgetTheStore();
            {
                Startup startup;
                startup.finishInterruptedClear();
                startup.settleInterruptedInstall();
                QVERIFY2(startup.openDatabase(), qPrintable(state));
                const QStringList have = DataSafetyRig::sampleIds();
                QVERIFY2(have == seededIds() || have == imported, qPrintable(state + QStringLiteral(": ") + have.join(QLatin1Char(','))));
                sawOld = sawOld || have == seededIds();
                sawNew = sawNew || have == imported;
                if (have == imported)
                    QVERIFY2(DataSafetyRig::numberOneSampleIds(DeviceKey) == imported,
                             qPrintable(state + QStringLiteral(": no backup of the imported rows")));
                if (!cut)
                    QCOMPARE(have, imported);
            }
            DataSafetyRig::forgetTheStore();
            const QStringList left = QDir(env->appDir()).entryList({QStringLiteral("AppDatabase.db.import*")},
                                                                 QDir::Files | QDir::Hidden);
            QVERIFY2(left.isEmpty(), qPrintable(state + QStringLiteral(": ") + left.join(QLatin1Char(','))));
            if (!cut)
                break;
            ++cuts;
        }
        qInfo("%d power cuts", cuts);
        QVERIFY(cuts >= 2);
        QVERIFY(sawOld && sawNew);
    }

    // Files found damaged or odd at a start; each ends with every row.
    void damagedFilesEndWithEveryRow_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("rows");       // the rows the start ends with
        QTest::addColumn<bool>("restored");  // from a backup, else under a key found elsewhere
        QTest::newRow("junk backup numbered 1") << "junk -1" << SeededRows << true;
        QTest::newRow("backup numbered 1 matching its name but no database") << "named junk -1" << SeededRows << true;
        QTest::newRow("backup numbered 1 damaged: number 2") << "damaged 1" << SeededRows - 1 << true;
        QTest::newRow("damaged key line") << "key line" << SeededRows << false;
        QTest::newRow("settings file replaced by a directory") << "settings dir" << SeededRows << false;
        QTest::newRow("settings damaged right after a key change") << "after rekey" << SeededRows << false;
        QTest::newRow("settings and their backup without the key") << "both settings" << SeededRows << false;
        // Nothing sound to restore: opened under the key that decrypts it, not set aside.
        QTest::newRow("emptied database, key lost, no backup") << "emptied" << 0 << false;
    }
    void damagedFilesEndWithEveryRow()
    {
        QFETCH(QString, damage);
        QFETCH(int, rows);
        QFETCH(bool, restored);
        seed();
        const QString settings = env->app(QStringLiteral("config/SystemConfig.ini"));
        auto junkNumberOne = [&](const QByteArray &content, bool nameMatches) {
            const QByteArray sha = QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex();
            env->writeFile(QStringLiteral("dbBackUp/AppDatabase-%1-20990101000000-1.db")
                               .arg(QString::fromLatin1(nameMatches ? sha : QByteArray(40, 'a'))),
                           content);
            DataSafetyRig::damagePageOne(DataSafetyRig::databasePath());
        };
        auto damageKeyLine = [&](const QString &path) {
            QByteArray text = TestEnv::readFile(path);
            const int at = text.indexOf("\nKey=") + 1;
            QVERIFY(at > 0);
            text.replace(at, 7, "Key=\x01#");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        };

        if (damage == QLatin1String("junk -1")) {
            junkNumberOne(QByteArray(4096, 'x'), false);
        } else if (damage == QLatin1String("named junk -1")) {
            junkNumberOne(QByteArray(4096, 'x'), true);
        } else if (damage == QLatin1String("damaged 1")) {
            const QStringList ones = QDir(DataSafetyRig::backupDir()).entryList({QStringLiteral("*-1.db")});
            QCOMPARE(ones.size(), 1);
            DataSafetyRig::damagePageOne(QDir(DataSafetyRig::backupDir()).filePath(ones.first()));
            DataSafetyRig::damagePageOne(DataSafetyRig::databasePath());
        } else if (damage == QLatin1String("key line")) {
            damageKeyLine(settings);
        } else if (damage == QLatin1String("settings dir")) {
            QVERIFY(QFile::remove(settings));
            QVERIFY(QDir().mkpath(settings));
            QFile::remove(env->app(QStringLiteral("config/SystemConfig_backup.ini")));
        } else if (damage == QLatin1String("after rekey")) {
            {
                auto dbm = DataSafetyRig::startStore();
                QSqlDatabase db = QSqlDatabase::database();
                QVERIFY(dbm->changePassword(db, NewKey));
            }
            DataSafetyRig::forgetTheStore();
            // The backup took the new key at once.
            QVERIFY(TestEnv::readFile(env->app(QStringLiteral("config/SystemConfig_backup.ini"))).contains("Key=k3y-new"));
            damageKeyLine(settings);
        } else if (damage == QLatin1String("emptied")) {
            QDir(DataSafetyRig::backupDir()).removeRecursively();
            {
                QSqlDatabase raw = DbConnection::open(QStringLiteral("raw"), DataSafetyRig::databasePath(), DeviceKey);
                QVERIFY(QSqlQuery(raw).exec(QStringLiteral("DELETE FROM SampleInfoTable")));
                raw.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("raw"));
            damageKeyLine(settings);
        } else if (damage == QLatin1String("both settings")) {
            damageKeyLine(settings);
            damageKeyLine(env->app(QStringLiteral("config/SystemConfig_backup.ini")));
        }

        expectStartWith(seededIds().mid(0, rows), damage);
        const QString key = damage == QLatin1String("after rekey") ? NewKey : DeviceKey;
        if (damage != QLatin1String("settings dir"))
            QCOMPARE(SystemConfig::GetInstance()->getDbKey(), key); // the key that reads the database is stored again
        QCOMPARE(g_messages.filter(QStringLiteral("恢复成功")).isEmpty(), !restored);
        QCOMPARE(g_messages.filter(QStringLiteral("a known key took its place")).isEmpty(), restored);
        for (const QString &message : std::as_const(g_messages))
            QVERIFY2(!message.contains(key), "key in a log line");
    }

    // A settings file that lost its serial number is restored from the backup, and says so.
    void settingsRestoreIsLogged()
    {
        env->writeFile(QStringLiteral("config/SystemConfig_backup.ini"), "[ISNConfig]\nISN=VET0001\n");
        env->writeFile(QStringLiteral("config/SystemConfig.ini"), "[ISNConfig]\nISN=1234567890\n");
        DataSafetyRig::forgetTheStore();
        QCOMPARE(SystemConfig::GetInstance()->getISN(), QStringLiteral("VET0001"));
        QVERIFY(!g_messages.filter(QStringLiteral("settings file restored from its backup")).isEmpty());
    }

    // The same unreadable file at every start is set aside once; other ones keep the newest copy and five dated
    // older ones.
    void setAsideCopiesAreBounded()
    {
        seed();
        QDir(env->app(QStringLiteral("dbBackUp"))).removeRecursively();
        const QString db = DataSafetyRig::databasePath();
        auto foreignDatabase = [&](int n) {
            QFile::remove(db);
            QSqlDatabase raw = DbConnection::open(QStringLiteral("foreign"), db, QStringLiteral("foreign-key"));
            QSqlQuery(raw).exec(QStringLiteral("CREATE TABLE t(v)"));
            QSqlQuery(raw).exec(QStringLiteral("INSERT INTO t VALUES(%1)").arg(n));
            raw.close();
            raw = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
        };
        for (int n = 0; n < 8; ++n) {
            foreignDatabase(n);
            env->clock().advance(1000);
            int opened = -9;
            DataSafetyRig::startStore(&opened);
            QCOMPARE(opened, 0);
            DataSafetyRig::forgetTheStore();
        }
        QStringList aside = DataSafetyRig::setAsideFiles();
        QCOMPARE(aside.size(), 6);
        QCOMPARE(aside.first(), QStringLiteral("AppDatabase_backup.db"));
        // Seven dated copies were made (12:00:07 to 12:00:13); the two oldest went.
        QVERIFY(!aside.contains(QStringLiteral("AppDatabase_backup_20240305120008.db")));
        QVERIFY(aside.contains(QStringLiteral("AppDatabase_backup_20240305120009.db")));
        QVERIFY(!g_messages.filter(QStringLiteral("AppDatabase_backup_20240305120007.db")).filter(QStringLiteral("rm")).isEmpty());

        // The newest one found again: nothing added.
        QFile::copy(env->app(QStringLiteral("AppDatabase_backup.db")), db);
        DataSafetyRig::startStore();
        DataSafetyRig::forgetTheStore();
        QCOMPARE(DataSafetyRig::setAsideFiles(), aside);
    }

    // Rows stored, read and searched leave none of their values in the debug log, whose files only the owner
    // may read.
    void debugLogHoldsNoRowValues()
    {
        qInstallMessageHandler(debugMessageHandler);
        seed();
        auto dbm = DataSafetyRig::startStore();
        const QString marker = QStringLiteral("MARKER-7f3a");
        SampleInfoModel m;
        m.m_date = QDate(2024, 3, 5);
        m.m_time = QTime(9, 0, 0);
        m.m_sampleId = marker + QStringLiteral("-id");
        m.m_patientId = marker + QStringLiteral("-patient");
        m.m_noteInfo = marker + QStringLiteral("-note");
        m.m_isDone = 1;
        m.m_ctValue = 31.4159;
        SampleInfoAccess access;
        QVERIFY(access.addModel(&m));
        m.m_noteInfo = marker + QStringLiteral("-changed");
        QVERIFY(access.setModel(&m));
        QVERIFY(access.getModel(0, 8) > 0);
        QDate from(2024, 1, 1), to(2024, 12, 31);
        QVERIFY(access.getFindModelNum(from, to, marker + QStringLiteral("-id"), QString()) == 1);
        QVERIFY(access.getPast31DaysSampleModel(QDate(2024, 3, 5)) > 0);
        QVERIFY(access.getCtvalue(marker + QStringLiteral("-id")).isActive());
        dbm->commitExecToDb();
        dbm.reset();
        TestAccess::reset<DebugLog>();

        int files = 0;
        bool keyLogged = false;
        QDirIterator it(env->app(QStringLiteral("debugLog")), QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            ++files;
            const QByteArray text = TestEnv::readFile(path);
            QVERIFY2(!text.contains(marker.toUtf8()), "row value in the debug log");
            QVERIFY2(!text.contains("31.4159"), "row value in the debug log");
            keyLogged = keyLogged || text.contains(m.m_key.toUtf8());
            QVERIFY(ownerOnly(path));
        }
        QCOMPARE(files, 1);
        QVERIFY(keyLogged); // the row's key stays in the line
    }
};

VETPCR_TEST_MAIN(TestDataSafety)
#include "tst_datasafety.moc"
