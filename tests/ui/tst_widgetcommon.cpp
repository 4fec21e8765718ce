// The helpers that need a widget: a text elided to a label's width, a form centred on the desktop.
#include "TestEnv.h"

#include "ui/WidgetCommon.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QtTest>

class TestWidgetCommon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void elidedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("elided");
        const QString longText = QStringLiteral("A sample identifier far too long for a narrow label");
        QTest::newRow("fits") << QStringLiteral("A1") << int(Qt::ElideRight) << false;
        QTest::newRow("right") << longText << int(Qt::ElideRight) << true;
        QTest::newRow("left") << longText << int(Qt::ElideLeft) << true;
        QTest::newRow("middle") << longText << int(Qt::ElideMiddle) << true;
    }
    void elidedText()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(bool, elided);
        QLabel label;
        label.resize(120, 20);
        const QFontMetrics fm(label.font());
        const QString got = WidgetCommon::getElidText(text, &label, Qt::TextElideMode(mode), Qt::TextSingleLine);
        const int room = 120 - fm.horizontalAdvance(QLatin1Char('I'));
        QVERIFY(fm.horizontalAdvance(got) <= room);
        if (!elided) {
            QCOMPARE(got, text);
            return;
        }
        const QChar ellipsis(0x2026);
        QVERIFY2(got.contains(ellipsis), qPrintable(got));
        if (mode == Qt::ElideRight)
            QVERIFY(got.endsWith(ellipsis) && text.startsWith(got.chopped(1)));
        if (mode == Qt::ElideLeft)
            QVERIFY(got.startsWith(ellipsis) && text.endsWith(got.mid(1)));
    }

    void centring_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("400 x 300") << QSize(400, 300);
        QTest::newRow("odd sizes round each half down") << QSize(401, 301);
        QTest::newRow("small") << QSize(37, 11);
    }
    void centring()
    {
        QFETCH(QSize, size);
        const QSize desk = QGuiApplication::primaryScreen()->virtualSize();
        QWidget w;
        w.resize(size);
        WidgetCommon::moveFormToCenter(&w);
        QCOMPARE(w.pos(), QPoint(desk.width() / 2 - size.width() / 2, desk.height() / 2 - size.height() / 2));
        WidgetCommon::moveFormToCenter(nullptr);
    }
};

VETPCR_TEST_MAIN(TestWidgetCommon)
#include "tst_widgetcommon.moc"
