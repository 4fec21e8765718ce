#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class frmInput2019;

// The word lists beside the engine, kept in the panel: the words the user picked per spelling (the select list,
// the only one written), fixed words per spelling (the user list) and the traditional characters.
class PinYinCustom : public QObject
{
    Q_OBJECT
public:
    explicit PinYinCustom(QObject *parent = nullptr) : QObject(parent) {}

    // Where a key stands first in a list; the first equal key wins.
    static QHash<QString, int> firstIndexes(const QStringList &keys);

public Q_SLOTS:
    void setInput(frmInput2019 *input) { this->input = input; }
    // Reads the three lists under the panel's dictionary folder; a file that cannot be read leaves its list empty.
    void readChinese();
    // Empties key and value, then reads one list file into them: "key=value" per line.
    static void readChinese(QString fileName, QStringList &key, QStringList &value);
    // Learns that value was picked for the spelling pinyin, and writes the select list through.
    void saveChinese(QString value, QString pinyin);

private:
    QString listPath(const char *name) const;

    frmInput2019 *input = nullptr;
};
