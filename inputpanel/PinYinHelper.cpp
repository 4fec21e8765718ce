#include "PinYinHelper.h"

#include "frmInput2019.h"
#include "inputpanel/Logging.h"

#include <QCursor>
#include <QGuiApplication>
#include <QDebug>
#include <QScreen>
#include <algorithm>
#include <functional>
#include <numeric>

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
    candidates.clear();
    nextIndex = 0;
    if (!input)
        return;
    if (pinyin.size() > 12) {
        // The labels go on showing what they showed.
        qCDebug(lcInputPanel) << "input too long";
        return;
    }

    // A word is held already when it stands among the candidates as gathered, before any conversion.
    const auto words = [](const QStringList &values, const QHash<QString, int> &index, const QString &key) {
        const auto found = index.constFind(key);
        return found == index.constEnd() ? QStringList() : values.at(found.value()).split(QLatin1Char(','));
    };
    // The user's fixed words stand first in file order: each goes in front, from the last to the first.
    const QStringList user = words(input->pinyinCustom.wordLists().userValues, input->pinyinCustom.wordLists().userIndex, pinyin);
    for (auto it = user.crbegin(); it != user.crend(); ++it) {
        if (it->isEmpty() || candidates.contains(*it))
            continue;
        if (!appendChinese(*it, true))
            break;
    }
    for (const QString &word : words(input->pinyinCustom.wordLists().selectValues, input->pinyinCustom.wordLists().selectIndex, pinyin)) {
        if (word.isEmpty() || candidates.contains(word))
            continue;
        if (!appendChinese(word, false))
            break;
    }

    // The engine's first candidates make up the rest, as many as the words above left room for among its count.
    const int count = input->pinyinGoogle.select(pinyin) - int(candidates.size());
    QStringList engine;
    engine.reserve(std::max(count, 0));
    for (int i = 0; i < count; ++i)
        engine << input->pinyinGoogle.getChinese(i);
    sortZhuyinChinese(engine, zhuying);
    for (const QString &word : std::as_const(engine)) {
        if (word.isEmpty() || candidates.contains(word))
            continue;
        if (!appendChinese(word, false))
            break;
    }

    currentPinyin = pinyin;
    showChinese();
}

bool PinYinHelper::appendChinese(QString text, bool insert)
{
    if (!input || candidates.size() >= input->maxCountCn)
        return false;
    if (insert)
        candidates.prepend(getText(text));
    else
        candidates.append(getText(text));
    return true;
}

QString PinYinHelper::getText(QString text)
{
    if (!input || !input->isTraditional || input->pinyinCustom.wordLists().fantiIndex.isEmpty())
        return text;
    const PinYinCustom::WordLists &lists = input->pinyinCustom.wordLists();
    QString converted;
    converted.reserve(text.size());
    for (const QChar unit : std::as_const(text)) {
        const auto found = lists.fantiIndex.constFind(unit);
        if (found == lists.fantiIndex.constEnd())
            converted += unit;
        else
            converted += lists.fantiKeys.at(found.value());
    }
    return converted;
}

void PinYinHelper::showChinese()
{
    hideChinese();
    if (!input)
        return;
    if (input->useHardKeyBoard) {
        checkChinese(currentPinyin);
        for (int i = 0; i < pageSize && nextIndex < candidates.size(); ++i, ++nextIndex)
            labCh.at(i)->setText(QStringLiteral("%1. %2").arg(i + 1).arg(candidates.at(nextIndex)));
        return;
    }
    const int shown = std::min({int(candidates.size()), int(labCn.size()), int(labMore.size())});
    for (int i = 0; i < shown; ++i) {
        labCn.at(i)->setText(candidates.at(i));
        labMore.at(i)->setText(candidates.at(i));
        if (input->hideLabelNoText) {
            labCn.at(i)->setVisible(true);
            labMore.at(i)->setVisible(true);
        }
    }
}

void PinYinHelper::checkChinese(QString pinyin)
{
    if (!input || !input->useHardKeyBoard)
        return;
    // The longer the spelling, the less room it leaves the candidates in the top bar.
    const int c = std::min<int>(input->chCount, int(labCh.size()));
    const qsizetype length = pinyin.size();
    const int shrink = length > 8 ? 4 : length > 6 ? 3 : length > 4 ? 2 : length > 2 ? 1 : 0;
    setChVisible(c - shrink);
}

void PinYinHelper::setChVisible(int count)
{
    pageSize = std::clamp(count, 0, int(labCh.size()));
    for (int i = 0; i < labCh.size(); ++i)
        labCh.at(i)->setVisible(i < pageSize);
}

void PinYinHelper::showNext()
{
    if (nextIndex < candidates.size())
        showChinese();
}

void PinYinHelper::showPrevious()
{
    const int p = pageSize;
    const int c = nextIndex;
    const int n = int(candidates.size());
    if (p <= 0 || c < 2 * p)
        nextIndex = 0;
    else if (c % p != 0)
        nextIndex = n - n % p - p;
    else
        nextIndex = c - 2 * p;
    showChinese();
}

void PinYinHelper::sortZhuyinChinese(QStringList &chineseList, QStringList pinyin)
{
    if (!input || pinyin.size() < 2 || chineseList.size() < 2)
        return;
    static const QString marks = QStringLiteral("˙ˊˇˋ");
    // Each candidate's characters, and its UTF-8 bytes for the tokens that are no single character.
    QList<QList<uint>> characters;
    characters.reserve(chineseList.size());
    for (const QString &candidate : std::as_const(chineseList))
        characters << candidate.toUcs4();
    QList<QByteArray> bytes;

    for (qsizetype k = pinyin.size() - 2; k >= 0; k -= 2) {
        const auto entry = input->zhuyinIndex.constFind(pinyin.at(k).toUtf8());
        if (entry == input->zhuyinIndex.constEnd())
            continue;
        const QString &mark = pinyin.at(k + 1);
        const qsizetype tone = mark.size() == 1 ? marks.indexOf(mark.at(0)) : -1;
        if (tone < 0)
            continue;
        const QList<QByteArray> &tokens = input->zhuyinTable.at(entry.value()).tones[tone];

        // Token by token, the candidates that hold the token move to the front, both groups keeping their order.
        // Done once per token, that is a pass over every candidate per token; the same order comes from one stable
        // sort: the candidate that holds the later token comes first, at the latest token that tells two apart.
        QHash<uint, int> single;
        QList<std::pair<QByteArray, int>> longer;
        for (int position = 0; position < tokens.size(); ++position) {
            const QByteArray &token = tokens.at(position);
            if (token.isEmpty())
                continue; // every candidate holds it: it moves them all and changes nothing
            const QList<uint> one = QString::fromUtf8(token).toUcs4();
            const auto *first = reinterpret_cast<const char32_t *>(one.constData());
            if (one.size() == 1 && QString::fromUcs4(first, 1).toUtf8() == token)
                single.insert(one.first(), position);
            else
                longer.append({token, position});
        }
        if (single.isEmpty() && longer.isEmpty())
            continue;
        if (!longer.isEmpty() && bytes.isEmpty())
            for (const QString &candidate : std::as_const(chineseList))
                bytes << candidate.toUtf8();

        // Per candidate, the positions of the tokens it holds, the latest first.
        QList<QList<int>> held(chineseList.size());
        for (qsizetype i = 0; i < chineseList.size(); ++i) {
            QList<int> &positions = held[i];
            for (const uint c : characters.at(i)) {
                const auto found = single.constFind(c);
                if (found != single.constEnd())
                    positions << found.value();
            }
            for (const auto &[token, position] : longer)
                if (bytes.at(i).contains(token))
                    positions << position;
            std::sort(positions.begin(), positions.end(), std::greater<int>());
            positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        }
        QList<qsizetype> order(chineseList.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&held](qsizetype a, qsizetype b) {
            const QList<int> &x = held.at(a);
            const QList<int> &y = held.at(b);
            for (qsizetype i = 0;; ++i) {
                if (i == x.size())
                    return false;
                if (i == y.size())
                    return true;
                if (x.at(i) != y.at(i))
                    return x.at(i) > y.at(i);
            }
        });
        QStringList sortedList;
        QList<QList<uint>> sortedCharacters;
        QList<QByteArray> sortedBytes;
        for (const qsizetype i : std::as_const(order)) {
            sortedList << chineseList.at(i);
            sortedCharacters << characters.at(i);
            if (!bytes.isEmpty())
                sortedBytes << bytes.at(i);
        }
        chineseList = sortedList;
        characters = sortedCharacters;
        bytes = sortedBytes;
    }
}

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
