#include "DataScreenFixture.h"

#include "GuiStallProbe.h"
#include "RecordingCommandRunner.h"
#include "SigningKeys.h"

#include "core/CommandEventTypes.h"
#include "core/SignatureVerify.h"
#include "platform/CheckedFile.h"
#include "platform/FileOps.h"
#include "platform/FileSystemStats.h"
#include "settings/UsbDataTransfer.h"
#include "ui/widgets/TumblerDateTime.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QGroupBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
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
