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
    // The form: a title bar over the date wheels and the confirm and cancel buttons.
    void buildForm();
    void retranslateForm();
    QWidget *m_titleBar = nullptr;
    QLabel *m_titleLabel = nullptr;
    QWidget *m_body = nullptr;
    TumblerDateTime *m_wheels = nullptr;
    QToolButton *m_confirmButton = nullptr;
    QToolButton *m_cancelButton = nullptr;
    QPointer<ShieldWidget> m_shield;
    QDateTime *m_dateTime;
};
