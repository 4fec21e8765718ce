#pragma once

#include "ui/DateTimeRecord.h"
#include "ui/IFunWidget.h"

#include <QDateTime>

class Ui_DateSetWidget;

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
    Ui_DateSetWidget *ui;
    QDateTime m_openTime;      // the clock when the screen was shown, to the second the editors hold
    int m_openFormat = 0;

    static DateSetWidget *m_pInstance;
};
