// The instrument identity screen (22) and the dealer screen (30), through the real main window, the real gate and
// a database opened as start-up opens it.

#include "../datastore/ClearedDataProbe.h"
#include "../datastore/ConnectionHolder.h"
#include "../datastore/SampleInfoFixture.h"
#include "../shell/MainWindowFixture.h"
#include "FileSizeLimit.h"
#include "RefusedSettingsFile.h"
#include "ScriptedAnswers.h"

#include "datastore/DbManage.h"
#include "network/NetAddressWidget.h"
#include "settings/AgentManageWidget.h"
#include "settings/ISNSetWidget.h"
#include "settings/MaintenanceWidget.h"
#include "core/CommandEventTypes.h"
#include "ui/widgets/MyComboBox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QThread>

namespace {

// The constructor stores this serial, form() and serialNumber() expect it in the field of screen
// 22, and bindAndClearAgainstAServer() expects it as device_serial in the request. It has ten
// characters, so serialNumber() can append one and stay below the limit of 20.
const QString Serial = QStringLiteral("A123456789");
// The constructor puts this code and the next into the settings and open() enters them at the
// gate, so both sides have to use the same constants.
const QString MaintenanceCode = QStringLiteral("Tm7q2Wx");
const QString DealerCode = QStringLiteral("80516");
// Both screen ids are plain int, not the enum type, because Qt Test checks the type of a value
// streamed into a row against addColumn<int>().
const int Identity = IFunWidget::WGT_ISN_SET;
const int Dealer = IFunWidget::WGT_AGENTMANAGE;

using Commands = QList<QPair<int, QVariant>>;

// QDir::Hidden brings in names that begin with a dot, which clearInstrumentData() needs for its
// pattern with the optional dot. Sorting by name lets two listings be compared directly. A folder
// that does not exist gives an empty list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// What the settings file itself holds under a key (the store's getters may substitute defaults).
QVariant storedValue(const QString &key)
{
    // A key that is absent gives an invalid QVariant, whose toString() is empty. Callers therefore
    // see an unset value and an empty one alike.
    return QSettings(SystemConfig::settingsPath(), QSettings::IniFormat).value(key);
}

// Types text as the input panel does: one key event per character, carrying the character.
void type(QWidget *field, const QString &text)
{
    // The key code says nothing here and the text carries the character, so the CJK rows of
    // serialField() work too. QTest::keyClicks() converts each character to Latin-1 and would lose
    // them.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

// Holds one running application with its own database for one test row. A test calls open() first,
// then answer() with the replies it expects to need, then press() or leave(), and compares
// `shown`, sent() and the stored state afterwards. on(), press() and sent() work on the screen
// that open() reached.
class InstrumentScreensFixture : public MainWindowFixture, public ScriptedAnswers
{
public:
    // The order matters: the settings are stored before makeAndRun() builds the window, and the
    // database is open with its tables before the window is given the manager.
    InstrumentScreensFixture()
    {
        SystemConfig *config = SystemConfig::GetInstance();
        config->setISN(Serial);
        config->setMaintenanceCode(MaintenanceCode);
        config->setDealerCode(DealerCode);
        // The shell fixture left a plain database; start from none, as a first start does.
        DbConnection::closeEveryThread();
        // Both close calls come before the removal. A connection kept from the shell fixture could
        // otherwise go on using the deleted file while openDb() creates a new one.
        DbConnection::closeThisThread();
        QFile::remove(Paths::app(QStringLiteral("AppDatabase.db")));
        db = std::make_unique<DbManage>();
        // QVERIFY returns from the constructor when it fails, so the window is then not built. Qt
        // Test does not run the test function after a failed init() but still runs cleanup(),
        // which is why the destructor asks whether there is a window.
        QVERIFY(db->openDb() != -1);
        db->CreateAllTable();
        SampleInfoAccess::resetRowCount();
        makeAndRun();
        window->setDbManage(db.get());
        // Commands run during start-up are dropped, so a test that looks for a reboot sees those
        // that came after the fixture was ready.
        env->commands().clear();
    }
    // Teardown runs against the order of construction: the window lets go of the manager, the
    // window is deleted, deferred deletions run, and the manager is freed last. An object of the
    // window that is destroyed late therefore still finds the manager alive.
    ~InstrumentScreensFixture()
    {
        ModalAnswerer::clear();
        if (window)
            window->setDbManage(nullptr);
        delete window;
        // The base class destructor runs after this one, so the pointer must not keep the address
        // of the deleted window.
        window = nullptr;
        flushDeletes();
        db.reset();
    }

    // The way a user gets there: the gate with the maintenance code and the menu's tile, or the gate with the
    // dealer code. Boxes that come up on the way are answered and kept in `shown`.
    IFunWidget *open(int screen)
    {
        // The replies are set before the gate is used because boxes can come up while the screen
        // opens, such as the dealer screen's notice that no server is bound.
        answer(m_replies);
        // Screen 22 is a tile of the maintenance menu, so the gate is asked for that menu and the
        // click below goes on from there. Screen 30 is itself the target of the gate.
        request(IFunWidget::WGT_Password, screen == Identity ? IFunWidget::WGT_MAINTENANCE : screen);
        enterCode(screen == Identity ? MaintenanceCode : DealerCode);
        if (screen == Identity)
            QTest::mouseClick(MaintenanceWidget::GetInstance()->findChild<QToolButton *>(QStringLiteral("isnBtn")),
                              Qt::LeftButton);
        IFunWidget *current = window->currentFunWidget();
        // Tells the caller that the gate or the tile led elsewhere. The tests check the result
        // with QVERIFY before they touch a field, since on() would search the wrong screen.
        if (window->currentFunWidgetId() != screen)
            return nullptr;
        // A new spy replaces the one of the last visit, so sent() counts from this visit on. It is
        // attached after the screen has opened and misses what the screen sent while opening.
        commands = std::make_unique<QSignalSpy>(current, &IFunWidget::sendCmd);
        return current;
    }
    // Replies to the questions of the next open().
    void replyOnOpen(const QStringList &replies) { m_replies = replies; }

    // Searches the current screen by object name, nested children included. The result is null
    // when no child has both the name and the type W, and refusedChoiceGoesBack() uses that to
    // tell a check box from a push button.
    template <class W = QWidget>
    W *on(const QString &name) const
    {
        return window->currentFunWidget()->findChild<W *>(name);
    }
    // A check box is pressed on its indicator: its row is wider than what answers a press.
    void press(const QString &name)
    {
        // The point (15, 15) is the middle of the 30 by 30 pixel indicator that form() checks in
        // the style sheet. The pet box on screen 22 is 120 wide, so its centre would be near x =
        // 59, well to the right of the indicator. The event is delivered to the widget itself, so
        // the large-animal box can be pressed although a user cannot reach it.
        auto *button = on<QAbstractButton>(name);
        const QPoint at = qobject_cast<QCheckBox *>(button) ? QPoint(15, 15) : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
    }
    // Leaves by the back button (or the home button), answering what comes up.
    void leave(const QStringList &replies = {}, const char *button = "backBtn")
    {
        // A question or notice on leaving opens during the click, so its reply has to be waiting
        // beforehand.
        answer(replies);
        QTest::mouseClick(this->button(button), Qt::LeftButton);
        // Runs pending deferred deletions now, so that a second open() or a late server answer
        // meets the application as it is after the screen has gone.
        flushDeletes();
    }

    // Turns each recorded signal into a pair of command id and value, which QCOMPARE can check
    // against a literal list. A confirmed clear gives {{Cmd_reopenDatabase, 0}}. There is no spy
    // before the first successful open(), so this must not be called earlier.
    Commands sent() const
    {
        Commands out;
        for (const QList<QVariant> &c : std::as_const(*commands))
            out << qMakePair(c.at(0).toInt(), c.at(1));
        return out;
    }

    // The fixture owns the manager and the window gets a plain pointer, so the pointer has to be
    // withdrawn with setDbManage(nullptr) before the manager is closed or freed.
    std::unique_ptr<DbManage> db;
    std::unique_ptr<QSignalSpy> commands;

private:
    // Empty until replyOnOpen() is called. open() does not empty it, so the same replies serve
    // later visits in the same test as well.
    QStringList m_replies;
};

// Each slot with a matching _data slot runs once for each row, and each row gets a new fixture
// through init() and cleanup(). A row therefore cannot build on rows or settings that the previous
// one left in the fixture. The class has Q_OBJECT in a source file, so its moc output is included
// at the end.
class TestInstrumentSetup : public QObject
{
    Q_OBJECT
    std::unique_ptr<InstrumentScreensFixture> f;

    // These accessors look the widget up at each call instead of keeping a pointer, so they still
    // fit after leave() and a second open().
    QLineEdit *isnField() const { return f->on<QLineEdit>(QStringLiteral("en_isnLineEdit")); }
    QLineEdit *portField() const { return f->on<QLineEdit>(QStringLiteral("lineEdit_Port")); }
    NetAddressWidget *addressEditor() const { return f->on<NetAddressWidget>(QStringLiteral("NetAddressWidget")); }
    // The four octet fields, as the dealer types them.
    void typeAddress(const QStringList &octets)
    {
        // The fields are numbered from 1 and the list from 0, hence i + 1. Each field is cleared
        // first because it may show the stored address. An empty octet types nothing and leaves
        // its field empty, which the "empty field" row of bind() needs.
        for (int i = 0; i < 4; ++i) {
            auto *field = addressEditor()->findChild<QLineEdit *>(QStringLiteral("netLineEdit_%1").arg(i + 1));
            field->clear();
            QTest::keyClicks(field, octets.value(i));
        }
    }
    QString storedServer() const
    {
        return storedValue(QStringLiteral("ServerConfig/IpAddress")).toString() + QLatin1Char(' ')
               + storedValue(QStringLiteral("ServerConfig/Port")).toString();
    }

private Q_SLOTS:
    void init() { f = std::make_unique<InstrumentScreensFixture>(); }
    // The old fixture is destroyed here, before the next init() builds another, so two windows or
    // two managers do not exist side by side.
    void cleanup() { f.reset(); }

    // ---- the forms ----

    void form_data()
    {
        // One row describes one widget. Object names repeat between the screens: titleGroupBox_4
        // is the lid sensor group on 22 and the server group on 30, so the parent column and the
        // screen are needed to tell them apart. Screen 22 is expected in simplified characters and
        // screen 30 in traditional ones.
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("text");   // "*": the stored server's, see showsStoredServer
        QTest::addColumn<QRect>("place");
        QTest::newRow("22 label") << Identity << "isncLabel" << "ISNSetWidget" << "仪器序列号" << QRect(50, 50, 186, 40);
        QTest::newRow("22 field") << Identity << "en_isnLineEdit" << "ISNSetWidget" << Serial << QRect(240, 40, 360, 60);
        // The text is compared exactly, so the four leading blanks are part of what is expected.
        QTest::newRow("22 clear") << Identity << "updateBtn" << "ISNSetWidget" << "    清空仪器数据" << QRect(590, 25, 205, 86);
        QTest::newRow("22 server") << Identity << "clearServerDataBtn" << "ISNSetWidget" << "清空服务器数据"
                                   << QRect(805, 40, 180, 60);
        QTest::newRow("22 sensor") << Identity << "titleGroupBox" << "ISNSetWidget" << "温度传感器版本" << QRect(70, 130, 411, 101);
        QTest::newRow("22 fan") << Identity << "titleGroupBox_2" << "ISNSetWidget" << "风扇版本" << QRect(70, 240, 411, 101);
        QTest::newRow("22 species") << Identity << "titleGroupBox_3" << "ISNSetWidget" << "检测项目" << QRect(550, 130, 411, 101);
        QTest::newRow("22 lid") << Identity << "titleGroupBox_4" << "ISNSetWidget" << "热盖传感器版本号" << QRect(550, 240, 411, 101);
        QTest::newRow("22 lid label") << Identity << "sensorVerLabel_3" << "titleGroupBox_4" << "版本号" << QRect(20, 35, 91, 30);
        QTest::newRow("22 fan list") << Identity << "funVerComboBox" << "titleGroupBox_2" << "版本1" << QRect(120, 25, 121, 50);
        QTest::newRow("22 sensor set") << Identity << "btnSensorVer" << "titleGroupBox" << "设置" << QRect(250, 25, 121, 50);
        QTest::newRow("22 pet") << Identity << "petCheckBox" << "titleGroupBox_3" << "宠物" << QRect(30, 40, 120, 30);
        QTest::newRow("22 exotic") << Identity << "otherCheckBox" << "titleGroupBox_3" << "异宠" << QRect(170, 40, 150, 30);
        QTest::newRow("22 large") << Identity << "bigAnimalsCheckBox" << "titleGroupBox_3" << "大动物" << QRect(411, 40, 101, 30);
        QTest::newRow("30 server box") << Dealer << "titleGroupBox_4" << "AgentManageWidget" << "網址管理" << QRect(310, 16, 461, 141);
        QTest::newRow("30 ip") << Dealer << "label_IP" << "titleGroupBox_4" << "IP:" << QRect(10, 20, 51, 61);
        QTest::newRow("30 editor") << Dealer << "NetAddressWidget" << "titleGroupBox_4" << "" << QRect(50, 30, 220, 51);
        QTest::newRow("30 port label") << Dealer << "label_PORT" << "titleGroupBox_4" << "Port:" << QRect(10, 80, 51, 61);
        QTest::newRow("30 port") << Dealer << "lineEdit_Port" << "titleGroupBox_4" << "*" << QRect(80, 90, 101, 41);
        QTest::newRow("30 bind") << Dealer << "btnConnectServer" << "titleGroupBox_4" << "綁定" << QRect(300, 50, 150, 55);
        QTest::newRow("30 data box") << Dealer << "titleGroupBox_2" << "AgentManageWidget" << "數據管理" << QRect(310, 156, 461, 161);
        QTest::newRow("30 clear") << Dealer << "btnClearData" << "titleGroupBox_2" << "清空儀器數據" << QRect(45, 50, 180, 55);
        QTest::newRow("30 server") << Dealer << "btnClearServerData" << "titleGroupBox_2" << "清空伺服器數據" << QRect(240, 50, 180, 55);
        QTest::newRow("30 species") << Dealer << "titleGroupBox_3" << "AgentManageWidget" << "檢測項目" << QRect(310, 316, 461, 161);
        QTest::newRow("30 pet") << Dealer << "petCheckBox" << "titleGroupBox_3" << "寵物" << QRect(30, 70, 130, 30);
        QTest::newRow("30 exotic") << Dealer << "otherCheckBox" << "titleGroupBox_3" << "異寵" << QRect(180, 70, 221, 30);
        QTest::newRow("30 large") << Dealer << "bigAnimalsCheckBox" << "titleGroupBox_3" << "大動物" << QRect(399, 70, 51, 30);
    }
    void form()
    {
        QFETCH(int, screen);
        QFETCH(QString, object);
        QFETCH(QString, parent);
        QFETCH(QString, text);
        QFETCH(QRect, place);
        IFunWidget *s = f->open(screen);
        QVERIFY(s);
        QCOMPARE(f->label("nameLabel_1")->text(), screen == Identity ? QStringLiteral("序列号") : QStringLiteral("維護"));
        QCOMPARE(s->size(), QSize(1024, 480));
        QWidget *w = s->findChild<QWidget *>(object);
        QVERIFY(w);
        QCOMPARE(w->parentWidget()->objectName(), parent);
        QCOMPARE(w->geometry(), place);
        // A widget of a kind not handled below leaves this empty, and its row then has to expect
        // an empty text. Check boxes need no branch of their own, since a QCheckBox is a
        // QAbstractButton.
        QString shown;
        if (auto *label = qobject_cast<QLabel *>(w))
            shown = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            shown = button->text();
        else if (auto *box = qobject_cast<QGroupBox *>(w))
            shown = box->title();
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            shown = edit->text();
        else if (auto *list = qobject_cast<QComboBox *>(w))
            shown = list->currentText();
        if (text != QLatin1String("*"))
            QCOMPARE(shown, text);
        if (auto *check = qobject_cast<QCheckBox *>(w))
            QVERIFY(check->styleSheet().contains(QStringLiteral("width:30px;height:30px")));
        // The large-animal pages are out of reach: beyond the group's edge on 22, hidden on 30.
        if (object == QLatin1String("bigAnimalsCheckBox")) {
            // The group is 411 pixels wide and shows its columns 0 to 410, and the box starts at x
            // = 411. Qt clips a child to its parent, so nothing of the box is drawn although it is
            // not hidden.
            if (screen == Identity)
                QVERIFY(w->geometry().left() >= w->parentWidget()->width());
            else
                QVERIFY(w->isHidden());
        }
        // The prefix matches label_IP and label_PORT of screen 30. pointSize() gives -1 for a font
        // set in pixels, so this also fails if the size is given that way.
        if (object.startsWith(QLatin1String("label_")))
            QCOMPARE(w->font().pointSize(), 8);
    }

    // ---- clearing the instrument's data ----

    void clearInstrumentData_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("yes");
        QTest::newRow("22 是") << Identity << "updateBtn" << "是否要删除数据库" << true;
        QTest::newRow("22 否") << Identity << "updateBtn" << "是否要删除数据库" << false;
        QTest::newRow("30 是") << Dealer << "btnClearData" << "是否刪除數據庫!" << true;
        QTest::newRow("30 否") << Dealer << "btnClearData" << "是否刪除數據庫!" << false;
    }
    // "是" removes the database and every database backup, so that neither the reopen nor the next start brings a
    // cleared row back, and every other file that holds a cleared row: the set-aside copies (dated ones too), the
    // raw data and the debug logs; afterwards no file under the app dir holds a cleared sample id. The settings
    // backups stay. "否" changes nothing.
    void clearInstrumentData()
    {
        QFETCH(int, screen);
        QFETCH(QString, button);
        QFETCH(QString, question);
        QFETCH(bool, yes);
        // Two commits leave two rows, 20240305001 with sample CLEARED-S0 and 20240305002 with
        // CLEARED-S1. The test clock moves on after each, so that the commits do not share a time.
        for (int commit = 0; commit < 2; ++commit) {
            QVERIFY(SampleInfoFixture::insert(QStringLiteral("20240305%1").arg(commit + 1, 3, 10, QLatin1Char('0')),
                                              QDate(2024, 3, 5), 1, QStringLiteral("CLEARED-S%1").arg(commit)));
            f->db->commitExecToDb();
            f->env->clock().advance(1000);
        }
        const QString backups = f->env->app(QStringLiteral("dbBackUp"));
        const QStringList backupsBefore = filesIn(backups);
        // Without this, the later check that no backup is left would also pass if the commits had
        // made none.
        QVERIFY(!backupsBefore.filter(QRegularExpression(QStringLiteral("^AppDatabase"))).isEmpty());
        f->env->writeFile(QStringLiteral("BackupFiles/SystemConfig.ini"), "[ISNConfig]\nISN=A123456789\n");
        // Copies of the rows wherever the instrument leaves them.
        const QStringList ids{QStringLiteral("CLEARED-S0"), QStringLiteral("CLEARED-S1")};
        QVERIFY(QDir().mkpath(f->env->app(QStringLiteral("aside"))));
        // The live database is copied once into a folder of the test, and that copy is then put
        // under the three names the instrument may leave behind.
        QVERIFY(DbManage::copyLiveDatabase(f->env->app(QStringLiteral("aside"))));
        for (const char *copy : {"AppDatabase_backup.db", "AppDatabase_backup_20240301101010.db", "AppDatabase_pc.db"})
            QVERIFY(QFile::copy(f->env->app(QStringLiteral("aside/AppDatabase.db")), f->env->app(QLatin1String(copy))));
        // The folder was just a staging place. Left there, its copy would be one more file with
        // the sample ids, under a folder name that this test made up.
        QVERIFY(QDir(f->env->app(QStringLiteral("aside"))).removeRecursively());
        f->env->writeFile(QStringLiteral("Rawdata/RawData_20240305100000.txt"), "CLEARED-S0 1 2 3\n");
        f->env->writeFile(QStringLiteral("debugLog/DebugLog_20240304.txt"), "sample CLEARED-S1 Ct 23.5\n");
        f->env->writeFile(QStringLiteral("debugLog/DebugLog_20240305.txt"), "sample CLEARED-S0 Ct 21.0\n");
        // Read once before the clear and used for both searches, so that the files are judged the
        // same way before and after.
        const QString key = SystemConfig::GetInstance()->getDbKey();
        const QStringList holdingBefore = ClearedDataProbe::filesHolding(f->env->appDir(), ids, key);
        // Six files were written above: three database copies, one raw data file and two logs. The
        // live database and the backups of the two commits have to bring the number to nine or
        // more. This proves that the probe finds the ids, since an empty result after the clear
        // would mean little otherwise.
        QVERIFY2(holdingBefore.size() >= 9, qPrintable(holdingBefore.join(QStringLiteral(", "))));
        const QStringList settingsBackups = filesIn(f->env->app(QStringLiteral("BackupFiles")));

        // This second connection is open across the clear. On POSIX systems an open file stays
        // readable after it is removed, so a connection still attached to the old file would go on
        // reporting 2 rows. The comparison after the press shows that it reads the new database
        // instead.
        ConnectionHolder worker;
        QCOMPARE(worker.rows(), 2);

        QVERIFY(f->open(screen));
        // In these boxes saveBtn is the button for "是" and cancelBtn the one for "否".
        f->answer({yes ? "saveBtn" : "cancelBtn"});
        f->press(button);
        QCOMPARE(f->shown, QStringList{question});
        QCOMPARE(f->sent(), yes ? (Commands{{Cmd_reopenDatabase, 0}}) : Commands());
        const int left = yes ? 0 : 2;
        QCOMPARE(sampleRows(), left);
        QCOMPARE(worker.rows(), left);
        // The pattern also takes names with a leading dot, so a hidden leftover of a backup counts
        // as a backup.
        if (yes)
            QVERIFY(filesIn(backups).filter(QRegularExpression(QStringLiteral("^\\.?AppDatabase"))).isEmpty());
        else
            QCOMPARE(filesIn(backups), backupsBefore);
        QCOMPARE(filesIn(f->env->app(QStringLiteral("BackupFiles"))), settingsBackups);
        // The list of names alone would not show that a backup had been overwritten, so the
        // content is compared as well.
        QCOMPARE(TestEnv::readFile(f->env->app(QStringLiteral("BackupFiles/SystemConfig.ini"))),
                 QByteArray("[ISNConfig]\nISN=A123456789\n"));
        const QStringList holding = ClearedDataProbe::filesHolding(f->env->appDir(), ids, key);
        if (yes)
            QVERIFY2(holding.isEmpty(), qPrintable(holding.join(QStringLiteral(", "))));
        else
            QCOMPARE(holding, holdingBefore);
        QVERIFY(f->db->isOpen());

        // The next start: a new manager opens the folder as it is.
        worker.stop();
        // The worker, the window, the manager and the connections all let go of the database
        // before another manager opens the folder. A row that start-up restored from some leftover
        // copy would then show in the count below.
        f->window->setDbManage(nullptr);
        f->db->closeDb();
        DbConnection::closeEveryThread();
        DbConnection::closeThisThread();
        DbManage next;
        QVERIFY(next.openDb() != -1);
        QCOMPARE(sampleRows(), left);
    }

    // After a clear the dealer screen restarts the instrument however it is left; without one it restarts nothing.
    void dealerRestart_data()
    {
        QTest::addColumn<QString>("clear");   // the reply to the clear question; empty: not pressed
        // leave() takes the button's object name as const char *, so the column holds bytes and
        // passes constData().
        QTest::addColumn<QByteArray>("way");
        QTest::addColumn<bool>("restart");
        QTest::newRow("cleared, back") << "saveBtn" << QByteArray("backBtn") << true;
        QTest::newRow("cleared, home") << "saveBtn" << QByteArray("homeBtn") << true;
        QTest::newRow("declined, back") << "cancelBtn" << QByteArray("backBtn") << false;
        QTest::newRow("not pressed, home") << "" << QByteArray("homeBtn") << false;
    }
    void dealerRestart()
    {
        QFETCH(QString, clear);
        QFETCH(QByteArray, way);
        QFETCH(bool, restart);
        QVERIFY(f->open(Dealer));
        if (!clear.isEmpty()) {
            f->answer({clear});
            f->press(QStringLiteral("btnClearData"));
        }
        QStringList commandsAtNotice;
        // Takes a copy of the commands at the moment a box is up, before it is confirmed. A
        // restart that ran too early would be in that copy. The lambda refers to a local variable,
        // so no box may come up after this method has returned.
        f->onBox = [&](QDialog *) { commandsAtNotice = f->env->commands().callTexts(); };
        // Drops the clear question, and any notice from opening the screen, so that the comparison
        // below sees just what leaving brings up.
        f->shown.clear();
        f->leave({}, way.constData());
        QVERIFY(f->window->currentFunWidgetId() != Dealer);
        QCOMPARE(f->shown, restart ? QStringList{QStringLiteral("刪除了數據庫文件，儀器即將重啓！")} : QStringList());
        QCOMPARE(f->env->commands().callTexts().filter(QStringLiteral("reboot")),
                 restart ? QStringList{QStringLiteral("reboot")} : QStringList());
        // Restarted only once the notice was confirmed.
        QVERIFY(commandsAtNotice.filter(QStringLiteral("reboot")).isEmpty());
    }

    // A clear that fails (its record cannot be written, so nothing is removed) says so and leaves the rows; the
    // database is still reopened, and the dealer screen announces no deletion and restarts nothing when left.
    void aClearThatFails_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("question");
        QTest::newRow("22") << Identity << "updateBtn" << "是否要删除数据库";
        QTest::newRow("30") << Dealer << "btnClearData" << "是否刪除數據庫!";
    }
    void aClearThatFails()
    {
        QFETCH(int, screen);
        QFETCH(QString, button);
        QFETCH(QString, question);
        QVERIFY(SampleInfoFixture::insert(QStringLiteral("20240305001"), QDate(2024, 3, 5), 1, QStringLiteral("KEPT")));
        // A folder now takes the name where the clear writes its record. A folder cannot be opened
        // as a file for writing, so the clear stops before it removes anything.
        QVERIFY(QDir().mkpath(f->env->app(QStringLiteral("clear_journal"))));
        QVERIFY(f->open(screen));
        f->answer({"saveBtn"});
        f->press(button);
        QCOMPARE(f->shown, (QStringList{question, QStringLiteral("刪除數據庫失敗！")}));
        // The request to reopen goes out after a failed clear too, exactly as after a successful
        // one.
        QCOMPARE(f->sent(), (Commands{{Cmd_reopenDatabase, 0}}));
        QCOMPARE(sampleRows(), 1);
        f->shown.clear();
        f->leave();
        QVERIFY(f->window->currentFunWidgetId() != screen);
        QVERIFY(f->shown.filter(QStringLiteral("刪除了數據庫文件")).isEmpty());
        QVERIFY(f->env->commands().callTexts().filter(QStringLiteral("reboot")).isEmpty());
    }

    // ---- the serial number ----

    void serialNumber_data()
    {
        QTest::addColumn<QString>("edit");      // "type:<text>", "backspace", "empty"
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("stored");    // as the settings file holds it
        QTest::addColumn<bool>("refused");      // the settings file cannot be replaced: the save fails
        QTest::newRow("unchanged") << "" << "" << false << Serial << false;
        // The X is typed and deleted again, so the text equals the stored serial and no question
        // may come. This fails if the screen merely notes that the field was edited instead of
        // comparing the text.
        QTest::newRow("changed and back") << "type:X,backspace" << "" << false << Serial << false;
        QTest::newRow("changed, 否") << "type:X" << "cancelBtn" << true << Serial << false;
        QTest::newRow("changed, 是") << "type:X" << "saveBtn" << true << Serial + "X" << false;
        QTest::newRow("emptied, 是") << "empty" << "saveBtn" << true << "" << false;
        // Two boxes are expected here: the question, which is answered with "是", and then the
        // message that the save failed. The file keeps the old serial.
        QTest::newRow("changed, 是, refused") << "type:X" << "saveBtn" << true << Serial << true;
    }
    void serialNumber()
    {
        QFETCH(QString, edit);
        QFETCH(QString, reply);
        QFETCH(bool, asked);
        QFETCH(QString, stored);
        QFETCH(bool, refused);
        QVERIFY(f->open(Identity));
        QCOMPARE(isnField()->text(), Serial);
        isnField()->setFocus();
        // Puts the cursor at the end with nothing selected. Typing then appends the X, and
        // backspace removes just that character even if taking the focus had selected the text.
        isnField()->end(false);
        // An empty edit gives no steps, because empty parts are skipped. For "type:X" the step
        // loses its first five characters and the X is typed.
        for (const QString &step : edit.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (step.startsWith(QLatin1String("type:")))
                type(isnField(), step.mid(5));
            else if (step == QLatin1String("backspace"))
                QTest::keyClick(isnField(), Qt::Key_Backspace);
            else {
                isnField()->selectAll();
                QTest::keyClick(isnField(), Qt::Key_Delete);
            }
        }
        {
            // The refusal ends with this inner block. It covers the save on leaving but not the
            // second visit further down.
            std::unique_ptr<RefusedSettingsFile> refusal;
            if (refused)
                refusal = std::make_unique<RefusedSettingsFile>();
            f->leave(reply.isEmpty() ? QStringList() : QStringList{reply});
        }
        QStringList shown;
        if (asked)
            shown << QStringLiteral("仪器序列号已经更改，是否保存？");
        if (refused)
            shown << QStringLiteral("保存失敗！");
        QCOMPARE(f->shown, shown);
        // Reads the file and not the getter, because the getter turns an emptied serial into the
        // marker and would hide what was saved.
        QCOMPARE(storedValue(QStringLiteral("ISNConfig/ISN")).toString(), stored);
        // The next visit shows what the store gives: an emptied number reads as the store's marker.
        QVERIFY(f->open(Identity));
        QCOMPARE(isnField()->text(), stored.isEmpty() ? QString::fromLatin1(SystemConfig::SerialMarker) : stored);
    }

    // The field takes word characters of any script and inner blanks, and stops at 20 characters.
    void serialField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letters and digits") << "Ab12_z" << "Ab12_z";
        QTest::newRow("inner blank") << "AB 12" << "AB 12";
        QTest::newRow("leading blank") << " AB" << "AB";
        QTest::newRow("punctuation") << "A-B.C/D:" << "ABCD";
        QTest::newRow("CJK letters") << "序列号12" << "序列号12";
        // The first 20 characters fill the field and the K is the one too many, so it is dropped
        // while the text before it stays.
        QTest::newRow("21st character") << "ABCDEFGHIJ0123456789K" << "ABCDEFGHIJ0123456789";
    }
    void serialField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QVERIFY(f->open(Identity));
        isnField()->clear();
        // Characters arrive one at a time, so a refused one is dropped and typing goes on:
        // "A-B.C/D:" ends as "ABCD". The field was cleared first because the ten characters of the
        // stored serial would use up half of the limit.
        type(isnField(), typed);
        QCOMPARE(isnField()->text(), shown);
    }

    // ---- the versions ----

    void versions_data()
    {
        QTest::addColumn<QList<int>>("stored");   // block sensor, fan, lid sensor
        QTest::addColumn<QList<int>>("current");
        QTest::newRow("first items") << QList<int>{0, 0, 0} << QList<int>{0, 0, 0};
        QTest::newRow("last items") << QList<int>{2, 1, 1} << QList<int>{2, 1, 1};
        // The block sensor list has the items 0 to 2 and the other two lists 0 and 1, so 3, 2 and
        // -1 match nothing and each list is left at index -1.
        QTest::newRow("no such items") << QList<int>{3, 2, -1} << QList<int>{-1, -1, -1};
    }
    // Each list selects the stored version; "设置" stores the selected item's data (0 with none selected).
    void versions()
    {
        QFETCH(QList<int>, stored);
        QFETCH(QList<int>, current);
        SystemConfig *config = SystemConfig::GetInstance();
        // The versions are stored before the screen opens, because the test expects each list to
        // show the stored value as soon as the screen is there.
        config->setSensorVer(stored[0]);
        config->setFunVer(stored[1]);
        config->setLidSensorVer(stored[2]);
        QVERIFY(f->open(Identity));
        const QStringList lists = {"sensorVerComboBox", "funVerComboBox", "LidVerComboBox"};
        const QStringList buttons = {"btnSensorVer", "btnFunVer", "btnLidSensorVer"};
        // The readers stand in the same order as the lists and the buttons, so the index i picks
        // three things that belong together. A new version has to be added to all of them and to
        // the data rows.
        const QList<std::function<int()>> read = {[config] { return config->getSensorVer(); },
                                                  [config] { return config->getFunVer(); },
                                                  [config] { return config->getLidSensorVer(); }};
        for (int i = 0; i < 3; ++i) {
            auto *list = f->on<MyComboBox>(lists[i]);
            QCOMPARE(list->count(), i == 0 ? 3 : 2);
            for (int item = 0; item < list->count(); ++item) {
                QCOMPARE(list->itemText(item), QStringLiteral("版本%1").arg(item + 1));
                // The item data counts from 0 and the text from 1, so "版本1" is stored as 0.
                QCOMPARE(list->itemData(item, Qt::UserRole), QVariant(item));
            }
            QCOMPARE(list->currentIndex(), current[i]);
            f->press(buttons[i]);
            // With no item selected the current data is an invalid QVariant, which converts to 0.
            // In the last row the stored 3, 2 and -1 therefore all become 0 once "设置" is pressed.
            QCOMPARE(read[i](), qMax(current[i], 0));
            list->setCurrentIndex(1);
            f->press(buttons[i]);
            QCOMPARE(read[i](), 1);
        }
    }

    // ---- the species pages ----

    void projectBits_data()
    {
        // The modes are sums of bits: 0x01 pet, 0x02 large animals, 0x08 exotic. In "both taken"
        // 0x0B loses 0x01 and 0x08 and becomes 0x02. Leaving then finds neither of the two, gives
        // the notice and adds 0x01, which makes 0x03.
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<int>("afterClicks");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<int>("afterLeaving");
        for (int screen : {Identity, Dealer}) {
            const char *s = screen == Identity ? "22" : "30";
            QTest::addRow("%s: exotic added", s) << screen << 0x01 << QStringList{"otherCheckBox"} << 0x09 << false << 0x09;
            QTest::addRow("%s: pet taken, exotic kept", s) << screen << 0x09 << QStringList{"petCheckBox"} << 0x08 << false << 0x08;
            QTest::addRow("%s: both taken", s) << screen << 0x0B << QStringList{"petCheckBox", "otherCheckBox"} << 0x02 << true << 0x03;
            QTest::addRow("%s: large animals alone", s) << screen << 0x02 << QStringList{} << 0x02 << true << 0x03;
            QTest::addRow("%s: other bits kept", s) << screen << 0xF1 << QStringList{"petCheckBox"} << 0xF0 << true << 0xF1;
            // The first click takes the mode from 0x08 to 0 and the second to 0x01. A passing
            // state with no species is accepted without a notice, since the check is made on
            // leaving.
            QTest::addRow("%s: pet back on", s) << screen << 0x08 << QStringList{"otherCheckBox", "petCheckBox"} << 0x01 << false << 0x01;
        }
        // These two rows are for screen 22 alone, where the box exists beyond the group's edge.
        // 0x03 without 0x02 is 0x01, and 0x08 with 0x02 is 0x0A. Neither row ends in a notice,
        // because the pet or the exotic bit remains.
        QTest::newRow("22: large animals taken") << Identity << 0x03 << QStringList{"bigAnimalsCheckBox"} << 0x01 << false << 0x01;
        QTest::newRow("22: large animals added") << Identity << 0x08 << QStringList{"bigAnimalsCheckBox"} << 0x0A << false << 0x0A;
    }
    // The boxes show the stored bits; a click stores at once and keeps the other bits; leaving with neither the pet
    // nor the exotic bit tells the user and adds the pet bit.
    void projectBits()
    {
        QFETCH(int, screen);
        QFETCH(int, mode);
        QFETCH(QStringList, clicks);
        QFETCH(int, afterClicks);
        QFETCH(bool, notice);
        QFETCH(int, afterLeaving);
        SystemConfig *config = SystemConfig::GetInstance();
        config->setProjectMode(quint8(mode));
        QVERIFY(f->open(screen));
        QCOMPARE(f->on<QCheckBox>("petCheckBox")->isChecked(), bool(mode & 0x01));
        QCOMPARE(f->on<QCheckBox>("bigAnimalsCheckBox")->isChecked(), bool(mode & 0x02));
        QCOMPARE(f->on<QCheckBox>("otherCheckBox")->isChecked(), bool(mode & 0x08));
        // The log line gives the mode in decimal and in quotation marks, so 0x0B is looked for as
        // "11".
        QVERIFY(capturedDebug().contains(QStringLiteral("projectMode is \"%1\"").arg(mode)));
        for (const QString &box : clicks)
            f->press(box);
        // Read before leaving, to show that the click itself stored the value and that the unknown
        // bits, as in 0xF1 to 0xF0, came through.
        QCOMPARE(int(config->getProjectMode()), afterClicks);
        f->leave();
        QCOMPARE(f->shown, notice ? QStringList{QStringLiteral("檢測項目至少選擇一個")} : QStringList());
        QCOMPARE(int(config->getProjectMode()), afterLeaving);
    }

    // A choice stored at once (a version's "设置", a species box) that the settings file refused is said, and the
    // screen shows the stored value again.
    void refusedChoiceGoesBack_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("list");      // a version list moved to its second item before the press, or none
        QTest::addColumn<QString>("control");   // what is pressed
        QTest::newRow("22: block sensor version") << Identity << "sensorVerComboBox" << "btnSensorVer";
        QTest::newRow("22: fan version") << Identity << "funVerComboBox" << "btnFunVer";
        QTest::newRow("22: lid sensor version") << Identity << "LidVerComboBox" << "btnLidSensorVer";
        for (int screen : {Identity, Dealer}) {
            const char *s = screen == Identity ? "22" : "30";
            QTest::addRow("%s: pet taken", s) << screen << QString() << "petCheckBox";
            QTest::addRow("%s: exotic taken", s) << screen << QString() << "otherCheckBox";
            QTest::addRow("%s: large animals added", s) << screen << QString() << "bigAnimalsCheckBox";
        }
    }
    void refusedChoiceGoesBack()
    {
        QFETCH(int, screen);
        QFETCH(QString, list);
        QFETCH(QString, control);
        SystemConfig *config = SystemConfig::GetInstance();
        config->setProjectMode(0x09);   // pet and exotic: leaving asks nothing whatever the press did
        // The versions start at 0 and the list is moved to index 1 before the press, so going back
        // to index 0 is a visible change.
        config->setSensorVer(0);
        config->setFunVer(0);
        config->setLidSensorVer(0);
        QVERIFY(f->open(screen));
        if (!list.isEmpty())
            f->on<MyComboBox>(list)->setCurrentIndex(1);
        // Null for the three version buttons, which are not check boxes. The test then checks the
        // list named in the row instead of a tick.
        auto *box = f->on<QCheckBox>(control);
        const bool ticked = box && box->isChecked();
        // Opening the dealer screen can bring up the notice about an unbound server, which is not
        // part of what the press should show.
        f->shown.clear();
        // The whole file is compared byte by byte afterwards, so a refused save may not change
        // some other key either.
        const QByteArray settings = TestEnv::readFile(SystemConfig::settingsPath());
        {
            // The object is not used by name: it refuses writes as long as it lives, and the block
            // ends it right after the press.
            const RefusedSettingsFile refused;
            f->press(control);
        }
        QCOMPARE(f->shown, QStringList{QStringLiteral("保存失敗！")});
        if (box)
            QCOMPARE(box->isChecked(), ticked);
        else
            QCOMPARE(f->on<MyComboBox>(list)->currentIndex(), 0);
        QCOMPARE(TestEnv::readFile(SystemConfig::settingsPath()), settings);
    }

    // ---- the server's samples ----

    void serverClearQuestion_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("question");
        QTest::newRow("22") << Identity << "clearServerDataBtn" << "是否要删除服务器仪器数据";
        QTest::newRow("30") << Dealer << "btnClearServerData" << "是否刪除服務器實驗數據!";
    }
    // Every "是" sends the request, to the HTTP client; "否" sends nothing.
    void serverClearQuestion()
    {
        QFETCH(int, screen);
        QFETCH(QString, button);
        QFETCH(QString, question);
        QVERIFY(f->open(screen));
        // One reply for each of the three presses, in order. Two are confirmed and the last is
        // declined, hence three questions but two commands.
        f->answer({"saveBtn", "saveBtn", "cancelBtn"});
        for (int press = 0; press < 3; ++press)
            f->press(button);
        QCOMPARE(f->shown, QStringList(3, question));
        QCOMPARE(f->sent(), (Commands{{Cmd_clearServerSample, 0}, {Cmd_clearServerSample, 0}}));
        // The requests reach the HTTP client later than the signal, so this waits, while the
        // commands above can be compared at once.
        QTRY_COMPARE(int(f->httpRequests().count(Cmd_clearServerSample)), 2);
    }

    void serverAnswers_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("event");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("notice");   // empty: none
        // An answer is a list of a code and a text. With code 0 the screen shows its own success
        // message, so the text is empty here. With another code it shows the text it was given,
        // which is why both failure rows expect the same words.
        const QVariant ok = QVariantList{0, QString()};
        const QVariant timeout = QVariantList{1006, QStringLiteral("網絡超時")};
        QTest::newRow("22 success") << Identity << 49 << ok << "清除服务器数据成功";
        QTest::newRow("30 success") << Dealer << 49 << ok << "清除服務器數據成功!";
        QTest::newRow("22 failure") << Identity << 49 << timeout << "網絡超時";
        QTest::newRow("30 failure") << Dealer << 49 << timeout << "網絡超時";
        QTest::newRow("22 ping") << Identity << 42 << ok << "";
        QTest::newRow("30 upload") << Dealer << 38 << timeout << "";
    }
    // The answer reaches the screen through the main window; every event is logged, only 49 is shown.
    void serverAnswers()
    {
        QFETCH(int, screen);
        QFETCH(int, event);
        QFETCH(QVariant, value);
        QFETCH(QString, notice);
        QVERIFY(f->open(screen));
        // Empties the log, so that the count of 1 below belongs to the event passed in next and
        // not to something logged while the screen opened.
        capturedDebug().clear();
        // The slot is called directly, so no server is involved and the notice has been shown and
        // recorded when the call returns.
        f->window->httpEventSlot(event, value);
        QCOMPARE(f->shown, notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(capturedDebug().count(QStringLiteral("httpRequestEvent")), 1);

        // An answer that comes after the screen was left is not shown.
        f->leave();
        f->shown.clear();
        f->window->httpEventSlot(Cmd_clearServerSample, QVariantList{0, QString()});
        QVERIFY(f->shown.isEmpty());
    }

    // ---- the dealer's server ----

    void showsStoredServer_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("editor");   // what the editor gives back
        QTest::addColumn<QString>("shownPort");
        QTest::addColumn<bool>("notice");
        // The screen's main window asks the stored server: a port of this process that refuses every connection.
        const QString held = QString::number(TestProcess::refusedPort());
        QTest::newRow("both") << "127.0.0.1" << held << "127.0.0.1" << held << false;
        // Half an entry counts as no server: with either the address or the port missing, both
        // fields stay empty and the notice comes up.
        QTest::newRow("address only") << "127.0.0.1" << "" << "" << "" << true;
        QTest::newRow("port only") << "" << held << "" << "" << true;
        // An address and a port are both stored, so the notice does not appear, but the four octet
        // fields cannot show an address with a colon and the port is left out with it.
        QTest::newRow("address with a colon") << "fe80::1" << "80" << "" << "" << false;
    }
    void showsStoredServer()
    {
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, editor);
        QFETCH(QString, shownPort);
        QFETCH(bool, notice);
        // Stored before the screen opens, since both the fields and the notice are expected from
        // opening alone.
        SystemConfig::GetInstance()->setServerAddress(address, port);
        QVERIFY(f->open(Dealer));
        QCOMPARE(f->shown, notice ? QStringList{QStringLiteral("未綁定伺服器，请綁定")} : QStringList());
        QCOMPARE(addressEditor()->getNetAddress(), editor);
        QCOMPARE(portField()->text(), shownPort);
    }

    void bind_data()
    {
        QTest::addColumn<QStringList>("octets");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("storedPort");   // empty: nothing stored
        QTest::addColumn<bool>("full");          // the settings file cannot grow: the save fails
        // On loopback: the client may go on to reach the bound server.
        const QStringList address = {"127", "0", "0", "5"};
        const QString portError = QStringLiteral("伺服器端口號輸入錯誤！");
        const QString addressError = QStringLiteral("伺服器IP地址輸入錯誤！");
        QTest::newRow("port 1") << address << "1" << "已綁定伺服器！" << "1" << false;
        QTest::newRow("port 65535") << address << "65535" << "已綁定伺服器！" << "65535" << false;
        // This row and the next show that the port is kept in its plain form: " 80" and "080" are
        // both stored as "80".
        QTest::newRow("leading blank") << address << " 80" << "已綁定伺服器！" << "80" << false;
        QTest::newRow("leading zero") << address << "080" << "已綁定伺服器！" << "80" << false;
        QTest::newRow("port 0") << address << "0" << portError << "" << false;
        // A port number has 16 bits, so 65535 above is the highest accepted and 65536 is the first
        // value beyond the range.
        QTest::newRow("port 65536") << address << "65536" << portError << "" << false;
        QTest::newRow("no port") << address << "" << portError << "" << false;
        QTest::newRow("letters") << address << "a" << portError << "" << false;
        // Both entries are wrong here, an octet is missing and the port is a letter, and the
        // single notice is about the address. That fixes the order of the two checks.
        QTest::newRow("empty field") << QStringList{"127", "0", "", "5"} << "a" << addressError << "" << false;
        QTest::newRow("full medium") << address << "80" << QStringLiteral("保存失敗！") << "" << true;
        QTest::newRow("all zero") << QStringList{"0", "0", "0", "0"} << "80" << addressError << "" << false;
    }
    // A refused address is reported before the port is looked at; a bound server shows on the next visit.
    void bind()
    {
        QFETCH(QStringList, octets);
        QFETCH(QString, port);
        QFETCH(QString, notice);
        QFETCH(QString, storedPort);
        QFETCH(bool, full);
        // Taken before the screen opens, so a refused bind is compared with whatever was stored
        // then and not with an assumed empty value.
        const QString before = storedServer();
        QVERIFY(f->open(Dealer));
        typeAddress(octets);
        portField()->clear();
        QTest::keyClicks(portField(), port);
        {
            // The limit of 16 lives for the press alone. It has to be gone before the test goes
            // on, because other files written by this process could hit it as well.
            std::unique_ptr<FileSizeLimit> limit;
            if (full)
                limit = std::make_unique<FileSizeLimit>(rlim_t(16));
            f->press(QStringLiteral("btnConnectServer"));
        }
        QCOMPARE(f->shown, QStringList{notice});
        // Nothing was stored, so the next visit has no new server to show and the test ends here.
        if (storedPort.isEmpty()) {
            QCOMPARE(storedServer(), before);
            return;
        }
        // The rows that succeed all use the octets 127, 0, 0 and 5, so the address is written out
        // and the port alone comes from the row.
        QCOMPARE(storedServer(), QStringLiteral("127.0.0.5 ") + storedPort);
        f->leave();
        QVERIFY(f->open(Dealer));
        QCOMPARE(addressEditor()->getNetAddress(), QStringLiteral("127.0.0.5"));
        QCOMPARE(portField()->text(), storedPort);
    }

    // End to end: a bind points the HTTP client at a real server, which then takes the clear and answers it.
    void bindAndClearAgainstAServer()
    {
        HttpPeer peer;
        QVERIFY(peer.port() > 0);
        // The reply is prepared before the bind, so it is ready however soon the request arrives.
        // It names the stored serial as the device.
        peer.answerJson(QStringLiteral("/sample/sample_delete"),
                        QStringLiteral(R"({"ack":"clear_data","data_type":"sample","result":"success","device_serial":"%1"})")
                            .arg(Serial)
                            .toUtf8());
        QVERIFY(f->open(Dealer));
        typeAddress({"127", "0", "0", "1"});
        portField()->clear();
        QTest::keyClicks(portField(), QString::number(peer.port()));
        // One reply for three boxes: the question is the one that needs a choice, while the notice
        // before it and the result after it just have to be closed.
        f->answer({"saveBtn"});
        f->press(QStringLiteral("btnConnectServer"));
        f->press(QStringLiteral("btnClearServerData"));
        // The third box depends on an answer over the network, so the test waits up to 30 seconds
        // for it. The two boxes before it have come up by the time the presses return.
        QTRY_COMPARE_WITH_TIMEOUT(f->shown.size(), 3, 30000);
        QCOMPARE(f->shown, (QStringList{"已綁定伺服器！", "是否刪除服務器實驗數據!", "清除服務器數據成功!"}));
        const QList<HttpPeer::Request> requests = peer.requests();
        // Exactly one request also means that neither the bind nor the repeated event processing
        // while waiting sent anything more to this server.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].path, QStringLiteral("/sample/sample_delete"));
        // A body that is not valid JSON gives an empty object, so the two comparisons below fail
        // with a readable message.
        const QJsonObject body = QJsonDocument::fromJson(requests[0].body).object();
        QCOMPARE(body.value(QStringLiteral("cmd")).toString(), QStringLiteral("clear_data"));
        QCOMPARE(body.value(QStringLiteral("device_serial")).toString(), Serial);
    }
};

VETPCR_TEST_MAIN(TestInstrumentSetup)
#include "tst_instrumentsetup.moc"
