// The helpers that need a widget: a text elided to a label's width, a form centred on the desktop.
#include "TestEnv.h"

#include "ui/WidgetCommon.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QStyle>
#include <QStyleOption>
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

    void fitToButton_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("shown"); // empty: the longest start that fits, followed by "..."
        const QString face = QString::fromUcs4(U"\U0001F600");
        QTest::newRow("fits whole") << QStringLiteral("A12") << 70 << QStringLiteral("A12");
        QTest::newRow("one character, no room") << QStringLiteral("W") << 6 << QStringLiteral("W");
        QTest::newRow("too long") << QStringLiteral("cattery-north-0042ab") << 70 << QString();
        QTest::newRow("no room: the first character") << QStringLiteral("WWWW") << 6 << QStringLiteral("W...");
        QTest::newRow("no room: a whole first character") << face + face + face << 6 << face + QStringLiteral("...");
        QTest::newRow("never half a character") << QStringLiteral("ab") + face.repeated(12) << 70 << QString();
        QTest::newRow("line by line") << QStringLiteral("A1\nWWWWWWWWWW\nB2") << 70 << QStringLiteral("A1\nWW...\nB2");
    }
    // A button's text, line by line, whole when it fits the room its style leaves, else its longest start that fits
    // with "...", never less than its first character and never half of one.
    void fitToButton()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, shown);
        QToolButton button;
        button.setStyleSheet(QStringLiteral("QToolButton{border: 2px solid black; padding: 0px; font: normal 20px;}"));
        button.resize(width, 70);
        const QString got = WidgetCommon::fitToButton(text, &button);
        if (!shown.isEmpty()) {
            QCOMPARE(got, shown);
            return;
        }
        const QFontMetrics fm(button.font());
        // The room is what the style's frame and margins for a text leave of the width.
        QStyleOption option;
        option.initFrom(&button);
        const int room = width - button.style()->sizeFromContents(QStyle::CT_ToolButton, &option, QSize(0, 0), &button).width();
        QVERIFY2(got.endsWith(QLatin1String("...")) && text.startsWith(got.chopped(3)), qPrintable(got));
        QVERIFY(!got.chopped(3).back().isHighSurrogate());
        QVERIFY(fm.horizontalAdvance(got) <= room);
        const qsizetype kept = got.size() - 3;
        const qsizetype next = text.at(kept).isHighSurrogate() ? kept + 2 : kept + 1;
        QVERIFY(fm.horizontalAdvance(text.left(next) + QStringLiteral("...")) > room);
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
