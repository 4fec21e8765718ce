/*
 * Puts one of three symbol tables on the keys of a keyboard page. The owner first hands over the
 * panel and the key buttons; each later call of setCharType then records the chosen group in the
 * panel, updates the page label and relabels the keys. A key is tied to its table entry only by
 * the number in its object name, so the order of the entries decides which key shows which symbol.
 */
#include "PinYinChar.h"

#include "frmInput2019.h"

#include <QCoreApplication>

namespace {

// Length of each table and upper bound for key numbers; the three tables have to stay equally
// long.
const int SymbolCount = 26;

// The macro only marks the literals for translation and leaves them as they are; the lookup
// happens in setCharType, whose context string has to match the one here.
const char *const Group1[SymbolCount] = {
    QT_TRANSLATE_NOOP("PinYinChar", "0"),  QT_TRANSLATE_NOOP("PinYinChar", "1"),
    QT_TRANSLATE_NOOP("PinYinChar", "2"),  QT_TRANSLATE_NOOP("PinYinChar", "3"),
    QT_TRANSLATE_NOOP("PinYinChar", "4"),  QT_TRANSLATE_NOOP("PinYinChar", "5"),
    QT_TRANSLATE_NOOP("PinYinChar", "6"),  QT_TRANSLATE_NOOP("PinYinChar", "7"),
    QT_TRANSLATE_NOOP("PinYinChar", "8"),  QT_TRANSLATE_NOOP("PinYinChar", "9"),
    QT_TRANSLATE_NOOP("PinYinChar", "~"),  QT_TRANSLATE_NOOP("PinYinChar", "@"),
    QT_TRANSLATE_NOOP("PinYinChar", "￥"), QT_TRANSLATE_NOOP("PinYinChar", "-"),
    QT_TRANSLATE_NOOP("PinYinChar", "_"),  QT_TRANSLATE_NOOP("PinYinChar", "/"),
    QT_TRANSLATE_NOOP("PinYinChar", "\\"), QT_TRANSLATE_NOOP("PinYinChar", "|"),
    QT_TRANSLATE_NOOP("PinYinChar", "\""), QT_TRANSLATE_NOOP("PinYinChar", "'"),
    QT_TRANSLATE_NOOP("PinYinChar", "."),  QT_TRANSLATE_NOOP("PinYinChar", ","),
    QT_TRANSLATE_NOOP("PinYinChar", ":"),  QT_TRANSLATE_NOOP("PinYinChar", ";"),
    QT_TRANSLATE_NOOP("PinYinChar", "?"),  QT_TRANSLATE_NOOP("PinYinChar", "!"),
};

// Index 4 is the escaped ampersand of a button text: the key shows "&".
const char *const Group2[SymbolCount] = {
    QT_TRANSLATE_NOOP("PinYinChar", "="),  QT_TRANSLATE_NOOP("PinYinChar", "$"),
    QT_TRANSLATE_NOOP("PinYinChar", "%"),  QT_TRANSLATE_NOOP("PinYinChar", "^"),
    QT_TRANSLATE_NOOP("PinYinChar", "&&"), QT_TRANSLATE_NOOP("PinYinChar", "*"),
    QT_TRANSLATE_NOOP("PinYinChar", "("),  QT_TRANSLATE_NOOP("PinYinChar", ")"),
    QT_TRANSLATE_NOOP("PinYinChar", "#"),  QT_TRANSLATE_NOOP("PinYinChar", "+"),
    QT_TRANSLATE_NOOP("PinYinChar", "["),  QT_TRANSLATE_NOOP("PinYinChar", "]"),
    QT_TRANSLATE_NOOP("PinYinChar", "{"),  QT_TRANSLATE_NOOP("PinYinChar", "}"),
    QT_TRANSLATE_NOOP("PinYinChar", "<"),  QT_TRANSLATE_NOOP("PinYinChar", ">"),
    QT_TRANSLATE_NOOP("PinYinChar", "…"),  QT_TRANSLATE_NOOP("PinYinChar", "`"),
    QT_TRANSLATE_NOOP("PinYinChar", "“"),  QT_TRANSLATE_NOOP("PinYinChar", "‘"),
    QT_TRANSLATE_NOOP("PinYinChar", "。"), QT_TRANSLATE_NOOP("PinYinChar", "，"),
    QT_TRANSLATE_NOOP("PinYinChar", "："), QT_TRANSLATE_NOOP("PinYinChar", "；"),
    QT_TRANSLATE_NOOP("PinYinChar", "？"), QT_TRANSLATE_NOOP("PinYinChar", "！"),
};

// Entries may be longer than one character: keys 14 to 17 show whole faces.
const char *const Group3[SymbolCount] = {
    QT_TRANSLATE_NOOP("PinYinChar", "＞"),   QT_TRANSLATE_NOOP("PinYinChar", "【"),
    QT_TRANSLATE_NOOP("PinYinChar", "】"),   QT_TRANSLATE_NOOP("PinYinChar", "｛"),
    QT_TRANSLATE_NOOP("PinYinChar", "｝"),   QT_TRANSLATE_NOOP("PinYinChar", "《"),
    QT_TRANSLATE_NOOP("PinYinChar", "》"),   QT_TRANSLATE_NOOP("PinYinChar", "（"),
    QT_TRANSLATE_NOOP("PinYinChar", "）"),   QT_TRANSLATE_NOOP("PinYinChar", "＜"),
    QT_TRANSLATE_NOOP("PinYinChar", "↑"),    QT_TRANSLATE_NOOP("PinYinChar", "↓"),
    QT_TRANSLATE_NOOP("PinYinChar", "←"),    QT_TRANSLATE_NOOP("PinYinChar", "→"),
    QT_TRANSLATE_NOOP("PinYinChar", "^_^"),  QT_TRANSLATE_NOOP("PinYinChar", "*_*"),
    QT_TRANSLATE_NOOP("PinYinChar", "^▽^"),  QT_TRANSLATE_NOOP("PinYinChar", "∩_∩"),
    QT_TRANSLATE_NOOP("PinYinChar", "√"),    QT_TRANSLATE_NOOP("PinYinChar", "×"),
    QT_TRANSLATE_NOOP("PinYinChar", "﹍"),   QT_TRANSLATE_NOOP("PinYinChar", "|"),
    QT_TRANSLATE_NOOP("PinYinChar", "△"),    QT_TRANSLATE_NOOP("PinYinChar", "☆"),
    QT_TRANSLATE_NOOP("PinYinChar", "±"),    QT_TRANSLATE_NOOP("PinYinChar", "￥"),
};

// Indexed by the same group number as the tables, so group 0 reads "1 / 3".
const char *const PageLabels[3] = {
    QT_TRANSLATE_NOOP("PinYinChar", "1 / 3"),
    QT_TRANSLATE_NOOP("PinYinChar", "2 / 3"),
    QT_TRANSLATE_NOOP("PinYinChar", "3 / 3"),
};

} // namespace

PinYinChar::PinYinChar(QObject *parent) : QObject(parent) {}

void PinYinChar::setInput(frmInput2019 *input) { this->input = input; }

// Only the pointers are kept, and setCharType dereferences each without a check, so the buttons
// must be non-null and outlive their use here. No text changes until the next setCharType.
void PinYinChar::setBtns(QList<QPushButton *> btns) { this->btns = btns; }

void PinYinChar::setCharType(quint8 charType, QPushButton *btnChar)
{
    if (input)
        input->charType = charType;
    // Limits the index into the three labels: a charType of 7 becomes 2, while the panel keeps the
    // 7.
    const int group = charType < 2 ? charType : 2;
    const char *const *table = group == 0 ? Group1 : group == 1 ? Group2 : Group3;
    if (btnChar)
        btnChar->setText(QCoreApplication::translate("PinYinChar", PageLabels[group]));

    for (QPushButton *key : btns) {
        const QString name = key->objectName();
        // Symbol keys are "btn" and a number; the function keys have longer names and keep their texts.
        if (name.size() > 5)
            continue;
        // "btn7" gives 7 and "btn25" gives 25. Text that is no number gives 0, the first symbol,
        // so other buttons in the list need names longer than five characters.
        const int n = name.mid(3).toInt();
        // A number outside the table, such as 26, leaves the key's text unchanged.
        if (n >= 0 && n < SymbolCount)
            key->setText(QCoreApplication::translate("PinYinChar", table[n]));
    }
}
