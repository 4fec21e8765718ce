#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class ShieldWidget;
class Ui_PromptDialog;

// The taller confirmation box ("確認" / "取消") of the software upgrade. Like the message box, it deletes itself
// and its shield when closed.
class PromptDialog : public QDialog
{
    Q_OBJECT
public:
    PromptDialog(QString msg, bool shield = true, QString prompt = QString(), QWidget *parent = nullptr);
    ~PromptDialog() override;

    void setInfoLabelAlignment(QFlags<Qt::AlignmentFlag> alignment);

    // 1 for "確認", 0 for "取消"; answered by the test answerer while one is installed (see ModalAnswerer).
    int exec() override;

public Q_SLOTS:
    void onClickButton();

private:
    Ui_PromptDialog *ui;
    QPointer<ShieldWidget> m_shield;
};
