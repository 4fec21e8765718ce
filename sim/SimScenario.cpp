/*
 * Turns a JSON scenario into a SimScenario, or refuses it as a whole. fromEnvironment() reads the
 * file and hands its text to fromJson(), which starts from the built-in scenario and lets
 * readScenario() overwrite what the JSON names; wells, dyes, faults and triggers each have a
 * reading function built on Reader. The reading stops at the first problem, whose text travels up
 * through one error string, and the caller then gets the untouched built-in scenario. An empty
 * error string means success.
 */
#include "SimScenario.h"
#include "platform/HostEnvironment.h"
#include "sim/Logging.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>

namespace {

// The index of a name is the value of its SimFault::Kind, cast both ways without a table, so the
// order must follow the enum and a new kind needs its name at the same place.
const char *const KindNames[] = {
    "lid-dead", "lid-weak", "lid-capped",
    "peltier-heat-weak", "peltier-heat-dead", "peltier-cool-weak", "peltier-cool-dead",
    "fan-dead",
    "sensor-short", "sensor-open", "sensor-negative", "sensor-pinned",
    "adc-over", "adc-under",
    "spi-missing", "pwm-missing",
    "clock-shift",
    "spi-transfer-fails",
};
constexpr int KindCount = int(sizeof(KindNames) / sizeof(KindNames[0]));

// Reads one JSON object against the keys it may hold; the first problem is kept in `error`, prefixed with where.
class Reader
{
public:
    // Copies the object but only borrows the error string, which must outlive the reader. Readers
    // of nested objects share that string.
    Reader(const QJsonObject &o, const QString &where, QString *error) : m_o(o), m_where(where), m_error(error) {}

    // Refuses an unknown key, so that a misspelt one is reported instead of quietly leaving a
    // default in force.
    bool keysIn(std::initializer_list<const char *> allowed)
    {
        QSet<QString> ok;
        for (const char *k : allowed)
            ok.insert(QLatin1String(k));
        for (auto it = m_o.begin(); it != m_o.end(); ++it)
            if (!ok.contains(it.key()))
                return fail(QStringLiteral("unknown key \"%1\"").arg(it.key()));
        return true;
    }
    // An absent key is no error and leaves *out as it was, which is how defaults survive; a caller
    // that needs the key asks has() first. Both bounds are allowed values.
    bool number(const char *key, double *out, double low, double high)
    {
        if (!m_o.contains(QLatin1String(key)))
            return true;
        const QJsonValue v = m_o.value(QLatin1String(key));
        if (!v.isDouble() || !std::isfinite(v.toDouble()) || v.toDouble() < low || v.toDouble() > high)
            return fail(QStringLiteral("\"%1\" must be a number from %2 to %3").arg(QLatin1String(key)).arg(low).arg(high));
        *out = v.toDouble();
        return true;
    }
    bool integer(const char *key, int *out, int low, int high)
    {
        // Starts from the current value, so an absent key passes through number() and the same
        // value is written back.
        double d = *out;
        if (!number(key, &d, low, high))
            return false;
        // 3.0 passes and 3.5 is refused. The range was checked before, so the conversion to int
        // below cannot overflow.
        if (d != std::floor(d))
            return fail(QStringLiteral("\"%1\" must be a whole number").arg(QLatin1String(key)));
        *out = int(d);
        return true;
    }
    bool boolean(const char *key, bool *out)
    {
        if (!m_o.contains(QLatin1String(key)))
            return true;
        if (!m_o.value(QLatin1String(key)).isBool())
            return fail(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
        *out = m_o.value(QLatin1String(key)).toBool();
        return true;
    }
    // An absent optional string keeps the caller's default; for a required one, has() records the
    // error.
    bool string(const char *key, QString *out, bool required)
    {
        if (!m_o.contains(QLatin1String(key)))
            return !required || has(key);
        if (!m_o.value(QLatin1String(key)).isString())
            return fail(QStringLiteral("\"%1\" must be a string").arg(QLatin1String(key)));
        *out = m_o.value(QLatin1String(key)).toString();
        return true;
    }
    // False, with the fault named, when the key is absent.
    bool has(const char *key)
    {
        return m_o.contains(QLatin1String(key)) || fail(QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
    }
    // Always returns false, so a check can report and leave in one statement. Later problems do
    // not replace the first.
    bool fail(const QString &what)
    {
        if (m_error->isEmpty())
            *m_error = m_where + QStringLiteral(": ") + what;
        return false;
    }
    const QJsonObject &object() const { return m_o; }

private:
    QJsonObject m_o;
    QString m_where;
    QString *m_error;
};

// Fills only the keys given; the others keep what the dye already held. The && chain stops at the
// first bad key.
bool readDye(const QJsonValue &v, const QString &where, SimDye *dye, QString *error)
{
    if (!v.isObject()) {
        *error = where + QStringLiteral(": must be an object");
        return false;
    }
    Reader r(v.toObject(), where, error);
    return r.keysIn({"ct", "amplitude", "steepness", "baseline"}) && r.number("ct", &dye->ct, 1, 60)
           && r.number("amplitude", &dye->amplitude, 41, 10000) && r.number("steepness", &dye->steepness, 0.05, 5)
           && r.number("baseline", &dye->baseline, 0, 10000);
}

// The first key found of "time", "cycles" and "cross" decides the kind. The presence tests are
// needed because the number readers accept an absent key.
bool readTrigger(const QJsonValue &v, const QString &where, SimTrigger *t, QString *error)
{
    if (!v.isObject()) {
        *error = where + QStringLiteral(": must be an object");
        return false;
    }
    Reader r(v.toObject(), where, error);
    if (!r.keysIn({"time", "cycles", "cross", "direction", "afterCycles"}))
        return false;
    const QJsonObject &o = r.object();
    if (o.contains(QLatin1String("time"))) {
        t->kind = SimTrigger::AtTime;
        return r.number("time", &t->seconds, 0, 1e7);
    }
    if (o.contains(QLatin1String("cycles"))) {
        t->kind = SimTrigger::AfterCycles;
        return r.integer("cycles", &t->cycles, 0, 1000);
    }
    if (o.contains(QLatin1String("cross"))) {
        // {"cross": 90, "direction": "down", "afterCycles": 3} gives temperature 90, upward false
        // and cycles 3. The cycle count shares its field with the "cycles" trigger, so the kind
        // tells how to read it.
        t->kind = SimTrigger::Crossing;
        QString direction = QStringLiteral("up");
        if (!r.number("cross", &t->temperature, -20, 200) || !r.string("direction", &direction, false)
            || !r.integer("afterCycles", &t->cycles, 0, 1000))
            return false;
        if (direction != QLatin1String("up") && direction != QLatin1String("down"))
            return r.fail(QStringLiteral("\"direction\" must be \"up\" or \"down\""));
        t->upward = direction == QLatin1String("up");
        return true;
    }
    return r.fail(QStringLiteral("needs \"time\", \"cycles\" or \"cross\""));
}

// Reads the kind first, as it decides which other keys are needed. Several kinds share one field:
// value holds a factor, a temperature, a shift in seconds or a transfer count, and device also
// holds a PWM chip's name.
bool readFault(const QJsonValue &v, const QString &where, SimFault *f, QString *error)
{
    if (!v.isObject()) {
        *error = where + QStringLiteral(": must be an object");
        return false;
    }
    Reader r(v.toObject(), where, error);
    // This is the union of the keys of all kinds; a key that belongs to another kind passes here
    // and is simply not read.
    if (!r.keysIn({"kind", "factor", "temperature", "sensor", "input", "device", "chip", "seconds", "after", "trigger"}))
        return false;
    QString kind;
    if (!r.string("kind", &kind, true))
        return false;
    const int k = SimFault::kindFromName(kind);
    if (k < 0)
        return r.fail(QStringLiteral("unknown fault kind \"%1\"").arg(kind));
    f->kind = SimFault::Kind(k);
    switch (f->kind) {
    case SimFault::LidWeak:
    case SimFault::PeltierHeatWeak:
    case SimFault::PeltierCoolWeak:
        // has() makes the factor compulsory, since number() alone would accept its absence.
        if (!r.has("factor") || !r.number("factor", &f->value, 0, 1))
            return false;
        break;
    case SimFault::LidCapped:
    case SimFault::SensorPinned:
        if (!r.has("temperature") || !r.number("temperature", &f->value, -40, 200))
            return false;
        break;
    case SimFault::AdcOver:
    case SimFault::AdcUnder:
        if (!r.has("input") || !r.integer("input", &f->input, 0, 7))
            return false;
        break;
    case SimFault::SpiMissing:
        if (!r.string("device", &f->device, true))
            return false;
        break;
    case SimFault::PwmMissing:
        if (!r.string("chip", &f->device, true))
            return false;
        if (f->device != QLatin1String("pwmchip1") && f->device != QLatin1String("pwmchip5")
            && f->device != QLatin1String("pwmchip6") && f->device != QLatin1String("pwmchip7"))
            return r.fail(QStringLiteral("\"chip\" must be pwmchip1, pwmchip5, pwmchip6 or pwmchip7"));
        break;
    case SimFault::SpiTransferFails:
        if (!r.string("device", &f->device, true))
            return false;
        // -1 means that no input was chosen. It also survives when only "after" is given, because
        // integer() checks the range 0 to 7 only for a key that is present.
        f->input = -1;
        if (r.object().contains(QLatin1String("input")) || r.object().contains(QLatin1String("after"))) {
            if (f->device != QLatin1String("/dev/spidev1.0"))
                return r.fail(QStringLiteral("\"input\" and \"after\" are for the converter, /dev/spidev1.0"));
            if (!r.integer("input", &f->input, 0, 7))
                return false;
            int after = 0;
            if (!r.integer("after", &after, 0, 1000000))
                return false;
            // The transfer count travels in the general value field.
            f->value = after;
        }
        break;
    case SimFault::ClockShift:
        if (!r.number("seconds", &f->value, -1e8, 1e8))
            return false;
        break;
    // The remaining kinds carry no value of their own; those that concern a sensor get it below.
    default:
        break;
    }
    // Relies on the sensor kinds standing together in the enum, from SensorShort to SensorPinned.
    // A pinned sensor has already had its temperature read in the switch.
    if (f->kind >= SimFault::SensorShort && f->kind <= SimFault::SensorPinned) {
        QString sensor;
        if (!r.string("sensor", &sensor, true))
            return false;
        if (sensor == QLatin1String("block"))
            f->sensor = SimFault::Block;
        else if (sensor == QLatin1String("lid"))
            f->sensor = SimFault::Lid;
        else if (sensor == QLatin1String("sink"))
            f->sensor = SimFault::Sink;
        else
            return r.fail(QStringLiteral("\"sensor\" must be \"block\", \"lid\" or \"sink\""));
    }
    // Without a trigger the fault keeps the default one. The longer prefix makes a message read
    // like "faults[0] trigger: ...".
    if (r.object().contains(QLatin1String("trigger")))
        return readTrigger(r.object().value(QLatin1String("trigger")), where + QStringLiteral(" trigger"), &f->trigger,
                           error);
    return true;
}

// Expects *s to hold the defaults already and writes into it as it goes, so after a failure it may
// be half changed and has to be thrown away.
bool readScenario(const QByteArray &json, SimScenario *s, QString *error)
{
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not JSON at offset %1: %2").arg(parse.offset).arg(parse.errorString());
        return false;
    }
    if (!doc.isObject()) {
        *error = QStringLiteral("the top level must be an object");
        return false;
    }
    Reader r(doc.object(), QStringLiteral("scenario"), error);
    // Goes through a double because number() reads doubles, which hold every whole number up to
    // the limit 4294967295 exactly. A fraction is dropped: 7.9 becomes 7.
    double seed = double(s->seed);
    if (!r.keysIn({"ambient", "sensor", "lidSensor", "fan", "noise", "seed", "wells", "faults"})
        || !r.number("ambient", &s->ambient, -10, 45) || !r.integer("sensor", &s->sensorVer, 0, 2)
        || !r.integer("lidSensor", &s->lidSensorVer, 0, 1) || !r.integer("fan", &s->funVer, 0, 1)
        || !r.boolean("noise", &s->noise) || !r.number("seed", &seed, 0, 4294967295.0))
        return false;
    s->seed = quint64(seed);
    const QJsonObject &o = r.object();
    if (o.contains(QLatin1String("wells"))) {
        if (!o.value(QLatin1String("wells")).isArray())
            return r.fail(QStringLiteral("\"wells\" must be an array"));
        // A "wells" key replaces the built-in wells altogether: all are reset first, so an empty
        // array leaves just default wells.
        for (SimWell &w : s->wells)
            w = SimWell();
        const QJsonArray wells = o.value(QLatin1String("wells")).toArray();
        for (int i = 0; i < wells.size(); ++i) {
            const QString where = QStringLiteral("wells[%1]").arg(i);
            if (!wells.at(i).isObject()) {
                *error = where + QStringLiteral(": must be an object");
                return false;
            }
            Reader w(wells.at(i).toObject(), where, error);
            int number = 0;
            // "well" is compulsory because number would otherwise stay 0 and give the index -1
            // below. Wells count from 1 in the JSON and from 0 in the array: well 3 is wells[2].
            if (!w.keysIn({"well", "fam", "hex"}) || !w.has("well") || !w.integer("well", &number, 1, 8))
                return false;
            // A well listed twice is not reset in between, so the later entry overwrites only the
            // dye values it names.
            SimWell &well = s->wells[number - 1];
            if (w.object().contains(QLatin1String("fam"))
                && !readDye(w.object().value(QLatin1String("fam")), where + QStringLiteral(" fam"), &well.fam, error))
                return false;
            if (w.object().contains(QLatin1String("hex"))
                && !readDye(w.object().value(QLatin1String("hex")), where + QStringLiteral(" hex"), &well.hex, error))
                return false;
        }
    }
    if (o.contains(QLatin1String("faults"))) {
        if (!o.value(QLatin1String("faults")).isArray())
            return r.fail(QStringLiteral("\"faults\" must be an array"));
        const QJsonArray faults = o.value(QLatin1String("faults")).toArray();
        for (int i = 0; i < faults.size(); ++i) {
            SimFault f;
            if (!readFault(faults.at(i), QStringLiteral("faults[%1]").arg(i), &f, error))
                return false;
            // Appended in the order of the file, and only once the whole fault has been read.
            s->faults << f;
        }
    }
    return true;
}

} // namespace

// A value outside the table gives a null string instead of reading past its end.
QString SimFault::kindName(Kind kind)
{
    return int(kind) >= 0 && int(kind) < KindCount ? QLatin1String(KindNames[kind]) : QString();
}

// The match is exact, including case; -1 stands for an unknown name.
int SimFault::kindFromName(const QString &name)
{
    for (int i = 0; i < KindCount; ++i)
        if (name == QLatin1String(KindNames[i]))
            return i;
    return -1;
}

// Wells 1 to 5 get the fam cts 16, 20, 24, 28 and 22, and well 5 also a hex ct of 26. Everything
// else, wells 6 to 8 included, keeps the defaults of the types.
SimScenario SimScenario::builtIn()
{
    SimScenario s;
    const double famCts[] = {16, 20, 24, 28, 22};
    for (int w = 0; w < 5; ++w)
        s.wells[w].fam.ct = famCts[w];
    s.wells[4].hex.ct = 26;
    return s;
}

SimScenario SimScenario::fromJson(const QByteArray &json, QString *error)
{
    SimScenario s = builtIn();
    // A local string, because the caller may pass no error pointer while the readers write to
    // theirs unconditionally.
    QString problem;
    if (!readScenario(json, &s, &problem)) {
        if (error)
            *error = problem;
        // Built afresh, since s may already carry part of the refused scenario.
        return builtIn();
    }
    if (error)
        error->clear();
    // The error string was cleared just before, so text left from an earlier call cannot be taken
    // for a refusal.
    return s;
}

// Never fails: with no file named, an unreadable file or a refused scenario the built-in one is
// returned, and the last two are logged.
SimScenario SimScenario::fromEnvironment()
{
    const QString path = HostEnvironment::simScenarioFile();
    if (path.isEmpty())
        return builtIn();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        qCDebug(lcSim).noquote() << "sim: scenario" << path << "refused: cannot be read; the built-in scenario runs";
        return builtIn();
    }
    QString error;
    const SimScenario s = fromJson(f.readAll(), &error);
    // The error text is the only sign of a refusal here, as s already holds the built-in scenario
    // in that case.
    if (!error.isEmpty())
        qCDebug(lcSim).noquote() << "sim: scenario" << path << "refused:" << error << "; the built-in scenario runs";
    else
        qCDebug(lcSim).noquote() << "sim: scenario" << path;
    return s;
}
