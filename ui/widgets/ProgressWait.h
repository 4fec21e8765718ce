#pragma once

#include <QColor>
#include <QWidget>

class ClockTimer;

// A painted busy indicator: a small figure in one of seven styles that moves on its own, driven by a step counter
// that a timer advances, optionally with a percent text in the middle.
class ProgressWait : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool clockWise READ getClockWise WRITE setClockWise)
    Q_PROPERTY(bool showPercent READ getShowPercent WRITE setShowPercent)
    Q_PROPERTY(int currentValue READ getCurrentValue WRITE setCurrentValue)
    Q_PROPERTY(int maxValue READ getMaxValue WRITE setMaxValue)
    Q_PROPERTY(int interval READ getInterval WRITE setInterval)
    Q_PROPERTY(BarStyle barStyle READ getBarStyle WRITE setBarStyle)
    Q_PROPERTY(QColor background READ getBackground WRITE setBackground)
    Q_PROPERTY(QColor foreground READ getForeground WRITE setForeground)
    Q_PROPERTY(QColor textColor READ getTextColor WRITE setTextColor)

public:
    enum BarStyle {
        BarStyle_Arc = 0,           // a turning two-tone disc
        BarStyle_RoundCircle = 1,   // dots on a circle
        BarStyle_Pie = 2,           // a turning sector
        BarStyle_Line = 3,          // spokes
        BarStyle_Ring = 4,          // a ring with a turning arc
        BarStyle_SingleCircle = 5,  // a growing circle
        BarStyle_DoubleCircle = 6,  // two pulsing circles
    };
    Q_ENUM(BarStyle)

    explicit ProgressWait(QWidget *parent = nullptr);
    ~ProgressWait() override;

    bool getClockWise() const { return clockWise; }
    bool getShowPercent() const { return showPercent; }
    int getCurrentValue() const { return currentValue; }
    int getMaxValue() const { return maxValue; }
    int getInterval() const { return interval; }
    BarStyle getBarStyle() const { return barStyle; }
    QColor getBackground() const { return background; }
    QColor getForeground() const { return foreground; }
    QColor getTextColor() const { return textColor; }

    // The percent text the indicator shows now; empty when it shows none.
    QString percentText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    void setClockWise(bool value);
    void setShowPercent(bool value);
    void setCurrentValue(int value);
    void setMaxValue(int value);
    void setInterval(int value);
    void setBarStyle(BarStyle style);
    void setBackground(const QColor &color);
    void setForeground(const QColor &color);
    void setTextColor(const QColor &color);
    // true stops the counter, false starts it again; either when it is not so already.
    void setStop(bool stop);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private Q_SLOTS:
    void updateValue();

private:
    void drawArc(QPainter *painter);
    void drawRoundCircle(QPainter *painter);
    void drawPie(QPainter *painter);
    void drawLine(QPainter *painter);
    void drawRing(QPainter *painter);
    void drawSingleCircle(QPainter *painter);
    void drawDoubleCircle(QPainter *painter);
    void drawValue(QPainter *painter);
    // The turn of the arc, pie and ring styles, in degrees.
    int turnAngle() const;
    void resetCircles();

    bool clockWise = true;
    bool showPercent = false;
    int currentValue = 0;
    int maxValue = 10;
    int interval = 100;
    int minRadius = 20;
    int maxRadius = 40;
    int offsetRadius = 6;
    int leftRadius = 20;
    int rightRadius = 40;
    bool leftIncrease = true;
    bool rightIncrease = false;
    BarStyle barStyle = BarStyle_Line;
    QColor background;
    QColor foreground;
    QColor textColor;
    ClockTimer *timer;
};
