/*
 * Reads the instrument's environment variables into one constant object, built when an accessor is
 * first called. The accessors return copies from it, so a variable changed later in the process
 * has no effect.
 */
#include "HostEnvironment.h"

#include <QtGlobal>
#include <cmath>

namespace {
struct Values
{
    bool simulated = false;
    double speed = 1.0;
    QString speedRefusal;
    QString scenario;
    QString trace;

    Values()
    {
        simulated = qEnvironmentVariable("VETPCR_HW") == QLatin1String("sim");
        const QString speedText = qEnvironmentVariable("VETPCR_SIM_SPEED");
        if (!speedText.isEmpty()) {
            bool ok = false;
            const double v = speedText.toDouble(&ok);
            // The range test also turns away NaN, since comparisons with it are false. "1000" is
            // taken; "0.5" and "fast" leave speed at 1 and fill the refusal text.
            if (ok && v >= 1.0 && v <= 1000.0)
                speed = v;
            else
                speedRefusal = QStringLiteral("VETPCR_SIM_SPEED %1 is not a number from 1 to 1000; speed 1").arg(speedText);
        }
        scenario = qEnvironmentVariable("VETPCR_SIM_SCENARIO");
        trace = qEnvironmentVariable("VETPCR_SIM_TRACE");
    }
};

const Values &values()
{
    static const Values v;
    return v;
}
} // namespace

bool HostEnvironment::simulated() { return values().simulated; }
double HostEnvironment::simSpeed() { return values().speed; }
QString HostEnvironment::simScenarioFile() { return values().scenario; }
QString HostEnvironment::simTraceFile() { return values().trace; }
QString HostEnvironment::speedRefusal() { return values().speedRefusal; }
