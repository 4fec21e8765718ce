// The on-screen input panel: its construction (form, 85 candidate labels, animations, number pad, colour scheme)
// plus start-up's configuration and its first show and hide, offscreen. Bar: 80 ms on a development host. The
// first round pays for the font and style caches the application then keeps; the later rounds show the panel's
// own cost.
#include "TestEnv.h"

#include "inputpanel/frmInput2019.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int Rounds = 20;
constexpr double BarMs = 80.0;

double buildShowAndHide()
{
    QElapsedTimer t;
    t.start();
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
    const double ms = t.nsecsElapsed() / 1e6;
    frmInput2019::resetInstanceForTests();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    const TestProcess process;
    QApplication app(argc, argv);
    const TestEnv env;

    const double first = buildShowAndHide();
    QList<double> ms;
    for (int i = 0; i < Rounds; ++i)
        ms << buildShowAndHide();
    std::sort(ms.begin(), ms.end());
    const double median = ms.at(ms.size() / 2);
    std::printf("input panel: construction, configuration, first show and hide\n");
    std::printf("  first   %8.2f ms\n  median  %8.2f ms   max %8.2f ms   (%d rounds)\n", first, median, ms.last(),
                Rounds);
    const bool pass = first <= BarMs && median <= BarMs;
    std::printf("  bar %.0f ms: %s\n", BarMs, pass ? "met" : "MISSED");
    return pass ? 0 : 1;
}
