#pragma once

// The real main window with the real data-management screen, and what the tests of its USB stick, import, export
// and server share: the stick, the database files they make and shape, and looks at the live rows.

#include "../datastore/SampleInfoFixture.h"
#include "../shell/MainWindowFixture.h"
#include "EveryDebugLine.h"
#include "ScriptedAnswers.h"
#include "TestAccess.h"

#include "datastore/DbManage.h"
#include "datastore/LogInfoAccess.h"
#include "settings/DataManageWidget.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QDialog>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>

inline const QString Isn = QStringLiteral("2024000001");
inline const QString Mount = QStringLiteral("/run/media/udisk11110");
inline const QStringList UsbButtons = {"btn_Importing", "btn_Export", "btn_Export_log", "btn_Importing_2"};

using Commands = QList<QPair<int, QVariant>>;

// The sample ids of the current database through the calling thread's own connection, sorted.
inline QStringList storedIds()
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

// n operation-log lines from the day `from` ("YYYY-MM-DD") on, 9999 a day, each under the key, Date and Time the
// instrument writes; id, outline and daily are SQL expressions (of the line's number x). (Put together without arg():
// printf's and strftime's formats hold what arg() reads as its own.)
inline QString logLines(int n, const QString &id, const QString &outline, const QString &daily,
                 const QString &from = QStringLiteral("2023-01-01"))
{
    return QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ") + QString::number(n)
           + QStringLiteral("), d(x, day) AS (SELECT x, strftime('%Y%m%d', '") + from
           + QStringLiteral("', '+' || ((x - 1) / 9999) || ' days') FROM n) INSERT INTO LogInfoTable SELECT day || "
                            "printf('%04d', (x - 1) % 9999 + 1), ")
           + id + QStringLiteral(", ") + outline + QStringLiteral(", ") + daily + QStringLiteral(", day, '100000' FROM d");
}

// How many rows of the current database's sample table meet the condition (all when it is empty).
inline qint64 count(const QString &condition)
{
    return SampleInfoFixture::scalar(QStringLiteral("SELECT count(*) FROM SampleInfoTable")
                                     + (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition))
        .toLongLong();
}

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
