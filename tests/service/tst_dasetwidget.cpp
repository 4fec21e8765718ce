// The photodiode ADC test inside the real main window, its commands going through the controller link to the
// simulated second controller, on the manual clock.
#include "ControllerBench.h"
#include "tests/shell/MainWindowFixture.h"

#include "service/DaSetWidget.h"
#include "ui/CommandEventTypes.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QSpinBox>

namespace {
using Commands = QList<QVariantList>;

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The navigation commands of a status change, free or busy.
Commands lockCommands(bool free)
{
    return {{int(Cmd_setBackBtnVisible), free}, {int(Cmd_setHomeBtnEnabled), free}};
}
} // namespace

class TestDaSetWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> fx;
    std::unique_ptr<ControllerBench> controller;
    std::unique_ptr<QSignalSpy> commands;
    MainWindow *w = nullptr;
    QStringList notices;

    ManualClock &clock() { return fx->env->clock(); }
    void advance(qint64 ms) { clock().advance(ms); }

    // Nothing in the program leads to the screen: the test asks the window for it by number, as a screen would.
    DaSetWidget *open()
    {
        if (!w) {
            w = fx->makeAndRun();
            controller->watchEvents();
            commands = std::make_unique<QSignalSpy>(DaSetWidget::GetInstance(), &IFunWidget::sendCmd);
        }
        fx->request(IFunWidget::WGT_DA_SET);
        return qobject_cast<DaSetWidget *>(w->currentFunWidget());
    }
    DaSetWidget *screen() const { return DaSetWidget::GetInstance(); }

    template <class W = QWidget>
    W *item(const char *name) const
    {
        return screen()->findChild<W *>(QLatin1String(name));
    }
    QString info() const { return item<QLabel>("infoLabel")->text(); }
    QString shownValue() const { return item<QLineEdit>("pdLineEdit")->text(); }
    int gain() const { return item<QSpinBox>("nu_pdSpinBox")->value(); }
    void test() { QTest::mouseClick(item<QToolButton>("btnTestPd"), Qt::LeftButton); }

    // Picks a channel from the combo's open list, as a finger does; picking the current one activates it again.
    void choose(int index)
    {
        auto *combo = item<QComboBox>("pdComboBox");
        combo->showPopup();
        QAbstractItemView *list = combo->view();
        QTRY_VERIFY(list->isVisible());
        const QRect row = list->visualRect(list->model()->index(index, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QTRY_VERIFY(!list->isVisible());
    }

    QList<bool> controlsEnabled() const
    {
        QList<bool> out;
        for (const char *name : {"pdComboBox", "nu_pdSpinBox", "btnTestPd"})
            out << item(name)->isEnabled();
        return out;
    }
    void checkFree(bool free)
    {
        QCOMPARE(controlsEnabled(), QList<bool>(3, free));
        QCOMPARE(fx->button("backBtn")->isVisible(), free);
        QCOMPARE(fx->button("homeBtn")->isEnabled(), free);
    }
    Commands sent() const
    {
        Commands out;
        for (const QList<QVariant> &c : std::as_const(*commands))
            out << c;
        return out;
    }

private Q_SLOTS:
    void init()
    {
        controller = std::make_unique<ControllerBench>();
        fx = std::make_unique<MainWindowFixture>();
        notices.clear();
        ModalAnswerer::install([this](QDialog *box) {
            notices << box->findChild<QLabel *>(QStringLiteral("msgLabel"))->text();
            box->findChild<QAbstractButton *>(QStringLiteral("yesBtn"))->click();
        });
    }
    void cleanup()
    {
        commands.reset();
        w = nullptr;
        fx.reset();
        SerialPortProc::resetInstanceForTests();
        controller.reset();
    }

    // The gain shown is the stored one held within 2 to 9, and it is what command 12 carries, byte for byte as
    // the controller receives it.
    void gainAndFrame_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("channel 2, gain 5") << 1 << 5 << 5;
        QTest::newRow("stored 0") << 0 << 0 << 2;
        QTest::newRow("stored 1") << 0 << 1 << 2;
        QTest::newRow("stored 12") << 0 << 12 << 9;
        QTest::newRow("channel 3, gain 9") << 2 << 9 << 9;
    }
    void gainAndFrame()
    {
        QFETCH(int, index);
        QFETCH(int, stored);
        QFETCH(int, shown);
        SystemConfig::GetInstance()->setPdGain(quint8(index + 1), quint8(stored));
        DaSetWidget *da = open();
        QVERIFY(da);
        QCOMPARE(fx->label("nameLabel_1")->text(), QStringLiteral("DA设置"));
        auto *combo = item<QComboBox>("pdComboBox");
        QCOMPARE(combo->count(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(combo->itemText(i), QStringLiteral("通道%1").arg(i + 1));
            QCOMPARE(combo->itemData(i, Qt::UserRole), QVariant(i + 1));
        }
        if (index != 0)
            choose(index);
        QCOMPARE(gain(), shown);
        controller->newFrames();
        test();
        const QList<QByteArray> frames = controller->newFrames();
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames[0], commandFrame(quint8(frames[0].at(5)), 0x95, bytes({index + 1, shown})));
        if (index == 1)
            QCOMPARE(frames[0].toHex(' ').left(14), QByteArray("fa 02 00 0b 01"));
    }

    // How the test ends, by what the controller does; the value shown by an earlier test stays unless a new one
    // came, and every ending frees the screen.
    void outcomes_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("windowNotices");
        QTest::newRow("answers 01 2C") << "answer" << "测试成功!" << "300" << 0 << QStringList();
        QTest::newRow("silent") << "silent" << "测试超时!" << "32" << 4 << QStringList();
        QTest::newRow("refuses") << "refuse" << "测试PD失败!" << "32" << 4 << QStringList{"非法命令标识!"};
        QTest::newRow("answers too late") << "late" << "测试超时!" << "32" << 4 << QStringList();
    }
    void outcomes()
    {
        QFETCH(QString, behaviour);
        QFETCH(QString, text);
        QFETCH(QString, value);
        QFETCH(int, status);
        QFETCH(QStringList, windowNotices);
        DaSetWidget *da = open();
        // An earlier test leaves a value on show: the simulated controller reads 16 per unit of gain.
        test();
        controller->exchange(clock());
        QCOMPARE(shownValue(), QStringLiteral("32"));
        QCOMPARE(da->curStatus(), DaSetWidget::TestIdle);
        commands->clear();

        SimController::Faults faults;
        faults.silent = behaviour == QLatin1String("silent") || behaviour == QLatin1String("late");
        faults.ackCode = behaviour == QLatin1String("refuse") ? 3 : -1;
        controller->sim.setFaults(faults);
        controller->sim.setAnswer(0x95, bytes({0x01, 0x2C}));
        test();
        QCOMPARE(info(), QStringLiteral("测试中..."));
        QCOMPARE(da->curStatus(), DaSetWidget::AdcResultAwaited);
        checkFree(false);
        const QByteArray sentFrame = controller->newFrames().value(0);
        controller->sim.receive(sentFrame);
        controller->poll(clock());

        if (faults.silent) {
            advance(10000 - 100);
            QCOMPARE(info(), QStringLiteral("测试中..."));   // ten ticks pass quietly
            QCOMPARE(da->curStatus(), DaSetWidget::AdcResultAwaited);
            advance(1000);
        }
        if (behaviour == QLatin1String("late")) {
            capturedDebug().clear();
            const int before = int(controller->events.size());
            controller->send(3, quint8(sentFrame.at(5)), 0x95, bytes({0x01, 0x2C}), clock());
            QCOMPARE(controller->events.mid(before), QList<int>{WS_ADC_TEST_DATA});
            QVERIFY(capturedDebug().filter(QStringLiteral("data: ")).isEmpty());
        }
        QCOMPARE(info(), text);
        QCOMPARE(shownValue(), value);
        QCOMPARE(int(da->curStatus()), status);
        QCOMPARE(notices, windowNotices);
        checkFree(true);
        const Commands test{{int(Cmd_testAdc), bytes({1, 2})}};
        const Commands expected = lockCommands(false) + test + lockCommands(true);
        QCOMPARE(sent(), expected);

        // Leaving and coming back keeps the value and the status; the result line starts empty.
        fx->goBack();
        QVERIFY(!da->isVisible());
        QCOMPARE(open(), da);
        QCOMPARE(shownValue(), value);
        QCOMPARE(int(da->curStatus()), status);
        QVERIFY(info().isEmpty());
        QCOMPARE(da->adcValue(), quint16(0));
        checkFree(true);
    }

    // A refusal that comes while no test runs: the window's notice, then the screen logs that it had nothing to
    // end, takes the value after an error and stays free.
    void refusalWhileIdle()
    {
        DaSetWidget *da = open();
        commands->clear();
        capturedDebug().clear();
        controller->send(2, 7, 0x95, bytes({3}), clock());
        QCOMPARE(notices, QStringList{"非法命令标识!"});
        QVERIFY(capturedDebug().contains(QStringLiteral("void DaSetWidget::errStatusHandle() curStatus err!")));
        QCOMPARE(da->curStatus(), DaSetWidget::TestError);
        QVERIFY(info().isEmpty());
        QCOMPARE(sent(), lockCommands(true));
        checkFree(true);
        // A new test starts from there.
        test();
        controller->exchange(clock());
        QCOMPARE(info(), QStringLiteral("测试成功!"));
        QCOMPARE(da->curStatus(), DaSetWidget::TestIdle);
    }

    // Picking the channel already loaded keeps what the spin box shows; picking another loads its gain, so a
    // change made in the spin box is lost.
    void choosingAChannel()
    {
        SystemConfig::GetInstance()->setPdGain(1, 3);
        SystemConfig::GetInstance()->setPdGain(2, 6);
        open();
        QCOMPARE(gain(), 3);
        item<QSpinBox>("nu_pdSpinBox")->setValue(8);
        choose(0);
        QCOMPARE(gain(), 8);
        choose(1);
        QCOMPARE(gain(), 6);
        choose(0);
        QCOMPARE(gain(), 3);
        QCOMPARE(SystemConfig::GetInstance()->getPdGain(1), quint8(3));
    }
};

VETPCR_TEST_MAIN(TestDaSetWidget)
#include "tst_dasetwidget.moc"
