// The history screen over the sample table at its cap of 50,000 rows, on the encrypted database the instrument
// uses: showing the screen (the row count, the run count, the first page's read and the table's fill) and one
// page down.
#include "BenchSampleRows.h"
#include "TestAccess.h"
#include "TestEnv.h"

#include "core/SystemConfig.h"
#include "datastore/DbConnection.h"
#include "datastore/SampleInfoAccess.h"
#include "datastore/cipher/CipherDb.h"
#include "results/ReviewWidget.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

using namespace BenchSampleRows;

namespace {

// Fills the table once, times the three database reads behind the screen on their own, then times
// the screen itself and a page change through its real buttons. The separate reads show how much
// of the showing is database work. Every expected figure follows from this constant: 50,000 rows
// are 3125 runs of 16 and 6250 pages of 8.
constexpr int Rows = 50000;

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

class BenchReview : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

    static bool keyed()
    {
        DbConnection::Locker locker(&DbConnection::lock());
        QSqlQuery q(DbConnection::forThisThread());
        // The query makes SQLite read the file, so a database that cannot be opened under its key
        // gives false here.
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !q.next())
            return false;
        const QVariant handle = DbConnection::forThisThread().driver()->handle();
        // The driver's handle is a QVariant that holds a sqlite3 pointer, so constData() points to
        // that pointer and is dereferenced once.
        return CipherDb::isKeyed(*static_cast<sqlite3 *const *>(handle.constData()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>(QDateTime(FirstDay.addDays(Rows / 16 / RunsPerDay), QTime(18, 0, 0)));
        DbConnection::setDatabaseFile(env->app(QStringLiteral("AppDatabase.db")), QStringLiteral("bench passphrase"));
        std::printf("database: %s, %d rows\n", keyed() ? "encrypted" : "PLAIN (the page cipher is not available)",
                    Rows);
        qInstallMessageHandler(quiet);
        QVERIFY(storeRows(Rows));
    }

    void cleanupTestCase()
    {
        // The screen goes first, before the database and configuration are reset and while the
        // QApplication, which a widget's destructor needs, still exists.
        delete ReviewWidget::GetInstance();
        TestAccess::reset<DbConnection>();
        TestAccess::reset<SystemConfig>();
    }

    void showingAndPaging()
    {
        // The parts of the showing, each on its own.
        SampleInfoAccess parts;
        measure("showing, part: row count getModelNum()", 5, [&] { QCOMPARE(parts.getModelNum(), Rows); });
        measure("showing, part: run count getModelTestNum()", 5, [&] { QCOMPARE(parts.getModelTestNum(), Rows / 16); });
        measure("showing, part: first page getModel(0, 8)", 5, [&] { QCOMPARE(parts.getModel(0, 8), 8); });

        ReviewWidget *screen = ReviewWidget::GetInstance();
        measure("showing the history screen: initWidget()", 5, [&] { screen->initWidget(); });
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("pageLabel1"))->text(), QStringLiteral("1/6250"));

        // Found by object name: findChild returns null if a button is renamed.
        auto *down = screen->findChild<QToolButton *>(QStringLiteral("btn_downPage"));
        auto *up = screen->findChild<QToolButton *>(QStringLiteral("btn_upPage"));
        // The up click undoes the down click, so the screen is back on page 1 afterwards.
        measure("one page down", 10, [&] { QTest::mouseClick(down, Qt::LeftButton); },
                [&] { QTest::mouseClick(up, Qt::LeftButton); });
        // One more click, checked by its label, proves that the timed clicks really turned the
        // page.
        QTest::mouseClick(down, Qt::LeftButton);
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("pageLabel1"))->text(), QStringLiteral("2/6250"));
    }
};

QTEST_MAIN(BenchReview)
#include "bench_review.moc"
