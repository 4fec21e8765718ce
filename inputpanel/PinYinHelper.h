#pragma once

#include <QLabel>
#include <QList>
#include <QObject>
#include <QRect>
#include <QStringList>

class frmInput2019;

// The candidate bar: the labels of the top bar's strip and row and of the more-candidates grid, which the panel
// makes once and hands over here.
class PinYinHelper : public QObject
{
    Q_OBJECT
public:
    explicit PinYinHelper(QObject *parent = nullptr);

public Q_SLOTS:
    void setInput(frmInput2019 *input);
    void setLabs(QList<QLabel *> labCh, QList<QLabel *> labCn, QList<QLabel *> labMore);
    int getCount() const;
    void hideChinese();
    void clearChinese();

    // Gathers the candidates of a spelling, the user's fixed words first, then the words picked before, then the
    // engine's (ordered by the syllables' tones in zhuyin), and shows them.
    void selectChinese(QString pinyin, QStringList zhuying);
    // Adds one candidate, in front or at the end, converted as the type asks; false when the list is full.
    bool appendChinese(QString text, bool insert);
    // The text in traditional characters where the type asks for them, else as it is.
    QString getText(QString text);
    void showChinese();
    // Strip mode only: the number of candidates per page, by the length of the spelling.
    void checkChinese(QString pinyin);
    void setChVisible(int count);
    void showNext();
    void showPrevious();
    // Moves, per syllable from the last to the first, the candidates that hold a character of the syllable's tone
    // line to the front; the zhuyin table's order decides.
    void sortZhuyinChinese(QStringList &chineseList, QStringList pinyin);

    // Places the panel, by its position setting, at the field being edited, at the bottom or in the middle of
    // the screen under the cursor.
    void movePosition();

public:
    QStringList getCandidates() const { return candidates; }
    int getPageSize() const { return pageSize; }
    static int getScreenIndex();
    // The available area (true) or the whole area (false) of that screen.
    static QRect getScreenRect(bool available);

private:
    frmInput2019 *input = nullptr;
    int nextIndex = 0;
    int pageSize = 0;
    QStringList candidates;
    QString currentPinyin;
    QList<QLabel *> labCh;
    QList<QLabel *> labCn;
    QList<QLabel *> labMore;
};
