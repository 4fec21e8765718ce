#include "../datastore/SampleInfoFixture.h"
#include "ManualClock.h"
#include "RecordingCommandRunner.h"
#include "../shell/MainWindowFixture.h"
#include "ScriptedAnswers.h"
#include "EveryDebugLine.h"
#include "GuiStallProbe.h"
#include "SigningKeys.h"
#include "TestAccess.h"

#include "core/SignatureVerify.h"
#include "datastore/DatabaseImport.h"
#include "datastore/DbManage.h"
#include "datastore/HandedNumbers.h"
#include "datastore/LogInfoAccess.h"
#include "datastore/LogOpt.h"
#include "instrument/Instrument.h"
#include "measure/CurveAnalysis.h"
#include "measure/Run.h"
#include "core/Common.h"
#include "platform/CheckedFile.h"
#include "platform/FileOps.h"
#include "platform/FileSystemStats.h"
#include "platform/Syncer.h"
#include "settings/DataManageWidget.h"
#include "settings/UsbDataTransfer.h"
#include "core/CommandEventTypes.h"
#include "ui/widgets/TumblerDateTime.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString Isn = QStringLiteral("2024000001");
const QString Mount = QStringLiteral("/run/media/udisk11110");
const QStringList UsbButtons = {"btn_Importing", "btn_Export", "btn_Export_log", "btn_Importing_2"};

using Commands = QList<QPair<int, QVariant>>;

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// The sample ids of the current database through the calling thread's own connection, sorted.
QStringList storedIds()
{
    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery query(DbConnection::forThisThread());
    QStringList ids;
    if (query.exec(QStringLiteral("SELECT SampleId FROM SampleInfoTable")))
        while (query.next())
            ids << query.value(0).toString();
    ids.sort();
    return ids;
}

// The same through a connection that a worker thread opens for itself.
QStringList storedIdsOnAWorker()
{
    QStringList ids;
    QThread *worker = QThread::create([&ids] { ids = storedIds(); });
    worker->start();
    worker->wait();
    delete worker;
    return ids;
}

// The schema of a database file: each entry's type, name and statement, sorted.
QStringList schemaOf(const QString &path)
{
    QStringList out;
    {
        QSqlDatabase db = DbConnection::open(QStringLiteral("schema"), path, SystemConfig::GetInstance()->getDbKey());
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master")))
            while (query.next())
                out << query.value(0).toString() + " " + query.value(1).toString() + " " + query.value(2).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("schema"));
    out.sort();
    return out;
}

// n operation-log lines from the day `from` ("YYYY-MM-DD") on, 9999 a day, each under the key, Date and Time the
// instrument writes; id, outline and daily are SQL expressions (of the line's number x). (Put together without arg():
// printf's and strftime's formats hold what arg() reads as its own.)
QString logLines(int n, const QString &id, const QString &outline, const QString &daily,
                 const QString &from = QStringLiteral("2023-01-01"))
{
    return QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ") + QString::number(n)
           + QStringLiteral("), d(x, day) AS (SELECT x, strftime('%Y%m%d', '") + from
           + QStringLiteral("', '+' || ((x - 1) / 9999) || ' days') FROM n) INSERT INTO LogInfoTable SELECT day || "
                            "printf('%04d', (x - 1) % 9999 + 1), ")
           + id + QStringLiteral(", ") + outline + QStringLiteral(", ") + daily + QStringLiteral(", day, '100000' FROM d");
}

// n sample rows under the instrument's own keys from the day `from` ("YYYY-MM-DD") on, the day's numbers from first
// (001 unless given), 999 a day, each dated its day; isDone an SQL expression (of the row's place x, from 1).
QString ownKeyRows(int n, const QString &from, const QString &isDone, int first = 1)
{
    const QString number = QStringLiteral("(x + ") + QString::number(first - 2) + QStringLiteral(")");
    return QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ") + QString::number(n)
           + QStringLiteral("), d(x, day, number) AS (SELECT x, strftime('%Y%m%d', '") + from + QStringLiteral("', '+' || (")
           + number + QStringLiteral(" / 999) || ' days'), ") + number
           + QStringLiteral(" % 999 + 1 FROM n) INSERT INTO SampleInfoTable(Key, SampleId, isDone, date, time) SELECT "
                            "day || printf('%03d', number), 'FILE', ")
           + isDone + QStringLiteral(", day, '100000' FROM d");
}

// One run of eight wells, each of a dual panel, made as the measurement screen makes it and fed its forty cycles of
// readings as the engine sends them: its sixteen rows are analysed and stored as every run's are. How many of them
// it stored, by its own report (-1 when it made none).
int runOfSixteen(const QString &sampleId)
{
    QList<SampleInfoModel *> records;
    for (int i = 0; i < Run::Curves; ++i) {
        records << new SampleInfoModel;
        records.last()->initModel();
        records.last()->m_sampleId = sampleId;
        records.last()->m_panelType = PanelTypeChannel[0][0];
    }
    int stored = 0;
    int made = -1;
    {
        QDir().mkpath(Paths::app(QStringLiteral("Rawdata")));
        Run run(PCR_ARG_DNA, records, *Instrument::instance());
        QObject::connect(&run, &Run::sendCmd, [](int cmd, const QVariant &value) {
            if (cmd == Cmd_singleSampleUpload)
                delete value.value<SampleInfoModel *>();
        });
        QObject::connect(&run, &Run::rowStored, [&stored](const CurveRow &, bool ok) { stored += ok ? 1 : 0; });
        QObject::connect(&run, &Run::rowsStored, [&made](const QList<CurveRow> &rows, const QStringList &) {
            made = int(rows.size());
        });
        for (int cycle = 0; cycle < CurveCorrection::Cycles; ++cycle) {
            CycleReadings readings;
            readings.cycle = cycle + 1;
            // Half the curves rise, each at a Ct of its own, the others stay flat.
            for (int k = 0; k < Run::Curves; ++k)
                readings.values[k] = k % 2 ? 300 + k : 400 + int(3000 / (1 + std::exp(-(cycle + 1 - 16 - k) / 1.5)));
            run.takeReadings(readings);
        }
    }
    qDeleteAll(records);
    return made == Run::Curves ? stored : -1;
}

// How many rows of the current database's sample table meet the condition (all when it is empty).
qint64 count(const QString &condition)
{
    return SampleInfoFixture::scalar(QStringLiteral("SELECT count(*) FROM SampleInfoTable")
                                     + (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition))
        .toLongLong();
}

// The test's clock, but every look at the time off the GUI thread finds it later than the last by more than a
// step on a stick's database may take.
class SlowStepsClock : public ManualClock
{
public:
    qint64 monotonicMs() const override
    {
        const qint64 now = ManualClock::monotonicMs();
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            return now;
        return now + ++m_looks * (DatabaseImport::StepBoundMs + 1);
    }

private:
    mutable std::atomic<qint64> m_looks{0};
};

// Every file under folder but the debug log and the settings, with a digest of its content (links as their target).
QStringList snapshot(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = path.mid(folder.size());
        // The log, and the settings, which the screen's own getters write back with their defaults.
        if (name.startsWith(QLatin1String("/debugLog")) || name.startsWith(QLatin1String("/config/SystemConfig")))
            continue;
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            out << name + " -> " + info.symLinkTarget();
        else if (info.isFile())
            out << name + " " + QCryptographicHash::hash(TestEnv::readFile(path), QCryptographicHash::Md5).toHex();
        else
            out << name + "/";
    }
    out.sort();
    return out;
}

// A special file that is no regular file: a character device like /dev/zero where one may be made (not inside a
// user namespace), else a socket.
bool makeSpecialFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 5)) == 0)
        return true;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

} // namespace

// The real main window with the real data-management screen, on a database opened as start-up opens it (under
// the device key) and a USB stick folder under the sys root.
class DataScreenFixture : public MainWindowFixture, public ScriptedAnswers
{
public:
    DataScreenFixture()
    {
        SystemConfig::GetInstance()->setISN(Isn);
        // The shell fixture left a plain database with a log table; start from none, as a first start does.
        DbConnection::closeEveryThread();
        DbConnection::closeThisThread();
        QFile::remove(live());
        db = std::make_unique<DbManage>();
        QVERIFY(db->openDb() != -1);
        db->CreateAllTable();
        SampleInfoAccess::resetRowCount();
        makeAndRun();
        window->setDbManage(db.get());
        env->commands().clear();
        onBox = [this](QDialog *) { barAtNotice << qMakePair(!bar()->isHidden(), bar()->value()); };
    }
    ~DataScreenFixture()
    {
        TestAccess::setCheckedFileHook({});
        TestAccess::setFileSystemQuery({});
        ModalAnswerer::clear();
        TestAccess::setFileOpsHook({});
        TestAccess::setSyncHook({});
        if (window)
            window->setDbManage(nullptr);
        delete window;
        window = nullptr;
        flushDeletes();
        db.reset();
    }

    static QString live() { return Paths::app(QStringLiteral("AppDatabase.db")); }
    static QString mount() { return Paths::sys(Mount); }
    static QString stick(const QString &name) { return QDir(mount()).filePath(name); }
    static void mountStick() { QVERIFY(QDir().mkpath(mount())); }

    DataManageWidget *open()
    {
        request(IFunWidget::WGT_DATA_MANAGE);
        auto *screen = qobject_cast<DataManageWidget *>(window->currentFunWidget());
        commands = std::make_unique<QSignalSpy>(screen, &IFunWidget::sendCmd);
        return screen;
    }
    DataManageWidget *screen() const { return qobject_cast<DataManageWidget *>(window->currentFunWidget()); }
    // The stick's "AppDatabase.db" imported through the screen, the question answered yes, and the notice that
    // follows: taken, or refused. Only the import's debug lines are left to look at.
    void importAnswered(bool taken)
    {
        shown.clear();
        EveryDebugLine::clear();
        answer({"saveBtn"});
        press("btn_Importing");
        flushDeletes();
        const QStringList refused = EveryDebugLine::all().filter(QStringLiteral("database import refused"));
        if (taken)
            QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));
        QCOMPARE(shown, (QStringList{"是否導入AppDatabase.db",
                                     taken ? "AppDatabase.db導入成功!" : "AppDatabase.db導入失敗!"}));
    }
    void importTaken() { importAnswered(true); }
    // The live database exported through the screen, and the export put where an import takes the stick's file from.
    void exportBackToStick()
    {
        shown.clear();
        answer({"saveBtn"});
        press("btn_Export");
        flushDeletes();
        QCOMPARE(shown, (QStringList{"是否進行數據導出？", "數據導出成功!"}));
        const QString file = stick(QStringLiteral("AppDatabase.db"));
        QVERIFY(!QFileInfo::exists(file) || QFile::remove(file));
        QVERIFY(QFile::rename(stick(Isn + QStringLiteral("/AppDatabase.db")), file));
    }
    template <class W = QWidget>
    W *on(const QString &name) const
    {
        return screen()->findChild<W *>(name);
    }
    QProgressBar *bar() const { return on<QProgressBar>(QStringLiteral("transferBar")); }
    QDate shownDate() const { return on<QDateEdit>(QStringLiteral("serverDateEdit"))->date(); }
    bool enabled(const QString &name) const { return on(name)->isEnabled(); }
    QList<bool> usbButtonsEnabled() const
    {
        QList<bool> out;
        for (const QString &name : UsbButtons)
            out << enabled(name);
        return out;
    }
    void press(const QString &name) { QTest::mouseClick(on<QAbstractButton>(name), Qt::LeftButton); }

    // The commands the screen sent since it was opened (or since the list was last cleared).
    Commands sent() const
    {
        Commands out;
        for (const QList<QVariant> &c : std::as_const(*commands))
            out << qMakePair(c.at(0).toInt(), c.at(1));
        return out;
    }
    bool sentCommand(int cmd) const
    {
        for (const auto &c : sent())
            if (c.first == cmd)
                return true;
        return false;
    }

    // A database file at path under the key with rows of the given sample ids; the live database stays current.
    static void makeDatabase(const QString &path, const QString &key, const QStringList &ids)
    {
        DbConnection::setDatabaseFile(path, key);
        SampleInfoAccess::resetRowCount();
        SampleInfoAccess().createTable();
        int serial = 1;
        for (const QString &id : ids)
            QVERIFY(SampleInfoFixture::insert(QStringLiteral("20240301%1").arg(serial++, 3, 10, QLatin1Char('0')),
                                              QDate(2024, 3, 1), 1, id));
        DbConnection::closeThisThread();
        DbConnection::setDatabaseFile(live(), SystemConfig::GetInstance()->getDbKey());
        SampleInfoAccess::resetRowCount();
    }

    // The live database with the rows LIVE-1 and LIVE-2, and a stick with a database of the rows STICK-1 to STICK-3
    // under the same key: the stick's file, which a test then shapes.
    QString liveAndStickDatabases()
    {
        const QString key = SystemConfig::GetInstance()->getDbKey();
        makeDatabase(live(), key, {"LIVE-1", "LIVE-2"});
        mountStick();
        const QString file = stick(QStringLiteral("AppDatabase.db"));
        makeDatabase(file, key, {"STICK-1", "STICK-2", "STICK-3"});
        return file;
    }

    // Gives the stick's database the operation-log table with one line of the instrument's own, then runs the
    // statements on it; with count, the sample rows it then holds is returned (a crafted file's sample table may be
    // one that never ends being read).
    static qint64 craftStickDatabase(const QString &stickFile, const QString &key, const QStringList &craft,
                                     bool count = false)
    {
        qint64 rows = -1;
        {
            QSqlDatabase file = DbConnection::open(QStringLiteral("craft"), stickFile, key);
            QSqlQuery query(file);
            const auto run = [&query](const QString &statement) {
                const bool ok = query.exec(statement);
                if (!ok)
                    QTest::qFail(qPrintable(statement + ": " + query.lastError().text()), __FILE__, __LINE__);
                return ok;
            };
            bool ok = run(LogInfoAccess::schema().first())
                      && run(QStringLiteral("INSERT INTO LogInfoTable VALUES('202403010001', 4, 'on', '', '20240301', "
                                            "'100000')"));
            for (const QString &statement : craft)
                ok = ok && run(statement);
            if (ok && count && run(QStringLiteral("SELECT count(*) FROM SampleInfoTable")) && query.next())
                rows = query.value(0).toLongLong();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("craft"));
        return rows;
    }

    std::unique_ptr<DbManage> db;
    std::unique_ptr<QSignalSpy> commands;
    // The bar as it was when each notice or question came up.
    QList<QPair<bool, int>> barAtNotice;
    // The stick's work logs on a worker thread.
    EveryDebugLine everyLine;
};

class TestDataManageWidget : public QObject
{
    Q_OBJECT
    std::unique_ptr<DataScreenFixture> f;

private Q_SLOTS:
    void init() { f = std::make_unique<DataScreenFixture>(); }
    void cleanup() { f.reset(); }

    // ---- showing the screen ----

    // Every show starts afresh: the form, today's date, the bar hidden, the server buttons off, the USB buttons
    // by the mount folder (not the flag), and a ping.
    void showing_data()
    {
        QTest::addColumn<bool>("mounted");
        QTest::newRow("stick mounted") << true;
        QTest::newRow("no stick") << false;
    }
    void showing()
    {
        QFETCH(bool, mounted);
        if (mounted)
            f->mountStick();
        DataManageWidget *screen = f->open();
        QVERIFY(screen);
        QCOMPARE(screen->getNameStr(), QStringLiteral("數據"));
        QCOMPARE(f->usbButtonsEnabled(), QList<bool>(4, mounted));
        QVERIFY(!f->enabled("uploadDatabtn"));
        QVERIFY(!f->enabled("downloadDatabtn"));
        QVERIFY(!f->enabled("serverDateEdit"));
        QVERIFY(!f->bar()->isVisible());
        QCOMPARE(f->shownDate(), QDate(2024, 3, 5));
        QCOMPARE(f->on<QDateEdit>("serverDateEdit")->displayFormat(), QStringLiteral("yyyy-MM-dd"));
        QTRY_VERIFY(f->httpRequests().contains(Cmd_pingServer));

        // The form as the user sees it: six leading blanks before each picture button's text.
        const QList<QPair<QString, QString>> texts = {
            {"uploadDatabtn", "      上傳數據"}, {"downloadDatabtn", "      下載數據"}, {"chooseDatabtn", "選擇日期"},
            {"btn_Importing", "      匯入數據"}, {"btn_Export", "      匯出數據"},      {"btn_Export_log", "      匯出日誌"},
            {"btn_Importing_2", "      其他"}};
        for (const auto &t : texts)
            QCOMPARE(f->on<QAbstractButton>(t.first)->text(), t.second);
        QCOMPARE(f->on<QGroupBox>("titleGroupBox_3")->geometry(), QRect(120, 50, 801, 181));
        QCOMPARE(f->on<QGroupBox>("titleGroupBox_2")->geometry(), QRect(119, 280, 801, 141));
        QCOMPARE(f->bar()->geometry(), QRect(80, 120, 651, 31));
        // Every picture of the style sheets is in the resources.
        for (const char *base : {"importDb", "exportDb", "exportLog", "otherOpt", "upload", "download"})
            for (const char *state : {"Enable", "Press", "Unable"}) {
                const QString picture = QStringLiteral(":/%1Btn%2").arg(QLatin1String(base), QLatin1String(state));
                QVERIFY2(!QImage(picture).isNull(), qPrintable(picture));
            }
        QVERIFY(f->on("btn_Export")->styleSheet().contains(":/exportDbBtnUnable"));
    }

    // The device node's event turns the USB buttons on and off while the screen is current; a button pressed
    // while the stick is not mounted says so.
    void deviceEventTogglesUsbButtons()
    {
        f->open();
        QCOMPARE(f->usbButtonsEnabled(), QList<bool>(4, false));
        const QString dev = Paths::resolve(QStringLiteral("/dev/"));
        f->touch(Paths::sys(QStringLiteral("/dev/udisk11110")));
        f->window->fileChangedSlot(dev);
        QCOMPARE(f->usbButtonsEnabled(), QList<bool>(4, true));

        f->answer();
        for (const QString &name : UsbButtons)
            f->press(name);
        QCOMPARE(f->shown, QStringList(4, QStringLiteral("未檢測到USB！")));

        QVERIFY(QFile::remove(Paths::sys(QStringLiteral("/dev/udisk11110"))));
        f->window->fileChangedSlot(dev);
        QCOMPARE(f->usbButtonsEnabled(), QList<bool>(4, false));
    }

    // ---- import ----

    void importDatabase_data()
    {
        QTest::addColumn<QString>("file");    // "good", "at bounds", "other key", "garbage", "no rows", "none"
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("boxes");
        const QString ask = QStringLiteral("是否導入AppDatabase.db");
        const QString refused = QStringLiteral("AppDatabase.db導入失敗!");
        QTest::newRow("good") << "good" << "saveBtn" << QStringList{ask, "AppDatabase.db導入成功!"};
        QTest::newRow("values at their bounds") << "at bounds" << "saveBtn" << QStringList{ask, "AppDatabase.db導入成功!"};
        QTest::newRow("another key") << "other key" << "saveBtn" << QStringList{ask, refused};
        QTest::newRow("garbage") << "garbage" << "saveBtn" << QStringList{ask, refused};
        QTest::newRow("no sample rows") << "no rows" << "saveBtn" << QStringList{ask, refused};
        QTest::newRow("no file") << "none" << "saveBtn" << QStringList{"未檢測到AppDatabase.db!"};
        QTest::newRow("no") << "good" << "cancelBtn" << QStringList{ask};
    }
    // Only the rows of a sound database with samples under the device key replace the live database's; the
    // database is then reopened (and backed up), and every thread reads the new rows. Anything else leaves the live
    // file as it was.
    void importDatabase()
    {
        QFETCH(QString, file);
        QFETCH(QString, reply);
        QFETCH(QStringList, boxes);
        const QString key = SystemConfig::GetInstance()->getDbKey();
        DataScreenFixture::makeDatabase(DataScreenFixture::live(), key, {"LIVE-1", "LIVE-2"});
        f->mountStick();
        const QString stickFile = DataScreenFixture::stick(QStringLiteral("AppDatabase.db"));
        const QStringList stickIds = {"STICK-1", "STICK-2", "STICK-3"};
        if (file == "good" || file == "at bounds")
            DataScreenFixture::makeDatabase(stickFile, key, stickIds);
        if (file == "at bounds") {
            {
                QSqlDatabase db = DbConnection::open(QStringLiteral("bounds"), stickFile, key);
                QSqlQuery query(db);
                // The widest of each column the instrument writes: a curve index of two digits, no patient id
                // or note, the HEX channel, a verdict at the end of its byte, a Ct that is no number.
                QVERIFY(query.prepare(QStringLiteral("UPDATE SampleInfoTable SET SBTId = ?, PIEId = ?, PatientId = ?, "
                                                     "NoteInfo = ?, isDone = ?, Result = ?, ctvalue = ?")));
                query.addBindValue(QStringLiteral("15"));
                query.addBindValue(QStringLiteral("15"));
                query.addBindValue(QStringLiteral(""));
                query.addBindValue(QStringLiteral(""));
                query.addBindValue(2);
                query.addBindValue(127);
                query.addBindValue(QStringLiteral("-inf"));
                QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
            }
            QSqlDatabase::removeDatabase(QStringLiteral("bounds"));
        }
        else if (file == "other key")
            DataScreenFixture::makeDatabase(stickFile, QStringLiteral("another key"), stickIds);
        else if (file == "no rows")
            DataScreenFixture::makeDatabase(stickFile, key, {});
        else if (file == "garbage")
            writeFile(stickFile, QByteArray(8192, 'g'));
        f->open();
        QCOMPARE(storedIds(), (QStringList{"LIVE-1", "LIVE-2"}));
        const QByteArray liveBefore = TestEnv::readFile(DataScreenFixture::live());
        // A rotating backup of the old database, which an import keeps (renumbered behind the imported one's).
        f->window->sendCtlCmdSlot(Cmd_commitDatabase, QVariant());
        const QDir backups(Paths::app(QStringLiteral("dbBackUp")));
        const QStringList backupsBefore = backups.entryList(QDir::Files);
        QCOMPARE(backupsBefore.size(), 1);
        f->commands->clear();
        capturedDebug().clear();
        EveryDebugLine::clear();

        f->answer({reply});
        f->press("btn_Importing");
        f->flushDeletes();
        QCOMPARE(f->shown, boxes);

        const bool imported = boxes.contains(QStringLiteral("AppDatabase.db導入成功!"));
        QCOMPARE(f->sentCommand(Cmd_reopenDatabase), imported);
        if (imported) {
            // Reopened, and backed up at once by the reopen: a damaged database is never restored to the rows it
            // replaced.
            QCOMPARE(f->sent(), (Commands{{Cmd_reopenDatabase, 0}}));
            QCOMPARE(storedIds(), stickIds);
            QCOMPARE(storedIdsOnAWorker(), stickIds);
            const QString sha = QString::fromLatin1(
                QCryptographicHash::hash(TestEnv::readFile(DataScreenFixture::live()), QCryptographicHash::Sha1).toHex());
            const QStringList after = backups.entryList(QDir::Files);
            QCOMPARE(after.size(), 2);
            QCOMPARE(after.filter(QRegularExpression(QStringLiteral("^AppDatabase-%1-\\d+-1\\.db$").arg(sha))).size(), 1);
            QCOMPARE(after.filter(backupsBefore.first().section(QLatin1Char('-'), 0, 2)).size(), 1);
        } else {
            QVERIFY(f->sent().isEmpty());
            QCOMPARE(TestEnv::readFile(DataScreenFixture::live()), liveBefore);
            QCOMPARE(storedIds(), (QStringList{"LIVE-1", "LIVE-2"}));
        }
        if (boxes.contains(QStringLiteral("AppDatabase.db導入失敗!")))
            QVERIFY(EveryDebugLine::all().filter(QStringLiteral("database import refused")).size() == 1);
        if (!imported)
            QCOMPARE(backups.entryList(QDir::Files), backupsBefore);
        // No temporary copy is left, and the key is in no line.
        QVERIFY(!QFileInfo::exists(Paths::app(QStringLiteral("AppDatabase.db.import"))));
        for (const QString &line : EveryDebugLine::all())
            QVERIFY2(!line.contains(key), qPrintable(line));
    }

    // Stick files under the device key that a sound export becomes by a few statements of its maker's. Only the
    // rows of the instrument's own tables are ever taken, into a database of the program's own schema: whatever
    // else a file holds (SQL that runs on a write or a read, columns other than the program's, a value that hides
    // its length, a key or an isDone of a shape the instrument never writes, a log line not of its form, more rows
    // than the instrument keeps, a step that never ends) refuses it, the live rows staying as they were. The screen
    // answers all along; after an import, a run's row takes the day's first number and, stored as a run stores it,
    // stays through two starts, each of which stores its log line.
    void importTakesRowsOnly_data()
    {
        QTest::addColumn<QStringList>("craft"); // statements run on a sound export of three rows and a log line
        QTest::addColumn<bool>("slowSteps");    // every step on the file seen to take longer than its bound
        QTest::addColumn<bool>("imported");
        QTest::newRow("a sound export") << QStringList{} << false << true;
        QTest::newRow("a plain index of its own")
            << QStringList{"CREATE INDEX mine ON SampleInfoTable(PatientId, NoteInfo COLLATE NOCASE)"} << false << true;
        QTest::newRow("as many small rows as the instrument keeps")
            << QStringList{"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 49997) "
                           "INSERT INTO SampleInfoTable(Key, SampleId, isDone) SELECT printf('m%07d', x), 'M', 0 FROM n"}
            << false << true;
        // Rows that are no results count like any other.
        QTest::newRow("a million small rows")
            << QStringList{"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000000) "
                           "INSERT INTO SampleInfoTable(Key, SampleId, isDone) SELECT printf('m%07d', x), 'M', 0 FROM n"}
            << false << false;
        // Keys and an isDone only in the shapes the instrument writes, so that no store steps over them. Keys of the
        // longest form within the day's range but not of the day's form (the clock's day is 5 March 2024) are taken:
        // the day's look-up seeks its own form alone, and a run of the day still starts at 001.
        QTest::newRow("keys of the longest form in the day's range, none of the day's")
            << QStringList{"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000) "
                           "INSERT INTO SampleInfoTable(Key, SampleId, isDone, date) SELECT '20240305' "
                           "|| char(49 + x % 8) || char(58 + (x / 8) % 69) || char(33 + (x / 552) % 94), 'K', "
                           "1 + x % 2, '20240305' FROM n"}
            << false << true;
        QTest::newRow("a key of 12 bytes in the day's range")
            << QStringList{"INSERT INTO SampleInfoTable(Key, SampleId, isDone) VALUES('20240305998-', 'LONG', 1)"}
            << false << false;
        QTest::newRow("keys of 256 bytes in the day's range")
            << QStringList{"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 100) "
                           "INSERT INTO SampleInfoTable(Key, SampleId, isDone) "
                           "SELECT '20240305998-' || printf('%0244d', x), 'LONG', 1 FROM n"}
            << false << false;
        QTest::newRow("an isDone of a 2,000-byte text")
            << QStringList{"UPDATE SampleInfoTable SET isDone = replace(hex(zeroblob(1000)), '0', 'x') "
                           "WHERE SampleId = 'STICK-2'"}
            << false << false;
        QTest::newRow("an isDone a text") << QStringList{"UPDATE SampleInfoTable SET isDone = 'done' WHERE SampleId = 'STICK-2'"}
                                          << false << false;
        QTest::newRow("an isDone a fraction") << QStringList{"UPDATE SampleInfoTable SET isDone = 0.5 WHERE SampleId = 'STICK-2'"}
                                              << false << false;
        QTest::newRow("an isDone past its byte") << QStringList{"UPDATE SampleInfoTable SET isDone = 128 WHERE SampleId = 'STICK-2'"}
                                                 << false << false;
        QTest::newRow("an isDone of no channel") << QStringList{"UPDATE SampleInfoTable SET isDone = 3 WHERE SampleId = 'STICK-2'"}
                                                 << false << false;
        // Log lines only in the form the instrument writes them: the key its own Date followed by a counter 0001 to
        // 9999, Date and Time in their forms. A line under the empty key would be the first the log's cap deletes,
        // and lines under the day's keys with another Date would have the day's lines take keys already held.
        const auto logLine = [](const char *values) {
            return QStringList{QStringLiteral("INSERT INTO LogInfoTable VALUES(") + QLatin1String(values)
                               + QStringLiteral(")")};
        };
        QTest::newRow("log lines of the day's last number and its first, a leap day, midnight and its last second")
            << QStringList{"INSERT INTO LogInfoTable VALUES('202403059999', 4, 'on', '', '20240305', '235959'), "
                           "('202403050001', 6, 'on', '', '20240305', '000000'), "
                           "('202402290001', 4, 'on', '', '20240229', '120000')"}
            << false << true;
        QTest::newRow("a log line under the empty key") << logLine("'', 4, 'on', '', '20240305', '100000'") << false
                                                        << false;
        QTest::newRow("a log key of the day under another date")
            << logLine("'202403050001', 4, 'on', '', '20240101', '100000'") << false << false;
        QTest::newRow("a log key of the day's number 0000")
            << logLine("'202403050000', 4, 'on', '', '20240305', '100000'") << false << false;
        QTest::newRow("a log key of 11 bytes") << logLine("'20240305001', 4, 'on', '', '20240305', '100000'") << false
                                               << false;
        QTest::newRow("a log key with a letter in its number")
            << logLine("'20240305000a', 4, 'on', '', '20240305', '100000'") << false << false;
        QTest::newRow("a log date that is no day") << logLine("'202402300001', 4, 'on', '', '20240230', '100000'")
                                                   << false << false;
        QTest::newRow("a log date NULL") << logLine("'202403050001', 4, 'on', '', NULL, '100000'") << false << false;
        QTest::newRow("a log time that is no time") << logLine("'202403050001', 4, 'on', '', '20240305', '240000'")
                                                    << false << false;
        QTest::newRow("a log time of 5 bytes") << logLine("'202403050001', 4, 'on', '', '20240305', '10000'") << false
                                               << false;
        QTest::newRow("a log time NULL") << logLine("'202403050001', 4, 'on', '', '20240305', NULL") << false << false;
        QTest::newRow("a trigger on the sample table")
            << QStringList{"CREATE TRIGGER t AFTER INSERT ON SampleInfoTable BEGIN "
                           "DELETE FROM SampleInfoTable WHERE Key = NEW.Key; END"}
            << false << false;
        QTest::newRow("a trigger on the operation log")
            << QStringList{"CREATE TRIGGER t AFTER INSERT ON LogInfoTable BEGIN DELETE FROM SampleInfoTable; END"}
            << false << false;
        QTest::newRow("a view in place of the sample table")
            << QStringList{"ALTER TABLE SampleInfoTable RENAME TO Hidden",
                           "CREATE VIEW SampleInfoTable AS SELECT * FROM Hidden"}
            << false << false;
        QTest::newRow("an endless recursive view in place of the sample table")
            << QStringList{"DROP TABLE SampleInfoTable",
                           "CREATE VIEW SampleInfoTable AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
                           "SELECT x + 1 FROM n) SELECT x AS Key, x AS SampleId FROM n"}
            << false << false;
        QTest::newRow("a sample id over its bound behind a NUL")
            << QStringList{"UPDATE SampleInfoTable SET SampleId = char(0) || hex(zeroblob(150)) WHERE SampleId = 'STICK-2'"}
            << false << false;
        QTest::newRow("a sample id of 2 MiB behind a NUL")
            << QStringList{"UPDATE SampleInfoTable SET SampleId = char(0) || hex(zeroblob(1048576)) "
                           "WHERE SampleId = 'STICK-2'"}
            << false << false;
        QTest::newRow("a generated column")
            << QStringList{"ALTER TABLE SampleInfoTable ADD COLUMN g INT GENERATED ALWAYS AS (length(NoteInfo)) VIRTUAL"}
            << false << false;
        QTest::newRow("an expression index")
            << QStringList{"CREATE INDEX e ON SampleInfoTable(length(NoteInfo) + length(PatientId))"} << false << false;
        QTest::newRow("a partial index")
            << QStringList{"CREATE INDEX p ON SampleInfoTable(SampleId) WHERE isDone = 1"} << false << false;
        QTest::newRow("other columns under the sample table's name")
            << QStringList{"DROP TABLE SampleInfoTable",
                           "CREATE TABLE SampleInfoTable(Key TEXT PRIMARY KEY NOT NULL, SampleId TEXT)",
                           "INSERT INTO SampleInfoTable VALUES('k1', 'STICK-1')"}
            << false << false;
        QTest::newRow("an extra table") << QStringList{"CREATE TABLE Extra(x)", "INSERT INTO Extra VALUES(1)"}
                                        << false << false;
        // Not the file's doing: every step of its reading is seen to take longer than its bound.
        QTest::newRow("steps over their time bound")
            << QStringList{"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 50) "
                           "INSERT INTO SampleInfoTable(Key, SampleId) SELECT 'slow' || x, 'SLOW' FROM n"}
            << true << false;
    }
    void importTakesRowsOnly()
    {
        QFETCH(QStringList, craft);
        QFETCH(bool, slowSteps);
        QFETCH(bool, imported);
        const QString key = SystemConfig::GetInstance()->getDbKey();
        DataScreenFixture::makeDatabase(DataScreenFixture::live(), key, {"LIVE-1", "LIVE-2"});
        const QStringList programSchema = schemaOf(DataScreenFixture::live());
        f->mountStick();
        const QString stickFile = DataScreenFixture::stick(QStringLiteral("AppDatabase.db"));
        const QStringList stickIds = {"STICK-1", "STICK-2", "STICK-3"};
        DataScreenFixture::makeDatabase(stickFile, key, stickIds);
        DataScreenFixture::craftStickDatabase(stickFile, key, craft);
        if (QTest::currentTestFailed())
            return;
        f->open();
        const QByteArray liveBefore = TestEnv::readFile(DataScreenFixture::live());
        f->commands->clear();
        EveryDebugLine::clear();

        SlowStepsClock slow;
        if (slowSteps)
            Clock::setInstance(&slow);
        f->answer({"saveBtn"});
        GuiStallProbe probe;
        f->press("btn_Importing");
        f->flushDeletes();
        const qint64 worst = probe.worstMs();
        Clock::setInstance(&f->env->clock());
        qInfo("longest wait of the GUI thread: %lld ms", worst);
        QVERIFY2(worst <= GuiStallProbe::BoundMs, qPrintable(QString::number(worst)));
        QCOMPARE(f->shown, (QStringList{"是否導入AppDatabase.db",
                                        imported ? "AppDatabase.db導入成功!" : "AppDatabase.db導入失敗!"}));
        QVERIFY(QDir(Paths::appDir()).entryList({QStringLiteral("AppDatabase.db.*")}, QDir::Files | QDir::Hidden).isEmpty());
        if (!imported) {
            QCOMPARE(EveryDebugLine::all().filter(QStringLiteral("database import refused")).size(), 1);
            QVERIFY(!f->sentCommand(Cmd_reopenDatabase));
            QCOMPARE(TestEnv::readFile(DataScreenFixture::live()), liveBefore);
            QCOMPARE(storedIds(), (QStringList{"LIVE-1", "LIVE-2"}));
            return;
        }
        // Rows only: the program's own tables and indexes, whatever else the file held.
        QCOMPARE(schemaOf(DataScreenFixture::live()), programSchema);
        const qint64 rows = count(QString());
        QCOMPARE(count(QStringLiteral("SampleId LIKE 'STICK-%'")), 3);
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT count(*) FROM LogInfoTable WHERE Key = '202403010001'")).toInt(), 1);

        // A run's row and a log line after the import, then two starts, each with its power-on line.
        auto after = SampleInfoFixture::result(QStringLiteral("AFTER"));
        QVERIFY(SampleInfoAccess().addModel(after.get()));
        QCOMPARE(after->m_key, QStringLiteral("20240305001"));
        const auto logCount = [] {
            return SampleInfoFixture::scalar(QStringLiteral("SELECT count(*) FROM LogInfoTable")).toInt();
        };
        const int logBefore = logCount();
        for (int start = 1; start <= 2; ++start) {
            f->db->closeDb();
            QCOMPARE(f->db->openDb(), 2);
            f->db->CreateAllTable();
            LogOpt::GetInstance()->addLog(LogOpt::Log_PowerOn);
            QCOMPARE(count(QStringLiteral("SampleId = 'AFTER'")), 1);
            QCOMPARE(count(QString()), rows + 1);
            QCOMPARE(logCount(), logBefore + start);
        }
    }

    // A file of more rows than the instrument can come to hold is refused, counted as its rows are taken, whatever
    // else it holds besides; the live rows stay. Results count against the row cap, rows that are no results (isDone
    // 0 or NULL) against what a download or an import can bring of them, each up to its own bound: the most an
    // instrument holds comes back whole.
    void importHoldsNoMoreThanTheInstrumentKeeps_data()
    {
        QTest::addColumn<int>("finished");   // finished rows added to a sound export of three
        QTest::addColumn<int>("unfinished"); // and rows that are no results, stored before them
        QTest::addColumn<QString>("last");   // the isDone of one more row, after the row "none" (isDone 0)
        QTest::addColumn<int>("logRows");    // rows of an operation log beside them
        QTest::addColumn<bool>("imported");
        const int results = SampleInfoAccess::ModelMax - 3;  // room for results besides the export's three
        const int others = SampleInfoAccess::OtherRowsMax - 1; // and for other rows besides "none"
        QTest::newRow("as many results and rows that are no results as the instrument can hold")
            << results << others - 1 << "0" << 0 << true;
        QTest::newRow("as many, the last one's isDone NULL") << results << others - 1 << "NULL" << 0 << true;
        QTest::newRow("as many, the last a result") << results - 1 << others << "1" << 0 << true;
        QTest::newRow("as many operation log rows as it keeps") << 0 << 0 << "1" << LogInfoAccess::MaxRows << true;
        QTest::newRow("one more result") << results << 0 << "2" << 0 << false;
        QTest::newRow("one more result, among as many rows that are no results") << results << others << "2" << 0
                                                                                 << false;
        QTest::newRow("one more row that is no result") << 0 << others << "0" << 0 << false;
        QTest::newRow("one more, its isDone NULL") << 0 << others << "NULL" << 0 << false;
        QTest::newRow("1,000 results and 60,000 rows that are no results") << 1000 << 60000 << "1" << 0 << false;
        QTest::newRow("an operation log of one more row than it keeps")
            << 0 << 0 << "1" << LogInfoAccess::MaxRows + 1 << false;
        QTest::newRow("four times as many") << 4 * SampleInfoAccess::ModelMax << 0 << "1" << 0 << false;
    }
    void importHoldsNoMoreThanTheInstrumentKeeps()
    {
        QFETCH(int, finished);
        QFETCH(int, unfinished);
        QFETCH(QString, last);
        QFETCH(int, logRows);
        QFETCH(bool, imported);
        const QString key = SystemConfig::GetInstance()->getDbKey();
        const QString stickFile = f->liveAndStickDatabases();
        {
            QSqlDatabase file = DbConnection::open(QStringLiteral("many"), stickFile, key);
            QSqlQuery query(file);
            const QString craft =
                QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                               "INSERT INTO SampleInfoTable(Key, SampleId, isDone, date) "
                               "SELECT printf('%2%07d', x), 'MANY', %3, '20230101' FROM n");
            QStringList statements;
            if (logRows > 0)
                statements << LogInfoAccess::schema().first()
                           << logLines(logRows, QStringLiteral("4"), QStringLiteral("'on'"), QStringLiteral("''"));
            if (unfinished > 0)
                statements << craft.arg(unfinished).arg(QStringLiteral("2022")).arg(QStringLiteral("0"));
            if (finished > 0)
                statements << craft.arg(finished).arg(QStringLiteral("2023")).arg(QStringLiteral("1 + x % 2"));
            statements << QStringLiteral("INSERT INTO SampleInfoTable(Key, SampleId, isDone) VALUES('none', 'NONE', 0), "
                                         "('last', 'LAST', %1)")
                              .arg(last);
            for (const QString &statement : std::as_const(statements))
                QVERIFY2(query.exec(statement), qPrintable(statement + ": " + query.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("many"));
        f->open();
        const QByteArray liveBefore = TestEnv::readFile(DataScreenFixture::live());
        f->importAnswered(imported);
        QVERIFY(QDir(Paths::appDir()).entryList({QStringLiteral("AppDatabase.db.*")}, QDir::Files | QDir::Hidden).isEmpty());
        if (!imported) {
            QCOMPARE(EveryDebugLine::all().filter(QStringLiteral(", the most the instrument keeps")).size(), 1);
            QVERIFY(!f->sentCommand(Cmd_reopenDatabase));
            QCOMPARE(TestEnv::readFile(DataScreenFixture::live()), liveBefore);
            QCOMPARE(storedIds(), (QStringList{"LIVE-1", "LIVE-2"}));
            return;
        }
        const int results = 3 + finished + (last == QLatin1String("0") || last == QLatin1String("NULL") ? 0 : 1);
        QCOMPARE(count(QStringLiteral("isDone != 0")), results);
        QCOMPARE(SampleInfoAccess::rowCount(), results);
        QCOMPARE(count(QString()), 3 + finished + unfinished + 2);
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT count(*) FROM LogInfoTable")).toInt(), logRows);
    }

    // The instrument at the largest it can come to be: as many results as the row cap keeps, as many rows that are
    // no results as a download or an import can bring, as long an operation log as it keeps, every value as wide as
    // the instrument writes it (sample ids of 20 three-byte characters, curve values that are fractions, log texts
    // at their bound). What its export writes comes back whole through its own import, within the import's byte
    // bound, and a run stores after it as ever.
    void exportOfTheLargestStateComesBack()
    {
        QStringList numbers;
        for (int i = 1; i <= SampleInfoModel::CurvePoints; ++i)
            numbers << QStringLiteral("x % 9000 + %1.125").arg(i);
        const QString curves = numbers.join(QLatin1Char(','));
        // n rows from day `from` on, 999 numbers a day, the day's numbers and dates in the instrument's forms. (Put
        // together without arg(): printf's and strftime's formats hold what arg() reads as its own.)
        const auto upTo = [](int n) -> QString {
            return QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ")
                   + QString::number(n) + QStringLiteral(") ");
        };
        const auto rows = [&](int n, const QString &from, const QString &isDone) -> QString {
            return upTo(n) + QStringLiteral(", d(x, day) AS (SELECT x, strftime('%Y%m%d', '") + from
                   + QStringLiteral("', '+' || ((x - 1) / 999) || ' days') FROM n) "
                                    "INSERT INTO SampleInfoTable SELECT day || printf('%03d', (x - 1) % 999 + 1), x % 40, "
                                    "replace(printf('%20s', ''), ' ', '貓'), 10 + x % 6, 10 + x % 6, '', '', ")
                   + isDone + QStringLiteral(", x % 2, day, '235959', ") + curves + QStringLiteral(", x % 40 + 0.25, ")
                   + curves + QStringLiteral(" FROM d");
        };
        const QString logText = QStringLiteral("replace(printf('%") + QString::number(LogInfoAccess::TextBytes)
                                + QStringLiteral("s', ''), ' ', 'o')");
        const QStringList statements = {
            rows(SampleInfoAccess::OtherRowsMax, QStringLiteral("2021-01-01"), QStringLiteral("0")),
            rows(SampleInfoAccess::ModelMax, QStringLiteral("2023-01-01"), QStringLiteral("1 + x % 2")),
            logLines(LogInfoAccess::MaxRows, QStringLiteral("x % 1000"), logText, logText)};
        // The log as long as the instrument keeps it, not a row more: the lines of this start go first.
        QVERIFY(SampleInfoFixture::exec(QStringLiteral("BEGIN")));
        QVERIFY(SampleInfoFixture::exec(QStringLiteral("DELETE FROM LogInfoTable")));
        for (const QString &statement : statements)
            QVERIFY2(SampleInfoFixture::exec(statement), qPrintable(statement));
        QVERIFY(SampleInfoFixture::exec(QStringLiteral("COMMIT")));
        SampleInfoAccess::resetRowCount();
        LogInfoAccess::resetRowCount();
        const auto digest = [] {
            return SampleInfoFixture::column(
                QStringLiteral("SELECT count(*) || ' ' || total(isDone != 0) || ' ' || total(length(CAST(SampleId AS BLOB))) "
                               "|| ' ' || max(length(CAST(Key AS BLOB))) || ' ' || total(data1) || ' ' || total(prodata40) "
                               "|| ' ' || min(Key) || ' ' || max(Key) FROM SampleInfoTable "
                               "UNION ALL SELECT count(*) || ' ' || total(length(Outline) + length(Daily)) FROM LogInfoTable"));
        };
        const QVariantList held = digest();
        QCOMPARE(SampleInfoAccess::rowCount(), SampleInfoAccess::ModelMax);
        QCOMPARE(count(QStringLiteral("isDone = 0")), qint64(SampleInfoAccess::OtherRowsMax));
        f->mountStick();
        f->open();

        f->answer({"saveBtn"});
        f->press("btn_Export");
        f->flushDeletes();
        QCOMPARE(f->shown, (QStringList{"是否進行數據導出？", "數據導出成功!"}));
        const QString exported = DataScreenFixture::stick(Isn + QStringLiteral("/AppDatabase.db"));
        const qint64 size = QFileInfo(exported).size();
        std::fprintf(stderr, "the export of the largest state: %lld bytes, the import's bound %lld\n", size,
                     UsbDataTransfer::MaxDatabaseBytes);
        QVERIFY(size <= UsbDataTransfer::MaxDatabaseBytes);
        QVERIFY(QFile::rename(exported, DataScreenFixture::stick(QStringLiteral("AppDatabase.db"))));

        f->importTaken();
        QVERIFY(f->sentCommand(Cmd_reopenDatabase));
        QCOMPARE(digest(), held);
        QCOMPARE(SampleInfoAccess::rowCount(), SampleInfoAccess::ModelMax);

        // A run's row then takes the day's first number, the row cap making room as ever.
        auto after = SampleInfoFixture::result(QStringLiteral("AFTER"));
        QVERIFY(SampleInfoAccess().addModel(after.get()));
        QCOMPARE(after->m_key, QStringLiteral("20240305001"));
        QCOMPARE(SampleInfoAccess::rowCount(), SampleInfoAccess::ModelMax);
        QCOMPARE(count(QString()), qint64(SampleInfoAccess::ModelMax + SampleInfoAccess::OtherRowsMax));
    }

    // Stick files the import takes whose rows once kept the row cap from making room for a run: rows that are no
    // results carrying the date and time of the runs that follow, stored first (taken for rows of those runs, they
    // sheltered every result after them), or the earliest result under a key whose bytes are no UTF-8 (a delete by
    // its text found nothing, and the row was counted as gone). Runs past the cap then keep the table at what the
    // instrument keeps, each row removing the earliest result, and the instrument's own export comes back through its
    // own import.
    void runsAfterAnImportKeepTheRowCap_data()
    {
        QTest::addColumn<bool>("stamped"); // else the key that is no UTF-8
        QTest::newRow("rows carrying the runs' date and time") << true;
        QTest::newRow("the earliest result under a key that is no UTF-8") << false;
    }
    void runsAfterAnImportKeepTheRowCap()
    {
        QFETCH(bool, stamped);
        const QString key = SystemConfig::GetInstance()->getDbKey();
        f->mountStick();
        const QString stickFile = DataScreenFixture::stick(QStringLiteral("AppDatabase.db"));
        DataScreenFixture::makeDatabase(stickFile, key, {});
        const QString odd = QStringLiteral("CAST(x'3230323330313031ff3031' AS TEXT)");
        {
            QSqlDatabase file = DbConnection::open(QStringLiteral("crafted"), stickFile, key);
            QSqlQuery query(file);
            const QString upTo = QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) ");
            QStringList statements;
            // Every second of the hour the runs are stamped in, the first rows of the file.
            if (stamped)
                statements << upTo.arg(3600)
                                  + QStringLiteral("INSERT INTO SampleInfoTable(Key, SampleId, isDone, date, time) SELECT "
                                                   "printf('S%06d', x), 'STAMPED', 0, '20240305', "
                                                   "printf('12%02d%02d', (x - 1) / 60, (x - 1) % 60) FROM n");
            else
                statements << QStringLiteral("INSERT INTO SampleInfoTable(Key, SampleId, isDone, date, time) "
                                             "VALUES(%1, 'ODD', 1, '20230101', '100000')")
                                  .arg(odd);
            statements << upTo.arg(SampleInfoAccess::ModelMax - (stamped ? 0 : 1))
                              + QStringLiteral("INSERT INTO SampleInfoTable(Key, SampleId, isDone, date, time) SELECT "
                                               "printf('2023%07d', x), 'MANY', 1 + x % 2, '20230102', '100000' FROM n");
            for (const QString &statement : std::as_const(statements))
                QVERIFY2(query.exec(statement), qPrintable(statement + ": " + query.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("crafted"));
        f->open();
        f->answer({"saveBtn"});
        f->press("btn_Importing");
        f->flushDeletes();
        QCOMPARE(f->shown, (QStringList{"是否導入AppDatabase.db", "AppDatabase.db導入成功!"}));
        QCOMPARE(SampleInfoAccess::rowCount(), SampleInfoAccess::ModelMax);

        // Three runs in that hour, each stored as a run stores it.
        for (int run = 1; run <= 3; ++run) {
            SampleInfoFixture::Run stored;
            stored.time = QTime(12, 10 * run, 0);
            stored.sampleIds = QStringList(8, QStringLiteral("RUN"));
            QCOMPARE(SampleInfoFixture::addRun(stored).size(), 16);
        }
        QCOMPARE(count(QStringLiteral("SampleId = 'RUN'")), 48);
        QCOMPARE(count(QStringLiteral("isDone != 0")), qint64(SampleInfoAccess::ModelMax));
        QCOMPARE(SampleInfoAccess::rowCount(), SampleInfoAccess::ModelMax);
        // The earliest results went, the rows that are no results stayed.
        QCOMPARE(count(QStringLiteral("SampleId = 'STAMPED'")), stamped ? 3600 : 0);
        QCOMPARE(count(QStringLiteral("Key = %1").arg(odd)), 0);
        QCOMPARE(count(QStringLiteral("SampleId = 'MANY'")), qint64(SampleInfoAccess::ModelMax - 48));
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT min(Key) FROM SampleInfoTable WHERE SampleId = 'MANY'"))
                     .toString(),
                 stamped ? QStringLiteral("20230000049") : QStringLiteral("20230000048"));

        const auto digest = [] {
            return SampleInfoFixture::column(QStringLiteral(
                "SELECT count(*) || ' ' || total(isDone != 0) || ' ' || min(Key) || ' ' || max(Key) FROM SampleInfoTable"));
        };
        const QVariantList held = digest();
        QVERIFY(QFileInfo::exists(stickFile));
        f->exportBackToStick();
        f->importTaken();
        QCOMPARE(digest(), held);
        QCOMPARE(SampleInfoAccess::rowCount(), SampleInfoAccess::ModelMax);
    }

    // The instrument numbers a day's results and log lines only on that day (the clock's day here is 5 March 2024),
    // its runs store at most DayRunRowsMax rows in one, and its own use writes far fewer than DayLogLinesMax lines. A
    // file with a row numbered in a later day, or one that leaves today no room for its own runs and lines, is
    // refused whole, the live file as it was: it would keep every run of those days from storing its rows, and the
    // log from storing its lines. A past day full of downloaded rows or of lines, as many of today's results as runs
    // store and as many of today's lines as the bound (at the start or at the end of the day's counters) are taken.
    // Either way, a run after the import stores every one of its rows under today's numbers, and the log each of the
    // day's lines that follow.
    void importLeavesTodayRoom_data()
    {
        QTest::addColumn<QStringList>("craft"); // statements run on a sound export of three rows and a log line
        QTest::addColumn<QString>("refusal");   // what the debug line of the refusal says; empty where taken
        const QString today = QStringLiteral("2024-03-05");
        const QString later = QStringLiteral("a day after the instrument's date 20240305");
        const QString full = QStringLiteral("rows numbered in today, 20240305");
        const auto lines = [](int n, const QString &from) {
            return logLines(n, QStringLiteral("4"), QStringLiteral("'on'"), QStringLiteral("''"), from);
        };
        QTest::newRow("a result of tomorrow") << QStringList{ownKeyRows(1, "2024-03-06", "1")} << later;
        QTest::newRow("a row that is no result, of tomorrow") << QStringList{ownKeyRows(1, "2024-03-06", "0")} << later;
        QTest::newRow("results of 49 days ahead") << QStringList{ownKeyRows(999, "2024-04-23", "1 + x % 2")} << later;
        QTest::newRow("a result under the largest key of the instrument's form")
            << QStringList{"INSERT INTO SampleInfoTable(Key, SampleId, isDone) VALUES('99999999999', 'FAR', 1)"} << later;
        QTest::newRow("every number of today and the next 49 days")
            << QStringList{ownKeyRows(50 * SampleInfoAccess::DayMax, today, "1 + x % 2")} << full;
        QTest::newRow("a full today of results") << QStringList{ownKeyRows(SampleInfoAccess::DayMax, today, "1 + x % 2")}
                                                 << full;
        QTest::newRow("one more of today than runs store")
            << QStringList{ownKeyRows(DatabaseImport::DayRunRowsMax + 1, today, "1 + x % 2")} << full;
        QTest::newRow("one more of today than runs store, rows that are no results")
            << QStringList{ownKeyRows(DatabaseImport::DayRunRowsMax + 1, today, "0")} << full;
        const QString tooManyLines = QStringLiteral("LogInfoTable holds more than 4999 rows numbered in today");
        QTest::newRow("a full today of log lines") << QStringList{lines(LogInfoAccess::LastCounter, today)}
                                                   << tooManyLines;
        QTest::newRow("a today of log lines with one counter free")
            << QStringList{lines(LogInfoAccess::LastCounter - 1, today)} << tooManyLines;
        QTest::newRow("one more of today's log lines than the bound")
            << QStringList{lines(DatabaseImport::DayLogLinesMax + 1, today)} << tooManyLines;
        QTest::newRow("a log line of tomorrow") << QStringList{lines(1, "2024-03-06")} << later;
        QTest::newRow("a full past day of downloaded rows")
            << QStringList{ownKeyRows(SampleInfoAccess::DayMax, "2024-03-04", "x % 3")} << QString();
        QTest::newRow("as many of today as runs store")
            << QStringList{ownKeyRows(DatabaseImport::DayRunRowsMax, today, "1 + x % 2")} << QString();
        QTest::newRow("a full past day of log lines") << QStringList{lines(LogInfoAccess::LastCounter, "2024-03-04")}
                                                      << QString();
        QTest::newRow("today's log lines at the bound") << QStringList{lines(DatabaseImport::DayLogLinesMax, today)}
                                                        << QString();
        QTest::newRow("today's log lines at the bound, under the day's last counters")
            << QStringList{QStringLiteral("WITH RECURSIVE n(x) AS (SELECT %1 UNION ALL SELECT x + 1 FROM n WHERE x < %2) "
                                          "INSERT INTO LogInfoTable SELECT '20240305' || printf('%04d', x), 4, 'on', '', "
                                          "'20240305', '100000' FROM n")
                               .arg(LogInfoAccess::LastCounter - DatabaseImport::DayLogLinesMax + 1)
                               .arg(LogInfoAccess::LastCounter)}
            << QString();
    }
    void importLeavesTodayRoom()
    {
        QFETCH(QStringList, craft);
        QFETCH(QString, refusal);
        const QString key = SystemConfig::GetInstance()->getDbKey();
        const QString stickFile = f->liveAndStickDatabases();
        const qint64 fileRows = DataScreenFixture::craftStickDatabase(stickFile, key, craft, true);
        if (QTest::currentTestFailed())
            return;
        f->open();
        const QByteArray liveBefore = TestEnv::readFile(DataScreenFixture::live());
        f->commands->clear();
        const bool imported = refusal.isEmpty();
        f->importAnswered(imported);
        QVERIFY(QDir(Paths::appDir()).entryList({QStringLiteral("AppDatabase.db.*")}, QDir::Files | QDir::Hidden).isEmpty());
        const QStringList refused = EveryDebugLine::all().filter(QStringLiteral("database import refused"));
        QCOMPARE(f->sentCommand(Cmd_reopenDatabase), imported);
        if (imported) {
            QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));
            QCOMPARE(count(QString()), fileRows);
        } else {
            QCOMPARE(refused.size(), 1);
            QVERIFY2(refused.first().contains(refusal), qPrintable(refused.first()));
            QCOMPARE(TestEnv::readFile(DataScreenFixture::live()), liveBefore);
            QCOMPARE(storedIds(), (QStringList{"LIVE-1", "LIVE-2"}));
        }

        // A run then stores all sixteen rows under numbers of today no row held, and the log its line.
        const QString todays = QStringLiteral("Key GLOB '20240305[0-9][0-9][0-9]'");
        const qint64 todayBefore = count(todays);
        const auto logCount = [] {
            return SampleInfoFixture::scalar(QStringLiteral("SELECT count(*) FROM LogInfoTable")).toInt();
        };
        const int logBefore = logCount();
        QCOMPARE(runOfSixteen(QStringLiteral("RUN")), Run::Curves);
        QCOMPARE(count(QStringLiteral("SampleId = 'RUN' AND ") + todays), qint64(Run::Curves));
        QCOMPARE(count(todays), todayBefore + Run::Curves);
        for (int line = 0; line < 15; ++line)
            LogOpt::GetInstance()->addLog(line % 2 ? LogOpt::Log_PowerOn : LogOpt::Log_Shutdown);
        QCOMPARE(logCount(), logBefore + 15);
    }

    // The instrument's own export made today after as many runs as it can make in a day, with a past day full of
    // downloaded rows and the day's log lines, comes back whole through its own import; a run after it stores every
    // row.
    void ownExportOfTodayComesBack()
    {
        QVERIFY(SampleInfoFixture::exec(ownKeyRows(SampleInfoAccess::DayMax, QStringLiteral("2024-03-04"),
                                                   QStringLiteral("x % 3"))));
        for (int run = 0; run < DatabaseImport::RunsADayMax; ++run) {
            SampleInfoFixture::Run stored;
            stored.time = QTime(0, 0).addSecs(run * 2200);
            stored.sampleIds = QStringList(8, QStringLiteral("TODAY"));
            QCOMPARE(SampleInfoFixture::addRun(stored).size(), Run::Curves);
            LogOpt::GetInstance()->addLog(LogOpt::Log_PowerOn);
        }
        SampleInfoAccess::resetRowCount();
        QCOMPARE(count(QStringLiteral("Key GLOB '20240305[0-9][0-9][0-9]'")), qint64(DatabaseImport::DayRunRowsMax));
        const auto digest = [] {
            return SampleInfoFixture::column(QStringLiteral(
                "SELECT count(*) || ' ' || total(isDone != 0) || ' ' || min(Key) || ' ' || max(Key) FROM SampleInfoTable "
                "UNION ALL SELECT count(*) || ' ' || min(Key) || ' ' || max(Key) FROM LogInfoTable"));
        };
        const QVariantList held = digest();
        f->mountStick();
        f->open();
        QVERIFY(!QFileInfo::exists(DataScreenFixture::stick(QStringLiteral("AppDatabase.db"))));
        f->exportBackToStick();

        f->importTaken();
        QVERIFY(f->sentCommand(Cmd_reopenDatabase));
        QCOMPARE(digest(), held);
        QCOMPARE(runOfSixteen(QStringLiteral("RUN")), Run::Curves);
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT min(Key) FROM SampleInfoTable WHERE SampleId = 'RUN'"))
                     .toString(),
                 QStringLiteral("20240305%1").arg(DatabaseImport::DayRunRowsMax + 1));
    }

    // What a day has spent of its numbers is spent, whichever file or run spent it: the numbers up to the last one
    // handed out today are never handed out again, so an import weighs a file's rows of today above that mark with
    // the mark itself, not the file alone. Two files that each hold no more than a day's runs store, a run between
    // them, would otherwise leave the day's later runs no number at all. Rows at or below the mark cost nothing: the
    // same file, or the instrument's own export, comes back after runs. A file takes the live file's place whole, so
    // without a run between, the second file is weighed alone. While the record cannot be read, a file with rows of
    // today is refused. The steps: "take a-b" and "refuse a-b" import a file of today's numbers a to b (none: no row
    // of today), "run" a run of sixteen through the run's own path, "take own" the instrument's own export brought
    // back, "unreadable" and "readable" the record's reads failing from a start on, and back.
    void importWeighsWhatTheDayHasSpent_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("A of 001-608, a run, B of 625-999") << QStringList{"take 1-608", "run", "refuse 625-999", "run"};
        QTest::newRow("A of 001-384, a run, B of 401-999") << QStringList{"take 1-384", "run", "refuse 401-999", "run"};
        QTest::newRow("A, a run, one row at the day's last number")
            << QStringList{"take 1-608", "run", "refuse 999-999", "run"};
        QTest::newRow("the same A twice, a run between")
            << QStringList{"take 1-608", "run", "take 1-608", "run", "run"};
        QTest::newRow("B without a run between") << QStringList{"take 1-608", "take 625-999", "run", "run"};
        QTest::newRow("own export after runs and an earlier import")
            << QStringList{"take 1-384", "run", "run", "run", "take own", "run"};
        QTest::newRow("another instrument's day after a few runs")
            << QStringList{"run", "run", "run", "take 1-384", "run"};
        QTest::newRow("after a run, as many above it as the day allows") << QStringList{"run", "take 17-608", "run"};
        QTest::newRow("after a run, one more above it") << QStringList{"run", "refuse 17-609", "run"};
        QTest::newRow("the record unread")
            << QStringList{"run", "unreadable", "refuse 1-16", "take none", "readable", "take 17-608", "run"};
    }
    void importWeighsWhatTheDayHasSpent()
    {
        QFETCH(QStringList, steps);
        const QString key = SystemConfig::GetInstance()->getDbKey();
        f->mountStick();
        const QString stickFile = DataScreenFixture::stick(QStringLiteral("AppDatabase.db"));
        f->open();
        bool unreadable = false;
        TestAccess::setHandedNumbersReader([&unreadable](int fd, void *buffer, size_t bytes, off_t offset) -> ssize_t {
            if (!unreadable)
                return ::pread(fd, buffer, bytes, offset);
            errno = EIO;
            return -1;
        });
        const auto restore = qScopeGuard([] { TestAccess::setHandedNumbersReader({}); });
        QStringList sent; // every key a run handed out
        int runs = 0;
        for (const QString &step : std::as_const(steps)) {
            const QStringList words = step.split(QLatin1Char(' '));
            if (step == QLatin1String("run")) {
                const QString id = QStringLiteral("RUN%1").arg(++runs);
                QCOMPARE(runOfSixteen(id), Run::Curves);
                for (const QVariant &k : SampleInfoFixture::column(
                         QStringLiteral("SELECT Key FROM SampleInfoTable WHERE SampleId = '%1' AND "
                                        "Key GLOB '20240305[0-9][0-9][0-9]'")
                             .arg(id)))
                    sent << k.toString();
                QCOMPARE(count(QStringLiteral("SampleId = '%1'").arg(id)), qint64(Run::Curves));
            } else if (step == QLatin1String("unreadable") || step == QLatin1String("readable")) {
                unreadable = step == QLatin1String("unreadable");
                // As a start finds it: what the record held is read anew.
                TestAccess::reset<HandedNumbers>();
            } else if (step == QLatin1String("take own")) {
                const QVariantList held = SampleInfoFixture::column(QStringLiteral("SELECT Key FROM SampleInfoTable"));
                f->exportBackToStick();
                f->importTaken();
                QCOMPARE(SampleInfoFixture::column(QStringLiteral("SELECT Key FROM SampleInfoTable")), held);
            } else {
                // A stick file of a past day's row and, but for "none", today's numbers first to last.
                QFile::remove(stickFile);
                QStringList craft = SampleInfoAccess::schema();
                craft << ownKeyRows(1, QStringLiteral("2024-03-01"), QStringLiteral("1"));
                if (words.at(1) != QLatin1String("none")) {
                    const QStringList span = words.at(1).split(QLatin1Char('-'));
                    const int first = span.at(0).toInt();
                    craft << ownKeyRows(span.at(1).toInt() - first + 1, QStringLiteral("2024-03-05"),
                                        QStringLiteral("1 + x % 2"), first);
                }
                const qint64 fileRows = DataScreenFixture::craftStickDatabase(stickFile, key, craft, true);
                if (QTest::currentTestFailed())
                    return;
                const bool taken = words.at(0) == QLatin1String("take");
                const QByteArray liveBefore = TestEnv::readFile(DataScreenFixture::live());
                f->importAnswered(taken);
                if (taken) {
                    QCOMPARE(count(QString()), fileRows);
                    // What the runs after it have of the day: at least what a file leaves them, where it took any.
                    const int mark = HandedNumbers::last(QStringLiteral("20240305"));
                    const qint64 above = count(QStringLiteral("Key GLOB '20240305[0-9][0-9][0-9]' AND "
                                                              "CAST(substr(Key, 9) AS INTEGER) > %1")
                                                   .arg(mark));
                    if (above > 0)
                        QVERIFY2(SampleInfoAccess::DayMax - mark - above
                                     >= SampleInfoAccess::DayMax - DatabaseImport::DayRunRowsMax,
                                 qPrintable(QStringLiteral("%1 spent, %2 above").arg(mark).arg(above)));
                } else {
                    const QStringList refused = EveryDebugLine::all().filter(QStringLiteral("database import refused"));
                    QCOMPARE(refused.size(), 1);
                    QVERIFY2(refused.first().contains(QStringLiteral("rows numbered in today, 20240305"))
                                 && refused.first().contains(QStringLiteral("spent cannot be read")) == unreadable,
                             qPrintable(refused.first()));
                    QCOMPARE(TestEnv::readFile(DataScreenFixture::live()), liveBefore);
                }
            }
            if (QTest::currentTestFailed()) {
                qWarning().noquote() << "at the step" << step;
                return;
            }
        }
        // No run's key was handed out twice, and each run's took numbers no earlier one had.
        QCOMPARE(QSet<QString>(sent.begin(), sent.end()).size(), sent.size());
        QCOMPARE(sent.size(), runs * Run::Curves);
    }

    // ---- hostile entries on the stick ----

    void hostileStick_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("boxes");
        const QString importAsk = QStringLiteral("是否導入AppDatabase.db");
        const QStringList importRefused = {importAsk, "AppDatabase.db導入失敗!"};
        const QStringList scriptRefused = {"是否進行數據導入？", "數據腳本驗證失敗，未執行！"};
        QTest::newRow("database links to /dev/zero") << "btn_Importing" << "db -> /dev/zero" << importRefused;
        QTest::newRow("database links outside") << "btn_Importing" << "db -> outside" << importRefused;
        QTest::newRow("database links to the live one") << "btn_Importing" << "db -> live" << importRefused;
        QTest::newRow("database is a FIFO") << "btn_Importing" << "db fifo" << importRefused;
        QTest::newRow("database is a special file") << "btn_Importing" << "db special" << importRefused;
        QTest::newRow("database is a folder") << "btn_Importing" << "db folder" << importRefused;
        QTest::newRow("database over the largest the instrument writes") << "btn_Importing" << "db over the largest"
                                                                         << importRefused;
        QTest::newRow("database over the free space") << "btn_Importing" << "db over free" << importRefused;
        QTest::newRow("database without its header") << "btn_Importing" << "db garbage" << importRefused;
        QTest::newRow("database grows while copied") << "btn_Importing" << "db grows" << importRefused;
        QTest::newRow("padded database with its backup over the free space") << "btn_Importing" << "db padded"
                                                                             << importRefused;
        // One byte over what the instrument writes into the column.
        QTest::newRow("sample id over its bound") << "btn_Importing" << "row SampleId" << importRefused;
        QTest::newRow("key over 11 bytes") << "btn_Importing" << "row Key" << importRefused;
        QTest::newRow("curve index over 2 bytes") << "btn_Importing" << "row SBTId" << importRefused;
        QTest::newRow("a note, which no screen writes") << "btn_Importing" << "row NoteInfo" << importRefused;
        QTest::newRow("a date over 8 bytes") << "btn_Importing" << "row date" << importRefused;
        QTest::newRow("curve value a text over 4 bytes") << "btn_Importing" << "row data1" << importRefused;
        QTest::newRow("operation log text over its bound") << "btn_Importing" << "row Outline" << importRefused;
        QTest::newRow("script is a FIFO") << "btn_Importing_2" << "script fifo" << scriptRefused;
        QTest::newRow("script links outside") << "btn_Importing_2" << "script -> outside" << scriptRefused;
        QTest::newRow("signature is a FIFO") << "btn_Importing_2" << "signature fifo" << scriptRefused;
        QTest::newRow("signature links to /dev/zero") << "btn_Importing_2" << "signature -> /dev/zero" << scriptRefused;
        QTest::newRow("export folder links outside") << "btn_Export" << "folder -> outside"
                                                     << QStringList{"數據導出失敗！"};
        QTest::newRow("log export folder links outside") << "btn_Export_log" << "folder -> outside"
                                                         << QStringList{"日誌文件導出失敗！"};
        QTest::newRow("exported file links outside") << "btn_Export" << "export db -> outside"
                                                     << QStringList{"是否進行數據導出？", "數據導出失敗！"};
        QTest::newRow("exported log links outside") << "btn_Export_log" << "export log -> outside"
                                                    << QStringList{"是否導出日誌文件？", "日誌文件導出失敗！"};
        QTest::newRow("exported file is a FIFO") << "btn_Export" << "export db fifo"
                                                 << QStringList{"是否進行數據導出？", "數據導出失敗！"};
        QTest::newRow("exported log is a FIFO") << "btn_Export_log" << "export log fifo"
                                                << QStringList{"是否導出日誌文件？", "日誌文件導出失敗！"};
        QTest::newRow("export folder is a file") << "btn_Export" << "folder file" << QStringList{"數據導出失敗！"};
        QTest::newRow("log export folder is a file") << "btn_Export_log" << "folder file"
                                                     << QStringList{"日誌文件導出失敗！"};
    }
    // Whatever the stick holds in place of the file the button takes or the folder it writes, the user gets the
    // operation's failure notice, the live database and the app dir stay as they were, nothing outside the stick
    // changes, and the screen keeps answering while the stick is worked on (its timers run).
    void hostileStick()
    {
        QFETCH(QString, button);
        QFETCH(QString, entry);
        QFETCH(QStringList, boxes);
        const QString key = SystemConfig::GetInstance()->getDbKey();
        DataScreenFixture::makeDatabase(DataScreenFixture::live(), key, {"LIVE-1", "LIVE-2"});
        f->env->writeFile(QStringLiteral("debugLog/DebugLog_20240305.txt"), "today\n");
        f->mountStick();
        const QString outside = Paths::sys(QStringLiteral("/outside"));
        QVERIFY(QDir().mkpath(outside));
        const QString victim = QDir(outside).filePath(QStringLiteral("victim"));
        writeFile(victim, "not the stick's");
        const QString db = DataScreenFixture::stick(QStringLiteral("AppDatabase.db"));
        const QString script = DataScreenFixture::stick(QStringLiteral("importData.sh"));
        const auto link = [](const QString &target, const QString &name) { QVERIFY(QFile::link(target, name)); };
        const auto fifo = [](const QString &name) { QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0); };
        const auto sparse = [](const QString &name, qint64 size) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(size));
        };
        // Plenty of room unless a row says otherwise, so that each bound is met on its own.
        qint64 freeBytes = qint64(100) << 30;
        TestAccess::setFileSystemQuery([&freeBytes](const QString &, FileSystemStats &out) {
            out.blockSize = 4096;
            out.blocks = quint64(freeBytes / 4096) * 2;
            out.blocksAvailable = quint64(freeBytes / 4096);
            return true;
        });
        SigningKey maker;
        QVERIFY(QDir().mkpath(QFileInfo(SignatureVerify::makerKeyFile()).absolutePath()));
        QVERIFY(maker.writePublicPem(SignatureVerify::makerKeyFile()));
        const QByteArray scriptBytes = "#!/bin/sh\ntrue\n";

        if (entry == "db -> /dev/zero")
            link(QStringLiteral("/dev/zero"), db);
        else if (entry == "db -> outside")
            link(victim, db);
        else if (entry == "db -> live")
            link(DataScreenFixture::live(), db);
        else if (entry == "db fifo")
            fifo(db);
        else if (entry == "db special")
            QVERIFY(makeSpecialFile(db));
        else if (entry == "db folder")
            QVERIFY(QDir().mkpath(db));
        else if (entry == "db over the largest")
            sparse(db, UsbDataTransfer::MaxDatabaseBytes + 4096);
        else if (entry == "db over free") {
            freeBytes = UsbDataTransfer::AppDirReserveBytes + (1 << 20);
            sparse(db, 2 << 20);
        } else if (entry == "db garbage")
            writeFile(db, QByteArray(8192, 'g'));
        else if (entry == "db grows")
            DataScreenFixture::makeDatabase(db, key, {"STICK-1"});
        else if (entry == "db padded") {
            // A sound database made large with zeros: its copy fits the room, its copy and the backup after it do not.
            DataScreenFixture::makeDatabase(db, key, {"STICK-1"});
            freeBytes = UsbDataTransfer::AppDirReserveBytes + (3 << 20);
            QFile file(db);
            QVERIFY(file.open(QIODevice::Append));
            QVERIFY(file.resize(2 << 20));
        } else if (entry.startsWith("row ")) {
            // A sound database whose one row holds a value over its column's bound.
            DataScreenFixture::makeDatabase(db, key, {"STICK-1"});
            const QString column = entry.mid(4);
            const QHash<QString, int> bounds = {{"SampleId", SampleInfoAccess::SampleIdBytes},
                                                {"Key", SampleInfoAccess::KeyBytes},
                                                {"SBTId", SampleInfoAccess::CurveIndexBytes},
                                                {"NoteInfo", 0},
                                                {"date", SampleInfoAccess::DateBytes},
                                                {"data1", SampleInfoAccess::NumberTextBytes},
                                                {"Outline", LogInfoAccess::TextBytes}};
            QVERIFY(bounds.contains(column));
            const QString value(bounds.value(column) + 1, QLatin1Char('v'));
            {
                QSqlDatabase file = DbConnection::open(QStringLiteral("hostile-row"), db, key);
                QSqlQuery query(file);
                if (column == "Outline") {
                    QVERIFY(query.exec(QStringLiteral("CREATE TABLE LogInfoTable(Key TEXT PRIMARY KEY NOT NULL,ID INT,"
                                                      "Outline TEXT,Daily TEXT,Date TEXT,Time TEXT)")));
                    QVERIFY(query.prepare(QStringLiteral("INSERT INTO LogInfoTable VALUES('202403010001',4,?,'',"
                                                         "'20240301','100000')")));
                } else {
                    QVERIFY(query.prepare(QStringLiteral("UPDATE SampleInfoTable SET \"%1\" = ?").arg(column)));
                }
                query.addBindValue(value);
                QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
            }
            QSqlDatabase::removeDatabase(QStringLiteral("hostile-row"));
        }
        else if (entry.startsWith("script") || entry.startsWith("signature")) {
            if (entry == "script fifo")
                fifo(script);
            else if (entry == "script -> outside") {
                writeFile(victim, scriptBytes);
                link(victim, script);
            } else
                writeFile(script, scriptBytes);
            if (entry == "signature fifo")
                fifo(script + ".sig");
            else if (entry == "signature -> /dev/zero")
                link(QStringLiteral("/dev/zero"), script + ".sig");
            else
                writeFile(script + ".sig", maker.sign(scriptBytes));
        } else if (entry == "folder -> outside")
            link(outside, DataScreenFixture::stick(Isn));
        else if (entry == "export db -> outside") {
            QVERIFY(QDir().mkpath(DataScreenFixture::stick(Isn)));
            link(victim, DataScreenFixture::stick(Isn + "/AppDatabase.db"));
        } else if (entry == "export log -> outside") {
            QVERIFY(QDir().mkpath(DataScreenFixture::stick(Isn)));
            link(victim, DataScreenFixture::stick(Isn + "/DebugLog_20240305.txt"));
        } else if (entry == "export db fifo") {
            QVERIFY(QDir().mkpath(DataScreenFixture::stick(Isn)));
            fifo(DataScreenFixture::stick(Isn + "/AppDatabase.db"));
        } else if (entry == "export log fifo") {
            QVERIFY(QDir().mkpath(DataScreenFixture::stick(Isn)));
            fifo(DataScreenFixture::stick(Isn + "/DebugLog_20240305.txt"));
        } else if (entry == "folder file") {
            writeFile(DataScreenFixture::stick(Isn), "not a folder");
        }

        // The GUI thread's timer counts while the case runs; a reader that opens a file waits for a tick first, so
        // the screen is seen answering while the stick is being read.
        std::atomic<int> ticks{0};
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&ticks] { ++ticks; });
        beat.start(0);
        QSemaphore ticked;
        QTimer release;
        QObject::connect(&release, &QTimer::timeout, [&ticked] { ticked.release(); });
        release.start(0);
        bool readerWaited = false;
        TestAccess::setCheckedFileHook([&](const QString &path) {
            readerWaited = ticked.tryAcquire(1, 10000);
            if (entry == "db grows" && path == db) {
                QFile file(path);
                if (file.open(QIODevice::Append))
                    file.write(QByteArray(4096, 'x'));
            }
        });
        // Out before the locals it uses go, not at the fixture's end.
        const auto unhook = qScopeGuard([] { TestAccess::setCheckedFileHook({}); });

        f->open();
        const QByteArray liveBefore = TestEnv::readFile(DataScreenFixture::live());
        const QStringList appBefore = snapshot(Paths::appDir());
        f->commands->clear();
        f->env->commands().clear();
        capturedDebug().clear();
        f->answer({"saveBtn"});
        GuiStallProbe probe;
        f->press(button);
        f->flushDeletes();
        beat.stop();
        release.stop();
        QVERIFY2(probe.worstMs() <= GuiStallProbe::BoundMs, qPrintable(QString::number(probe.worstMs())));

        QCOMPARE(f->shown, boxes);
        // Past the question the stick was worked on, behind the busy notice: the screen answered meanwhile.
        if (boxes.size() > 1)
            QVERIFY(ticks > 0);
        if (entry == "db grows")
            QVERIFY(readerWaited);
        QVERIFY(!f->sentCommand(Cmd_reopenDatabase));
        QCOMPARE(TestEnv::readFile(DataScreenFixture::live()), liveBefore);
        QCOMPARE(storedIds(), (QStringList{"LIVE-1", "LIVE-2"}));
        QCOMPARE(snapshot(Paths::appDir()), appBefore);
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"victim"});
        QVERIFY(TestEnv::readFile(victim) == "not the stick's" || entry == "script -> outside");
        QVERIFY(f->env->commands().calls().isEmpty() || !button.endsWith("_2"));
    }

    // ---- export ----

    void exportDatabase_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("result");
        QTest::newRow("exported") << Isn << true << "數據導出成功!";
        QTest::newRow("serial with a blank") << "AB 12" << true << "數據導出成功!";
        QTest::newRow("folder not writable") << Isn << false << "數據導出失敗！";
    }
    // The stick receives a copy that opens under the key with the live rows, in one folder named by the serial.
    void exportDatabase()
    {
        QFETCH(QString, serial);
        QFETCH(bool, writable);
        QFETCH(QString, result);
        SystemConfig::GetInstance()->setISN(serial);
        DataScreenFixture::makeDatabase(DataScreenFixture::live(), SystemConfig::GetInstance()->getDbKey(),
                                        {"LIVE-1", "LIVE-2"});
        f->mountStick();
        const QString folder = DataScreenFixture::stick(serial);
        // The test runs as root, where no permission stops a write: the copy's own seam refuses instead.
        if (!writable)
            TestAccess::setFileOpsHook([folder](FileOps::Step, const QString &path) { return !path.startsWith(folder); });
        // What earlier exports that a pulled stick cut short left (hidden whole copies), which this one removes, and
        // what is not theirs, which stays: another file's leftover, a link of such a name, a file of another name.
        const QStringList ours = {".AppDatabase.db.3k9x0q2m1w.part", ".AppDatabase.db.z.part"};
        const QStringList others = {".AppDatabase.db.Upper.part", ".DebugLog_20240305.txt.3k9x.part",
                                    ".AppDatabase.db.link0.part", "AppDatabase.db.notes"};
        if (writable) {
            QVERIFY(QDir().mkpath(folder));
            for (const QString &name : ours + others)
                if (name != others.at(2))
                    writeFile(QDir(folder).filePath(name), "a copy cut short");
            QVERIFY(QFile::link(DataScreenFixture::live(), QDir(folder).filePath(others.at(2))));
        }
        f->open();
        f->answer({"saveBtn"});
        f->press("btn_Export");
        f->flushDeletes();
        QCOMPARE(f->shown, (QStringList{"是否進行數據導出？", result}));
        QCOMPARE(QDir(DataScreenFixture::mount()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{serial});
        const QString copy = QDir(folder).filePath(QStringLiteral("AppDatabase.db"));
        QCOMPARE(QFileInfo::exists(copy), writable);
        if (!writable)
            return;
        QStringList left = others;
        left << QStringLiteral("AppDatabase.db");
        left.sort();
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                        QDir::Name),
                 left);
        QCOMPARE(TestEnv::readFile(copy), TestEnv::readFile(DataScreenFixture::live()));
        // Read back under the key on a connection of its own.
        QStringList ids;
        {
            QSqlDatabase db = DbConnection::open(QStringLiteral("export-check"), copy,
                                                 SystemConfig::GetInstance()->getDbKey());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("SELECT SampleId FROM SampleInfoTable ORDER BY SampleId")));
            while (query.next())
                ids << query.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("export-check"));
        QCOMPARE(ids, (QStringList{"LIVE-1", "LIVE-2"}));
    }

    // An export folder that can be neither found nor made (a file of that name on the stick) ends the export with
    // its failure notice; the file stays as it was.
    void exportFolderThatIsAFileGivesTheFailureNotice()
    {
        f->mountStick();
        writeFile(DataScreenFixture::stick(Isn), "not a folder");
        f->open();
        f->answer({"saveBtn"});
        f->press("btn_Export");
        f->press("btn_Export_log");
        QCOMPARE(f->shown, (QStringList{"數據導出失敗！", "日誌文件導出失敗！"}));
        QCOMPARE(TestEnv::readFile(DataScreenFixture::stick(Isn)), QByteArray("not a folder"));
    }

    void exportLogs_data()
    {
        QTest::addColumn<bool>("systemLog");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("result");
        QTest::newRow("with the system log") << true << true << "日誌文件導出成功！";
        QTest::newRow("no system log") << false << true << "日誌文件導出成功！";
        QTest::newRow("copy fails") << true << false << "日誌文件導出失敗！";
    }
    // Every debug-log file (compressed parts too) and the system log go to the export folder; a host without a
    // system log still succeeds.
    void exportLogs()
    {
        QFETCH(bool, systemLog);
        QFETCH(bool, writable);
        QFETCH(QString, result);
        f->env->writeFile(QStringLiteral("debugLog/DebugLog_20240304.txt"), "yesterday\n");
        f->env->writeFile(QStringLiteral("debugLog/DebugLog_20240305.txt"), "today\n");
        // A part of a day that passed its cap goes with the rest.
        f->env->writeFile(QStringLiteral("debugLog/DebugLog_20240305.0001.txt.gz"), "part");
        // A link to a file elsewhere at a log's name is no log: what it leads to stays on the instrument.
        f->env->writeFile(QStringLiteral("config/secret.ini"), "secret\n");
        QVERIFY(QFile::link(f->env->app(QStringLiteral("config/secret.ini")),
                            f->env->app(QStringLiteral("debugLog/DebugLog_20240303.txt"))));
        const QString messages = Paths::sys(QStringLiteral("/var/log/messages"));
        if (systemLog) {
            QVERIFY(QDir().mkpath(QFileInfo(messages).absolutePath()));
            QFile m(messages);
            QVERIFY(m.open(QIODevice::WriteOnly));
            m.write("kernel: hello\n");
        }
        f->mountStick();
        const QString folder = DataScreenFixture::stick(Isn);
        if (!writable)
            TestAccess::setFileOpsHook([](FileOps::Step, const QString &path) { return !path.endsWith(QLatin1String("messages")); });
        f->open();
        f->answer({"saveBtn"});
        f->press("btn_Export_log");
        f->flushDeletes();
        QCOMPARE(f->shown, (QStringList{"是否導出日誌文件？", result}));
        if (!writable)
            return;
        QStringList expected = {"DebugLog_20240304.txt", "DebugLog_20240305.0001.txt.gz", "DebugLog_20240305.txt"};
        if (systemLog)
            expected << "messages";
        QStringList copied = QDir(folder).entryList(QDir::Files);
        copied.sort();
        QCOMPARE(copied, expected);
        QCOMPARE(TestEnv::readFile(QDir(folder).filePath("DebugLog_20240304.txt")), QByteArray("yesterday\n"));
        if (systemLog)
            QCOMPARE(TestEnv::readFile(QDir(folder).filePath("messages")), QByteArray("kernel: hello\n"));
        else
            QVERIFY(!EveryDebugLine::all().filter(QStringLiteral("no system log")).isEmpty());
    }

    // ---- the stick's script ----

    void stickScript_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("result");   // empty: nothing after the question
        const QString refused = QStringLiteral("數據腳本驗證失敗，未執行！");
        QTest::newRow("signed") << "" << 0 << "數據導入成功！";
        QTest::newRow("signed, exits 1") << "" << 1 << "數據導入失敗！";
        QTest::newRow("no signature file") << "no signature" << 0 << refused;
        QTest::newRow("signature of 63 bytes") << "short" << 0 << refused;
        QTest::newRow("signature of 65 bytes") << "long" << 0 << refused;
        QTest::newRow("another key") << "other key" << 0 << refused;
        QTest::newRow("one byte changed") << "changed" << 0 << refused;
        QTest::newRow("no public key") << "no key" << 0 << refused;
        QTest::newRow("unreadable public key") << "unreadable key" << 0 << refused;
        QTest::newRow("over 1 MiB") << "large" << 0 << refused;
        QTest::newRow("no script") << "no script" << 0 << "未檢測到導出文件夾！";
    }
    // Only a script signed by the maker's key runs, and it runs as a private copy that is gone afterwards.
    void stickScript()
    {
        QFETCH(QString, fault);
        QFETCH(int, exitCode);
        QFETCH(QString, result);
        SigningKey maker;
        QVERIFY(maker.isValid());
        const QString keyFile = SignatureVerify::makerKeyFile();
        QVERIFY(QDir().mkpath(QFileInfo(keyFile).absolutePath()));
        QVERIFY(maker.writePublicPem(keyFile));
        f->mountStick();
        const QString script = DataScreenFixture::stick(QStringLiteral("importData.sh"));
        QByteArray bytes = "#!/bin/sh\ncp /run/media/udisk11110/data.csv /app/\n";
        if (fault == "large")
            bytes += QByteArray(UsbDataTransfer::MaxScriptBytes, '#');
        QByteArray signature = maker.sign(bytes);
        if (fault == "changed")
            bytes[12] = 'C';
        if (fault == "short")
            signature.chop(1);
        if (fault == "long")
            signature.append('x');
        if (fault == "other key") {
            SigningKey other;
            signature = other.sign(bytes);
        }
        if (fault == "no key")
            QVERIFY(QFile::remove(keyFile));
        if (fault == "unreadable key") {
            // Root reads any file whatever its mode: a folder in the key's place is what cannot be read.
            QVERIFY(QFile::remove(keyFile));
            QVERIFY(QDir().mkpath(keyFile));
        }
        if (fault != "no script")
            writeFile(script, bytes);
        if (fault != "no signature")
            writeFile(script + ".sig", signature);
        f->env->commands().setOutput(QStringLiteral("sh"), QByteArray(), exitCode);
        f->env->commands().clear();
        f->open();
        f->answer({"saveBtn"});
        f->press("btn_Importing_2");
        f->flushDeletes();

        const QStringList boxes = fault == "no script" ? QStringList{result}
                                                       : QStringList{"是否進行數據導入？", result};
        QCOMPARE(f->shown, boxes);
        const QList<RecordingCommandRunner::Call> calls = f->env->commands().calls();
        const bool ran = !result.contains(QStringLiteral("驗證")) && fault != "no script";
        QCOMPARE(calls.size(), ran ? 1 : 0);
        if (ran) {
            QCOMPARE(calls[0].program, QStringLiteral("sh"));
            QCOMPARE(calls[0].args.size(), 1);
            const QString copy = calls[0].args[0];
            QVERIFY2(copy.startsWith(Paths::appDir() + '/') && !copy.startsWith(DataScreenFixture::mount()),
                     qPrintable(copy));
            QVERIFY(!QFileInfo::exists(copy));
        }
        // Whatever happened, no private copy is left in the app dir.
        QVERIFY(QDir(Paths::appDir()).entryList({QStringLiteral("stickScript-*")}, QDir::AllEntries).isEmpty());
        if (result.contains(QStringLiteral("驗證")))
            QVERIFY(!EveryDebugLine::all().filter(QStringLiteral("stick script refused")).isEmpty());
    }
    // ---- the server ----

    // Against a real HTTP server: the ping on showing enables upload and download, and 40 stored rows go up in
    // three pages, the bar following the progress events, until "上傳成功".
    void serverUploadEndToEnd()
    {
        HttpPeer peer;
        QVERIFY(peer.port() > 0);
        SystemConfig::GetInstance()->setServerAddress(QStringLiteral("127.0.0.1"), QString::number(peer.port()));
        for (int i = 1; i <= 40; ++i)
            QVERIFY(SampleInfoFixture::insert(QStringLiteral("20240305%1").arg(i, 3, 10, QLatin1Char('0')),
                                              QDate(2024, 3, 5), 1, QStringLiteral("S%1").arg(i)));
        peer.answerJson(QStringLiteral("/operation/ping"),
                        QStringLiteral(R"({"ack":"ping","device_serial":"%1"})").arg(Isn).toUtf8());
        peer.answerJson(QStringLiteral("/sample/sample_upload"),
                        QStringLiteral(R"({"ack":"upload_data","data_type":"sample","result":"success","device_serial":"%1","count":"16"})")
                            .arg(Isn)
                            .toUtf8(),
                        3);
        QObject recorder;
        QList<QPair<int, QVariant>> events;
        QObject::connect(f->window->httpFun(), &HttpFun::signal_sendHttpEvent, &recorder,
                         [&events](int e, QVariant v) { events << qMakePair(e, v); });

        f->open();
        QTRY_VERIFY_WITH_TIMEOUT(f->enabled("uploadDatabtn") && f->enabled("downloadDatabtn"), 30000);
        QList<int> barValues;
        QObject::connect(f->bar(), &QProgressBar::valueChanged, &recorder, [&barValues](int v) { barValues << v; });
        f->answer({"saveBtn"});
        f->press("uploadDatabtn");
        QCOMPARE(f->bar()->format(), QStringLiteral("上傳數據%p%..."));
        QTRY_COMPARE_WITH_TIMEOUT(f->shown.size(), 2, 30000);
        QCOMPARE(f->shown, (QStringList{"是否上傳一個月數據？", "上傳成功"}));

        QList<QPair<int, QVariant>> progress;
        for (const auto &e : std::as_const(events))
            if (e.first == Http_sampleUploadProgress)
                progress << e;
        QCOMPARE(progress, (QList<QPair<int, QVariant>>{{Http_sampleUploadProgress, 0}, {Http_sampleUploadProgress, 40}}));
        QCOMPARE(barValues, (QList<int>{40, 100}));
        QCOMPARE(f->barAtNotice.last(), qMakePair(true, 100));
        QVERIFY(f->bar()->isHidden());
        int pages = 0;
        for (const HttpPeer::Request &r : peer.requests())
            pages += r.path == QLatin1String("/sample/sample_upload");
        QCOMPARE(pages, 3);
    }

    // Against a real HTTP server, a download whose rows the store cannot all take (a refusing store stands in for
    // a full disk): the screen's notice says the download failed and how many rows it stored, which stay. A
    // download that did not take rows (under the day's own numbers) is no "下載成功": its notice says how many.
    void serverDownloadNotStored_data()
    {
        QTest::addColumn<bool>("refusing"); // else every other row under a number of today
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("stored");
        QTest::newRow("a store that refuses a row") << true << "下載失敗：數據無法儲存，已儲存9條。" << 9;
        QTest::newRow("rows under the day's own numbers") << false << "下載完成：10條數據未儲存，已儲存10條。" << 10;
    }
    void serverDownloadNotStored()
    {
        QFETCH(bool, refusing);
        QFETCH(QString, notice);
        QFETCH(int, stored);
        HttpPeer peer;
        QVERIFY(peer.port() > 0);
        SystemConfig::GetInstance()->setServerAddress(QStringLiteral("127.0.0.1"), QString::number(peer.port()));
        if (refusing)
            QVERIFY(SampleInfoFixture::exec(QStringLiteral(
                "CREATE TRIGGER refuse BEFORE INSERT ON SampleInfoTable WHEN NEW.Key = '20240304010' "
                "BEGIN SELECT RAISE(ABORT, 'no room'); END")));
        QJsonArray samples;
        for (int i = 1; i <= 20; ++i) {
            // Rows of the day before: a day the instrument numbers no more; or of today, every other one.
            const QString day = !refusing && i % 2 ? QStringLiteral("20240305") : QStringLiteral("20240304");
            QJsonObject e{{"data_key", QString(day + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')))},
                          {"test_type", "3"}, {"sample_id", "S"}, {"hole_num", "1"}, {"channel", "1"},
                          {"result", "0"}, {"ct", "30"}, {"test_time", "2024-03-04 10:00:00"},
                          {"upload_time", "2024-03-06 10:00:00"}};
            for (int j = 1; j <= 40; ++j) {
                e.insert(QStringLiteral("data%1").arg(j), "1");
                e.insert(QStringLiteral("fitting_data%1").arg(j), "1");
            }
            samples << e;
        }
        const QJsonObject count{{"ack", "download_data"}, {"device_serial", Isn}, {"data_type", "sample_info"},
                                {"sample_info", QJsonObject{{"count", "20"}}}};
        const QJsonObject page{{"ack", "download_data"}, {"data_type", "sample"}, {"device_serial", Isn},
                               {"sample", samples}};
        peer.answerJson(QStringLiteral("/operation/ping"),
                        QStringLiteral(R"({"ack":"ping","device_serial":"%1"})").arg(Isn).toUtf8());
        peer.answerJson(QStringLiteral("/sample/download_num"), QJsonDocument(count).toJson(QJsonDocument::Compact));
        peer.answerJson(QStringLiteral("/sample/download_sample"), QJsonDocument(page).toJson(QJsonDocument::Compact), 3);

        f->open();
        QTRY_VERIFY_WITH_TIMEOUT(f->enabled("downloadDatabtn"), 30000);
        f->answer({"saveBtn"});
        f->press("downloadDatabtn");
        QTRY_COMPARE_WITH_TIMEOUT(f->shown.size(), 2, 30000);
        QCOMPARE(f->shown, (QStringList{"是否下載數據？", notice}));
        QVERIFY(f->bar()->isHidden());
        QCOMPARE(SampleInfoFixture::storedKeys().size(), stored);
    }

    // A ping that fails leaves upload and download off.
    void failedPingLeavesServerButtonsOff()
    {
        HeldPort closed(HeldPort::Closed);
        SystemConfig::GetInstance()->setServerAddress(QStringLiteral("127.0.0.1"), QString::number(closed.port()));
        QObject recorder;
        QList<QVariant> pings;
        QObject::connect(f->window->httpFun(), &HttpFun::signal_sendHttpEvent, &recorder, [&pings](int e, QVariant v) {
            if (e == Cmd_pingServer)
                pings << v;
        });
        f->open();
        QTRY_COMPARE_WITH_TIMEOUT(pings.size(), 1, 30000);
        QVERIFY(pings[0].toList().value(0).toInt() != 0);
        QVERIFY(!f->enabled("uploadDatabtn"));
        QVERIFY(!f->enabled("downloadDatabtn"));
    }

    // Server events handed straight to the screen.
    void serverEvents_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("notice");     // empty: none
        QTest::addColumn<QString>("format");     // the bar's format afterwards
        QTest::addColumn<int>("barValue");
        QTest::addColumn<bool>("barShown");
        QTest::addColumn<bool>("serverButtons");
        const QString before = QStringLiteral("before%p%");
        const QString error = QStringLiteral("網絡錯誤：連接被拒絕");
        const QVariant ok = QVariantList{0, QStringLiteral("ok")};
        const QVariant failed = QVariantList{1, error};
        QTest::newRow("38 success") << 38 << ok << "上傳成功" << before << 100 << false << false;
        QTest::newRow("38 failure") << 38 << failed << error << error << 100 << false << false;
        QTest::newRow("39 success") << 39 << ok << "上傳成功" << before << 100 << false << false;
        QTest::newRow("39 failure") << 39 << failed << error << error << 100 << false << false;
        QTest::newRow("40 success") << 40 << ok << "下載成功" << before << 100 << false << false;
        QTest::newRow("40 failure") << 40 << failed << error << "" << 100 << false << false;
        QTest::newRow("41 success") << 41 << ok << "下載成功" << "下載數據完成%p%" << 100 << false << false;
        QTest::newRow("41 failure") << 41 << failed << error << "" << 100 << false << false;
        QTest::newRow("42 success") << 42 << ok << "" << before << 30 << true << true;
        QTest::newRow("42 failure") << 42 << failed << "" << before << 30 << true << false;
        for (int event : {44, 45}) {
            for (int percent : {-1, 0, 100, 101}) {
                const bool taken = percent >= 0 && percent <= 100;
                QTest::addRow("%d with %d", event, percent)
                    << event << QVariant(percent) << "" << before << (taken ? percent : 30) << true << false;
            }
        }
        QTest::newRow("43 ignored") << 43 << ok << "" << before << 30 << true << false;
        QTest::newRow("47 ignored") << 47 << QVariant(quint64(50)) << "" << before << 30 << true << false;
        QTest::newRow("53 ignored") << 53 << ok << "" << before << 30 << true << false;
    }
    void serverEvents()
    {
        QFETCH(int, event);
        QFETCH(QVariant, value);
        QFETCH(QString, notice);
        QFETCH(QString, format);
        QFETCH(int, barValue);
        QFETCH(bool, barShown);
        QFETCH(bool, serverButtons);
        DataManageWidget *screen = f->open();
        f->bar()->setFormat(QStringLiteral("before%p%"));
        f->bar()->setValue(30);
        f->bar()->show();
        f->answer();
        screen->httpRequestEvent(event, value);
        QCOMPARE(f->shown, notice.isEmpty() ? QStringList() : QStringList{notice});
        if (!notice.isEmpty())
            QCOMPARE(f->barAtNotice, (QList<QPair<bool, int>>{{true, 100}}));
        QCOMPARE(f->bar()->format(), format);
        QCOMPARE(f->bar()->value(), barValue);
        QCOMPARE(!f->bar()->isHidden(), barShown);
        QCOMPARE(f->enabled("uploadDatabtn"), serverButtons);
        QCOMPARE(f->enabled("downloadDatabtn"), serverButtons);
    }

    // ---- date, upload and download ----

    void chooseDate_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    // The date editor sets the date only when confirmed, and either way turns upload and download on; they send
    // the date as a date value and as "yyyy-MM-dd".
    void chooseDate()
    {
        QFETCH(bool, confirm);
        f->open();
        f->onPicker = [confirm](QDialog *box) {
            auto *wheels = box->findChild<TumblerDateTime *>();
            wheels->setYear(2023);
            wheels->setMonth(11);
            wheels->setDay(9);
            box->findChild<QAbstractButton *>(QLatin1String(confirm ? "yesBtn" : "cancelBtn"))->click();
        };
        f->answer({"saveBtn", "saveBtn"});
        f->press("chooseDatabtn");
        QCOMPARE(f->shown, QStringList{"時間編輯"});
        const QDate date = confirm ? QDate(2023, 11, 9) : QDate(2024, 3, 5);
        QCOMPARE(f->shownDate(), date);
        QVERIFY(f->enabled("uploadDatabtn"));
        QVERIFY(f->enabled("downloadDatabtn"));
        QVERIFY(!f->enabled("serverDateEdit"));

        f->commands->clear();
        f->press("uploadDatabtn");
        QCOMPARE(f->bar()->format(), QStringLiteral("上傳數據%p%..."));
        QVERIFY(!f->bar()->isHidden());
        f->press("downloadDatabtn");
        QCOMPARE(f->bar()->format(), QStringLiteral("下載數據%p%..."));
        QCOMPARE(f->bar()->value(), 0);
        QCOMPARE(f->shown, (QStringList{"時間編輯", "是否上傳一個月數據？", "是否下載數據？"}));
        QCOMPARE(f->sent(), (Commands{{Cmd_sampleUpload, date},
                                      {Cmd_sampleInfoDownload, date.toString(QStringLiteral("yyyy-MM-dd"))}}));
        QCOMPARE(f->sent()[0].second.typeId(), QMetaType::QDate);

        // "否" sends nothing.
        f->commands->clear();
        f->answer({"cancelBtn", "cancelBtn"});
        f->press("uploadDatabtn");
        f->press("downloadDatabtn");
        QVERIFY(f->sent().isEmpty());
    }

    // Leaving drops the server's pending requests; coming back resets the bar, the date and the buttons and pings
    // again.
    void leavingAndComingBack()
    {
        DataManageWidget *screen = f->open();
        f->onPicker = [](QDialog *box) {
            box->findChild<TumblerDateTime *>()->setYear(2022);
            box->findChild<QAbstractButton *>(QStringLiteral("yesBtn"))->click();
        };
        f->answer({"saveBtn"});
        f->press("chooseDatabtn");
        f->press("uploadDatabtn");
        QVERIFY(!f->bar()->isHidden());
        QCOMPARE(f->shownDate().year(), 2022);

        f->goBack();
        QTRY_VERIFY(f->httpRequests().contains(Cmd_StopCurrRequest));
        const int pings = int(f->httpRequests().count(Cmd_pingServer));
        QCOMPARE(f->open(), screen);
        QVERIFY(f->bar()->isHidden());
        QCOMPARE(f->bar()->value(), 0);
        QCOMPARE(f->shownDate(), QDate(2024, 3, 5));
        QVERIFY(!f->enabled("uploadDatabtn"));
        QVERIFY(!f->enabled("downloadDatabtn"));
        QTRY_COMPARE(int(f->httpRequests().count(Cmd_pingServer)), pings + 1);
    }
};

VETPCR_TEST_MAIN(TestDataManageWidget)
#include "tst_datamanagewidget.moc"
