/*
 * Drives the date and time settings screen inside the fixture's main window and checks what was
 * stored, linked, run, logged and asked. Each test starts from a fresh fixture made in init().
 * openScreen() stores the time mode, empties the records and shows the screen, and leave() presses
 * back and collects the text of the boxes that come up. Results are read from SystemConfig, the
 * /etc/localtime link, the recorded commands and the log ids. Recording starts with the showing
 * itself, so a test that cares about a later step clears the commands again before it.
 */
#include "FileSizeLimit.h"
#include "RefusedSettingsFile.h"
#include "ScriptedAnswers.h"
#include "SettingsScreenFixture.h"
#include "TestAccess.h"

#include "core/Common.h"
#include "platform/FileOps.h"
#include "platform/SeamJournal.h"
#include "settings/DateSetWidget.h"
#include "core/CommandEventTypes.h"
#include "ui/DateTimeCommon.h"
#include "ui/widgets/MyComboBox.h"
#include "ui/widgets/TumblerDateTime.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QTimeEdit>

namespace {

// These texts are compared in full with the label of the box that comes up, so a change of wording
// on the screen has to be made here too.
const QString ZoneQuestion = QStringLiteral("系統時區已修改，是否保存？");
const QString FormatQuestion = QStringLiteral("日期格式已修改，是否保存？");
const QString TimeQuestion = QStringLiteral("系統時間已修改，是否保存？");
const QString SaveFailed = QStringLiteral("保存失敗！");
const QString ZonePrefix = QStringLiteral("/usr/share/zoneinfo/Etc/GMT");

// The link's own place goes through Paths::sys, but the text inside it is the plain
// /usr/share/zoneinfo path. That is why the expected targets in the tests are written without
// Paths::sys.
QString zoneLink() { return Paths::sys(QStringLiteral("/etc/localtime")); }
// The link's text, empty when there is no link.
QString linkTarget() { return QFile::symLinkTarget(zoneLink()); }

// Creates directories only, with no zone files in them: the Etc directory is enough for the screen
// to offer automatic time. Call it before openScreen(), as the showing in automatic mode already
// places the link.
void makeZoneDatabase()
{
    // mkpath() creates the missing parents as well and succeeds when the directory is already
    // there.
    QDir().mkpath(Paths::sys(QStringLiteral("/usr/share/zoneinfo/Etc")));
    QDir().mkpath(Paths::sys(QStringLiteral("/etc")));
}

// The syncs and the commands, in the order they happened.
QStringList syncsAndCommands()
{
    // Other journal entries are dropped, so a test on the order of syncs and commands does not
    // depend on what else was journalled between them.
    QStringList steps;
    for (const QString &e : SeamJournal::entries()) {
        if (e == QLatin1String("sync") || e.startsWith(QLatin1String("run ")))
            steps << e;
    }
    return steps;
}

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each of them and
// around each row of a _data table. The helpers above the slots are plain members, so they are not
// run as tests.
class TestDateSetWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsScreenFixture> f;
    // The box texts gathered by the latest leave(), in the order they came up. Failure notices are
    // in it too, not just questions.
    QStringList questions;

    // Mode 1 is automatic time and 0 is manual. Returns null after recording a failure when the
    // screen did not become the current one; qFail() does not stop the calling test by itself.
    DateSetWidget *openScreen(int mode = 0)
    {
        // The order matters: the mode must be stored before the screen reads it, and the records
        // are emptied after that store and before the opening. What they hold afterwards comes
        // from the showing and later steps.
        SystemConfig::GetInstance()->set_time_update_type(mode);
        f->env->commands().clear();
        SeamJournal::clear();
        auto *screen = f->open<DateSetWidget>(IFunWidget::WGT_DATE_SET);
        if (!screen)
            QTest::qFail("the date screen is not current", __FILE__, __LINE__);
        return screen;
    }
    // Looks the control up by its object name at any depth below the screen. A wrong name or type
    // gives null, which the callers use without a check.
    template <class W>
    static W *child(QWidget *screen, const char *name)
    {
        return screen->findChild<W *>(QLatin1String(name));
    }
    static MyComboBox *combo(QWidget *screen, const char *name) { return child<MyComboBox>(screen, name); }
    static QToolButton *button(QWidget *screen, const char *name) { return child<QToolButton>(screen, name); }
    // A press on the box's tick mark, as a finger would.
    static void tick(QWidget *screen)
    {
        // A press without a position goes to the widget's centre, which in a wide box can lie
        // beyond the mark and its text and so toggle nothing. Ten pixels from the left edge, at
        // half height, hits the mark.
        auto *box = child<QCheckBox>(screen, "autoGetTimecheckBox");
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(10, box->height() / 2));
    }

    // The four controls of automatic time and the three of manual time, as enabled states.
    static QList<bool> automaticControls(QWidget *screen)
    {
        // Callers compare the whole list with one repeated value, such as QList<bool>(4, true), so
        // a single control in the wrong state fails the check.
        return {combo(screen, "timeZoneComboBox")->isEnabled(), combo(screen, "getServerComboBox")->isEnabled(),
                button(screen, "saveNtpServerBtn")->isEnabled(), button(screen, "getNetTimeBtn")->isEnabled()};
    }
    static QList<bool> manualControls(QWidget *screen)
    {
        return {child<QDateEdit>(screen, "dateEdit")->isEnabled(), child<QTimeEdit>(screen, "timeEdit")->isEnabled(),
                button(screen, "dateTimeChangeBtn")->isEnabled()};
    }

    // "選擇" opens the date-and-time dialog; the wheels are set to the given time of day (or left alone) and the
    // choice confirmed.
    void chooseTime(DateSetWidget *screen, const QTime &time = QTime())
    {
        // Needs manual time, since automatic time disables this button and no dialog would open. A
        // failed QVERIFY in here returns from this helper only; the calling test goes on.
        QTest::mouseClick(button(screen, "dateTimeChangeBtn"), Qt::LeftButton);
        auto *dialog = qobject_cast<DateTimeCommon *>(f->window->currentDialogWidget());
        QVERIFY(dialog);
        QVERIFY(screen->isHidden());
        // The default QTime() is invalid, so the wheels then keep the time the dialog opened with.
        if (time.isValid()) {
            auto *wheels = dialog->findChild<TumblerDateTime *>(QStringLiteral("dateTimeWidget"));
            wheels->setHour(time.hour());
            wheels->setMin(time.minute());
            wheels->setSec(time.second());
        }
        // Confirming must close the dialog and bring the same screen back, which the two checks
        // below establish before the caller goes on using its pointer.
        dialog->findChild<QToolButton *>(QStringLiteral("btnDateTimeYes"))->click();
        QVERIFY(!f->window->currentDialogWidget());
        QVERIFY(screen->isVisible());
    }

    // Leaves by the back button, answering the questions in turn ("saveBtn" is "是", "cancelBtn" is "否"); a
    // question beyond the answers fails the test.
    void leave(const QStringList &answers = {})
    {
        questions.clear();
        // The list is shared because the handler takes answers from it across several boxes, while
        // a lambda's own captured copy would be constant. Any copy of the handler also sees the
        // same remaining answers.
        auto remaining = std::make_shared<QStringList>(answers);
        // With no answers expected no handler is installed, so the text list stays empty.
        if (!answers.isEmpty()) {
            ModalAnswerer::install([this, remaining](QDialog *box) {
                questions << box->findChild<QLabel *>(QStringLiteral("msgLabel"))->text();
                if (remaining->isEmpty()) {
                    QTest::qFail("a question beyond the answers", __FILE__, __LINE__);
                    return;
                }
                // Each answer is the object name of a button in the box that is up at that moment.
                // Answers must therefore follow the order of the boxes, with "yesBtn" for a
                // failure notice that comes between two questions.
                box->findChild<QAbstractButton *>(remaining->takeFirst())->click();
            });
        }
        f->goBack();
        // The handler is removed as soon as the way back is done, so it cannot answer a box that
        // belongs to a later step.
        ModalAnswerer::clear();
        // Pending events and deferred deletions are worked off first, so the checks that follow
        // see the state after the screen is gone. The screen pointer must not be used after this.
        QCoreApplication::processEvents();
        f->flushDeletes();
        QVERIFY(f->window->currentFunWidgetId() != IFunWidget::WGT_DATE_SET);
    }

private Q_SLOTS:
    void init()
    {
        // The fixture is built before the journal is switched on, so its own set-up is not
        // journalled.
        f = std::make_unique<SettingsScreenFixture>();
        SeamJournal::setEnabled(true);
    }
    void cleanup()
    {
        // Also runs after a failed test. The journal and the file hook are not part of the
        // fixture, so they are reset here; otherwise a hook that refuses renames would carry over
        // into the next test.
        SeamJournal::setEnabled(false);
        SeamJournal::clear();
        TestAccess::setFileOpsHook({});
        f.reset();
    }

    void formAndLists()
    {
        // Opens in manual mode, the default argument, where no zone link is needed; the zone
        // directory is therefore not created.
        DateSetWidget *screen = openScreen();
        QCOMPARE(f->label("nameLabel_1")->text(), QStringLiteral("日期"));
        QCOMPARE(screen->size(), QSize(1024, 480));
        QCOMPARE(child<QGroupBox>(screen, "titleGroupBox")->title(), QStringLiteral("日期時間設置"));
        QCOMPARE(child<QCheckBox>(screen, "autoGetTimecheckBox")->text(), QStringLiteral("自動獲取時間"));
        QCOMPARE(button(screen, "getNetTimeBtn")->text(), QStringLiteral("較時"));

        MyComboBox *zones = combo(screen, "timeZoneComboBox");
        // The positions matter, not just the texts: the index is what gets stored as the zone and
        // what the link is worked out from. Entry 3, UTC+8, belongs to Etc/GMT-8.
        QCOMPARE(zones->count(), 24);
        QCOMPARE(zones->itemText(3), QStringLiteral("東8區 中國北京時間"));
        QCOMPARE(zones->itemText(23), QStringLiteral("東西12區 新西蘭標準時間"));
        MyComboBox *servers = combo(screen, "getServerComboBox");
        QCOMPARE(servers->count(), 7);
        // findText() gives -1 when there is no such entry.
        QVERIFY(servers->findText(QStringLiteral("asia.pool.ntp.org")) >= 0);
        QVERIFY(servers->findText(QStringLiteral("pool.ntp.org")) >= 0);
        MyComboBox *formats = combo(screen, "dateFormatComboBox");
        QStringList labels;
        for (int i = 0; i < formats->count(); ++i)
            labels << formats->itemText(i);
        QCOMPARE(labels, (QStringList{"YYYY-MM-DD", "YYYY/MM/DD", "MM-DD-YYYY", "MM/DD/YYYY", "DD-MM-YYYY",
                                      "DD/MM/YYYY"}));
        // Valid formats are 0 to 5. An index one past the end falls back to the first format.
        QCOMPARE(DateSetWidget::getFormStr(6), QStringLiteral("YYYY-MM-DD"));

        auto *date = child<QDateEdit>(screen, "dateEdit");
        QCOMPARE(date->minimumDate(), QDate(1970, 1, 1));
        QCOMPARE(date->maximumDate(), QDate(2036, 12, 31));
        QVERIFY(!date->calendarPopup() && !date->wrapping());
        QCOMPARE(date->buttonSymbols(), QAbstractSpinBox::NoButtons);
        QCOMPARE(child<QTimeEdit>(screen, "timeEdit")->displayFormat(), QStringLiteral("hh:mm:ss"));
        // This is the date of the fixture's clock, shown in the stored format 0.
        QCOMPARE(date->date(), QDate(2024, 3, 5));
        QCOMPARE(date->displayFormat(), QStringLiteral("yyyy-MM-dd"));

        // The preview changes the display only.
        formats->setCurrentIndex(DATE_FORMAT_DMY_SLASH);
        QCOMPARE(date->displayFormat(), QStringLiteral("dd/MM/yyyy"));
        // Still the stored format, although the editor already shows the picked one; it is stored
        // on leaving, after a question.
        QCOMPARE(SystemConfig::GetInstance()->getDateFormat(), 0);
        QVERIFY(f->env->commands().calls().isEmpty());
    }

    void zoneLinks_data()
    {
        // The number in the link is the index minus 11, so index 3 gives -8 and index 22 gives
        // +11. Etc names count the other way round from everyday use: GMT-8 is eight hours east of
        // Greenwich. The rows cover both ends, the zero and its far side.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("target");
        QTest::newRow("0") << 0 << "/usr/share/zoneinfo/Etc/GMT-11";
        QTest::newRow("3") << 3 << "/usr/share/zoneinfo/Etc/GMT-8";
        QTest::newRow("11") << 11 << "/usr/share/zoneinfo/Etc/GMT+0";
        QTest::newRow("22") << 22 << "/usr/share/zoneinfo/Etc/GMT+11";
        QTest::newRow("23") << 23 << "/usr/share/zoneinfo/Etc/GMT+12";
    }
    // In automatic mode a zone pick links at once, in-process: no shell, no rm, no ln.
    void zoneLinks()
    {
        QFETCH(int, index);
        QFETCH(QString, target);
        makeZoneDatabase();
        // The stored zone must differ from the picked one. A combo box reports no change when the
        // same index is set again, and the link would then come from the showing instead of the
        // pick.
        SystemConfig::GetInstance()->set_timezone(index == 5 ? 6 : 5);
        DateSetWidget *screen = openScreen(1);
        // The showing in automatic mode runs "hwclock -w", which would otherwise spoil the check
        // that the pick runs no command.
        f->env->commands().clear();

        combo(screen, "timeZoneComboBox")->setCurrentIndex(index);
        QCOMPARE(linkTarget(), target);
        QVERIFY(f->env->commands().calls().isEmpty());
    }

    void everyZoneGivesItsOwnLink()
    {
        makeZoneDatabase();
        DateSetWidget *screen = openScreen(1);
        // A set drops duplicates, so a size of 24 proves that no two zones share a link. The
        // prefix check in the loop also catches a pick that left no link at all, since the target
        // would then be empty.
        QSet<QString> targets;
        for (int index = 0; index < 24; ++index) {
            combo(screen, "timeZoneComboBox")->setCurrentIndex(index);
            const QString target = linkTarget();
            QVERIFY2(target.startsWith(ZonePrefix), qPrintable(QString::number(index)));
            targets << target;
        }
        QCOMPARE(targets.size(), 24);
        // Nothing is left beside the link.
        QCOMPARE(QDir(Paths::sys(QStringLiteral("/etc"))).entryList(QDir::AllEntries | QDir::System | QDir::Hidden
                                                                    | QDir::NoDotAndDotDot),
                 QStringList{"localtime"});
    }

    // A link that cannot be put in place leaves the old one.
    void failedLinkKeepsTheOldZone()
    {
        // The default stored zone is 3, so the showing links GMT-8 and there is an old link to
        // keep.
        makeZoneDatabase();
        DateSetWidget *screen = openScreen(1);
        QCOMPARE(linkTarget(), QStringLiteral("/usr/share/zoneinfo/Etc/GMT-8"));
        // The hook lets the other file steps pass and refuses the rename alone. The new link is
        // thus already made under its ".new" name when the replacement fails.
        TestAccess::setFileOpsHook([](FileOps::Step step, const QString &) { return step != FileOps::Step::Rename; });
        combo(screen, "timeZoneComboBox")->setCurrentIndex(11);
        QCOMPARE(linkTarget(), QStringLiteral("/usr/share/zoneinfo/Etc/GMT-8"));
        // Both checks are needed: exists() follows a link and reports one with a missing target as
        // absent, while isSymLink() looks at the link itself. Together they show that the
        // temporary link was cleared away.
        QVERIFY(!QFileInfo::exists(zoneLink() + QStringLiteral(".new"))
                && !QFileInfo(zoneLink() + QStringLiteral(".new")).isSymLink());
        QVERIFY(capturedDebug().join(QLatin1Char('\n')).contains(QStringLiteral("cannot put the zone link in place")));
    }

    void showing_data()
    {
        // Automatic time replaces the old link with that of the stored zone and writes the
        // hardware clock between two groups of three syncs. Manual time leaves the link as found
        // and runs nothing.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("steps");
        const QStringList threeSyncs{"sync", "sync", "sync"};
        // The stored zone is 5 (Etc/GMT-6); the link left by an earlier visit points elsewhere.
        QTest::newRow("automatic") << 1 << "/usr/share/zoneinfo/Etc/GMT-6"
                                   << threeSyncs + QStringList{"run hwclock -w"} + threeSyncs;
        QTest::newRow("manual") << 0 << "/usr/share/zoneinfo/Etc/GMT+3" << QStringList();
    }
    void showing()
    {
        QFETCH(int, mode);
        QFETCH(QString, link);
        QFETCH(QStringList, steps);
        makeZoneDatabase();
        // Set up before the opening, because it is the showing that has to replace this link or
        // leave it alone.
        QVERIFY(QFile::link(QStringLiteral("/usr/share/zoneinfo/Etc/GMT+3"), zoneLink()));
        SystemConfig::GetInstance()->set_timezone(5);

        DateSetWidget *screen = openScreen(mode);
        QCOMPARE(linkTarget(), link);
        // The mode is stored again before the clock is written; what counts is the clock's steps at the end.
        QVERIFY2(syncsAndCommands().join(QLatin1Char(',')).endsWith(steps.join(QLatin1Char(','))),
                 qPrintable(syncsAndCommands().join(QLatin1Char(','))));
        QCOMPARE(f->env->commands().callTexts(), mode ? QStringList{"hwclock -w"} : QStringList());
        QCOMPARE(child<QCheckBox>(screen, "autoGetTimecheckBox")->isChecked(), mode == 1);
        // The two groups of controls are exact opposites: whichever mode is shown, one group is on
        // and the other off.
        QCOMPARE(automaticControls(screen), QList<bool>(4, mode == 1));
        QCOMPARE(manualControls(screen), QList<bool>(3, mode == 0));
        QCOMPARE(combo(screen, "timeZoneComboBox")->currentIndex(), 5);
    }

    void serverSelection_data()
    {
        // A stored server that is in the list is selected. One that is not, or none at all, falls
        // back to a default that depends on the zone: the Asian pool for zone 3, the general pool
        // for zone 7.
        QTest::addColumn<int>("zone");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("full");   // the settings file cannot grow: the save fails
        QTest::newRow("stored entry") << 3 << "europe.pool.ntp.org" << "europe.pool.ntp.org" << false;
        QTest::newRow("no such entry") << 3 << "ntp.example.org" << "asia.pool.ntp.org" << false;
        QTest::newRow("default, zone 3") << 3 << QString() << "asia.pool.ntp.org" << false;
        QTest::newRow("default, zone 7") << 7 << QString() << "pool.ntp.org" << false;
        QTest::newRow("full medium") << 3 << "europe.pool.ntp.org" << "europe.pool.ntp.org" << true;
    }
    // "選擇" stores the entry on display, whatever was stored before; a save that did not reach the file says so.
    void serverSelection()
    {
        // Has to be in place before the screen opens, and lives to the end of the test.
        const BuiltInServers builtIn;   // the screen offers the built-in time servers
        QFETCH(int, zone);
        QFETCH(QString, stored);
        QFETCH(QString, selected);
        makeZoneDatabase();
        SystemConfig *config = SystemConfig::GetInstance();
        config->set_timezone(zone);
        // A null string means nothing is stored, which is how the two default rows reach the
        // fallback.
        if (!stored.isNull())
            config->set_ntp_server(stored);

        DateSetWidget *screen = openScreen(1);
        QCOMPARE(combo(screen, "getServerComboBox")->currentText(), selected);

        QStringList notices;
        // The handler both notes the notice and confirms it; a box left open would hold up the
        // click below.
        ModalAnswerer::install([&notices](QDialog *box) {
            notices << box->findChild<QLabel *>(QStringLiteral("msgLabel"))->text();
            box->findChild<QAbstractButton *>(QStringLiteral("yesBtn"))->click();
        });
        QFETCH(bool, full);
        if (full) {
            // Another entry than the stored one, which the failed save must leave stored.
            auto *servers = combo(screen, "getServerComboBox");
            // Takes entry 0, or entry 1 when the stored server is itself entry 0, so the choice
            // differs from what is stored. Without that, a failed save could not be told from a
            // successful one.
            servers->setCurrentIndex(servers->findText(stored) == 0 ? 1 : 0);
        }
        const QString chosen = combo(screen, "getServerComboBox")->currentText();
        {
            // The limit covers the press alone and is lifted at the end of this block, before the
            // checks. In the other rows the pointer stays empty and nothing is limited.
            std::unique_ptr<FileSizeLimit> limit;
            if (full)
                limit = std::make_unique<FileSizeLimit>(rlim_t(16));
            QTest::mouseClick(button(screen, "saveNtpServerBtn"), Qt::LeftButton);
        }
        ModalAnswerer::clear();
        QCOMPARE(notices, QStringList{full ? "保存失敗！" : "校時服務器保存成功！"});
        // After a failed save the configuration must still give the old server, so the value in
        // memory does not run ahead of the file.
        QCOMPARE(config->get_ntp_server(), full ? stored : chosen);
    }

    void switchingModes()
    {
        makeZoneDatabase();
        SystemConfig *config = SystemConfig::GetInstance();
        // Stored zone 2 differs from the zones picked below, so the link shows which of the two
        // was used.
        config->set_timezone(2);
        DateSetWidget *screen = openScreen(0);
        MyComboBox *zones = combo(screen, "timeZoneComboBox");

        // A pick while manual links nothing.
        zones->setCurrentIndex(4);
        QVERIFY(linkTarget().isEmpty());

        tick(screen);
        QCOMPARE(config->get_time_update_type(), 1);
        QCOMPARE(automaticControls(screen), QList<bool>(4, true));
        QCOMPARE(manualControls(screen), QList<bool>(3, false));
        // GMT-7 belongs to index 4, the entry on display. The stored zone 2 would have given
        // GMT-9, so switching to automatic time goes by the selection, not by the stored value.
        QCOMPARE(linkTarget(), QStringLiteral("/usr/share/zoneinfo/Etc/GMT-7"));
        zones->setCurrentIndex(11);
        QCOMPARE(linkTarget(), QStringLiteral("/usr/share/zoneinfo/Etc/GMT+0"));

        tick(screen);
        QCOMPARE(config->get_time_update_type(), 0);
        // Going back to manual time removes the link altogether instead of restoring an earlier
        // one.
        QVERIFY(!QFileInfo(zoneLink()).isSymLink());
        QCOMPARE(automaticControls(screen), QList<bool>(4, false));
        QCOMPARE(manualControls(screen), QList<bool>(3, true));
        // One command for each of the two ticks; the zone pick between them adds none.
        QCOMPARE(f->env->commands().callTexts(), (QStringList{"hwclock -w", "hwclock -w"}));
    }

    // A mode the settings file refused is said and not taken up: the box goes back, and the controls, the zone
    // link and the hardware clock stay as they were. The showing's tick of the stored mode asks for no save.
    void refusedModeSwitch()
    {
        makeZoneDatabase();
        SystemConfig *config = SystemConfig::GetInstance();
        // Stored before the settings file starts refusing, so the mode on file is already
        // automatic when the screen opens.
        config->set_time_update_type(1);
        ScriptedAnswers answers;
        answers.answer();
        const RefusedSettingsFile refused;
        DateSetWidget *screen = openScreen(1);
        // Opening ticks the box by program. If that counted as a change of mode, the refused save
        // would already have brought up a notice here.
        QCOMPARE(answers.shown, QStringList());
        const QString link = linkTarget();
        QVERIFY(!link.isEmpty());
        // Drops the "hwclock -w" of the showing, so the empty list at the end speaks for the
        // refused switch alone.
        f->env->commands().clear();

        tick(screen);
        QCOMPARE(answers.shown, QStringList{SaveFailed});
        QVERIFY(child<QCheckBox>(screen, "autoGetTimecheckBox")->isChecked());
        QCOMPARE(config->get_time_update_type(), 1);
        QCOMPARE(automaticControls(screen), QList<bool>(4, true));
        QCOMPARE(manualControls(screen), QList<bool>(3, false));
        QCOMPARE(linkTarget(), link);
        QCOMPARE(f->env->commands().callTexts(), QStringList());
    }

    // Without the zone database automatic time leaves the zone and server controls off, links nothing and asks
    // nothing about the zone.
    void automaticWithoutZoneDatabase()
    {
        // Only /etc is made. The link's directory exists, so a missing link is due to the absent
        // zone database and not to a place that could not be written.
        QDir().mkpath(Paths::sys(QStringLiteral("/etc")));
        SystemConfig *config = SystemConfig::GetInstance();
        DateSetWidget *screen = openScreen(0);
        tick(screen);
        QCOMPARE(config->get_time_update_type(), 1);
        QCOMPARE(automaticControls(screen), QList<bool>(4, false));
        // The mode itself is taken up, so the manual controls go off as well and all seven are
        // disabled.
        QCOMPARE(manualControls(screen), QList<bool>(3, false));

        combo(screen, "timeZoneComboBox")->setCurrentIndex(9);
        QVERIFY(!QFileInfo(zoneLink()).isSymLink());
        // No answers are passed although the selection, 9, differs from the stored zone 3: without
        // the database that difference must raise no question.
        leave();
        QCOMPARE(config->get_timezone(), 3);
        QVERIFY(!QFileInfo(zoneLink()).isSymLink());
        QCOMPARE(f->env->commands().callTexts(), QStringList{"hwclock -w"});
    }

    void leaving_data()
    {
        // When the time was changed, a single question about the time covers the format too: "是"
        // takes up both, "否" drops both. The format has a question of its own only when it is the
        // sole change.
        QTest::addColumn<int>("format");      // the format picked, or -1
        QTest::addColumn<QTime>("time");      // the time chosen in the dialog, or none
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QList<int>>("logged");
        QTest::addColumn<QString>("clock");   // the title bar's clock afterwards

        // The date command takes month, day, hour, minute, year and then seconds, so 5 March 2024
        // 14:07:09 becomes 030514072024.09. The title bar still shows 12:00:00 afterwards because
        // the command is recorded and the fixture's clock does not move.
        const QTime edited(14, 7, 9);
        QTest::newRow("nothing changed") << -1 << QTime() << QString() << QStringList() << QStringList()
                                         << QList<int>() << "2024-03-05 12:00:00";
        QTest::newRow("format, yes") << 5 << QTime() << "saveBtn" << QStringList{FormatQuestion} << QStringList()
                                     << QList<int>{LogOpt::Log_DateFormatChanged} << "05/03/2024 12:00:00";
        QTest::newRow("format, no") << 5 << QTime() << "cancelBtn" << QStringList{FormatQuestion} << QStringList()
                                    << QList<int>() << "2024-03-05 12:00:00";
        QTest::newRow("time and format, yes")
            << 5 << edited << "saveBtn" << QStringList{TimeQuestion}
            << QStringList{"date 030514072024.09", "hwclock -w"}
            << QList<int>{LogOpt::Log_SystemTimeChanged, LogOpt::Log_DateFormatChanged} << "05/03/2024 12:00:00";
        QTest::newRow("time and format, no") << 5 << edited << "cancelBtn" << QStringList{TimeQuestion}
                                             << QStringList() << QList<int>() << "2024-03-05 12:00:00";
    }
    void leaving()
    {
        QFETCH(int, format);
        QFETCH(QTime, time);
        QFETCH(QString, answer);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, commands);
        QFETCH(QList<int>, logged);
        QFETCH(QString, clock);
        // The clock reads finer than the editors show; that alone is no change.
        f->env->clock().setNow(QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0, 250)));
        // The log ids are noted beforehand so that just the entries added by this visit are
        // compared.
        const QList<int> logBefore = MainWindowFixture::logIds();

        DateSetWidget *screen = openScreen(0);
        if (time.isValid())
            chooseTime(screen, time);
        if (format >= 0)
            combo(screen, "dateFormatComboBox")->setCurrentIndex(format);
        leave(answer.isEmpty() ? QStringList() : QStringList{answer});

        QCOMPARE(questions, asked);
        QCOMPARE(f->env->commands().callTexts(), commands);
        QCOMPARE(SettingsScreenFixture::newLogIds(logBefore), logged);
        // Each row that logs anything also takes up format 5, and the rows that log nothing keep
        // format 0, so the expected format follows from the log column.
        QCOMPARE(SystemConfig::GetInstance()->getDateFormat(), logged.isEmpty() ? 0 : 5);
        // The title bar's text is refreshed by this timer handler; calling it directly saves
        // waiting for the tick.
        f->window->systemTimerHandle();
        QCOMPARE(f->label("timeLabel")->text(), clock);
    }

    // The zone question comes first; the format question follows whatever the answer.
    void zoneOnLeaving_data()
    {
        // Index 9 gives GMT-2 (9 minus 11). "是" stores it and writes the hardware clock; "否" puts
        // the link back to stored zone 3, GMT-8, without a command.
        QTest::addColumn<QString>("zoneAnswer");
        QTest::addColumn<int>("storedZone");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("yes") << "saveBtn" << 9 << "/usr/share/zoneinfo/Etc/GMT-2" << QStringList{"hwclock -w"};
        QTest::newRow("no") << "cancelBtn" << 3 << "/usr/share/zoneinfo/Etc/GMT-8" << QStringList();
    }
    void zoneOnLeaving()
    {
        QFETCH(QString, zoneAnswer);
        QFETCH(int, storedZone);
        QFETCH(QString, link);
        QFETCH(QStringList, commands);
        makeZoneDatabase();
        const QList<int> logBefore = MainWindowFixture::logIds();
        DateSetWidget *screen = openScreen(1);
        combo(screen, "timeZoneComboBox")->setCurrentIndex(9);
        // The pick has already moved the link, before anything is confirmed. That is why "否" has
        // to undo it and cannot simply do nothing.
        QCOMPARE(linkTarget(), QStringLiteral("/usr/share/zoneinfo/Etc/GMT-2"));
        combo(screen, "dateFormatComboBox")->setCurrentIndex(DATE_FORMAT_MDY_DASH);
        f->env->commands().clear();

        leave({zoneAnswer, QStringLiteral("saveBtn")});
        QCOMPARE(questions, (QStringList{ZoneQuestion, FormatQuestion}));
        QCOMPARE(SystemConfig::GetInstance()->get_timezone(), storedZone);
        QCOMPARE(linkTarget(), link);
        QCOMPARE(f->env->commands().callTexts(), commands);
        QCOMPARE(SystemConfig::GetInstance()->getDateFormat(), int(DATE_FORMAT_MDY_DASH));
        // Just the format leaves a log entry; a stored zone does not.
        QCOMPARE(SettingsScreenFixture::newLogIds(logBefore), QList<int>{LogOpt::Log_DateFormatChanged});
    }

    // A zone and a format confirmed with "是" that the settings file refused are each said and not taken up: the
    // zone is linked back to the stored one and the hardware clock not written; the format is not logged and the
    // title bar's clock keeps the stored one.
    void refusedOnLeaving()
    {
        makeZoneDatabase();
        // The title bar's clock is compared at the end, so the time is fixed here.
        f->env->clock().setNow(QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0, 250)));
        const QList<int> logBefore = MainWindowFixture::logIds();
        DateSetWidget *screen = openScreen(1);
        combo(screen, "timeZoneComboBox")->setCurrentIndex(9);
        combo(screen, "dateFormatComboBox")->setCurrentIndex(DATE_FORMAT_MDY_DASH);
        f->env->commands().clear();
        {
            // Starts after the opening and the picks, so it is the saves on leaving that are
            // refused. It ends with the block, before the stored values are read back.
            const RefusedSettingsFile refused;
            leave({QStringLiteral("saveBtn"), QStringLiteral("yesBtn"), QStringLiteral("saveBtn"),
                   QStringLiteral("yesBtn")});
        }
        // The failed zone save does not end the leaving: its notice comes directly after its
        // question, and the format is still asked about.
        QCOMPARE(questions, (QStringList{ZoneQuestion, SaveFailed, FormatQuestion, SaveFailed}));
        QCOMPARE(SystemConfig::GetInstance()->get_timezone(), 3);
        QCOMPARE(linkTarget(), QStringLiteral("/usr/share/zoneinfo/Etc/GMT-8"));
        QCOMPARE(f->env->commands().callTexts(), QStringList());
        QCOMPARE(SystemConfig::GetInstance()->getDateFormat(), 0);
        QCOMPARE(SettingsScreenFixture::newLogIds(logBefore), QList<int>());
        f->window->systemTimerHandle();
        QCOMPARE(f->label("timeLabel")->text(), QStringLiteral("2024-03-05 12:00:00"));
    }

    // The dialog starts from the clock at the press, not from the opening moment: confirming it untouched after
    // the clock moved on is a change of time.
    void untouchedDialogAfterTheClockMovedOn()
    {
        const QList<int> logBefore = MainWindowFixture::logIds();
        DateSetWidget *screen = openScreen(0);
        // Milliseconds: the clock goes from 12:00:00 to 12:00:05 while the editors still show the
        // opening time.
        f->env->clock().advance(5000);
        chooseTime(screen);
        QCOMPARE(child<QTimeEdit>(screen, "timeEdit")->time(), QTime(12, 0, 5));

        leave({QStringLiteral("saveBtn")});
        QCOMPARE(questions, QStringList{TimeQuestion});
        // The seconds after the dot are the 05 taken over from the dialog, so the time written is
        // the one confirmed there.
        QCOMPARE(f->env->commands().callTexts(), (QStringList{"date 030512002024.05", "hwclock -w"}));
        QCOMPARE(SettingsScreenFixture::newLogIds(logBefore), QList<int>{LogOpt::Log_SystemTimeChanged});
    }

    // "較時" asks the time keeper for a synchronisation through the main window; no answer comes back.
    void synchroniseNow()
    {
        makeZoneDatabase();
        DateSetWidget *screen = openScreen(1);
        // Two spies follow the request along its way: the screen sends a command, and the main
        // window turns it into its own signal. One entry in each shows that a press is passed on
        // once and not doubled.
        QSignalSpy commands(screen, &IFunWidget::sendCmd);
        QSignalSpy requests(f->window, &MainWindow::send_get_net_time);
        QTest::mouseClick(button(screen, "getNetTimeBtn"), Qt::LeftButton);
        QCOMPARE(commands.size(), 1);
        QCOMPARE(commands.at(0).at(0).toInt(), int(Cmd_getNetTime));
        QCOMPARE(commands.at(0).at(1), QVariant(true));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).at(0).toBool(), true);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output is included below, after
// the full definition it relies on.
VETPCR_TEST_MAIN(TestDateSetWidget)
#include "tst_datesetwidget.moc"
