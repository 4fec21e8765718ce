#include "tests/shell/MainWindowFixture.h"

#include "ScriptedAnswers.h"

#include "datastore/DbManage.h"
#include "datastore/SampleInfoAccess.h"
#include "datastore/SampleInfoModel.h"
#include "instrument/serialPortProc/SerialPortProc.h"
#include "network/UpgradeInfo.h"
#include "platform/FileOps.h"
#include "platform/SeamJournal.h"
#include "platform/Syncer.h"
#include "ui/CommandEventTypes.h"
#include "upgrade/DeviceInfoWidget.h"
#include "upgrade/Kv93OtaInfo.h"

#include <QProgressBar>
#include <QSettings>
#include <QSqlQuery>
#include <QThread>

namespace {
using Commands = QList<QPair<int, QVariant>>;

const QString DbKey = QStringLiteral("Upgr4de-key");

QStringList sampleKeys()
{
    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery q(DbConnection::forThisThread());
    QStringList out;
    if (q.exec(QStringLiteral("SELECT Key FROM SampleInfoTable ORDER BY Key")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

QString addSample(const QString &sampleId)
{
    SampleInfoModel m;
    m.m_date = QDate(2024, 3, 5);
    m.m_time = QTime(10, 0, 0);
    m.m_sampleId = sampleId;
    m.m_isDone = 1;
    SampleInfoAccess access;
    return access.addModel(&m) ? m.m_key : QString();
}

// A worker thread with an event loop, standing in for the HTTP client's thread.
class Worker
{
public:
    Worker()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }
    ~Worker()
    {
        m_thread.quit();
        m_thread.wait();
    }
    template <typename F> void run(F f) { QMetaObject::invokeMethod(&m_context, f, Qt::BlockingQueuedConnection); }

private:
    QThread m_thread;
    QObject m_context;
};
} // namespace

// The installation of an upgrade package in the real main window, from the downloaded package to the reboot: what
// it asks of the command seam, what it leaves in the app dir, what it records, and the database around it.
class TestUpgradeInstall : public QObject
{
    Q_OBJECT
    std::unique_ptr<MainWindowFixture> fx;
    std::unique_ptr<DbManage> dbm;
    ScriptedAnswers answers;
    MainWindow *window = nullptr;
    DeviceInfoWidget *screen = nullptr;
    Commands commands;
    QStringList rowsBefore;

    QString app(const QString &relative) const { return fx->env->app(relative); }
    QString sys(const QString &system) const { return Paths::resolve(system); }
    QString pkg(const QString &name) const { return app(QStringLiteral("update/new/re8_rore_vid/") + name); }
    QProgressBar *bar() const { return screen->findChild<QProgressBar *>(QStringLiteral("upgradeBar")); }
    RecordingCommandRunner &runner() { return fx->env->commands(); }

    QStringList callTexts() const
    {
        QStringList out;
        for (const auto &c : fx->env->commands().calls())
            out << c.text();
        return out;
    }
    bool called(const QString &prefix) const
    {
        for (const QString &c : callTexts())
            if (c.startsWith(prefix))
                return true;
        return false;
    }
    QString installed(const char *key) const
    {
        return QSettings(app(QStringLiteral("update/old/info_kv93.ini")), QSettings::IniFormat)
            .value(QLatin1String(key))
            .toString();
    }

    // The downloaded package is accepted: "是" to the question starts the installation.
    void install()
    {
        commands.clear();
        answers.shown.clear();
        answers.answer({QStringLiteral("saveBtn")});
        window->httpEventSlot(Cmd_DownloadOtaFile, QVariantList{0, QString()});
    }

private Q_SLOTS:
    void init()
    {
        IFunWidget::m_ishaveNewver = false;
        fx = std::make_unique<MainWindowFixture>();
        SystemConfig::GetInstance()->setDbKey(DbKey);
        dbm = std::make_unique<DbManage>();
        QCOMPARE(dbm->openDb(), 2);
        dbm->CreateAllTable();
        rowsBefore = {addSample(QStringLiteral("before-1")), addSample(QStringLiteral("before-2"))};
        rowsBefore.sort();
        dbm->commitExecToDb();
        window = fx->makeAndRun();
        window->setDbManage(dbm.get());
        screen = DeviceInfoWidget::GetInstance();
        connect(screen, &IFunWidget::sendCmd, this, [this](int cmd, const QVariant &v) { commands << qMakePair(cmd, v); });
        fx->request(IFunWidget::WGT_INFO);
        runner().clear();
        runner().endStartsAtOnce(true);
        Kv93OtaInfo::resetInstanceForTests();
    }
    void cleanup()
    {
        FileOps::setHook({});
        SeamJournal::setEnabled(false);
        SeamJournal::clear();
        ModalAnswerer::clear();
        fx.reset();
        dbm.reset();
        window = nullptr;
        screen = nullptr;
        IFunWidget::m_ishaveNewver = false;
        UpgradeInfo::resetInstanceForTests();
        SerialPortProc::resetInstanceForTests();
        Kv93OtaInfo::resetInstanceForTests();
    }

    // Without a package the installation ends as a failed check: the notice, the recovery, the database back and
    // open, no reboot.
    void missingPackage()
    {
        install();
        QCOMPARE(answers.shown, (QStringList{QStringLiteral("升級包下載成功，是否進行升級？"),
                                             QStringLiteral("檢查未通過，壓縮文件錯誤！")}));
        QCOMPARE(bar()->format(), QStringLiteral("檢查未通過，壓縮文件錯誤！"));
        QVERIFY(!called(QStringLiteral("reboot")));
        QCOMPARE(commands.mid(0, 2), (Commands{{Cmd_setBackBtnVisible, false}, {Cmd_setHomeBtnEnabled, false}}));
        QCOMPARE(commands.mid(2), (Commands{{Cmd_reopenDatabase, 0}, {Cmd_setBackBtnVisible, true}, {Cmd_setHomeBtnEnabled, true}}));
        QVERIFY(dbm->isOpen());
        QCOMPARE(sampleKeys(), rowsBefore);
        QVERIFY(!QFileInfo::exists(app(QStringLiteral("AppDatabase_backup.db"))));
        QVERIFY(!QFileInfo::exists(app(QStringLiteral("update/Backup"))));
    }
};

VETPCR_TEST_MAIN(TestUpgradeInstall)
#include "tst_upgradeinstall.moc"
