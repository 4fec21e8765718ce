#pragma once

#include "ui/IFunWidget.h"

class Ui_DataManageWidget;

// The data-management screen (screen 14): the database and the logs to and from a USB stick, the stick's signed
// data script, and the samples to and from the server for a chosen date. One object for the life of the process,
// hidden when left; every show starts it afresh (bar hidden, today's date, server buttons off until the ping
// answers) and pings the server.
//
// The stick's file work (UsbDataTransfer) runs on a worker thread behind a busy notice while the screen keeps
// answering; the server work is sent as commands and comes back as server events while this screen is current.
class DataManageWidget : public IFunWidget
{
    Q_OBJECT
public:
    static DataManageWidget *GetInstance();
    ~DataManageWidget() override;

    void updateButtonSta();
    int showMessageDlg(const QString &text, int style);
    bool checkUsbDevice();

public Q_SLOTS:
    void initWidget() override;
    QString getNameStr() override;
    void serialEventHandle(int event, QVariant value) override;
    void httpRequestEvent(int event, QVariant value) override;

    void on_btn_Importing_clicked();
    void on_btn_Export_clicked();
    void on_btn_Export_log_clicked();
    void on_btn_Importing_2_clicked();
    void on_uploadDatabtn_clicked();
    void on_downloadDatabtn_clicked();
    void on_chooseDatabtn_clicked();

private:
    DataManageWidget();

    void setStyleSheets();
    void setUsbButtonsEnabled(bool enabled);
    // The first steps of an operation on a file of the stick: the stick mounted and the file there (each else
    // with its notice), then "是" to the question.
    bool confirmStickFile(const QString &file, const QString &missing, const QString &question);
    // The same for an export: the stick mounted, its export folder found or made off the GUI thread (when a file
    // takes its name, or a link is in its place or on its way, the export's failure notice), then "是" to the
    // question. The folder below the mount folder, or empty when the export does not go on.
    QString confirmExport(const QString &question, const QString &failure);
    // Shows the bar for a transfer that starts.
    void startTransfer(const QString &format);
    // The bar and the notice at the end of a transfer.
    void endTransfer(const QString &notice, const QString &format, bool setFormat);

    Ui_DataManageWidget *ui;

    static DataManageWidget *m_pInstance;
};
