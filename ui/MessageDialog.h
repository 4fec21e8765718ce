#pragma once

#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QString>

class ShieldWidget;
class Ui_MessageDialog;

// The button sets of the message box.
enum MsgStyle : int {
    MsgStyle_Question = 0,  // "是" and "否"; exec() gives 1 for "是", 0 for "否"
    MsgStyle_Notice = 1,    // "確認" alone; exec() gives 1
    MsgStyle_NoButton = 3,  // no button: shown with show() while the caller works, then closed with close()
};

// The one modal message box of the application. Callers make it with new and never delete it: it deletes itself
// when closed, and with it the darkening shield it raised.
class MessageDialog : public QDialog
{
    Q_OBJECT
public:
    MessageDialog(QString msg, int style, bool shield = true, QString title = QString(),
                  QWidget *parent = nullptr);
    ~MessageDialog() override;

    // Makes the label larger than its area and turns the scroll bar on, for texts that do not fit.
    void setMsgLabelSize(QSize size);
    void setMsgLabelAlignment(QFlags<Qt::AlignmentFlag> alignment);
    // Moves and shows the shield over the given area; a coordinate or size below 1 changes nothing.
    void showShieldWidget(int x, int y, int width, int height);

    // Runs the box modally; while a test answerer is installed it answers the box instead (see ModalAnswerer).
    int exec() override;

    // Shows a box without buttons for the work the caller is about to do and lets it paint before returning.
    // The caller closes it with close() when the work is done.
    static MessageDialog *showBusy(const QString &msg, const QString &title = QString());

    // Makes every notice of the code below the screens (UserNotice) appear as a notice box.
    static void installAsUserNotice();

public Q_SLOTS:
    void onClickButton();

private:
    void setStyle(int style);
    // Lays a Chinese or Japanese text out that would wrap so that no line breaks inside a word: on one line in the
    // largest size from 30 px down to 16 px at which it fits, else each sentence on a line of its own in the largest
    // such size at which every sentence fits its line.
    void layOutSentences();

    Ui_MessageDialog *ui;
    QString m_message;
    QPointer<ShieldWidget> m_shield;
};
