/*
 * Checks the help screen: which of its text pages a language shows, that typing leaves the text
 * alone, and how each text is laid out. Every test gets a fixture of its own from init(), opens
 * the screen through openScreen() and finds the pages by object name with page(). The language
 * test and the layout test run once per row of their _data() tables.
 */
#include "SettingsScreenFixture.h"

#include "settings/HelpAndFAQ.h"

#include <QPlainTextEdit>

class TestHelpAndFAQ : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsScreenFixture> f;

    HelpAndFAQ *openScreen()
    {
        auto *screen = f->open<HelpAndFAQ>(IFunWidget::WGT_HELP);
        if (!screen)
            QTest::qFail("the help screen is not current", __FILE__, __LINE__);
        return screen;
    }
    static QPlainTextEdit *page(QWidget *screen, const QString &name)
    {
        return screen->findChild<QPlainTextEdit *>(name);
    }
    static const QStringList &pageNames()
    {
        static const QStringList names = {QStringLiteral("helpText_ch"), QStringLiteral("helpText_sp"),
                                          QStringLiteral("helpText_en")};
        return names;
    }

private Q_SLOTS:
    void init() { f = std::make_unique<SettingsScreenFixture>(); }
    void cleanup() { f.reset(); }

    void pageFollowsLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("visible");
        // Only 1 and 2 have a page of their own; 0, 3, 4 and 5 all expect helpText_ch.
        QTest::newRow("traditional chinese") << 0 << "helpText_ch";
        QTest::newRow("english") << 1 << "helpText_en";
        QTest::newRow("spanish") << 2 << "helpText_sp";
        QTest::newRow("simplified chinese") << 3 << "helpText_ch";
        QTest::newRow("portuguese") << 4 << "helpText_ch";
        QTest::newRow("japanese") << 5 << "helpText_ch";
    }
    void pageFollowsLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, visible);
        // Set before the screen is opened, so that it comes up with this language already in
        // force.
        SystemConfig::GetInstance()->setSystemLanguage(language);
        HelpAndFAQ *screen = openScreen();
        QCOMPARE(f->label("nameLabel_1")->text(), QStringLiteral("FAQ"));
        for (const QString &name : pageNames())
            QCOMPARE(page(screen, name)->isVisible(), name == visible);

        // Made anew for every visit.
        QPointer<HelpAndFAQ> first = screen;
        // A QPointer turns null once its object is destroyed, so a null pointer after leaving
        // shows the screen was deleted and not just hidden.
        f->leave();
        QVERIFY(first.isNull());
    }

    void pagesAreReadOnly()
    {
        HelpAndFAQ *screen = openScreen();
        QPlainTextEdit *text = page(screen, QStringLiteral("helpText_ch"));
        const QString before = text->toPlainText();
        text->setFocus();
        // One comparison at the end covers all three kinds of edit, as they cannot cancel out: an
        // editable page would keep "xy" and a line break.
        QTest::keyClicks(text, QStringLiteral("xyz"));
        QTest::keyClick(text, Qt::Key_Backspace);
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(text->toPlainText(), before);
    }

    void pageLayout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("answerMark");
        // The Chinese mark ends in a full-width colon, so an answer opened by a plain "A:" fails
        // here.
        QTest::newRow("chinese") << "helpText_ch" << QStringLiteral("常見問題") << QStringLiteral("A：");
        QTest::newRow("spanish") << "helpText_sp" << "Preguntas frecuentes sobre Tarvo Real-time PCR" << "R:";
        QTest::newRow("english") << "helpText_en" << "Tarvo Real-time PCR FAQs" << "A:";
    }
    // A title line, then nine entries after empty lines: a question at the margin, its answer indented by four
    // spaces and opened by the answer mark.
    void pageLayout()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, answerMark);
        // The text can be read from a hidden page too, so no language is set. A blank line inside
        // an answer would split it and break the count of ten.
        const QStringList blocks = page(openScreen(), name)->toPlainText().split(QStringLiteral("\n\n"));
        QCOMPARE(blocks.first(), title);
        QCOMPARE(blocks.size(), 10);
        for (int i = 1; i < blocks.size(); ++i) {
            const QStringList lines = blocks.at(i).split(QLatin1Char('\n'));
            QVERIFY2(lines.size() >= 2, qPrintable(blocks.at(i)));
            QVERIFY2(!lines.first().startsWith(QLatin1Char(' ')), qPrintable(lines.first()));
            QVERIFY2(lines.at(1).startsWith(QStringLiteral("    ") + answerMark), qPrintable(lines.at(1)));
            // Exactly four spaces: the fifth character must not be another one. This covers
            // continuation lines as well as the answer's first.
            for (int l = 1; l < lines.size(); ++l)
                QVERIFY2(lines.at(l).startsWith(QStringLiteral("    ")) && lines.at(l).at(4) != QLatin1Char(' '),
                         qPrintable(lines.at(l)));
        }
    }
};

VETPCR_TEST_MAIN(TestHelpAndFAQ)
#include "tst_helpandfaq.moc"
