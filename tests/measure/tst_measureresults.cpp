// The measurement screen's results through its real widgets in the real main window: the readings of a run fed to
// its slot as the engine sends them, the rows read back from the database, the commands it sends, the plot, the
// legend and the results page by pixel probes on offscreen renders.
#include "MeasureScreenFixture.h"
#include "TmpfsChild.h"

#include "TestAccess.h"

#include "datastore/DbConnection.h"
#include "datastore/HandedNumbers.h"
#include "platform/FileOps.h"
#include "measure/CurveAnalysis.h"
#include "ui/MessageDialog.h"
#include "ui/ShieldWidget.h"

#include <QFrame>
#include <QPainter>
#include <QSqlQuery>
#include <cmath>
#include <cerrno>
#include <functional>

namespace {

using Wells = QList<std::tuple<int, QString, int>>;
// The reading of a curve index at a cycle position.
using Readings = std::function<int(int curve, int cycle)>;

int rising(int cycle, double ct, int amplitude = 3000, int base = 400)
{
    return base + int(amplitude / (1 + std::exp(-(cycle + 1 - ct) / 1.5)));
}

// Well 1 dual (FAM Ct 18, HEX Ct 24), well 2 single (Ct 28), well 3 single and flat; every other curve flat, with
// a drop at the sixth reading that the working curve holds over.
int standardRun(int curve, int cycle)
{
    switch (curve) {
    case 0: return rising(cycle, 18);
    case 8: return rising(cycle, 24);
    case 1: return rising(cycle, 28);
    default: return 300 + curve - (cycle == 5 ? 30 : 0);
    }
}
const Wells StandardWells{{1, "A", 13}, {2, "B", 1}, {3, "C", 3}};

void feed(MeasureScreenFixture &f, const Readings &readings, int from, int to)
{
    for (int cycle = from; cycle < to; ++cycle) {
        CycleReadings v;
        v.cycle = cycle + 1;
        for (int k = 0; k < 16; ++k)
            v.values[k] = readings(k, cycle);
        f.screen->run()->takeReadings(v);
    }
}

// The finished rows of the sample table, oldest key first; the caller owns them.
QList<SampleInfoModel *> storedRows()
{
    SampleInfoAccess access;
    access.getModel(0, 1000);
    QList<SampleInfoModel *> rows;
    for (const SampleInfoModel *m : std::as_const(access.m_modelLIst)) {
        auto *copy = new SampleInfoModel;
        *copy = *m;
        rows.prepend(copy);
    }
    return rows;
}

// What the screen sends, with a copy of every record that travels with command 39 taken as it is sent (the HTTP
// client frees the record afterwards).
struct SentCommands
{
    explicit SentCommands(MeasureWidget *screen)
    {
        QObject::connect(screen, &IFunWidget::sendCmd, screen, [this](int cmd, const QVariant &value) {
            numbers << cmd;
            if (cmd != Cmd_singleSampleUpload)
                return;
            QVERIFY(value.metaType() == QMetaType::fromType<SampleInfoModel *>());
            auto *copy = new SampleInfoModel;
            *copy = *value.value<SampleInfoModel *>();
            uploads << copy;
        });
    }
    ~SentCommands() { qDeleteAll(uploads); }
    QList<int> numbers;
    QList<SampleInfoModel *> uploads;
};

// Critical lines written while it lives; everything else goes on to the handler before it.
struct CriticalLines
{
    CriticalLines() { s_previous = qInstallMessageHandler(&CriticalLines::handle); }
    ~CriticalLines() { qInstallMessageHandler(s_previous); }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &msg)
    {
        if (type == QtCriticalMsg)
            lines() << msg;
        else if (s_previous)
            s_previous(type, context, msg);
    }
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    static inline QtMessageHandler s_previous = nullptr;
};

bool sameCurve(const double *stored, const int *expected)
{
    for (int j = 0; j < 40; ++j)
        if (stored[j] != expected[j])
            return false;
    return true;
}

// The database backups, by file name.
QStringList backups() { return QDir(Paths::app(QStringLiteral("dbBackUp"))).entryList(QDir::Files); }

// The keys in the backup numbered 1.
QStringList keysOfNewestBackup()
{
    QStringList keys;
    const QStringList names = backups().filter(QRegularExpression(QStringLiteral("-1\\.db$")));
    if (names.size() != 1)
        return {QStringLiteral("backups: ") + backups().join(QLatin1Char(' '))};
    {
        QSqlDatabase db = DbConnection::open(QStringLiteral("backup-check"),
                                             QDir(Paths::app(QStringLiteral("dbBackUp"))).filePath(names.first()), QString());
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT Key FROM SampleInfoTable WHERE isDone != 0 ORDER BY Key"));
        while (q.next())
            keys << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("backup-check"));
    return keys;
}

// ---- pixel probes ----

QFrame *plotFrame(MeasureScreenFixture &f) { return f.on<QFrame>(QStringLiteral("frame")); }

bool near(const QImage &img, QPointF at, const QColor &color)
{
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const QPoint p(qRound(at.x()) + dx, qRound(at.y()) + dy);
            if (img.rect().contains(p) && img.pixelColor(p) == color)
                return true;
        }
    return false;
}

int count(const QImage &img, const QRect &area, const std::function<bool(QColor)> &which)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.rect().contains(x, y) && which(img.pixelColor(x, y)))
                ++n;
    return n;
}

// The labels and table texts are small and light: any pixel clearly off the light background counts.
bool inked(QColor c) { return qGray(c.rgb()) < 230; }

// Whether the text drawn into the picture's rectangle, as the plot draws its labels (on a layer of its own, black
// pen of width 2, the given font), gives the pixels found there. Rows of the rectangle above `fromRow` are left
// out (the x axis runs through the top of its labels).
bool labelReads(const QImage &img, const QRect &rect, const QString &text, QFont::Weight weight, int align, int fromRow = 0)
{
    QPixmap layer(img.size());
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 2));
        QFont font(QStringLiteral("Microsoft YaHei"));
        font.setPointSize(4);
        font.setWeight(weight);
        p.setFont(font);
        p.drawText(rect, align, text);
    }
    QImage expected(img.size(), img.format());
    expected.fill(img.pixelColor(rect.topLeft() + QPoint(0, fromRow)));
    {
        QPainter p(&expected);
        p.drawPixmap(0, 0, layer);
    }
    for (int y = rect.top() + fromRow; y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (inked(img.pixelColor(x, y)) != inked(expected.pixelColor(x, y)))
                return false;
    return count(expected, rect, inked) > 0;
}

// The plot's geometry for the form's frame (W 896, H 346).
constexpr int W = 896, H = 346;
constexpr int G = (H - 59) / 10, Hp = (H - 59) - G, Y0 = (H - 39) - G, Wp = W - 214;
QPointF pointOf(int cycle, double value, int yScaleMax) { return {55 + cycle * Wp / 39.0, Y0 - value * Hp / yScaleMax}; }

} // namespace

class TestMeasureResults : public QObject
{
    Q_OBJECT

    const QDateTime runAt{QDate(2026, 3, 5), QTime(9, 30, 15)};

private Q_SLOTS:
    void init() { CriticalLines::lines().clear(); }

    // ---- collection and rows ----

    // Forty readings store the rows once, at the fortieth; readings 41 to 45 are appended, filtered and drawn with
    // no second analysis. Each row is the library's result for its curve, stored under the run's keys with the
    // well's texts, uploaded alone, and the run ends with one commit whose backup holds every row.
    void fortyReadingsStoreTheRunOnce()
    {
        MeasureScreenFixture f;
        for (const auto &[well, id, panel] : StandardWells)
            f.assign(well, id, panel);
        f.screen->record(0)->m_patientId = QStringLiteral("P1");
        f.screen->record(0)->m_noteInfo = QStringLiteral("note 1");
        QTest::mouseClick(f.screenButton(QStringLiteral("btnStart")), Qt::LeftButton);
        f.clock->setNow(runAt);
        const int backupsBefore = backups().size();
        SentCommands sent(f.screen);

        feed(f, standardRun, 0, 39);
        QCOMPARE(SampleInfoAccess().getModelNum(), 0);
        QVERIFY(sent.numbers.isEmpty());
        QVERIFY(!f.screen->isResultReady());
        // The run's numbers are kept as handed out with one write of the record (made at the start), not one a row.
        QVERIFY(HandedNumbers::prepare());
        int recordWrites = 0;
        const QString record = HandedNumbers::path();
        TestAccess::setFileOpsHook([&recordWrites, record](FileOps::Step step, const QString &path) {
            recordWrites += step == FileOps::Step::Write && path == record ? 1 : 0;
            return true;
        });
        feed(f, standardRun, 39, 40);
        TestAccess::setFileOpsHook({});
        QCOMPARE(recordWrites, 1);
        QCOMPARE(HandedNumbers::last(QStringLiteral("20260305")), 4);

        // The stored curve before correction is the working curve, drops held, not the readings.
        QCOMPARE(f.screen->curveValues(2, 2).value(5), 302 - 30);
        QCOMPARE(f.screen->curveValues(1, 2).value(5), 302);
        // What the analysis library makes of the same curves.
        Pcrlist lists;
        List work[16], copy[16];
        int panels[16];
        for (int k = 0; k < 16; ++k) {
            panels[k] = f.screen->record(k)->m_panelType;
            const QVector<int> before = f.screen->curveValues(1, k);
            for (int c = 0; c < 40; ++c) {
                lists.list_push_tail(&work[k], char(c), before[c]);
                lists.list_push_tail(&copy[k], char(c), before[c]);
            }
        }
        const std::vector<CurveRow> expected =
            CurveAnalysis(lists, work, copy, panels, AnalysisCoefficients::stored()).run();
        QCOMPARE(int(expected.size()), 4);

        QList<SampleInfoModel *> rows = storedRows();
        auto freeRows = qScopeGuard([&] { qDeleteAll(rows); });
        QCOMPARE(rows.size(), 4);
        const QList<int> curves{2, 1, 8, 0};   // wells from the last, the HEX row of a well before its FAM row
        const QStringList ids{"C", "B", "A", "A"};
        for (int r = 0; r < 4; ++r) {
            const SampleInfoModel *row = rows[r];
            const CurveRow &want = expected[r];
            const int curve = curves[r];
            QCOMPARE(want.index, curve);
            QCOMPARE(row->m_key, QStringLiteral("20260305%1").arg(r + 1, 3, 10, QLatin1Char('0')));
            QCOMPARE(row->m_date, runAt.date());
            QCOMPARE(row->m_time, runAt.time());
            QCOMPARE(row->m_sampleId, ids[r]);
            QCOMPARE(row->m_sbtId, QString::number(curve));
            QCOMPARE(row->m_pieId, QString::number(curve));
            QCOMPARE(row->m_patientId, curve % 8 == 0 ? QStringLiteral("P1") : QString());
            QCOMPARE(row->m_noteInfo, curve % 8 == 0 ? QStringLiteral("note 1") : QString());
            QCOMPARE(int(row->m_isDone), curve < 8 ? 1 : 2);
            QCOMPARE(row->m_panelType, want.panel);
            QCOMPARE(int(row->m_result), want.result);
            QCOMPARE(row->m_ctValue, want.ct);
            QVERIFY(sameCurve(row->m_data, want.before));
            QVERIFY(sameCurve(row->m_proData, want.analysed));
            // The screen's record carries the verdict and Ct for the results page.
            QCOMPARE(int(f.screen->record(curve)->m_result), want.result);
            QCOMPARE(f.screen->record(curve)->m_ctValue, want.ct);
        }
        // The curves are what they were made to be: three positives in the order of their rise, one without Ct.
        for (int r : {2, 3, 1})
            QVERIFY2(rows[r]->m_ctValue > 10 && rows[r]->m_ctValue < 35 && rows[r]->m_result == 0,
                     qPrintable(QString::number(rows[r]->m_ctValue)));
        QVERIFY(rows[3]->m_ctValue < rows[2]->m_ctValue && rows[2]->m_ctValue < rows[1]->m_ctValue);
        QCOMPARE(rows[0]->m_ctValue, 0.0);
        QCOMPARE(int(rows[0]->m_result), 1);
        QVERIFY(std::all_of(std::begin(rows[0]->m_proData), std::end(rows[0]->m_proData), [](double v) { return v == 0; }));

        // One upload per row, carrying the row, then one commit.
        QCOMPARE(sent.numbers, (QList<int>{39, 39, 39, 39, 52}));
        for (int r = 0; r < 4; ++r) {
            QVERIFY(*sent.uploads[r] == *rows[r]);
            QCOMPARE(sent.uploads[r]->m_ctValue, rows[r]->m_ctValue);
            QVERIFY(sameCurve(sent.uploads[r]->m_proData, expected[r].analysed));
        }
        QCOMPARE(backups().size(), backupsBefore + 1);
        QCOMPARE(keysOfNewestBackup(), (QStringList{"20260305001", "20260305002", "20260305003", "20260305004"}));
        QVERIFY(f.screen->isResultReady());
        QCOMPARE(f.screen->thresholdLine(), 40.0);

        // Readings 41 to 45: curve 0 falls at the first of them, curve 1 keeps rising.
        const QVector<int> work0 = f.screen->curveValues(0, 0);
        const QVector<int> work1 = f.screen->curveValues(0, 1);
        auto later = [](int curve, int cycle) {
            if (curve == 0)
                return standardRun(0, 39) - 50 + cycle;   // below the fortieth reading at the forty-first
            return standardRun(curve, cycle) + (curve == 1 ? 7 * (cycle - 38) : 0);
        };
        feed(f, later, 40, 45);
        QCOMPARE(f.screen->cyclesReceived(), 45);
        QCOMPARE(f.screen->paintCount(), 45);
        QCOMPARE(SampleInfoAccess().getModelNum(), 4);
        QCOMPARE(sent.numbers.size(), 5);
        QCOMPARE(f.screen->curveValues(0, 0).value(40), work0[39]);
        QCOMPARE(f.screen->curveValues(0, 0).mid(0, 40), work0);
        const int r38 = standardRun(1, 38), r39 = standardRun(1, 39), r40 = later(1, 40);
        QCOMPARE(f.screen->curveValues(0, 1).value(39), work1[38] + (r39 - r38));
        QCOMPARE(f.screen->curveValues(0, 1).value(40), work1[38] + (r40 - r38));
        QCOMPARE(f.screen->curveValues(2, 1).size(), 45);
        QCOMPARE(f.screen->curveValues(2, 1).value(44), later(1, 44));
        for (int c = 0; c < 40; ++c)
            QCOMPARE(f.screen->curveValues(1, 8).value(c), int(expected[2].before[c]));
    }

    // A run stopped before its fortieth reading stores nothing and commits nothing; after "返回" the next run
    // starts with empty lists and is analysed at its own fortieth reading, and each analysed run adds one backup.
    void runsOneAfterAnother()
    {
        MeasureScreenFixture f;
        SentCommands sent(f.screen);
        f.clock->setNow(runAt);
        f.start({{2, QStringLiteral("S"), 1}});
        const int base = backups().size();
        feed(f, standardRun, 0, 39);
        f.stopByUser();
        f.finishStop();
        QTest::mouseClick(f.screenButton(QStringLiteral("btnRunStop")), Qt::LeftButton);
        QCOMPARE(SampleInfoAccess().getModelNum(), 0);
        QVERIFY(!sent.numbers.contains(Cmd_commitDatabase) && !sent.numbers.contains(Cmd_singleSampleUpload));
        QCOMPARE(backups().size(), base);

        for (int run = 1; run <= 2; ++run) {
            f.start({{2, QStringLiteral("S%1").arg(run), 1}});
            QCOMPARE(f.screen->cyclesReceived(), 0);
            for (int list = 0; list < 3; ++list)
                QVERIFY(f.screen->curveValues(list, 1).isEmpty());
            sent.numbers.clear();
            feed(f, standardRun, 0, 40);
            QCOMPARE(sent.numbers, (QList<int>{39, 52}));
            QCOMPARE(SampleInfoAccess().getModelNum(), run);
            QCOMPARE(backups().size(), base + run);
            QStringList keys;
            for (int k = 1; k <= run; ++k)
                keys << QStringLiteral("20260305%1").arg(k, 3, 10, QLatin1Char('0'));
            QCOMPARE(keysOfNewestBackup(), keys);
            f.answer();
            f.screen->run()->takeEnd(true);
            f.finishStop();
            QTest::mouseClick(f.screenButton(QStringLiteral("btnRunStop")), Qt::LeftButton);
            QCOMPARE(f.page(), 0);
        }
    }

    // Rows that cannot be stored (the storage refuses every insert, as a full medium does) are still uploaded,
    // each under a key of its own, and shown; each is logged, and one notice tells the user. Nothing was stored,
    // so there is no commit and no backup rotation, which would only have cost the oldest backup. Once rows can
    // be stored again, the day's next row takes none of the keys handed out. A row whose number could not be kept
    // where a restart finds it (HandedNumbers: its writes refused, or a folder at its name, where no record can
    // be kept) is neither stored nor uploaded, whether or not the store would take it: after a restart, an import
    // or a clear would leave nothing that holds its number. It is shown and logged only.
    void rowsThatCannotBeStored_data()
    {
        QTest::addColumn<QString>("record"); // what becomes of the record of the numbers handed out
        QTest::addColumn<bool>("storeRefuses");
        QTest::newRow("the numbers kept") << "kept" << true;
        QTest::newRow("the numbers not kept") << "not kept" << true;
        QTest::newRow("the record cannot be read") << "unread" << true;
        QTest::newRow("the numbers not kept, the store willing") << "not kept" << false;
        QTest::newRow("a folder at the record's name, the store willing") << "folder" << false;
    }
    void rowsThatCannotBeStored()
    {
        QFETCH(QString, record);
        QFETCH(bool, storeRefuses);
        const bool kept = record == QLatin1String("kept");
        MeasureScreenFixture f;
        const QString path = HandedNumbers::path();
        if (record == QLatin1String("not kept"))
            TestAccess::setFileOpsHook([path](FileOps::Step, const QString &changed) { return changed != path; });
        if (record == QLatin1String("folder")) {
            QFile::remove(path);
            QVERIFY(QDir().mkpath(path));
        }
        if (record == QLatin1String("unread")) {
            QVERIFY(HandedNumbers::prepare()); // as every start makes it
            TestAccess::reset<HandedNumbers>();
            TestAccess::setHandedNumbersReader([](int, void *, size_t, off_t) -> ssize_t {
                errno = EIO;
                return -1;
            });
        }
        const auto sql = [](const QString &statement) {
            DbConnection::Locker locker(&DbConnection::lock());
            QSqlQuery q(DbConnection::forThisThread());
            return q.exec(statement);
        };
        if (storeRefuses)
            QVERIFY(sql(QStringLiteral("CREATE TRIGGER refuseAll BEFORE INSERT ON SampleInfoTable "
                                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
        f.start({{1, QStringLiteral("A"), 13}, {2, QStringLiteral("B"), 1}});
        f.clock->setNow(runAt);
        SentCommands sent(f.screen);
        bool noticeWithShield = false;
        f.onBox = [&](QDialog *box) {
            bool shield = false;
            for (QWidget *w : QApplication::allWidgets())
                if (auto *s = qobject_cast<ShieldWidget *>(w); s && s->isVisible())
                    shield = true;
            noticeWithShield = shield && box->findChild<QAbstractButton *>(QStringLiteral("yesBtn"))->isVisible()
                               && !box->findChild<QAbstractButton *>(QStringLiteral("cancelBtn"))->isVisible();
        };
        const QStringList backupsBefore = backups();
        CriticalLines critical;
        feed(f, standardRun, 0, 40);

        QStringList expected;
        QStringList keys;
        int n = 0;
        for (int curve : {1, 8, 0}) {
            if (!kept) {
                expected << QStringLiteral("ERR: the result of curve %1 was not stored: %2 it is not uploaded")
                                .arg(curve)
                                .arg(record == QLatin1String("unread")
                                         ? QStringLiteral("the numbers of its day could not be read;")
                                         : QStringLiteral("its number could not be kept;"));
                continue;
            }
            keys << QStringLiteral("20260305%1").arg(++n, 3, 10, QLatin1Char('0'));
            expected << QStringLiteral("ERR: the result of curve %1 was not stored under the key %2").arg(curve).arg(keys.last());
        }
        QCOMPARE(critical.lines(), expected);
        QCOMPARE(f.shown, QStringList{"部分結果儲存失敗！"});
        QVERIFY(noticeWithShield);
        if (kept)
            QCOMPARE(sent.numbers, (QList<int>{39, 39, 39}));
        else
            QVERIFY(!sent.numbers.contains(39));
        QStringList uploaded;
        for (const SampleInfoModel *row : std::as_const(sent.uploads))
            uploaded << row->m_key;
        QCOMPARE(uploaded, keys);
        QCOMPARE(SampleInfoAccess().getModelNum(), 0);
        QCOMPARE(backups(), backupsBefore);

        f.screen->run()->takeEnd(true);
        QTest::mouseClick(f.screenButton(QStringLiteral("btnRunStop_2")), Qt::LeftButton);
        QCOMPARE(f.screen->resultRows().size(), 3);

        // Once the rows can be stored (and the record read and kept), the next row takes the first number never handed
        // out.
        QVERIFY(!storeRefuses || sql(QStringLiteral("DROP TRIGGER refuseAll")));
        TestAccess::setHandedNumbersReader({});
        TestAccess::setFileOpsHook({});
        QVERIFY(!QFileInfo(path).isDir() || QDir(path).removeRecursively());
        SampleInfoModel later;
        later.m_date = runAt.date();
        later.m_isDone = 1;
        QVERIFY(SampleInfoAccess().addModel(&later));
        QCOMPARE(later.m_key, record == QLatin1String("unread") ? QStringLiteral("20260305001")
                                                                : QStringLiteral("20260305004"));
    }

    // A medium that fills during a run (a real tmpfs, in a child of its own): the run's rows are refused and the user
    // told; once the room is back, the next run of the same running program stores every row, with no restart.
    void aRunAfterAFullMediumStoresEveryRow()
    {
        VETPCR_RUN_IN_TMPFS_CHILD("aRunAfterAFullMediumStoresEveryRow", "8m", "TestMeasureResults::aRunAfterAFullMediumStoresEveryRow()", true);
        MeasureScreenFixture f;
        QVERIFY(Paths::appDir().startsWith(TmpfsChild::folder()));
        f.start({{1, QStringLiteral("A"), 13}, {2, QStringLiteral("B"), 1}});
        f.clock->setNow(runAt);
        feed(f, standardRun, 0, 36);
        const QString filler = TmpfsChild::fill();
        QVERIFY(!filler.isEmpty());
        CriticalLines critical;
        feed(f, standardRun, 36, 40);
        QCOMPARE(critical.lines().size(), 3);
        QCOMPARE(f.shown, QStringList{"部分結果儲存失敗！"});
        QCOMPARE(SampleInfoAccess().getModelNum(), 0);
        f.answer();
        f.screen->run()->takeEnd(true);
        f.finishStop();
        QTest::mouseClick(f.screenButton(QStringLiteral("btnRunStop")), Qt::LeftButton);

        QVERIFY(QFile::remove(filler));
        f.shown.clear();
        critical.lines().clear();
        f.clock->setNow(runAt.addSecs(3600));
        f.start({{1, QStringLiteral("C"), 13}, {2, QStringLiteral("D"), 1}});
        feed(f, standardRun, 0, 40);
        QVERIFY2(critical.lines().isEmpty(), qPrintable(critical.lines().join(QLatin1Char('\n'))));
        QList<SampleInfoModel *> rows = storedRows();
        auto freeRows = qScopeGuard([&] { qDeleteAll(rows); });
        QStringList ids;
        for (const SampleInfoModel *row : std::as_const(rows))
            ids << row->m_sampleId;
        QCOMPARE(ids, (QStringList{"D", "C", "C"}));
        QVERIFY(!f.shown.contains(QStringLiteral("部分結果儲存失敗！")));
        QCOMPARE(keysOfNewestBackup().size(), 3);
    }

    // A day whose every number is a result's: the run's rows are not stored, none of the day's results goes for
    // them, and none is uploaded, since under another result's key it would take that result's place on the lab
    // server; each is logged, and the notice tells the user.
    void aFullDayOfResults()
    {
        MeasureScreenFixture f;
        const auto sql = [](const QString &statement) {
            DbConnection::Locker locker(&DbConnection::lock());
            QSqlQuery q(DbConnection::forThisThread());
            return q.exec(statement);
        };
        QVERIFY(sql(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 999) "
                                   "INSERT INTO SampleInfoTable(Key, SampleId, isDone, date, time) SELECT "
                                   "printf('20260305%03d', x), 'BEFORE', 1, '20260305', '080000' FROM n")));
        f.start({{1, QStringLiteral("A"), 13}, {2, QStringLiteral("B"), 1}});
        f.clock->setNow(runAt);
        SentCommands sent(f.screen);
        CriticalLines critical;
        feed(f, standardRun, 0, 40);

        QStringList expected;
        for (int curve : {1, 8, 0})
            expected << QStringLiteral("ERR: the result of curve %1 was not stored: every number of its day is held "
                                       "by a result; it is not uploaded")
                            .arg(curve);
        QCOMPARE(critical.lines(), expected);
        QCOMPARE(f.shown, QStringList{"部分結果儲存失敗！"});
        QVERIFY(!sent.numbers.contains(39));
        QVERIFY(sent.uploads.isEmpty());
        DbConnection::Locker locker(&DbConnection::lock());
        QSqlQuery q(DbConnection::forThisThread());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*), min(Key), max(Key) FROM SampleInfoTable WHERE SampleId = "
                                      "'BEFORE' AND isDone = 1")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 999);
        QCOMPARE(q.value(1).toString(), QStringLiteral("20260305001"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("20260305999"));
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM SampleInfoTable")) && q.next());
        QCOMPARE(q.value(0).toInt(), 999);
    }

    void theFailureToStoreIsReadFirst_data()
    {
        QTest::addColumn<bool>("endWhileOpen");
        QTest::newRow("the end comes while the failure is open") << true;
        QTest::newRow("the end comes after it") << false;
    }
    // A run whose rows could not be stored (a full medium) ends with that failure read first. The engine's end that
    // comes while the failure's notice is open (its loop handles what the engine sends) opens "實驗完成！" only once
    // the failure is confirmed, never over it; the end's look follows that confirmation.
    void theFailureToStoreIsReadFirst()
    {
        QFETCH(bool, endWhileOpen);
        const QString failure = QStringLiteral("部分結果儲存失敗！");
        const QString done = QStringLiteral("實驗完成！");
        MeasureScreenFixture f;
        {
            DbConnection::Locker locker(&DbConnection::lock());
            QVERIFY(QSqlQuery(DbConnection::forThisThread())
                        .exec(QStringLiteral("CREATE TRIGGER refuseAll BEFORE INSERT ON SampleInfoTable "
                                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
        }
        f.start({{2, QStringLiteral("B"), 1}});
        // For each notice, the notices open when it showed; and the notices in the order they were confirmed.
        QList<QStringList> openWith;
        QStringList confirmed;
        f.onBox = [&](QDialog *box) {
            openWith << visibleMessageBoxTexts();
            const QString text = box->findChild<QLabel *>(QStringLiteral("msgLabel"))->text();
            if (text == failure && endWhileOpen) {
                f.screen->run()->takeEnd(true);
                QVERIFY(f.screenLabel(QStringLiteral("SameInfoLabel"))->isHidden());
            }
            confirmed << text;
        };
        feed(f, standardRun, 0, 40);
        if (!endWhileOpen) {
            QCOMPARE(confirmed, QStringList{failure});
            f.screen->run()->takeEnd(true);
        }

        QCOMPARE(confirmed, (QStringList{failure, done}));
        QCOMPARE(openWith, (QList<QStringList>{{failure}, {done}}));
        QCOMPARE(f.screen->runState(), MeasureWidget::RunState::Finished);
        QVERIFY(f.screenLabel(QStringLiteral("SameInfoLabel"))->isVisible());
        QVERIFY(f.ruler()->isHidden());
        QVERIFY(f.screenButton(QStringLiteral("btnRunStop_2"))->isVisible());
        QVERIFY(visibleMessageBoxTexts().isEmpty());
    }

    // ---- plot ----

    void yScale_data()
    {
        QTest::addColumn<int>("highest");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("top");
        QTest::newRow("every value below 5000") << 4999 << false << 5200;
        QTest::newRow("highest 7350") << 7350 << false << 7500;
        QTest::newRow("highest 7399") << 7399 << false << 7500;
        QTest::newRow("no curve shown") << 7350 << true << 5000;
    }
    // The top of the y axis and its labels: "0" and ten more, and the cycles 1, 4, ..., 40 along the x axis.
    void yScale()
    {
        QFETCH(int, highest);
        QFETCH(bool, hidden);
        QFETCH(int, top);
        MeasureScreenFixture f;
        f.start({{2, QStringLiteral("S"), 1}});
        feed(f, [highest](int curve, int cycle) { return curve == 1 ? 1000 + (highest - 1000) * cycle / 9 : 100; }, 0, 10);
        if (hidden)
            QTest::mouseClick(f.toggle(2), Qt::LeftButton);
        QCOMPARE(f.screen->yScaleMax(), top);
        QVERIFY(f.screen->needsRepaint());

        const QImage img = plotFrame(f)->grab().toImage();
        QVERIFY(!f.screen->needsRepaint());
        QVERIFY(labelReads(img, QRect(4, Y0 - 10, 46, 20), QStringLiteral("0"), QFont::Light, Qt::AlignRight | Qt::AlignVCenter));
        for (int k = 1; k <= 10; ++k) {
            const int y = Y0 - (k * Hp) / 10;
            QVERIFY2(labelReads(img, QRect(4, y - 10, 46, 20), QString::number(k * top / 10), QFont::Light,
                                Qt::AlignRight | Qt::AlignVCenter),
                     qPrintable(QString::number(k)));
        }
        for (int k = 0; k <= 13; ++k) {
            const int x = 55 + (3 * k * Wp) / 39;
            QVERIFY2(labelReads(img, QRect(x - 10, H - 39, 20, 20), QString::number(3 * k + 1), QFont::Normal,
                                Qt::AlignCenter, 2),
                     qPrintable(QString::number(3 * k + 1)));
        }
    }

    // The box at x 55 and 737, y 20 and 307; a shown curve's colour lies along its path, a hidden one leaves none;
    // the red dotted line at the height of 40 comes with the results.
    void plot()
    {
        MeasureScreenFixture f;
        f.start({{2, QStringLiteral("S"), 1}, {4, QStringLiteral("T"), 1}});
        auto readings = [](int curve, int cycle) { return curve == 1 ? rising(cycle, 20) : curve == 3 ? 2500 + 20 * cycle : 100; };
        feed(f, readings, 0, 30);
        QImage img = plotFrame(f)->grab().toImage();
        const QColor background = img.pixelColor(300, 100);
        auto line = [&](QRect area) { return count(img, area, [&](QColor c) { return c != background; }); };
        QCOMPARE(line(QRect(54, 20, 2, 287)), 2 * 287);           // left side
        QCOMPARE(line(QRect(736, 20, 2, 287)), 2 * 287);          // right side
        QCOMPARE(line(QRect(56, 19, 680, 2)), 2 * 680);           // top
        QCOMPARE(line(QRect(56, 306, 680, 2)), 2 * 680);          // x axis
        QVERIFY(line(QRect(57, 22, 10, 10)) == 0 && line(QRect(727, 22, 8, 10)) == 0);
        QCOMPARE(line(QRect(738, 22, 3, 280)), 0);

        const QColor well2 = f.screen->curveColor(1), well4 = f.screen->curveColor(3);
        for (int c = 0; c < 30; ++c) {
            QVERIFY2(near(img, pointOf(c, readings(1, c), f.screen->yScaleMax()), well2), qPrintable(QString::number(c)));
            QVERIFY2(near(img, pointOf(c, readings(3, c), f.screen->yScaleMax()), well4), qPrintable(QString::number(c)));
        }
        auto red = [](QColor c) { return c.red() > 150 && c.green() < 40 && c.blue() < 40; };
        QCOMPARE(count(img, img.rect(), red), 0);

        QTest::mouseClick(f.toggle(4), Qt::LeftButton);
        img = plotFrame(f)->grab().toImage();
        QCOMPARE(count(img, img.rect(), [&](QColor c) { return c == well4; }), 0);
        QVERIFY(near(img, pointOf(20, readings(1, 20), f.screen->yScaleMax()), well2));

        feed(f, readings, 30, 40);
        QVERIFY(f.screen->isResultReady());
        plotFrame(f)->repaint();   // whatever paint comes takes the flag; the picture stays
        img = plotFrame(f)->grab().toImage();
        const int y = qRound(pointOf(0, 40, f.screen->yScaleMax()).y());
        QVERIFY(count(img, QRect(55, y - 1, 683, 3), red) > 100);
        QCOMPARE(count(img, QRect(0, 0, img.width(), y - 2), red), 0);
        QCOMPARE(count(img, QRect(0, y + 3, img.width(), img.height() - y - 3), red), 0);
    }

    // ---- toggles and legend ----

    // A dual well's toggle hides both its curves and both legend entries; the legend lists FAM before HEX in
    // squares of 21 x 21 every 23 pixels.
    void legendAndDualToggle()
    {
        MeasureScreenFixture f;
        f.start({{1, QStringLiteral("A"), 13}, {2, QStringLiteral("B"), 1}});
        feed(f, standardRun, 0, 5);
        QLabel *legend = f.screenLabel(QStringLiteral("SameInfoLabel"));
        auto entries = [&] {
            const QImage img = legend->grab().toImage();
            QList<int> curves;
            for (int y = 0; y + 21 <= img.height(); y += 23) {
                int found = -1;
                for (int i = 0; i < 16; ++i)
                    if (img.pixelColor(3, y + 17) == f.screen->curveColor(i) && img.pixelColor(17, y + 3) == f.screen->curveColor(i))
                        found = i;
                if (found < 0)
                    break;
                // The square ends at 21: the rows between two entries are not its colour.
                if (img.pixelColor(3, y + 22) == f.screen->curveColor(found))
                    return QList<int>{-2};
                curves << found;
            }
            return curves;
        };
        QCOMPARE(entries(), (QList<int>{0, 8, 1}));

        QTest::mouseClick(f.toggle(1), Qt::LeftButton);
        QVERIFY(!f.screen->channelShown(0) && !f.screen->channelShown(8) && f.screen->channelShown(1));
        QCOMPARE(entries(), QList<int>{1});
        const QImage img = plotFrame(f)->grab().toImage();
        for (int i : {0, 8})
            QCOMPARE(count(img, img.rect(), [&](QColor c) { return c == f.screen->curveColor(i); }), 0);

        QTest::mouseClick(f.toggle(1), Qt::LeftButton);
        QCOMPARE(entries(), (QList<int>{0, 8, 1}));
    }

    // Sixteen entries need 368 pixels; the label's 341 cut the fifteenth and leave out the sixteenth.
    void sixteenLegendEntries()
    {
        MeasureScreenFixture f;
        Wells wells;
        for (int well = 1; well <= 8; ++well)
            wells << std::make_tuple(well, QStringLiteral("W%1").arg(well), 13);
        f.start(wells);
        const QImage img = f.screenLabel(QStringLiteral("SameInfoLabel"))->grab().toImage();
        QCOMPARE(img.height(), 341);
        QCOMPARE(img.pixelColor(3, 23 * 13 + 17), f.screen->curveColor(14));   // well 7 HEX
        QCOMPARE(img.pixelColor(3, 23 * 14 + 3), f.screen->curveColor(7));     // well 8 FAM, cut at 340
        QCOMPARE(img.pixelColor(3, 340), f.screen->curveColor(7));
    }

    // The view-results button never appears during a run; after a normal end it follows whether a curve is shown.
    void viewResultsButton()
    {
        MeasureScreenFixture f;
        f.start({{1, QStringLiteral("A"), 1}, {2, QStringLiteral("B"), 1}});
        feed(f, standardRun, 0, 40);
        QVERIFY(f.screen->isResultReady());
        QToolButton *view = f.screenButton(QStringLiteral("btnRunStop_2"));
        for (int well : {1, 1, 2, 2}) {
            QTest::mouseClick(f.toggle(well), Qt::LeftButton);
            QVERIFY(view->isHidden());
        }
        QTest::mouseClick(f.toggle(1), Qt::LeftButton);
        QTest::mouseClick(f.toggle(2), Qt::LeftButton);
        f.answer();
        f.screen->run()->takeEnd(true);
        QVERIFY(view->isHidden());
        QTest::mouseClick(f.toggle(2), Qt::LeftButton);
        QVERIFY(view->isVisible());
        QTest::mouseClick(f.toggle(2), Qt::LeftButton);
        QVERIFY(view->isHidden());
    }

    // StealthButton swaps the ruler and the lid reading with the legend, both ways.
    void stealthButton()
    {
        MeasureScreenFixture f;
        f.start();
        QToolButton *stealth = f.screenButton(QStringLiteral("StealthButton"));
        QLabel *legend = f.screenLabel(QStringLiteral("SameInfoLabel"));
        QLabel *lid = f.screenLabel(QStringLiteral("lidLabel"));
        for (bool legendShown : {true, false, true}) {
            QTest::mouseClick(stealth, Qt::LeftButton);
            QCOMPARE(legend->isVisible(), legendShown);
            QCOMPARE(f.ruler()->isVisible(), !legendShown);
            QCOMPARE(lid->isVisible(), !legendShown);
        }
    }

    // ---- results page ----

    // Entry sends 51 true and 59 false, the way back 59 false; the rows show "0" and "陰性" for a Ct of 41 or 0
    // and one decimal otherwise; opened again after the run page, each shown curve is listed once.
    void resultsPage()
    {
        MeasureScreenFixture f;
        f.start(StandardWells);
        feed(f, standardRun, 0, 40);
        f.answer();
        f.screen->run()->takeEnd(true);
        f.screen->record(0)->m_ctValue = 23.46;
        f.screen->record(0)->m_result = 0;
        f.screen->record(8)->m_ctValue = 41;
        f.screen->record(8)->m_result = 0;
        f.screen->record(1)->m_ctValue = 30.04;
        f.screen->record(1)->m_result = 1;
        PanelType fam, hex;
        QVERIFY(Common::isTwoChannelPanel(PanelType(13), fam, hex));
        const QList<QStringList> expected{
            {"A", Common::getPanelNameStr(fam), "23.5", "陽性"},
            {"A", Common::getPanelNameStr(hex), "0", "陰性"},
            {"B", Common::getPanelNameStr(PanelType(1)), "30.0", "陰性"},
            {"C", Common::getPanelNameStr(PanelType(3)), "0", "陰性"},
        };

        QSignalSpy commands(f.screen.data(), &IFunWidget::sendCmd);
        for (int visit = 0; visit < 2; ++visit) {
            commands.clear();
            QTest::mouseClick(f.screenButton(QStringLiteral("btnRunStop_2")), Qt::LeftButton);
            QCOMPARE(f.page(), 2);
            QCOMPARE(MeasureScreenFixture::commands(commands), (QStringList{"51 true", "59 false"}));
            QCOMPARE(f.screen->resultRows(), expected);
            QVERIFY(!f.screenLabel(QStringLiteral("Reselts_label"))->pixmap().isNull());
            QVERIFY(!f.screenLabel(QStringLiteral("line_label"))->pixmap().isNull());

            commands.clear();
            QTest::mouseClick(f.screenButton(QStringLiteral("btnBackRun")), Qt::LeftButton);
            QCOMPARE(f.page(), 1);
            QCOMPARE(MeasureScreenFixture::commands(commands), QStringList{"59 false"});
            plotFrame(f)->grab();
            QVERIFY(f.screen->resultRows().isEmpty());
        }
    }

    void rowStep_data()
    {
        QTest::addColumn<int>("wells");
        QTest::addColumn<int>("dual");   // wells with a dual panel among them
        QTest::addColumn<int>("step");
        QTest::newRow("2 curves: height / 4") << 2 << 0 << 351 / 4;
        QTest::newRow("7 curves: height / 14") << 7 << 0 << 351 / 14;
        QTest::newRow("8 curves: height / 8") << 8 << 0 << 351 / 8;
        QTest::newRow("16 curves: height / 16") << 8 << 8 << 351 / 16;
        QTest::newRow("none shown: nothing drawn") << 1 << 0 << 0;
    }
    // The rows of the results table lie one step apart, each centred in a cell of a sixteenth of the height.
    void rowStep()
    {
        QFETCH(int, wells);
        QFETCH(int, dual);
        QFETCH(int, step);
        MeasureScreenFixture f;
        Wells assigned;
        for (int well = 1; well <= wells; ++well)
            assigned << std::make_tuple(well, QStringLiteral("S%1").arg(well), well <= dual ? 13 : 1);
        f.start(assigned);
        feed(f, [](int, int cycle) { return 300 + cycle; }, 0, 40);
        f.answer();
        f.screen->run()->takeEnd(true);
        if (step == 0) {
            QTest::mouseClick(f.toggle(1), Qt::LeftButton);
            QMetaObject::invokeMethod(f.screen, "on_btnRunStop_2_clicked");
        } else {
            QTest::mouseClick(f.screenButton(QStringLiteral("btnRunStop_2")), Qt::LeftButton);
        }
        const QImage table = f.screenLabel(QStringLiteral("Reselts_label"))->pixmap().toImage();
        QCOMPARE(table.size(), QSize(455, 351));
        const int n = wells + dual;
        const int cell = 351 / 16;
        if (step == 0) {
            QCOMPARE(count(table, table.rect(), inked), 0);
            return;
        }
        for (int k = 0; k < n; ++k) {
            QVERIFY2(count(table, QRect(0, k * step, 455, cell), inked) > 0, qPrintable(QString::number(k)));
            if (step > cell + 1)
                QCOMPARE(count(table, QRect(0, k * step + cell, 455, step - cell), inked), 0);
        }
        QCOMPARE(count(table, QRect(0, n * step, 455, 351 - n * step), inked), 0);
    }
};

VETPCR_TEST_MAIN(TestMeasureResults)
#include "tst_measureresults.moc"
