/*
 * Checks the number pad from two sides: built into a real panel, and standing alone with keys
 * handed to it. In the panel, captions, layout, spacing and auto-repeat are read from the widgets
 * themselves, and clicks on the pad are followed to the letter page's keys of the same names.
 * Alone, the pad gets one key too few, which shows what still works without that forwarding. A new
 * PanelFixture for each test keeps settings and clicks from carrying over.
 */
#include "PanelFixture.h"

#include "inputpanel/frmInputNumber.h"

#include <QGridLayout>
#include <QSignalSpy>
#include <QtTest>

class tst_frmInputNumber : public QObject
{
    Q_OBJECT

    std::unique_ptr<PanelFixture> f;

private Q_SLOTS:
    // cleanup() has already dropped the old fixture, so two panels never exist at once.
    void init() { f = std::make_unique<PanelFixture>(); }
    void cleanup() { f.reset(); }

    void builtIntoThePanelAndHidden()
    {
        auto *pad = f->panel->findChild<frmInputNumber *>();
        QVERIFY(pad);
        QCOMPARE(pad->parentWidget(), f->panel);
        QVERIFY(pad->isHidden());
        auto *grid = f->panel->findChild<QGridLayout *>(QStringLiteral("gridLayout_2"));
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(grid->indexOf(pad), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(row, 5);

        // Digits 7-8-9 over 4-5-6 over 1-2-3 over 0 . -, beside the function column at 5 : 2.
        auto *left = f->key("btn7", "widgetNumber")->parentWidget();
        auto *keys = qobject_cast<QGridLayout *>(left->layout());
        QStringList rows;
        for (int r = 0; r < 4; ++r) {
            QString line;
            // Reading by cell, not by object name, makes two swapped keys show up as a changed row
            // string.
            for (int c = 0; c < 3; ++c)
                line += qobject_cast<QPushButton *>(keys->itemAtPosition(r, c)->widget())->text();
            rows << line;
        }
        QCOMPARE(rows, (QStringList{"789", "456", "123", "0.-"}));
        QCOMPARE(left->sizePolicy().horizontalStretch(), 5);
        QCOMPARE(f->child("widgetNumberRight")->sizePolicy().horizontalStretch(), 2);
        QStringList functions;
        // The letter page has keys of the same names, so the parent's name picks the pad's own.
        for (const char *name : {"btnDelete", "btnSpace", "btnEnter", "btnClose"})
            functions << f->key(name, "widgetNumberRight")->text();
        QCOMPARE(functions, (QStringList{"删除", "空格", "回车", "关闭"}));
        // The panel's spacing reaches the pad.
        f->panel->setSpacing(9);
        QCOMPARE(keys->spacing(), 9);
        QCOMPARE(f->child("widgetNumberRight")->layout()->spacing(), 9);
    }

    void functionKeysClickThePanelsKeys()
    {
        const char *const names[] = {"btnDelete", "btnSpace", "btnEnter", "btnClose"};
        QList<QSignalSpy *> spies;
        // The spies sit on the letter page's keys, while the clicks below go to the pad's.
        for (const char *name : names)
            spies << new QSignalSpy(f->key(name, "widgetLetter"), &QPushButton::clicked);
        for (int i = 0; i < 4; ++i) {
            f->key(names[i], "widgetNumber")->click();
            // After the click on key i, spies 0 to i hold one click and the rest none: 1, 1, 0, 0
            // after btnSpace. A crossed or doubled connection breaks the pattern.
            for (int j = 0; j < 4; ++j)
                QCOMPARE(spies.at(j)->count(), j <= i ? 1 : 0);
        }
        qDeleteAll(spies);
    }

    void fewerThanFourKeysConnectNone()
    {
        frmInputNumber pad;
        QList<QPushButton *> panelKeys;
        // btnClose is left out. The Delete key has its counterpart in the list and still must not
        // be connected: it is all four or none.
        for (const char *name : {"btnDelete", "btnSpace", "btnEnter"})
            panelKeys << f->key(name, "widgetLetter");
        QSignalSpy deleted(panelKeys.first(), &QPushButton::clicked);
        pad.setBtns(panelKeys);
        pad.initClicked();
        f->panel->initBtn(pad.keys());
        pad.findChild<QPushButton *>(QStringLiteral("btnDelete"))->click();
        QCOMPARE(deleted.count(), 0);
        // A digit key reports its text, whoever listens; the pad calls no keyboard.
        QSignalSpy pressed(&pad, &frmInputNumber::keyPressed);
        pad.findChild<QPushButton *>(QStringLiteral("btn7"))->click();
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed.first().first().toString(), QStringLiteral("7"));
        // The keys are set up all the same.
        for (QPushButton *key : pad.findChildren<QPushButton *>()) {
            QVERIFY(key->property("noinput").toBool());
            QCOMPARE(key->focusPolicy(), Qt::NoFocus);
            QCOMPARE(key->autoRepeatDelay(), 500);
        }
    }

    void autoRepeatFollowsThePanel()
    {
        QPushButton *padDelete = f->key("btnDelete", "widgetNumber");
        // Switched off directly on the key, so a panel that applied an unchanged value again would
        // give itself away by switching it back on.
        padDelete->setAutoRepeat(false);
        f->panel->setAutoRepeat(true);   // the current value: nothing changes
        QVERIFY(!padDelete->autoRepeat());
        f->panel->setAutoRepeat(false);
        for (QPushButton *key : f->child("widgetNumber")->findChildren<QPushButton *>())
            QVERIFY(!key->autoRepeat());
        // Now the value does change, so it reaches every pad key, including the one switched off
        // by hand above.
        f->panel->setAutoRepeat(true);
        for (QPushButton *key : f->child("widgetNumber")->findChildren<QPushButton *>())
            QVERIFY(key->autoRepeat());
    }
};

VETPCR_TEST_MAIN(tst_frmInputNumber)
#include "tst_frminputnumber.moc"
