#include "PinYinCustom.h"

#include "frmInput2019.h"
#include "platform/FileOps.h"

#include <QFile>

QHash<QString, int> PinYinCustom::firstIndexes(const QStringList &keys)
{
    QHash<QString, int> indexes;
    indexes.reserve(keys.size());
    for (int i = 0; i < keys.size(); ++i)
        if (!indexes.contains(keys.at(i)))
            indexes.insert(keys.at(i), i);
    return indexes;
}

QString PinYinCustom::listPath(const char *name) const
{
    // The "/" in front of each name is a separator, whatever the folder looks like.
    return input->dbPath + QLatin1Char('/') + QLatin1String(name);
}

void PinYinCustom::readChinese()
{
    if (!input)
        return;
    readChinese(listPath("chinese_select.txt"), input->selectKeys, input->selectValues);
    readChinese(listPath("chinese_user.txt"), input->userKeys, input->userValues);
    readChinese(listPath("chinese_fanti.txt"), input->fantiKeys, input->fantiValues);
    input->indexWordLists();
}

void PinYinCustom::readChinese(QString fileName, QStringList &key, QStringList &value)
{
    key.clear();
    value.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        // Further "=" and what follows them are no part of the value.
        const QStringView rest = line.mid(equals + 1);
        const qsizetype next = rest.indexOf(QLatin1Char('='));
        key << line.left(equals).toString();
        value << (next < 0 ? rest : rest.left(next)).toString();
    }
}

void PinYinCustom::saveChinese(QString value, QString pinyin)
{
    if (!input || input->inputType != QLatin1String("chinese") || value.isEmpty() || input->pressedText.isEmpty() ||
        value == pinyin)
        return;

    const auto found = input->selectIndex.constFind(pinyin);
    if (found == input->selectIndex.constEnd()) {
        input->selectIndex.insert(pinyin, int(input->selectKeys.size()));
        input->selectKeys << pinyin;
        input->selectValues << value;
    } else {
        QStringList words{value};
        for (const QString &word : input->selectValues.at(found.value()).split(QLatin1Char(',')))
            if (!word.isEmpty() && word != value)
                words << word;
        input->selectValues[found.value()] = words.join(QLatin1Char(','));
    }

    QStringList lines;
    lines.reserve(input->selectKeys.size());
    for (int i = 0; i < input->selectKeys.size(); ++i)
        lines << input->selectKeys.at(i) + QLatin1Char('=') + input->selectValues.at(i);
    // Replaced whole or not at all: the instrument is switched off by cutting its power, and a file cut short
    // there would lose every word learned so far. When the write fails the list in memory keeps the change and
    // the next pick writes it again.
    FileOps::writeReplacing(listPath("chinese_select.txt"), lines.join(QLatin1Char('\n')).toUtf8(), {});
}
