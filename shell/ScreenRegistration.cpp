/*
 * Binds screen and dialog numbers to the code that makes each one, so that the factories can turn
 * a number into a widget later. It works in two passes: explicit entries name a class for its
 * number, then two loops walk the enums and give a placeholder to each number still free. That
 * order matters, because the loops decide by what is registered at that moment.
 * Startup::showMainWindow() runs this ahead of building the window, whose run() brings up the
 * first screen.
 */
#include "ScreenRegistration.h"

#include "MainMenuWidget.h"
#include "SettingWidget.h"
#include "ShutdownWidget.h"
#include "Startup.h"
#include "SystemInitWidget.h"

#include "instrument/Instrument.h"
#include "measure/MeasureWidget.h"
#include "measure/SampleEditDlg.h"

#include "network/CommunicationSetWidget.h"
#include "network/NetAddrEditDlg.h"
#include "results/PrintSettingWidget.h"
#include "results/ReviewWidget.h"
#include "results/SampleExportDlg.h"
#include "results/SampleQcqaQueryDlg.h"
#include "results/SampleQueryDlg.h"
#include "results/SampleReportDlg.h"
#include "results/SampleSplineDlg.h"

#include "service/ButtunTest.h"
#include "service/CoolingTempCheck.h"
#include "service/DaSetWidget.h"
#include "service/FamHexCrossSet.h"
#include "service/LedSetWidget.h"
#include "service/LocalSetWidget.h"
#include "service/OtherTest.h"
#include "service/ScreenTestWidget.h"
#include "service/TempArgSetWidget.h"
#include "service/WindTestWidget.h"

#include "settings/AgentManageWidget.h"
#include "settings/DataManageWidget.h"
#include "settings/DateSetWidget.h"
#include "settings/HelpAndFAQ.h"
#include "settings/ISNSetWidget.h"
#include "settings/MaintenanceWidget.h"
#include "settings/PasswordWidget.h"
#include "settings/ReportSetWidget.h"
#include "settings/SystemSetWidget.h"
#include "settings/TouchCalibrationWidget.h"

#include "upgrade/DeviceInfoWidget.h"

#include "ui/DateTimeCommon.h"
#include "ui/DialogWidgetFactory.h"
#include "ui/FunWidgetFactory.h"
#include "ui/PlaceholderScreens.h"

#include <QMetaEnum>

void registerScreensAndDialogs()
{
    // The shell's own screens and dialogs are entered here as they arrive; entries made here replace stand-ins.
    using Lifetime = FunWidgetFactory::Lifetime;
    FunWidgetFactory::registerWidget<MainManu>(IFunWidget::WGT_MAINMENU, Lifetime::Hidden);
    // The measurement screen's runs borrow the drivers of the instrument that start-up made.
    FunWidgetFactory::registerWidget(
        IFunWidget::WGT_MEASURE,
        [] {
            // Runs when the factory calls this maker, not during registration, so the instrument
            // is looked up at that time and set before the screen is handed out.
            MeasureWidget *screen = MeasureWidget::GetInstance();
            screen->setInstrument(Instrument::instance());
            return static_cast<IFunWidget *>(screen);
        },
        Lifetime::Hidden);
    // The constructor of SettingWidget is private, so the template form can reach it only through
    // the static GetInstance(), which makes a new menu if the earlier one was deleted.
    FunWidgetFactory::registerWidget<SettingWidget>(IFunWidget::WGT_SETTING, Lifetime::Hidden);
    FunWidgetFactory::registerWidget<SystemInitWidget>(IFunWidget::WGT_SYS_INIT, Lifetime::Hidden);
    FunWidgetFactory::registerWidget<ShutdownWidget>(IFunWidget::WGT_SHUTDOWN, Lifetime::Hidden);
    // One entry serves both protected tiles of the settings menu: the payload of the switch,
    // WGT_MAINTENANCE or WGT_AGENTMANAGE, tells the gate which screen comes next.
    FunWidgetFactory::registerWidget<PasswordWidget>(IFunWidget::WGT_Password, Lifetime::Destroyed);
    FunWidgetFactory::registerWidget<MaintenanceWidget>(IFunWidget::WGT_MAINTENANCE, Lifetime::Hidden);
    FunWidgetFactory::registerWidget<ISNSetWidget>(IFunWidget::WGT_ISN_SET, Lifetime::Destroyed);
    FunWidgetFactory::registerWidget<AgentManageWidget>(IFunWidget::WGT_AGENTMANAGE, Lifetime::Destroyed);
    FunWidgetFactory::registerWidget<DateSetWidget>(IFunWidget::WGT_DATE_SET, Lifetime::Destroyed);
    FunWidgetFactory::registerWidget<SystemSetWidget>(IFunWidget::WGT_SYSTEM_SET, Lifetime::Destroyed);
    // Passes the very translator that Startup::applyLanguage() has loaded and installed in the
    // application, not a second one. It is a global, so the pointer stays good while the event
    // loop runs.
    SystemSetWidget::setTranslator(&g_curTranslator);
    FunWidgetFactory::registerWidget<ReportSetWidget>(IFunWidget::WGT_REPORT_SET, Lifetime::Hidden);
    FunWidgetFactory::registerWidget<HelpAndFAQ>(IFunWidget::WGT_HELP, Lifetime::Destroyed);
    FunWidgetFactory::registerWidget<DataManageWidget>(IFunWidget::WGT_DATA_MANAGE, Lifetime::Hidden);
    FunWidgetFactory::registerWidget<CommunicationSetWidget>(IFunWidget::WGT_COM_SET, Lifetime::Hidden);
    FunWidgetFactory::registerWidget<OtherTest>(IFunWidget::WGT_OTHER_TEST_SET, Lifetime::Destroyed);
    FunWidgetFactory::registerWidget<ScreenTestWidget>(IFunWidget::WGT_SCREEN_TEST_SET, Lifetime::Destroyed);
    FunWidgetFactory::registerWidget<ButtunTest>(IFunWidget::WGT_BUTUN_TEST_SET, Lifetime::Destroyed);
    FunWidgetFactory::registerWidget<TempArgSetWidget>(IFunWidget::WGT_TEMP_ARG_SET, Lifetime::Destroyed);
    FunWidgetFactory::registerWidget<CoolingTempCheck>(IFunWidget::WGT_COOLING_CHECK, Lifetime::Destroyed);
    FunWidgetFactory::registerWidget<LocalSetWidget>(IFunWidget::WGT_LOCATING_SET, Lifetime::Destroyed);
    FunWidgetFactory::registerWidget<TouchCalibrationWidget>(IFunWidget::WGT_TOUCH_CALIBRATION, Lifetime::Destroyed);
    FunWidgetFactory::registerWidget<DeviceInfoWidget>(IFunWidget::WGT_INFO, Lifetime::Hidden);
    FunWidgetFactory::registerWidget<LedSetWidget>(IFunWidget::WGT_LED_SET, Lifetime::Destroyed);
    FunWidgetFactory::registerWidget<FamHexCrossSet>(IFunWidget::WGT_FAMHEX_CROSS_SET, Lifetime::Hidden);
    FunWidgetFactory::registerWidget<DaSetWidget>(IFunWidget::WGT_DA_SET, Lifetime::Hidden);
    FunWidgetFactory::registerWidget<WindTestWidget>(IFunWidget::WGT_WIND_SW_TEST, Lifetime::Hidden);
    // Dialog entries take no lifetime, unlike those of the screens.
    DialogWidgetFactory::registerDialog<DateTimeCommon>(IDialogWidget::DLG_DATETIME_CHOOSE);
    DialogWidgetFactory::registerDialog<NetAddrEditDlg>(IDialogWidget::DLG_NET_ADDR_EDIT);
    DialogWidgetFactory::registerDialog<SampleEditDlg>(IDialogWidget::DLG_SAMPLE_EDIT);
    FunWidgetFactory::registerWidget<ReviewWidget>(IFunWidget::WGT_REVIEW, Lifetime::Hidden);
    DialogWidgetFactory::registerDialog<SampleQueryDlg>(IDialogWidget::DLG_SAMPLE_QUERY);
    DialogWidgetFactory::registerDialog<SampleExportDlg>(IDialogWidget::DLG_SAMPLE_EXPORT);
    DialogWidgetFactory::registerDialog<SampleQcqaQueryDlg>(IDialogWidget::DLG_SAMPLE_QCQA_QUERY);
    DialogWidgetFactory::registerDialog<SampleSplineDlg>(IDialogWidget::DLG_SAMPLE_SPLINE);
    DialogWidgetFactory::registerDialog<SampleReportDlg>(IDialogWidget::DLG_SAMPLE_REPORT);
    FunWidgetFactory::registerWidget<PrintSettingWidget>(IFunWidget::WGT_PRINT_SET, Lifetime::Destroyed);

    // The loop goes by key index and reads the number from value(i), so gaps in the enum's
    // numbering do no harm. A number added to the enum without a class above gets its placeholder
    // here with no further change.
    const QMetaEnum screens = QMetaEnum::fromType<IFunWidget::WidgetType>();
    for (int i = 0; i < screens.keyCount(); ++i) {
        const int type = screens.value(i);
        // Keeps the real screens: registering a number again replaces its entry, so without this
        // test the placeholders would displace the classes entered above.
        if (FunWidgetFactory::isRegistered(type))
            continue;
        // The lambda copies the number because it is called after this loop iteration has ended.
        // The lifetime is asked for per number, since placeholders do not all have to share one.
        FunWidgetFactory::registerWidget(
            IFunWidget::WidgetType(type), [type] { return static_cast<IFunWidget *>(PlaceholderScreen::instance(type)); },
            PlaceholderScreen::lifetimeOf(type));
    }

    // The same pass for dialogs, with their own enum and factory; a dialog number may equal a
    // screen number without a clash.
    const QMetaEnum dialogs = QMetaEnum::fromType<IDialogWidget::DialogType>();
    for (int i = 0; i < dialogs.keyCount(); ++i) {
        const int type = dialogs.value(i);
        if (DialogWidgetFactory::isRegistered(type))
            continue;
        // Each call makes a new placeholder dialog, whereas the screens' maker above asks
        // PlaceholderScreen::instance() for its object. The cast gives the lambda the base class
        // pointer as its return type.
        DialogWidgetFactory::registerDialog(
            IDialogWidget::DialogType(type), [type] { return static_cast<IDialogWidget *>(new PlaceholderDialog(type)); });
    }
}
