#pragma once

#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>
#include <QWidget>

class QPainter;

// Up to five live value series drawn as curves that scroll from right to left over a fixed value grid. Index 0
// of a series is its newest value and sits at the right edge of the plot; older values lie one pitch (yStep
// pixels) further left each, until the plot width no longer holds them.
class WaveChart : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double minValue READ getMinValue WRITE setMinValue)
    Q_PROPERTY(double maxValue READ getMaxValue WRITE setMaxValue)
    Q_PROPERTY(double xStep READ getXStep WRITE setXStep)
    Q_PROPERTY(double yStep READ getYStep WRITE setYStep)
    Q_PROPERTY(double space READ getSpace WRITE setSpace)
    Q_PROPERTY(QString title READ getTitle WRITE setTitle)
    Q_PROPERTY(bool smooth READ getSmooth WRITE setSmooth)
    Q_PROPERTY(bool showHLine READ getShowHLine WRITE setShowHLine)
    Q_PROPERTY(bool showPoint READ getShowPoint WRITE setShowPoint)
    Q_PROPERTY(bool showPointBg READ getShowPointBg WRITE setShowPointBg)
    Q_PROPERTY(QColor bgColorStart READ getBgColorStart WRITE setBgColorStart)
    Q_PROPERTY(QColor bgColorEnd READ getBgColorEnd WRITE setBgColorEnd)
    Q_PROPERTY(QColor textColor READ getTextColor WRITE setTextColor)
    Q_PROPERTY(QColor pointColor READ getPointColor WRITE setPointColor)

public:
    // One value label left of the plot: the text and the origin of its baseline.
    struct Label
    {
        QPointF origin;
        QString text;
    };

    explicit WaveChart(QWidget *parent = nullptr);

    double getMinValue() const { return minValue; }
    double getMaxValue() const { return maxValue; }
    double getXStep() const { return xStep; }
    double getYStep() const { return yStep; }
    double getSpace() const { return space; }
    QString getTitle() const { return title; }
    bool getSmooth() const { return smooth; }
    bool getShowHLine() const { return showHLine; }
    bool getShowPoint() const { return showPoint; }
    bool getShowPointBg() const { return showPointBg; }
    QColor getBgColorStart() const { return bgColorStart; }
    QColor getBgColorEnd() const { return bgColorEnd; }
    QColor getTextColor() const { return textColor; }
    QColor getPointColor() const { return pointColor; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The layout of the last paint, as the painting uses it (the plot rectangle is empty before the first
    // paint). Series are numbered 1 to 5.
    QRectF getPlotRect() const { return plotRect; }
    QVector<double> getSeries(int series) const;
    int gridCount() const;                          // value intervals between the top and the bottom edge
    QVector<QLineF> gridLines() const;              // the dotted lines, whether or not they are shown
    QVector<Label> labels() const;
    QVector<QPointF> seriesPoints(int series) const; // the points a curve is drawn through

public Q_SLOTS:
    void addData(double value);
    void addData2(double value);
    void addData3(double value);
    void addData4(double value);
    void addData5(double value);

    void setData(const QVector<double> &data);
    void setData2(const QVector<double> &data);
    void setData5(const QVector<double> &data);

    void clearData();
    void clearData2();
    void clearData3();
    void clearData5();

    void setMinValue(double minValue);
    void setMaxValue(double maxValue);
    void setXStep(double xStep);
    void setYStep(double yStep);
    void setSpace(double space);
    void setTitle(const QString &title);
    void setSmooth(bool smooth);
    void setShowHLine(bool showHLine);
    void setShowPoint(bool showPoint);
    void setShowPointBg(bool showPointBg);
    void setBgColorStart(const QColor &bgColorStart);
    void setBgColorEnd(const QColor &bgColorEnd);
    void setTextColor(const QColor &textColor);
    void setPointColor(const QColor &pointColor);

protected:
    void paintEvent(QPaintEvent *event) override;

private Q_SLOTS:
    void updateData();

private:
    void drawBg(QPainter *painter);
    void drawBox(QPainter *painter);
    void drawText(QPainter *painter);
    void drawTitle(QPainter *painter);
    void drawPoint(QPainter *painter);

    const QVector<double> &seriesRef(int series) const;
    int maxCount() const;
    double gridSpacing(int count) const;
    double valueScale() const;

    QRectF plotRect;
    QVector<double> series1;
    QVector<double> series2;
    QVector<double> series3;
    QVector<double> series4;
    QVector<double> series5;

    double minValue = 0;
    double maxValue = 100;
    double xStep = 10;
    double yStep = 1;
    double space = 40;
    QString title;
    bool smooth = false;
    bool showHLine = true;
    bool showPoint = true;
    bool showPointBg = true;
    QColor bgColorStart = QColor(247, 254, 253);
    QColor bgColorEnd = QColor(247, 254, 253);
    QColor textColor = QColor(10, 10, 10);
    QColor pointColor = QColor(0, 0, 166);
};
