// The on-screen input panel: its construction (form, 85 candidate labels, animations, number pad, colour scheme)
// plus start-up's configuration and its first show and hide, offscreen. Bar: 80 ms on a development host. The
// first round is the one the application pays; the later rounds show the same work with the panel's pictures
// and fonts cached.
#include "TestAccess.h"
#include "TestEnv.h"

#include "inputpanel/frmInput2019.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int Rounds = 20;
constexpr double BarMs = 80.0;

// CPU time of the GUI thread, which a busy host does not inflate as it does the elapsed time.
double threadCpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Round
{
    double ms;
    double cpuMs;
};

Round buildShowAndHide()
{
    QElapsedTimer t;
    t.start();
    const double cpuStart = threadCpuMs();
    frmInput2019 *panel = frmInput2019::Instance();
    panel->hide();
    panel->setFontInfo(QStringLiteral("MicroSoft Yahei"), 25, 22);
    panel->setFixedSize2(650, 300);
    panel->setIconSize(25, 25);
    panel->setTopHeight(60);
    panel->setStyleName(QStringLiteral("brown"));
    panel->setPosition(QStringLiteral("control"));
    panel->setInputType(QStringLiteral("english"));
    panel->show();
    QApplication::processEvents();
    panel->hide();
    const Round round{t.nsecsElapsed() / 1e6, threadCpuMs() - cpuStart};
    TestAccess::reset<frmInput2019>();
    return round;
}

// Qt's one-time set-up (font database, style-sheet engine, offscreen backing store), which the application has
// done by the time start-up makes the panel, so that the first round measures the panel alone.
void warmUpQt()
{
    QWidget window;
    window.setStyleSheet(QStringLiteral("QPushButton{color:#F3F3F3;}QLabel{color:#F3F3F3;}"));
    auto *layout = new QHBoxLayout(&window);
    layout->addWidget(new QPushButton(QStringLiteral("q")));
    layout->addWidget(new QLabel(QStringLiteral("中")));
    window.show();
    QApplication::processEvents();
    window.hide();
}

} // namespace

int main(int argc, char **argv)
{
    const TestProcess process;
    QApplication app(argc, argv);
    const TestEnv env;

    warmUpQt();
    const Round first = buildShowAndHide();
    QList<double> ms, cpu;
    for (int i = 0; i < Rounds; ++i) {
        const Round round = buildShowAndHide();
        ms << round.ms;
        cpu << round.cpuMs;
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    const double median = ms.at(ms.size() / 2);
    std::printf("input panel: construction, configuration, first show and hide\n");
    std::printf("  first   %8.2f ms (CPU %8.2f ms)\n", first.ms, first.cpuMs);
    std::printf("  median  %8.2f ms (CPU %8.2f ms)   max %8.2f ms   (%d rounds)\n", median, cpu.at(cpu.size() / 2),
                ms.last(), Rounds);
    const bool pass = first.ms <= BarMs && median <= BarMs;
    std::printf("  bar %.0f ms: %s\n", BarMs, pass ? "met" : "MISSED");
    return pass ? 0 : 1;
}
