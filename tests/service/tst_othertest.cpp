/*
 * Drives the factory test menu through the real main window with simulated presses: it compares
 * the layout, follows each tile into its test and back, and presses the places that hold no tile.
 * The window swaps screens itself, so the tests read the current screen and the back stack from it
 * after each step. A stack that matches shows that a route was undone, and not merely that the
 * right screen came up again.
 */
#include "TestEnv.h"

#include "OtherTestFixture.h"

#include <QFrame>

// The factory test menu in the real main window.
class TestOtherTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<OtherTestFixture> fx;

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so no row inherits the
    // screen or back stack that the previous one ended with.
    void init() { fx = std::make_unique<OtherTestFixture>(); }
    void cleanup()
    {
        fx.reset();
    }

    void menuLayout()
    {
        fx->openOtherTests();
        IFunWidget *menu = fx->window->currentFunWidget();
        QVERIFY(qobject_cast<OtherTest *>(menu));
        QCOMPARE(fx->fx.label("nameLabel_1")->text(), QStringLiteral("其它测试"));
        QCOMPARE(menu->pos(), QPoint(0, fx->fx.child("bootWidget")->height()));
        QCOMPARE(menu->size(), QSize(1024, 480));
        // The search is recursive, so an extra tool button nested anywhere in the menu also fails
        // the count.
        QCOMPARE(menu->findChildren<QToolButton *>().size(), 2);
        QCOMPARE(fx->screenButton("rgbBtn")->geometry(), QRect(40, 10, 315, 151));
        QCOMPARE(fx->screenButton("rgbBtn")->text(), QStringLiteral("屏幕三色测试"));
        QCOMPARE(fx->screenButton("btnpressBtn")->geometry(), QRect(360, 10, 315, 151));
        QCOMPARE(fx->screenButton("btnpressBtn")->text(), QStringLiteral("屏幕按键测试"));
        // The lines run in the gaps between cells: the first tile covers x 40 to 354 and the
        // second starts at 360, so line_6 at 357 and 358 touches neither.
        const QList<QPair<const char *, QRect>> lines = {{"line_5", QRect(39, 164, 956, 2)},
                                                         {"line_6", QRect(357, 10, 2, 464)},
                                                         {"line_7", QRect(39, 318, 956, 2)},
                                                         {"line_8", QRect(680, 10, 2, 464)}};
        for (const auto &line : lines)
            QCOMPARE(menu->findChild<QFrame *>(QLatin1String(line.first))->geometry(), line.second);
    }

    // Each tile opens its test; the test's way out comes back here and the back button then leads to the
    // maintenance menu, as if the test had never been visited.
    void tilesOpenTheTests_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<int>("screen");
        QTest::newRow("colours") << "rgbBtn" << int(IFunWidget::WGT_SCREEN_TEST_SET);
        QTest::newRow("touch grid") << "btnpressBtn" << int(IFunWidget::WGT_BUTUN_TEST_SET);
    }
    void tilesOpenTheTests()
    {
        QFETCH(QString, tile);
        QFETCH(int, screen);
        fx->openOtherTests();
        // A QPointer turns null when its object is destroyed, which a plain pointer could not show
        // below.
        QPointer<IFunWidget> menu = fx->window->currentFunWidget();
        QTest::mouseClick(fx->screenButton(tile.toLatin1().constData()), Qt::LeftButton);
        QCOMPARE(fx->window->currentFunWidgetId(), screen);
        QCOMPARE(fx->window->backStack(), (QList<int>{0, 3, 16, 26}));
        fx->fx.flushDeletes();
        QVERIFY(!menu);   // left means destroyed: the next visit builds the menu anew

        // The colour test returns at its third press, wherever it lands; the other test is left by
        // a single press near the bottom right corner.
        if (screen == IFunWidget::WGT_SCREEN_TEST_SET) {
            for (int press = 0; press < 3; ++press)
                fx->tap(QPoint(512, 300));
        } else {
            fx->tap(QPoint(990, 580));
        }
        QCOMPARE(fx->window->currentFunWidgetId(), int(IFunWidget::WGT_OTHER_TEST_SET));
        QCOMPARE(fx->fx.label("nameLabel_1")->text(), QStringLiteral("其它测试"));
        QCOMPARE(fx->window->backStack(), (QList<int>{0, 3, 16}));

        // If the return had pushed the menu again instead of dropping the test's entry, this step
        // would lead back into the test.
        fx->fx.goBack();
        QCOMPARE(fx->window->currentFunWidgetId(), int(IFunWidget::WGT_MAINTENANCE));
        QCOMPARE(fx->window->backStack(), (QList<int>{0, 3}));
    }

    // The seven cells of the menu's grid without a tile, and the lines between them, open nothing.
    void emptyCellsDoNothing()
    {
        fx->openOtherTests();
        IFunWidget *menu = fx->window->currentFunWidget();
        // Watching the menu's own signal catches a press that asks for a switch even if the window
        // then stays where it is.
        QSignalSpy requests(menu, &IFunWidget::switchFunctionWidget);
        // Seven points lie inside empty cells; the last two hit line_6 and line_5.
        const QList<QPoint> points = {{840, 85}, {200, 240}, {520, 240}, {840, 240},  {200, 400},
                                      {520, 400}, {840, 400}, {357, 80},  {200, 165}};
        // The points are in menu coordinates, but taps go to the window, and the menu starts below
        // bootWidget.
        for (const QPoint &p : points)
            fx->tap(menu->mapTo(fx->window, p));
        QCOMPARE(requests.size(), 0);
        QCOMPARE(fx->window->currentFunWidget(), menu);
    }
};

VETPCR_TEST_MAIN(TestOtherTest)
#include "tst_othertest.moc"
