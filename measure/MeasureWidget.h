#pragma once

// The measurement screen (screen 1), the first screen of the program: the eight wells, the start of a run, its
// supervision while it goes on and its end.
//
// Threads. The screen, the run engine object and both of the screen's timers live in the GUI thread. The engine's
// signals come from its lid and heat threads and arrive queued. The engine's MachineStop() waits for those threads
// and blocks for at least 5 s, so an early end runs it in the screen's stop thread ("heatMachineStopThread"); the
// GUI thread never waits for the engine while a run can still end. Message boxes run nested event loops, so
// temperatures and fault codes that arrive while one is open are handled at once and may open further boxes.
//
// Run objects. The engine and the stop thread of a run are kept until the next start, which releases them; it
// waits for the stop thread first should that still run. The two timers and the two button groups are made once.

#include "measure/Pcrlist.h"
#include "ui/IFunWidget.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QStringList>
#include <QThread>
#include <QVector>

class ClockTimer;
class MachineControl;
class MeasureWidget;
class QButtonGroup;
class QPainter;
class QToolButton;
struct CurveRow;
class QDateTime;
class SampleInfoAccess;
class SampleInfoModel;
class Ui_MeasureWidget;

// Runs the engine's stop away from the GUI thread, then parts the engine's run signals from the screen.
class MachineStop_HeatThread : public QThread
{
    Q_OBJECT
public:
    explicit MachineStop_HeatThread(MeasureWidget *screen);

protected:
    void run() override;

private:
    MeasureWidget *m_screen;
};

class MeasureWidget : public IFunWidget
{
    Q_OBJECT
public:
    static constexpr int Curves = 16;
    static constexpr int Wells = 8;

    static MeasureWidget *GetInstance();
    ~MeasureWidget() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The record of a curve index (0 to 7 the FAM record of well 1 to 8, 8 to 15 their HEX records).
    SampleInfoModel *record(int curve) const { return m_sampleList.value(curve); }
    int runState() const { return m_runState; }
    int pcrArg() const { return m_pcrArg; }
    // The curve mask given to the engine at the last start.
    unsigned short channelMask() const { return m_channelMask; }
    MachineControl *machine() const { return m_machine; }
    MachineStop_HeatThread *stopThread() const { return m_stopThread; }

    // Plot and results state, as the run page and the results page use it.
    int yScaleMax() const { return m_yScaleMax; }
    int paintCount() const { return m_paintCount; }
    double thresholdLine() const { return m_thresholdLine; }
    bool isResultReady() const { return m_isResultReady; }
    bool needsRepaint() const { return m_needRepaint != 0; }
    const QList<QStringList> &resultRows() const { return m_resultRows; }
    bool channelShown(int curve) const { return m_channelShown.value(curve); }
    QColor curveColor(int curve) const { return curve >= 0 && curve < Curves ? m_curveColors[curve] : QColor(); }
    int cyclesReceived() const { return m_cyclesReceived; }
    // The values of a curve index in one of its three lists: 0 working, 1 copy, 2 raw.
    QVector<int> curveValues(int list, int curve);

    // A panel's short name as a well button shows it: cut after 14 characters (keeping a line break that follows),
    // and after 30.
    static QString shortenedName(const QString &name);

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    bool isQuit(bool byBack) override;
    QString getNameStr() override;
    void serialEventHandle(int event, QVariant value) override;
    void httpRequestEvent(int event, QVariant value) override;

    // The run's values of one cycle; the per-cycle collection takes them.
    void ReadFloureEventHandle(QVariant vRowInfo);
    void DealHeatTemp(double temp);
    void DealLidTemp(double temp);
    void DealTestStatue(QVariant code);
    void MachineStopSta(bool done);

private Q_SLOTS:
    void on_btnStart_clicked();
    void onBtnJudge(int btn);
    void onBtnPaint(int btn);
    void showtimerHandle();
    void on_btnReport_clicked();
    void on_btnRunStop_clicked();
    void updateTempValue();
    void on_btnRunStop_2_clicked();
    void on_btnBackRun_clicked();
    void on_StealthButton_clicked();
    void labelPaint();
    void drawLegendText(QPainter *painter);
    void stopTest();
    void getResultsData();

private:
    friend class MachineStop_HeatThread;

    MeasureWidget();

    // Recomputes what follows from the records: kits, well buttons, flags, the program and the two buttons.
    void updateBtnEnable();
    void expandKits();
    void resetRunData();
    void startCountdown();
    void showNotice(const QString &text);
    // The first reading of a run becomes the reference; one below 10 deg C stops the run.
    void takeFirstReading(double &reference, double temp);
    // Counts an implausible reading (never taken as the reference); the one after the tolerated ones stops the run
    // with the message, and confirming the message starts the count again.
    void countImplausible(int &count, int tolerated, const QString &message);
    // The run page's end look: the stop button becomes the way back, the legend replaces the temperatures.
    void showBackButton();
    void showLegend();
    void stopEngineIfRunning();
    void releaseRun();
    // Per-cycle collection and the analysis at the fortieth reading.
    bool isCycleVector(const QVariant &value) const;
    void dealDropData(int curve, int position);
    void analyse();
    // Stores one analysed row and uploads it, stored or not; true when it was stored.
    bool storeRow(const CurveRow &curve, SampleInfoModel &row, SampleInfoAccess &access, const QDateTime &at,
                  QStringList &failed);

    // The redraw request: the y scale from the shown curves, the number of points, and a repaint of the plot.
    void requestRedraw();
    int setyscalemax(int curve);
    // The plot onto its picture, which the frame shows.
    void Paint();
    // The axes, curves and threshold of the plot and of the results chart; they differ in the right margin and in
    // how curves and labels are drawn.
    void drawPlot(QPainter *painter, int width, int height, bool chart);
    void Results_data();
    void drawUsbPrintData(QPainter *painter);
    void drawUsbSampleDataRow(QPainter *painter, int y, QStringList row);
    void Results_line();
    void drawUsbPrintline(QPainter *painter);

    QToolButton *wellButton(int well) const;
    QToolButton *curveToggle(int well) const;

    Ui_MeasureWidget *ui;
    QList<SampleInfoModel *> m_sampleList;
    List m_workList[Curves];
    List m_copyList[Curves];
    List m_rawList[Curves];
    Pcrlist m_lists;
    quint16 m_cyclesReceived = 0;
    QVector<bool> m_channelUsed;
    QVector<bool> m_channelShown;
    int m_pcrArg = 0;
    int m_runState = 0;
    int m_runSeconds = -1;
    int m_remainSeconds = -1;
    ClockTimer *m_countdownTimer = nullptr;
    ClockTimer *m_gaugeTimer = nullptr;
    double m_blockTemp = 20.0;
    double m_lidTemp = 0.0;
    int m_blockJumpCount = 0;
    int m_blockOverCount = 0;
    int m_lidJumpCount = 0;
    int m_lidOverCount = 0;
    int m_needRepaint = 0;
    int m_yScaleMax = 5000;
    int m_paintCount = 0;
    double m_thresholdLine = 40.0;
    bool m_isResultReady = false;
    QColor m_curveColors[Curves];
    QList<QStringList> m_resultRows;
    QVector<QPointF> m_plotPoints;
    // The last drawn plot: paints of the frame between two redraw requests show it again without drawing it.
    QPixmap m_plotPicture;
    unsigned short m_channelMask = 0;
    MachineStop_HeatThread *m_stopThread = nullptr;
    MachineControl *m_machine = nullptr;
    QButtonGroup *m_wellGroup = nullptr;
    QButtonGroup *m_curveGroup = nullptr;

    static MeasureWidget *m_pInstance;
};
