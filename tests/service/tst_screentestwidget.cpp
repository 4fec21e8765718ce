#include "TestEnv.h"

#include "OtherTestFixture.h"

#include "service/ScreenTestWidget.h"

namespace {
// Corners and middle of the display: the colour must cover all of it.
const QList<QPoint> Probes = {{0, 0}, {1023, 0}, {0, 599}, {1023, 599}, {512, 300}, {1000, 30}, {512, 590}};
} // namespace

// The screen colour test in the real main window, checked by the pixels the window shows.
class TestScreenTestWidget : public QObject
{
    Q_OBJECT
    std::unique_ptr<OtherTestFixture> fx;

    // The first probe point of the window that does not show the colour, and what it shows; empty when all do.
    QString notShowing(const QColor &colour)
    {
        const QImage image = fx->shot();
        if (image.size() != QSize(1024, 600))
            return QStringLiteral("window of %1 x %2").arg(image.width()).arg(image.height());
        for (const QPoint &p : Probes) {
            if (image.pixelColor(p) != colour)
                return QStringLiteral("%1,%2 shows %3").arg(p.x()).arg(p.y()).arg(image.pixelColor(p).name());
        }
        return QString();
    }

private Q_SLOTS:
    void init() { fx = std::make_unique<OtherTestFixture>(); }
    void cleanup()
    {
        fx.reset();
    }

    // Full screen with no bars; green, red, blue, then back to the menu at the third press.
    void coloursInTurn()
    {
        fx->openTest(IFunWidget::WGT_SCREEN_TEST_SET);
        QPointer<IFunWidget> screen = fx->window->currentFunWidget();
        QVERIFY(qobject_cast<ScreenTestWidget *>(screen));
        QCOMPARE(screen->geometry(), QRect(0, 0, 1024, 600));
        for (const char *bar : {"bootWidget", "infoWidget", "btnShutdown"})
            QVERIFY2(!fx->fx.child(bar)->isVisible(), bar);
        QCOMPARE(notShowing(Qt::green), QString());

        fx->tap(QPoint(100, 100));
        QCOMPARE(notShowing(Qt::red), QString());
        fx->tap(QPoint(1010, 590));
        QCOMPARE(notShowing(Qt::blue), QString());
        QSignalSpy requests(screen.data(), &IFunWidget::switchFunctionWidget);
        fx->tap(QPoint(512, 300));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).at(1), QVariant(-1));
        QCOMPARE(fx->window->currentFunWidgetId(), int(IFunWidget::WGT_OTHER_TEST_SET));
        QCOMPARE(fx->fx.label("nameLabel_1")->text(), QStringLiteral("其它测试"));
        QVERIFY(fx->fx.child("bootWidget")->isVisible());
        fx->fx.flushDeletes();
        QVERIFY(!screen);
    }

    // Only a press of the left button advances the colour: a held finger counts once, and a quick second tap,
    // which the window system reports as a double click, does not count.
    void whatCounts_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("release alone") << "release" << QColor(Qt::green);
        QTest::newRow("move alone") << "move" << QColor(Qt::green);
        QTest::newRow("right button") << "right" << QColor(Qt::green);
        QTest::newRow("held and moved") << "held" << QColor(Qt::red);
        QTest::newRow("two quick taps") << "double" << QColor(Qt::red);
        QTest::newRow("two taps") << "taps" << QColor(Qt::blue);
    }
    void whatCounts()
    {
        QFETCH(QString, input);
        QFETCH(QColor, colour);
        fx->openTest(IFunWidget::WGT_SCREEN_TEST_SET);
        const QPoint at(400, 300);
        if (input == QLatin1String("release")) {
            QTest::mouseRelease(fx->handle(), Qt::LeftButton, {}, at);
        } else if (input == QLatin1String("move")) {
            QTest::mouseMove(fx->handle(), at);
            QTest::mouseMove(fx->handle(), at + QPoint(50, 20));
        } else if (input == QLatin1String("right")) {
            fx->tap(at, Qt::RightButton);
            fx->tap(at, Qt::RightButton);
        } else if (input == QLatin1String("held")) {
            QTest::mousePress(fx->handle(), Qt::LeftButton, {}, at);
            QTest::mouseMove(fx->handle(), at + QPoint(30, 0));
            QTest::mouseMove(fx->handle(), at + QPoint(60, 10));
            QTest::mouseRelease(fx->handle(), Qt::LeftButton, {}, at + QPoint(60, 10));
        } else if (input == QLatin1String("double")) {
            QTest::mouseDClick(fx->handle(), Qt::LeftButton, {}, at);
        } else {
            fx->tap(at);
            fx->tap(at);
        }
        QCOMPARE(fx->window->currentFunWidgetId(), int(IFunWidget::WGT_SCREEN_TEST_SET));
        QCOMPARE(notShowing(colour), QString());
    }

    // A new visit starts at green with no presses counted, whatever the last visit ended with.
    void reentryStartsAtGreen()
    {
        fx->openTest(IFunWidget::WGT_SCREEN_TEST_SET);
        for (int press = 0; press < 3; ++press)
            fx->tap(QPoint(512, 300));
        fx->fx.flushDeletes();
        QTest::mouseClick(fx->screenButton("rgbBtn"), Qt::LeftButton);
        QCOMPARE(fx->window->currentFunWidgetId(), int(IFunWidget::WGT_SCREEN_TEST_SET));
        QCOMPARE(notShowing(Qt::green), QString());
        fx->tap(QPoint(512, 300));
        QCOMPARE(notShowing(Qt::red), QString());
    }
};

VETPCR_TEST_MAIN(TestScreenTestWidget)
#include "tst_screentestwidget.moc"
