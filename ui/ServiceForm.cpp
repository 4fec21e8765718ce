#include "ServiceForm.h"

#include "core/SystemConfig.h"
#include "ui/MessageDialog.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QSpinBox>
#include <QToolButton>

namespace ServiceForm {

QLabel *addLabel(QWidget *parent, const char *name, const QRect &geometry, bool centred)
{
    auto *label = add<QLabel>(parent, name, geometry);
    if (centred)
        label->setAlignment(Qt::AlignCenter);
    return label;
}

QToolButton *addButton(QWidget *parent, const char *name, const QRect &geometry)
{
    return add<QToolButton>(parent, name, geometry);
}

void notice(const QString &text)
{
    auto *box = new MessageDialog(text, MsgStyle_Notice, true, QString(), nullptr);
    box->exec();
}

bool settingSaved() { return settingSaved(SystemConfig::lastWriteSaved()); }

bool settingSaved(bool saved)
{
    if (!saved)
        notice(QCoreApplication::translate("ServiceForm", "保存失敗！"));
    return saved;
}

bool settingSavedFrom(QWidget *control)
{
    if (SystemConfig::lastWriteSaved())
        return true;
    if (QGuiApplication::mouseButtons() == Qt::NoButton) {
        // No finger down; a press the control still holds is one whose lifting a box took before.
        endPress(control);
        return settingSaved(false);
    }
    // A finger down: the notice's loop would run inside the control's handling of the press or of its repeat, and a
    // control may start its repeat only after the step that saved (a slider's groove does), where an end of the
    // press within that step would find nothing to end. So the press is ended and the notice said once that handling
    // is over, once for all the steps refused until then.
    static bool noticeDue = false;
    if (!noticeDue) {
        noticeDue = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [pressed = QPointer<QWidget>(control)] {
                noticeDue = false;
                endPress(pressed);
                settingSaved(false);
            },
            Qt::QueuedConnection);
    }
    return false;
}

namespace {
template <class Box, class Number>
std::optional<Number> inRange(const Box *box, bool read, Number number)
{
    // Written so that a NaN, which compares false with everything, is no number within the range either.
    if (!read || !(number >= box->minimum() && number <= box->maximum()))
        return std::nullopt;
    return number;
}
} // namespace

std::optional<int> shownNumber(const QSpinBox *box)
{
    bool read = false;
    const int number = box->locale().toInt(box->cleanText(), &read);
    return inRange(box, read, number);
}

std::optional<double> shownNumber(const QDoubleSpinBox *box)
{
    bool read = false;
    const double number = box->locale().toDouble(box->cleanText(), &read);
    return inRange(box, read, number);
}

void outOfRange() { notice(QCoreApplication::translate("ServiceForm", "参数超出范围！")); }

void endPress(QWidget *control)
{
    if (!control)
        return;
    // A button let up first takes the release below as the end of a press that left it: no click.
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->setDown(false);
    // The release the control's own press handling expects; the point lies outside every control.
    const QPointF outside(-1, -1);
    QMouseEvent release(QEvent::MouseButtonRelease, outside, control->mapToGlobal(outside), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(control, &release);
}

} // namespace ServiceForm
