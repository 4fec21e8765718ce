#include "ComboBoxFactory.h"

#include <QComboBox>

QComboBox *createComboBox(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    // No more than five entries at a time fit the touch panel.
    combo->setMaxVisibleItems(5);
    return combo;
}
