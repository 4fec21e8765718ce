#pragma once

#include "ui/IDialogWidget.h"

#include <QPointer>

class SampleInfoAccess;
class Ui_SampleQcqaQueryDlg;

// The quality-control query (dialog 5), reached by its number only: a filter of sample id, patient id and date
// range on the access object it is lent, set and reported as the sample query does.
class SampleQcqaQueryDlg : public IDialogWidget
{
    Q_OBJECT
public:
    explicit SampleQcqaQueryDlg(QWidget *parent = nullptr);
    ~SampleQcqaQueryDlg() override;

public Q_SLOTS:
    // The payload is the access object to filter (SampleAccessRef).
    void updateDialog(QVariant payload) override;

    void on_btnQuery_clicked();

private:
    Ui_SampleQcqaQueryDlg *ui;
    QPointer<SampleInfoAccess> m_pModelAcs;
};
