#pragma once

#include "ui/IDialogWidget.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QTime>

class QButtonGroup;
class QStandardItemModel;
class Ui_SampleSplineDlg;

// The curve dialog (dialog 4): the amplification curves of the stored run that a history row belongs to, up to
// sixteen (FAM and HEX of eight wells), with the threshold line, and a table of the drawn curves. The well
// buttons and the two channel boxes choose what is drawn.
class SampleSplineDlg : public IDialogWidget
{
    Q_OBJECT
public:
    static constexpr int Curves = 16;
    static constexpr int Wells = 8;
    static constexpr double Threshold = 40.0;

    explicit SampleSplineDlg(QWidget *parent = nullptr);
    ~SampleSplineDlg() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    int fullScale() const { return m_fullScale; }
    // How many times the plot was drawn from the run's rows (not counting repaints of the finished picture).
    int drawings() const { return m_drawings; }
    // The texts of the eleven scale marks, bottom ("0") to top.
    static QStringList scaleLabels(int fullScale);

    QString m_key; // the key of the history row the dialog was opened with

public Q_SLOTS:
    // The payload is the key of a sample-table row.
    void updateDialog(QVariant payload) override;
    void onBtnJudge(int well);
    void onFamHexBtnjudge(int channel);
    void on_btnRunStop_2_clicked();

private:
    // One finished row of the run, as the dialog reads it.
    struct CurveRow
    {
        int panelType = 0;
        QString sampleId;
        int sbtId = 0;
        int curve = 0;      // curve index, 0 to 15
        int channel = 0;    // isDone: 1 FAM, 2 HEX
        int result = 0;
        double data[40] = {};
        double ctValue = 0;
        double proData[40] = {};
    };

    void initTabwidget();
    void Paint();
    void Results_data();
    // The finished rows of the run, newest key first; rows whose curve index is no curve are left out.
    QList<CurveRow> runRows() const;
    double gainOf(const CurveRow &row) const;
    void recomputeFullScale();
    void requestRedraw();
    static int fullScaleOf(int scale);

    Ui_SampleSplineDlg *ui;
    QStandardItemModel *m_model;
    QButtonGroup *m_wellGroup;
    QButtonGroup *m_channelGroup;

    QDate m_date;
    QTime m_time;
    QList<QColor> m_colors;
    bool m_curveSelected[Curves] = {};
    bool m_channelSelected[2] = {true, true};
    int m_lastValue[Curves] = {};
    QList<QStringList> m_resultRows;
    int m_fullScale = 800;
    bool m_redrawPlot = true;
    bool m_refillTable = true;
    bool m_rawData = false;
    bool m_testMode = false;
    double m_threshold = Threshold;

    // The finished plot: drawn again only when the selection changed, shown at every paint of the area.
    QPixmap m_plot;
    int m_drawings = 0;
};
