/*
 * Runs the backup code on real files in a test environment and compares the folder listings it
 * leaves with names built by hand. Backup names carry the SHA-1 of the content, a time stamp and a
 * number, so one exact comparison proves content, time and age order together. Most cases go
 * through SysFileBackup, whose second argument picks the operation, while a few call BackUpWork
 * directly. init() must run first, because it sets the clock that gives the stamps and the handler
 * that collects notices. Hooks on the file operations let a case make a copy fail or look at the
 * folder between steps.
 */
#include "TestEnv.h"
#include "TestAccess.h"

#include "core/SystemConfig.h"
#include "core/UserNotice.h"
#include "datastore/BackUpWork.h"
#include "datastore/DbConnection.h"
#include "datastore/SystemBackup.h"
#include "platform/FileOps.h"
#include "platform/Syncer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <thread>

namespace {
QString sha1Of(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex());
}

// Builds the name a rotation should give a database backup: with number 2 and the default suffix
// it ends in "-2.db". The two-string arg() call fills %1 and %2 in one pass, after which the
// number takes %3 and the suffix %4.
QString backupName(const QByteArray &content, const QString &stamp, int number, const QString &suffix = ".db")
{
    return QStringLiteral("AppDatabase-%1-%2-%3%4").arg(sha1Of(content), stamp).arg(number).arg(suffix);
}

// Names begin alike and then differ by SHA-1, so their order on disk has nothing to do with age.
// Expected lists go through here to match the name order that files() returns.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// A clock that, each time it is read, looks from another thread whether the database lock is free.
class LockProbeClock : public ManualClock
{
public:
    using ManualClock::ManualClock;
    QDateTime now() const override
    {
        // The attempt needs a thread of its own. From the thread that already holds the lock, a
        // recursive mutex would grant it and a plain one leaves the result undefined, so neither
        // would show whether others are shut out.
        std::thread probe([this] {
            if (DbConnection::lock().try_lock()) {
                DbConnection::lock().unlock();
                ++freeReads;
            } else {
                ++heldReads;
            }
        });
        // Joining before the return means the counters are written by one thread at a time and can
        // be read afterwards without a lock of their own.
        probe.join();
        return ManualClock::now();
    }
    // Mutable because now() is const and still has to count.
    mutable int heldReads = 0;
    mutable int freeReads = 0;
};

const QString ReadonlyNotice = QStringLiteral("系统配置只读文件损坏，请联系厂家！");
} // namespace

class TestSystemBackup : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    QStringList notices;

    QString dbDir() const { return env->app(QStringLiteral("dbBackUp")); }
    QString cfgDir() const { return env->app(QStringLiteral("BackupFiles")); }
    // Hidden files are listed too, so a dotted file left behind by a rotation would break the
    // exact comparisons.
    QStringList files(const QString &dir) const
    {
        return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    void writeDb(const QByteArray &content) const { env->writeFile(QStringLiteral("AppDatabase.db"), content); }
    // Places a file straight into a backup folder, past the code under test, and creates the
    // folder if needed. The default content "x" does not match the SHA-1 in most names given here,
    // which is fine where content is never checked.
    void touch(const QString &dir, const QString &name, const QByteArray &content = "x") const
    {
        QDir().mkpath(dir);
        QFile f(QDir(dir).filePath(name));
        // A failed check leaves this helper but not the calling case, which runs on with the
        // failure recorded.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    void rotateDb() { SystemBackup::GetInstance()->SysFileBackup(AppDataBaseBackup, 2); }

private Q_SLOTS:
    void init()
    {
        // This start time gives the stamp 20240305120000 found in most expected names. A case that
        // advances the clock by 1000 ms gets 20240305120001 next.
        env = std::make_unique<TestEnv>(QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0)));
        notices.clear();
        UserNotice::setHandler([this](const QString &text) { notices << text; });
    }
    void cleanup()
    {
        // The handler captures this object and writes to its list, so it is taken out before the
        // environment goes.
        UserNotice::setHandler(nullptr);
        env.reset();
    }

    void firstRotationCreatesTheFolderAndOneBackup()
    {
        // Getting the instance creates both folders. The database folder is then removed again to
        // show that a rotation can also create it by itself.
        SystemBackup::GetInstance();
        QVERIFY(QDir(dbDir()).exists());
        QVERIFY(QDir(cfgDir()).exists());
        QVERIFY(QDir(dbDir()).removeRecursively());
        writeDb("database one");

        TestAccess::resetSyncCount();
        rotateDb();
        QCOMPARE(files(dbDir()), QStringList(backupName("database one", "20240305120000", 1)));
        QCOMPARE(TestEnv::readFile(QDir(dbDir()).filePath(files(dbDir()).first())), QByteArray("database one"));
        // Pins the exact number of syncs in a first rotation, so a flush dropped from or added to
        // the sequence shows up here.
        QCOMPARE(Syncer::count(), 6);
    }

    // A copy that fails (a full medium) costs no backup: none is deleted or renumbered before the new one is
    // complete, expired ones and those beyond the count included.
    void failedCopyDeletesNothing()
    {
        // Ten rotations one second apart fill the folder to its limit, with v10 numbered 1 and v1
        // numbered 10.
        for (int i = 1; i <= 10; ++i) {
            writeDb("v" + QByteArray::number(i));
            rotateDb();
            env->clock().advance(1000);
        }
        touch(dbDir(), backupName("old", "20230101000000", 11)); // expired and beyond the count
        const QStringList before = files(dbDir());
        QCOMPARE(before.size(), 11);
        writeDb("v11");
        // Returning false from the hook makes that step fail. Here each copy fails while other
        // steps may go on, so a deletion done too early would really happen and be noticed.
        TestAccess::setFileOpsHook([](FileOps::Step step, const QString &) { return step != FileOps::Step::Copy; });
        rotateDb();
        TestAccess::setFileOpsHook({});
        QCOMPARE(files(dbDir()), before);
        // The next rotation that can copy does all of it.
        rotateDb();
        // The new copy plus v10 to v2 make ten; v1 falls over the count and the planted 2023 file
        // goes as well.
        QCOMPARE(files(dbDir()).size(), 10);
    }

    void laterRotationsRenumberAndKeepTheCount()
    {
        writeDb("v1");
        rotateDb();
        env->clock().advance(1000);
        writeDb("v2");
        rotateDb();
        // The second rotation moves v1 from number 1 to 2 and gives the new copy number 1, while
        // v1 keeps its old stamp and SHA-1.
        QCOMPARE(files(dbDir()), sorted({backupName("v1", "20240305120000", 2),
                                          backupName("v2", "20240305120001", 1)}));

        // Twelve rotations in all: the ten newest stay, numbered by age.
        for (int i = 3; i <= 12; ++i) {
            env->clock().advance(1000);
            writeDb("v" + QByteArray::number(i));
            rotateDb();
        }
        QStringList expected;
        for (int i = 12; i >= 3; --i) {
            // v1 was copied at second 0, so v(i) has second i - 1. For i = 12 that is 12:00:11
            // with number 13 - 12 = 1, and for i = 3 it is 12:00:02 with number 10.
            const QString stamp = QDateTime(QDate(2024, 3, 5), QTime(12, 0, i - 1)).toString("yyyyMMddhhmmss");
            expected << backupName("v" + QByteArray::number(i), stamp, 13 - i);
        }
        QCOMPARE(files(dbDir()), sorted(expected));
    }

    // At every step of a rotation (seen before each file operation, where a power cut would stop it) the folder
    // holds at most ten backups, at least one complete backup numbered 1 and no other number twice; afterwards
    // exactly ten, numbered 1 to 10 by age, the new copy first. A folder that cuts of the past left over the count,
    // with several backups numbered 1, is brought back the same way and never grows.
    void rotationHoldsTheCountAtEveryStep_data()
    {
        QTest::addColumn<int>("present");  // backups before the rotation, numbered 1 to present ...
        QTest::addColumn<int>("ones");     // ... but the newest this many all numbered 1
        QTest::newRow("at the count") << 10 << 1;
        QTest::newRow("over the count, four numbered 1") << 13 << 4;
    }
    void rotationHoldsTheCountAtEveryStep()
    {
        QFETCH(int, present);
        QFETCH(int, ones);
        // Age 1 is the newest. In the second row, with 13 files and ones = 4, ages 1 to 4 get
        // number 1, age 5 gets 5 - 4 + 1 = 2 and age 13 gets 10. In the first row the number
        // equals the age.
        for (int age = present; age >= 1; --age) {
            const QByteArray content = "v" + QByteArray::number(age);
            const QString stamp = QDateTime(QDate(2024, 3, 5), QTime(11, 0, 0)).addSecs(-age).toString("yyyyMMddhhmmss");
            touch(dbDir(), backupName(content, stamp, qMax(1, age - ones + 1)), content);
        }
        writeDb("new");
        int most = 0;
        QStringList faults;
        // Checks the folder as it stands at one moment. Broken rules are collected as texts and
        // judged after the rotation, so one bad step does not hide the later ones. This lambda
        // returns nothing because QVERIFY leaves with a plain return, which the hook's bool lambda
        // could not contain.
        const auto look = [&] {
            QMap<int, int> numbers;
            int complete = 0;
            // Unlike files(), this listing leaves out hidden files, so just the visible names
            // count as backups.
            const QStringList names = QDir(dbDir()).entryList(QDir::Files);
            for (const QString &name : names) {
                QStringList fields;
                QVERIFY(BackUpWork::splitBackupName(QFileInfo(name).baseName(), &fields));
                const int n = fields.at(3).toInt();
                ++numbers[n];
                // Complete means that the SHA-1 of the content equals the one in the name, so a
                // half-written file numbered 1 does not count.
                complete += n == 1 && BackUpWork().getFlieSha1sum(QDir(dbDir()).filePath(name)) == fields.at(1).toLatin1();
            }
            most = qMax(most, int(names.size()));
            if (complete == 0)
                faults << QStringLiteral("no complete backup numbered 1");
            // Number 1 may occur more than once, since the new copy can stand beside the former
            // first one for a while. A repeat of another number is a fault.
            for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
                if (it.value() > 1 && it.key() != 1)
                    faults << QStringLiteral("number %1 twice").arg(it.key());
        };
        TestAccess::setFileOpsHook([&](FileOps::Step, const QString &) {
            look();
            return true;
        });
        rotateDb();
        TestAccess::setFileOpsHook({});
        // The hook runs before each operation, so the state after the last one needs a look of its
        // own.
        look();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
        // The peak is 10 for the first row and 13 for the second: the folder never holds more than
        // it started with, so room must be made before the new copy appears under a visible name.
        QCOMPARE(most, qMax(10, present));
        QStringList expected{backupName("new", "20240305120000", 1)};
        // Ages 1 to 9 move to numbers 2 to 10 behind the new copy. Age 10 and older drop out in
        // both rows.
        for (int age = 1; age <= 9; ++age) {
            const QString stamp = QDateTime(QDate(2024, 3, 5), QTime(11, 0, 0)).addSecs(-age).toString("yyyyMMddhhmmss");
            expected << backupName("v" + QByteArray::number(age), stamp, age + 1);
        }
        QCOMPARE(files(dbDir()), sorted(expected));
    }

    void numberOrderOutweighsAClockSetBack()
    {
        writeDb("old");
        rotateDb();
        // The clock goes back four days, so the newer copy gets the earlier stamp. Sorting by
        // stamp would put it second; the expected numbers show that the existing number decides.
        env->clock().setNow(QDateTime(QDate(2024, 3, 1), QTime(8, 0, 0)));
        writeDb("new");
        rotateDb();
        QCOMPARE(files(dbDir()), sorted({backupName("new", "20240301080000", 1),
                                          backupName("old", "20240305120000", 2)}));
    }

    void databaseRotationHoldsTheDatabaseLock()
    {
        writeDb("live");
        // Fetched before the probe goes in, so that clock reads during construction, which need
        // not hold the lock, are not counted.
        SystemBackup::GetInstance();
        LockProbeClock probe(env->clock().now());
        Clock::setInstance(&probe);
        rotateDb();
        // The probe lives on this stack frame, so the former clock is put back before the first
        // check that could return early and leave a dangling instance.
        Clock::setInstance(&env->clock());
        QCOMPARE(files(dbDir()).size(), 1);
        // Without at least one read under the lock, the zero in the next check would prove
        // nothing.
        QVERIFY(probe.heldReads > 0);
        QCOMPARE(probe.freeReads, 0);
    }

    // Settings follow a different limit from the database: the second rotation leaves one file,
    // numbered 1, instead of ten.
    void settingsRotationKeepsOnlyTheNewest()
    {
        env->writeFile(QStringLiteral("config/SystemConfig.ini"), "a=1\n");
        SystemBackup::GetInstance()->SysFileBackup(SysConfigFileBackup, 2);
        env->clock().advance(1000);
        env->writeFile(QStringLiteral("config/SystemConfig.ini"), "a=2\n");
        SystemBackup::GetInstance()->SysFileBackup(SysConfigFileBackup, 2);
        QCOMPARE(files(cfgDir()),
                 QStringList(QStringLiteral("SystemConfig-%1-20240305120001-1.ini").arg(sha1Of("a=2\n"))));
    }

    // The stamps used here are four days old, well inside the expiry time, so whatever disappears
    // does so because of its name. The name with an unreadable stamp has the right four fields,
    // stays and moves from number 1 to 2. A file with another base name keeps its number.
    void malformedNamesGoUnparsableStampsStay()
    {
        const QString sha = sha1Of("z");
        touch(dbDir(), QStringLiteral("AppDatabase-%1-20240301000000.db").arg(sha));     // three fields
        touch(dbDir(), QStringLiteral("appdatabase-%1-x-20240301000000-1.db").arg(sha)); // five, other case
        touch(dbDir(), QStringLiteral("AppDatabase-%1-notastamp-1.db").arg(sha));
        touch(dbDir(), QStringLiteral("Other-%1-20240301000000-1.db").arg(sha));
        touch(dbDir(), QStringLiteral(".AppDatabase-hidden"));
        writeDb("now");
        rotateDb();
        QCOMPARE(files(dbDir()), sorted({QStringLiteral(".AppDatabase-hidden"),
                                          backupName("now", "20240305120000", 1),
                                          QStringLiteral("AppDatabase-%1-notastamp-2.db").arg(sha),
                                          QStringLiteral("Other-%1-20240301000000-1.db").arg(sha)}));
    }

    // No database is written here. A rotation with a source would remove both planted files, one
    // for its malformed name and one for its age, so their survival shows that the source is
    // checked before any clean-up.
    void missingSourceTouchesNothing()
    {
        touch(dbDir(), QStringLiteral("AppDatabase-bad.db"));
        touch(dbDir(), QStringLiteral("AppDatabase-%1-20200101000000-1.db").arg(sha1Of("x")));
        const QStringList before = files(dbDir());
        rotateDb();
        QCOMPARE(files(dbDir()), before);
    }

    // One month before 31 March falls on the last day of February, the 28th in 2023 and the 29th
    // in 2024. A stamp exactly on that limit is kept and one second earlier is expired. A fixed
    // thirty days would reach back just to 1 March and lose the kept file too.
    void expiryIsOneCalendarMonth_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("expired");
        QTest::newRow("common year") << QDateTime(QDate(2023, 3, 31), QTime(10, 0, 0))
                                     << "20230228100000" << "20230228095959";
        QTest::newRow("leap year") << QDateTime(QDate(2024, 3, 31), QTime(10, 0, 0))
                                   << "20240229100000" << "20240229095959";
        QTest::newRow("leap year, 28th") << QDateTime(QDate(2024, 3, 31), QTime(10, 0, 0))
                                         << "20240229100000" << "20240228100000";
    }
    void expiryIsOneCalendarMonth()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, kept);
        QFETCH(QString, expired);
        env->clock().setNow(now);
        // The file to be kept starts with number 1 and ends with 2; the expired one leaves no gap,
        // as it had the last number.
        touch(dbDir(), QStringLiteral("AppDatabase-%1-%2-1.db").arg(sha1Of("k"), kept));
        touch(dbDir(), QStringLiteral("AppDatabase-%1-%2-2.db").arg(sha1Of("e"), expired));
        writeDb("now");
        rotateDb();
        QCOMPARE(files(dbDir()), sorted({backupName("k", kept, 2),
                                          backupName("now", now.toString("yyyyMMddhhmmss"), 1)}));
    }

    // The source ends in .bin, yet the backups get no suffix when the type is empty. The content
    // is the same both times and a second backup is still made, told apart by stamp and number.
    void emptyFileTypeGivesNoSuffix()
    {
        const QString src = env->app(QStringLiteral("data/Records.bin"));
        env->writeFile(QStringLiteral("data/Records.bin"), "r1");
        const QString folder = env->app(QStringLiteral("plainBackups"));
        BackUpWork work;
        work.fileBackup(src, folder, QString(), 3);
        env->clock().advance(1000);
        work.fileBackup(src, folder, QString(), 3);
        QCOMPARE(files(folder), sorted({QStringLiteral("Records-%1-20240305120000-2").arg(sha1Of("r1")),
                                         QStringLiteral("Records-%1-20240305120001-1").arg(sha1Of("r1"))}));
    }

    void sha1IsOfTheWholeFile()
    {
        // The size is no multiple of a usual block size and the last byte differs from the rest,
        // so a hash that loses the tail or stops after the first block gives another value.
        QByteArray big(3 * 1024 * 1024 + 17, 'q');
        big[big.size() - 1] = 'z';
        env->writeFile(QStringLiteral("big.bin"), big);
        BackUpWork work;
        QCOMPARE(QString::fromLatin1(work.getFlieSha1sum(env->app(QStringLiteral("big.bin")))), sha1Of(big));
        // An absent file yields the SHA-1 of empty input instead of an empty answer, so callers
        // cannot detect absence by testing for an empty result.
        QCOMPARE(work.getFlieSha1sum(env->app(QStringLiteral("absent"))),
                 QByteArray("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    }

    // Each row pins one answer of fileCheckRecover: 0 file matches backup number 1, 2 restored, 3
    // backup does not match its own name, 4 no backup numbered 1, 5 no file to check, 6 copying
    // back failed. The file changes for answer 2 and for no other.
    void checkRecover_data()
    {
        QTest::addColumn<QByteArray>("file");      // empty: no file
        QTest::addColumn<QStringList>("backups");  // names, "%sha" and "%bad" standing for a SHA-1
        QTest::addColumn<bool>("copyFails");       // the copy over the file fails (a full medium, a failed flush)
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("fileAfter");
        const QByteArray good = "backup content";
        const QStringList numbered{"AppDatabase-%sha-20240301000000-2.db", "AppDatabase-%sha-20240302000000-1.db"};
        QTest::newRow("same") << good << QStringList{"AppDatabase-%sha-20240301000000-1.db"} << false << 0 << good;
        QTest::newRow("restored") << QByteArray("changed") << numbered << false << 2 << good;
        QTest::newRow("backup not put back") << QByteArray("changed") << numbered << true << 6 << QByteArray("changed");
        QTest::newRow("damaged backup") << QByteArray("changed")
                                        << QStringList{"AppDatabase-%bad-20240301000000-1.db"} << false << 3
                                        << QByteArray("changed");
        QTest::newRow("only older numbers") << QByteArray("changed")
                                            << QStringList{"AppDatabase-%sha-20240301000000-2.db",
                                                           "AppDatabase-%sha-20240301000000.db"}
                                            << false << 4 << QByteArray("changed");
        QTest::newRow("empty folder") << QByteArray("changed") << QStringList{} << false << 4 << QByteArray("changed");
        QTest::newRow("no file") << QByteArray() << QStringList{"AppDatabase-%sha-20240301000000-1.db"} << false << 5
                                 << QByteArray();
    }
    void checkRecover()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, backups);
        QFETCH(bool, copyFails);
        QFETCH(int, result);
        QFETCH(QByteArray, fileAfter);
        const QByteArray good = "backup content";
        const QString db = env->app(QStringLiteral("AppDatabase.db"));
        if (!file.isEmpty())
            writeDb(file);
        QDir().mkpath(dbDir());
        for (QString name : backups) {
            // Each backup gets the same good content, so a name with "%bad" stands for a damaged
            // one: its SHA-1 belongs to other bytes.
            name.replace("%sha", sha1Of(good)).replace("%bad", sha1Of("something else"));
            touch(dbDir(), name, good);
        }
        const QStringList before = files(dbDir());
        if (copyFails)
            TestAccess::setFileOpsHook([db](FileOps::Step step, const QString &path) {
                // Fails just the copy whose path is the database itself, so copies to other paths
                // would still work.
                return !(step == FileOps::Step::Copy && path == db);
            });
        BackUpWork work;
        const int answer = work.fileCheckRecover(db, dbDir());
        TestAccess::setFileOpsHook({});
        QCOMPARE(answer, result);
        // An empty fileAfter also means that the file must not exist: the check does not create a
        // missing database from its backup.
        QCOMPARE(QFileInfo::exists(db), !fileAfter.isEmpty());
        QCOMPARE(TestEnv::readFile(db), fileAfter);
        // Whatever the answer, the check leaves the backup folder as it was.
        QCOMPARE(files(dbDir()), before);
    }

    // Operation 5 on a folder without backups ends with the same first backup as operation 2 would
    // make.
    void databaseCheckWithoutBackupRotates()
    {
        writeDb("live");
        SystemBackup::GetInstance()->SysFileBackup(AppDataBaseBackup, 5);
        QCOMPARE(files(dbDir()), QStringList(backupName("live", "20240305120000", 1)));
    }

    // Operation 1 makes a plain copy whose name has a stamp but no SHA-1 and no number, outside
    // the numbered scheme.
    void breakCopy()
    {
        writeDb("live");
        SystemBackup::GetInstance()->SysFileBackup(AppDataBaseBackup, 1);
        QCOMPARE(files(dbDir()), QStringList("AppDatabase20240305120000.BREAK"));
        QCOMPARE(TestEnv::readFile(QDir(dbDir()).filePath("AppDatabase20240305120000.BREAK")), QByteArray("live"));
    }

    // Operation 3 keeps one reference copy of the settings, so the second call replaces that of
    // "first". Operation 4 puts the reference back over edited settings.
    void referenceCopyAndRestore()
    {
        const QString settings = SystemConfig::settingsPath();
        env->writeFile(QStringLiteral("config/SystemConfig.ini"), "first\n");
        SystemBackup *backup = SystemBackup::GetInstance();
        backup->SysFileBackup(SysConfigFileBackup, 3);
        env->writeFile(QStringLiteral("config/SystemConfig.ini"), "second\n");
        backup->SysFileBackup(SysConfigFileBackup, 3);
        // A valid rotating backup with other content lies beside the reference. Restoring from it
        // would give "x" instead of "second".
        touch(cfgDir(), QStringLiteral("SystemConfig-%1-20240305120000-1.ini").arg(sha1Of("x")));
        QCOMPARE(files(cfgDir()), sorted({QStringLiteral("SystemConfig-%1-20240305120000-1.ini").arg(sha1Of("x")),
                                           QStringLiteral("SystemReadonlyConfig_%1.ini").arg(sha1Of("second\n"))}));

        env->writeFile(QStringLiteral("config/SystemConfig.ini"), "edited\n");
        backup->SysFileBackup(SysConfigFileBackup, 4);
        QCOMPARE(TestEnv::readFile(settings), QByteArray("second\n"));
        QVERIFY(notices.isEmpty());
    }

    // With no settings to copy, the former reference must survive; deleting it before the source
    // is known to exist would lose the last good copy.
    void referenceCopyNeedsASettingsFile()
    {
        env->writeFile(QStringLiteral("config/SystemConfig.ini"), "first\n");
        SystemBackup *backup = SystemBackup::GetInstance();
        backup->SysFileBackup(SysConfigFileBackup, 3);
        QVERIFY(QFile::remove(SystemConfig::settingsPath()));
        backup->SysFileBackup(SysConfigFileBackup, 3);
        QCOMPARE(files(cfgDir()), QStringList(QStringLiteral("SystemReadonlyConfig_%1.ini").arg(sha1Of("first\n"))));
    }

    // An empty name means that no reference file is planted. The other rows have content that does
    // not match the name, or a name with nothing to match against.
    void damagedReferenceShowsTheNotice_data()
    {
        QTest::addColumn<QString>("copyName");
        QTest::addColumn<QByteArray>("copyContent");
        QTest::newRow("missing") << QString() << QByteArray();
        QTest::newRow("damaged") << QStringLiteral("SystemReadonlyConfig_%1.ini").arg(sha1Of("good\n"))
                                 << QByteArray("tampered\n");
        QTest::newRow("no SHA-1 in the name") << QStringLiteral("SystemReadonlyConfig.ini") << QByteArray("good\n");
    }
    void damagedReferenceShowsTheNotice()
    {
        QFETCH(QString, copyName);
        QFETCH(QByteArray, copyContent);
        SystemBackup *backup = SystemBackup::GetInstance();
        if (!copyName.isEmpty())
            touch(cfgDir(), copyName, copyContent);
        env->writeFile(QStringLiteral("config/SystemConfig.ini"), "current\n");
        backup->SysFileBackup(SysConfigFileBackup, 4);
        // Exactly one notice is shown, and the settings in use stay untouched when there is no
        // sound reference to restore.
        QCOMPARE(notices, QStringList(ReadonlyNotice));
        QCOMPARE(TestEnv::readFile(SystemConfig::settingsPath()), QByteArray("current\n"));
    }

    void fileHelpers()
    {
        touch(cfgDir(), "b_match.txt", "1");
        touch(cfgDir(), "a_match.txt", "1");
        touch(cfgDir(), "A_MATCH.txt", "12");
        touch(cfgDir(), "other.txt", "1");
        SystemBackup *backup = SystemBackup::GetInstance();
        // The leftover entry shows that the list is cleared before it is filled, also when nothing
        // is found.
        QStringList found{"stale"};
        // Matching is by part of the name and case-sensitive, so A_MATCH.txt is left out. The last
        // argument chooses between bare names and full paths.
        QVERIFY(backup->isFileExist(cfgDir(), "match", found, false));
        QCOMPARE(found, QStringList({"a_match.txt", "b_match.txt"}));
        QVERIFY(backup->isFileExist(cfgDir(), "other", found, true));
        QCOMPARE(found, QStringList(cfgDir() + "/other.txt"));
        QVERIFY(!backup->isFileExist(cfgDir(), "none", found, true));
        QVERIFY(found.isEmpty());

        QVERIFY(backup->fileIsSame(cfgDir() + "/a_match.txt", cfgDir() + "/b_match.txt"));
        // These two names differ just in case and the contents in length, "1" against "12", so the
        // file system must tell upper from lower case.
        QVERIFY(!backup->fileIsSame(cfgDir() + "/a_match.txt", cfgDir() + "/A_MATCH.txt"));
        QVERIFY(!backup->fileIsSame(cfgDir() + "/a_match.txt", cfgDir() + "/absent"));
    }
};

VETPCR_TEST_MAIN(TestSystemBackup)
#include "tst_systembackup.moc"
