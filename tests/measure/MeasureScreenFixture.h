#pragma once

// The real main window with the real measurement screen on the simulated instrument and the stepped clock: wells
// are assigned through the sample editor's stand-in as the user does (its payload's record written, then its update
// event), runs are started from btnStart, readings and codes reach the screen's run as the engine's signals do,
// and every box is answered from a script. A run still going on at the end is stopped, and its stop waited for.

#include "../shell/MainWindowFixture.h"
#include "ScriptedAnswers.h"

#include "datastore/DbManage.h"
#include "datastore/SampleInfoAccess.h"
#include "datastore/SampleInfoModel.h"
#include "instrument/Instrument.h"
#include "instrument/MachineControl.h"
#include "measure/MeasureWidget.h"
#include "measure/SampleEditDlg.h"
#include "platform/Sysfs.h"
#include "sim/SimInstrument.h"
#include "core/CommandEventTypes.h"
#include "ui/DialogPayload.h"
#include "ui/PlaceholderScreens.h"
#include "ui/widgets/ProgressWater.h"
#include "ui/widgets/RulerTemp.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>

class MeasureScreenFixture : public MainWindowFixture, public ScriptedAnswers
{
public:
    explicit MeasureScreenFixture(const SimScenario &scenario = quiet(), int runMode = 40)
    {
        clock = &env->steppedClock();
        Sysfs::layBoardTree();
        // The installed instrument has these folders; the engine writes into them, never makes them.
        for (const char *dir : {"Rawdata", "debugLog"})
            QDir().mkpath(env->app(QString::fromLatin1(dir)));
        SystemConfig::GetInstance()->setRunMode(runMode);
        sim = std::make_unique<SimInstrument>(scenario);
        SampleInfoAccess::resetRowCount();
        SampleInfoAccess().createTable();
        // The shell fixture puts a probe on screen 1; these tests want the program's own screen.
        FunWidgetFactory::registerWidget<MeasureWidget>(IFunWidget::WGT_MEASURE, FunWidgetFactory::Lifetime::Hidden);
        makeAndRun();
        // Not opened: the fixture's connection is the one in use; the manager commits nothing and rotates the
        // backups of that file.
        window->setDbManage(&dbManage);
        screen = qobject_cast<MeasureWidget *>(window->currentFunWidget());
        // The runs borrow the instrument's drivers, as the shell hands them over.
        screen->setInstrument(Instrument::instance());
        answer();
    }

    ~MeasureScreenFixture()
    {
        // The engine's threads must have ended before the window takes the screen with it.
        if (screen && screen->machine() && screen->machine()->isRunning()) {
            answer();
            screen->run()->stop();
        }
        finishStop();
        ModalAnswerer::clear();
        // Whatever the engine's threads queued for the screen goes before the screen does.
        QCoreApplication::processEvents();
        sim.reset();
        if (window)
            window->setDbManage(nullptr);
    }

    static SimScenario quiet()
    {
        SimScenario s = SimScenario::builtIn();
        s.noise = false;
        return s;
    }

    template <class W = QWidget>
    W *on(const QString &name) const
    {
        return screen->findChild<W *>(name);
    }
    QToolButton *screenButton(const QString &name) const { return on<QToolButton>(name); }
    QToolButton *wellButton(int well) const { return screenButton(QStringLiteral("SelectChannel%1").arg(well)); }
    QToolButton *toggle(int well) const { return screenButton(QStringLiteral("SelectChannel%1_2").arg(well)); }
    int page() const { return on<QStackedWidget>(QStringLiteral("stackedWidget"))->currentIndex(); }
    ProgressWater *gauge() const { return on<ProgressWater>(QStringLiteral("progressWater")); }
    RulerTemp *ruler() const { return on<RulerTemp>(QStringLiteral("rulerTemp")); }
    QLabel *screenLabel(const QString &name) const { return on<QLabel>(name); }

    // Taps well 1..8 and fills in the sample editor that opens: the id, the panel's button, then "儲存" (confirming
    // the question that a well with a test asks). A panel that only comes as part of a kit has no button: it is
    // written into the well's record as the editor would write it, and the editor reports the change.
    void assign(int well, const QString &sampleId, int panel)
    {
        QTest::mouseClick(wellButton(well), Qt::LeftButton);
        auto *editor = qobject_cast<SampleEditDlg *>(window->currentDialogWidget());
        QVERIFY(editor);
        QAbstractButton *button = editor->findChild<QButtonGroup *>()->button(panel);
        if (!button) {
            screen->record(well - 1)->m_sampleId = sampleId;
            screen->record(well - 1)->m_panelType = panel;
            emit editor->sendEvent(IDialogWidget::DLG_EVENT_UPDATE);
            flushDeletes();
            return;
        }
        auto *id = editor->findChild<QLineEdit *>(QStringLiteral("ch_patientLineEdit"));
        QVERIFY(id);
        id->setText(sampleId);
        button->click();
        if (screen->record(well - 1)->m_panelType != PANEL_NONE)
            answer({QStringLiteral("saveBtn")});
        QTest::mouseClick(editor->findChild<QToolButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
        flushDeletes();
        QVERIFY(!window->currentDialogWidget());
    }

    // Assigns the wells (well number, sample id, panel) and presses btnStart.
    void start(const QList<std::tuple<int, QString, int>> &wells = {{1, QStringLiteral("S"), 1}})
    {
        for (const auto &[well, id, panel] : wells) {
            assign(well, id, panel);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(screenButton(QStringLiteral("btnStart"))->isEnabled());
        QTest::mouseClick(screenButton(QStringLiteral("btnStart")), Qt::LeftButton);
        QCOMPARE(screen->runState(), MeasureWidget::RunState::Running);
    }

    // Presses the run page's stop and confirms the question.
    void stopByUser()
    {
        answer({QStringLiteral("saveBtn")});
        QTest::mouseClick(screenButton(QStringLiteral("btnRunStop")), Qt::LeftButton);
    }

    // Drives the clock until the stop thread of the run has ended (nothing to do when none was started).
    void finishStop()
    {
        MachineStop_HeatThread *t = screen ? screen->stopThread() : nullptr;
        if (!t)
            return;
        QVERIFY(clock->runUntil([t] { return t->isFinished() || !t->isRunning(); }, 120000));
        QVERIFY(clock->join(t, 10000));
    }

    // The outputs every stop leaves: Peltier direction and both heaters off, LEDs dark.
    void checkOutputsOff()
    {
        QCOMPARE(board("/sys/class/gpio/gpio41/value"), QByteArray("0"));
        QCOMPARE(board("/sys/class/gpio/gpio40/value"), QByteArray("0"));
        QCOMPARE(board("/sys/class/pwm/pwmchip5/pwm0/enable"), QByteArray("0"));
        QCOMPARE(board("/sys/class/pwm/pwmchip6/pwm0/enable"), QByteArray("0"));
        QCOMPARE(sim->state().led, -1);
    }
    static QByteArray board(const QString &path) { return TestEnv::readFile(Paths::sys(path)).trimmed(); }

    // The commands a spy on the screen's sendCmd saw, as "number value".
    static QStringList commands(const QSignalSpy &spy)
    {
        QStringList out;
        for (const QList<QVariant> &args : spy) {
            const QVariant v = args.at(1);
            out << QStringLiteral("%1 %2").arg(args.at(0).toInt()).arg(
                v.typeId() == QMetaType::Bool ? QLatin1String(v.toBool() ? "true" : "false") : v.toString());
        }
        return out;
    }

    SteppedClock *clock = nullptr;
    DbManage dbManage;
    std::unique_ptr<SimInstrument> sim;
    QPointer<MeasureWidget> screen;
};
