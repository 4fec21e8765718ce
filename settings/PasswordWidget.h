#pragma once

#include "ui/IFunWidget.h"

class QGroupBox;
class QLineEdit;
class QToolButton;

// The password gate (screen 15) in front of the maintenance menu and the dealer screen. Whoever opens it passes
// the screen to open as the navigation value; the dealer screen (30) takes the dealer access code, every other
// screen the maintenance access code. The gate is destroyed whenever it is left, so each visit starts empty.
class PasswordWidget : public IFunWidget
{
    Q_OBJECT
public:
    static PasswordWidget *GetInstance();
    ~PasswordWidget() override;

    // The screen a right code opens (0 until the navigation value arrives).
    int targetWidget() const { return m_target; }

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    void quit() override;
    QString getNameStr() override;

private Q_SLOTS:
    void on_okBtn_clicked();
    void on_nu_lineEdit_textEdited(QString text);

private:
    PasswordWidget();
    // Shows a notice and empties the field once it is confirmed.
    void refuse(const QString &message);

    QGroupBox *titleGroupBox;
    QLineEdit *nu_lineEdit;
    QToolButton *okBtn;
    int m_target = 0;
    bool m_trimming = false;

    static PasswordWidget *m_pInstance;
};
