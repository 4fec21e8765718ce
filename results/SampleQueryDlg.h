#pragma once

#include "ui/IDialogWidget.h"

#include <QPointer>

class QDateEdit;
class SampleInfoAccess;
class Ui_SampleQueryDlg;

// The sample query (dialog 1): narrows the history screen's listing to a sample id, a date range or both. It
// works on the history screen's own access object: an accepted query leaves the filter there and asks the main
// window to close the dialog and refresh the screen. The back button closes it without a change.
class SampleQueryDlg : public IDialogWidget
{
    Q_OBJECT
public:
    explicit SampleQueryDlg(QWidget *parent = nullptr);
    ~SampleQueryDlg() override;

public Q_SLOTS:
    // The payload is the history screen's access object (SampleAccessRef).
    void updateDialog(QVariant payload) override;

    void on_btnQuery_clicked();
    void on_dateTimeChangeBtn_clicked();
    void on_dateTimeChangeBtn_2_clicked();
    void on_dateTimeChangeBtn_3_clicked();
    void on_dateTimeChangeBtn_4_clicked();

private:
    // Lets the user pick the edit's date on the date wheels.
    void chooseDate(QDateEdit *edit);

    Ui_SampleQueryDlg *ui;
    QPointer<SampleInfoAccess> m_pModelAcs;
};
