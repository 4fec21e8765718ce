#include "ComboBoxFactory.h"

#include <QComboBox>
#include <QStyledItemDelegate>

QComboBox *createComboBox(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    // Entries drawn by a styled delegate take the style sheet's touch-sized rows.
    combo->setItemDelegate(new QStyledItemDelegate(combo));
    return combo;
}
