#include "MyComboBox.h"

#include <QStyledItemDelegate>

MyComboBox::MyComboBox(QWidget *parent) : QComboBox(parent)
{
    // The plain delegate of a combo box popup ignores the style sheet's item rules.
    setItemDelegate(new QStyledItemDelegate(this));
    setMaxVisibleItems(5);
}

void MyComboBox::setCurrentText(const QString &text)
{
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        setCurrentIndex(index);
}

QVariant MyComboBox::currentData(int role) const
{
    const int index = currentIndex();
    if (index < 0)
        return QVariant();
    return itemData(index, role);
}
