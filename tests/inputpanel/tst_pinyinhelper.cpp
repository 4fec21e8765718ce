/*
 * Checks where the input panel is put for each position mode, field and cursor place. A click on a
 * field first shows the panel and makes that field its current widget; the panel is then moved to
 * a known spot and a separate PinYinHelper places it again, so the final position is that helper's
 * work alone. The cursor decides which of the two screens counts, so each row sets it explicitly.
 */
#include "PanelFixture.h"

#include "core/SystemConfig.h"
#include "inputpanel/PinYinHelper.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>

// A field of a kind the panel does not place itself at.
class QWebView : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
};

// Placement on two 1024 x 600 screens side by side.
class tst_PinYinHelper : public QObject
{
    Q_OBJECT

    std::unique_ptr<PanelFixture> f;

public:
    static void initMain() { useOffscreenScreens({QRect(0, 0, 1024, 600), QRect(1024, 0, 1024, 600)}); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<PanelFixture>();
        SystemConfig::GetInstance()->setSystemLanguage(1);
        f->configureAsStartup(QStringLiteral("english"));
        f->clock->advance(100);
    }

    void cleanup()
    {
        f.reset();
    }

    void screens()
    {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        // x = 1500 is inside the second screen, which spans 1024 to 2047. The later point (-50,
        // 700) lies on neither screen, and the index falls back to 0.
        QCursor::setPos(1500, 300);
        QCOMPARE(PinYinHelper::getScreenIndex(), 1);
        QCOMPARE(PinYinHelper::getScreenRect(true), QRect(1024, 0, 1024, 600));
        QCOMPARE(PinYinHelper::getScreenRect(false), QRect(1024, 0, 1024, 600));
        QCursor::setPos(-50, 700);
        QCOMPARE(PinYinHelper::getScreenIndex(), 0);
    }

    void placement_data()
    {
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("field");
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<QPoint>("expected");
        // Equals the spot placement() moves the panel to before movePosition(), so a row expecting
        // it says that no placement took place.
        const QPoint unmoved(5, 5);
        // The panel is 650 x 300, so the centre of a screen gives (1024 - 650) / 2 = 187 and (600
        // - 300) / 2 = 150. On the second screen x becomes 1024 + 187 = 1211.
        QTest::newRow("center") << "center" << "field" << QRect(10, 70, 200, 30) << QPoint(100, 100) << QPoint(187, 150);
        // One pixel below the field, left edges aligned: y = 70 + 30 + 1 = 101.
        QTest::newRow("control, below") << "control" << "field" << QRect(10, 70, 200, 30) << QPoint(100, 100)
                                        << QPoint(10, 101);
        // 269 + 30 + 1 = 300, and 300 more pixels of panel end exactly at 600.
        QTest::newRow("control, last row that fits") << "control" << "field" << QRect(10, 269, 200, 30) << QPoint(100, 100)
                                                     << QPoint(10, 300);
        // Below would start at 431 and run past 600, so the panel goes above: 400 - 300 - 1 = 99.
        QTest::newRow("control, above") << "control" << "field" << QRect(10, 400, 200, 30) << QPoint(100, 100)
                                        << QPoint(10, 99);
        // 900 + 650 exceeds 1024, so x is pulled back to 1024 - 650 = 374.
        QTest::newRow("control, right edge") << "control" << "field" << QRect(900, 70, 100, 30) << QPoint(100, 100)
                                             << QPoint(374, 101);
        // Below would start at 551 and above at -251, so the centre is used.
        QTest::newRow("control, fits nowhere") << "control" << "field" << QRect(10, 50, 200, 500) << QPoint(100, 100)
                                               << QPoint(187, 150);
        QTest::newRow("bottom") << "bottom" << "field" << QRect(10, 70, 200, 30) << QPoint(100, 100) << QPoint(0, 300);
        QTest::newRow("unknown mode") << "left" << "field" << QRect(10, 70, 200, 30) << QPoint(100, 100) << unmoved;
        QTest::newRow("excluded class") << "control" << "excluded" << QRect(10, 70, 200, 30) << QPoint(100, 100)
                                        << unmoved;
        QTest::newRow("no field") << "control" << "none" << QRect(10, 70, 200, 30) << QPoint(100, 100) << unmoved;
        QTest::newRow("second screen") << "center" << "field" << QRect(10, 70, 200, 30) << QPoint(1500, 300)
                                       << QPoint(1211, 150);
        QTest::newRow("cursor on neither screen") << "center" << "field" << QRect(10, 70, 200, 30) << QPoint(-50, 700)
                                                  << QPoint(187, 150);
    }

    void placement()
    {
        QFETCH(QString, position);
        QFETCH(QString, kind);
        QFETCH(QRect, field);
        QFETCH(QPoint, cursor);
        QFETCH(QPoint, expected);

        QWidget window;
        window.setGeometry(0, 0, 1024, 600);
        QLineEdit *edit = kind == QLatin1String("excluded") ? new QWebView(&window) : new QLineEdit(&window);
        edit->setGeometry(field);
        window.show();
        QApplication::setActiveWindow(&window);
        QCursor::setPos(cursor);

        f->panel->setPosition(position);
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(f->panel->isVisible());
        QCOMPARE(f->panel->getCurrentWidget(), edit);
        if (kind == QLatin1String("none")) {
            edit->clearFocus();
            QCOMPARE(f->panel->getCurrentWidget(), nullptr);
        }

        // Placed again from a known spot, by the helper alone.
        f->panel->move(5, 5);
        PinYinHelper helper;
        helper.setInput(f->panel);
        helper.movePosition();
        QCOMPARE(f->panel->pos(), expected);
        QCOMPARE(f->panel->size(), QSize(650, 300));
    }
};

VETPCR_TEST_MAIN(tst_PinYinHelper)
#include "tst_pinyinhelper.moc"
