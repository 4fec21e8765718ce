/*
 * Drives the date and time dialogs as a user would and checks the value written back, the shields
 * on screen and the lifetime of each box. Tests of the modal box install a callback with
 * ModalAnswerer before they call exec(), because exec() blocks until that callback has pressed a
 * button. The other dialog is fed payloads directly, or opened by a screen's signal through the
 * main window. Each test starts with a fresh TestEnv, which the main window tests release before
 * they build their fixture.
 */
#include "tests/shell/MainWindowFixture.h"

#include "ui/DateTimeCommon.h"
#include "ui/DatetimeEditDialog.h"
#include "ui/ModalAnswerer.h"
#include "ui/ShieldWidget.h"
#include "ui/widgets/Tumbler.h"
#include "ui/widgets/TumblerDateTime.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {
// Searches every widget of the application, so a shield is found whatever its parent; hidden ones
// do not count.
QList<ShieldWidget *> visibleShields()
{
    QList<ShieldWidget *> found;
    for (QWidget *w : QApplication::allWidgets()) {
        if (auto *s = qobject_cast<ShieldWidget *>(w); s && s->isVisible())
            found << s;
    }
    return found;
}

// Carries out pending deleteLater() calls without returning to the event loop. The second pass
// takes deletions still pending after the first.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Delivers the event synchronously, so its effect can be checked on the next line. y is in the
// widget's own coordinates; x is always the middle.
void mouse(QWidget *w, QEvent::Type type, int y)
{
    const QPointF pos(w->width() / 2, y);
    // buttons() tells what is held after the event, so a release reports none while a press and a
    // move report the left one.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, w->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Drags a wheel down by exactly one row, painting after the move: the paint steps the wheel back one entry without
// a word, and the release has nothing left to snap.
void dragBackOneRow(Tumbler *wheel)
{
    // grab() paints at once, so each paint falls at a known point of the drag. With a height of
    // 300, the press lands at y 150 and the move at 250.
    wheel->grab();
    const int middle = wheel->height() / 2;
    mouse(wheel, QEvent::MouseButtonPress, middle);
    mouse(wheel, QEvent::MouseMove, middle + wheel->height() / 3);
    wheel->grab();
    mouse(wheel, QEvent::MouseButtonRelease, middle + wheel->height() / 3);
    wheel->grab();
}

// These lookups go by object name through all descendants and give null when nothing matches;
// callers use the result unchecked.
TumblerDateTime *wheelsOf(QWidget *box) { return box->findChild<TumblerDateTime *>(QStringLiteral("dateTimeWidget")); }
Tumbler *wheel(QWidget *box, const char *name) { return box->findChild<Tumbler *>(QLatin1String(name)); }
QToolButton *button(QWidget *box, const char *name) { return box->findChild<QToolButton *>(QLatin1String(name)); }
} // namespace

class TestDateTimeDialogs : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
    }
    // Also runs after a failed test. The answerer goes first, since its callback refers to locals
    // of the test that has ended; pending deletions run while the environment still exists.
    // Resetting env is harmless where a test has already released it.
    void cleanup()
    {
        ModalAnswerer::clear();
        flushDeletes();
        env.reset();
        QCOMPARE(visibleShields().size(), 0);
    }

    void editDialog_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("result");
        QTest::addColumn<QDateTime>("after");
        const QDateTime before(QDate(2024, 3, 5), QTime(10, 11, 12, 345));
        // Only year and day are turned, so March stays; the 345 ms are dropped on confirming and
        // kept on cancelling.
        QTest::newRow("confirm") << "yesBtn" << QString() << 1 << QDateTime(QDate(2025, 3, 7), QTime(10, 11, 12));
        QTest::newRow("cancel") << "cancelBtn" << QStringLiteral("開始日期") << 0 << before;
    }
    // The date wheels only; "確認" writes their date and keeps the time without its milliseconds, "取消" leaves it.
    // The shield is up exactly while the box is.
    void editDialog()
    {
        QFETCH(QString, press);
        QFETCH(QString, title);
        QFETCH(int, result);
        QFETCH(QDateTime, after);
        QDateTime value(QDate(2024, 3, 5), QTime(10, 11, 12, 345));
        // Becomes null when the box is destroyed, which shows after exec() that the box deleted
        // itself.
        QPointer<QDialog> seen;
        QString shownTitle;
        QStringList shownWheels;
        // Starts at a count that cannot occur, so a callback that never ran fails the comparison
        // with 1.
        int shieldsWhileOpen = -1;
        ModalAnswerer::install([&](QDialog *box) {
            seen = box;
            shownTitle = box->findChild<QLabel *>(QStringLiteral("titleLabel"))->text();
            // Read before the wheels are turned, so the list holds the values the box opened with.
            for (Tumbler *t : wheelsOf(box)->findChildren<Tumbler *>())
                if (t->isVisible())
                    shownWheels << t->getCurrentValue();
            shieldsWhileOpen = visibleShields().size();
            wheelsOf(box)->setYear(2025);
            wheelsOf(box)->setDay(7);
            QTest::mouseClick(button(box, press.toLatin1().constData()), Qt::LeftButton);
            // The shield must be gone as soon as the click returns, not only once exec() has.
            QCOMPARE(visibleShields().size(), 0);
        });
        auto *box = new DatetimeEditDialog(&value, title, 0, nullptr);
        QCOMPARE(box->windowFlags(), Qt::WindowFlags(Qt::FramelessWindowHint | Qt::Window));
        QCOMPARE(box->exec(), result);
        QVERIFY(seen.isNull());
        QCOMPARE(shownTitle, title.isEmpty() ? QStringLiteral("時間編輯") : title);
        QCOMPARE(shownWheels, (QStringList{"2024 年", "3 月", "5 日"}));
        QCOMPARE(shieldsWhileOpen, 1);
        QCOMPARE(value, after);
        QCOMPARE(value.time().msec(), after.time().msec());
    }

    // A drag that ends exactly on a row steps the month without a word, so the day list is not rebuilt; the date
    // written is still a real one.
    void silentMonthStepGivesARealDate()
    {
        QDateTime value(QDate(2024, 3, 31), QTime(8, 0, 0));
        ModalAnswerer::install([&](QDialog *box) {
            Tumbler *month = wheel(box, "tumblerMonth");
            dragBackOneRow(month);
            QCOMPARE(month->getCurrentValue(), QStringLiteral("2 月"));
            // The day wheel still offers 31 in February, the state that the confirm button has to
            // cope with.
            QCOMPARE(wheel(box, "tumblerDay")->getCurrentValue(), QStringLiteral("31 日"));
            button(box, "yesBtn")->click();
        });
        QCOMPARE((new DatetimeEditDialog(&value, QString(), 0, nullptr))->exec(), 1);
        // 2024 is a leap year, so 31 February is written as the 29th.
        QCOMPARE(value, QDateTime(QDate(2024, 2, 29), QTime(8, 0, 0)));
    }

    void commonRejectsOtherPayloads_data()
    {
        QTest::addColumn<QVariant>("payload");
        QTest::newRow("none") << QVariant();
        QTest::newRow("text") << QVariant(QStringLiteral("2024-03-05"));
        // The right type with no record behind it: checking the payload's type alone would let
        // this through.
        QTest::newRow("null record") << QVariant::fromValue(DateTimeRecordRef{nullptr});
    }
    void commonRejectsOtherPayloads()
    {
        QFETCH(QVariant, payload);
        DateTimeCommon dialog;
        QSignalSpy events(&dialog, &IDialogWidget::sendEvent);
        // Set up before the call; the test also fails if the critical message never appears.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("ERR:")));
        dialog.updateDialog(payload);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.at(0).at(0).toInt(), int(IDialogWidget::DLG_EVENT_CLOSE));
    }

    // Through the real main window: the lent record sets the six wheels, "確認" writes the choice back and the
    // window closes the dialog and updates the screen.
    void commonThroughTheMainWindow()
    {
        env.reset();
        MainWindowFixture fx;
        MainWindow *w = fx.makeAndRun();
        IFunWidget *screen = w->currentFunWidget();
        // Lent by address, so it has to outlive the dialog that writes into it.
        DateTimeRecord record;
        record.setYear(2024);
        record.month = 3;
        record.day = 5;
        record.hour = 6;
        record.minute = 7;
        record.second = 8;
        emit screen->switchDialogWidget(IDialogWidget::DLG_DATETIME_CHOOSE, QVariant::fromValue(DateTimeRecordRef{&record}));

        auto *dialog = qobject_cast<DateTimeCommon *>(w->currentDialogWidget());
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        TumblerDateTime *wheels = wheelsOf(dialog);
        QCOMPARE((QList<int>{wheels->getYear(), wheels->getMonth(), wheels->getDay(), wheels->getHour(),
                             wheels->getMin(), wheels->getSec()}),
                 (QList<int>{2024, 3, 5, 6, 7, 8}));
        for (Tumbler *t : wheels->findChildren<Tumbler *>())
            QVERIFY(t->isVisible());

        // Only two wheels are turned, so the other four fields must come back unchanged.
        wheels->setMonth(12);
        wheels->setSec(59);
        button(dialog, "btnDateTimeYes")->click();
        const QByteArray bytes(reinterpret_cast<const char *>(&record), sizeof record);
        // Compares the raw layout, seven bytes without padding: e807 is 2024 with the low byte
        // first, 0c is month 12, then 05, 06 and 07, and 3b is second 59.
        QCOMPARE(bytes.toHex(), QByteArray("e8070c0506073b"));
        QVERIFY(!w->currentDialogWidget());
        QVERIFY(screen->isVisible());
        // Exactly one update, carrying an empty text.
        QCOMPARE(ProbeScreen::of(IFunWidget::WGT_MEASURE)->updates, QVariantList{QString()});
    }

    // A dialog that closes itself while it is filled is not shown: no dialog stays open, the screen stays visible
    // and the logo button enabled.
    void dialogClosedWhileFilledIsNotShown()
    {
        env.reset();
        MainWindowFixture fx;
        MainWindow *w = fx.makeAndRun();
        IFunWidget *screen = w->currentFunWidget();
        // An empty payload makes the dialog ask to be closed while the window is still opening it.
        emit screen->switchDialogWidget(IDialogWidget::DLG_DATETIME_CHOOSE, QVariant());
        // Runs deferred deletions first, so that the search for leftover dialogs below does not
        // find one merely waiting to be deleted.
        fx.flushDeletes();
        QVERIFY(!w->currentDialogWidget());
        QCOMPARE(w->currentDialogWidgetId(), -1);
        QVERIFY(w->findChildren<DateTimeCommon *>().isEmpty());
        QVERIFY(screen->isVisible());
        QVERIFY(fx.button("btnUishow")->isEnabled());
    }
};

VETPCR_TEST_MAIN(TestDateTimeDialogs)
#include "tst_datetimedialogs.moc"
