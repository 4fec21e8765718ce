#pragma once

// The style option a slider or scroll bar paints and hit-tests itself with: where a test presses one of its parts
// (an arrow, the groove) as a finger does, through QStyle::subControlRect.

#include <QAbstractSlider>
#include <QStyleOptionSlider>

inline QStyleOptionSlider sliderOption(const QAbstractSlider *slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.upsideDown = slider->invertedAppearance();
    if (slider->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return option;
}
