/*
 * Collects five touches on drawn crosses and turns them into a touch calibration. exec() clears
 * the calibration in force and shows the dialog; each release then stores and tests its raw point
 * and moves m_pressCount on, which is also the index of the cross that paintEvent() draws. The
 * fifth release calls accept(), which applies the result or restores the old calibration before
 * exec() asks whether to keep it. m_isSuccess and m_applied carry the outcome back to exec().
 */
#include "TouchCalibration.h"

#include "platform/FileOps.h"

#include "settings/Logging.h"
#include "ui/MessageDialog.h"
#include "ui/ModalAnswerer.h"

#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {
const int Tolerance = 150;
const int Targets = 5;

QRect screenGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 600);
}
} // namespace

TouchCalibration::TouchCalibration(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TouchCalibration"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setGeometry(QRect(QPoint(0, 0), screenGeometry().size()));
    setFocusPolicy(Qt::StrongFocus);
    setFocus();
    setModal(true);

    const QSize size = screenSize();
    m_label = new QLabel(tr("请点击十字叉校准触摸屏"), this);
    m_label->setObjectName(QStringLiteral("calibrationLabel"));
    QFont font = m_label->font();
    font.setPointSize(30);
    m_label->setFont(font);
    QPalette palette = m_label->palette();
    // Set in all three groups so that the text stays white on the black background whether or not
    // the window is active.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, Qt::white);
    m_label->setPalette(palette);
    m_label->adjustSize();
    m_label->move((size.width() - m_label->width()) / 2, size.height() / 4);

    m_screenPoints = calibrationTargets(size);
    m_expectDevPoints = expectedRawPoints();
    m_devPoints = {};
}

TouchCalibration::~TouchCalibration() = default;

QSize TouchCalibration::screenSize() const { return screenGeometry().size(); }

int TouchCalibration::exec()
{
    TouchCalibrationBackend *backend = TouchCalibrationBackend::instance();
    backend->clearCalibration();

    show();
    grabMouse();
    activateWindow();
    if (ModalAnswerer::takesOver())
        ModalAnswerer::answer(this, m_label->text());
    else
        QDialog::exec();
    // The grab has to end before the question below, or its clicks would go to this dialog.
    releaseMouse();

    // A run that ended before its fifth touch calibrated nothing.
    if (m_pressCount < Targets && !m_applied) {
        // m_isSuccess starts true and only a bad touch clears it, so two good touches followed by
        // a cancel would otherwise count as success.
        m_isSuccess = false;
        backend->restoreCalibration();
    }

    auto *box = new MessageDialog(tr("是否确认修改"), MsgStyle_Question, true, QString());
    const int answer = box->exec();
    // A refusal after accept() has applied the new calibration must undo it; a run that was not
    // applied has already been restored.
    if (answer == 1 && m_isSuccess)
        updatePointercal();
    else if (m_applied)
        backend->restoreCalibration();
    return m_isSuccess ? 1 : 0;
}

bool TouchCalibration::isCalibrationSuccess(int index, QPoint raw)
{
    qCDebug(lcSettings) << "PositionCount " << index << "Point x" << raw.x() << "Point y" << raw.y();
    // The axes are tested apart, limits included: with 2000 expected in x, 1850 and 2150 pass and
    // 2151 fails. The index is the number of touches before this one.
    const QPoint expected = m_expectDevPoints.at(size_t(index));
    const bool plausible = qAbs(raw.x() - expected.x()) <= Tolerance && qAbs(raw.y() - expected.y()) <= Tolerance;
    qCDebug(lcSettings) << "is Screen Calibration Success : " << (plausible ? "true" : "false");
    return plausible;
}

void TouchCalibration::accept()
{
    TouchCalibrationBackend *backend = TouchCalibrationBackend::instance();
    if (m_pressCount >= Targets) {
        // Only a plausible calibration goes live before the question; otherwise the old one comes back now, so
        // that the question itself can still be answered by touch.
        if (m_isSuccess)
            m_applied = backend->calibrate(m_screenPoints, m_devPoints);
        // Reached after a bad touch as well as when calibrate() returned false; both end as a
        // failed run.
        if (!m_applied) {
            m_isSuccess = false;
            backend->restoreCalibration();
        }
    }
    QDialog::accept();
}

void TouchCalibration::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // After the fifth touch no target is left, and index 5 would lie past the last one.
    if (m_pressCount >= Targets)
        return;
    const QPoint t = m_screenPoints.at(size_t(m_pressCount));
    const int x = t.x();
    const int y = t.y();
    // Rectangles by their corner pixels, both included.
    auto fill = [&p](int x1, int y1, int x2, int y2) { p.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), Qt::white); };
    fill(x - 21, y - 1, x + 21, y + 1);
    fill(x - 1, y - 21, x + 1, y + 21);
    for (int sy : {-1, 1}) {
        for (int sx : {-1, 1}) {
            // Corner marks 20 pixels out, each arm running 4 pixels back towards the centre: for x
            // = 100 the horizontal arm covers 116 to 120 with sx = 1 and 80 to 84 with sx = -1.
            // qMin and qMax keep the ends in order for both signs.
            const int cx = x + sx * 20;
            const int cy = y + sy * 20;
            fill(qMin(cx, cx - sx * 4), cy, qMax(cx, cx - sx * 4), cy);
            fill(cx, qMin(cy, cy - sy * 4), cx, qMax(cy, cy - sy * 4));
        }
    }
}

void TouchCalibration::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressCount >= Targets)
        return;
    // Taken relative to the screen's corner, since the targets are computed from its size alone.
    const QPoint onScreen = event->globalPosition().toPoint() - screenGeometry().topLeft();
    const QPoint raw = TouchCalibrationBackend::instance()->toRaw(onScreen, screenSize());
    m_devPoints[size_t(m_pressCount)] = raw;
    // One bad touch fails the run for good, but the remaining crosses are still shown.
    if (!isCalibrationSuccess(m_pressCount, raw))
        m_isSuccess = false;
    ++m_pressCount;
    if (m_pressCount == Targets)
        accept();
    else
        update();
}

void TouchCalibration::updatePointercal()
{
    qCDebug(lcSettings) << "save to pointeral";
    const QString source = TouchCalibrationBackend::pointercalFile();
    const QString target = TouchCalibrationBackend::tslibCalibFile();
    qCDebug(lcSettings).noquote() << "rFilePath: " << source;
    qCDebug(lcSettings).noquote() << "wFilePath: " << target;
    if (source.isEmpty() || target.isEmpty())
        return;

    // The line is read in full before the target is opened: both may name the same file.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return;
    // readLine() keeps the newline, so it is copied along; at most 512 bytes are taken.
    const QByteArray line = in.readLine(512);
    in.close();
    if (line.trimmed().isEmpty()) {
        qCDebug(lcSettings) << "TouchCalibration: empty calibration line, the touch library's file is kept";
        return;
    }

    // Replaced whole (through a link, what it leads to): a full medium leaves the touch library's file as it was.
    if (!FileOps::writeReplacingTarget(target, line,
                                       QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                           | QFileDevice::ReadOther))
        qCWarning(lcSettings).noquote() << "TouchCalibration: calibration not written to" << target;
}
