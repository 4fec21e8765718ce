#pragma once

#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The five calibration points, in the touch library's location order: 0 top left, 1 bottom left, 2 bottom right,
// 3 top right, 4 centre.
using CalibrationPoints = std::array<QPoint, 5>;

// Where the crosses stand on a screen of the given size (integer divisions, as the panel driver counts pixels).
CalibrationPoints calibrationTargets(const QSize &screen);
// The raw panel reading at which a sound panel reports each target.
const CalibrationPoints &expectedRawPoints();

// The touch library's linear calibration: x = (a*rx + b*ry + c) / s and y = (d*rx + e*ry + f) / s, with its text
// form "a b c d e f s". The same form also describes a linear map the other way (a simulated panel).
struct PointerCalibration
{
    static constexpr int Scale = 65536;

    int a = Scale, b = 0, c = 0, d = 0, e = Scale, f = 0, s = Scale;

    // Least-squares fit of the map from the raw points to the screen points; nothing when the raw points do not
    // span a plane (all on one line), since no calibration follows from them.
    static std::optional<PointerCalibration> fit(const CalibrationPoints &screen, const CalibrationPoints &raw);
    // Reads the first seven integers of a line; nothing when the line holds fewer or a zero scale.
    static std::optional<PointerCalibration> parse(const QByteArray &line);

    QPoint map(const QPoint &raw) const;
    // The raw point that maps onto the screen point; nothing when the map cannot be inverted.
    std::optional<QPoint> inverse(const QPoint &screen) const;
    QByteArray line() const;   // "a b c d e f s", no line end

    bool operator==(const PointerCalibration &o) const;
};

// What the calibration dialog needs of the touch input. On the board that is tslib under Qt's touch input plugin;
// a host and the tests use a simulated panel.
//
// One run goes: clearCalibration(), toRaw() for each of the five touches, then either calibrate() or nothing, and
// restoreCalibration() when the run's result is not to be kept. All on the GUI thread.
class TouchCalibrationBackend
{
public:
    virtual ~TouchCalibrationBackend() = default;

    // Takes the calibration and the content of the file that POINTERCAL_FILE names as they are, for
    // restoreCalibration(), and makes the input deliver uncalibrated points for the run.
    virtual void clearCalibration();
    // The raw panel point of a release at the given screen position, on a screen of the given size.
    virtual QPoint toRaw(const QPoint &screenPos, const QSize &screen) = 0;
    // Computes the calibration from the five pairs, applies it and writes its line as the first line of the file
    // that POINTERCAL_FILE names. False when no calibration follows from the points.
    virtual bool calibrate(const CalibrationPoints &screen, const CalibrationPoints &raw);
    // Puts back the calibration and the file content that were in force when the run began.
    virtual void restoreCalibration();

    // The files named by POINTERCAL_FILE (where a new calibration is written) and TSLIB_CALIBFILE (what the touch
    // library reads at start), through the path seam; empty when the variable is unset.
    static QString pointercalFile();
    static QString tslibCalibFile();

    // The process-wide backend: the simulated panel when VETPCR_HW is "sim", else the board's. A test may install
    // its own through TestAccess (not owned); nullptr goes back to the default.
    static TouchCalibrationBackend *instance();

protected:
    virtual void clearLive() = 0;
    virtual void applyLive(const PointerCalibration &calibration) = 0;
    virtual void restoreLive() = 0;

private:
    friend class TestAccess;
    static void setInstance(TouchCalibrationBackend *backend);

    bool m_fileSaved = false;
    bool m_fileExisted = false;
    QByteArray m_fileContent;
    bool m_fileWritten = false;
};

// The board: Qt 6 keeps tslib open with the calibration it read at start and cannot be told to re-read it, so the
// raw point of a release is that calibration applied in reverse, and a new calibration is only written: it takes
// effect at the next start of the application.
class BoardTouchCalibrationBackend : public TouchCalibrationBackend
{
public:
    BoardTouchCalibrationBackend();
    QPoint toRaw(const QPoint &screenPos, const QSize &screen) override;

protected:
    void clearLive() override {}
    void applyLive(const PointerCalibration &calibration) override;
    void restoreLive() override {}

private:
    std::optional<PointerCalibration> m_running;   // what tslib was started with
};

// A simulated panel for a host and the tests. Its raw reading is a linear map of the screen position when one is
// set; by default it reads each cross of the current screen exactly at its expected raw point, and any other
// position on the straight map through the four corner crosses. It keeps the calibration in force and records
// each clear, apply and restore.
class SimulatedTouchCalibrationBackend : public TouchCalibrationBackend
{
public:
    QPoint toRaw(const QPoint &screenPos, const QSize &screen) override;

    // Raw point = rawMap.map(screen position); nothing goes back to the default panel.
    void setRawMapping(const std::optional<PointerCalibration> &rawMap) { m_rawMap = rawMap; }
    void setCurrent(const std::optional<PointerCalibration> &calibration) { m_current = calibration; }
    // The calibration in force; nothing while the run has it cleared.
    std::optional<PointerCalibration> current() const { return m_current; }
    // "clear", "apply <line>" and "restore", in order.
    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

protected:
    void clearLive() override;
    void applyLive(const PointerCalibration &calibration) override;
    void restoreLive() override;

private:
    std::optional<PointerCalibration> m_rawMap;
    std::optional<PointerCalibration> m_current;
    std::optional<PointerCalibration> m_before;
    QStringList m_calls;
};
