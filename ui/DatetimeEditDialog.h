#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QDateTime;
class QLabel;
class QToolButton;
class QWidget;
class ShieldWidget;
class TumblerDateTime;

// The widgets of the date editor's box.
class Ui_DatetimeEditDialog
{
public:
    QWidget *widget_title;
    QLabel *titleLabel;
    QWidget *widget_main;
    TumblerDateTime *dateTimeWidget;
    QToolButton *yesBtn;
    QToolButton *cancelBtn;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// A modal box over the darkening shield that edits the caller's date-time in place: "確認" writes the wheels'
// choice into it (exec() gives 1), "取消" leaves it (exec() gives 0). Made with new; it deletes itself when closed.
class DatetimeEditDialog : public QDialog
{
    Q_OBJECT
public:
    // style 0: date wheels only.
    DatetimeEditDialog(QDateTime *dateTime, QString title = QString(), int style = 0, QWidget *parent = nullptr);
    ~DatetimeEditDialog() override;

    // Runs the box modally; while a test answerer is installed it answers the box instead (see ModalAnswerer).
    int exec() override;

public Q_SLOTS:
    void onClickButton();

private:
    Ui_DatetimeEditDialog *ui;
    QPointer<ShieldWidget> m_shield;
    QDateTime *m_dateTime;
};
