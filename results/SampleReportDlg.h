#pragma once

#include "PrintData.h"
#include "ReportContent.h"

#include "ui/IDialogWidget.h"

#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QStringList>
#include <QVector>

class QLabel;
class QPainter;
class Ui_SampleReportDlg;

// The report dialog (dialog 2): the report of the sample and run that a stored row belongs to, as a scrollable
// preview of the printed page, and a summary page with the result rows and the curves at screen size. From the
// preview the page is saved as a bitmap and handed to the print worker through the main window; the dialog stays
// busy until the main window says the job is done.
class SampleReportDlg : public IDialogWidget
{
    Q_OBJECT
public:
    // The preview is narrower than its label by this much, so the page never reaches under the scroll bar.
    static constexpr int PreviewMargin = 47;

    explicit SampleReportDlg(QWidget *parent = nullptr);
    ~SampleReportDlg() override;

    // Summary rows: the distance between row tops for n rows in a bitmap of the given height (0 for none).
    static int rowPitch(int rows, int height);
    // The box of one cell (0 panel, 1 Ct, 2 result) of the row starting at y, in a bitmap of the given size.
    static QRect rowCell(int column, int y, QSize size);
    // The texts of the eleven signal marks of the summary curves, bottom ("0") to top.
    static QStringList signalLabels(int yMax);

    int yMax() const { return m_content.m_yMax; }
    const QPixmap &reportPage() const { return m_pReportPixmap; }

    QString m_key;

public Q_SLOTS:
    // The payload is the key of a sample-table row.
    void updateDialog(QVariant payload) override;
    void serialEventHandle(int event, QVariant value) override;

    void on_btnPrint_clicked();
    void on_btnPrint_2_clicked();
    void on_btnPritView_clicked();

private:
    void updateBtnEnable();

    void Results_data(PrintData_t &data);
    void drawDataPaint(QPainter *painter, PrintData_t &data);
    void drawUsbSampleDataRow(QPainter *painter, int y, QStringList row);
    void Results_line(PrintData_t &data);
    void drawLinePaint(QPainter *painter, PrintData_t &data);

    Ui_SampleReportDlg *ui;
    // The report's identity (the sample and run of the row it was opened with) and the summary curves' full scale,
    // which filling the report sets.
    ReportContent m_content;
    QPixmap m_pReportPixmap;
    QPixmap m_pDataPixmap;
    QPixmap m_pLinePixmap;
    QLabel *m_pPreviewLabel = nullptr;   // owned by the scroll area
    QVector<QPointF> m_points;
};
