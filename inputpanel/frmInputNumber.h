#pragma once

#include <QList>
#include <QPushButton>
#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// The number pad, the panel's page 4. It keeps no typing state and knows no keyboard: a digit key reports its text
// through keyPressed, which the panel delivers as a typed key, and each function key clicks the panel's own key of
// the same role.
class frmInputNumber : public QWidget
{
    Q_OBJECT
public:
    explicit frmInputNumber(QWidget *parent = nullptr);
    ~frmInputNumber() override;

    // Every key of the pad, for the panel to style and wire as its own.
    QList<QPushButton *> keys() const;

public Q_SLOTS:
    // The panel's delete, space, enter and close keys, in this order.
    void setBtns(QList<QPushButton *> btns);
    void initClicked();
    void setSpacing(int spacing);
    void setAutoRepeat(bool autoRepeat);

Q_SIGNALS:
    // A digit, dot or dash key was pressed: its text.
    void keyPressed(const QString &text);

private Q_SLOTS:
    void btnClicked();

private:

    // The form (built in frmInputNumberForm.cpp): twelve number keys on the left, four function keys on the
    // right, 5 : 2. Texts are translated in the context "frmInputNumber".
    void buildForm();
    void retranslateForm();
    QVBoxLayout *m_panelLayout = nullptr;
    QWidget *m_keyboard = nullptr;
    QHBoxLayout *m_keyboardLayout = nullptr;
    QWidget *m_numberKeys = nullptr;
    QGridLayout *m_numberKeysLayout = nullptr;
    QPushButton *m_key7 = nullptr, *m_key8 = nullptr, *m_key9 = nullptr;
    QPushButton *m_key4 = nullptr, *m_key5 = nullptr, *m_key6 = nullptr;
    QPushButton *m_key1 = nullptr, *m_key2 = nullptr, *m_key3 = nullptr;
    QPushButton *m_key0 = nullptr, *m_keyDot = nullptr, *m_keyDash = nullptr;
    QWidget *m_functionKeys = nullptr;
    QVBoxLayout *m_functionKeysLayout = nullptr;
    QPushButton *m_deleteKey = nullptr, *m_spaceKey = nullptr, *m_enterKey = nullptr, *m_closeKey = nullptr;
    QList<QPushButton *> btns;
};
