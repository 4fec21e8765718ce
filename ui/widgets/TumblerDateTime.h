#pragma once

#include <QWidget>

class Tumbler;

// Six wheels side by side: year (1970 to 2035), month, day, hour, minute and second. The day wheel follows the
// month and leap years.
class TumblerDateTime : public QWidget
{
    Q_OBJECT
public:
    explicit TumblerDateTime(QWidget *parent = nullptr);

    // Each getter reads the number at the start of its wheel's text (four characters of the year, two otherwise).
    int getYear() const;
    int getMonth() const;
    int getDay() const;
    int getHour() const;
    int getMin() const;
    int getSec() const;

    // Rebuilds the day wheel for the chosen year and month, keeping the day or, when the month is shorter, taking
    // its last day. It runs when the year or month wheel announces a value; a drag can also step those wheels
    // without a word, so whoever reads a date runs it first.
    void fitDayToMonth();

public Q_SLOTS:
    // A number that is not among the wheel's entries leaves the wheel where it is.
    void setYear(int year);
    void setMonth(int month);
    void setDay(int day);
    void setHour(int hour);
    void setMin(int min);
    void setSec(int sec);
    void setDateTime(int year, int month, int day, int hour, int min, int sec);
    // 0 shows the date wheels only; anything else also the time wheels.
    void setChooseStyle(int style);

private Q_SLOTS:
    void initForm();
    void currentValueChanged(QString value);

private:
    static int leadingNumber(const Tumbler *wheel, int characters);

    Tumbler *tumblerYear = nullptr;
    Tumbler *tumblerMonth = nullptr;
    Tumbler *tumblerDay = nullptr;
    Tumbler *tumblerHour = nullptr;
    Tumbler *tumblerMin = nullptr;
    Tumbler *tumblerSec = nullptr;
};
