#pragma once

#include <QLatin1String>
#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>

class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QToolButton;

// The small pieces that forms built in code share (the service tools and several settings screens): a widget
// with its object name and place, the default notice box, and the word on a save of settings that did not hold.
namespace ServiceForm {

// A widget of the form, with the object name its slots are bound by.
template <class W>
W *add(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(geometry);
    return w;
}

QLabel *addLabel(QWidget *parent, const char *name, const QRect &geometry, bool centred = false);
QToolButton *addButton(QWidget *parent, const char *name, const QRect &geometry);
// The modal notice with the darkening shield and the default title.
void notice(const QString &text);
// For a save of settings the user asked for: whether the value reached the settings file (the store's last write
// in the calling thread), or, for a save of several values, what the caller gathered over them. When it did not,
// the user is told "保存失敗！" before this returns, and the caller acts on nothing of what it tried to save.
bool settingSaved();
bool settingSaved(bool saved);
// settingSaved() for a value that a control saves while it may be pressed (a scroll bar, slider or spin box that saves
// as it moves, a button that repeats while held). A modal box opened during a press takes the lifting of the finger
// for itself, so the control would go on repeating behind the notice and after it, each step another refused save
// and another notice, and each step stored once the file takes writes again. So a refused value ends the control's
// press (endPress) and is said once: at once when no press is under way, else as soon as the control's handling of
// the press is over, for all the steps refused until then. Either way the caller acts on nothing it tried to save.
bool settingSavedFrom(QWidget *control);
// The number a spin box shows, read from its text, when that is a number within the box's range; nothing when it
// is not (an emptied box, unfinished input below the minimum). Not value(): while its text is no acceptable number
// the box keeps the last one it took, which the user no longer sees.
std::optional<int> shownNumber(const QSpinBox *box);
std::optional<double> shownNumber(const QDoubleSpinBox *box);
// For a typed value that is not stored because it is no number within its range: tells the user "参数超出范围！".
void outOfRange();
// Ends a press under way on the control as the lifting of the finger does, without a click: a scroll bar or slider
// stops its repeat and lets go of its handle, a spin box stops stepping, a button comes up and stops its repeat.
// A control that is not pressed is left as it is.
void endPress(QWidget *control);

} // namespace ServiceForm
