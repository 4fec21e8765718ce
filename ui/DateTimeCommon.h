#pragma once

#include "DateTimeRecord.h"
#include "IDialogWidget.h"

#include <QMetaType>

class QToolButton;
class TumblerDateTime;

// The payload that opens the date-and-time dialog: the opener's record, which the dialog writes back. The record is
// a plain value, so the opener keeps it alive while the dialog is open.
struct DateTimeRecordRef
{
    DateTimeRecord *record = nullptr;
};
Q_DECLARE_METATYPE(DateTimeRecordRef)

// The numbered date-and-time dialog: six wheels set from the lent record, and "確認" writing the choice back.
// Leaving without a choice is the title bar's back button.
class DateTimeCommon : public IDialogWidget
{
    Q_OBJECT
public:
    explicit DateTimeCommon(QWidget *parent = nullptr);
    ~DateTimeCommon() override;

public Q_SLOTS:
    void updateDialog(QVariant payload) override;

private Q_SLOTS:
    void on_btnDateTimeYes_clicked();

private:
    // The form: the date and time wheels over the confirm button.
    void buildForm();
    void retranslateForm();
    TumblerDateTime *m_wheels = nullptr;
    QToolButton *m_confirmButton = nullptr;
    DateTimeRecord *m_record = nullptr;
};
