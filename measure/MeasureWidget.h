#pragma once

// The measurement screen (screen 1), the first screen of the program: the eight wells, the start of a run, the run
// page while it goes on and its end.
//
// The screen makes a Run (measure/Run.h) at each start, draws what it reports (its state, the temperatures it
// takes, the curves, the rule that ended it) and asks it to start and stop; the run owns the engine, the rules that
// end it, the curve lists, the analysis, the rows and their commit and uploads.
//
// Threads. The screen, its run and both of the screen's timers live in the GUI thread; the run's signals reach the
// screen directly. The engine's stop runs in the run's stop thread; the GUI thread never waits for the engine while
// a run can still end. Message boxes run nested event loops, so temperatures and fault codes that arrive while one
// is open are handled at once; the run reports only the first rule that ends it, so an ending shows one box. The
// screen's notices open one at a time, in the order they were said: the failure to store a run's rows, said at
// its analysis, is read before the run's end that follows it.
//
// Run objects. A run is kept until the next start, which releases it. A start while the earlier run still stops
// (its heaters' stop sequence takes 5 s) waits for that stop behind a busy box, handling events meanwhile, so the
// new run drives the board only once the old one has let it go and the screen never stops answering. The two
// timers and the two button groups are made once.

#include "measure/Run.h"
#include "ui/IFunWidget.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QStringList>
#include <QThread>
#include <QVector>
#include <functional>

class ClockTimer;
class Instrument;
class QButtonGroup;
class QPainter;
class QToolButton;
class SampleInfoModel;
class Ui_MeasureWidget;

class MeasureWidget : public IFunWidget
{
    Q_OBJECT
public:
    static constexpr int Curves = 16;
    static constexpr int Wells = 8;

    // The run page's state, by the numbers the system gives it.
    enum class RunState {
        Idle = 0,                  // the wells page
        Running = 1,               // started
        Finished = 2,              // the engine's normal end, or a time-sequence run done
        Stopped = 3,               // ended early: stopped, or an ending rule fired
        TimeFileRejected = 4,      // the controller refused the time-sequence file
        TimeSequenceTimedOut = 5,  // a time-sequence run timed out
        TestState7 = 7,            // set by the controller's event 30
    };
    Q_ENUM(RunState)

    static MeasureWidget *GetInstance();
    ~MeasureWidget() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The record of a curve index (0 to 7 the FAM record of well 1 to 8, 8 to 15 their HEX records).
    SampleInfoModel *record(int curve) const { return m_sampleList.value(curve); }
    RunState runState() const { return m_runState; }
    int pcrArg() const { return m_pcrArg; }
    // The curve mask given to the engine at the last start.
    unsigned short channelMask() const { return m_channelMask; }
    // The instrument whose drivers every run borrows, given by its owner before the first start.
    void setInstrument(Instrument *instrument) { m_instrument = instrument; }
    // The run of the last start, until the next start releases it.
    Run *run() const { return m_run; }
    MachineControl *machine() const { return m_run ? m_run->machine() : nullptr; }
    MachineStop_HeatThread *stopThread() const { return m_run ? m_run->stopThread() : nullptr; }

    // Plot and results state, as the run page and the results page use it.
    int yScaleMax() const { return m_yScaleMax; }
    int paintCount() const { return m_paintCount; }
    double thresholdLine() const { return m_thresholdLine; }
    bool isResultReady() const { return m_isResultReady; }
    bool needsRepaint() const { return m_needRepaint != 0; }
    const QList<QStringList> &resultRows() const { return m_resultRows; }
    bool channelShown(int curve) const { return m_channelShown.value(curve); }
    QColor curveColor(int curve) const { return curve >= 0 && curve < Curves ? m_curveColors[curve] : QColor(); }
    int cyclesReceived() const { return m_run ? m_run->cyclesReceived() : 0; }
    // The values of a curve index in one of its run's three lists: 0 working, 1 copy, 2 raw.
    QVector<int> curveValues(int list, int curve) { return m_run ? m_run->curveValues(list, curve) : QVector<int>(); }

    // A panel's short name as a well button shows it: a first line of more than 14 characters keeps 14 of them,
    // its first and last seven around "..." (the line break and what follows it kept); a name still longer than 30
    // characters cuts what follows its first line in the middle likewise, to 30 in all.
    static QString shortenedName(const QString &name);
    // The results page's table: the font of its rows, and the four cells (sample id, test item, Ct, verdict) of the
    // row drawn at y in a picture of the given size.
    static QFont resultsFont();
    static QList<QRect> resultCells(const QSize &picture, int y);

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    bool isQuit(bool byBack) override;
    QString getNameStr() override;
    void serialEventHandle(int event, QVariant value) override;
    void httpRequestEvent(int event, QVariant value) override;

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
    void getResultsData();

private:
    MeasureWidget();

    // Recomputes what follows from the records: kits, well buttons, flags, the program and the two buttons.
    void updateBtnEnable();
    void expandKits();
    void resetRunData();
    void startCountdown();
    // At each cycle's reading the time left becomes the cycles still to come at the pace of the last one, plus the
    // engine's end: the estimate of the start does not know how fast the block ramps.
    void recountRemaining();
    // A notice of the run page, with the shield; `confirmed` runs once the user has confirmed it. A notice said while
    // another one of the screen is open waits for that one to be confirmed: the first said is the first read, and
    // no later notice opens over it (the run's end that comes while its rows' failure is open does not hide it).
    void showNotice(const QString &text, std::function<void()> confirmed = {});
    // What the run reports: its state, and the rule that ended it (shown as its message).
    void showRunState(Run::State state);
    void showHalt(Run::Cause cause);
    // The run page's look once the run has ended early, and once it has finished.
    void showStopped();
    void showFinished();
    // The run page's end look: the stop button becomes the way back, the legend replaces the temperatures.
    void showBackButton();
    void showLegend();
    // Lets the earlier run go before a start: waits for its stop, with the events going on, then deletes it.
    void releaseRun();
    // What the run reports at the end of its analysis.
    void showRowsStored(const QStringList &failedKeys);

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
    QVector<bool> m_channelUsed;
    QVector<bool> m_channelShown;
    int m_pcrArg = 0;
    RunState m_runState = RunState::Idle;
    int m_runSeconds = -1;
    int m_remainSeconds = -1;
    // The countdown's start, the run's cycle count and the clock time of the last cycle's reading (-1 before it).
    qint64 m_countdownStartMs = 0;
    int m_runCycles = 0;
    qint64 m_lastReadingMs = -1;
    ClockTimer *m_countdownTimer = nullptr;
    ClockTimer *m_gaugeTimer = nullptr;
    // The temperatures the run took as its references, as the gauges show them.
    double m_blockTemp = 20.0;
    double m_lidTemp = 0.0;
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
    Run *m_run = nullptr;
    Instrument *m_instrument = nullptr;
    // The notices said while one of them is open, in the order they were said.
    struct Notice {
        QString text;
        std::function<void()> confirmed;
    };
    QList<Notice> m_notices;
    bool m_noticeOpen = false;
    QButtonGroup *m_wellGroup = nullptr;
    QButtonGroup *m_curveGroup = nullptr;

    static MeasureWidget *m_pInstance;
};
