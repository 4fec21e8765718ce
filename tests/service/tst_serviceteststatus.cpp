// The common status and lock of the service test screens, on a bare screen with two controls.
#include "TestEnv.h"

#include "service/ServiceTestStatus.h"
#include "core/CommandEventTypes.h"
#include "ui/IFunWidget.h"

#include <QPushButton>

namespace {
class BareScreen : public IFunWidget
{
public:
    void initWidget() override {}
    QString getNameStr() override { return QString(); }
};
} // namespace

class TestServiceTestStatus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every change sends both commands with the free flag and sets the controls to it; a free status stops the
    // time-out, whose eleventh tick is the first to end a test.
    void lockAndTimeOut()
    {
        TestEnv env;
        BareScreen screen;
        auto *start = new QPushButton(&screen);
        auto *other = new QPushButton(&screen);
        ServiceTestStatus status(&screen, {0, 4}, {start});
        QSignalSpy commands(&screen, &IFunWidget::sendCmd);
        int ticks = 0;
        int endedAt = 0;
        connect(status.timer(), &ClockTimer::timeout, &screen, [&] {
            ++ticks;
            if (status.tick() && !endedAt) {
                endedAt = ticks;
                status.set(3);
                status.update(4);
            }
        });

        status.startTimed(2);
        QCOMPARE(status.status(), 2);
        QVERIFY(!status.isFree());
        QVERIFY(!start->isEnabled() && other->isEnabled());
        QCOMPARE(commands.size(), 2);
        QCOMPARE(commands.at(0), (QVariantList{int(Cmd_setBackBtnVisible), false}));
        QCOMPARE(commands.at(1), (QVariantList{int(Cmd_setHomeBtnEnabled), false}));

        env.clock().advance(10000);
        QCOMPARE(endedAt, 0);
        env.clock().advance(1000);
        QCOMPARE(endedAt, 11);
        QCOMPARE(status.status(), 4);
        QVERIFY(start->isEnabled());
        QVERIFY(!status.timer()->isActive());
        QCOMPARE(commands.size(), 4);
        QCOMPARE(commands.at(2), (QVariantList{int(Cmd_setBackBtnVisible), true}));
        QCOMPARE(commands.at(3), (QVariantList{int(Cmd_setHomeBtnEnabled), true}));

        // A new test counts from 0 again; an answer in time stops the count.
        status.startTimed(1);
        env.clock().advance(5000);
        status.update(0);
        env.clock().advance(20000);
        QCOMPARE(ticks, 16);
        // The same free status again still sends both commands.
        commands.clear();
        status.update(0);
        QCOMPARE(commands.size(), 2);
    }
};

VETPCR_TEST_MAIN(TestServiceTestStatus)
#include "tst_serviceteststatus.moc"
