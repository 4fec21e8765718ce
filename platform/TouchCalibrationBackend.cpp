/*
 * Computes and stores the map from raw touch readings to screen positions. PointerCalibration fits
 * an affine map to five point pairs and keeps it as seven integers, the last being the common
 * divisor. The backend runs a session around it: clearCalibration() saves the calibration file and
 * drops the live map, calibrate() fits, applies and writes, and restoreCalibration() puts back
 * what was saved. toRaw() goes the other way, from a screen position to the reading behind it, on
 * the board by inverting the running calibration and in simulation from a fixed table.
 */
#include "TouchCalibrationBackend.h"

#include "FileOps.h"
#include "HostEnvironment.h"

#include "Paths.h"
#include "platform/Logging.h"

#include <QDebug>
#include <QFile>
#include <QList>

#include <cmath>

// Order: top left, bottom left, bottom right, top right, centre. fit() pairs points by index, so
// expectedRawPoints() must keep the same order. A screen of 800 x 480 gives (80,48), (80,432),
// (720,432), (720,48) and (400,240).
CalibrationPoints calibrationTargets(const QSize &screen)
{
    const int w = screen.width();
    const int h = screen.height();
    return {QPoint(w / 10, h / 10), QPoint(w / 10, h - h / 10), QPoint(w - w / 10, h - h / 10),
            QPoint(w - w / 10, h / 10), QPoint(w / 2, h / 2)};
}

const CalibrationPoints &expectedRawPoints()
{
    // The panel's raw x falls from left to right and its raw y rises from top to bottom.
    static const CalibrationPoints points = {QPoint(3500, 700), QPoint(3500, 3500), QPoint(500, 3500),
                                             QPoint(500, 700), QPoint(2000, 2000)};
    return points;
}

namespace {
double det3(const double m[3][3])
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
           + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Solves m * x = v by Cramer's rule.
void solve3(const double m[3][3], double d, const double v[3], double out[3])
{
    // Column col is replaced by v, and the ratio of the determinants is that unknown. d must not
    // be zero; fit() checks it before calling.
    for (int col = 0; col < 3; ++col) {
        double k[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                k[r][c] = c == col ? v[r] : m[r][c];
        out[col] = det3(k) / d;
    }
}

int scaled(double v) { return int(std::lround(v * PointerCalibration::Scale)); }

// No value means the file could not be opened, which clearCalibration() must tell apart from a
// file that is there but empty.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    // The file may be a link into another partition: what it leads to is replaced, and a full medium leaves it as
    // it was.
    return FileOps::writeReplacingTarget(path, content,
                                         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                             | QFileDevice::ReadOther);
}

// An unset and an empty variable both give an empty path, which the callers take as having no
// file.
QString pathFromEnvironment(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString() : Paths::resolve(value);
}

TouchCalibrationBackend *g_installed = nullptr;
} // namespace

// Least squares: with more pairs than the three unknowns per axis, the result is the closest map
// and need not hit each target exactly. The x and y coefficients are solved separately from the
// same matrix.
std::optional<PointerCalibration> PointerCalibration::fit(const CalibrationPoints &screen, const CalibrationPoints &raw)
{
    // Normal equations of x = A*rx + B*ry + C over the five pairs (the same matrix serves y).
    double m[3][3] = {};
    double vx[3] = {};
    double vy[3] = {};
    for (size_t i = 0; i < raw.size(); ++i) {
        const double r[3] = {double(raw[i].x()), double(raw[i].y()), 1.0};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col)
                m[row][col] += r[row] * r[col];
            vx[row] += r[row] * screen[i].x();
            vy[row] += r[row] * screen[i].y();
        }
    }
    // For expectedRawPoints() the determinant is about 3.5e14 against a limit of about 3.4e9. Five
    // equal readings give 0 and are refused. The added 1.0 keeps the limit above zero even when
    // all readings are (0,0); otherwise 0 < 0 would be false and solve3() would divide by zero.
    const double d = det3(m);
    // The determinant grows with the fourth power of the raw spread; below this the points lie on a line.
    if (std::fabs(d) < 1e-6 * std::pow(std::fabs(m[0][0]) + std::fabs(m[1][1]) + 1.0, 2))
        return std::nullopt;
    double x[3];
    double y[3];
    solve3(m, d, vx, x);
    solve3(m, d, vy, y);
    PointerCalibration cal;
    cal.a = scaled(x[0]);
    cal.b = scaled(x[1]);
    cal.c = scaled(x[2]);
    cal.d = scaled(y[0]);
    cal.e = scaled(y[1]);
    cal.f = scaled(y[2]);
    cal.s = Scale;
    return cal;
}

std::optional<PointerCalibration> PointerCalibration::parse(const QByteArray &line)
{
    const QList<QByteArray> fields = line.simplified().split(' ');
    // Fields after the seventh are ignored; an empty line splits into one empty field and is
    // refused here.
    if (fields.size() < 7)
        return std::nullopt;
    int v[7];
    for (int i = 0; i < 7; ++i) {
        bool ok = false;
        v[i] = fields.at(i).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // The seventh field is the divisor in map().
    if (v[6] == 0)
        return std::nullopt;
    return PointerCalibration{v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
}

QPoint PointerCalibration::map(const QPoint &raw) const
{
    const double x = (double(a) * raw.x() + double(b) * raw.y() + c) / s;
    const double y = (double(d) * raw.x() + double(e) * raw.y() + f) / s;
    return QPoint(int(std::lround(x)), int(std::lround(y)));
}

// Solves the two equations of map() for the raw point. With the line "-2 0 7000 0 1 0 10", raw
// (3500,700) maps to (0,70); back from there det is -2, u is -7000 and v is 700, which gives
// (3500,700) again. A zero det means that no single raw point belongs to a screen point.
std::optional<QPoint> PointerCalibration::inverse(const QPoint &screen) const
{
    const double det = double(a) * e - double(b) * d;
    if (det == 0)
        return std::nullopt;
    const double u = double(screen.x()) * s - c;
    const double v = double(screen.y()) * s - f;
    const double rx = (u * e - double(b) * v) / det;
    const double ry = (double(a) * v - double(d) * u) / det;
    return QPoint(int(std::lround(rx)), int(std::lround(ry)));
}

QByteArray PointerCalibration::line() const
{
    QByteArray text;
    for (int v : {a, b, c, d, e, f, s}) {
        if (!text.isEmpty())
            text += ' ';
        text += QByteArray::number(v);
    }
    return text;
}

// Compares the stored integers, not the maps: doubling all seven gives the same map but an unequal
// object.
bool PointerCalibration::operator==(const PointerCalibration &o) const
{
    return a == o.a && b == o.b && c == o.c && d == o.d && e == o.e && f == o.f && s == o.s;
}

QString TouchCalibrationBackend::pointercalFile() { return pathFromEnvironment("POINTERCAL_FILE"); }

QString TouchCalibrationBackend::tslibCalibFile() { return pathFromEnvironment("TSLIB_CALIBFILE"); }

void TouchCalibrationBackend::clearCalibration()
{
    const QString path = pointercalFile();
    const std::optional<QByteArray> content = path.isEmpty() ? std::nullopt : readFile(path);
    m_fileSaved = !path.isEmpty();
    m_fileExisted = content.has_value();
    m_fileContent = content.value_or(QByteArray());
    // Starts a new session: a file written by an earlier calibrate() is now the saved state, and
    // restoreCalibration() leaves it alone until the next write.
    m_fileWritten = false;
    clearLive();
}

bool TouchCalibrationBackend::calibrate(const CalibrationPoints &screen, const CalibrationPoints &raw)
{
    const std::optional<PointerCalibration> calibration = PointerCalibration::fit(screen, raw);
    if (!calibration) {
        qCDebug(lcPlatform) << "TouchCalibration: the raw points give no calibration";
        return false;
    }
    applyLive(*calibration);

    const QString path = pointercalFile();
    if (path.isEmpty()) {
        qCDebug(lcPlatform) << "TouchCalibration: POINTERCAL_FILE is not set, the calibration is not written";
        return true;
    }
    // The new line replaces the first line; whatever follows it stays.
    QByteArray content = calibration->line() + '\n';
    // The rest comes from the copy taken by clearCalibration(), not from the file as it is now. A
    // saved "old\nrest\n" becomes the new line followed by "rest\n".
    if (m_fileSaved && m_fileExisted) {
        const int end = m_fileContent.indexOf('\n');
        if (end >= 0)
            content += m_fileContent.mid(end + 1);
    }
    // Set before the attempt, so that restoreCalibration() also puts the file back after a failed
    // write. Such a failure is only logged, as the live map is already applied.
    m_fileWritten = true;
    if (!writeFile(path, content))
        qCDebug(lcPlatform) << "TouchCalibration: cannot write" << path;
    return true;
}

void TouchCalibrationBackend::restoreCalibration()
{
    if (m_fileWritten) {
        const QString path = pointercalFile();
        if (m_fileExisted)
            writeFile(path, m_fileContent);
        else
            QFile::remove(path);
        m_fileWritten = false;
    }
    restoreLive();
}

// An installed backend goes first. The defaults are built on first use, so the board's calibration
// file is read at the first call that gets here.
TouchCalibrationBackend *TouchCalibrationBackend::instance()
{
    if (g_installed)
        return g_installed;
    if (HostEnvironment::simulated()) {
        static SimulatedTouchCalibrationBackend simulated;
        return &simulated;
    }
    static BoardTouchCalibrationBackend board;
    return &board;
}

void TouchCalibrationBackend::setInstance(TouchCalibrationBackend *backend) { g_installed = backend; }

BoardTouchCalibrationBackend::BoardTouchCalibrationBackend()
{
    // Read once: the touch library keeps what it read at start whatever the file holds later.
    const QString path = tslibCalibFile();
    if (path.isEmpty())
        return;
    QFile file(path);
    // Only the first line counts. If it does not parse, m_running stays empty and toRaw() returns
    // positions unchanged.
    if (file.open(QIODevice::ReadOnly))
        m_running = PointerCalibration::parse(file.readLine(512));
}

QPoint BoardTouchCalibrationBackend::toRaw(const QPoint &screenPos, const QSize &)
{
    if (m_running) {
        if (const std::optional<QPoint> raw = m_running->inverse(screenPos))
            return *raw;
    }
    // Without a calibration the touch library passes the raw reading through.
    return screenPos;
}

void BoardTouchCalibrationBackend::applyLive(const PointerCalibration &)
{
    qCDebug(lcPlatform) << "TouchCalibration: the new calibration takes effect at the next start";
}

QPoint SimulatedTouchCalibrationBackend::toRaw(const QPoint &screenPos, const QSize &screen)
{
    // A set m_rawMap overrides the table and the straight map; here map() is used from screen to
    // raw.
    if (m_rawMap)
        return m_rawMap->map(screenPos);
    const CalibrationPoints targets = calibrationTargets(screen);
    const CalibrationPoints &expected = expectedRawPoints();
    // The targets need the table because the centre is off the straight map: on 800 x 480 that map
    // gives (2000,2100) for it, while the table holds (2000,2000).
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i] == screenPos)
            return expected[i];
    // The straight map through the corners: top left and bottom right fix both axes.
    const QPoint s0 = targets[0], s2 = targets[2];
    const QPoint r0 = expected[0], r2 = expected[2];
    // On a screen 800 wide, x = 240 gives 3500 - 3000 * 160 / 640 = 2750. qMax() avoids a division
    // by zero on an empty screen, where the targets coincide.
    const double rx = r0.x() + double(r2.x() - r0.x()) * (screenPos.x() - s0.x()) / qMax(1, s2.x() - s0.x());
    const double ry = r0.y() + double(r2.y() - r0.y()) * (screenPos.y() - s0.y()) / qMax(1, s2.y() - s0.y());
    return QPoint(int(std::lround(rx)), int(std::lround(ry)));
}

void SimulatedTouchCalibrationBackend::clearLive()
{
    m_calls << QStringLiteral("clear");
    // Saved before the reset, since restoreLive() brings back exactly this state, including having
    // no calibration at all.
    m_before = m_current;
    m_current.reset();
}

void SimulatedTouchCalibrationBackend::applyLive(const PointerCalibration &calibration)
{
    m_calls << QStringLiteral("apply ") + QString::fromLatin1(calibration.line());
    m_current = calibration;
}

void SimulatedTouchCalibrationBackend::restoreLive()
{
    m_calls << QStringLiteral("restore");
    m_current = m_before;
}
