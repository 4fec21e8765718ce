/*
 * Hands out a new MyComboBox built with the caller's widget as its parent.
 */
#include "ComboBoxFactory.h"

#include "ui/widgets/MyComboBox.h"

MyComboBox *createComboBox(QWidget *parent) { return new MyComboBox(parent); }
