// Child processes of the data-safety tests, and the soak that kills them by the hundred.
//
//   datastore_crashtool step <app dir> <rotate|rekey|restore> <step> <kill|fail>
//       Starts the store on the app dir, then runs one operation with a power cut (kill) or a failing file
//       operation (fail) at the given step; writes "S <n> <what>" before every step and "D" when done.
//         rotate   adds the row "new" and commits (the commit ends in a rotation of the backups)
//         rekey    adds the row "unbacked" without a commit, then changes the database key to "k3y-new"
//         restore  the step counting starts before the start-up's own open (for a damaged database)
//         clear    clears the instrument's data as the identity and dealer screens do
//         import   imports the database file given as a fifth argument as the data-management screen does, then
//                  reopens the database
//   datastore_crashtool writer <app dir> <seed> <first serial> <step>
//       Starts the store, then stores rows ("R<serial>") and commits each, changing the key and writing settings
//       now and then; writes "A <sample id>" once a commit has returned and "K" once a key change has. Killed at the given step (0: never) or
//       from outside.
//   datastore_crashtool fill <app dir> <step>
//       Starts the store, fills the app dir's file system but for a few pages, then stores rows ("F<n>") one by
//       one until three were refused, removes what filled it and stores one more; writes "T <id>" before each store,
//       then "A <id>" once it was stored or "R <id>" once it was refused, and "D" when done. The SQLite file call
//       that writes (write, sync, truncation, delete) numbered step from the first store on kills it (0: never).
//   datastore_crashtool soak [--kills N] [--seed S] [--dir D]
//       The power cuts at scale; prints the figures and exits 1 when a row was lost, a state had no backup
//       numbered 1 or a database came up empty while a good copy existed.

#include "CipherTestVfs.h"
#include "DataSafetyRig.h"
#include "TestAccess.h"
#include "SoakOptions.h"

#include "platform/Clock.h"
#include "settings/UsbDataTransfer.h"
#include "ManualClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

void say(const QByteArray &line)
{
    const QByteArray text = line + '\n';
    if (::write(STDOUT_FILENO, text.constData(), size_t(text.size())) != text.size())
        _exit(5);
}

void useAppDir(const QString &dir)
{
    Paths::setAppDir(dir);
    // A SIGKILL keeps what the kernel already holds, so the flushes only cost time here.
    TestAccess::setRealSync(false);
}

int step(const QStringList &a)
{
    if (a.size() < 4)
        return 2;
    useAppDir(a[0]);
    static ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 1, 0)));
    Clock::setInstance(&clock);
    const QString operation = a[1];
    const long at = a[2].toLong();
    const bool fail = a[3] == QLatin1String("fail");

    if (operation == QLatin1String("restore")) {
        DataSafetyRig::cutPowerAtStep(at, fail);
        DataSafetyRig::startStore();
    } else {
        auto dbm = DataSafetyRig::startStore();
        if (!dbm->isOpen())
            return 3;
        if (operation == QLatin1String("rotate")) {
            if (!DataSafetyRig::addRow(QStringLiteral("new"), 0))
                return 4;
            DataSafetyRig::cutPowerAtStep(at, fail);
            dbm->commitExecToDb();
        } else if (operation == QLatin1String("rekey")) {
            // A row that no backup holds yet: only the database itself has it.
            if (!DataSafetyRig::addRow(QStringLiteral("unbacked"), 0))
                return 4;
            DataSafetyRig::cutPowerAtStep(at, fail);
            QSqlDatabase db = QSqlDatabase::database();
            dbm->changePassword(db, QStringLiteral("k3y-new"));
        } else if (operation == QLatin1String("clear")) {
            DataSafetyRig::cutPowerAtStep(at, fail);
            DbManage::clearAllData();
        } else if (operation == QLatin1String("import") && a.size() > 4) {
            DataSafetyRig::cutPowerAtStep(at, fail);
            if (UsbDataTransfer::importDatabase(a[4]))
                dbm->openDb();
        } else {
            return 2;
        }
    }
    DataSafetyRig::cutPowerAtStep(0);
    say("D");
    return 0;
}

int writer(const QStringList &a)
{
    if (a.size() < 4)
        return 2;
    useAppDir(a[0]);
    QRandomGenerator random(a[1].toULongLong());
    int serial = a[2].toInt();
    auto dbm = DataSafetyRig::startStore();
    if (!dbm->isOpen())
        return 3;
    DataSafetyRig::cutPowerAtStep(a[3].toLong());
    for (int row = 0; row < 25; ++row, ++serial) {
        const QString id = QStringLiteral("R%1").arg(serial);
        if (!DataSafetyRig::addRow(id, serial))
            return 4;
        dbm->commitExecToDb();
        say("A " + id.toLatin1());
        if (random.bounded(6) == 0) {
            QSqlDatabase db = QSqlDatabase::database();
            if (dbm->changePassword(db, QStringLiteral("k%1").arg(random.bounded(0x100000u, 0xffffffu), 0, 16)))
                say("K");
        }
        if (random.bounded(3) == 0)
            SystemConfig::GetInstance()->setBacklight(int(random.bounded(1, 11)));
    }
    return 0;
}

int fill(const QStringList &a)
{
    if (a.size() < 2)
        return 2;
    // Below the cipher, so that SQLite's own file calls are the steps.
    CipherTestVfs::install();
    CipherTestVfs::state().realSync = false;
    useAppDir(a[0]);
    static ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 1, 0)));
    Clock::setInstance(&clock);
    auto dbm = DataSafetyRig::startStore();
    if (!dbm->isOpen())
        return 3;
    // Full but for a few pages: the next rows and their journals find room for a while.
    const QString filler = Paths::app(QStringLiteral("filler"));
    {
        QFile fill(filler);
        if (!fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return 3;
        const QByteArray page(4096, 'f');
        while (fill.write(page) == page.size()) {
        }
        if (!fill.resize(qMax<qint64>(0, fill.size() - 2 * page.size())))
            return 3;
    }
    CipherTestVfs::failAt(a[1].toLongLong(), CipherTestVfs::Fault::Kill);
    int refused = 0;
    int serial = 1000;
    for (; refused < 3; ++serial) {
        const QByteArray id = "F" + QByteArray::number(serial);
        say("T " + id);
        const bool stored = DataSafetyRig::addRow(QString::fromLatin1(id), serial);
        say((stored ? "A " : "R ") + id);
        refused += stored ? 0 : 1;
        if (serial > 1200)
            return 4; // the medium never filled
    }
    if (!QFile::remove(filler))
        return 3;
    const QByteArray id = "F" + QByteArray::number(serial);
    say("T " + id);
    if (!DataSafetyRig::addRow(QString::fromLatin1(id), serial))
        return 4;
    say("A " + id);
    CipherTestVfs::failAt(0, CipherTestVfs::Fault::None);
    say("D");
    return 0;
}

// The key line of the settings file replaced by junk, as a torn write of the file would leave it.
void damageKeyLine()
{
    const QString path = Paths::app(QStringLiteral("config/SystemConfig.ini"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    text.replace(QRegularExpression(QStringLiteral("(\\[DbConfig\\][^\\[]*?)Key=[^\\n]*")),
                 QStringLiteral("\\1Key=\x01\x02junk"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text.toUtf8());
}

struct Figures
{
    int rounds = 0;
    int kills = 0;
    long long acknowledged = 0;
    int keyChanges = 0;
    long long lostRows = 0;
    int noBackupOne = 0;
    int mostBackups = 0;
    int emptyWhileGood = 0;
    int pageDamages = 0;
    int keyLineDamages = 0;
    int setAsideEvents = 0;
    int restores = 0;
    QStringList failures;
};

int soak(const QStringList &a)
{
    const SoakOptions options(a, 250);
    const int kills = options.kills;
    QString dir = options.dir;
    const quint64 seed = options.seed;
    QTemporaryDir temp;
    if (dir.isEmpty())
        dir = temp.path();
    QDir(dir).removeRecursively();
    QDir().mkpath(dir + QStringLiteral("/config"));
    QDir().mkpath(dir + QStringLiteral("/debugLog"));
    {
        QFile ini(dir + QStringLiteral("/config/SystemConfig.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
        ini.write("[ISNConfig]\nISN=SOAK000001\n");
    }
    useAppDir(dir);
    // The store's debug lines would bury the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    DataSafetyRig::forgetTheStore();
    SystemConfig::GetInstance()->setDbKey(QStringLiteral("soak-k0"));
    DataSafetyRig::forgetTheStore();

    std::printf("soak: seed %llu, %d kills wanted, app dir %s\n", static_cast<unsigned long long>(seed), kills,
                qPrintable(dir));
    std::fflush(stdout);
    QRandomGenerator random(seed);
    QSet<QString> acked;
    Figures fig;
    QElapsedTimer timer;
    timer.start();
    while (fig.kills < kills && fig.rounds < kills * 3) {
        ++fig.rounds;
        // Half the writers kill themselves at a drawn step (a file operation or a sync); the other half are killed
        // from here after a drawn number of acknowledged rows and a short drawn delay, which also lands inside
        // SQLite's own writes.
        const bool selfKill = random.bounded(2) == 0;
        const long at = selfKill ? long(random.bounded(1, 400)) : 0;
        const int afterAcks = int(random.bounded(0, 12));
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setStandardErrorFile(QProcess::nullDevice());
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("writer"), dir, QString::number(random.generate64()),
                     QString::number(fig.rounds * 100), QString::number(at)});
        if (!child.waitForStarted()) {
            fig.failures << QStringLiteral("round %1: writer did not start").arg(fig.rounds);
            break;
        }
        int acksThisRound = 0;
        bool killed = false;
        QByteArray lastLine;
        while (child.state() != QProcess::NotRunning || child.canReadLine()) {
            if (!child.canReadLine() && !child.waitForReadyRead(20000)) {
                if (child.state() == QProcess::NotRunning)
                    continue;
                QFile wchan(QStringLiteral("/proc/%1/wchan").arg(child.processId()));
                const QByteArray where = wchan.open(QIODevice::ReadOnly) ? wchan.readAll() : QByteArray();
                fig.failures << QStringLiteral("round %1: writer hangs after \"%2\" (%3)")
                                    .arg(fig.rounds)
                                    .arg(QString::fromLatin1(lastLine), QString::fromLatin1(where));
                if (qEnvironmentVariableIsSet("SOAK_STACKS")) {
                    QProcess gdb;
                    gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(child.processId()),
                                                      QStringLiteral("-batch"), QStringLiteral("-ex"),
                                                      QStringLiteral("thread apply all bt")});
                    gdb.waitForFinished(60000);
                    std::printf("%s\n", gdb.readAllStandardOutput().constData());
                }
                ::kill(pid_t(child.processId()), SIGKILL);
                break;
            }
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                lastLine = line;
                if (line == "K")
                    ++fig.keyChanges;
                if (!line.startsWith("A "))
                    continue;
                acked.insert(QString::fromLatin1(line.mid(2)));
                ++fig.acknowledged;
                ++acksThisRound;
            }
            if (!selfKill && !killed && acksThisRound >= afterAcks) {
                ::usleep(useconds_t(random.bounded(0, 30000)));
                ::kill(pid_t(child.processId()), SIGKILL);
                killed = true;
            }
        }
        child.waitForFinished(20000);
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line == "K")
                ++fig.keyChanges;
            if (line.startsWith("A ")) {
                acked.insert(QString::fromLatin1(line.mid(2)));
                ++fig.acknowledged;
            }
        }
        if (child.exitStatus() == QProcess::CrashExit)
            ++fig.kills;

        // The state the power cut left.
        const int backups = int(QDir(DataSafetyRig::backupDir()).entryList(QDir::Files).size());
        fig.mostBackups = qMax(fig.mostBackups, backups);
        if (backups > 10)
            fig.failures << QStringLiteral("round %1: %2 backups").arg(fig.rounds).arg(backups);
        if (!acked.isEmpty() && DataSafetyRig::completeNumberOnes() == 0) {
            ++fig.noBackupOne;
            fig.failures << QStringLiteral("round %1: no complete backup numbered 1").arg(fig.rounds);
        }
        if (random.bounded(4) == 0) {
            DataSafetyRig::damagePageOne(DataSafetyRig::databasePath());
            ++fig.pageDamages;
        }
        if (random.bounded(10) == 0) {
            damageKeyLine();
            ++fig.keyLineDamages;
        }

        // The next start, as start-up does it.
        int opened = 0;
        {
            auto dbm = DataSafetyRig::startStore(&opened);
            const QStringList ids = dbm->isOpen() ? DataSafetyRig::sampleIds() : QStringList();
            const QSet<QString> present(ids.begin(), ids.end());
            int lost = 0;
            for (auto it = acked.begin(); it != acked.end();) {
                if (!present.contains(*it)) {
                    ++lost;
                    it = acked.erase(it);
                } else {
                    ++it;
                }
            }
            if (lost) {
                fig.lostRows += lost;
                fig.failures << QStringLiteral("round %1: %2 acknowledged rows lost").arg(fig.rounds).arg(lost);
            }
            if (ids.isEmpty() && (lost > 0 || !acked.isEmpty())) {
                ++fig.emptyWhileGood;
                fig.failures << QStringLiteral("round %1: empty database").arg(fig.rounds);
            }
            if (opened == 0)
                ++fig.setAsideEvents;
        }
        DataSafetyRig::forgetTheStore();
        if (fig.rounds % 25 == 0) {
            std::printf("  after %d rounds: %d kills, %lld rows acknowledged\n", fig.rounds, fig.kills,
                        fig.acknowledged);
            std::fflush(stdout);
        }
    }
    const int setAside = int(DataSafetyRig::setAsideFiles().size());
    const bool good = fig.lostRows == 0 && fig.noBackupOne == 0 && fig.emptyWhileGood == 0
                      && fig.kills >= kills && fig.failures.isEmpty();
    std::printf("soak: %d rounds in %.1f s\n"
                "  kills (SIGKILL)                              %d\n"
                "  rows acknowledged (commit returned)          %lld\n"
                "  key changes acknowledged                     %d\n"
                "  page-1 damages after a kill                  %d\n"
                "  settings key-line damages after a kill       %d\n"
                "  acknowledged rows lost                       %lld\n"
                "  states with no backup numbered 1             %d\n"
                "  most backups after a kill (limit 10)         %d\n"
                "  empty databases while a good copy existed    %d\n"
                "  starts that set a file aside                 %d\n"
                "  set-aside files at the end                   %d\n"
                "soak: %s\n",
                fig.rounds, timer.elapsed() / 1000.0, fig.kills, fig.acknowledged, fig.keyChanges, fig.pageDamages,
                fig.keyLineDamages, fig.lostRows, fig.noBackupOne, fig.mostBackups, fig.emptyWhileGood, fig.setAsideEvents, setAside,
                good ? "PASS" : "FAIL");
    for (const QString &failure : std::as_const(fig.failures))
        std::printf("  failure: %s\n", qPrintable(failure));
    return good ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString mode = args.isEmpty() ? QString() : args.takeFirst();
    if (mode == QLatin1String("step"))
        return step(args);
    if (mode == QLatin1String("writer"))
        return writer(args);
    if (mode == QLatin1String("fill"))
        return fill(args);
    if (mode == QLatin1String("soak"))
        return soak(args);
    std::fprintf(stderr, "usage: datastore_crashtool step|writer|fill|soak ...\n");
    return 2;
}
