#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

// One touch wheel: a painted list of texts, the current one large in the middle between its two neighbours. It is
// dragged, turned with a mouse wheel or set by program.
//
// Dragging and snapping rely on state that painting writes (the drag offset is turned into whole-row steps, and the
// current entry's text position is recorded), so the wheel behaves as painted, not as last set.
class Tumbler : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ getCurrentIndex WRITE setCurrentIndex)
    Q_PROPERTY(QString currentValue READ getCurrentValue WRITE setCurrentValue)
    Q_PROPERTY(bool horizontal READ getHorizontal WRITE setHorizontal)
    Q_PROPERTY(QColor foreground READ getForeground WRITE setForeground)
    Q_PROPERTY(QColor background READ getBackground WRITE setBackground)
    Q_PROPERTY(QColor lineColor READ getLineColor WRITE setLineColor)
    Q_PROPERTY(QColor textColor READ getTextColor WRITE setTextColor)

public:
    explicit Tumbler(QWidget *parent = nullptr);

    QStringList getListValue() const { return listValue; }
    int getCurrentIndex() const { return currentIndex; }
    QString getCurrentValue() const { return currentValue; }
    bool getHorizontal() const { return horizontal; }
    QColor getForeground() const { return foreground; }
    QColor getBackground() const { return background; }
    QColor getLineColor() const { return lineColor; }
    QColor getTextColor() const { return textColor; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The last index any wheel of the process announced from a drag; a drag announces only a different one.
    static int sharedOldIndex();

public Q_SLOTS:
    void setListValue(const QStringList &values);
    void setCurrentIndex(int index);
    void setCurrentValue(const QString &value);
    void setHorizontal(bool value);
    void setForeground(const QColor &color);
    void setBackground(const QColor &color);
    void setLineColor(const QColor &color);
    void setTextColor(const QColor &color);

Q_SIGNALS:
    void currentIndexChanged(int index);
    void currentValueChanged(QString value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class TestAccess;
    static int s_oldIndex; // what sharedOldIndex() gives

    void drawBackground(QPainter *painter);
    void drawLine(QPainter *painter);
    void drawText(QPainter *painter, int index, int shift);
    int length() const { return horizontal ? width() : height(); }
    int along(const QPointF &pos) const { return int(horizontal ? pos.x() : pos.y()); }

    QStringList listValue;
    int currentIndex = 0;
    QString currentValue;
    bool horizontal = false;
    QColor foreground;
    QColor background;
    QColor lineColor;
    QColor textColor;

    static constexpr int rows = 3;
    int offset = 0;
    bool pressed = false;
    int pressedPos = 0;
    int currentPos = 0;
};
