/*
 * Supplies placeholder pages for the numbered screens and dialogs, each showing its class name and
 * number name. A constant table gives a screen its title and lifetime, and
 * PlaceholderScreen::instance() keeps at most one current object per number in a shared map.
 * Leaving a screen either hides it or removes it from the map and schedules its deletion. Dialogs
 * have no such map: each stores its payload and asks through sendEvent to be closed.
 */
#include "PlaceholderScreens.h"

#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using Lifetime = FunWidgetFactory::Lifetime;

// The area between the title bar and the status bar, which the real screens and dialogs fill.
const QSize ScreenArea(1024, 480);

// The text pointers are not owned; they point at string literals, which last as long as the
// program.
struct ScreenInfo
{
    const char *className;   // also the translation context of the title, as the real screen will use it
    const char *title;       // null: no title
    // When false, the title is shown exactly as written, leading spaces included.
    bool translated;
    Lifetime lifetime;
};

const QHash<int, ScreenInfo> &screenInfo()
{
    static const QHash<int, ScreenInfo> info = {
        {IFunWidget::WGT_MAINMENU, {"MainManu", nullptr, false, Lifetime::Hidden}},
        {IFunWidget::WGT_MEASURE, {"MeasureWidget", "實驗", true, Lifetime::Hidden}},
        {IFunWidget::WGT_REVIEW, {"ReviewWidget", "      歷史記錄", false, Lifetime::Hidden}},
        {IFunWidget::WGT_SETTING, {"SettingWidget", nullptr, false, Lifetime::Hidden}},
        {IFunWidget::WGT_SYS_INIT, {"SystemInitWidget", nullptr, false, Lifetime::Hidden}},
        {IFunWidget::WGT_SHUTDOWN, {"ShutdownWidget", nullptr, false, Lifetime::Hidden}},
        {IFunWidget::WGT_INFO, {"DeviceInfoWidget", "資訊", true, Lifetime::Hidden}},
        {IFunWidget::WGT_DATE_SET, {"DateSetWidget", nullptr, false, Lifetime::Destroyed}},
        {IFunWidget::WGT_SYSTEM_SET, {"SystemSetWidget", nullptr, false, Lifetime::Destroyed}},
        {IFunWidget::WGT_REPORT_SET, {"ReportSetWidget", nullptr, false, Lifetime::Hidden}},
        {IFunWidget::WGT_PRINT_SET, {"PrintSettingWidget", "列印", true, Lifetime::Destroyed}},
        {IFunWidget::WGT_COM_SET, {"CommunicationSetWidget", "網路", true, Lifetime::Hidden}},
        {IFunWidget::WGT_TOUCH_CALIBRATION, {"TouchCalibrationWidget", nullptr, false, Lifetime::Destroyed}},
        {IFunWidget::WGT_DATA_MANAGE, {"DataManageWidget", nullptr, false, Lifetime::Hidden}},
        {IFunWidget::WGT_Password, {"PasswordWidget", nullptr, false, Lifetime::Destroyed}},
        {IFunWidget::WGT_MAINTENANCE, {"MaintenanceWidget", nullptr, false, Lifetime::Hidden}},
        {IFunWidget::WGT_LOCATING_SET, {"LocalSetWidget", nullptr, false, Lifetime::Destroyed}},
        {IFunWidget::WGT_DA_SET, {"DaSetWidget", nullptr, false, Lifetime::Hidden}},
        {IFunWidget::WGT_LED_SET, {"LedSetWidget", nullptr, false, Lifetime::Destroyed}},
        {IFunWidget::WGT_WIND_SW_TEST, {"WindTestWidget", nullptr, false, Lifetime::Hidden}},
        {IFunWidget::WGT_ISN_SET, {"ISNSetWidget", nullptr, false, Lifetime::Destroyed}},
        {IFunWidget::WGT_TEMP_ARG_SET, {"TempArgSetWidget", nullptr, false, Lifetime::Destroyed}},
        {IFunWidget::WGT_FAMHEX_CROSS_SET, {"FamHexCrossSet", nullptr, false, Lifetime::Hidden}},
        {IFunWidget::WGT_OTHER_TEST_SET, {"OtherTest", nullptr, false, Lifetime::Destroyed}},
        {IFunWidget::WGT_SCREEN_TEST_SET, {"ScreenTestWidget", nullptr, false, Lifetime::Destroyed}},
        {IFunWidget::WGT_BUTUN_TEST_SET, {"ButtunTest", nullptr, false, Lifetime::Destroyed}},
        {IFunWidget::WGT_AGENTMANAGE, {"AgentManageWidget", nullptr, false, Lifetime::Destroyed}},
        {IFunWidget::WGT_HELP, {"HelpAndFAQ", nullptr, false, Lifetime::Destroyed}},
        {IFunWidget::WGT_COOLING_CHECK, {"CoolingTempCheck", nullptr, false, Lifetime::Destroyed}},
    };
    return info;
}

// A label naming the stand-in, so that a person trying the program sees which screen it reached.
QVBoxLayout *addNameLabel(QWidget *page, const QString &name)
{
    // Passing the page to the constructor installs the layout on it and gives the page ownership;
    // the pointer is returned so that a dialog can add its button below the label.
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(name, page);
    label->setObjectName(QStringLiteral("placeholderLabel"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return layout;
}

// An unknown number gives an empty text rather than null, so the dialog's object name is then
// simply empty.
const char *dialogClassName(int type)
{
    switch (type) {
    case IDialogWidget::DLG_SAMPLE_EDIT: return "SampleEditDlg";
    case IDialogWidget::DLG_SAMPLE_QUERY: return "SampleQueryDlg";
    case IDialogWidget::DLG_SAMPLE_REPORT: return "SampleReportDlg";
    case IDialogWidget::DLG_SAMPLE_EXPORT: return "SampleExportDlg";
    case IDialogWidget::DLG_SAMPLE_SPLINE: return "SampleSplineDlg";
    case IDialogWidget::DLG_SAMPLE_QCQA_QUERY: return "SampleQcqaQueryDlg";
    case IDialogWidget::DLG_DATETIME_CHOOSE: return "DateTimeCommon";
    case IDialogWidget::DLG_NET_ADDR_EDIT: return "NetAddrEditDlg";
    default: return "";
    }
}
} // namespace

// Holds plain pointers and owns nothing, so an object has to take itself out before its pointer
// goes stale; quit() and the destructor do this.
QHash<int, PlaceholderScreen *> &PlaceholderScreen::instances()
{
    static QHash<int, PlaceholderScreen *> objects;
    return objects;
}

PlaceholderScreen *PlaceholderScreen::instance(int type)
{
    // Checked before operator[] is used, which would otherwise leave a null entry behind for a
    // number such as 4.
    if (!screenInfo().contains(type))
        return nullptr;
    // A reference to the map's own slot, null on a first request, so the assignment below also
    // stores the object. The constructor must not add to the map meanwhile, since an insertion can
    // invalidate the reference.
    PlaceholderScreen *&object = instances()[type];
    if (!object)
        object = new PlaceholderScreen(type);
    return object;
}

FunWidgetFactory::Lifetime PlaceholderScreen::lifetimeOf(int type)
{
    // An unknown number counts as Hidden, in agreement with FunWidgetFactory::lifetime().
    return screenInfo().value(type, ScreenInfo{"", nullptr, false, Lifetime::Hidden}).lifetime;
}

PlaceholderScreen::PlaceholderScreen(int type) : IFunWidget(nullptr), m_type(type)
{
    setObjectName(QString::fromLatin1(screenInfo().value(type).className));
    resize(ScreenArea);
    // Screen 1, for example, shows "MeasureWidget WGT_MEASURE".
    addNameLabel(this, objectName() + QLatin1Char(' ') + widgetTypeName(type));
}

PlaceholderScreen::~PlaceholderScreen()
{
    // Whoever deletes a stand-in (its own quit, or the window that holds it at exit), the next request makes a new one.
    auto it = instances().find(m_type);
    // The entry may belong to a successor: quit() forgets this object, a new request stores
    // another under the same number, and only then does the deferred deletion run. Without the
    // comparison, that would drop the new object from the map.
    if (it != instances().end() && *it == this)
        instances().erase(it);
}

void PlaceholderScreen::initWidget() {}

QString PlaceholderScreen::getNameStr()
{
    const ScreenInfo info = screenInfo().value(m_type);
    // The empty title tells the top bar to keep the one it has.
    if (!info.title)
        return QString();
    // Translated on each call, so the title follows the translator installed at that moment.
    if (info.translated)
        return QCoreApplication::translate(info.className, info.title);
    return QString::fromUtf8(info.title);
}

// Looks the lifetime up in this file's own table, not in the factory's, so the value registered
// for the screen has to match it.
void PlaceholderScreen::quit()
{
    if (lifetimeOf(m_type) == Lifetime::Hidden) {
        IFunWidget::quit();
        return;
    }
    // Forget the object now, so that a request before the deferred deletion already makes a new one.
    auto it = instances().find(m_type);
    if (it != instances().end() && *it == this)
        instances().erase(it);
    // The deletion waits for the event loop, so the page is hidden at once to keep it from staying
    // on view.
    hide();
    // Deferred because quit() may be reached from one of this screen's own signals, where an
    // immediate delete would destroy an object still in use.
    deleteLater();
}

PlaceholderDialog::PlaceholderDialog(int type, QWidget *parent) : IDialogWidget(parent), m_type(type)
{
    setObjectName(QString::fromLatin1(dialogClassName(type)));
    resize(ScreenArea);
    QVBoxLayout *layout = addNameLabel(this, objectName() + QLatin1Char(' ') + dialogTypeName(type));
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("closeBtn"));
    button->setText(QStringLiteral("Close"));
    layout->addWidget(button);
    // The button only raises the event; the dialog stays open until the receiver closes it.
    connect(button, &QToolButton::clicked, this, [this] { emit sendEvent(DLG_EVENT_CLOSE); });
}

// Stores the payload without reading it. For a SampleAccessRef this copies the QPointer and not
// the screen's object, so holding it does not keep that object alive.
void PlaceholderDialog::updateDialog(QVariant payload) { m_payload = payload; }
