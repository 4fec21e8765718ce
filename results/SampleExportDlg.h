#pragma once

#include "ui/IDialogWidget.h"

#include <QStringList>

class Ui_SampleExportDlg;

// The export dialog (dialog 3), reached by its number only: it takes the keys of the rows to export, logs them
// and offers nothing further; the back button closes it.
class SampleExportDlg : public IDialogWidget
{
    Q_OBJECT
public:
    explicit SampleExportDlg(QWidget *parent = nullptr);
    ~SampleExportDlg() override;

    QStringList m_keyList;

public Q_SLOTS:
    // The payload is a QStringList of sample-table keys.
    void updateDialog(QVariant payload) override;

private:
    Ui_SampleExportDlg *ui;
};
