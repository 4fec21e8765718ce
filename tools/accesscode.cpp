// Reads one access code from standard input (one line; the line break is not part of it) and prints the value to
// store under "AccessCode/Maintenance" or "AccessCode/Dealer" in "SystemConfig.ini". Typed at a terminal, the
// code is not echoed.

#include "core/AccessCode.h"

#include <cstdio>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {
// Turns terminal echo off while it lives, when standard input is a terminal.
class NoEcho
{
public:
    NoEcho()
    {
        if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &m_old) == 0) {
            termios quiet = m_old;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~NoEcho()
    {
        if (m_active) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_old);
            std::cerr << std::endl;
        }
    }

private:
    termios m_old{};
    bool m_active = false;
};
} // namespace

int main()
{
    std::string line;
    {
        if (isatty(STDIN_FILENO))
            std::cerr << "access code: " << std::flush;
        NoEcho noEcho;
        if (!std::getline(std::cin, line)) {
            std::cerr << "no access code on standard input" << std::endl;
            return 1;
        }
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty()) {
        std::cerr << "the access code is empty" << std::endl;
        return 1;
    }
    const QString value = AccessCode::hash(QString::fromUtf8(line.data(), qsizetype(line.size())));
    line.assign(line.size(), '\0');
    if (value.isEmpty()) {
        std::cerr << "no random salt could be had" << std::endl;
        return 1;
    }
    std::cout << value.toStdString() << std::endl;
    return 0;
}
