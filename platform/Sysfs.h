#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The board's sysfs files (GPIO, PWM, LED-class devices), named as the board names them ("/sys/class/gpio/
// export") and found under Paths::sys().
//
// On the board each write opens the file, writes the text once and closes it; a missing file is never created (on
// the board a missing sysfs file cannot be opened). With VETPCR_HW=sim the files live in the sys root of the host;
// the seam keeps those it touched open, with the text each holds, so that writing a text a file holds already and
// reading one back cost no file-system work. Files there are written and removed through the seam only
// (removeSimulated()). There it also keeps the kernel's rules that the program relies on:
// - N written to ".../gpio/export" makes "gpioN" with "direction" and "value"; refused when gpioN exists;
// - 0 written to ".../pwmchipK/export" makes "pwm0" with "period", "duty_cycle" and "enable"; refused when
//   pwm0 exists, and any other channel number is refused (the board's chips have one channel);
// - a duty above the current period, or a period below the current duty, is refused.
// Accepted writes reach the observers synchronously, in the writing thread, after the file holds the text and
// without any lock of the seam held (an observer may write again). Any number of threads may write at once;
// the rules are checked and applied under one lock, plain writes take none.
class Sysfs
{
public:
    // 0 when the text was written, else the errno of the open or the write.
    static int write(const QString &boardPath, const QByteArray &text);
    static bool exists(const QString &boardPath);
    // The text the file holds; false when it cannot be read.
    static bool read(const QString &boardPath, QByteArray *text);
    // Simulated tree only: removes a file or a folder with all it holds (a channel or line taken away).
    static bool removeSimulated(const QString &boardPath);

    // True on a host or in a test (VETPCR_HW=sim): the rules above apply.
    static bool isSimulated();

    using Observer = std::function<void(const QString &boardPath, const QByteArray &text)>;
    static int addObserver(Observer observer);  // returns an id for removeObserver()
    static void removeObserver(int id);

    // Lays under the sys root the tree the board's start-up leaves: "sys/class/gpio/export"; pwm0 of pwmchip5
    // and pwmchip6 exported (period, duty 0, disabled); pwmchip1 and pwmchip7 with only "export"; the status lamp
    // lines 113, 114 and 116 exported (the system's start scripts export them); "sys/class/leds/beep/brightness".
    // Existing files are left as they are.
    static void layBoardTree();
};
