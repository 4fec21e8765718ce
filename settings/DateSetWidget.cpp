/*
 * Builds the date and time form in code, fills it from SystemConfig and the clock, and writes
 * changes back by two paths. The slots of the mode box, the server button and the zone list act
 * while the screen is open; isQuit compares the editors and lists with what was stored or
 * remembered at opening and passes accepted changes to applyTime and applyFormat. initWidget must
 * therefore run before isQuit, since m_openTime and m_openFormat are the yardsticks. The system
 * clock, the hardware clock and the zone link are changed through commands and file operations.
 */
#include "DateSetWidget.h"

#include "ComboBoxFactory.h"

#include "core/Common.h"
#include "core/SystemConfig.h"
#include "datastore/LogOpt.h"
#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"
#include "core/CommandEventTypes.h"
#include "settings/Logging.h"
#include "ui/DateTimeCommon.h"
#include "ui/IDialogWidget.h"
#include "ui/MessageDialog.h"
#include "ui/ServiceForm.h"
#include "ui/widgets/MyComboBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QToolButton>

DateSetWidget *DateSetWidget::m_pInstance = nullptr;

namespace {

// The link the C library reads the system's local zone from; linkZone replaces it and manual mode
// removes it.
const char ZoneLinkPath[] = "/etc/localtime";
const char ZoneDatabase[] = "/usr/share/zoneinfo";
// The digit order the date command takes for setting the clock, with the year after the minutes: 5
// March 2024, 14:07:09 becomes 030514072024.09.
const char TimeArgumentFormat[] = "MMddHHmmyyyy.ss";
const char LogTimeFormat[] = "yyyy-MM-dd HH:mm:ss";

// The labels pass through translation when the list is filled.
const char *const ZoneLabels[] = {
    QT_TRANSLATE_NOOP("DateSetWidget", "東11區 澳大利亞東部標準夏時制"),
    QT_TRANSLATE_NOOP("DateSetWidget", "東10區 澳大利亞東部標準時間"),
    QT_TRANSLATE_NOOP("DateSetWidget", "東9區 日本標準時間"),
    QT_TRANSLATE_NOOP("DateSetWidget", "東8區 中國北京時間"),
    QT_TRANSLATE_NOOP("DateSetWidget", "東7區 澳大利亞聖誕島時間"),
    QT_TRANSLATE_NOOP("DateSetWidget", "東6區 哈薩克斯坦阿拉木圖時間"),
    QT_TRANSLATE_NOOP("DateSetWidget", "東5區 馬爾代夫時間"),
    QT_TRANSLATE_NOOP("DateSetWidget", "東4區 毛里求斯時間"),
    QT_TRANSLATE_NOOP("DateSetWidget", "東3區 希臘地中海時間"),
    QT_TRANSLATE_NOOP("DateSetWidget", "東2區 以色列標準時間"),
    QT_TRANSLATE_NOOP("DateSetWidget", "東1區 挪威標準時間"),
    QT_TRANSLATE_NOOP("DateSetWidget", "中時區 格林尼治標準時間"),
    QT_TRANSLATE_NOOP("DateSetWidget", "西1區 西非時間"),
    QT_TRANSLATE_NOOP("DateSetWidget", "西2區 巴西利亞夏令時"),
    QT_TRANSLATE_NOOP("DateSetWidget", "西3區 巴西利亞時間"),
    QT_TRANSLATE_NOOP("DateSetWidget", "西4區 大西洋標準時間"),
    QT_TRANSLATE_NOOP("DateSetWidget", "西5區 東部標準時間"),
    QT_TRANSLATE_NOOP("DateSetWidget", "西6區 中部標準時間"),
    QT_TRANSLATE_NOOP("DateSetWidget", "西7區 太平洋夏時制"),
    QT_TRANSLATE_NOOP("DateSetWidget", "西8區 太平洋標準時間"),
    QT_TRANSLATE_NOOP("DateSetWidget", "西9區 阿拉斯加標準時間"),
    QT_TRANSLATE_NOOP("DateSetWidget", "西10區 夏威夷標準時間"),
    QT_TRANSLATE_NOOP("DateSetWidget", "西11區 阿拉斯加諾姆時間"),
    QT_TRANSLATE_NOOP("DateSetWidget", "東西12區 新西蘭標準時間"),
};
// 24 entries, 0 to 23. Their order is bound to the arithmetic in zoneFile and the index is what
// the settings store, so moving or inserting a label would change the meaning of stored zones.
constexpr int ZoneCount = int(std::size(ZoneLabels));

// Public NTP pool hosts. The settings store falls back to the first two when no server is stored.
const char *const TimeServers[] = {
    "asia.pool.ntp.org",    "pool.ntp.org",        "europe.pool.ntp.org",        "north-america.pool.ntp.org",
    "oceania.pool.ntp.org", "africa.pool.ntp.org", "south-america.pool.ntp.org",
};

// Indexed by the DATE_FORMAT_ values, which are also the list positions and the stored setting;
// the order must stay in step with them.
const char *const FormatLabels[] = {"YYYY-MM-DD", "YYYY/MM/DD", "MM-DD-YYYY", "MM/DD/YYYY", "DD-MM-YYYY", "DD/MM/YYYY"};

// False when the path is missing or is not a directory. The zone and server controls then stay
// disabled even in automatic mode, and the zone link is left alone.
bool zoneDatabaseExists() { return QFileInfo(Paths::sys(QLatin1String(ZoneDatabase))).isDir(); }

// The new link is made beside the old one and renamed over it, so the system always has a zone: a failure at any
// step leaves the old link as it was.
void linkZone(const QString &zoneFile)
{
    // Only the link's own place goes through Paths::sys; the target is written into the link
    // exactly as zoneFile gives it.
    const QString link = Paths::sys(QLatin1String(ZoneLinkPath));
    const QString temporary = link + QStringLiteral(".new");
    // QFile::link does not replace an existing name, so a leftover would make every later switch
    // fail.
    FileOps::remove(temporary);   // left over from an interrupted switch
    if (!QFile::link(zoneFile, temporary)) {
        qCDebug(lcSettings) << "DateSetWidget" << __LINE__ << "cannot make the zone link" << temporary << "->" << zoneFile;
        return;
    }
    if (!FileOps::rename(temporary, link)) {
        qCDebug(lcSettings) << "DateSetWidget" << __LINE__ << "cannot put the zone link in place" << link;
        FileOps::remove(temporary);
    }
}

// Drops the milliseconds, so 10:20:30.456 becomes 10:20:30.000. The result can then be compared
// for equality with a moment put together from the two editors.
QDateTime toWholeSeconds(const QDateTime &moment)
{
    const QTime t = moment.time();
    return QDateTime(moment.date(), QTime(t.hour(), t.minute(), t.second()));
}

bool askQuestion(const QString &text)
{
    auto *box = new MessageDialog(text, MsgStyle_Question, true, QString(), nullptr);
    // Blocks until the dialog is answered; a result other than 1 counts as no.
    return box->exec() == 1;
}

} // namespace

namespace {
// A widget of the form, with the object name its slots and the style sheet know it by.
template <class W>
W *named(W *widget, const char *name, const QRect &geometry)
{
    // The name must match the middle part of a slot such as on_getNetTimeBtn_clicked, or
    // connectSlotsByName will not connect it.
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}
} // namespace

// Built in code so that its lists come from the settings screens' list factory.
void DateSetWidget::buildForm()
{
    setObjectName(QStringLiteral("DateSetWidget"));
    resize(1024, 480);

    m_dateTimeGroup = named(new QGroupBox(this), "titleGroupBox", QRect(30, 10, 964, 320));
    m_dateCaption = named(new QLabel(m_dateTimeGroup), "dateLabel", QRect(40, 50, 110, 50));
    m_dateEdit = named(new QDateEdit(m_dateTimeGroup), "dateEdit", QRect(150, 50, 230, 50));
    m_dateEdit->setMinimumDate(QDate(1970, 1, 1));
    m_dateEdit->setMaximumDate(QDate(2036, 12, 31));
    m_dateEdit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_dateEdit->setWrapping(false);
    m_dateEdit->setCalendarPopup(false);
    m_timeCaption = named(new QLabel(m_dateTimeGroup), "dateTimeLabel", QRect(420, 50, 110, 50));
    m_timeEdit = named(new QTimeEdit(m_dateTimeGroup), "timeEdit", QRect(530, 50, 190, 50));
    m_timeEdit->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    m_timeEdit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_chooseDateTimeButton = named(new QToolButton(m_dateTimeGroup), "dateTimeChangeBtn", QRect(770, 50, 135, 50));

    m_networkTimeCheck = named(new QCheckBox(m_dateTimeGroup), "autoGetTimecheckBox", QRect(40, 120, 340, 50));
    m_syncNowButton = named(new QToolButton(m_dateTimeGroup), "getNetTimeBtn", QRect(770, 120, 135, 50));

    m_timeZoneCaption = named(new QLabel(m_dateTimeGroup), "timezoneLabel", QRect(40, 190, 230, 50));
    m_timeZoneChoice = named(createComboBox(m_dateTimeGroup), "timeZoneComboBox", QRect(270, 190, 450, 50));

    m_timeServerCaption = named(new QLabel(m_dateTimeGroup), "gettimeLabel", QRect(40, 255, 230, 50));
    m_timeServerChoice = named(createComboBox(m_dateTimeGroup), "getServerComboBox", QRect(270, 255, 450, 50));
    m_chooseServerButton = named(new QToolButton(m_dateTimeGroup), "saveNtpServerBtn", QRect(770, 255, 135, 50));

    m_dateFormatGroup = named(new QGroupBox(this), "titleGroupBox_2", QRect(30, 340, 964, 130));
    m_dateFormatCaption = named(new QLabel(m_dateFormatGroup), "dateFormatLabel", QRect(40, 55, 230, 50));
    m_dateFormatChoice = named(createComboBox(m_dateFormatGroup), "dateFormatComboBox", QRect(270, 55, 450, 50));

    retranslateForm();
    // Has to come after the widgets are made and named, because it looks only at children that
    // exist now. The zone list gets no connection here: its slot lacks the "on_" prefix and is
    // connected in setControlsByMode instead.
    QMetaObject::connectSlotsByName(this);
}

// Renews the captions only. The zone entries are translated once, when the constructor fills the
// list.
void DateSetWidget::retranslateForm()
{
    m_dateTimeGroup->setTitle(tr("日期時間設置"));
    m_dateCaption->setText(tr("日期:"));
    m_timeCaption->setText(tr("時間:"));
    m_chooseDateTimeButton->setText(tr("選擇"));
    m_networkTimeCheck->setText(tr("自動獲取時間"));
    m_syncNowButton->setText(tr("較時"));
    m_timeZoneCaption->setText(tr("時區選擇:"));
    m_timeServerCaption->setText(tr("較時服務器選擇:"));
    m_chooseServerButton->setText(tr("選擇"));
    m_dateFormatGroup->setTitle(tr("日期格式"));
    m_dateFormatCaption->setText(tr("日期格式:"));
}

DateSetWidget *DateSetWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new DateSetWidget;
    return m_pInstance;
}

DateSetWidget::DateSetWidget() : IFunWidget(nullptr)
{
    // The form comes first, since filling the lists needs its widgets and the first date format
    // added already runs the connected slot, which uses m_dateEdit.
    buildForm();
    initDateFormComboBox();
    for (const char *label : ZoneLabels)
        m_timeZoneChoice->addItem(tr(label));
    for (const char *host : TimeServers)
        m_timeServerChoice->addItem(QLatin1String(host));
}

DateSetWidget::~DateSetWidget()
{
    // After quit the pointer may already belong to a newer screen, which the late deletion of this
    // one must not clear.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

QString DateSetWidget::zoneFile(int index)
{
    // The Etc zones carry the sign the POSIX way, with minus for east of Greenwich. Entry 0 gives
    // GMT-11, entry 11 gives GMT+0 and entry 16, five hours west, gives GMT+5. The index is not
    // checked here; timeZoneComboBox_currentIndexChanged does that before it links.
    const QString offset = index < 11 ? QStringLiteral("-%1").arg(11 - index) : QStringLiteral("+%1").arg(index - 11);
    return QStringLiteral("/usr/share/zoneinfo/Etc/GMT") + offset;
}

QString DateSetWidget::getFormStr(int format)
{
    if (format < 0 || format >= int(std::size(FormatLabels)))
        format = DATE_FORMAT_YMD_DASH;
    return QLatin1String(FormatLabels[format]);
}

void DateSetWidget::initDateFormComboBox()
{
    // Starts at the value 0 and adds in ascending order, so a list position can be used as a
    // DateFormat without a lookup.
    for (int format = DATE_FORMAT_YMD_DASH; format <= DATE_FORMAT_DMY_SLASH; ++format)
        m_dateFormatChoice->addItem(getFormStr(format));
}

QString DateSetWidget::getNameStr() { return tr("日期"); }

void DateSetWidget::initWidget()
{
    retranslateForm();
    SystemConfig *config = SystemConfig::GetInstance();

    m_openFormat = config->getDateFormat();
    m_dateFormatChoice->setCurrentIndex(m_openFormat);
    // Set directly as well, because selecting the entry that is already current emits no signal
    // and the slot would not run.
    m_dateEdit->setDisplayFormat(Common::getDateFormatStr(DateFormat(m_openFormat)));

    // The editors hold whole seconds; an opening moment finer than that would make every visit look like a change.
    m_openTime = toWholeSeconds(Clock::instance()->now());
    m_dateEdit->setDate(m_openTime.date());
    m_timeEdit->setTime(m_openTime.time());

    // Not connected to the link yet, so this selection links nothing.
    m_timeZoneChoice->setCurrentIndex(config->get_timezone());

    // A stored server that is not in the list gives -1, and the list then keeps its current entry.
    const int server = m_timeServerChoice->findText(config->get_ntp_server(), Qt::MatchExactly);
    if (server >= 0)
        m_timeServerChoice->setCurrentIndex(server);

    // Ticking runs the mode handler, as the user's tick would: the zone is linked again and the hardware clock
    // written.
    m_networkTimeCheck->setChecked(config->get_time_update_type() != 0);
    // A box that is already unticked emits nothing when manual mode is stored, so the handler does
    // not run and the controls must be set here. In automatic mode this repeats the handler's call
    // without effect.
    setControlsByMode(m_networkTimeCheck->isChecked());
}

void DateSetWidget::setControlsByMode(bool automatic)
{
    // Automatic mode without the zone database leaves both groups of controls disabled. The date
    // format list is not touched by the mode.
    const bool zoneControls = automatic && zoneDatabaseExists();
    m_dateEdit->setEnabled(!automatic);
    m_timeEdit->setEnabled(!automatic);
    m_chooseDateTimeButton->setEnabled(!automatic);
    m_timeZoneChoice->setEnabled(zoneControls);
    m_syncNowButton->setEnabled(zoneControls);
    m_timeServerChoice->setEnabled(zoneControls);
    m_chooseServerButton->setEnabled(zoneControls);
    if (zoneControls)
        connect(m_timeZoneChoice, &QComboBox::currentIndexChanged, this,
                &DateSetWidget::timeZoneComboBox_currentIndexChanged, Qt::UniqueConnection);
}

void DateSetWidget::updateWidget(QVariant)
{
    // Also called after the dialog was left by the back button; the record then holds the moment of the press.
    const QDate date(m_record.year(), m_record.month, m_record.day);
    // Zero milliseconds keep the time comparable with m_openTime. An hour of 24 or a month of 13
    // makes the value invalid, and the editors then keep what they show.
    const QTime time(m_record.hour, m_record.minute, m_record.second, 0);
    if (!date.isValid() || !time.isValid())
        return;
    m_dateEdit->setDate(date);
    m_timeEdit->setTime(time);
}

void DateSetWidget::on_dateFormatComboBox_currentIndexChanged(int index)
{
    m_dateEdit->setDisplayFormat(Common::getDateFormatStr(DateFormat(index)));
}

void DateSetWidget::on_dateTimeChangeBtn_clicked()
{
    // The dialog starts from the present clock, not from what the editors show. It gets a pointer
    // to m_record, so the record has to be a member that outlives this call.
    const QDateTime now = Clock::instance()->now();
    m_record.setYear(now.date().year());
    m_record.month = quint8(now.date().month());
    m_record.day = quint8(now.date().day());
    m_record.hour = quint8(now.time().hour());
    m_record.minute = quint8(now.time().minute());
    m_record.second = quint8(now.time().second());
    emit switchDialogWidget(IDialogWidget::DLG_DATETIME_CHOOSE, QVariant::fromValue(DateTimeRecordRef{&m_record}));
}

void DateSetWidget::timeZoneComboBox_currentIndexChanged(int index)
{
    // An empty selection, -1, would otherwise reach zoneFile and name GMT-12, a zone the list does
    // not have.
    if (index < 0 || index >= ZoneCount)
        return;
    linkZone(zoneFile(index));
}

void DateSetWidget::on_autoGetTimecheckBox_stateChanged(int state)
{
    SystemConfig *config = SystemConfig::GetInstance();
    const bool automatic = state == Qt::Checked;
    // The showing ticks the stored mode, which needs no save; a mode the file refused is not taken up: the box
    // shows the stored one again, and the zone and the clock stay as they are.
    if (config->get_time_update_type() != int(automatic)) {
        config->set_time_update_type(int(automatic));
        if (!ServiceForm::settingSaved()) {
            // Without the blocker, setting the box back would call this handler again, relinking
            // or removing the zone and writing the hardware clock.
            const QSignalBlocker quiet(m_networkTimeCheck);
            m_networkTimeCheck->setChecked(!automatic);
            return;
        }
    }
    // Linked explicitly, since the list's selection has not changed and so sends no signal; manual
    // mode may have removed the link.
    if (automatic) {
        if (zoneDatabaseExists())
            timeZoneComboBox_currentIndexChanged(m_timeZoneChoice->currentIndex());
    } else {
        // Manual time runs without a zone.
        if (zoneDatabaseExists())
            QFile::remove(Paths::sys(QLatin1String(ZoneLinkPath)));
    }
    setControlsByMode(automatic);
    // Comes last, once the zone link is in its new state.
    syncHardwareClock();
}

void DateSetWidget::syncHardwareClock()
{
    for (int i = 0; i < 3; ++i)
        Syncer::sync();
    // hwclock -w copies the system clock to the hardware clock, so the time lasts through a power
    // cut. It does not alter the system clock.
    CommandRunner::instance()->run(QStringLiteral("hwclock"), {QStringLiteral("-w")});
    for (int i = 0; i < 3; ++i)
        Syncer::sync();
}

void DateSetWidget::on_getNetTimeBtn_clicked() { emit sendCmd(Cmd_getNetTime, true); }

void DateSetWidget::on_saveNtpServerBtn_clicked()
{
    // Picking an entry in the list stores nothing; only this button does. The success notice is
    // held back when the save was refused.
    SystemConfig::GetInstance()->set_ntp_server(m_timeServerChoice->currentText());
    if (!ServiceForm::settingSaved())
        return;
    auto *box = new MessageDialog(tr("校時服務器保存成功！"), MsgStyle_Notice, true, QString(), nullptr);
    box->exec();
}

// Returns true on every path, so the answers decide what is saved but never keep the user on the
// screen.
bool DateSetWidget::isQuit(bool)
{
    SystemConfig *config = SystemConfig::GetInstance();
    const QDateTime edited(m_dateEdit->date(), m_timeEdit->time());

    if (config->get_time_update_type() != 0 && zoneDatabaseExists()) {
        // The zone link already follows the selection, while the stored index does not. With 3
        // stored and 4 selected, yes stores 4 and no links entry 3, GMT-8, again.
        const int zone = m_timeZoneChoice->currentIndex();
        const int stored = config->get_timezone();
        if (stored != zone) {
            // A zone the file refused is linked back to the stored one, as when the user says no.
            if (askQuestion(tr("系統時區已修改，是否保存？"))) {
                config->set_timezone(zone);
                if (ServiceForm::settingSaved())
                    CommandRunner::instance()->run(QStringLiteral("hwclock"), {QStringLiteral("-w")});
                else
                    timeZoneComboBox_currentIndexChanged(stored);
            } else {
                timeZoneComboBox_currentIndexChanged(stored);
            }
        }
    }

    const int format = m_dateFormatChoice->currentIndex();
    // With the time untouched, a changed format gets its own question. With an edited time one
    // question covers both: yes applies the time and then the format, no leaves both as they were.
    if (edited == m_openTime) {
        if (format != m_openFormat && askQuestion(tr("日期格式已修改，是否保存？")))
            applyFormat(format);
    } else if (askQuestion(tr("系統時間已修改，是否保存？"))) {
        applyTime(edited, format);
    }
    return true;
}

void DateSetWidget::applyTime(const QDateTime &edited, int format)
{
    CommandRunner *runner = CommandRunner::instance();
    // The system clock must be set before hwclock -w, which would otherwise write the old time to
    // the hardware clock.
    runner->run(QStringLiteral("date"), {edited.toString(QLatin1String(TimeArgumentFormat))});
    runner->run(QStringLiteral("hwclock"), {QStringLiteral("-w")});
    // The old time in the log is the clock at opening, not at the moment of the change.
    LogOpt::GetInstance()->addLog(LogOpt::Log_SystemTimeChanged,
                                  {m_openTime.toString(QLatin1String(LogTimeFormat)),
                                   edited.toString(QLatin1String(LogTimeFormat))});
    if (format != m_openFormat)
        applyFormat(format);
}

void DateSetWidget::applyFormat(int format)
{
    SystemConfig::GetInstance()->setDateFormat(format);
    // A refused save ends here, so the log holds no format change that was not stored.
    if (!ServiceForm::settingSaved())
        return;
    LogOpt::GetInstance()->addLog(LogOpt::Log_DateFormatChanged, {getFormStr(m_openFormat), getFormStr(format)});
}

void DateSetWidget::quit()
{
    // Cleared before the deferred deletion, so a GetInstance call in between makes a new screen
    // instead of returning this one. deleteLater lets a slot of this object that is still running
    // finish first.
    m_pInstance = nullptr;
    close();
    deleteLater();
}
