#pragma once

#include <QColor>
#include <QPainterPath>
#include <QString>
#include <QWidget>

class QPainter;
class QTimer;

// A countdown gauge: a shape partly filled with water whose surface is two overlapping sine waves, with the
// value written in the middle (as a number or as hh:mm:ss). While the value lies strictly inside its range a
// 70 ms timer repaints the gauge, and every paint moves the waves on.
class ProgressWater : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int maxValue READ getMaxValue WRITE setMaxValue)
    Q_PROPERTY(int minValue READ getMinValue WRITE setMinValue)
    Q_PROPERTY(int value READ getValue WRITE setValue)
    Q_PROPERTY(double borderWidth READ getBorderWidth WRITE setBorderWidth)
    Q_PROPERTY(double waterHeight READ getWaterHeight WRITE setWaterHeight)
    Q_PROPERTY(double waterDensity READ getWaterDensity WRITE setWaterDensity)
    Q_PROPERTY(bool showValue READ getShowValue WRITE setShowValue)
    Q_PROPERTY(bool showPercent READ getShowPercent WRITE setShowPercent)
    Q_PROPERTY(bool reverse READ getReverse WRITE setReverse)
    Q_PROPERTY(QColor borderColor READ getBorderColor WRITE setBorderColor)
    Q_PROPERTY(QColor bgColor READ getBgColor WRITE setBgColor)
    Q_PROPERTY(QColor usedColor READ getUsedColor WRITE setUsedColor)
    Q_PROPERTY(QColor textColor READ getTextColor WRITE setTextColor)
    Q_PROPERTY(PercentStyle percentStyle READ getPercentStyle WRITE setPercentStyle)

public:
    enum PercentStyle {
        PercentStyle_Rect = 0,
        PercentStyle_Circle = 1,
        PercentStyle_Ellipse = 2,
        PercentStyle_Cylinder = 3
    };
    Q_ENUM(PercentStyle)

    explicit ProgressWater(QWidget *parent = nullptr);
    ~ProgressWater() override;

    int getMaxValue() const { return maxValue; }
    int getMinValue() const { return minValue; }
    int getValue() const { return value; }
    double getBorderWidth() const { return borderWidth; }
    double getWaterHeight() const { return waterHeight; }
    double getWaterDensity() const { return waterDensity; }
    bool getShowValue() const { return showValue; }
    bool getShowPercent() const { return showPercent; }
    bool getReverse() const { return reverse; }
    QColor getBorderColor() const { return borderColor; }
    QColor getBgColor() const { return bgColor; }
    QColor getUsedColor() const { return usedColor; }
    QColor getTextColor() const { return textColor; }
    PercentStyle getPercentStyle() const { return percentStyle; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Shapes, level and text as the painting uses them for the current size and state.
    QPainterPath backgroundShape() const;  // the outlined, bgColor-filled shape
    QPainterPath waterShape() const;       // the shape the water is clipped to
    double surfaceLevel() const;           // y of the still water surface (the wave's middle line)
    double getOffset() const { return offset; }
    QString valueText() const;
    int valuePixelSize() const;

public Q_SLOTS:
    void setRange(int minValue, int maxValue);
    void setMinValue(int minValue);
    void setMaxValue(int maxValue);
    void setValue(int value);
    void setWaterHeight(double waterHeight);
    void setBorderWidth(double borderWidth);
    void setWaterDensity(double waterDensity);
    void setShowValue(bool showValue);
    void setShowPercent(bool showPercent);
    void setReverse(bool reverse);
    void setBorderColor(const QColor &borderColor);
    void setBgColor(const QColor &bgColor);
    void setUsedColor(const QColor &usedColor);
    void setTextColor(const QColor &textColor);
    void setPercentStyle(ProgressWater::PercentStyle percentStyle);
    void start();
    void stop();

Q_SIGNALS:
    void valueChanged(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The water area: the circle's square, or the widget inset by the border width.
    struct WaterArea
    {
        int side = 0; // circle only
        int startX = 0;
        int startY = 0;
        int endX = 0;
        int endY = 0;
    };
    WaterArea waterArea() const;
    double waveLevel(const WaterArea &area) const;

    void drawBg(QPainter *painter);
    void drawProgress(QPainter *painter);
    void drawValue(QPainter *painter);

    int maxValue = 0;
    int minValue = 0;
    int value = 0;
    double borderWidth = 0;
    double waterHeight = 0.02;
    double waterDensity = 2.0;
    bool showValue = true;
    bool showPercent = true;
    bool reverse = false;
    QColor borderColor = QColor(0, 155, 77);
    QColor bgColor = QColor(255, 255, 255);
    QColor usedColor = QColor(100, 184, 255);
    QColor textColor = QColor(0, 0, 0);
    PercentStyle percentStyle = PercentStyle_Circle;
    double offset = 0;
    QTimer *timer = nullptr;
};
