#pragma once

#include "platform/WallStopwatch.h"

#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QtGlobal>

// A failure that comes back on every try (a write to a sysfs file that is missing, a PWM channel nobody exported)
// would write the same debug line many times a second. Its line is written the first time, then at most once a
// minute of wall time, saying how many times it failed in between. Keyed by the caller's text (usually the line
// itself); any thread.
class RepeatedFailure
{
public:
    static constexpr qint64 IntervalMs = 60000;

    // Counts one failure of key. True when its line is to be written now; heldBack then gets the number of failures
    // of key that were not written since its last line (0 the first time).
    static bool due(const QString &key, qint64 *heldBack);

    // The text added to a line that stood for held-back failures ("" when none were).
    static QString heldBackNote(qint64 heldBack);

    // Lines written for each datagram, frame, request or connection that arrives from outside (the network, the
    // controller link), whose sender can make them as fast as it sends. Of each kind (the line's own text, without
    // its values), the first TrafficPerSecond lines of every second are written as they come; past that, one line
    // a minute of wall time, as above, carrying the count of the kind's lines left out since its last such line.
    // Asked before the line is put together, so that a line left out costs nothing more. Any thread.
    static constexpr int TrafficPerSecond = 10;
    static bool trafficDue(const char *kind, qint64 *leftOut);
    // The text added to such a line: " (N more lines like this left out since its last one)", "" when none were
    // (for lines written with a format).
    static QByteArray leftOutSuffix(qint64 leftOut);

private:
    friend class TestAccess;
    struct Entry
    {
        WallStopwatch since; // the key's last written line
        qint64 heldBack = 0;
    };
    struct Traffic
    {
        WallStopwatch second; // the start of the kind's current second
        int lines = 0;        // written in it
    };
    static QMutex s_lock;
    static QHash<QString, Entry> s_entries;
    static QHash<const char *, Traffic> s_traffic;
};

// Appended to a streamed traffic line: nothing when no line was left out, else the count of those that were.
struct LeftOut
{
    qint64 count = 0;
};
QDebug operator<<(QDebug debug, LeftOut leftOut);

// One traffic line's turn, asked where the line is written. The count goes before any dump of the bytes that came
// in, which is bounded (Frame::hex), so that no cut of a long line can take the count with it:
//   if (const TrafficLine t("read netPort1"); t.due()) qCDebug(lc, "read netPort1%s %s", t.suffix().constData(), hex);
//   if (const TrafficLine t("cmdCtl cmd: "); t.due()) qCDebug(lc) << "cmdCtl cmd: " << cmd << t.leftOut();
class TrafficLine
{
public:
    explicit TrafficLine(const char *kind) : m_due(RepeatedFailure::trafficDue(kind, &m_leftOut)) {}
    bool due() const { return m_due; }
    LeftOut leftOut() const { return LeftOut{m_leftOut}; }
    QByteArray suffix() const { return RepeatedFailure::leftOutSuffix(m_leftOut); }

private:
    qint64 m_leftOut = 0;
    bool m_due;
};
