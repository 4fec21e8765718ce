#include "PinYinHelper.h"

#include "frmInput2019.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

PinYinHelper::PinYinHelper(QObject *parent) : QObject(parent) {}

void PinYinHelper::setInput(frmInput2019 *input) { this->input = input; }

void PinYinHelper::setLabs(QList<QLabel *> labCh, QList<QLabel *> labCn, QList<QLabel *> labMore)
{
    this->labCh = labCh;
    this->labCn = labCn;
    this->labMore = labMore;
    pageSize = int(labCh.size());
}

int PinYinHelper::getCount() const { return int(candidates.size()); }

void PinYinHelper::hideChinese()
{
    if (!input)
        return;
    // The counts are settings; the labels were made once, so no count may reach past them.
    if (input->useHardKeyBoard) {
        const int count = std::min<int>(input->chCount, int(labCh.size()));
        for (int i = 0; i < count; ++i) {
            labCh.at(i)->clear();
            labCh.at(i)->setVisible(false);
        }
        return;
    }
    for (const QList<QLabel *> *labels : {&labCn, &labMore}) {
        const int count = std::min<int>(input->maxCountCn, int(labels->size()));
        for (int i = 0; i < count; ++i) {
            labels->at(i)->clear();
            if (input->hideLabelNoText)
                labels->at(i)->setVisible(false);
        }
    }
}

void PinYinHelper::clearChinese()
{
    candidates.clear();
    nextIndex = 0;
    hideChinese();
}

void PinYinHelper::selectChinese(QString pinyin, QStringList zhuying)
{
    Q_UNUSED(zhuying);
    currentPinyin = pinyin;
    candidates.clear();
    nextIndex = 0;
}

void PinYinHelper::showNext() {}

void PinYinHelper::showPrevious() {}

int PinYinHelper::getScreenIndex()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        return 0;
    const QPoint cursor = QCursor::pos();
    for (int i = 0; i < screens.size(); ++i)
        if (screens.at(i)->geometry().contains(cursor))
            return i;
    return 0;
}

QRect PinYinHelper::getScreenRect(bool available)
{
    const QScreen *screen = QGuiApplication::screens().value(getScreenIndex());
    if (!screen)
        return QRect();
    return available ? screen->availableGeometry() : screen->geometry();
}

void PinYinHelper::movePosition()
{
    if (!input)
        return;
    QWidget *field = input->currentWidget;
    if (!field)
        return;
    for (const char *name : {"QQuickWidget", "QWebView", "QtWebEngineCore::RenderWidgetHostViewQtDelegateWidget"})
        if (field->inherits(name))
            return;

    const QRect area = getScreenRect(true);
    const int sx = area.x();
    const int sw = area.width();
    const int sh = area.height();
    const int w = input->width();
    const int h = input->height();
    const QString &position = input->position;
    // The tops are measured from the top of the desktop, not of the screen: screens stand side by side.
    if (position == QLatin1String("center")) {
        input->setGeometry(sx + sw / 2 - w / 2, sh / 2 - h / 2, w, h);
    } else if (position == QLatin1String("bottom")) {
        input->setGeometry(sx, sh - h, sw, h);
    } else if (position == QLatin1String("control")) {
        // One free pixel row between the field and the panel, below it or, where it does not fit, above it.
        const int hc = field->height();
        const QPoint below = field->mapToGlobal(QPoint(0, hc + 1));
        int left = below.x();
        if (below.x() - sx + w > sw)
            left = sx + sw - w;
        int top = below.y();
        if (below.y() + h > sh)
            top = below.y() - h - (hc - 1) - 3;
        if (left < 0 || top < 0)
            input->setGeometry(sw / 2 - w / 2, sh / 2 - h / 2, w, h);
        else
            input->setGeometry(left, top, w, h);
    }
    input->update();
}
