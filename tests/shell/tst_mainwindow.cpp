/*
 * Tests the main window from its construction through showing screens, routing device and serial
 * events, filtering input, obeying commands and saving screenshots. A MainWindowFixture is made
 * anew for each case; the test first stores the settings or creates the device nodes the window is
 * to find, then calls make(), or makeAndRun() when a screen has to be showing. ProbeScreen objects
 * stand in for the screens and record the events, updates and quits that reach them. Clock, file
 * system root and beeper belong to the test environment, so times, paths and sounds can be
 * compared exactly. Results that arrive through the event loop or from another thread are awaited
 * with QTRY macros.
 */
#include "MainWindowFixture.h"
#include "EveryDebugLine.h"
#include "GuiStallProbe.h"

#include "core/Common.h"
#include "core/CommandEventTypes.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>

#include <sys/stat.h>

namespace {
// A widget that counts what reaches it.
class Target : public QWidget
{
public:
    // Counts only presses that got past the application's event filters; a swallowed one leaves it
    // as it is.
    int presses = 0;
    int keys = 0;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        ++presses;
        QWidget::mousePressEvent(e);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        ++keys;
        QWidget::keyPressEvent(e);
    }
};
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<MainWindowFixture> fx;

private Q_SLOTS:
    // Only the fixture is made here, not the window, because many cases must change a setting or
    // create a device node before the constructor reads it.
    void init() { fx = std::make_unique<MainWindowFixture>(); }
    // Destroys the window and its environment right after the case, so that nothing of it is alive
    // when the next fixture is built.
    void cleanup() { fx.reset(); }

    void constructionSetsUpBarsStyleAndBacklight()
    {
        // Stored before make(), since the constructor is what applies the level to the driver's
        // file checked below.
        SystemConfig::GetInstance()->setBacklight(3);
        MainWindow *w = fx->make();

        QCOMPARE(MainWindow::GetInstance(), w);
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w->size(), QSize(1024, 600));
        QCOMPARE(fx->label("softwareVerLab")->text(), Common::getSoftwareVer());
        QCOMPARE(fx->label("nameLabel_1")->text(), QStringLiteral("主菜單"));
        QCOMPARE(fx->label("netLabel")->styleSheet(), MainWindowFixture::iconSheet(":/wifi1"));
        QCOMPARE(fx->label("netLabel_2")->styleSheet(), MainWindowFixture::iconSheet(":/lis1"));
        QCOMPARE(fx->label("usbLabel")->styleSheet(), MainWindowFixture::iconSheet(":/usb1"));
        // The QStringLiteral carries the quotation marks that qDebug() puts around a QString.
        QVERIFY(capturedDebug().contains(QStringLiteral("softwareVer: \"%1\"").arg(Common::getSoftwareVer())));

        // The level goes to the driver's attribute under the sys root and stays stored.
        QCOMPARE(TestEnv::readFile(Paths::sys(QStringLiteral("/sys/class/backlight/backlight.9/brightness"))),
                 QByteArray("3\n"));
        QCOMPARE(SystemConfig::GetInstance()->getBacklight(), 3);
        // The level is written straight to the file; no external command may have been run for it.
        QVERIFY(fx->env->commands().calls().isEmpty());

        // The style sheet comes from the embedded resource, the logo rule after it; the logo button takes the
        // picture's width at the right edge.
        QFile css(QStringLiteral(":/qss/app.css"));
        QVERIFY(css.open(QIODevice::ReadOnly));
        const QString sheet = qApp->styleSheet();
        // Only the start and the end are compared, so the rule for the logo has to follow the
        // sheet from the resource, and the text below must match down to its spaces.
        QVERIFY(sheet.startsWith(QString::fromLatin1(css.readAll())));
        QVERIFY(sheet.endsWith(QStringLiteral("background-image: url(:/logoPress);         }")));
        const QPixmap logo(QStringLiteral(":/logo"));
        QVERIFY(!logo.isNull());
        // The button ends at the right edge of the 1024 pixel window: a picture 200 pixels wide
        // would put it at x = 824.
        QCOMPARE(fx->button("btnUishow")->geometry(), QRect(1024 - logo.width(), 0, logo.width(), 55));
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(QStringLiteral("#F0F0F0")));
    }

    void everyPictureOfTheStyleSheetExists()
    {
        QFile css(QStringLiteral(":/qss/app.css"));
        QVERIFY(css.open(QIODevice::ReadOnly));
        const QString sheet = QString::fromLatin1(css.readAll());
        // Captures the resource name between the brackets: "url(:/usb)" gives ":/usb".
        const QRegularExpression url(QStringLiteral("url\\((:/[^)]+)\\)"));
        int pictures = 0;
        for (auto it = url.globalMatch(sheet); it.hasNext();) {
            const QString name = it.next().captured(1);
            if (name == QLatin1String(":/Main_Window"))
                continue; // named by the window's rule although no such picture is meant to exist
            QVERIFY2(QFileInfo::exists(name), qPrintable(name));
            ++pictures;
        }
        // Without this the test would also pass on an empty sheet or when the pattern matches
        // nothing, as the loop would then check no picture.
        QVERIFY(pictures > 20);
        // These pictures are loaded as well, so a file that exists but cannot be decoded fails
        // too.
        for (const char *name : {":/wifi4", ":/wifi1", ":/lis", ":/lis1", ":/usb", ":/usb1", ":/measuring", ":/DataIcon",
                                 ":/infoCorner", ":/dateCorner", ":/settingCorner", ":/printCorner", ":/networkCorner",
                                 ":/dataCorner", ":/maintainCorner", ":/HelpCorner"})
            QVERIFY2(!QPixmap(QLatin1String(name)).isNull(), name);
    }

    void runShowsMeasurementAndLogsPowerOn_data()
    {
        QTest::addColumn<int>("storedFlag");
        QTest::addColumn<QList<int>>("logIds");
        // A stored flag of 0 means the last run ended properly, so one entry is written. With 1
        // the power loss is logged first and the ordinary power-on after it.
        QTest::newRow("clean stop") << 0 << QList<int>{LogOpt::Log_PowerOn};
        QTest::newRow("power lost") << 1 << QList<int>{LogOpt::Log_PowerOnAfterPowerLoss, LogOpt::Log_PowerOn};
    }
    void runShowsMeasurementAndLogsPowerOn()
    {
        QFETCH(int, storedFlag);
        QFETCH(QList<int>, logIds);
        // Must be stored before run(), which reads it and then sets it to 1, as checked at the end
        // of the test.
        SystemConfig::GetInstance()->setShutdownFlag(storedFlag);
        MainWindow *w = fx->make();
        w->run();

        QVERIFY(w->isVisible());
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_MEASURE));
        ProbeScreen *measure = ProbeScreen::of(IFunWidget::WGT_MEASURE);
        QCOMPARE(w->currentFunWidget(), measure);
        QVERIFY(measure->isVisible());
        QCOMPARE(measure->parentWidget(), w);
        // The screen is a child of the window, placed 73 pixels down so that the bars at the top
        // stay free.
        QCOMPARE(measure->pos(), QPoint(0, 73));
        QCOMPARE(fx->label("nameLabel_1")->text(), ProbeScreen::titleOf(IFunWidget::WGT_MEASURE));
        QCOMPARE(fx->label("nameLabel")->styleSheet(), QStringLiteral("background-image: url(:/measuring);"));
        QVERIFY(fx->child<QWidget>("bootWidget")->isVisible());
        QVERIFY(fx->child<QWidget>("infoWidget")->isVisible());
        QVERIFY(fx->button("btnShutdown")->isVisible());
        QVERIFY(!fx->button("homeBtn")->isVisible());
        QVERIFY(!fx->button("backBtn")->isVisible());
        // The first screen has nothing before it, so there is nothing to go back to, and the back
        // and home buttons stay hidden.
        QVERIFY(w->backStack().isEmpty());

        QCOMPARE(MainWindowFixture::logIds(), logIds);
        // The flag is 1 while the program runs, whatever it was before. If the power fails, the
        // next start finds it still set, which is the second row of the data.
        QCOMPARE(SystemConfig::GetInstance()->getShutdownFlag(), 1);
        // The upgrade query goes to the HTTP client.
        QTRY_COMPARE(fx->httpRequests(), QList<int>{Cmd_getUpgradePackageInfo});
    }

    void clockFollowsDateFormat_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        // On 5 March day and month differ, so a format that swaps them shows: 03-05-2024 against
        // 05/03/2024.
        QTest::newRow("yyyy-MM-dd") << 0 << QStringLiteral("2024-03-05 14:07:09");
        QTest::newRow("yyyy/MM/dd") << 1 << QStringLiteral("2024/03/05 14:07:09");
        QTest::newRow("MM-dd-yyyy") << 2 << QStringLiteral("03-05-2024 14:07:09");
        QTest::newRow("dd/MM/yyyy") << 5 << QStringLiteral("05/03/2024 14:07:09");
    }
    void clockFollowsDateFormat()
    {
        QFETCH(int, format);
        QFETCH(QString, text);
        SystemConfig::GetInstance()->setDateFormat(format);
        MainWindow *w = fx->make();
        fx->env->clock().setNow(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        // Called directly in place of waiting for the timer; the label then shows the time of the
        // test's clock, which stands still.
        w->systemTimerHandle();
        QCOMPARE(fx->label("timeLabel")->text(), text);
    }

    // A stored change reaches the window at once: no screen closes, no clock tick passes.
    void dateFormatChangeReachesTheWindowWithoutAScreenClosing()
    {
        MainWindow *w = fx->makeAndRun();
        fx->env->clock().setNow(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        w->systemTimerHandle();
        QCOMPARE(fx->label("timeLabel")->text(), QStringLiteral("2024-03-05 14:07:09"));
        ProbeScreen *shown = ProbeScreen::of(IFunWidget::WGT_MEASURE);
        // Taken after the start, so that only a quit caused by the format change would alter it.
        const int quits = shown->quitCount;

        // Neither systemTimerHandle() nor the event loop runs between this line and the next
        // check, so the label must be updated within the setter's call.
        SystemConfig::GetInstance()->setDateFormat(5);
        QCOMPARE(fx->label("timeLabel")->text(), QStringLiteral("05/03/2024 14:07:09"));
        QCOMPARE(shown->quitCount, quits);
        QVERIFY(shown->isVisible());
    }

    void temperatureShownOnlyAfterMainMenu()
    {
        MainWindow *w = fx->makeAndRun();
        QLabel *temp = fx->label("tempLabel");
        w->serialEventSlot(WS_TEMP_VALUE, 36.26);
        // Before the main menu was first shown, the reading is ignored and not kept for later,
        // which is why it is sent again below.
        QVERIFY(temp->text().isEmpty());

        fx->request(IFunWidget::WGT_MAINMENU);
        w->serialEventSlot(WS_TEMP_VALUE, 36.26);
        // Shown with one decimal and rounded: 36.26 becomes 36.3. A reading of -1 stands for no
        // value and is shown as dashes.
        QCOMPARE(temp->text(), QStringLiteral("36.3℃"));
        w->serialEventSlot(WS_TEMP_VALUE, -1.0);
        QCOMPARE(temp->text(), QStringLiteral("---℃"));
        // The status bar's own: no screen hears of it.
        QVERIFY(ProbeScreen::of(IFunWidget::WGT_MAINMENU)->events.isEmpty());
    }

    void stickAndPrinterNodesAreWatched()
    {
        MainWindow *w = fx->makeAndRun();
        ProbeScreen *measure = ProbeScreen::of(IFunWidget::WGT_MEASURE);
        QLabel *usb = fx->label("usbLabel");
        // The node lies under the test's own system root, so a plain file there can play the
        // device.
        const QString stick = Paths::sys(QStringLiteral("/dev/udisk11110"));
        const QString printer = Paths::sys(QStringLiteral("/dev/lp0"));
        // Starting point for the wait below: the window has to sleep at least 101 ms on the test's
        // clock after the notification before it reports the stick.
        const qint64 slept = fx->env->clock().sleptMs();

        MainWindowFixture::touch(stick);
        // The change is reported by a file watcher through the event loop, so the test keeps it
        // running until the icon changes.
        QTRY_COMPARE(usb->styleSheet(), MainWindowFixture::iconSheet(":/usb"));
        QVERIFY(fx->env->clock().sleptMs() >= slept + 101);
        QVERIFY(w->isUdiskExist());
        // The screen learns of the stick in two ways, through its own flag and through one routed
        // event, and both have to agree with the window.
        QVERIFY(measure->m_isUdiskExist);
        QCOMPARE(measure->events, (QList<QPair<int, QVariant>>{{WS_UDISK_CHECK, true}}));

        // A notification without a change routes nothing.
        w->fileChangedSlot(Paths::sys(QStringLiteral("/dev/")));
        // The slot compares with the state it knows: the stick is still there, so the count stays
        // at one.
        QCOMPARE(measure->events.size(), 1);

        QVERIFY(QFile::remove(stick));
        QTRY_COMPARE(usb->styleSheet(), MainWindowFixture::iconSheet(":/usb1"));
        QVERIFY(!measure->m_isUdiskExist);
        QCOMPARE(measure->events.size(), 2);
        QCOMPARE(measure->events.last(), qMakePair(int(WS_UDISK_CHECK), QVariant(false)));

        MainWindowFixture::touch(printer);
        QTRY_VERIFY(w->isUsbPrinterExist());
        // Three events by now: stick in, stick out, printer in.
        QCOMPARE(measure->events.size(), 3);
        QCOMPARE(measure->events.last(), qMakePair(int(WS_PRINTER_CHECK), QVariant(true)));

        // Only "/dev/" itself counts.
        QVERIFY(QFile::remove(printer));
        w->fileChangedSlot(Paths::sys(QStringLiteral("/dev/input")));
        // The printer's node is gone, but the slot was given another path and the event loop has
        // not run since the removal, so the window must still report the printer.
        QVERIFY(w->isUsbPrinterExist());
    }

    void devicesPresentAtStartAreFound()
    {
        // Created before the window, so no change is ever notified; the constructor has to look
        // for the devices itself.
        MainWindowFixture::touch(Paths::sys(QStringLiteral("/dev/udisk11110")));
        MainWindowFixture::touch(Paths::sys(QStringLiteral("/dev/lp0")));
        MainWindow *w = fx->make();
        QVERIFY(w->isUdiskExist());
        QVERIFY(w->isUsbPrinterExist());
        QCOMPARE(fx->label("usbLabel")->styleSheet(), MainWindowFixture::iconSheet(":/usb"));
    }

    void eventFilterSwallows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("detail");  // mouse button or key
        QTest::addColumn<QString>("where"); // plain, viewport, unnamedViewport, inViewport
        QTest::addColumn<bool>("swallowed");
        QTest::addColumn<bool>("beeps");

        // The two result columns are independent: a left click passes on and beeps, a right click
        // is swallowed and still beeps, and keys and moves make no sound.
        QTest::newRow("left press") << int(QEvent::MouseButtonPress) << int(Qt::LeftButton) << "plain" << false << true;
        QTest::newRow("left release") << int(QEvent::MouseButtonRelease) << int(Qt::LeftButton) << "plain" << false << true;
        QTest::newRow("right press") << int(QEvent::MouseButtonPress) << int(Qt::RightButton) << "plain" << true << true;
        QTest::newRow("right double click") << int(QEvent::MouseButtonDblClick) << int(Qt::RightButton) << "plain" << true << true;
        // Moves are swallowed only on the viewport of a scroll area that has an object name; the
        // next row shows the same move passing on one without a name.
        QTest::newRow("move on named viewport") << int(QEvent::MouseMove) << 0 << "viewport" << true << false;
        QTest::newRow("move on unnamed viewport") << int(QEvent::MouseMove) << 0 << "unnamedViewport" << false << false;
        QTest::newRow("move elsewhere") << int(QEvent::MouseMove) << 0 << "plain" << false << false;
        QTest::newRow("escape") << int(QEvent::KeyPress) << int(Qt::Key_Escape) << "plain" << true << false;
        QTest::newRow("backslash") << int(QEvent::KeyPress) << int(Qt::Key_Backslash) << "plain" << true << false;
        // Tab is stopped only for a widget inside such a viewport, so elsewhere it can still move
        // the focus.
        QTest::newRow("tab in viewport") << int(QEvent::KeyPress) << int(Qt::Key_Tab) << "inViewport" << true << false;
        QTest::newRow("tab elsewhere") << int(QEvent::KeyPress) << int(Qt::Key_Tab) << "plain" << false << false;
        QTest::newRow("letter") << int(QEvent::KeyPress) << int(Qt::Key_A) << "plain" << false << false;
        // Only the press of Escape is swallowed, not its release.
        QTest::newRow("escape released") << int(QEvent::KeyRelease) << int(Qt::Key_Escape) << "plain" << false << false;
        QTest::newRow("hover enter") << int(QEvent::HoverEnter) << 0 << "plain" << true << false;
        QTest::newRow("hover leave") << int(QEvent::HoverLeave) << 0 << "plain" << true << false;
        QTest::newRow("hover move") << int(QEvent::HoverMove) << 0 << "plain" << true << false;
    }
    void eventFilterSwallows()
    {
        QFETCH(int, kind);
        QFETCH(int, detail);
        QFETCH(QString, where);
        QFETCH(bool, swallowed);
        QFETCH(bool, beeps);
        MainWindow *w = fx->make();

        QWidget plain;
        QScrollArea named;
        // The name goes to the scroll area and not to its viewport; that is all that sets it apart
        // from the unnamed one below.
        named.setObjectName(QStringLiteral("sampleArea"));
        // Declared after the scroll area so that it is destroyed first. A parent destroyed earlier
        // would try to delete this stack object.
        QWidget inside(named.viewport());
        QScrollArea unnamed;
        QObject *target = &plain;
        if (where == QLatin1String("viewport"))
            target = named.viewport();
        else if (where == QLatin1String("unnamedViewport"))
            target = unnamed.viewport();
        else if (where == QLatin1String("inViewport"))
            target = &inside;

        // The event's class has to fit its type, since a filter casts the QEvent according to
        // type(); a plain QEvent marked as a mouse press would be read as something it is not.
        std::unique_ptr<QEvent> event;
        const auto type = QEvent::Type(kind);
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
            event = std::make_unique<QKeyEvent>(type, detail, Qt::NoModifier);
        else if (type == QEvent::HoverEnter || type == QEvent::HoverLeave || type == QEvent::HoverMove)
            event = std::make_unique<QHoverEvent>(type, QPointF(1, 1), QPointF(1, 1), QPointF(0, 0));
        else
            event = std::make_unique<QMouseEvent>(type, QPointF(1, 1), QPointF(1, 1), Qt::MouseButton(detail),
                                                  Qt::MouseButtons(detail), Qt::NoModifier);

        // Calls the filter itself, without delivering the event, and reads its answer: true means
        // the event goes no further.
        QCOMPARE(w->eventFilter(target, event.get()), swallowed);
        // One press may ask for one beep only, so the full list is compared and not just whether
        // it contains true.
        QCOMPARE(Beep::GetInstance()->requests(), beeps ? QList<bool>{true} : QList<bool>{});
    }

    void keyClickFollowsSoundSetting()
    {
        MainWindow *w = fx->make();
        Target target;
        target.resize(50, 50);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));

        // Through the application's own delivery: the right button sounds but never arrives.
        QTest::mousePress(&target, Qt::RightButton);
        QCOMPARE(target.presses, 0);
        QTest::mousePress(&target, Qt::LeftButton);
        QCOMPARE(target.presses, 1);
        // More than one event may have sounded by now, so only the kind of request is checked:
        // with sound on there must be no false among them.
        QVERIFY(Beep::GetInstance()->requests().contains(true));
        QVERIFY(!Beep::GetInstance()->requests().contains(false));
        QTest::keyClick(&target, Qt::Key_Escape);
        QTest::keyClick(&target, Qt::Key_Backslash);
        // Neither key may reach the widget. The letter after them does, which shows that keys are
        // delivered here at all.
        QCOMPARE(target.keys, 0);
        QTest::keyClick(&target, Qt::Key_A);
        QCOMPARE(target.keys, 1);

        SystemConfig::GetInstance()->setSoundOnOff(0);
        // Forgets the clicks made so far, so the list below holds only what the command causes.
        Beep::GetInstance()->clearRequests();
        w->sendCtlCmdSlot(Cmd_keyBeep, true);
        // The command asked for a beep with true, but with sound switched off the request has to
        // arrive as false.
        QCOMPARE(Beep::GetInstance()->requests(), QList<bool>{false});
    }

    // The screenshot goes onto the stick through its checked writer, off the GUI thread. Whatever the stick holds
    // at the second's name other than a regular file (a link to the live database, a FIFO that nobody reads, a
    // folder, a link that leads nowhere) is left as it was and the shot skipped with a debug line, the live
    // database byte for byte as it was and the GUI thread answering throughout; a regular file is replaced.
    void backslashSavesScreenshotOnStick_data()
    {
        QTest::addColumn<bool>("stick");
        QTest::addColumn<bool>("mounted");
        QTest::addColumn<QString>("atName"); // what the stick holds at the name beforehand
        QTest::addColumn<bool>("saved");
        QTest::newRow("stick mounted") << true << true << "" << true;
        QTest::newRow("stick not mounted") << true << false << "" << false;
        QTest::newRow("no stick") << false << true << "" << false;
        QTest::newRow("older shot of the same second") << true << true << "file" << true;
        QTest::newRow("link to the live database") << true << true << "database link" << false;
        QTest::newRow("link to nowhere") << true << true << "dangling link" << false;
        QTest::newRow("FIFO") << true << true << "fifo" << false;
        QTest::newRow("folder") << true << true << "folder" << false;
        QTest::newRow("stick folder is a link") << true << true << "mount link" << false;
    }
    void backslashSavesScreenshotOnStick()
    {
        QFETCH(bool, stick);
        QFETCH(bool, mounted);
        QFETCH(QString, atName);
        QFETCH(bool, saved);
        EveryDebugLine lines; // the shot is written on the stick's own thread
        // Created before the window starts, which then finds the stick without waiting for a
        // notification.
        if (stick)
            MainWindowFixture::touch(Paths::sys(QStringLiteral("/dev/udisk11110")));
        const QString mount = Paths::sys(QStringLiteral("/run/media/udisk11110"));
        // The file is named after the time of day: the clock set below to 09:08:07 gives 090807.
        // Knowing the name beforehand lets the test put something in its place.
        const QString shot = mount + QStringLiteral("/090807_Debug.jpg");
        const QString elsewhere = fx->env->app(QStringLiteral("elsewhere"));
        if (atName == QLatin1String("mount link")) {
            QVERIFY(QDir().mkpath(elsewhere));
            // Only the parent folder is made, because the link itself has to stand at the mount
            // point.
            QVERIFY(QDir().mkpath(QFileInfo(mount).path()));
            QVERIFY(QFile::link(elsewhere, mount));
        } else if (mounted) {
            QVERIFY(QDir().mkpath(mount));
        }
        MainWindow *w = fx->makeAndRun();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Set before the key press, as the name of the shot comes from this time.
        fx->env->clock().setNow(QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7)));
        const QString database = fx->env->app(QStringLiteral("AppDatabase.db"));
        const QByteArray databaseBefore = TestEnv::readFile(database);
        // An empty array would also come from a file that cannot be read, and the comparison at
        // the end would then say nothing.
        QVERIFY(!databaseBefore.isEmpty());
        if (atName == QLatin1String("file")) {
            QFile older(shot);
            QVERIFY(older.open(QIODevice::WriteOnly));
            older.write("older");
        } else if (atName == QLatin1String("database link")) {
            QVERIFY(QFile::link(database, shot));
        } else if (atName == QLatin1String("dangling link")) {
            // The target is never created, so if it exists afterwards, the shot was written
            // through the link.
            QVERIFY(QFile::link(fx->env->app(QStringLiteral("made-by-the-stick")), shot));
        } else if (atName == QLatin1String("fifo")) {
            // Opening a FIFO for writing blocks until someone reads it, so a writer that simply
            // opened the name would hang.
            QCOMPARE(::mkfifo(QFile::encodeName(shot).constData(), 0644), 0);
        } else if (atName == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(shot));
        }

        // Started just before the key press, so that the time measured covers taking and saving
        // the shot and not the start of the window.
        GuiStallProbe probe;
        QTest::keyClick(w, Qt::Key_Backslash);
        if (saved) {
            // Waits until the file can be decoded as a picture. The text "older" cannot, so in
            // that row success means the file was really replaced.
            QTRY_VERIFY(!QImage(shot).isNull());
        } else if (stick) {
            // A refused shot is known by its debug line, which comes from another thread and so
            // has to be awaited. Without a stick there is no such line to wait for.
            QTRY_VERIFY(!EveryDebugLine::all().filter(QStringLiteral("debug screenshot not saved")).isEmpty());
        }
        QVERIFY2(probe.worstMs() <= GuiStallProbe::BoundMs, qPrintable(QString::number(probe.worstMs())));
        QCOMPARE(TestEnv::readFile(database), databaseBefore);
        QVERIFY(!QFileInfo::exists(fx->env->app(QStringLiteral("made-by-the-stick"))));
        // Nothing may have been written through the linked folder into the place it points to.
        if (atName == QLatin1String("mount link"))
            QVERIFY(QDir(elsewhere).isEmpty());
        else if (mounted) {
            // The shot or what stood at its name, and no temporary file left beside it.
            const int entries = atName == QLatin1String("folder") ? 0 : (saved || !atName.isEmpty()) ? 1 : 0;
            // System makes the listing include FIFOs and links that lead nowhere, and Hidden shows
            // leftover temporary files. Folders are not listed, so the "folder" row expects 0
            // entries, a saved shot or any other object at the name 1, and an empty stick 0.
            QCOMPARE(QDir(mount).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), entries);
        }
        if (atName == QLatin1String("fifo")) {
            struct stat st;
            // lstat() looks at the entry itself without opening it, so this check cannot block on
            // the FIFO.
            QCOMPARE(::lstat(QFile::encodeName(shot).constData(), &st), 0);
            QVERIFY(S_ISFIFO(st.st_mode));
        }
        // The link has to be there still and not be replaced by a regular file. "mount link" ends
        // in the same word but places nothing at the shot's name, so it is left out.
        if (atName.endsWith(QLatin1String("link")) && atName != QLatin1String("mount link"))
            QVERIFY(QFileInfo(shot).isSymLink());
    }

    void languageChangeSetsFontPanelAndStyle_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("inputType");
        // Both Chinese settings share a font but not an input method, zhuyin for 0 and chinese for
        // 3. The other languages take Segoe UI and the english panel.
        QTest::newRow("traditional chinese") << 0 << "Microsoft YaHei" << "zhuyin";
        QTest::newRow("english") << 1 << "Segoe UI" << "english";
        QTest::newRow("spanish") << 2 << "Segoe UI" << "english";
        QTest::newRow("simplified chinese") << 3 << "Microsoft YaHei" << "chinese";
        QTest::newRow("portuguese") << 4 << "Segoe UI" << "english";
        QTest::newRow("japanese") << 5 << "Segoe UI" << "english";
    }
    void languageChangeSetsFontPanelAndStyle()
    {
        QFETCH(int, language);
        QFETCH(QString, family);
        QFETCH(QString, inputType);
        MainWindow *w = fx->make();
        // Start from the other family, so that each row shows the change.
        QFont start = QApplication::font();
        start.setFamily(family == QLatin1String("Segoe UI") ? QStringLiteral("Microsoft YaHei")
                                                            : QStringLiteral("Segoe UI"));
        QApplication::setFont(start);
        // Emptied so that the logo rule found at the end can only have been put back by the
        // language change.
        qApp->setStyleSheet(QString());

        // Texts the panel's retranslation puts back, changed beforehand.
        frmInput2019 *panel = frmInput2019::Instance();
        QPushButton *letter = panel->findChild<QPushButton *>(QStringLiteral("btnq"));
        QPushButton *symbols = panel->findChild<QPushButton *>(QStringLiteral("btnChar2"));
        // Upper case and the changed page text are both traces that a retranslated panel has to
        // remove: the key must read "q" again and the page key "1 / 3".
        panel->setUpper(true);
        symbols->setText(QStringLiteral("2 / 3"));

        // Stored before the event is sent, because the event itself does not say which language
        // was chosen.
        SystemConfig::GetInstance()->setSystemLanguage(language);
        QEvent change(QEvent::LanguageChange);
        // sendEvent() returns after the window has handled the event, so the results can be
        // checked at once.
        QCoreApplication::sendEvent(w, &change);

        QCOMPARE(QApplication::font().family(), family);
        QCOMPARE(panel->getInputType(), inputType);
        QCOMPARE(letter->text(), QStringLiteral("q"));
        QCOMPARE(symbols->text(), QStringLiteral("1 / 3"));
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("QToolButton#btnUishow")));
    }

    void ownCommands_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("enabled");

        // The same command gives different results: on measurement, screen 1, the back button
        // stays hidden even when asked for, on screen 2 it appears.
        QTest::newRow("28 true on measurement") << 1 << 28 << QVariant(true) << "backBtn" << false << true;
        QTest::newRow("28 true elsewhere") << 2 << 28 << QVariant(true) << "backBtn" << true << true;
        QTest::newRow("28 false") << 2 << 28 << QVariant(false) << "backBtn" << false << true;
        QTest::newRow("29 false") << 1 << 29 << QVariant(false) << "homeBtn" << false << false;
        // Command 34 works the other way round from 28: true hides the shutdown button and false
        // shows it.
        QTest::newRow("34 true") << 1 << 34 << QVariant(true) << "btnShutdown" << false << true;
        QTest::newRow("34 false") << 2 << 34 << QVariant(false) << "btnShutdown" << true << true;
        // The logo button is only disabled by this command and stays visible.
        QTest::newRow("59 false") << 1 << 59 << QVariant(false) << "btnUishow" << true << false;
        QTest::newRow("59 true") << 1 << 59 << QVariant(true) << "btnUishow" << true << true;
    }
    void ownCommands()
    {
        QFETCH(int, screen);
        QFETCH(int, cmd);
        QFETCH(QVariant, value);
        QFETCH(QString, button);
        QFETCH(bool, visible);
        QFETCH(bool, enabled);
        MainWindow *w = fx->makeAndRun();
        // makeAndRun() already shows measurement, so only the rows for another screen have to
        // switch.
        if (screen != w->currentFunWidgetId())
            fx->request(screen);
        // Disabled first, as the button could be enabled from the start and the row would then
        // pass without the command doing anything.
        if (cmd == Cmd_setLogoBtnEnabled && value.toBool())
            w->sendCtlCmdSlot(cmd, false);

        // Sent by the screen on its command bus, as screens do.
        emit w->currentFunWidget()->sendCmd(cmd, value);
        QToolButton *b = fx->button(qPrintable(button));
        // isVisible() is true only if the window itself is shown as well, which is why this test
        // runs the window and does not just make it.
        QCOMPARE(b->isVisible(), visible);
        QCOMPARE(b->isEnabled(), enabled);
    }

    void goBackCommand()
    {
        MainWindow *w = fx->makeAndRun();
        // Command 31 is the back button: from measurement with an empty stack only the screen refreshes.
        ProbeScreen *measure = ProbeScreen::of(IFunWidget::WGT_MEASURE);
        w->sendCtlCmdSlot(Cmd_goBack, QVariant());
        QCOMPARE(w->currentFunWidget(), measure);
        // Exactly one update, carrying an empty string, and no change of screen.
        QCOMPARE(measure->updates, QVariantList{QString()});
    }

    // A box darkens the window behind it: grabbed with the box open, the window shows each of its own pixels at half
    // the brightness, neither black nor untouched.
    void boxDarkensTheWindow()
    {
        MainWindow *w = fx->makeAndRun();
        // The window has to be on screen before the first grab, so that both pictures show it
        // fully laid out.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QImage before = w->grab().toImage();
        QImage during;
        // Installed before the click, since the picture has to be taken while the box is open and
        // not after it was answered.
        ModalAnswerer::install([&](QDialog *) { during = w->grab().toImage(); });
        QTest::mouseClick(fx->button("btnShutdown"), Qt::LeftButton);
        // If no box had opened, the picture would still be null with a size of 0 x 0, and the test
        // stops here before reading pixels from it.
        QCOMPARE(during.size(), before.size());

        int lit = 0;
        // Samples a grid in steps of 40 pixels: on a 1024 x 600 window that is 26 columns by 15
        // rows, 390 points, enough to cover it without comparing every pixel.
        for (int y = 5; y < before.height(); y += 40) {
            for (int x = 5; x < before.width(); x += 40) {
                const QColor was = before.pixelColor(x, y);
                const QColor is = during.pixelColor(x, y);
                // Half brightness as a black layer of alpha 128 leaves it: a channel of 240
                // becomes 240 * 127 / 255 = 119. The tolerance of 2 below allows for rounding when
                // the layer is blended.
                const QColor half(was.red() * 127 / 255, was.green() * 127 / 255, was.blue() * 127 / 255);
                QVERIFY2(qAbs(is.red() - half.red()) <= 2 && qAbs(is.green() - half.green()) <= 2
                             && qAbs(is.blue() - half.blue()) <= 2,
                         qPrintable(QStringLiteral("(%1,%2): %3 over %4").arg(x).arg(y).arg(is.name(), was.name())));
                // Counts the points that were clearly bright before. On a black window half of
                // nothing would match everywhere and the comparison would prove nothing.
                lit += was.value() > 64;
            }
        }
        QVERIFY(lit > 0);   // the window behind is not dark itself
    }
};

VETPCR_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
