/*
 * Puts known word lists in the panel's app dir, produces candidates from them and the engine, and
 * compares what is offered, shown, committed and saved. start() must come first in a test: it
 * prepares language, dictionary and lists, configures the panel and opens the window with the
 * fields. Tests about the candidate list itself call selectChinese() on the helper, while those
 * about committing type on the panel's keys into a field pressed before. Swipe times come from the
 * fixture's clock, advanced by hand, so the limits are hit to the millisecond.
 */
#include "FileSizeLimit.h"
#include "PanelFixture.h"

#include "core/SystemConfig.h"
#include "inputpanel/PinYinGoogle.h"
#include "inputpanel/PinYinHelper.h"

#include <QApplication>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

QByteArray u8(const QString &text) { return text.toUtf8(); }

// Numbered words a .. : "w1,w2,...".
QString numbered(int count)
{
    QStringList words;
    // numbered(3) gives "w1,w2,w3"; a count of zero gives an empty string.
    for (int i = 1; i <= count; ++i)
        words << QStringLiteral("w%1").arg(i);
    return words.join(QLatin1Char(','));
}

} // namespace

// Candidates from the word lists and the engine on Debian's dictionary: gathering, learning, traditional
// characters, the strip and the row, and the candidate labels under a finger.
class tst_PinYinCandidates : public QObject
{
    Q_OBJECT

    std::unique_ptr<PanelFixture> f;
    // Created by start(), not by init(), because each test chooses its own language and lists
    // first.
    std::unique_ptr<FieldWindow> window;
    // Both field pointers are borrowed from the window and hold only from start() to cleanup().
    QLineEdit *line = nullptr;
    QLineEdit *password = nullptr;

    // A panel in the language's type, the given word lists in its app dir, and a window with two fields.
    void start(int language, const QString &type, const QMap<QString, QString> &lists = {})
    {
        // Language, dictionary and lists are all in place before configureAsStartup(), so the
        // panel is configured with them present.
        SystemConfig::GetInstance()->setSystemLanguage(language);
        f->installDictionary();
        for (auto it = lists.cbegin(); it != lists.cend(); ++it)
            f->writeAppFile(it.key(), u8(it.value()));
        f->configureAsStartup(type);
        f->clock->advance(100);
        window = std::make_unique<FieldWindow>();
        line = window->line;
        password = window->add<QLineEdit>(QRect(300, 70, 200, 30));
        // The masked field, in which learning() expects plain letters and no candidates.
        password->setEchoMode(QLineEdit::Password);
        window->show();
    }

    PinYinHelper *helper() const { return f->panel->getPinYinHelper(); }
    QStringList candidates() const { return helper()->getCandidates(); }

    QList<QLabel *> labels(const char *kind) const { return f->candidateLabels(kind); }
    // Takes the first label whose whole text is the word. A word that is not offered gives
    // nullptr, which tap() reports as a failure.
    QLabel *labelShowing(const QString &word) const
    {
        for (QLabel *lab : labels("labCn"))
            if (lab->text() == word)
                return lab;
        return nullptr;
    }

    // Tests press a field before typing, so that the keys' text has a place to go.
    void press(QWidget *field) { QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, 5)); }
    void keys(const QString &names) { f->clickKeys(names); }
    // The letters of a spelling, on the letter keys.
    void spell(const QString &spelling)
    {
        // "ni" clicks btnn, then btni.
        for (const QChar c : spelling)
            keys(QStringLiteral("btn") + c);
    }
    void tap(QLabel *label)
    {
        // QVERIFY returns from tap() alone: the failure is recorded, but the calling test runs on.
        QVERIFY(label);
        QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    }
    // Reads the picks back from disk, so a comparison covers what was saved and not just what the
    // helper remembers.
    QString selectFile() const
    {
        return QString::fromUtf8(TestEnv::readFile(f->env->app(QStringLiteral("chinese_select.txt"))));
    }

public:
    // Qt Test provides initMain() as a hook that runs before the application object is created,
    // early enough to set up the screens. The fixed size keeps the layout the same on every
    // machine.
    static void initMain() { useOffscreenScreens({QRect(0, 0, 1024, 600)}); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<PanelFixture>();
    }

    void cleanup()
    {
        // The window with the fields goes first, while the panel that types into them still
        // exists.
        window.reset();
        f.reset();
    }

    void gathering_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<bool>("engineWords");
        const QString ni = QStringLiteral("你好");
        // The expected order is user words, then picked words, then the engine's.
        QTest::newRow("user, picked, engine") << "nihao=甲,乙" << "nihao=丙,丁" << QStringList{"甲", "乙", "丙", "丁", ni}
                                              << true;
        // 你好 is also the engine's word and 甲 stands in both lists; each keeps its earliest place.
        QTest::newRow("offered twice, shown once")
            << "nihao=你好,甲" << "nihao=甲,乙" << QStringList{ni, "甲", "乙"} << true;
        // The gap between the two commas must not become an empty candidate.
        QTest::newRow("empty words") << "nihao=a,,b" << "" << QStringList{"a", "b", ni} << true;
        // Of 45 user words the first five are dropped, leaving w6 to w45. These fill all 40
        // places, so neither the picked 丙 nor an engine word gets in.
        QTest::newRow("over 40 user words") << "nihao=" + numbered(45) << "nihao=丙"
                                            << numbered(45).split(QLatin1Char(',')).mid(5) << false;
    }

    void gathering()
    {
        QFETCH(QString, user);
        QFETCH(QString, select);
        QFETCH(QStringList, first);
        QFETCH(bool, engineWords);
        start(3, QStringLiteral("chinese"),
              {{QStringLiteral("chinese_user.txt"), user}, {QStringLiteral("chinese_select.txt"), select}});
        helper()->selectChinese(QStringLiteral("nihao"), {});
        const QStringList shown = candidates();
        QCOMPARE(shown.mid(0, first.size()), first);
        // Engine words fill the list up to 40. In the row without them, the expected words are
        // already the whole list.
        QCOMPARE(shown.size(), engineWords ? 40 : first.size());
        for (const QString &word : shown)
            QCOMPARE(shown.count(word), 1);
    }

    // With k words of the lists, the engine's candidates 0 to n - k - 1 are the rest.
    void customWordsTakeTheEnginesRoom()
    {
        start(3, QStringLiteral("chinese"), {{QStringLiteral("chinese_user.txt"), QStringLiteral("nv=甲,乙")}});
        PinYinGoogle *engine = f->panel->getPinYinGoogle();
        // The engine is asked directly first, to learn how many words it has for the spelling and
        // which they are.
        const int n = engine->select(QStringLiteral("nv"));
        // More than two, so that at least one engine word remains beside the two list words; at
        // most 40, so that the cap on the list plays no part.
        QVERIFY(n > 2 && n <= 40);
        QStringList expected{QStringLiteral("甲"), QStringLiteral("乙")};
        // The total stays n. With n = 10, engine words 0 to 7 follow the two list words and the
        // engine's last two are left out.
        for (int i = 0; i < n - 2; ++i)
            expected << engine->getChinese(i);
        helper()->selectChinese(QStringLiteral("nv"), {});
        QCOMPARE(candidates(), expected);
    }

    void learning_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("picks");
        QTest::addColumn<QString>("after");
        // Picks: a word to tap under "ni", "zz=" to commit the spelling zz with Enter, "*" the password field.
        QTest::newRow("new spelling at the end") << "hao=好" << "你" << "hao=好\nni=你";
        // Picking a word again leaves a single entry.
        QTest::newRow("same word twice") << "" << "你 你" << "ni=你";
        // The latest pick moves to the front of its spelling, so 尼 comes before the earlier 你.
        QTest::newRow("another word in front") << "" << "你 尼" << "ni=尼,你";
        // Enter commits the letters zz as they are, and a word that equals its spelling is not
        // stored.
        QTest::newRow("value equal to its spelling") << "" << "你 zz=" << "ni=你";
        QTest::newRow("masked field") << "" << "你 *" << "ni=你";
    }

    void learning()
    {
        QFETCH(QString, before);
        QFETCH(QString, picks);
        QFETCH(QString, after);
        start(3, QStringLiteral("chinese"), {{QStringLiteral("chinese_select.txt"), before}});
        press(line);
        for (const QString &pick : picks.split(QLatin1Char(' '))) {
            if (pick == QLatin1String("*")) {
                // In the masked field the letters and the space arrive as typed and labPinYin
                // stays empty: no spelling is collected, so there is nothing to pick or learn.
                press(password);
                spell(QStringLiteral("ni"));
                keys(QStringLiteral("btnSpace"));
                QCOMPARE(password->text(), QStringLiteral("ni "));
                QCOMPARE(f->label("labPinYin")->text(), QString());
            } else if (pick.endsWith(QLatin1Char('='))) {
                spell(pick.chopped(1));
                keys(QStringLiteral("btnEnter"));
                press(line);
            } else {
                spell(QStringLiteral("ni"));
                tap(labelShowing(pick));
            }
        }
        QCOMPARE(selectFile(), after);
        // Every row begins with 你, so this shows that the first pick reached the field as well as
        // the file.
        QVERIFY(line->text().startsWith(picks.left(1)));
    }

    void picksThatAreNotLearned_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("zhuyin") << 0;
        QTest::newRow("no label pressed yet") << 3;
    }

    void picksThatAreNotLearned()
    {
        // Both cases do put text into the field but must not store it: a tapped word under zhuyin,
        // and a word committed by Space before any label was pressed.
        QFETCH(int, language);
        start(language, language == 0 ? QStringLiteral("zhuyin") : QStringLiteral("chinese"));
        press(line);
        if (language == 0) {
            keys(QStringLiteral("btnzy22 btnzy17 btnzy3"));
            tap(labels("labCn").value(0));
        } else {
            // Space commits the first candidate without any label pressed.
            spell(QStringLiteral("ni"));
            keys(QStringLiteral("btnSpace"));
        }
        // Without this check, a pick that never happened would also pass as not learned.
        QVERIFY(!line->text().isEmpty());
        // start() was given no lists, so even one saved pick would show as a new file.
        QVERIFY(!QFile::exists(f->env->app(QStringLiteral("chinese_select.txt"))));
    }

    // A write that cannot complete leaves the old list whole; the pick lives on in memory.
    void aFailedSaveKeepsTheOldFile()
    {
        start(3, QStringLiteral("chinese"), {{QStringLiteral("chinese_select.txt"), QStringLiteral("hao=好")}});
        press(line);
        spell(QStringLiteral("ni"));
        // The sixth candidate is taken because it does not lead the list by itself; finding it
        // first later on proves that it was learned.
        const QString word = labels("labCn").value(5)->text();
        QVERIFY(!word.isEmpty());
        {
            // The limit lasts only for this block, so it covers the save caused by the tap and is
            // gone before the file is read.
            FileSizeLimit limit(4);
            tap(labels("labCn").value(5));
        }
        QCOMPARE(selectFile(), QStringLiteral("hao=好"));
        spell(QStringLiteral("ni"));
        // The file still lacks the pick, so its first place can only come from memory.
        QCOMPARE(candidates().value(0), word);
    }

    void traditionalCharacters_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("notShown");
        // A list line reads traditional=simplified. The brackets mark the replacement as coming
        // from this list, since no dictionary word would carry them.
        QTest::newRow("zhuyin") << 0 << "〔妳〕" << "你";
        // In this language the same list must change nothing, so no bracket may appear.
        QTest::newRow("chinese") << 3 << "你" << "〔";
    }

    void traditionalCharacters()
    {
        QFETCH(int, language);
        QFETCH(QString, shown);
        QFETCH(QString, notShown);
        start(language, language == 0 ? QStringLiteral("zhuyin") : QStringLiteral("chinese"),
              {{QStringLiteral("chinese_fanti.txt"), QStringLiteral("〔妳〕=你\n們=们")}});
        press(line);
        if (language == 0)
            keys(QStringLiteral("btnzy22 btnzy17 btnzy3"));
        else
            spell(QStringLiteral("ni"));
        // Joined into one string, so that a character inside a longer candidate is found too.
        const QString all = candidates().join(QString());
        QVERIFY(all.contains(shown));
        QVERIFY(!all.contains(notShown));
    }

    void stripMode_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("paging");
        QTest::addColumn<QStringList>("shown");
        // Builds the expected label texts. Numbers restart on each page: w({6, 7}) gives "1. w6"
        // and "2. w7".
        const auto w = [](std::initializer_list<int> numbers) {
            QStringList texts;
            int n = 0;
            for (int i : numbers)
                texts << QStringLiteral("%1. w%2").arg(++n).arg(i);
            return texts;
        };
        // A long spelling leaves room for one candidate only, although three are available.
        QTest::newRow("9 letters, one per page") << "123456789" << 3 << "" << w({1});
        QTest::newRow("2 letters, five per page") << "12" << 7 << "" << w({1, 2, 3, 4, 5});
        QTest::newRow("1 letter, five per page") << "1" << 7 << "" << w({1, 2, 3, 4, 5});
        // Seven words make a full page of five and a last page of two.
        QTest::newRow("7: next") << "12" << 7 << "n" << w({6, 7});
        QTest::newRow("7: next, previous") << "12" << 7 << "np" << w({1, 2, 3, 4, 5});
        QTest::newRow("6: next") << "12" << 6 << "n" << w({6});
        // Twelve words page as 1-5, 6-10 and 11-12. Going back from the short last page must land
        // on the whole page 6-10, not step back by the two words shown.
        QTest::newRow("12: last page, previous") << "12" << 12 << "nnp" << w({6, 7, 8, 9, 10});
        QTest::newRow("12: last page, previous twice") << "12" << 12 << "nnpp" << w({1, 2, 3, 4, 5});
    }

    // The spellings are digits, which the engine has no words for: the counts are the user list's.
    void stripMode()
    {
        QFETCH(QString, spelling);
        QFETCH(int, count);
        QFETCH(QString, paging);
        QFETCH(QStringList, shown);
        start(3, QStringLiteral("chinese"),
              {{QStringLiteral("chinese_user.txt"), spelling + QLatin1Char('=') + numbered(count)}});
        // With the hard keyboard in use, candidates appear in the strip's labCh labels instead of
        // the row.
        f->panel->setUseHardKeyBoard(true);
        helper()->selectChinese(spelling, {});
        // getCount() is the number of all candidates, not of those on the current page.
        QCOMPARE(helper()->getCount(), count);
        for (const QChar step : paging)
            step == QLatin1Char('n') ? helper()->showNext() : helper()->showPrevious();
        QStringList texts;
        // A short page leaves labels over, so only visible labels with text are counted.
        for (QLabel *lab : labels("labCh"))
            if (!lab->isHidden() && !lab->text().isEmpty())
                texts << lab->text();
        QCOMPARE(texts, shown);
    }

    void rowModeHidesEmptyLabels()
    {
        // A spelling of digits again keeps the engine out, which leaves exactly three candidates.
        start(3, QStringLiteral("chinese"), {{QStringLiteral("chinese_user.txt"), QStringLiteral("12=a,b,c")}});
        helper()->selectChinese(QStringLiteral("12"), {});
        // One selection fills both the row and the more-candidates page, each with 40 labels of
        // which the first three stay visible.
        for (const char *kind : {"labCn", "labMore"}) {
            const QList<QLabel *> row = labels(kind);
            QCOMPARE(row.size(), 40);
            for (int i = 0; i < row.size(); ++i)
                QCOMPARE(!row.at(i)->isHidden(), i < 3);
        }
    }

    // Press, move and release on a candidate: a tap commits it, a swipe scrolls and commits nothing, and a quick
    // swipe flings its area. The more-candidates page is as high as forty candidates: it is swiped on its
    // background, once a candidate has been pressed.
    void candidateLabels_data()
    {
        QTest::addColumn<bool>("page");
        // Pixels the finger travels, sideways on the row and up or down on the page; negative is
        // left or up.
        QTest::addColumn<int>("moveBy");
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<bool>("commits");
        // Distance the animation adds to the bar's value after release, zero for no animation. Its
        // sign is opposite to moveBy: dragging left moves the row on towards later candidates.
        QTest::addColumn<int>("fling");
        QTest::newRow("tap") << false << 0 << 0 << true << 0;
        QTest::newRow("swipe the row, quick") << false << -40 << 100 << false << 350;
        // Together with the next row this pins the limit: 599 ms is still quick, 600 ms is not.
        QTest::newRow("swipe the row back, quick") << false << 40 << 599 << false << -350;
        QTest::newRow("swipe the row, slow") << false << -40 << 600 << false << 0;
        QTest::newRow("swipe the page, quick") << true << -40 << 599 << false << 150;
        QTest::newRow("swipe the page, slow") << true << -40 << 600 << false << 0;
    }

    void candidateLabels()
    {
        QFETCH(bool, page);
        QFETCH(int, moveBy);
        QFETCH(int, heldMs);
        QFETCH(bool, commits);
        QFETCH(int, fling);
        start(3, QStringLiteral("chinese"));
        press(line);
        // A first pick for the page case, as a swipe on the background counts only after a
        // candidate has been pressed.
        if (page) {
            spell(QStringLiteral("ni"));
            tap(labels("labCn").value(0));
        }
        // Read after that first pick, so the comparison at the end sees only what the gesture
        // itself commits.
        const QString before = line->text();
        spell(QStringLiteral("ni"));
        if (page)
            QTest::mouseClick(f->label("labMore"), Qt::LeftButton);
        QCOMPARE(f->panel->getCurrentPage(), page ? 3 : 1);
        // The areas take the size of their labels once the layouts have run.
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QScrollBar *bar = page ? f->child<QScrollArea>("scrollAreaMore")->verticalScrollBar()
                               : f->child<QScrollArea>("scrollAreaCn")->horizontalScrollBar();
        QPropertyAnimation *animation = nullptr;
        // The panel has other animations as well; the right one is known by the scroll bar it
        // moves.
        for (auto *a : f->panel->findChildren<QPropertyAnimation *>())
            if (a->targetObject() == bar)
                animation = a;
        QVERIFY(animation);

        QLabel *label = labels("labCn").value(1);
        const QString word = label->text();
        QWidget *target = label;
        QPoint from = label->rect().center();
        if (page) {
            target = f->child("widgetMore");
            // Three pixels above the bottom edge; the check below makes sure that no label lies
            // there, so the page itself gets the press.
            from = QPoint(target->width() / 2, target->height() - 3);
            QVERIFY(!target->childAt(from));
        } else {
            // With nothing to scroll, the swipe cases would prove nothing.
            QVERIFY(bar->maximum() > 0);
            // A swipe back lowers the value, so it has to begin at the far end; at zero the bar
            // could not move.
            if (moveBy > 0)
                bar->setValue(bar->maximum());
        }
        const int start = bar->value();
        const QPoint to = from + (page ? QPoint(0, moveBy) : QPoint(moveBy, 0));
        QTest::mousePress(target, Qt::LeftButton, {}, from);
        // A swipe of -40 passes -10, -20, -30 and -40, as a finger would. For a tap, moveBy is
        // zero and no move is sent.
        for (int step = 1; moveBy && step <= 4; ++step)
            QTest::mouseMove(target, from + (to - from) * step / 4);
        // The holding time passes on the fixture's clock, with no real waiting.
        f->clock->advance(heldMs);
        // Read before the release, because a fling starts there and would move the bar further.
        const int scrolled = bar->value();
        QTest::mouseRelease(target, Qt::LeftButton, {}, to);

        QCOMPARE(line->text(), commits ? before + word : before);
        // A tap must leave the row where it was, and each swipe must have moved it already before
        // the release.
        if (!page)
            QCOMPARE(scrolled != start, moveBy != 0);
        QCOMPARE(animation->state() == QAbstractAnimation::Running, fling != 0);
        if (fling) {
            QCOMPARE(animation->startValue().toInt(), scrolled);
            // The fling counts from where the drag left the bar: released at 40, a quick swipe on
            // the row aims for 390.
            QCOMPARE(animation->endValue().toInt(), scrolled + fling);
            QCOMPARE(animation->duration(), 500);
            animation->stop();
        }
    }

    void arrowOpensTheMoreCandidates_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("candidates");
        // Page the panel shows before the arrow is pressed and must show again after closing: 1
        // for the letters, 5 for zhuyin. The more-candidates page is 3.
        QTest::addColumn<int>("back");
        QTest::newRow("chinese") << 3 << true << 1;
        QTest::newRow("zhuyin") << 0 << true << 5;
        // With nothing to show, the arrow must leave the page alone.
        QTest::newRow("no candidates") << 3 << false << 1;
    }

    void arrowOpensTheMoreCandidates()
    {
        QFETCH(int, language);
        QFETCH(bool, candidates);
        QFETCH(int, back);
        start(language, language == 0 ? QStringLiteral("zhuyin") : QStringLiteral("chinese"));
        press(line);
        if (candidates)
            language == 0 ? keys(QStringLiteral("btnzy22 btnzy17")) : spell(QStringLiteral("ni"));
        QLabel *arrow = f->label("labMore");
        QTest::mouseClick(arrow, Qt::LeftButton);
        QCOMPARE(f->panel->getCurrentPage(), candidates ? 3 : back);
        // The same arrow also closes the page. Without candidates this is simply a second press
        // without effect.
        QTest::mouseClick(arrow, Qt::LeftButton);
        QCOMPARE(f->panel->getCurrentPage(), back);
        // No page was opened in this case, so there is none for hidePanel() to close.
        if (!candidates)
            return;
        // Hiding closes the page first, so the panel comes back where the arrow was pressed.
        QTest::mouseClick(arrow, Qt::LeftButton);
        f->panel->hidePanel();
        QCOMPARE(f->panel->getCurrentPage(), back);
        QVERIFY(f->child("widgetChinese")->isHidden());
    }
};

VETPCR_TEST_MAIN(tst_PinYinCandidates)
#include "tst_pinyincandidates.moc"
