#include "TestEnv.h"
#include "WidgetProbe.h"

#include "core/SystemConfig.h"
#include "core/UserNotice.h"
#include "ui/MessageDialog.h"
#include "ui/ModalAnswerer.h"
#include "ui/PromptDialog.h"
#include "ui/ShieldWidget.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QToolButton>
#include <QtTest>

namespace {
QList<ShieldWidget *> shields(bool visibleOnly)
{
    QList<ShieldWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *s = qobject_cast<ShieldWidget *>(w); s && (!visibleOnly || s->isVisible()))
            found << s;
    }
    return found;
}

// Twice: a box deleted late closes its shield from its destructor, which defers the shield's own deletion.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QToolButton *button(QWidget *box, const char *name) { return box->findChild<QToolButton *>(QLatin1String(name)); }

QStringList visibleButtons(QWidget *box)
{
    QStringList names;
    for (const char *name : {"saveBtn", "yesBtn", "cancelBtn"}) {
        if (button(box, name)->isVisible())
            names << button(box, name)->text();
    }
    return names;
}

QString labelText(QWidget *box, const char *name) { return box->findChild<QLabel *>(QLatin1String(name))->text(); }
} // namespace

class TestMessageDialog : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
    }
    void cleanup()
    {
        ModalAnswerer::clear();
        UserNotice::setHandler(nullptr);
        flushDeletes();
        // Every box and shield of a case must be gone by its end; leftovers are removed so that the next case
        // starts clean.
        const QList<ShieldWidget *> left = shields(false);
        qDeleteAll(left);
        env.reset();
        QCOMPARE(left.size(), 0);
    }

    void answers_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("buttons");   // visible buttons, left to right
        QTest::addColumn<QString>("focus");         // object name of the focused button, empty: not checked
        QTest::addColumn<QString>("press");         // object name of the button pressed, empty: none
        QTest::addColumn<int>("result");

        const QStringList question{"是", "否"};
        QTest::newRow("question yes") << 0 << QString() << question << "cancelBtn" << "saveBtn" << 1;
        QTest::newRow("question no") << 0 << QString() << question << "cancelBtn" << "cancelBtn" << 0;
        QTest::newRow("question left open") << 0 << QString() << question << "cancelBtn" << QString() << 0;
        QTest::newRow("notice") << 1 << "升級" << QStringList{"確認"} << "yesBtn" << "yesBtn" << 1;
        QTest::newRow("other style confirm") << 2 << QString() << QStringList{"是", "確認", "否"} << QString()
                                             << "yesBtn" << 1;
        QTest::newRow("other style no") << 7 << QString() << QStringList{"是", "確認", "否"} << QString()
                                        << "cancelBtn" << 0;
    }
    void answers()
    {
        QFETCH(int, style);
        QFETCH(QString, title);
        QFETCH(QStringList, buttons);
        QFETCH(QString, focus);
        QFETCH(QString, press);
        QFETCH(int, result);

        bool asked = false;
        ModalAnswerer::install([&](QDialog *box) {
            asked = true;
            QVERIFY(box->isVisible());
            QCOMPARE(labelText(box, "msgLabel"), QStringLiteral("刪除樣本？"));
            QCOMPARE(labelText(box, "titleLabel"), title.isEmpty() ? QStringLiteral("提示") : title);
            QCOMPARE(visibleButtons(box), buttons);
            if (style == MsgStyle_Notice)
                QCOMPARE(button(box, "yesBtn")->geometry().x(), 180);
            if (!focus.isEmpty())
                QCOMPARE(box->focusWidget(), button(box, focus.toLatin1().constData()));
            QCOMPARE(shields(true).size(), 1);
            if (!press.isEmpty())
                QTest::mouseClick(button(box, press.toLatin1().constData()), Qt::LeftButton);
        });

        QPointer<MessageDialog> box = new MessageDialog(QStringLiteral("刪除樣本？"), style, true, title);
        QCOMPARE(box->exec(), result);
        QVERIFY(asked);
        QVERIFY(box.isNull());
        flushDeletes();
        QCOMPARE(shields(false).size(), 0);
    }

    // Without an answerer the box runs its own modal loop and still deletes itself and its shield.
    void ownModalLoop_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("result");
        QTest::newRow("yes") << "saveBtn" << 1;
        QTest::newRow("no") << "cancelBtn" << 0;
    }
    void ownModalLoop()
    {
        QFETCH(QString, press);
        QFETCH(int, result);
        const OwnModalLoops ownLoops;
        QPointer<MessageDialog> box = new MessageDialog(QStringLiteral("q"), MsgStyle_Question);
        QTimer::singleShot(0, box, [&] { QTest::mouseClick(button(box, press.toLatin1().constData()), Qt::LeftButton); });
        // Ends the loop should the press not have done it.
        QTimer::singleShot(0, box, [&] {
            if (box->isVisible())
                box->done(42);
        });
        QCOMPARE(box->exec(), result);
        QVERIFY(box.isNull());
        flushDeletes();
        QCOMPARE(shields(false).size(), 0);
    }

    // A busy box has no button, stays until its caller closes it, and its shield stays just as long.
    void busyBoxStaysUntilClosed()
    {
        QPointer<MessageDialog> box = MessageDialog::showBusy(QStringLiteral("正在導出..."));
        QCOMPARE(env->clock().sleptMs(), qint64(100));   // the paint delay ran on the test clock
        QVERIFY(box->isVisible());
        QVERIFY(visibleButtons(box).isEmpty());
        QCOMPARE(shields(true).size(), 1);

        env->clock().waitProcessingEvents(60000);
        flushDeletes();
        QVERIFY(box && box->isVisible());
        QCOMPARE(shields(true).size(), 1);

        box->close();
        flushDeletes();
        QVERIFY(box.isNull());
        QCOMPARE(shields(false).size(), 0);
    }

    void withoutShield()
    {
        bool asked = false;
        ModalAnswerer::install([&](QDialog *box) {
            asked = true;
            QCOMPARE(shields(false).size(), 1);   // made, but never shown
            QCOMPARE(shields(true).size(), 0);
            QTest::mouseClick(button(box, "yesBtn"), Qt::LeftButton);
        });
        QCOMPARE((new MessageDialog(QStringLiteral("x"), MsgStyle_Notice, false))->exec(), 1);
        QVERIFY(asked);
    }

    // Each box brings its own shield, so a box over a box darkens the screen twice.
    void nestedBoxesStackShields()
    {
        QPointer<MessageDialog> outer = MessageDialog::showBusy(QStringLiteral("busy"));
        ModalAnswerer::install([](QDialog *) { QCOMPARE(shields(true).size(), 2); });
        QCOMPARE((new MessageDialog(QStringLiteral("q"), MsgStyle_Question))->exec(), 0);
        flushDeletes();
        QCOMPARE(shields(true).size(), 1);
        outer->close();
    }

    void showShieldWidget_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<bool>("shown");
        QTest::newRow("x zero") << QRect(0, 10, 100, 100) << false;
        QTest::newRow("y negative") << QRect(10, -1, 100, 100) << false;
        QTest::newRow("width zero") << QRect(10, 10, 0, 100) << false;
        QTest::newRow("height zero") << QRect(10, 10, 100, 0) << false;
        QTest::newRow("inside") << QRect(5, 6, 300, 200) << true;
    }
    void showShieldWidget()
    {
        QFETCH(QRect, area);
        QFETCH(bool, shown);
        auto *box = new MessageDialog(QStringLiteral("x"), MsgStyle_NoButton, false);
        ShieldWidget *shield = shields(false).value(0);
        QVERIFY(shield);
        const QSize before = shield->size();
        box->showShieldWidget(area.x(), area.y(), area.width(), area.height());
        QCOMPARE(shield->isVisible(), shown);
        if (shown) {
            QCOMPARE(shield->pos(), area.topLeft());
            QCOMPARE(shield->size(), area.size());
        } else {
            QCOMPARE(shield->size(), before);
        }
        box->close();
    }

    // Over a host window the shield is a child that paints the dimming itself: with a box open, the window's own
    // pixels show at half their brightness whatever the platform composes, also over a screen adopted meanwhile.
    void shieldDimsTheHostWindow_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::newRow("white") << QColor(Qt::white);
        QTest::newRow("orange") << QColor(255, 128, 0);
        QTest::newRow("dark blue") << QColor(10, 20, 90);
    }
    void shieldDimsTheHostWindow()
    {
        QFETCH(QColor, colour);
        QWidget host;
        host.setAutoFillBackground(true);
        QPalette pal = host.palette();
        pal.setColor(QPalette::Window, colour);
        host.setPalette(pal);
        host.resize(1024, 600);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        ShieldWidget::setHostWindow(&host);

        const QColor dimmed(colour.red() * 127 / 255, colour.green() * 127 / 255, colour.blue() * 127 / 255);
        const QList<QPoint> points{{0, 0}, {1023, 599}, {512, 300}, {100, 500}};
        QImage seen;
        QImage seenOverLateScreen;
        ModalAnswerer::install([&](QDialog *) {
            QCOMPARE(shields(true).size(), 0);   // no top-level shield
            seen = host.grab().toImage();
            auto *screen = new QWidget(&host);   // a screen the window takes on while the box is up
            screen->setAutoFillBackground(true);
            QPalette green = screen->palette();
            green.setColor(QPalette::Window, Qt::green);
            screen->setPalette(green);
            screen->setGeometry(0, 0, 300, 200);
            screen->show();
            QCoreApplication::processEvents();
            seenOverLateScreen = host.grab().toImage();
        });
        QCOMPARE((new MessageDialog(QStringLiteral("x"), MsgStyle_Notice))->exec(), 0);
        flushDeletes();
        ShieldWidget::setHostWindow(nullptr);

        for (const QPoint &p : points)
            QVERIFY2(WidgetProbe::isNear(seen.pixelColor(p), dimmed, 2), qPrintable(seen.pixelColor(p).name()));
        QVERIFY2(WidgetProbe::isNear(seenOverLateScreen.pixelColor(10, 10), QColor(0, 127, 0), 2),
                 qPrintable(seenOverLateScreen.pixelColor(10, 10).name()));
        QVERIFY(host.findChildren<ShieldWidget *>().isEmpty());
        QCOMPARE(host.grab().toImage().pixelColor(512, 300), colour);   // gone with its box
    }

    void promptFollowsLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<int>("result");
        QTest::newRow("traditional chinese, confirm") << 0 << "軟件升級" << "yesBtn" << 30 << 1;
        QTest::newRow("english, cancel") << 1 << QString() << "cancelBtn" << 20 << 0;
        QTest::newRow("japanese, left open") << 5 << QString() << QString() << 20 << 0;
    }
    void promptFollowsLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, prompt);
        QFETCH(QString, press);
        QFETCH(int, pixelSize);
        QFETCH(int, result);
        SystemConfig::GetInstance()->setSystemLanguage(language);

        bool asked = false;
        ModalAnswerer::install([&](QDialog *box) {
            asked = true;
            auto *msg = box->findChild<QLabel *>(QStringLiteral("msgLabel"));
            QCOMPARE(msg->text(), QStringLiteral("升級到 2.0？"));
            QCOMPARE(msg->font().pixelSize(), pixelSize);
            QCOMPARE(labelText(box, "promptLabel"), prompt);
            QCOMPARE(shields(true).size(), 1);
            if (!press.isEmpty())
                QTest::mouseClick(button(box, press.toLatin1().constData()), Qt::LeftButton);
        });
        QPointer<PromptDialog> box = new PromptDialog(QStringLiteral("升級到 2.0？"), true, prompt);
        QCOMPARE(box->exec(), result);
        QVERIFY(asked);
        QVERIFY(box.isNull());
    }

    void sentencesKeepTheirWords_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("Japanese, two sentences")
            << "データベースファイルを削除しました。装置を再起動します!"
            << QStringList{"データベースファイルを削除しました。", "装置を再起動します!"};
        QTest::newRow("Japanese, one sentence") << "全ラウンドのペルチェ検査が完了しました!"
                                                << QStringList{"全ラウンドのペルチェ検査が完了しました!"};
        QTest::newRow("Chinese, question and warning") << "是否停止實驗？ 若停止，試劑將作廢！"
                                                        << QStringList{"是否停止實驗？ 若停止，試劑將作廢！"};
        QTest::newRow("Chinese, long") << "數據庫密碼錯誤或者已損壞，源文件已備份！"
                                       << QStringList{"數據庫密碼錯誤或者已損壞，源文件已備份！"};
        QTest::newRow("English wraps at its spaces")
            << "Database file deleted. The instrument will restart!"
            << QStringList{"Database file deleted. The instrument will restart!"};
    }

    // A Chinese or Japanese text that would wrap is laid out by sentences in a size at which each sentence fits
    // its line, so that no line breaks inside a word; the box is still answered by its text as given.
    void sentencesKeepTheirWords()
    {
        QFETCH(QString, message);
        QFETCH(QStringList, lines);
        qApp->setStyleSheet(QStringLiteral("QLabel#msgLabel{font: normal 30px;}")); // the program's size
        bool shown = false;
        ModalAnswerer::install([&](QDialog *box) {
            shown = true;
            auto *label = box->findChild<QLabel *>(QStringLiteral("msgLabel"));
            QCOMPARE(label->text().split(QLatin1Char('\n')), lines);
            const int width = label->contentsRect().width();
            // Latin text wraps at its spaces as before; each Chinese or Japanese sentence fits its line.
            if (!message.startsWith(QLatin1String("Database")))
                for (const QString &line : lines)
                    QVERIFY2(label->fontMetrics().horizontalAdvance(line) <= width, qPrintable(line));
            QTest::mouseClick(button(box, "yesBtn"), Qt::LeftButton);
        });
        QCOMPARE((new MessageDialog(message, MsgStyle_Notice, false))->exec(), 1);
        QVERIFY(shown);
        flushDeletes();
        qApp->setStyleSheet(QString());
    }

    // Notices of the code below the screens appear as notice boxes; one raised by a worker thread is shown on the
    // GUI thread, without the worker waiting for it.
    void userNoticeShowsNoticeBox()
    {
        MessageDialog::installAsUserNotice();
        QStringList shown;
        ModalAnswerer::install([&](QDialog *box) {
            QVERIFY(QThread::currentThread() == qApp->thread());
            QCOMPARE(visibleButtons(box), QStringList{"確認"});
            QCOMPARE(shields(true).size(), 1);
            shown << labelText(box, "msgLabel");
            QTest::mouseClick(button(box, "yesBtn"), Qt::LeftButton);
        });

        UserNotice::show(QStringLiteral("備份文件已損壞"));
        QCOMPARE(shown, QStringList{"備份文件已損壞"});

        QThread *worker = QThread::create([] { UserNotice::show(QStringLiteral("來自工作線程")); });
        worker->start();
        QVERIFY(worker->wait(10000));
        delete worker;
        QCOMPARE(shown.size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(shown, (QStringList{"備份文件已損壞", "來自工作線程"}));
    }
};

VETPCR_TEST_MAIN(TestMessageDialog)
#include "tst_messagedialog.moc"
