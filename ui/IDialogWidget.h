#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

// Base of the numbered dialogs: pages made anew for each opening request and destroyed when the main window closes
// them. A dialog reports back only through its signals.
class IDialogWidget : public QWidget
{
    Q_OBJECT
public:
    enum DialogType : int {
        DLG_SAMPLE_EDIT = 0,
        DLG_SAMPLE_QUERY = 1,
        DLG_SAMPLE_REPORT = 2,
        DLG_SAMPLE_EXPORT = 3,
        DLG_SAMPLE_SPLINE = 4,
        DLG_SAMPLE_QCQA_QUERY = 5,
        DLG_DATETIME_CHOOSE = 6,
        DLG_NET_ADDR_EDIT = 7,
    };
    Q_ENUM(DialogType)

    // What a dialog asks of the main window with sendEvent.
    enum DialogEvent : int {
        DLG_EVENT_CLOSE = 0,        // close the dialog, show the screen again
        DLG_EVENT_UPDATE = 1,       // close, then the screen's updateWidget with an empty text
        DLG_EVENT_TASK_DONE = 2,    // close, then the screen's isDoneTask(true)
        DLG_EVENT_TASK_FAILED = 3,  // close, then the screen's isDoneTask(false)
    };
    Q_ENUM(DialogEvent)

    // Derived dialogs pass no parent: the main window adopts the dialog while it is open.
    explicit IDialogWidget(QWidget *parent = nullptr);

    // The "DLG_" name of a dialog number, or an empty text for a number without a dialog.
    static QString dialogTypeName(int type);

    // Set by the main window once, right before updateDialog.
    bool m_isPrintIdle;         // no print job is pending
    bool m_isUsbPrinterExist;   // the USB printer device is present
    bool m_isUdiskExist;        // a USB stick is present

public Q_SLOTS:
    // Fill the dialog from the opening request's payload; called once, before the dialog is shown.
    virtual void updateDialog(QVariant payload) = 0;
    virtual void serialEventHandle(int event, QVariant value);
    // The dialog event that the top-bar back button raises while this dialog is open.
    virtual int getBackType();

Q_SIGNALS:
    void sendEvent(int event);
    void sendCmd(int cmd, QVariant value = QVariant());
};
