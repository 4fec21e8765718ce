#include "PinYinCustom.h"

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
    return m_folder + QLatin1Char('/') + QLatin1String(name);
}

void PinYinCustom::readChinese()
{
    readChinese(listPath("chinese_select.txt"), m_lists.selectKeys, m_lists.selectValues);
    readChinese(listPath("chinese_user.txt"), m_lists.userKeys, m_lists.userValues);
    readChinese(listPath("chinese_fanti.txt"), m_lists.fantiKeys, m_lists.fantiValues);
    index();
}

void PinYinCustom::index()
{
    m_lists.selectIndex = firstIndexes(m_lists.selectKeys);
    m_lists.userIndex = firstIndexes(m_lists.userKeys);
    // A candidate's characters are looked up one by one, so only single-character lines can ever match.
    m_lists.fantiIndex.clear();
    for (int i = 0; i < m_lists.fantiValues.size(); ++i)
        if (m_lists.fantiValues.at(i).size() == 1 && !m_lists.fantiIndex.contains(m_lists.fantiValues.at(i).at(0)))
            m_lists.fantiIndex.insert(m_lists.fantiValues.at(i).at(0), i);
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
    if (value.isEmpty() || value == pinyin)
        return;

    const auto found = m_lists.selectIndex.constFind(pinyin);
    if (found == m_lists.selectIndex.constEnd()) {
        m_lists.selectIndex.insert(pinyin, int(m_lists.selectKeys.size()));
        m_lists.selectKeys << pinyin;
        m_lists.selectValues << value;
    } else {
        QStringList words{value};
        for (const QString &word : m_lists.selectValues.at(found.value()).split(QLatin1Char(',')))
            if (!word.isEmpty() && word != value)
                words << word;
        m_lists.selectValues[found.value()] = words.join(QLatin1Char(','));
    }

    QStringList lines;
    lines.reserve(m_lists.selectKeys.size());
    for (int i = 0; i < m_lists.selectKeys.size(); ++i)
        lines << m_lists.selectKeys.at(i) + QLatin1Char('=') + m_lists.selectValues.at(i);
    // Replaced whole or not at all: the instrument is switched off by cutting its power, and a file cut short
    // there would lose every word learned so far. When the write fails the list in memory keeps the change and
    // the next pick writes it again.
    FileOps::writeReplacing(listPath("chinese_select.txt"), lines.join(QLatin1Char('\n')).toUtf8(), {});
}
