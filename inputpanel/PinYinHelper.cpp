#include "PinYinHelper.h"

#include "frmInput2019.h"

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
