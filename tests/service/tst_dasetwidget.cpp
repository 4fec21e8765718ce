// The photodiode ADC test inside the real main window, its commands going through the controller link to the
// simulated second controller, on the manual clock.
#include "ControllerBench.h"

#include "service/DaSetWidget.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSpinBox>

namespace {
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

const QList<const char *> Controls = {"pdComboBox", "nu_pdSpinBox", "btnTestPd"};
} // namespace

class TestDaSetWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<ControllerScreenFixture<DaSetWidget>> f;

    QString shownValue() const { return f->item<QLineEdit>("pdLineEdit")->text(); }
    int gain() const { return f->item<QSpinBox>("nu_pdSpinBox")->value(); }
    void test() { f->press("btnTestPd"); }

    // Picks a channel from the combo's open list, as a finger does; picking the current one activates it again.
    void choose(int index)
    {
        auto *combo = f->item<QComboBox>("pdComboBox");
        combo->showPopup();
        QAbstractItemView *list = combo->view();
        QTRY_VERIFY(list->isVisible());
        const QRect row = list->visualRect(list->model()->index(index, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QTRY_VERIFY(!list->isVisible());
    }

    void checkFree(bool free)
    {
        QCOMPARE(f->enabled(Controls), QList<bool>(3, free));
        QCOMPARE(f->fx->button("backBtn")->isVisible(), free);
        QCOMPARE(f->fx->button("homeBtn")->isEnabled(), free);
    }

private Q_SLOTS:
    void init() { f = std::make_unique<ControllerScreenFixture<DaSetWidget>>(IFunWidget::WGT_DA_SET); }
    void cleanup() { f.reset(); }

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
        DaSetWidget *da = f->open();
        QVERIFY(da);
        QCOMPARE(f->fx->label("nameLabel_1")->text(), QStringLiteral("DA设置"));
        auto *combo = f->item<QComboBox>("pdComboBox");
        QCOMPARE(combo->count(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(combo->itemText(i), QStringLiteral("通道%1").arg(i + 1));
            QCOMPARE(combo->itemData(i, Qt::UserRole), QVariant(i + 1));
        }
        if (index != 0)
            choose(index);
        QCOMPARE(gain(), shown);
        f->controller->newFrames();
        test();
        const QList<QByteArray> frames = f->controller->newFrames();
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
        DaSetWidget *da = f->open();
        // An earlier test leaves a value on show: the simulated controller reads 16 per unit of gain.
        test();
        f->controller->exchange(f->clock());
        QCOMPARE(shownValue(), QStringLiteral("32"));
        QCOMPARE(da->curStatus(), DaSetWidget::TestIdle);
        f->commands->clear();

        SimController::Faults faults;
        faults.silent = behaviour == QLatin1String("silent") || behaviour == QLatin1String("late");
        faults.ackCode = behaviour == QLatin1String("refuse") ? 3 : -1;
        f->controller->sim.setFaults(faults);
        f->controller->sim.setAnswer(0x95, bytes({0x01, 0x2C}));
        test();
        QCOMPARE(f->info(), QStringLiteral("测试中..."));
        QCOMPARE(da->curStatus(), DaSetWidget::AdcResultAwaited);
        checkFree(false);
        const QByteArray sentFrame = f->controller->newFrames().value(0);
        f->controller->sim.receive(sentFrame);
        f->controller->poll(f->clock());

        if (faults.silent) {
            f->advance(10000 - 100);
            QCOMPARE(f->info(), QStringLiteral("测试中..."));   // ten ticks pass quietly
            QCOMPARE(da->curStatus(), DaSetWidget::AdcResultAwaited);
            f->advance(1000);
        }
        if (behaviour == QLatin1String("late")) {
            capturedDebug().clear();
            const int before = int(f->controller->events.size());
            f->controller->send(3, quint8(sentFrame.at(5)), 0x95, bytes({0x01, 0x2C}), f->clock());
            QCOMPARE(f->controller->events.mid(before), QList<int>{WS_ADC_TEST_DATA});
            QVERIFY(capturedDebug().filter(QStringLiteral("data: ")).isEmpty());
        }
        QCOMPARE(f->info(), text);
        QCOMPARE(shownValue(), value);
        QCOMPARE(int(da->curStatus()), status);
        QCOMPARE(f->notices, windowNotices);
        checkFree(true);
        const Commands test{{int(Cmd_testAdc), bytes({1, 2})}};
        const Commands expected = lockCommands(false) + test + lockCommands(true);
        QCOMPARE(f->sent(), expected);

        // Leaving and coming back keeps the value and the status; the result line starts empty.
        f->fx->goBack();
        QVERIFY(!da->isVisible());
        QCOMPARE(f->open(), da);
        QCOMPARE(shownValue(), value);
        QCOMPARE(int(da->curStatus()), status);
        QVERIFY(f->info().isEmpty());
        QCOMPARE(da->adcValue(), quint16(0));
        checkFree(true);
    }

    // A refusal that comes while no test runs: the window's notice, then the screen logs that it had nothing to
    // end, takes the value after an error and stays free.
    void refusalWhileIdle()
    {
        DaSetWidget *da = f->open();
        f->commands->clear();
        capturedDebug().clear();
        f->controller->send(2, 7, 0x95, bytes({3}), f->clock());
        QCOMPARE(f->notices, QStringList{"非法命令标识!"});
        QVERIFY(capturedDebug().contains(QStringLiteral("void DaSetWidget::errStatusHandle() curStatus err!")));
        QCOMPARE(da->curStatus(), DaSetWidget::TestError);
        QVERIFY(f->info().isEmpty());
        QCOMPARE(f->sent(), lockCommands(true));
        checkFree(true);
        // A new test starts from there.
        test();
        f->controller->exchange(f->clock());
        QCOMPARE(f->info(), QStringLiteral("测试成功!"));
        QCOMPARE(da->curStatus(), DaSetWidget::TestIdle);
    }

    // The time-out keeps counting while the window's notice of a refusal waits for its button: when the notice is
    // confirmed after the eleventh tick, the test has timed out already and the refusal finds nothing to end.
    void timeoutWhileTheRefusalIsShown()
    {
        DaSetWidget *da = f->open();
        ModalAnswerer::install([this](QDialog *box) {
            f->notices << box->findChild<QLabel *>(QStringLiteral("msgLabel"))->text();
            f->advance(11000);
            box->findChild<QAbstractButton *>(QStringLiteral("yesBtn"))->click();
        });
        SimController::Faults faults;
        faults.ackCode = 3;
        f->controller->sim.setFaults(faults);
        capturedDebug().clear();
        test();
        f->controller->exchange(f->clock());
        QCOMPARE(f->notices, QStringList{"非法命令标识!"});
        QCOMPARE(f->info(), QStringLiteral("测试超时!"));
        QVERIFY(capturedDebug().contains(QStringLiteral("void DaSetWidget::errStatusHandle() curStatus err!")));
        QCOMPARE(da->curStatus(), DaSetWidget::TestError);
        checkFree(true);
    }

    // Picking the channel already loaded keeps what the spin box shows; picking another loads its gain, so a
    // change made in the spin box is lost.
    void choosingAChannel()
    {
        SystemConfig::GetInstance()->setPdGain(1, 3);
        SystemConfig::GetInstance()->setPdGain(2, 6);
        f->open();
        QCOMPARE(gain(), 3);
        f->item<QSpinBox>("nu_pdSpinBox")->setValue(8);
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
