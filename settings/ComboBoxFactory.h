#pragma once

class MyComboBox;
class QWidget;

// The drop-down list of the settings screens. Every screen gets its list from here, so the look of the lists is
// chosen in one place.
MyComboBox *createComboBox(QWidget *parent);
