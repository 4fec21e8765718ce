/*
 * Joins six wheels into a date and time picker and keeps the day wheel as long as the chosen
 * month. The wheels' texts are the only store: setters build the text of an entry and select it,
 * getters parse the number back out. A value announced by the year or month wheel leads to
 * fitDayToMonth, which rebuilds the days.
 */
#include "TumblerDateTime.h"

#include "Tumbler.h"

#include <QHBoxLayout>

namespace {
// Both bounds are included and the numbers are not padded, so the first day reads "1 日".
QStringList entries(const QString &pattern, int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << pattern.arg(i);
    return list;
}

int daysInMonth(int year, int month)
{
    // Century years are leap years only when divisible by 400: 2000 has 29 days in February, 1900
    // has 28.
    if (month == 2)
        return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    default:
        return 30;
    }
}
} // namespace

TumblerDateTime::TumblerDateTime(QWidget *parent) : QWidget(parent)
{
    initForm();
}

void TumblerDateTime::initForm()
{
    tumblerYear = new Tumbler(this);
    tumblerMonth = new Tumbler(this);
    tumblerDay = new Tumbler(this);
    tumblerHour = new Tumbler(this);
    tumblerMin = new Tumbler(this);
    tumblerSec = new Tumbler(this);
    tumblerYear->setObjectName(QStringLiteral("tumblerYear"));
    tumblerMonth->setObjectName(QStringLiteral("tumblerMonth"));
    tumblerDay->setObjectName(QStringLiteral("tumblerDay"));
    tumblerHour->setObjectName(QStringLiteral("tumblerHour"));
    tumblerMin->setObjectName(QStringLiteral("tumblerMin"));
    tumblerSec->setObjectName(QStringLiteral("tumblerSec"));

    // The setters repeat these patterns, and the two must stay identical or a setter finds no
    // entry. The number has to come first, with a space after it, for the getters to read it.
    tumblerYear->setListValue(entries(tr("%1 年"), 1970, 2035));
    tumblerMonth->setListValue(entries(tr("%1 月"), 1, 12));
    tumblerDay->setListValue(entries(tr("%1 日"), 1, 31));
    tumblerHour->setListValue(entries(tr("%1 時"), 0, 23));
    tumblerMin->setListValue(entries(tr("%1 分"), 0, 59));
    tumblerSec->setListValue(entries(tr("%1 秒"), 0, 59));

    // Connected after the lists are filled, so filling them does not start a refit. The day wheel
    // is left out, so the signals it sends while being rebuilt do not come back here.
    connect(tumblerYear, &Tumbler::currentValueChanged, this, &TumblerDateTime::currentValueChanged);
    connect(tumblerMonth, &Tumbler::currentValueChanged, this, &TumblerDateTime::currentValueChanged);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (Tumbler *wheel : {tumblerYear, tumblerMonth, tumblerDay, tumblerHour, tumblerMin, tumblerSec})
        layout->addWidget(wheel);
}

int TumblerDateTime::leadingNumber(const Tumbler *wheel, int characters)
{
    // For "5 日" two characters give "5 ", trimmed to 5; without the space the unit would be cut in
    // as well and toInt would give 0.
    return wheel->getCurrentValue().left(characters).trimmed().toInt();
}

int TumblerDateTime::getYear() const { return leadingNumber(tumblerYear, 4); }
int TumblerDateTime::getMonth() const { return leadingNumber(tumblerMonth, 2); }
int TumblerDateTime::getDay() const { return leadingNumber(tumblerDay, 2); }
int TumblerDateTime::getHour() const { return leadingNumber(tumblerHour, 2); }
int TumblerDateTime::getMin() const { return leadingNumber(tumblerMin, 2); }
int TumblerDateTime::getSec() const { return leadingNumber(tumblerSec, 2); }

void TumblerDateTime::setYear(int year) { tumblerYear->setCurrentValue(tr("%1 年").arg(year)); }
void TumblerDateTime::setMonth(int month) { tumblerMonth->setCurrentValue(tr("%1 月").arg(month)); }
void TumblerDateTime::setDay(int day) { tumblerDay->setCurrentValue(tr("%1 日").arg(day)); }
void TumblerDateTime::setHour(int hour) { tumblerHour->setCurrentValue(tr("%1 時").arg(hour)); }
void TumblerDateTime::setMin(int min) { tumblerMin->setCurrentValue(tr("%1 分").arg(min)); }
void TumblerDateTime::setSec(int sec) { tumblerSec->setCurrentValue(tr("%1 秒").arg(sec)); }

void TumblerDateTime::setDateTime(int year, int month, int day, int hour, int min, int sec)
{
    // Year and month go first because they resize the day wheel. Coming from February, day 31
    // would not be among the entries yet and would be ignored.
    setYear(year);
    setMonth(month);
    setDay(day);
    setHour(hour);
    setMin(min);
    setSec(sec);
}

void TumblerDateTime::setChooseStyle(int style)
{
    tumblerYear->setVisible(true);
    tumblerMonth->setVisible(true);
    tumblerDay->setVisible(true);
    // Hidden wheels keep their values, and the getters still read them.
    tumblerHour->setVisible(style != 0);
    tumblerMin->setVisible(style != 0);
    tumblerSec->setVisible(style != 0);
}

// The text is ignored because either wheel may have sent it; both are read afresh.
void TumblerDateTime::currentValueChanged(QString)
{
    fitDayToMonth();
}

void TumblerDateTime::fitDayToMonth()
{
    const int month = getMonth();
    // Read before the rebuild, which puts the wheel back on day 1.
    const int day = getDay();
    const int count = daysInMonth(getYear(), month);
    tumblerDay->setListValue(entries(tr("%1 日"), 1, count));
    // Indexes start at 0 and days at 1. Going from 31 to a 30-day month selects index 29, which is
    // day 30; day 15 stays at index 14.
    tumblerDay->setCurrentIndex(day > count ? count - 1 : day - 1);
}
