#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

// The word lists beside the engine: the words the user picked per spelling (the select list, the only one
// written), fixed words per spelling (the user list) and the traditional characters, each with its index. It knows
// no widget: the keyboard gives it the folder, asks it for the lists and tells it which word was picked.
class PinYinCustom : public QObject
{
    Q_OBJECT
public:
    struct WordLists
    {
        QStringList selectKeys, selectValues;
        QStringList userKeys, userValues;
        QStringList fantiKeys, fantiValues;
        // Where a spelling stands first in the select and user lists, and where a simplified character stands
        // first among the single-character values of the traditional list.
        QHash<QString, int> selectIndex, userIndex;
        QHash<QChar, int> fantiIndex;
    };

    explicit PinYinCustom(QObject *parent = nullptr) : QObject(parent) {}

    // Where a key stands first in a list; the first equal key wins.
    static QHash<QString, int> firstIndexes(const QStringList &keys);

    // The folder of the three list files.
    void setFolder(const QString &folder) { m_folder = folder; }
    const WordLists &wordLists() const { return m_lists; }

public Q_SLOTS:
    // Reads the three lists from the folder and indexes them; a file that cannot be read leaves its list empty.
    void readChinese();
    // Empties key and value, then reads one list file into them: "key=value" per line.
    static void readChinese(QString fileName, QStringList &key, QStringList &value);
    // Learns that value was picked for the spelling pinyin, and writes the select list through. An empty pick, or
    // one that is the spelling itself, teaches nothing.
    void saveChinese(QString value, QString pinyin);

private:
    QString listPath(const char *name) const;
    void index();

    QString m_folder;
    WordLists m_lists;
};
