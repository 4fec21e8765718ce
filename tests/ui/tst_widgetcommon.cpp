// The helpers that need a widget: a text elided to a label's width or cut to what a button holds, a form centred on
// the desktop.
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
        QTest::addColumn<QString>("shown"); // empty: the most first and last characters that fit around "..."
        const QString face = QString::fromUcs4(U"\U0001F600");
        const QString cat = QString::fromUcs4(U"\U0001F431");
        QTest::newRow("fits whole") << QStringLiteral("A12") << 70 << QStringLiteral("A12");
        QTest::newRow("one character, no room") << QStringLiteral("W") << 6 << QStringLiteral("W");
        QTest::newRow("two characters, no room") << QStringLiteral("WW") << 6 << QStringLiteral("WW");
        QTest::newRow("a cut no narrower stays whole") << QStringLiteral("iii") << 6 << QStringLiteral("iii");
        QTest::newRow("too long") << QStringLiteral("cattery-north-0042ab") << 70 << QString();
        QTest::newRow("no room: the first and the last character") << QStringLiteral("WWWW") << 6 << QStringLiteral("W...W");
        QTest::newRow("no room: whole first and last characters") << face + face + cat + face + cat << 6
                                                                  << face + QStringLiteral("...") + cat;
        QTest::newRow("never half a character") << QStringLiteral("ab") + face.repeated(12) + QStringLiteral("yz") << 70
                                                << QString();
        QTest::newRow("never half a character at the end") << face.repeated(12) + cat.repeated(12) << 70 << QString();
        QTest::newRow("line by line") << QStringLiteral("A1\nWWWWWWWWWW\nB2") << 70 << QStringLiteral("A1\nW...W\nB2");
    }
    // A button's text, line by line, whole when it fits the room its style leaves, else cut in the middle: as many
    // of its first and last characters as fit around "...", the start taking the odd one, never fewer than the
    // first and the last and never half of one.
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
        const qsizetype dots = got.indexOf(QLatin1String("..."));
        QVERIFY2(dots > 0, qPrintable(got));
        const QString head = got.left(dots);
        const QString tail = got.mid(dots + 3);
        QVERIFY2(text.startsWith(head) && text.endsWith(tail) && !tail.isEmpty(), qPrintable(got));
        QVERIFY(!head.back().isHighSurrogate() && !tail.front().isLowSurrogate());
        QVERIFY(fm.horizontalAdvance(got) <= room);
        // The start has as many characters as the end, or one more; one character more does not fit.
        const auto characters = [](const QString &s) { return s.toUcs4().size(); };
        const qsizetype kept = characters(head) + characters(tail);
        QVERIFY(characters(head) == (kept + 1) / 2);
        const QList<uint> all = text.toUcs4();
        const auto *code = reinterpret_cast<const char32_t *>(all.constData());
        const qsizetype moreHead = (kept + 2) / 2;
        const qsizetype lessTail = kept + 1 - moreHead;
        const QString longer = QString::fromUcs4(code, moreHead) + QStringLiteral("...")
                             + QString::fromUcs4(code + all.size() - lessTail, lessTail);
        QVERIFY(fm.horizontalAdvance(longer) > room);
    }

    void idsDifferingAtTheirEndStayApart_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("pixels");
        // The run page's curve toggles and the curve dialog's well buttons; the wells page's panel names.
        QTest::newRow("ids on a toggle") << QStringLiteral("CAT-2026-0001") << QStringLiteral("CAT-2026-0002") << 70 << 14;
        QTest::newRow("ids of the editor's length") << QStringLiteral("CATTERY-NORTH-2026-1") << QStringLiteral("CATTERY-NORTH-2026-2")
                                                    << 70 << 14;
        QTest::newRow("types of one pathogen") << QStringLiteral("猫ヘモプラズマ(オハイオ型)")
                                               << QStringLiteral("猫ヘモプラズマ(型別なし)") << 126 << 15;
    }
    // Two ids or names that differ only at their end read apart once each is fitted to its button.
    void idsDifferingAtTheirEndStayApart()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, width);
        QFETCH(int, pixels);
        QToolButton button;
        button.setStyleSheet(QStringLiteral("font: normal %1px;").arg(pixels));
        button.resize(width, width);
        const QString a = WidgetCommon::fitToButton(first, &button);
        const QString b = WidgetCommon::fitToButton(second, &button);
        QVERIFY2(a != first && b != second, qPrintable(a + QLatin1Char(' ') + b)); // both had to be shortened
        QVERIFY2(a != b, qPrintable(a));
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
