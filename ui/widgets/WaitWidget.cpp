/*
 * Takes the busy box through its stages: setWaitInfo() only stores the message and the countdown,
 * run() builds the animation and the timer from them, and timerHandle() or quit() ends the wait.
 * The animation drives the pixmap property, so its steps arrive in setPixmap(). When a countdown
 * ends the box is only hidden and can be run again, while quit() closes and deletes it.
 */
#include "WaitWidget.h"

#include "ui/UiResources.h"

#include "platform/Clock.h"

#include <QLabel>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QTime>

WaitWidget *WaitWidget::s_instance = nullptr;

WaitWidget *WaitWidget::GetInstance()
{
    if (!s_instance)
        s_instance = new WaitWidget(nullptr);
    return s_instance;
}

WaitWidget::WaitWidget(QWidget *parent) : QWidget(parent)
{
    initUiResources();
    setObjectName(QStringLiteral("WaitWidget"));
    resize(493, 353);
    setWindowTitle(QStringLiteral("Form"));
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);

    imageLabel = new QLabel(this);
    imageLabel->setObjectName(QStringLiteral("imageLabel"));
    imageLabel->setGeometry(QRect(20, 5, 160, 160));
    infoLabel = new QLabel(this);
    infoLabel->setObjectName(QStringLiteral("infoLabel"));
    infoLabel->setGeometry(QRect(10, 175, 180, 40));
    infoLabel->setAlignment(Qt::AlignCenter);
    // Centred on the same point as the picture (100, 85) and created after it, so the time is
    // drawn over the picture's middle.
    timeLabel = new QLabel(this);
    timeLabel->setObjectName(QStringLiteral("timeLabel"));
    timeLabel->setGeometry(QRect(60, 65, 80, 40));
    timeLabel->setAlignment(Qt::AlignCenter);
}

WaitWidget::~WaitWidget()
{
    // Closed by anything other than quit(), the box must not stay the instance.
    if (s_instance == this)
        s_instance = nullptr;
}

void WaitWidget::setWaitInfo(QString message, int countdown)
{
    m_message = message;
    m_countdown = countdown;
}

void WaitWidget::run()
{
    // The frame number climbs through the eight pictures once a second, over and over.
    delete m_animation;
    m_animation = new QPropertyAnimation(this, "pixmap", this);
    m_animation->setDuration(1000);
    m_animation->setLoopCount(-1);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    // The eight keys span the whole loop: i = 0 puts picture 1 at 0.0 and i = 7 puts picture 8 at
    // 1.0, the last position a key may have.
    for (int i = 0; i < 8; ++i)
        m_animation->setKeyValueAt(i / 7.0, i + 1);

    if (m_countdown != -1) {
        delete m_timer;
        m_timer = new ClockTimer(this);
        m_timer->setObjectName(QStringLiteral("countdownTimer"));
        m_timer->setInterval(1000);
        connect(m_timer, &ClockTimer::timeout, this, &WaitWidget::timerHandle);
        m_timer->start();
        // Called once by hand so that the time shows at once: a countdown of 10 reads 00:00:09
        // here and ends on the ninth timeout.
        timerHandle();
    }

    if (m_message.isEmpty()) {
        infoLabel->hide();
    } else {
        infoLabel->setText(m_message);
        infoLabel->show();
    }

    startAnimation();
}

void WaitWidget::setPixmap(int frame)
{
    m_pixmap = frame;
    // A missing picture leaves the label empty for that frame.
    imageLabel->setPixmap(QPixmap(QStringLiteral(":/wait%1").arg(frame)));
}

void WaitWidget::startAnimation()
{
    if (m_animation)
        m_animation->start();
}

void WaitWidget::stopAnimation()
{
    if (m_animation)
        m_animation->stop();
}

void WaitWidget::timerHandle()
{
    --m_countdown;
    if (m_countdown > 0) {
        timeLabel->setText(QTime(0, 0, 0).addSecs(m_countdown).toString(QStringLiteral("hh:mm:ss")));
        return;
    }
    infoLabel->setText(tr("Done!"));
    // Back to the value for no countdown, so a later run() without new wait info starts no timer.
    m_countdown = -1;
    if (m_timer)
        m_timer->stop();
    stopAnimation();
    hide();
    emit waitDone();
}

void WaitWidget::quit()
{
    m_countdown = -1;
    if (m_timer && m_timer->isActive())
        m_timer->stop();
    stopAnimation();
    close();
    deleteLater();
    // Cleared now because the deletion waits for the event loop, and GetInstance() must not hand
    // out the closing box until then.
    if (s_instance == this)
        s_instance = nullptr;
}
