#pragma once

#include <QString>
#include <QWidget>

class ClockTimer;
class QLabel;
class QPropertyAnimation;

// The frameless busy box: an eight-frame animation, an optional message and an optional countdown that announces
// its end. One box for the process, reached through GetInstance().
class WaitWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int pixmap READ pixmap WRITE setPixmap)
public:
    static WaitWidget *GetInstance();

    // The message (empty: none) and the countdown in seconds (-1: none); they take effect at run().
    void setWaitInfo(QString message, int countdown);
    // Sets up the animation, the countdown and the message, then starts the animation. The caller shows the box.
    void run();

    int pixmap() const { return m_pixmap; }
    void setPixmap(int frame);

    void startAnimation();
    void stopAnimation();
    // Stops everything and ends the box; the next GetInstance() builds a new one.
    void quit();

Q_SIGNALS:
    void waitDone();

private Q_SLOTS:
    void timerHandle();

private:
    explicit WaitWidget(QWidget *parent = nullptr);
    ~WaitWidget() override;

    QLabel *imageLabel;
    QLabel *infoLabel;
    QLabel *timeLabel;
    QString m_message;
    int m_countdown = -1;
    int m_pixmap = 0;
    QPropertyAnimation *m_animation = nullptr;
    ClockTimer *m_timer = nullptr;

    static WaitWidget *s_instance;
};
