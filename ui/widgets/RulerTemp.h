/*
 * Separates what a user configures from what the painting works out. Each configured field has a
 * Qt property with a getter and a slot, so code and Qt's property system reach it by the same
 * route. The derived state (geometry, displayValue and downward) has getters but no setters. value
 * is what was set, while displayValue is what the tube shows, and the two can differ while an
 * animation runs. The scale and the user marks are also offered as plain shapes, so they can be
 * inspected without a painter.
 */
#pragma once

#include <QColor>
#include <QLineF>
#include <QPolygon>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVector>
#include <QWidget>

// Only pointers to these two classes appear below, so declaring them is enough here; code that
// calls into them needs the full headers.
class QPainter;
class QTimer;

// A painted thermometer: a tube with a bulb at its foot, filled up to the shown value, with a scale on one or
// both sides and optional marks at a user value. A new value is shown at once or approached in steps of
// animationStep every 10 ms.
class RulerTemp : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double minValue READ getMinValue WRITE setMinValue)
    Q_PROPERTY(double maxValue READ getMaxValue WRITE setMaxValue)
    Q_PROPERTY(double value READ getValue WRITE setValue)
    Q_PROPERTY(int precision READ getPrecision WRITE setPrecision)
    Q_PROPERTY(int longStep READ getLongStep WRITE setLongStep)
    Q_PROPERTY(int shortStep READ getShortStep WRITE setShortStep)
    Q_PROPERTY(int space READ getSpace WRITE setSpace)
    Q_PROPERTY(bool animation READ getAnimation WRITE setAnimation)
    Q_PROPERTY(double animationStep READ getAnimationStep WRITE setAnimationStep)
    Q_PROPERTY(bool showUserValue READ getShowUserValue WRITE setShowUserValue)
    Q_PROPERTY(double userValue READ getUserValue WRITE setUserValue)
    Q_PROPERTY(QColor userValueColor READ getUserValueColor WRITE setUserValueColor)
    Q_PROPERTY(QColor bgColorStart READ getBgColorStart WRITE setBgColorStart)
    Q_PROPERTY(QColor bgColorEnd READ getBgColorEnd WRITE setBgColorEnd)
    Q_PROPERTY(QColor lineColor READ getLineColor WRITE setLineColor)
    Q_PROPERTY(QColor barBgColor READ getBarBgColor WRITE setBarBgColor)
    Q_PROPERTY(QColor barColor READ getBarColor WRITE setBarColor)
    Q_PROPERTY(BarPosition barPosition READ getBarPosition WRITE setBarPosition)
    Q_PROPERTY(TickPosition tickPosition READ getTickPosition WRITE setTickPosition)

public:
    enum BarPosition {
        BarPosition_Left = 0,
        BarPosition_Right = 1,
        BarPosition_Center = 2
    };
    // Registers the enumerators with the meta-object system, so the property can be read and
    // written by name. It has to follow the enum it names.
    Q_ENUM(BarPosition)

    enum TickPosition {
        // Left and Right are separate bits and Both is their union (1 | 2 = 3), with Null having
        // neither. Renumbering would break that relation as well as any number stored from
        // outside.
        TickPosition_Null = 0,
        TickPosition_Left = 1,
        TickPosition_Right = 2,
        TickPosition_Both = 3
    };
    Q_ENUM(TickPosition)

    // One tick of a scale; long ticks carry their label and the box it is drawn in.
    struct Tick
    {
        QLineF line;
        // A Tick starts as a short one without a label; text and textRect matter only once this is
        // true.
        bool isLong = false;
        QString text;
        QRect textRect;
    };

    explicit RulerTemp(QWidget *parent = nullptr);
    ~RulerTemp() override;

    double getMinValue() const { return minValue; }
    double getMaxValue() const { return maxValue; }
    // The value that was set, even while the tube is still on its way there; getDisplayValue()
    // gives the shown one.
    double getValue() const { return value; }
    int getPrecision() const { return precision; }
    int getLongStep() const { return longStep; }
    int getShortStep() const { return shortStep; }
    int getSpace() const { return space; }
    bool getAnimation() const { return animation; }
    double getAnimationStep() const { return animationStep; }
    bool getShowUserValue() const { return showUserValue; }
    double getUserValue() const { return userValue; }
    QColor getUserValueColor() const { return userValueColor; }
    QColor getBgColorStart() const { return bgColorStart; }
    QColor getBgColorEnd() const { return bgColorEnd; }
    QColor getLineColor() const { return lineColor; }
    QColor getBarBgColor() const { return barBgColor; }
    QColor getBarColor() const { return barColor; }
    BarPosition getBarPosition() const { return barPosition; }
    TickPosition getTickPosition() const { return tickPosition; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Geometry and shown state as the painting uses them (barRect and circleRect are those of the last paint).
    int getBarWidth() const { return barWidth; }
    int getBarHeight() const { return barHeight; }
    int getRadius() const { return radius; }
    int getBarX() const { return barX; }
    QRectF getBarRect() const { return barRect; }
    QRectF getCircleRect() const { return circleRect; }
    bool getDownward() const { return downward; }
    double getDisplayValue() const { return displayValue; }
    QString displayText() const;                    // the text in the bulb
    QLineF scaleLine(bool leftSide) const;
    // Covers one side per call and returns the ticks by value, so changing the result does not
    // touch the widget.
    QVector<Tick> scaleTicks(bool leftSide) const;
    QVector<QPolygon> userValueMarks() const;       // none unless shown, one per side the ticks are on

public Q_SLOTS:
    void setRange(double minValue, double maxValue);
    // Both arguments must have the same type: setRange(0, 37.5) fits neither overload better and
    // does not compile, while setRange(0.0, 37.5) does.
    void setRange(int minValue, int maxValue);
    void setMinValue(double minValue);
    void setMaxValue(double maxValue);
    void setValue(double value);
    // Because setValue is overloaded, a connection by member pointer has to choose one, for
    // example with qOverload<double>(&RulerTemp::setValue). The same goes for setRange and
    // setUserValue.
    void setValue(int value);
    void setPrecision(int precision);
    void setLongStep(int longStep);
    void setShortStep(int shortStep);
    void setUserValue(double userValue);
    void setUserValue(int userValue);
    void setSpace(int space);
    void setAnimation(bool animation);
    void setAnimationStep(double animationStep);
    void setShowUserValue(bool showUserValue);
    void setUserValueColor(const QColor &userValueColor);
    void setBgColorStart(const QColor &bgColorStart);
    void setBgColorEnd(const QColor &bgColorEnd);
    void setLineColor(const QColor &lineColor);
    void setBarBgColor(const QColor &barBgColor);
    void setBarColor(const QColor &barColor);
    // The enum is written with its class because string-based connections compare parameter type
    // names as text.
    void setBarPosition(RulerTemp::BarPosition barPosition);
    void setTickPosition(RulerTemp::TickPosition tickPosition);

Q_SIGNALS:
    // Exists in the double form only, so it can be connected by pointer without choosing an
    // overload.
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private Q_SLOTS:
    void updateValue();

private:
    // Takes and returns nothing, so its results can reach the drawing methods only through the
    // members.
    void computeGeometry();
    void drawBg(QPainter *painter);
    void drawRuler(QPainter *painter, bool leftSide);
    void drawBarBg(QPainter *painter);
    void drawBar(QPainter *painter);
    void drawValue(QPainter *painter);

    // These three are const: they answer from the current state and cannot alter the stored
    // geometry.
    double baseY() const;
    double pixelsPerUnit() const;
    int inset() const;

    // The setters' parameters carry the same names as these fields, so inside a setter the field
    // has to be written as this->minValue and so on.
    double minValue = 0;
    double maxValue = 100;
    double value = 0;
    int precision = 0;
    // By default one long step spans five short ones (10 / 2).
    int longStep = 10;
    int shortStep = 2;
    int space = 10;
    bool animation = false;
    // In value units per step. With 1.0, a change from 0 to 30 takes 30 steps, about 300 ms.
    double animationStep = 1.0;
    bool showUserValue = false;
    double userValue = 80;
    QColor userValueColor = QColor(255, 107, 107);
    // Start and end are both white by default, so the background looks plain until one of them is
    // changed.
    QColor bgColorStart = QColor(255, 255, 255);
    QColor bgColorEnd = QColor(255, 255, 255);
    QColor lineColor = QColor(0, 0, 0);
    QColor barBgColor = QColor(230, 230, 230);
    QColor barColor = QColor(100, 184, 255);
    BarPosition barPosition = BarPosition_Center;
    TickPosition tickPosition = TickPosition_Both;

    // Derived, not configured: zero until the geometry has been worked out.
    int barWidth = 0;
    int barHeight = 0;
    int radius = 0;
    int barX = 0;
    QRectF barRect;
    QRectF circleRect;
    bool downward = false;
    // Starts equal to value, so a new widget has no distance to animate.
    double displayValue = 0;
    QTimer *timer = nullptr;
};
