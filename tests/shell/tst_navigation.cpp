/*
 * Drives a main window through its navigation and compares what it shows: the current screen, the
 * back stack, the surrounding bars and buttons, and a dialog on top. init() builds a fixture and
 * starts the window anew for each test or data row, which leaves the measurement screen current
 * with an empty back stack. The tests then act through requests, button clicks, direct slot calls
 * or signals emitted by a screen or dialog, while probe screens and dialogs record the calls they
 * get. A closed dialog is deleted later, so flushDeletes() must run before its pointer can be
 * expected to be null.
 */
#include "MainWindowFixture.h"

#include "settings/PasswordWidget.h"
#include "core/CommandEventTypes.h"
#include "ui/MessageDialog.h"

#include <QCursor>
#include <QSettings>

namespace {
// Whether the window wrote the debug line; a build without debug output writes none and is held to the rest.
bool logged(const QString &line)
{
#ifdef QT_NO_DEBUG_OUTPUT
    Q_UNUSED(line);
    return true;
#else
    return capturedDebug().contains(line);
#endif
}

bool cursorHidden()
{
    // overrideCursor() is null when no override is set, so it is tested before its shape is read.
    return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::BlankCursor;
}
} // namespace

class TestNavigation : public QObject
{
    Q_OBJECT
    std::unique_ptr<MainWindowFixture> fx;
    // Not deleted by the tests; cleanup() clears it before the fixture goes, so it does not dangle
    // between tests.
    MainWindow *w = nullptr;

    // isHidden() reads the widget's own state. isVisible() would also be false whenever a parent
    // is hidden, and would mix up the two.
    bool shown(const char *name) const { return !fx->child<QWidget>(name)->isHidden(); }
    // Main menu, settings, and on to the given screen.
    void throughSettingsTo(int widget, const QVariant &value = QVariant(-1))
    {
        // The main menu starts with an empty stack. Going on to settings pushes 0 and the last
        // step pushes 3, so callers find {0, 3}.
        fx->request(IFunWidget::WGT_MAINMENU);
        fx->request(IFunWidget::WGT_SETTING);
        fx->request(widget, value);
    }
    // History screen with the report dialog open over it.
    ProbeDialog *openReportDialog(const QVariant &payload = QStringLiteral("202403050001"))
    {
        fx->request(IFunWidget::WGT_REVIEW);
        // Emitted by the current screen because the window listens to that one; screens it has
        // left are disconnected.
        emit w->currentFunWidget()->switchDialogWidget(IDialogWidget::DLG_SAMPLE_REPORT, payload);
        // The window deletes the dialog after closing it, so tests that outlive the closing hold
        // the result in a QPointer.
        return ProbeDialog::last();
    }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<MainWindowFixture>();
        w = fx->makeAndRun();
    }
    void cleanup()
    {
        w = nullptr;
        fx.reset();
    }

    void framesFollowTheScreen_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<bool>("shutdown");
        QTest::addColumn<bool>("titleBar");
        QTest::addColumn<bool>("statusBar");
        QTest::addColumn<bool>("back");
        // Vertical position of the screen in the window: 73 in the rows with a title bar, 0 in
        // those without.
        QTest::addColumn<int>("top");
        QTest::addColumn<bool>("noCursor");
        // From the measurement screen: shutdown shown, home and back hidden.
        QTest::newRow("main menu") << 0 << true << false << true << false << 0 << false;
        QTest::newRow("history") << 2 << false << true << true << true << 73 << false;
        QTest::newRow("settings") << 3 << false << true << true << true << 73 << false;
        QTest::newRow("start-up screen") << 5 << true << false << false << false << 0 << true;
        QTest::newRow("power-off screen") << 6 << true << false << false << false << 0 << true;
        QTest::newRow("screen test") << 27 << false << false << false << false << 0 << false;
        QTest::newRow("button test") << 28 << false << false << false << false << 0 << false;
        QTest::newRow("password") << 15 << false << true << true << true << 73 << false;
    }
    void framesFollowTheScreen()
    {
        QFETCH(int, screen);
        QFETCH(bool, shutdown);
        QFETCH(bool, titleBar);
        QFETCH(bool, statusBar);
        QFETCH(bool, back);
        QFETCH(int, top);
        QFETCH(bool, noCursor);
        // Every device check hides the cursor; start from a visible one.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();

        // The payload goes to every screen in the table, but just the password row reads it back,
        // as its target.
        fx->request(screen, QVariant(IFunWidget::WGT_MAINTENANCE));
        QCOMPARE(w->currentFunWidgetId(), screen);
        IFunWidget *current = w->currentFunWidget();
        QVERIFY(current->isVisible());
        QCOMPARE(current->parentWidget(), w);
        // The screen is placed by the window itself, directly below the title bar or at the very
        // top.
        QCOMPARE(current->pos(), QPoint(0, top));
        QVERIFY(current->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(shown("btnShutdown"), shutdown);
        QCOMPARE(shown("bootWidget"), titleBar);
        QCOMPARE(shown("infoWidget"), statusBar);
        QCOMPARE(shown("backBtn"), back);
        QVERIFY(!shown("homeBtn"));
        QCOMPARE(cursorHidden(), noCursor);
        if (screen == IFunWidget::WGT_Password) // the gate learns where to go before it is shown
            QCOMPARE(qobject_cast<PasswordWidget *>(current)->targetWidget(), int(IFunWidget::WGT_MAINTENANCE));
    }

    void titleAndCornerMarkFollowTheScreen_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("corner");
        // The leading spaces belong to the title; QCOMPARE matches the whole string.
        QTest::newRow("history") << 2 << "      歷史記錄" << "background-image: url(:/DataIcon);";
        QTest::newRow("device information") << 7 << "資訊" << "background-image: url(:/infoCorner);";
        QTest::newRow("print settings") << 11 << "列印" << "background-image: url(:/printCorner);";
        QTest::newRow("network") << 12 << "網路" << "background-image: url(:/networkCorner);";
        // Without a title the previous title and mark stay.
        QTest::newRow("report settings") << 10 << "實驗" << "background-image: url(:/measuring);";
    }
    void titleAndCornerMarkFollowTheScreen()
    {
        QFETCH(int, screen);
        QFETCH(QString, title);
        QFETCH(QString, corner);
        // Each row starts from the measurement screen, so its title and mark are the "previous"
        // ones that the report settings row expects to remain.
        fx->request(screen);
        QCOMPARE(fx->label("nameLabel_1")->text(), title);
        QCOMPARE(fx->label("nameLabel")->styleSheet(), corner);
    }

    void forwardAndBackThroughSettings()
    {
        fx->request(IFunWidget::WGT_MAINMENU);
        // Opening the main menu from the measurement screen records nothing, whereas opening
        // history from there pushes 1, as the dialog tests show.
        QVERIFY(w->backStack().isEmpty());
        fx->request(IFunWidget::WGT_SETTING);
        QCOMPARE(w->backStack(), QList<int>{0});
        fx->request(IFunWidget::WGT_DATE_SET);
        // Each forward step pushes the screen being left, so the last entry is where the next back
        // step leads.
        QCOMPARE(w->backStack(), (QList<int>{0, 3}));
        QVERIFY(logged(QStringLiteral("prevWidgetIdList add id:  3")));

        // The date screen changes the format; leaving it makes the clock read it again.
        SystemConfig::GetInstance()->setDateFormat(DATE_FORMAT_DMY_SLASH);
        fx->goBack();
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_SETTING));
        QCOMPARE(w->backStack(), QList<int>{0});
        // Called directly, so the test need not wait for the timer. 5 March 2024 then reads
        // 05/03/2024, day first.
        w->systemTimerHandle();
        QCOMPARE(fx->label("timeLabel")->text(), QStringLiteral("05/03/2024 12:00:00"));

        // Ends on the menu, whose probe must hold one refresh: the earlier back step ended on
        // settings and refreshed that screen instead.
        fx->goBack();
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_MAINMENU));
        QVERIFY(w->backStack().isEmpty());
        // The menu got the refresh that follows every back step.
        QCOMPARE(ProbeScreen::of(IFunWidget::WGT_MAINMENU)->updates, QVariantList{QString()});
    }

    void refusingScreenStaysWithItsStackEntry()
    {
        throughSettingsTo(IFunWidget::WGT_REPORT_SET);
        ProbeScreen *report = ProbeScreen::of(IFunWidget::WGT_REPORT_SET);
        // The probe will now refuse to be left, whether the window goes back or forward.
        report->quitAnswer = false;

        fx->goBack();
        QCOMPARE(w->currentFunWidget(), report);
        QVERIFY(report->isVisible());
        // The argument of the question is true for a back step and false for a forward request, as
        // the second question below shows.
        QCOMPARE(report->quitAsks, QList<bool>{true});
        // Being asked is not the same as quitting: the quit itself may follow only after the
        // screen has agreed.
        QCOMPARE(report->quitCount, 0);
        // The entry must be taken off only once the screen agrees; otherwise a refused back step
        // would lose 3 and the next one would skip settings.
        QCOMPARE(w->backStack(), (QList<int>{0, 3}));

        fx->request(IFunWidget::WGT_REVIEW);
        QCOMPARE(w->currentFunWidget(), report);
        QCOMPARE(report->quitAsks, (QList<bool>{true, false}));

        report->quitAnswer = true;
        fx->goBack();
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_SETTING));
        QCOMPARE(w->backStack(), QList<int>{0});
        // Left screens are disconnected: their requests no longer reach the window.
        emit report->switchFunctionWidget(IFunWidget::WGT_REVIEW, -1);
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_SETTING));
    }

    void homeAndLogoButtons()
    {
        throughSettingsTo(IFunWidget::WGT_DATE_SET);
        // Home goes to the menu in one step and empties the stack, whatever depth it started from;
        // here that was {0, 3}.
        fx->button("homeBtn")->click();
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_MAINMENU));
        QVERIFY(w->backStack().isEmpty());

        // The logo acts like an ordinary forward request to settings, so the menu is pushed and a
        // back step would return to it.
        QTest::mouseClick(fx->button("btnUishow"), Qt::LeftButton);
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_SETTING));
        QCOMPARE(w->backStack(), QList<int>{0});
        QVERIFY(logged(QStringLiteral("this is a uibut pressed")));
    }

    void passwordGateIsNotReturnedTo()
    {
        // Must be set before the code is entered, since the gate opens on a match with this value.
        SystemConfig::GetInstance()->setMaintenanceCode(QStringLiteral("Nv4kT8q"));
        throughSettingsTo(IFunWidget::WGT_Password, IFunWidget::WGT_MAINTENANCE);
        QCOMPARE(w->backStack(), (QList<int>{0, 3}));
        fx->enterCode(QStringLiteral("Nv4kT8q"));
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_MAINTENANCE));
        // The stack is the same before and after the gate: screen 15 is left without being pushed,
        // so back from maintenance leads to settings.
        QCOMPARE(w->backStack(), (QList<int>{0, 3}));

        fx->goBack();
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_SETTING));
        QCOMPARE(w->backStack(), QList<int>{0});
    }

    void testScreensReturnWithoutGrowingTheStack_data()
    {
        QTest::addColumn<int>("screen");
        QTest::newRow("screen test") << int(IFunWidget::WGT_SCREEN_TEST_SET);
        QTest::newRow("button test") << int(IFunWidget::WGT_BUTUN_TEST_SET);
    }
    void testScreensReturnWithoutGrowingTheStack()
    {
        QFETCH(int, screen);
        SystemConfig::GetInstance()->setMaintenanceCode(QStringLiteral("Nv4kT8q"));
        throughSettingsTo(IFunWidget::WGT_Password, IFunWidget::WGT_MAINTENANCE);
        fx->enterCode(QStringLiteral("Nv4kT8q"));
        fx->request(IFunWidget::WGT_OTHER_TEST_SET);
        fx->request(screen);
        // The whole path is 0, 3, 15, 16, 26 and then the test screen. The gate, 15, is missing
        // because it is never recorded.
        QCOMPARE(w->backStack(), (QList<int>{0, 3, 16, 26}));

        // Each test screen's own way out: three presses on the colour test, "返回" on the grid.
        if (screen == IFunWidget::WGT_SCREEN_TEST_SET) {
            // Fetched once and clicked three times, so the label has to live until the last press.
            auto *label = w->currentFunWidget()->findChild<QLabel *>(QStringLiteral("label"));
            for (int press = 0; press < 3; ++press)
                QTest::mouseClick(label, Qt::LeftButton);
        } else {
            fx->child<QToolButton>("btntest_176")->click();
        }
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_OTHER_TEST_SET));
        // Returning takes 26 off and does not push the test screen. Were it treated as a forward
        // step, the stack would grow with each test run.
        QCOMPARE(w->backStack(), (QList<int>{0, 3, 16}));

        fx->goBack();
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_MAINTENANCE));
        QCOMPARE(w->backStack(), (QList<int>{0, 3}));
    }

    void leavingServerScreensDropsRequests_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<bool>("byBack");
        QTest::addColumn<QList<int>>("shown"); // the requests once the screen is shown: start-up's, then its own
        // Screen 7 asks for the package on showing, screen 14 pings the server.
        const QList<int> asksOnShow{Cmd_getUpgradePackageInfo, Cmd_getUpgradePackageInfo};
        const QList<int> pingsOnShow{Cmd_getUpgradePackageInfo, Cmd_pingServer};
        QTest::newRow("device information, forward") << 7 << false << asksOnShow;
        QTest::newRow("device information, back") << 7 << true << asksOnShow;
        QTest::newRow("data management, forward") << 14 << false << pingsOnShow;
        QTest::newRow("data management, back") << 14 << true << pingsOnShow;
    }
    void leavingServerScreensDropsRequests()
    {
        QFETCH(int, screen);
        QFETCH(bool, byBack);
        // From here on this local hides the shown() helper of the class.
        QFETCH(QList<int>, shown);
        throughSettingsTo(screen);
        // Requests arrive through the event loop, so the comparison is retried. Waiting here also
        // ensures that the screen's own request is recorded before the screen is left.
        QTRY_COMPARE(fx->httpRequests(), shown);
        if (byBack)
            fx->goBack();
        else
            fx->request(IFunWidget::WGT_HELP);
        // The full list is compared: leaving adds exactly one stop command after the earlier
        // requests, by either way out. A missing or doubled stop fails.
        QTRY_COMPARE(fx->httpRequests(), shown + QList<int>{Cmd_StopCurrRequest});
    }

    void backWithEmptyStackShowsMeasurement()
    {
        ProbeScreen *measure = ProbeScreen::of(IFunWidget::WGT_MEASURE);
        // Start-up has already shown this screen, so later counts are measured against this value
        // and not against zero.
        const int shows = measure->initCount;
        // Already there: only the refresh.
        fx->goBack();
        QCOMPARE(w->currentFunWidget(), measure);
        QCOMPARE(measure->initCount, shows);
        QCOMPARE(measure->updates, QVariantList{QString()});

        fx->request(IFunWidget::WGT_MAINMENU);
        QVERIFY(w->backStack().isEmpty());
        fx->goBack();
        QCOMPARE(w->currentFunWidget(), measure);
        // Coming from the menu the screen is really shown again, so it is initialised once more,
        // unlike in the first back step.
        QCOMPARE(measure->initCount, shows + 1);
        QVERIFY(w->backStack().isEmpty());
    }

    void openingADialogCoversTheScreen()
    {
        // The printer's device file has to exist, and the window has to be told, before the dialog
        // opens: the dialog gets its device flags on opening.
        MainWindowFixture::touch(Paths::sys(QStringLiteral("/dev/lp0")));
        w->fileChangedSlot(Paths::sys(QStringLiteral("/dev/")));
        ProbeDialog *dialog = openReportDialog();
        ProbeScreen *review = ProbeScreen::of(IFunWidget::WGT_REVIEW);

        QVERIFY(dialog);
        QCOMPARE(w->currentDialogWidget(), dialog);
        QCOMPARE(w->currentDialogWidgetId(), int(IDialogWidget::DLG_SAMPLE_REPORT));
        QCOMPARE(dialog->payload, QVariant(QStringLiteral("202403050001")));
        QCOMPARE(dialog->parentWidget(), w);
        QCOMPARE(dialog->pos(), QPoint(0, 73));
        QVERIFY(dialog->isVisible());
        // The screen below is hidden but stays current, and returns when the dialog closes.
        QVERIFY(review->isHidden());
        QVERIFY(!fx->button("btnUishow")->isEnabled());
        QVERIFY(dialog->m_isPrintIdle);
        QVERIFY(dialog->m_isUsbPrinterExist);
        QVERIFY(!dialog->m_isUdiskExist);

        // While it is open, events go to the dialog; the stick flag still reaches the screen.
        MainWindowFixture::touch(Paths::sys(QStringLiteral("/dev/udisk11110")));
        w->fileChangedSlot(Paths::sys(QStringLiteral("/dev/")));
        // Exactly one event is expected. The screen's event list stays empty although its own
        // stick flag changes.
        QCOMPARE(dialog->events, (QList<QPair<int, QVariant>>{{WS_UDISK_CHECK, true}}));
        QVERIFY(review->events.isEmpty());
        QVERIFY(review->m_isUdiskExist);

        // Its commands reach the window.
        emit dialog->sendCmd(Cmd_setBackBtnVisible, false);
        QVERIFY(fx->button("backBtn")->isHidden());

        // The logo does nothing over a dialog.
        w->slotSub();
        QCOMPARE(w->currentDialogWidget(), dialog);
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_REVIEW));
    }

    void dialogEvents_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<QVariantList>("updates");
        QTest::addColumn<QList<bool>>("doneTasks");
        QTest::newRow("close") << 0 << QVariantList{} << QList<bool>{};
        QTest::newRow("update") << 1 << QVariantList{QString()} << QList<bool>{};
        QTest::newRow("task done") << 2 << QVariantList{} << QList<bool>{true};
        QTest::newRow("task failed") << 3 << QVariantList{} << QList<bool>{false};
    }
    // All four events close the dialog and bring the screen back. They differ in what the screen
    // is told: nothing, a refresh, or a finished task with true or false.
    void dialogEvents()
    {
        QFETCH(int, event);
        QFETCH(QVariantList, updates);
        QFETCH(QList<bool>, doneTasks);
        QPointer<ProbeDialog> dialog = openReportDialog();
        ProbeScreen *review = ProbeScreen::of(IFunWidget::WGT_REVIEW);

        emit dialog->sendEvent(event);
        QVERIFY(review->isVisible());
        QCOMPARE(review->updates, updates);
        QCOMPARE(review->doneTasks, doneTasks);
        QVERIFY(fx->button("btnUishow")->isEnabled());
        QCOMPARE(w->currentDialogWidgetId(), -1);
        QVERIFY(!w->currentDialogWidget());
        // Deletion is put off so that the dialog is not destroyed while its own signal is still
        // being delivered.
        fx->flushDeletes();
        QVERIFY(!dialog);
    }

    void backButtonAsksTheDialog_data()
    {
        QTest::addColumn<int>("backType");
        // The dialog's answer to the back button, read as an event number. 7 and -1 match no
        // event, so the dialog stays open.
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QList<bool>>("doneTasks");
        QTest::newRow("close") << 0 << true << QList<bool>{};
        QTest::newRow("task done") << 2 << true << QList<bool>{true};
        QTest::newRow("task failed") << 3 << true << QList<bool>{false};
        QTest::newRow("no event") << 7 << false << QList<bool>{};
        QTest::newRow("negative") << -1 << false << QList<bool>{};
    }
    void backButtonAsksTheDialog()
    {
        QFETCH(int, backType);
        QFETCH(bool, closes);
        QFETCH(QList<bool>, doneTasks);
        // Set before opening because the value is static and meant for the next dialog, which does
        // not exist yet.
        ProbeDialog::nextBackType() = backType;
        QPointer<ProbeDialog> dialog = openReportDialog();
        ProbeScreen *review = ProbeScreen::of(IFunWidget::WGT_REVIEW);

        fx->goBack();
        QCOMPARE(w->currentFunWidget(), review);
        QCOMPARE(w->currentDialogWidget() == nullptr, closes);
        QCOMPARE(review->isVisible(), closes);
        QCOMPARE(fx->button("btnUishow")->isEnabled(), closes);
        QCOMPARE(review->doneTasks, doneTasks);
        // The screen is refreshed after the back button in every case.
        QCOMPARE(review->updates, QVariantList{QString()});
        // The back button is used up by the dialog: even when the dialog stays, nothing is taken
        // off. The 1 is the measurement screen, from which history was opened.
        QCOMPARE(w->backStack(), QList<int>{1});
    }

    void secondDialogReplacesTheFirst()
    {
        QPointer<ProbeDialog> first = openReportDialog(QStringLiteral("a"));
        // The screen is hidden under the first dialog but still connected, so it can ask for
        // another one.
        emit w->currentFunWidget()->switchDialogWidget(IDialogWidget::DLG_SAMPLE_REPORT, QStringLiteral("b"));
        QPointer<ProbeDialog> second = ProbeDialog::last();
        QVERIFY(second != first);
        QCOMPARE(w->currentDialogWidget(), second.data());
        QCOMPARE(second->payload, QVariant(QStringLiteral("b")));

        // The first is closed and no longer heard.
        QVERIFY(first && first->isHidden());
        // A late close event from the replaced dialog must not close the new one, so the old
        // connection has to be cut at the replacement.
        emit first->sendEvent(IDialogWidget::DLG_EVENT_CLOSE);
        QCOMPARE(w->currentDialogWidget(), second.data());
        fx->flushDeletes();
        QVERIFY(!first);
        QVERIFY(second);
    }

    void unknownDialogEventKeepsTheDialog()
    {
        QPointer<ProbeDialog> dialog = openReportDialog();
        // 9 lies outside the handled events 0 to 3. The window resets its dialog id and enables
        // the logo again, but neither hides nor deletes the dialog.
        emit dialog->sendEvent(9);
        QVERIFY(logged(QStringLiteral("void MainWindow::funDialogEventSlot(int) default...")));
        fx->flushDeletes();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(w->currentDialogWidgetId(), -1);
        QVERIFY(fx->button("btnUishow")->isEnabled());

        // It can still close itself.
        emit dialog->sendEvent(IDialogWidget::DLG_EVENT_CLOSE);
        // The close event still has to arrive, so the dialog's connection must survive the unknown
        // event.
        fx->flushDeletes();
        QVERIFY(!dialog);
    }

    void switchWhileDialogOpenClosesItFirst_data()
    {
        QTest::addColumn<bool>("screenAgrees");
        QTest::newRow("screen leaves") << true;
        QTest::newRow("screen refuses") << false;
    }
    void switchWhileDialogOpenClosesItFirst()
    {
        QFETCH(bool, screenAgrees);
        QPointer<ProbeDialog> dialog = openReportDialog();
        ProbeScreen *review = ProbeScreen::of(IFunWidget::WGT_REVIEW);
        review->quitAnswer = screenAgrees;

        fx->request(IFunWidget::WGT_SETTING);
        // The dialog is closed before the screen is asked, so it is gone even in the row where the
        // screen refuses to leave.
        fx->flushDeletes();
        QVERIFY(!dialog);
        QVERIFY(!w->currentDialogWidget());
        QCOMPARE(w->currentDialogWidgetId(), -1);
        QVERIFY(fx->button("btnUishow")->isEnabled());
        // Closed without a dialog event.
        QVERIFY(review->updates.isEmpty());
        QVERIFY(review->doneTasks.isEmpty());
        // Asked once, with false, since this is a forward request.
        QCOMPARE(review->quitAsks, QList<bool>{false});
        if (screenAgrees) {
            QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_SETTING));
            QCOMPARE(review->quitCount, 1);
            QVERIFY(review->isHidden());
            // 1 is the measurement screen and 2 the history screen just left; the dialog itself
            // leaves no entry.
            QCOMPARE(w->backStack(), (QList<int>{1, 2}));
            // No longer wired to the window.
            emit review->switchFunctionWidget(IFunWidget::WGT_MAINMENU, -1);
            QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_SETTING));
        } else {
            QCOMPARE(w->currentFunWidget(), review);
            // The dialog had hidden the screen, so a refusal must bring it back into view.
            QVERIFY(review->isVisible());
            QCOMPARE(w->backStack(), QList<int>{1});
        }
    }

    void homeClosesTheDialog()
    {
        QPointer<ProbeDialog> dialog = openReportDialog();
        ProbeScreen *review = ProbeScreen::of(IFunWidget::WGT_REVIEW);
        fx->button("homeBtn")->click();
        fx->flushDeletes();
        QVERIFY(!dialog);
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_MAINMENU));
        // Home quits the screen below once as well, and that screen gets no refresh, since it is
        // being left.
        QCOMPARE(review->quitCount, 1);
        QVERIFY(fx->button("btnUishow")->isEnabled());
        QVERIFY(review->updates.isEmpty());
    }

    void shutdownAnsweredNo()
    {
        fx->request(IFunWidget::WGT_MAINMENU);
        QString text;
        // Installed before the click, because the message box is modal and the click does not
        // return until the box is answered.
        ModalAnswerer::install([&text](QDialog *box) {
            text = box->findChild<QLabel *>(QStringLiteral("msgLabel"))->text();
            box->findChild<QToolButton *>(QStringLiteral("cancelBtn"))->click();
        });
        QTest::mouseClick(fx->button("btnShutdown"), Qt::LeftButton);
        QCOMPARE(text, QStringLiteral("是否退出程序並關機？"));
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_MAINMENU));
        // Answering no leaves every trace of a shutdown out: the flag keeps 1 and the log holds
        // just the power-on entry.
        QCOMPARE(SystemConfig::GetInstance()->getShutdownFlag(), 1);
        QCOMPARE(MainWindowFixture::logIds(), QList<int>{LogOpt::Log_PowerOn});
        // The window must go on handling device events after a no: 30.0 appears as "30.0℃".
        w->serialEventSlot(WS_TEMP_VALUE, 30.0);
        QCOMPARE(fx->label("tempLabel")->text(), QStringLiteral("30.0℃"));
    }

    void shutdownAnsweredYes()
    {
        fx->request(IFunWidget::WGT_MAINMENU);
        ModalAnswerer::install([](QDialog *box) { box->findChild<QToolButton *>(QStringLiteral("saveBtn"))->click(); });
        QTest::mouseClick(fx->button("btnShutdown"), Qt::LeftButton);

        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_SHUTDOWN));
        QVERIFY(w->currentFunWidget()->isVisible());
        QVERIFY(!shown("bootWidget"));
        QVERIFY(!shown("infoWidget"));
        QVERIFY(cursorHidden());
        QCOMPARE(MainWindowFixture::logIds(), (QList<int>{LogOpt::Log_PowerOn, LogOpt::Log_Shutdown}));
        // Stored in the settings file itself.
        QCOMPARE(QSettings(SystemConfig::settingsPath(), QSettings::IniFormat).value("ShutdownFlag/flagValue").toInt(), 0);
        // The temperature is no longer shown.
        w->serialEventSlot(WS_TEMP_VALUE, 30.0);
        QVERIFY(fx->label("tempLabel")->text().isEmpty());
    }
};

// As the test class is defined in this source file, its .moc file is included below, after the
// definition it depends on.
VETPCR_TEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
