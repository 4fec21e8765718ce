/*
 * Checks that a PinYinChar relabels the keys of the symbols page for each of the three symbol
 * groups and leaves the function keys as they are. Each test gets a fresh PanelFixture and a
 * filler of its own. The filler needs its panel and its buttons before setCharType() is called,
 * and the tests read the outcome off the keys themselves.
 */
#include "PanelFixture.h"

#include "inputpanel/PinYinChar.h"

#include <QtTest>

class tst_PinYinChar : public QObject
{
    Q_OBJECT

    std::unique_ptr<PanelFixture> f;
    std::unique_ptr<PinYinChar> filler;

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<PanelFixture>();
        // A filler wired as the panel wires its own: every key of the symbols page.
        filler = std::make_unique<PinYinChar>();
        filler->setInput(f->panel);
        // The search is recursive and not limited to btn0 to btn25, so groups() also looks at keys
        // that must stay untouched.
        filler->setBtns(f->child("widgetChar")->findChildren<QPushButton *>());
    }
    void cleanup()
    {
        // The filler was handed the fixture's panel and keys, so it goes before them.
        filler.reset();
        f.reset();
    }

    void groups_data()
    {
        QTest::addColumn<int>("charType");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("samples");   // btn0, btn4, btn12, btn16, btn17, btn21, btn25
        QTest::newRow("0: group 1") << 0 << "1 / 3" << QStringList{"0", "4", "￥", "\\", "|", ",", "!"};
        // "&&" shows as "&" on the key.
        QTest::newRow("1: group 2") << 1 << "2 / 3" << QStringList{"=", "&&", "{", "…", "`", "，", "！"};
        QTest::newRow("2: group 3") << 2 << "3 / 3" << QStringList{"＞", "｝", "←", "^▽^", "∩_∩", "|", "￥"};
        // 7 is no group of its own: the keys show group 3 as for 2, yet getCharType() still
        // returns 7.
        QTest::newRow("7: group 3") << 7 << "3 / 3" << QStringList{"＞", "｝", "←", "^▽^", "∩_∩", "|", "￥"};
    }

    void groups()
    {
        QFETCH(int, charType);
        QFETCH(QString, label);
        QFETCH(QStringList, samples);
        QPushButton *btnChar2 = f->key("btnChar2");
        const QIcon deleteIcon = f->key("btnDelete2")->icon();

        filler->setCharType(quint8(charType), btnChar2);
        QCOMPARE(f->panel->getCharType(), quint8(charType));
        QCOMPARE(btnChar2->text(), label);
        QStringList shown;
        for (int n : {0, 4, 12, 16, 17, 21, 25})
            shown << f->key(qPrintable(QStringLiteral("btn%1").arg(n)), "widgetChar")->text();
        QCOMPARE(shown, samples);

        // Function keys keep their icons and texts.
        QCOMPARE(f->key("btnDelete2")->icon().cacheKey(), deleteIcon.cacheKey());
        QVERIFY(f->key("btnDelete2")->text().isEmpty());
        QCOMPARE(f->key("btnSpace2")->text(), QStringLiteral("空格"));
        QCOMPARE(f->label("labType2")->text(), QStringLiteral("返回"));
    }

    void everySymbolKeyChangesWithItsGroup()
    {
        QList<QPushButton *> symbols;
        for (int n = 0; n <= 25; ++n)
            symbols << f->key(qPrintable(QStringLiteral("btn%1").arg(n)), "widgetChar");
        // Three groups of 26 keys give 78 texts. A key that kept its text when the group changes
        // would add nothing new and leave the set short.
        QSet<QString> seen;
        for (int group = 0; group < 3; ++group) {
            filler->setCharType(quint8(group), f->key("btnChar2"));
            for (QPushButton *key : symbols)
                seen << key->text();
        }
        // 78 symbols, of which "|" and "￥" occur twice.
        QCOMPARE(seen.size(), 76);
    }
};

VETPCR_TEST_MAIN(tst_PinYinChar)
#include "tst_pinyinchar.moc"
