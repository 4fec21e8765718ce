#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QToolButton;
class QWidget;

// The small pieces the hand-built forms of the service screens share.
namespace ServiceForm {

QLabel *addLabel(QWidget *parent, const char *name, const QRect &geometry, bool centred = false);
QToolButton *addButton(QWidget *parent, const char *name, const QRect &geometry);
// The modal notice with the darkening shield and the default title.
void notice(const QString &text);

} // namespace ServiceForm
