#pragma once

// The factory test screens inside the real main window, reached as a service engineer reaches them: settings
// menu, access gate with a code the test provisions, maintenance menu, "其它测试".

#include "tests/shell/MainWindowFixture.h"

#include "service/OtherTest.h"
#include "settings/MaintenanceWidget.h"
#include "shell/SettingWidget.h"

#include <QImage>

class OtherTestFixture
{
public:
    OtherTestFixture()
    {
        window = fx.makeAndRun();
        SystemConfig::GetInstance()->setMaintenanceCode(QStringLiteral("Tm7q2Wx"));
    }
    // Settings menu, gate, maintenance menu, then its "其它测试" tile.
    void openOtherTests()
    {
        fx.request(IFunWidget::WGT_MAINMENU);
        fx.request(IFunWidget::WGT_SETTING);
        QTest::mouseClick(window->currentFunWidget()->findChild<QToolButton *>(QStringLiteral("btnMaintenance")),
                          Qt::LeftButton);
        fx.enterCode(QStringLiteral("Tm7q2Wx"));
        QCOMPARE(window->currentFunWidgetId(), int(IFunWidget::WGT_MAINTENANCE));
        QTest::mouseClick(screenButton("screentestBtn"), Qt::LeftButton);
        QCOMPARE(window->currentFunWidgetId(), int(IFunWidget::WGT_OTHER_TEST_SET));
        QCOMPARE(window->backStack(), (QList<int>{0, 3, 16}));
    }
    // From the maintenance menu into screen 27 or 28 by the menu's own tile.
    void openTest(int screen)
    {
        openOtherTests();
        QTest::mouseClick(screenButton(screen == IFunWidget::WGT_SCREEN_TEST_SET ? "rgbBtn" : "btnpressBtn"),
                          Qt::LeftButton);
        QCOMPARE(window->currentFunWidgetId(), screen);
    }

    QToolButton *screenButton(const char *name) const
    {
        return window->currentFunWidget()->findChild<QToolButton *>(QLatin1String(name));
    }

    // Input as the touch panel delivers it: through the window system, so the widget under the point takes it,
    // double clicks are recognised and the window's filter sees everything first.
    QWindow *handle() const { return window->windowHandle(); }
    void tap(const QPoint &at, Qt::MouseButton button = Qt::LeftButton) { QTest::mouseClick(handle(), button, {}, at); }

    QImage shot() const { return window->grab().toImage(); }

    MainWindowFixture fx;
    MainWindow *window = nullptr;
};
