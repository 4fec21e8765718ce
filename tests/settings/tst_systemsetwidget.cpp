/*
 * Exercises the system settings screen, where sound, language and instrument name wait for a yes
 * on leaving, while brightness is written to the panel and stored as soon as the bar moves. A test
 * sets stored values first, opens the screen through openScreen(), edits its child widgets, and
 * leaves through the fixture, naming the answering button where a question is expected. It then
 * compares the stored configuration, the new log entries or the texts shown. Refusal tests hold a
 * RefusedSettingsFile for the stretch in which writes must fail; stored values have to be prepared
 * before it exists.
 */
#include "RefusedSettingsFile.h"
#include "ScriptedAnswers.h"
#include "SliderOption.h"
#include "SettingsScreenFixture.h"

#include "platform/Sysfs.h"
#include "settings/SystemSetWidget.h"
#include "ui/widgets/MyComboBox.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace {

const QString Question = QStringLiteral("系統設定已修改，是否保存？");

// The path is given as the board names it and mapped by Paths::sys(). Trimming drops the line end
// written with a level: "3\n" reads as "3".
QString readSys(const QString &path) { return QString::fromLatin1(TestEnv::readFile(Paths::sys(path))).trimmed(); }

// Records the stored language each time a language change reaches the application or the main window.
class LanguageChangeWatcher : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A filter on the application sees events for other objects too, so the receivers are
        // narrowed to the two of interest. Reading the language at this moment shows whether it
        // had been stored before the event went out.
        if (event->type() == QEvent::LanguageChange && (watched == qApp || watched->inherits("MainWindow")))
            languages << SystemConfig::GetInstance()->getSystemLanguage();
        // False lets the event carry on; true would swallow it and stop the retranslation under
        // test.
        return false;
    }
    QList<int> languages;
};

} // namespace

class TestSystemSetWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsScreenFixture> f;

    SystemSetWidget *openScreen()
    {
        auto *screen = f->open<SystemSetWidget>(IFunWidget::WGT_SYSTEM_SET);
        if (!screen)
            QTest::qFail("the system settings screen is not current", __FILE__, __LINE__);
        return screen;
    }
    // Finds by object name and type together; a wrong name or a wrong type gives null.
    template <class W>
    static W *child(QWidget *screen, const char *name)
    {
        return screen->findChild<W *>(QLatin1String(name));
    }
    static void chooseLanguage(QWidget *screen, int language)
    {
        auto *combo = child<MyComboBox>(screen, "lan_comboBox");
        // The language number is looked up in the items' data, so callers do not depend on the
        // order of rows. A number that is absent gives -1, which leaves the combo with nothing
        // selected.
        combo->setCurrentIndex(combo->findData(language));
    }

private Q_SLOTS:
    void init() { f = std::make_unique<SettingsScreenFixture>(); }
    void cleanup() { f.reset(); }

    void opensWithTheStoredValues()
    {
        SystemConfig *config = SystemConfig::GetInstance();
        // Sound and language differ from what a fresh fixture holds (1 and 0), so matching widgets
        // show that the screen read the configuration. The title is still expected in the source
        // language: storing a number installs no translation.
        config->setSoundOnOff(0);
        config->setSystemLanguage(3);
        config->set_instrument_name(QStringLiteral("Lab-7"));
        config->setBacklight(4);

        SystemSetWidget *screen = openScreen();
        QCOMPARE(f->label("nameLabel_1")->text(), QStringLiteral("系統"));
        QVERIFY(child<QRadioButton>(screen, "off_radioButton")->isChecked());
        auto *combo = child<MyComboBox>(screen, "lan_comboBox");
        QCOMPARE(combo->count(), 6);
        // The six languages show five at a time, the list's rows styled by the application sheet.
        QCOMPARE(combo->maxVisibleItems(), 5);
        QVERIFY(qobject_cast<QStyledItemDelegate *>(combo->itemDelegate()));
        QCOMPARE(combo->itemText(2), QStringLiteral("Español"));
        QCOMPARE(combo->currentData(Qt::UserRole).toInt(), 3);
        QCOMPARE(child<QLineEdit>(screen, "nameLineEdit")->text(), QStringLiteral("Lab-7"));
        QCOMPARE(child<QScrollBar>(screen, "ScreenBar")->value(), 4);
        QCOMPARE(child<QLabel>(screen, "label")->text(), QStringLiteral("4"));
    }

    // With backlight.8 present it is the one written and backlight.9 must stay untouched; without
    // it backlight.9 is used. An empty "other" means there is no second file to compare.
    void brightnessActsAtOnce_data()
    {
        QTest::addColumn<bool>("hasBacklight8");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("other");
        QTest::newRow("backlight.8") << true << "/sys/class/backlight/backlight.8/brightness"
                                     << "/sys/class/backlight/backlight.9/brightness";
        QTest::newRow("backlight.9") << false << "/sys/class/backlight/backlight.9/brightness" << QString();
    }
    void brightnessActsAtOnce()
    {
        QFETCH(bool, hasBacklight8);
        QFETCH(QString, target);
        QFETCH(QString, other);
        if (hasBacklight8) {
            QDir().mkpath(Paths::sys(QStringLiteral("/sys/class/backlight/backlight.8")));
            MainWindowFixture::touch(Paths::sys(target));
        }
        // Read before the screen opens, so the comparison also covers a write made while it is
        // being shown.
        const QString otherBefore = other.isEmpty() ? QString() : readSys(other);
        const QList<int> logBefore = MainWindowFixture::logIds();

        SystemSetWidget *screen = openScreen();
        // The level goes through the board's sysfs seam, named as the board names the file.
        QList<QPair<QString, QByteArray>> writes;
        // Observed from here on, because showing the screen writes the stored level itself and
        // that write must not be counted. The list is captured by reference, so the observer is
        // removed before the list can go.
        const int observer = Sysfs::addObserver(
            [&writes](const QString &path, const QByteArray &text) { writes.append({path, text}); });
        child<QScrollBar>(screen, "ScreenBar")->setValue(3);
        Sysfs::removeObserver(observer);
        QCOMPARE(writes, (QList<QPair<QString, QByteArray>>{{target, QByteArray("3\n")}}));
        QCOMPARE(child<QLabel>(screen, "label")->text(), QStringLiteral("3"));
        QCOMPARE(readSys(target), QStringLiteral("3"));
        if (!other.isEmpty())
            QCOMPARE(readSys(other), otherBefore);
        QCOMPARE(SystemConfig::GetInstance()->getBacklight(), 3);

        // No answerer: a question on leaving would fail the test.
        f->leave();
        QVERIFY(f->window->currentFunWidgetId() != IFunWidget::WGT_SYSTEM_SET);
        QCOMPARE(SystemConfig::GetInstance()->getBacklight(), 3);
        QCOMPARE(SettingsScreenFixture::newLogIds(logBefore), QList<int>());
    }

    // The start is sound 1 and name "Lab-1". A yes stores what was changed, yet the log gains an
    // entry for the sound alone: a new name leaves none. A no leaves both as they were.
    void leaving_data()
    {
        QTest::addColumn<bool>("muteSound");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("storedSound");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QList<int>>("logged");
        QTest::newRow("name only, yes") << false << "Bench-2" << "saveBtn" << 1 << "Bench-2" << QList<int>();
        QTest::newRow("muted, yes") << true << "Lab-1" << "saveBtn" << 0 << "Lab-1" << QList<int>{LogOpt::Log_SoundChanged};
        QTest::newRow("both, no") << true << "Bench-2" << "cancelBtn" << 1 << "Lab-1" << QList<int>();
    }
    void leaving()
    {
        QFETCH(bool, muteSound);
        QFETCH(QString, name);
        QFETCH(QString, answer);
        QFETCH(int, storedSound);
        QFETCH(QString, storedName);
        QFETCH(QList<int>, logged);
        SystemConfig *config = SystemConfig::GetInstance();
        config->set_instrument_name(QStringLiteral("Lab-1"));
        const QList<int> logBefore = MainWindowFixture::logIds();

        QPointer<SystemSetWidget> screen = openScreen();
        // A brightness change made on the same visit stays whatever the answer.
        child<QScrollBar>(screen, "ScreenBar")->setValue(2);
        if (muteSound)
            child<QRadioButton>(screen, "off_radioButton")->click();
        child<QLineEdit>(screen, "nameLineEdit")->setText(name);
        // The answer is the object name of the button to press. The temporary byte array lives
        // until the call ends, so the pointer stays valid throughout leave().
        f->leave(answer.toLatin1().constData());

        QCOMPARE(f->questions, QStringList{Question});
        QVERIFY(screen.isNull());
        QCOMPARE(config->getSoundOnOff(), storedSound);
        QCOMPARE(config->get_instrument_name(), storedName);
        QCOMPARE(config->getSystemLanguage(), 0);
        QCOMPARE(config->getBacklight(), 2);
        QCOMPARE(SettingsScreenFixture::newLogIds(logBefore), logged);
    }

    // Three rows change one setting against the stored sound 1, "Lab-1" and traditional Chinese,
    // and the last changes all three; a single failure notice is expected in each.
    void refusedChangesAreSaidAndNotTakenUp_data()
    {
        QTest::addColumn<bool>("muteSound");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("language");
        QTest::newRow("language") << false << "Lab-1" << int(LANGUAGE_ENGLISH);
        QTest::newRow("sound") << true << "Lab-1" << int(LANGUAGE_TRADITIONAL_CHINESE);
        QTest::newRow("name") << false << "Bench-2" << int(LANGUAGE_TRADITIONAL_CHINESE);
        QTest::newRow("all three") << true << "Bench-2" << int(LANGUAGE_ENGLISH);
    }
    // Changes confirmed with "是" that the settings file refused are said once and not taken up: the program stays
    // in the stored language (its translation is there to be loaded), nothing is logged, and the next visit shows
    // the stored values.
    void refusedChangesAreSaidAndNotTakenUp()
    {
        QFETCH(bool, muteSound);
        QFETCH(QString, name);
        QFETCH(int, language);
        f->env->writeFile(QStringLiteral("lan/Ostlin_en.qm"), TestEnv::readFile(QStringLiteral(ENGLISH_QM)));
        SystemConfig *config = SystemConfig::GetInstance();
        config->set_instrument_name(QStringLiteral("Lab-1"));
        QCOMPARE(config->getSystemLanguage(), int(LANGUAGE_TRADITIONAL_CHINESE));
        const QList<int> logBefore = MainWindowFixture::logIds();

        SystemSetWidget *screen = openScreen();
        if (muteSound)
            child<QRadioButton>(screen, "off_radioButton")->click();
        child<QLineEdit>(screen, "nameLineEdit")->setText(name);
        chooseLanguage(screen, language);
        // Watches just the leaving, not the opening before it or the reopening after it.
        LanguageChangeWatcher watcher;
        qApp->installEventFilter(&watcher);
        {
            const RefusedSettingsFile refused;
            f->leave("saveBtn");
        }
        qApp->removeEventFilter(&watcher);

        // Order matters here: the question first, then one failure notice, even when three
        // settings were refused together.
        QCOMPARE(f->questions, (QStringList{Question, QStringLiteral("保存失敗！")}));
        QCOMPARE(watcher.languages, QList<int>());
        QCOMPARE(config->getSystemLanguage(), int(LANGUAGE_TRADITIONAL_CHINESE));
        QCOMPARE(config->getSoundOnOff(), 1);
        QCOMPARE(config->get_instrument_name(), QStringLiteral("Lab-1"));
        QCOMPARE(SettingsScreenFixture::newLogIds(logBefore), QList<int>());

        screen = openScreen();
        QCOMPARE(child<QGroupBox>(screen, "titleGroupBox_2")->title(), QStringLiteral("語言設定"));
        QCOMPARE(child<MyComboBox>(screen, "lan_comboBox")->currentData(Qt::UserRole).toInt(),
                 int(LANGUAGE_TRADITIONAL_CHINESE));
        QVERIFY(child<QRadioButton>(screen, "on_radioButton")->isChecked());
        QCOMPARE(child<QLineEdit>(screen, "nameLineEdit")->text(), QStringLiteral("Lab-1"));
    }

    // A brightness the settings file refused is said, and the bar and the panel go back to the stored level; the
    // showing's own write of the stored level is nobody's request and says nothing.
    void refusedBrightnessGoesBack()
    {
        const QString panel = QStringLiteral("/sys/class/backlight/backlight.9/brightness");
        // Stored while the file still takes writes; once the refusal begins, this call would be
        // refused as well.
        SystemConfig::GetInstance()->setBacklight(4);
        ScriptedAnswers answers;
        answers.answer();
        {
            const RefusedSettingsFile refused;
            SystemSetWidget *screen = openScreen();
            // The answers are scripted before the opening, so an empty list here means that
            // showing the screen raised no notice, although the file already refuses writes.
            QCOMPARE(answers.shown, QStringList());
            auto *bar = child<QScrollBar>(screen, "ScreenBar");
            QCOMPARE(bar->value(), 4);
            // setValue() returns with the notice shown and confirmed, and with bar, label and
            // panel back from 2 to 4, so the checks need no waiting.
            bar->setValue(2);
            QCOMPARE(answers.shown, QStringList{QStringLiteral("保存失敗！")});
            QCOMPARE(bar->value(), 4);
            QCOMPARE(child<QLabel>(screen, "label")->text(), QStringLiteral("4"));
            QCOMPARE(readSys(panel), QStringLiteral("4"));
        }
        QCOMPARE(SystemConfig::GetInstance()->getBacklight(), 4);
    }

    // All rows start at 4. Held with writes accepted, the arrow climbs to 7 and the groove on the
    // low side falls to 1; with writes refused, both stay at 4.
    void pressOnTheBrightnessBar_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("level");
        QTest::newRow("arrow, stored") << int(QStyle::SC_ScrollBarAddLine) << false << 7;
        QTest::newRow("arrow, refused") << int(QStyle::SC_ScrollBarAddLine) << true << 4;
        QTest::newRow("groove, stored") << int(QStyle::SC_ScrollBarSubPage) << false << 1;
        QTest::newRow("groove, refused") << int(QStyle::SC_ScrollBarSubPage) << true << 4;
    }
    // A finger held on the bar's arrow or groove, through the window as the touch panel delivers it: the bar steps
    // at the press and repeats while the finger stays, storing each level. A level the file refused ends the press
    // with its one notice, while the finger is still down: the finger's lifting, which the open notice takes for
    // itself, never reaches the bar. The bar shows the stored level, no repeat brings another notice or, once the
    // file takes writes again, stores a level nobody chose, and the back arrow leaves the screen.
    void pressOnTheBrightnessBar()
    {
        QFETCH(int, part);
        QFETCH(bool, refused);
        QFETCH(int, level);
        const QString panel = QStringLiteral("/sys/class/backlight/backlight.9/brightness");
        SystemConfig::GetInstance()->setBacklight(4);
        // Held by pointer rather than by scope, because the refusal must be lifted midway, once
        // the notice has been answered.
        auto refusing = refused ? std::make_unique<RefusedSettingsFile>() : nullptr;
        SystemSetWidget *screen = openScreen();
        auto *bar = child<QScrollBar>(screen, "ScreenBar");
        QCOMPARE(bar->value(), 4);

        // Events sent to the native window are routed by Qt as real input is, including to a modal
        // box or to the widget that holds the press. Events sent to the bar itself would bypass
        // that.
        QWindow *window = f->window->windowHandle();
        QVERIFY(window);
        // The bar's own option, as it paints and hit-tests itself.
        const QStyleOptionSlider option = sliderOption(bar);
        // The rectangle is in the bar's own coordinates, hence the mapping to the window
        // afterwards. It is empty if the style draws no such part, or if the slider stands at that
        // end of the groove; starting from 4 leaves room below it.
        const QRect area = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SubControl(part), bar);
        QVERIFY(!area.isEmpty());
        const QPoint spot = bar->mapTo(f->window, area.center());
        QCOMPARE(f->window->childAt(spot), bar);
        // Long enough for the bar's first repeat (half a second after the press) and many after it (every 50 ms).
        const int repeatsMs = 1500;

        ScriptedAnswers answers;
        answers.answer();
        // Runs while the notice is open. A second notice skips the wait and the release, since the
        // finger lifts once; it still counts against the list compared below.
        answers.onBox = [&](QDialog *) {
            if (answers.shown.size() > 1)
                return;
            // 1500 ms less the first 500 leaves 1000, room for about 20 repeats at 50 ms. They
            // would come while the notice is open if the bar still took itself for pressed.
            QTest::qWait(repeatsMs);
            QTest::mouseRelease(window, Qt::LeftButton, {}, spot);
        };
        QTest::mousePress(window, Qt::LeftButton, {}, spot);
        if (refused) {
            QTRY_COMPARE(answers.shown, QStringList{QStringLiteral("保存失敗！")});
            refusing.reset();
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(bar->value(), level, 5000);
            QTest::mouseRelease(window, Qt::LeftButton, {}, spot);
        }
        QTest::qWait(repeatsMs);

        QCOMPARE(answers.shown, refused ? QStringList{QStringLiteral("保存失敗！")} : QStringList());
        QCOMPARE(bar->value(), level);
        QCOMPARE(child<QLabel>(screen, "label")->text(), QString::number(level));
        QCOMPARE(readSys(panel), QString::number(level));
        QCOMPARE(SystemConfig::GetInstance()->getBacklight(), level);
        QCOMPARE(QSettings(SystemConfig::settingsPath(), QSettings::IniFormat).value("BackLight/lightValue").toInt(),
                 level);

        // The click goes through the window too: if the bar still held the mouse, the back button
        // would not receive it and the screen would stay.
        QToolButton *back = f->button("backBtn");
        QTest::mouseClick(window, Qt::LeftButton, {}, back->mapTo(f->window, back->rect().center()));
        f->flushDeletes();
        QVERIFY(f->window->currentFunWidgetId() != IFunWidget::WGT_SYSTEM_SET);
        QCOMPARE(answers.shown.size(), refused ? 1 : 0);
    }

    void emptyNameFallsBackToSerialNumber()
    {
        SystemConfig *config = SystemConfig::GetInstance();
        config->set_instrument_name(QStringLiteral("Lab-1"));
        SystemSetWidget *screen = openScreen();
        // An empty field differs from "Lab-1", so the question still comes; after the yes the name
        // reads as the serial number getISN() gives, not as an empty text.
        child<QLineEdit>(screen, "nameLineEdit")->clear();
        f->leave("saveBtn");
        QCOMPARE(f->questions.size(), 1);
        QCOMPARE(config->get_instrument_name(), config->getISN());
    }

    // Letters, digits and the hyphen stay and the other characters tried drop out one by one, so
    // "a.b,c_d!" leaves "abcd". The last row has 10 letters, 10 digits and Z, 21 in all; Z does
    // not fit.
    void nameField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letters, digits, hyphen") << "Lab-07-xZ" << "Lab-07-xZ";
        QTest::newRow("punctuation") << "a.b,c_d!" << "abcd";
        QTest::newRow("blank") << "a b" << "ab";
        QTest::newRow("chinese") << QStringLiteral("儀器a1") << "a1";
        QTest::newRow("21st character") << "abcdefghij0123456789Z" << "abcdefghij0123456789";
    }
    void nameField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        auto *edit = child<QLineEdit>(openScreen(), "nameLineEdit");
        edit->clear();
        // As the input panel types: one key event per character, Chinese ones included.
        for (const QChar c : typed) {
            // The field takes the text carried by the event, so Key_unknown will do for characters
            // that have no key of their own.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
        QCOMPARE(edit->text(), shown);
    }

    void languageChangeReloadsTranslation()
    {
        f->env->writeFile(QStringLiteral("lan/Ostlin_en.qm"), TestEnv::readFile(QStringLiteral(ENGLISH_QM)));
        SystemConfig *config = SystemConfig::GetInstance();
        QCOMPARE(config->getSystemLanguage(), 0);
        // Font and input type start at values that English does not use, so finding "Segoe UI" and
        // "english" afterwards shows that the language change set them.
        QFont font = QApplication::font();
        font.setFamily(QStringLiteral("Microsoft YaHei"));
        QApplication::setFont(font);
        frmInput2019::Instance()->setInputType(QStringLiteral("zhuyin"));
        const QList<int> logBefore = MainWindowFixture::logIds();

        SystemSetWidget *screen = openScreen();
        QCOMPARE(child<QGroupBox>(screen, "titleGroupBox_2")->title(), QStringLiteral("語言設定"));
        chooseLanguage(screen, LANGUAGE_ENGLISH);
        LanguageChangeWatcher watcher;
        qApp->installEventFilter(&watcher);
        f->leave("saveBtn");
        qApp->removeEventFilter(&watcher);

        // The number of deliveries is left open, so the expected list is built with the recorded
        // length. The check for emptiness comes first because an empty list would match itself.
        // English in each entry means that the new language was stored before the change was
        // announced.
        QVERIFY(!watcher.languages.isEmpty());
        QCOMPARE(watcher.languages, QList<int>(watcher.languages.size(), LANGUAGE_ENGLISH));
        QCOMPARE(frmInput2019::Instance()->getInputType(), QStringLiteral("english"));
        QCOMPARE(QApplication::font().family(), QStringLiteral("Segoe UI"));
        QCOMPARE(SettingsScreenFixture::newLogIds(logBefore), QList<int>{LogOpt::Log_LanguageChanged});

        screen = openScreen();
        QCOMPARE(child<QGroupBox>(screen, "titleGroupBox_2")->title(), QStringLiteral("Language"));
        QCOMPARE(child<MyComboBox>(screen, "lan_comboBox")->currentData(Qt::UserRole).toInt(), LANGUAGE_ENGLISH);
    }

    void missingTranslationLeavesSourceTexts()
    {
        // English is in use, as start-up leaves it; Spanish has no file.
        f->env->writeFile(QStringLiteral("lan/Ostlin_en.qm"), TestEnv::readFile(QStringLiteral(ENGLISH_QM)));
        SystemConfig::GetInstance()->setSystemLanguage(LANGUAGE_ENGLISH);
        QVERIFY(g_curTranslator.load(SystemSetWidget::translationFile(LANGUAGE_ENGLISH)));
        QCoreApplication::installTranslator(&g_curTranslator);
        const QList<int> logBefore = MainWindowFixture::logIds();

        SystemSetWidget *screen = openScreen();
        QCOMPARE(child<QGroupBox>(screen, "titleGroupBox_2")->title(), QStringLiteral("Language"));
        // With no file to load, the choice is still stored and logged. The old English translation
        // must go too, which the source-language title on the reopened screen shows.
        chooseLanguage(screen, LANGUAGE_SPANISH);
        f->leave("saveBtn");

        QCOMPARE(SystemConfig::GetInstance()->getSystemLanguage(), int(LANGUAGE_SPANISH));
        QCOMPARE(SettingsScreenFixture::newLogIds(logBefore), QList<int>{LogOpt::Log_LanguageChanged});
        screen = openScreen();
        QCOMPARE(child<QGroupBox>(screen, "titleGroupBox_2")->title(), QStringLiteral("語言設定"));
    }

    // Simplified Chinese has its own font and input type; the other four share "Segoe UI" and
    // "english".
    void languageChangeTranslatesTheWindowAndLaterScreens_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("inputType");
        // The settings menu's title and system button, the date screen's first box, this screen's language box.
        QTest::addColumn<QStringList>("texts");
        const QString segoe = QStringLiteral("Segoe UI");
        QTest::newRow("English") << 1 << "en" << segoe << "english"
                                 << QStringList{"Settings", "System", "Date and time", "Language"};
        QTest::newRow("Spanish") << 2 << "sp" << segoe << "english"
                                 << QStringList{"Ajustes", "Sistema", "Fecha y hora", "Idioma"};
        QTest::newRow("Simplified Chinese") << 3 << "zh_jt" << "Microsoft YaHei" << "chinese"
                                            << QStringList{"设置", "系统设置", "日期时间设置", "语言设置"};
        QTest::newRow("Portuguese") << 4 << "por" << segoe << "english"
                                    << QStringList{"Configurações", "Sistema", "Data e hora", "Idioma"};
        QTest::newRow("Japanese") << 5 << "jp" << segoe << "english"
                                  << QStringList{"設定", "システム設定", "日付と時刻", "言語設定"};
    }

    // With the files the build makes: saving a language turns the window's title, the menus shown afterwards and
    // this screen, opened again, into that language, with its font family and input type.
    void languageChangeTranslatesTheWindowAndLaterScreens()
    {
        QFETCH(int, language);
        QFETCH(QString, file);
        QFETCH(QString, family);
        QFETCH(QString, inputType);
        QFETCH(QStringList, texts);
        const QString name = QStringLiteral("lan/Ostlin_%1.qm").arg(file);
        // QM_DIR is a string literal joined to the rest at compile time; %1 is filled in
        // afterwards. The copy keeps its name, as the screen looks it up under lan/ by that name.
        f->env->writeFile(name, TestEnv::readFile(QStringLiteral(QM_DIR "/Ostlin_%1.qm").arg(file)));
        QCOMPARE(SystemConfig::GetInstance()->getSystemLanguage(), 0);

        // The settings menu is opened first so that it is the screen behind this one. After the
        // yes it is current again, and its title and button can be checked without reopening it.
        QVERIFY(f->open<QWidget>(IFunWidget::WGT_SETTING));
        QCOMPARE(f->label("nameLabel_1")->text(), QStringLiteral("設定"));
        SystemSetWidget *screen = openScreen();
        chooseLanguage(screen, language);
        f->leave("saveBtn");

        QCOMPARE(QApplication::font().family(), family);
        QCOMPARE(frmInput2019::Instance()->getInputType(), inputType);
        QCOMPARE(f->label("nameLabel_1")->text(), texts[0]);
        QCOMPARE(f->window->currentFunWidget()->findChild<QToolButton *>(QStringLiteral("btnSysSet"))->text(), texts[1]);
        QVERIFY(f->open<QWidget>(IFunWidget::WGT_DATE_SET));
        QCOMPARE(f->window->currentFunWidget()->findChild<QGroupBox *>(QStringLiteral("titleGroupBox"))->title(), texts[2]);
        f->leave();
        screen = openScreen();
        QCOMPARE(child<QGroupBox>(screen, "titleGroupBox_2")->title(), texts[3]);
    }

    // 0 and the out-of-range 6 both give the zh file, so a number past the last language still
    // yields a name.
    void translationFiles_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("file");
        QTest::newRow("0") << 0 << "lan/Ostlin_zh.qm";
        QTest::newRow("2") << 2 << "lan/Ostlin_sp.qm";
        QTest::newRow("3") << 3 << "lan/Ostlin_zh_jt.qm";
        QTest::newRow("4") << 4 << "lan/Ostlin_por.qm";
        QTest::newRow("5") << 5 << "lan/Ostlin_jp.qm";
        QTest::newRow("out of range") << 6 << "lan/Ostlin_zh.qm";
    }
    void translationFiles()
    {
        QFETCH(int, language);
        QFETCH(QString, file);
        QCOMPARE(SystemSetWidget::translationFile(language), f->env->app(file));
    }
};

VETPCR_TEST_MAIN(TestSystemSetWidget)
#include "tst_systemsetwidget.moc"
