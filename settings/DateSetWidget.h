#pragma once

#include "ui/DateTimeRecord.h"
#include "ui/IFunWidget.h"

#include <QDateTime>

class MyComboBox;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QTimeEdit;
class QToolButton;

// The date, time and time-zone settings (screen 8). The time mode, the time server and, in automatic mode, the zone
// link act at once; the date and time, the stored zone and the date format are applied when the screen is left,
// each after a question. The screen is made anew for every visit, so it always starts from the stored values and
// the clock.
class DateSetWidget : public IFunWidget
{
    Q_OBJECT
public:
    static DateSetWidget *GetInstance();
    ~DateSetWidget() override;

    // The zone file an entry of the zone list links, as the board names it ("/usr/share/zoneinfo/Etc/GMT-8" for
    // entry 3).
    static QString zoneFile(int index);
    // The label of a date format; a value outside 0..5 gives the label of 0.
    static QString getFormStr(int format);
    void initDateFormComboBox();

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    bool isQuit(bool byBack) override;
    void quit() override;
    QString getNameStr() override;

    // Links the zone of an entry. Connected to the zone list only while automatic time has the zone database.
    void timeZoneComboBox_currentIndexChanged(int index);

    void on_dateFormatComboBox_currentIndexChanged(int index);
    void on_dateTimeChangeBtn_clicked();
    void on_autoGetTimecheckBox_stateChanged(int state);
    void on_getNetTimeBtn_clicked();
    void on_saveNtpServerBtn_clicked();

private:
    DateSetWidget();
    // Enables the controls of one mode and disables those of the other; in automatic mode with the zone database,
    // a change of the zone selection links the zone at once from here on.
    void setControlsByMode(bool automatic);
    void syncHardwareClock();
    void applyTime(const QDateTime &edited, int format);
    void applyFormat(int format);

    DateTimeRecord m_record;   // lent to the date-and-time dialog, which writes the choice back into it

    // The form: the date, time, network time, time zone and time server in one group box, the date format in another.
    void buildForm();
    void retranslateForm();
    QGroupBox *m_dateTimeGroup = nullptr;
    QLabel *m_dateCaption = nullptr;
    QDateEdit *m_dateEdit = nullptr;
    QLabel *m_timeCaption = nullptr;
    QTimeEdit *m_timeEdit = nullptr;
    QToolButton *m_chooseDateTimeButton = nullptr;
    QCheckBox *m_networkTimeCheck = nullptr;
    QToolButton *m_syncNowButton = nullptr;
    QLabel *m_timeZoneCaption = nullptr;
    MyComboBox *m_timeZoneChoice = nullptr;
    QLabel *m_timeServerCaption = nullptr;
    MyComboBox *m_timeServerChoice = nullptr;
    QToolButton *m_chooseServerButton = nullptr;
    QGroupBox *m_dateFormatGroup = nullptr;
    QLabel *m_dateFormatCaption = nullptr;
    MyComboBox *m_dateFormatChoice = nullptr;
    QDateTime m_openTime;      // the clock when the screen was shown, to the second the editors hold
    int m_openFormat = 0;

    static DateSetWidget *m_pInstance;
};
