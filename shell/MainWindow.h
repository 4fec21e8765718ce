#pragma once

#include "WorkerThreads.h"

#include "core/Common.h"
#include "ui/IDialogWidget.h"
#include "ui/IFunWidget.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QVariant>
#include <memory>

class DbManage;
class HttpFun;
class PrintFactory;
class QEvent;
class QFileSystemWatcher;
class QThread;
class QTimer;
class Ui_MainWindow;
class ClockHold;
class WifiConnect;

// The one top-level window: title bar (clock, status icons, screen title), status bar (shutdown, temperature,
// version, logo), and between them the current screen or the open numbered dialog. It is also the application-wide
// event filter and the end of the command bus of every screen and dialog.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The window, once constructed.
    static MainWindow *GetInstance();

    // The entry point hands over the database manager right after construction.
    void setDbManage(DbManage *dbManage) { m_pDbManage = dbManage; }
    DbManage *dbManage() const { return m_pDbManage; }

    // First screen, window shown, power-on entries of the operation log.
    void run();

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Writes the stored back-light level to the panel and stores it again.
    static void setBackLight();

    // Ends the worker threads, last started first; their worker objects end with them. The destructor and the
    // end of the event loop call it; afterwards print jobs are dropped.
    void stopWorkerThreads();
    // The worker threads still running, in the order they were started.
    QList<QThread *> workerThreads() const { return m_workers.threads(); }
    HttpFun *httpFun() const;
    // The network-status and time keeper, once run() has started it.
    WifiConnect *wifiConnect() const;
    PrintFactory *printFactory() const;
    // Print jobs handed to the print worker and not yet reported finished, per route.
    int printJobCount(PrintWay way) const { return m_printJobCount[way]; }
    // Seconds left of the awaited time-sequence run; -1 when none is counted.
    int outTimecount() const { return m_outTimecount; }

    // Navigation state, for the screens' owners and the tests.
    IFunWidget *currentFunWidget() const { return m_curFunWidget; }
    int currentFunWidgetId() const { return m_curFunWidgetId; }
    IDialogWidget *currentDialogWidget() const { return m_curDialogWidget; }
    int currentDialogWidgetId() const { return m_curDialogWidgetId; }
    QList<int> backStack() const { return prevWidgetIdList; }
    bool isUdiskExist() const { return m_isUdiskExist; }
    bool isUsbPrinterExist() const { return m_isUsbPrinterExist; }

public Q_SLOTS:
    // Command bus of the current screen and the open dialog.
    void sendCtlCmdSlot(int cmd, QVariant value);
    // Events for the open dialog or the current screen.
    void serialEventSlot(int event, QVariant value);
    // Server answers and progress, for the screens that deal with the server.
    void httpEventSlot(int event, QVariant value);
    // A print job of the route has ended.
    void printEvent(int way, QVariant value);
    // PC-link events: none of them concerns the window.
    void networkEventSlot(int event, QVariant value);

    void switchFunctionWidgetSlot(int widget, QVariant value);
    void switchDialogWidgetSlot(int dialog, QVariant payload);
    void funDialogEventSlot(int event);

    void updateSysTime();
    void updateDateFormat();
    void updateTempValue(QVariant value);
    void updateUSBIcon(bool present);
    void dealWifiSig(bool connected);
    void dealEthernetSig(bool connected);
    // Shows the corner mark of a screen; a show flag of 0 leaves the mark as it is.
    void setWindowCornerMark(int show, int widget);
    void setPrint();
    void setStyle();
    // A change under "/dev/": looks for the USB stick and the USB printer.
    void fileChangedSlot(QString path);
    void systemTimerHandle();

    void slotSub();

Q_SIGNALS:
    void setPrinterType(int type);
    void startPrint(int way, int kind, QVariant job);
    void UpdateSocketInfo();
    void sendHttpRequest(int cmd, QVariant value);
    void senmNtpOnOff(bool on);
    void send_get_net_time(bool request);

protected:
    void changeEvent(QEvent *event) override;

private Q_SLOTS:
    void on_homeBtn_clicked();
    void on_backBtn_clicked();
    void on_btnShutdown_clicked();
    void on_btnUishow_clicked();

private:
    void followSettings();
    void setDateFormat(int format);
    void wifiTest();
    void initWorkerThreads();
    // Hands the job to the print worker while a screen that prints is current; false when it was not handed over.
    bool printProc(PrintWay way, QVariant job);
    void cmdAckErr(QVariant value);
    void touchCalibration();
    void reopenDatabase();
    // Closes the open dialog without a dialog event: disconnected first, so nothing it sends on closing arrives.
    void closeDialog();
    void applyFrame(int widget);
    void saveDebugScreenshot();
    static void hideMouseCursor();

    DbManage *m_pDbManage = nullptr;
    Ui_MainWindow *ui;

    IFunWidget *m_curFunWidget = nullptr;
    int m_curFunWidgetId = -1;
    bool m_isBack = false;
    QList<int> prevWidgetIdList;
    QPointer<IDialogWidget> m_curDialogWidget;
    int m_curDialogWidgetId = -1;

    QFileSystemWatcher *m_fileWatcher = nullptr;
    bool m_isUdiskExist = false;
    bool m_isUsbPrinterExist = false;
    QTimer *m_systemTimer = nullptr;
    QString m_dateFormatStr;
    int m_language = 0;   // the stored language, followed as it changes

    // The worker threads; the controller link and the PC link are the single objects of their classes.
    WorkerThreads m_workers;
    QPointer<QThread> m_comThread;
    QPointer<QThread> m_netThread;
    QPointer<QThread> m_httpThread;
    QPointer<QThread> m_workThread;
    QPointer<QThread> m_wifiThread;
    QPointer<HttpFun> m_pHttpFun;
    QPointer<PrintFactory> m_pPrintFactory;
    QPointer<WifiConnect> m_pWifiConnect;
    std::shared_ptr<ClockHold> m_clockHold;   // the keeper's, held here from a run's start to its end (command 51)

    int m_printJobCount[2] = {0, 0};
    bool m_isShowTemp = false;

    // Countdown in seconds of a time-sequence run (-1: idle), counting while the run is awaited.
    int m_outTimecount = -1;
    bool m_isWaitTimeSeq = false;

    // Writes to the USB stick (the debug screenshot), one after another, never on the GUI thread. Last, so that it
    // goes first and waits for a write under way.
    QThreadPool m_stickWrites;

    static MainWindow *m_pInstance;
};
