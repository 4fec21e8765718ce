#pragma once

// The real main window with the real history screen on a fresh sample table, and helpers to store rows, read the
// table as the user sees it, choose rows and answer the boxes that come up.

#include "../datastore/SampleInfoFixture.h"
#include "../shell/MainWindowFixture.h"
#include "ScriptedAnswers.h"

#include "results/ReviewWidget.h"
#include "ui/DialogPayload.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

class ReviewScreenFixture : public MainWindowFixture, public ScriptedAnswers
{
public:
    ReviewScreenFixture()
    {
        SampleInfoAccess::resetRowCount();
        SampleInfoAccess().createTable();
        // The shell fixture puts a probe on screen 2; these tests want the program's own screen.
        FunWidgetFactory::registerWidget<ReviewWidget>(IFunWidget::WGT_REVIEW, FunWidgetFactory::Lifetime::Hidden);
        makeAndRun();
        criticals().clear();
        qInstallMessageHandler(captureWithCriticals);
    }
    ~ReviewScreenFixture() { ModalAnswerer::clear(); }

    // The critical messages of the GUI thread (the shell fixture keeps its debug lines, and nothing else).
    static QStringList &criticals()
    {
        static QStringList lines;
        return lines;
    }

    // Shows the history screen as the main menu's button does.
    ReviewWidget *open()
    {
        request(IFunWidget::WGT_REVIEW);
        return screen();
    }
    ReviewWidget *screen() const { return qobject_cast<ReviewWidget *>(window->currentFunWidget()); }
    // The screen's own access object, which it lends to the query dialogs.
    SampleInfoAccess *access() const { return screen()->findChild<SampleInfoAccess *>(); }

    template <class W = QWidget>
    W *on(const char *name) const
    {
        return screen()->findChild<W *>(QLatin1String(name));
    }
    QToolButton *screenButton(const char *name) const { return on<QToolButton>(name); }
    QTableView *table() const { return on<QTableView>("tableView"); }
    QString page() const { return on<QLabel>("pageLabel1")->text(); }
    QString cellText(int row, int column) const { return table()->model()->index(row, column).data().toString(); }
    // Column 0 of the filled rows, top down.
    QStringList listedIds() const
    {
        QStringList ids;
        for (int r = 0; r < table()->model()->rowCount(); ++r)
            if (table()->model()->flags(table()->model()->index(r, 0)) & Qt::ItemIsEnabled)
                ids << cellText(r, 0);
        return ids;
    }

    // Presses a table row as a finger does (with Ctrl: adds it to the selection).
    void press(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTableView *view = table();
        const QPoint at(view->columnViewportPosition(0) + 20, view->rowViewportPosition(row) + 20);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, at);
    }
    void select(const QList<int> &rows)
    {
        for (int r : rows)
            table()->selectionModel()->select(table()->model()->index(r, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // A run of `count` rows of today, with the sample ids "R01" upwards in the order they are stored (so the
    // newest, listed first, has the highest number), and `unfinished` rows without a channel in between.
    void storeNumbered(int count, int unfinished = 0)
    {
        const QDate today = Clock::instance()->now().date();
        const QString day = today.toString(QStringLiteral("yyyyMMdd"));
        int serial = 1;
        for (int i = 1; i <= count; ++i) {
            if (i <= unfinished)
                QVERIFY(SampleInfoFixture::insert(day + QStringLiteral("%1").arg(serial++, 3, 10, QLatin1Char('0')),
                                                  today, 0, QStringLiteral("U%1").arg(i)));
            QVERIFY(SampleInfoFixture::insert(day + QStringLiteral("%1").arg(serial++, 3, 10, QLatin1Char('0')),
                                              today, 1, QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0'))));
        }
    }

private:
    static void captureWithCriticals(QtMsgType type, const QMessageLogContext &context, const QString &msg)
    {
        if (type == QtCriticalMsg && QThread::currentThread() == qApp->thread())
            criticals() << msg;
        captureDebug(type, context, msg);
    }
};
