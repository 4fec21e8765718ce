#pragma once

#include <QObject>

class frmInput2019;

// The word lists beside the engine (the user's picks, fixed words, traditional characters), kept in the panel.
class PinYinCustom : public QObject
{
    Q_OBJECT
public:
    explicit PinYinCustom(QObject *parent = nullptr) : QObject(parent) {}

public Q_SLOTS:
    void setInput(frmInput2019 *input) { this->input = input; }
    // Reads the three word files under the panel's dictionary folder; the lists stay empty for now.
    void readChinese() {}
    // Learns that value was chosen for the composition pinyin; the lists are not kept yet.
    void saveChinese(QString value, QString pinyin)
    {
        Q_UNUSED(value);
        Q_UNUSED(pinyin);
    }

private:
    frmInput2019 *input = nullptr;
};
