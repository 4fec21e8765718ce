/*
 * Checks a combo box's selection by text, a label's eliding and a value delegate's editing cycle
 * on real widget instances. The delegate cases follow one cell in the order a view would: create
 * the editor, load it, place it, type into it and write the result back to the model. Each test
 * builds its widgets and model as locals, so no state passes from one test to the next, and an
 * editor goes away with its local parent widget.
 */
#include "TestEnv.h"

#include "ui/widgets/MyComboBox.h"
#include "ui/widgets/MyLabel.h"
#include "ui/widgets/ValueDelegate.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QtTest>

class TestSmallWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void comboBoxSelectsByText()
    {
        MyComboBox box;
        QCOMPARE(box.maxVisibleItems(), 5);
        // An empty box has no current index, so both the default role and an explicit one must
        // give an invalid QVariant.
        QVERIFY(!box.currentData().isValid());
        QVERIFY(!box.currentData(Qt::DisplayRole).isValid());

        box.addItem(QStringLiteral("Apple"), 1);
        box.addItem(QStringLiteral("Pear"), 2);
        box.addItem(QStringLiteral("Plum"), 3);
        box.addItem(QStringLiteral("Pear"), 4);
        // Starting from index 2 makes a refused text visible: a reset to 0 or -1 would show. An
        // absent entry, a different case and a mere prefix must each leave the index at 2.
        box.setCurrentIndex(2);
        box.setCurrentText(QStringLiteral("Kiwi"));
        QCOMPARE(box.currentIndex(), 2);
        box.setCurrentText(QStringLiteral("apple"));
        QCOMPARE(box.currentIndex(), 2);
        box.setCurrentText(QStringLiteral("Pea"));
        QCOMPARE(box.currentIndex(), 2);
        // "Pear" stands at indexes 1 and 3. The first match wins, so the data is 2 and not 4.
        box.setCurrentText(QStringLiteral("Pear"));
        QCOMPARE(box.currentIndex(), 1);
        QCOMPARE(box.currentData(), QVariant(2));
        QCOMPARE(box.currentData(Qt::DisplayRole), QVariant(QStringLiteral("Pear")));
    }

    // Both forms elide to the label's width; the second measures with the font it is given.
    void labelElides()
    {
        MyLabel label;
        label.resize(120, 30);
        const QString text = QStringLiteral("a rather long sample name that cannot fit");
        label.setLabelElidText(text, Qt::ElideRight, 0);
        const QString own = label.text();
        QVERIFY(own.endsWith(QChar(0x2026)));
        QVERIFY(label.fontMetrics().horizontalAdvance(own) <= 120);

        QFont big = label.font();
        // At 40 pixels far fewer characters fit into 120, so the shorter result below shows that
        // the passed font was measured and not the label's own.
        big.setPixelSize(40);
        label.setLabelElidText(text, big, Qt::ElideLeft, 0);
        QVERIFY(label.text().startsWith(QChar(0x2026)));
        QVERIFY(QFontMetrics(big).horizontalAdvance(label.text()) <= 120);
        QVERIFY(label.text().size() < own.size());

        // Text that fits is stored unchanged, without an ellipsis.
        label.setLabelElidText(QStringLiteral("short"), Qt::ElideRight, 0);
        QCOMPARE(label.text(), QStringLiteral("short"));
    }

    void delegateStoresNumbers_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("stored");
        QTest::newRow("two decimals") << QString() << 2 << "12" << "12.00";
        QTest::newRow("no decimals") << QString() << 0 << "12" << "12";
        QTest::newRow("empty changes nothing") << QString() << 2 << "" << "old";
        // The pattern lets letters through, so the conversion itself is tested: "abc" counts as 0
        // and is written with two decimals.
        QTest::newRow("not a number") << ".*" << 2 << "abc" << "0.00";
        // 16777217 is 2^24 + 1, the first whole number a float cannot hold, so it comes back as
        // 16777216. The pattern allows eight digits because the default stops at six.
        QTest::newRow("single precision") << "[0-9]{0,8}" << 0 << "16777217" << "16777216";
    }
    void delegateStoresNumbers()
    {
        QFETCH(QString, pattern);
        QFETCH(int, decimals);
        QFETCH(QString, input);
        QFETCH(QString, stored);
        QStandardItemModel model(1, 1);
        // The old text lets the empty-input row tell "left alone" from "overwritten with an empty
        // string or zero".
        model.setData(model.index(0, 0), QStringLiteral("old"), Qt::EditRole);
        ValueDelegate delegate(pattern, static_cast<signed char>(decimals));
        QWidget parent;
        QStyleOptionViewItem option;
        option.rect = QRect(3, 4, 50, 20);
        auto *editor = qobject_cast<QLineEdit *>(delegate.createEditor(&parent, option, model.index(0, 0)));
        QVERIFY(editor);
        QCOMPARE(editor->parent(), &parent);
        delegate.setEditorData(editor, model.index(0, 0));
        QCOMPARE(editor->text(), QStringLiteral("old"));
        delegate.updateEditorGeometry(editor, option, model.index(0, 0));
        QCOMPARE(editor->geometry(), option.rect);

        // Replaces the loaded "old"; setModelData() then reads what the editor holds now.
        editor->setText(input);
        delegate.setModelData(editor, &model, model.index(0, 0));
        QCOMPARE(model.data(model.index(0, 0), Qt::EditRole).toString(), stored);
    }

    // The default pattern takes up to six digits and nothing else; the validator belongs to the editor's parent.
    void delegateDefaultPattern()
    {
        ValueDelegate delegate(QString(), 0);
        QWidget parent;
        QStandardItemModel model(1, 1);
        auto *editor = qobject_cast<QLineEdit *>(delegate.createEditor(&parent, {}, model.index(0, 0)));
        auto *validator = qobject_cast<const QRegularExpressionValidator *>(editor->validator());
        QVERIFY(validator);
        QCOMPARE(validator->parent(), &parent);
        int pos = 0;
        // validate() takes both the text and the position by non-const reference, so the samples
        // have to be named variables.
        QString six = QStringLiteral("123456"), seven = QStringLiteral("1234567"), letter = QStringLiteral("12a");
        QCOMPARE(validator->validate(six, pos), QValidator::Acceptable);
        // Invalid, rather than Intermediate, is what makes a line edit refuse the seventh digit
        // while it is being typed.
        QCOMPARE(validator->validate(seven, pos), QValidator::Invalid);
        QCOMPARE(validator->validate(letter, pos), QValidator::Invalid);
    }
};

VETPCR_TEST_MAIN(TestSmallWidgets)
#include "tst_smallwidgets.moc"
