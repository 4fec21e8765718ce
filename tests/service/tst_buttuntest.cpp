#include "TestEnv.h"

#include "OtherTestFixture.h"

#include "service/ButtunTest.h"

#include <QRegularExpression>
#include <QSet>

// The touch grid test in the real main window, tapped through the window system as the touch panel does.
class TestButtunTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<OtherTestFixture> fx;

    QList<QToolButton *> cells() const { return fx->window->currentFunWidget()->findChildren<QToolButton *>(); }
    QList<QToolButton *> checkedCells() const
    {
        QList<QToolButton *> checked;
        for (QToolButton *cell : cells())
            if (cell->isChecked())
                checked << cell;
        return checked;
    }
    QToolButton *cellAt(const QPoint &p) const
    {
        return qobject_cast<QToolButton *>(fx->window->currentFunWidget()->childAt(p));
    }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<OtherTestFixture>();
        fx->openTest(IFunWidget::WGT_BUTUN_TEST_SET);
    }
    void cleanup()
    {
        fx.reset();
    }

    void fullScreen()
    {
        IFunWidget *screen = fx->window->currentFunWidget();
        QVERIFY(qobject_cast<ButtunTest *>(screen));
        QCOMPARE(screen->geometry(), QRect(0, 0, 1024, 600));
        for (const char *bar : {"bootWidget", "infoWidget", "btnShutdown"})
            QVERIFY2(!fx->fx.child(bar)->isVisible(), bar);
    }

    // The cell at the middle of each place, and its rectangle.
    void geometry_data()
    {
        QTest::addColumn<QPoint>("middle");
        QTest::addColumn<QRect>("cell");
        QTest::newRow("0,0") << QPoint(20, 20) << QRect(0, 0, 40, 40);
        QTest::newRow("0,23") << QPoint(940, 20) << QRect(920, 0, 40, 40);
        QTest::newRow("0,24") << QPoint(990, 20) << QRect(960, 0, 61, 41);
        QTest::newRow("13,24") << QPoint(990, 540) << QRect(960, 520, 61, 41);
        QTest::newRow("14,24") << QPoint(990, 580) << QRect(960, 560, 61, 40);
    }
    void geometry()
    {
        QFETCH(QPoint, middle);
        QFETCH(QRect, cell);
        QToolButton *button = cellAt(middle);
        QVERIFY(button);
        QCOMPARE(button->geometry(), cell);
    }

    // 375 cells, all but "返回" checkable, none checked; the names a later reader may rely on.
    void cellsAndNames()
    {
        const QList<QToolButton *> all = cells();
        QCOMPARE(all.size(), 375);
        QSet<QString> names;
        int checkable = 0;
        const QRegularExpression form(QStringLiteral("^btntest(_([2-9]|[1-9][0-9]|[1-2][0-9][0-9]|3[0-6][0-9]|37[0-6]))?$"));
        for (QToolButton *cell : all) {
            QVERIFY2(form.match(cell->objectName()).hasMatch(), qPrintable(cell->objectName()));
            names << cell->objectName();
            checkable += cell->isCheckable();
            QVERIFY(!cell->isChecked());
            QCOMPARE(cell->text(), cell->objectName() == QLatin1String("btntest_176") ? QStringLiteral("返回") : QString());
        }
        QCOMPARE(names.size(), 375);
        QCOMPARE(checkable, 374);
        QVERIFY(!names.contains(QStringLiteral("btntest_362")));

        QCOMPARE(cellAt(QPoint(20, 20))->objectName(), QStringLiteral("btntest"));
        for (int column = 1; column < 10; ++column)
            QCOMPARE(cellAt(QPoint(40 * column + 20, 20))->objectName(), QStringLiteral("btntest_%1").arg(column + 1));
        QToolButton *back = cellAt(QPoint(990, 580));
        QCOMPARE(back->objectName(), QStringLiteral("btntest_176"));
        QVERIFY(!back->isCheckable());
    }

    // A tap toggles the cell under the finger and nothing else; a second tap clears it.
    void tapTogglesOneCell_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::newRow("top left") << QPoint(1, 1);
        QTest::newRow("middle") << QPoint(515, 305);
        QTest::newRow("bottom row") << QPoint(939, 599);
        QTest::newRow("right column") << QPoint(1020, 300);
    }
    void tapTogglesOneCell()
    {
        QFETCH(QPoint, at);
        QToolButton *cell = cellAt(at);
        QVERIFY(cell && cell->isCheckable());
        fx->tap(at);
        QCOMPARE(checkedCells(), QList<QToolButton *>{cell});
        fx->tap(at);
        QVERIFY(checkedCells().isEmpty());
    }

    // Past the right column (x 1021 to 1023) no cell answers.
    void rightEdgeTogglesNothing()
    {
        for (int y : {0, 20, 160, 300, 580, 599})
            fx->tap(QPoint(1022, y));
        QVERIFY(checkedCells().isEmpty());
        QCOMPARE(fx->window->currentFunWidgetId(), int(IFunWidget::WGT_BUTUN_TEST_SET));
    }

    // The pixel row shared by two cells of the right column belongs to the lower one.
    void sharedRowTogglesOne()
    {
        fx->tap(QPoint(990, 160));
        const QList<QToolButton *> checked = checkedCells();
        QCOMPARE(checked.size(), 1);
        QCOMPARE(checked.first()->geometry(), QRect(960, 160, 61, 41));
    }

    // "返回" leaves for the menu without ever being checked; the next visit starts with a clear grid.
    void returnAndComeBack()
    {
        fx->tap(QPoint(20, 20));
        fx->tap(QPoint(990, 100));
        QCOMPARE(checkedCells().size(), 2);
        QPointer<QToolButton> back = cellAt(QPoint(990, 580));
        QSignalSpy toggles(back.data(), &QToolButton::toggled);
        fx->tap(QPoint(990, 580));
        QCOMPARE(toggles.size(), 0);
        QCOMPARE(fx->window->currentFunWidgetId(), int(IFunWidget::WGT_OTHER_TEST_SET));
        QCOMPARE(fx->window->backStack(), (QList<int>{0, 3, 16}));
        fx->fx.flushDeletes();
        QVERIFY(!back);

        QTest::mouseClick(fx->screenButton("btnpressBtn"), Qt::LeftButton);
        QCOMPARE(fx->window->currentFunWidgetId(), int(IFunWidget::WGT_BUTUN_TEST_SET));
        QCOMPARE(cells().size(), 375);
        QVERIFY(checkedCells().isEmpty());
    }
};

VETPCR_TEST_MAIN(TestButtunTest)
#include "tst_buttuntest.moc"
