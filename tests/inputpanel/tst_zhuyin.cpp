/*
 * Follows zhuyin input from the symbols to the typed word. zhuyinToPinyin() turns symbols into
 * pinyin plus a list that alternates syllable and tone mark; initZhuyinConfig() reads
 * yinbiaoTable.txt into a table of characters per syllable and tone; sortZhuyinChinese() uses both
 * to reorder the candidates. The first tests take these steps one by one on a bare fixture, the
 * later ones call start() to get a configured panel and a window with fields to type into. Damaged
 * and random input comes last, with the ordering compared to a simple reference.
 */
#include "PanelFixture.h"

#include "core/SystemConfig.h"
#include "inputpanel/PinYinCustom.h"
#include "inputpanel/PinYinHelper.h"

#include <QApplication>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

namespace {

// The zhuyin table as one line: each entry's head, then each tone list that has tokens.
QString dump(const QList<yinbiaoTable_t> &table)
{
    // A mark's position here is its index in entry.tones, so the order must match the table's. An
    // entry "ni" whose third list holds A, an empty token and B comes out as "ni|ˇ:A,,B".
    static const QString marks = QStringLiteral("˙ˊˇˋ");
    QStringList entries;
    for (const yinbiaoTable_t &entry : table) {
        QString text = QString::fromUtf8(entry.head);
        for (int tone = 0; tone < 4; ++tone) {
            if (entry.tones[tone].isEmpty())
                continue;
            QStringList tokens;
            for (const QByteArray &token : entry.tones[tone])
                tokens << QString::fromUtf8(token);
            text += QLatin1Char('|') + marks.at(tone) + QLatin1Char(':') + tokens.join(QLatin1Char(','));
        }
        entries << text;
    }
    return entries.join(QStringLiteral(" ; "));
}

QByteArray randomBytes(QRandomGenerator &random, qsizetype size)
{
    // The buffer starts uninitialized, which is fine because the loop writes every byte. The
    // generator is taken by reference, so successive calls go on in its sequence and a fixed seed
    // repeats the same data.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// The ordering as plainly as it can be said: for each syllable from the last to the first, each token of its tone
// line in turn moves the candidates that hold it to the front, both groups keeping their order.
void referenceOrder(QStringList &list, const QStringList &syllables, const QList<yinbiaoTable_t> &table)
{
    static const QString marks = QStringLiteral("˙ˊˇˋ");
    // The list holds pairs of syllable and mark, so the last pair starts at size - 2. The index is
    // signed: an empty list or a single element starts below zero and skips the loop. Going
    // backwards lets the first syllable sort last and so weigh most.
    for (qsizetype k = syllables.size() - 2; k >= 0; k -= 2) {
        // The first entry with a matching head wins; later ones with the same head are ignored.
        const yinbiaoTable_t *entry = nullptr;
        for (const yinbiaoTable_t &e : table)
            if (!entry && e.head == syllables.at(k).toUtf8())
                entry = &e;
        // The size test keeps at(0) off an empty string. A mark that is not one of the four gives
        // -1, and the pair is then skipped.
        const qsizetype tone = syllables.at(k + 1).size() == 1 ? marks.indexOf(syllables.at(k + 1).at(0)) : -1;
        if (!entry || tone < 0)
            continue;
        // Each token sorts over the result of the one before, so the last token of the line ends
        // up in front. An empty token is contained in every candidate and therefore changes
        // nothing.
        for (const QByteArray &token : entry->tones[tone]) {
            QStringList front, back;
            for (const QString &candidate : std::as_const(list))
                (candidate.toUtf8().contains(token) ? front : back) << candidate;
            list = front + back;
        }
    }
}

} // namespace

// Zhuyin: the conversion to pinyin, the table of characters per syllable and tone and the order it gives, the
// zhuyin page's keys, and the whole way from a key to a field.
class tst_Zhuyin : public QObject
{
    Q_OBJECT

    std::unique_ptr<PanelFixture> f;
    std::unique_ptr<FieldWindow> window;
    // Both fields are borrowed from window, so they can be used only between start() and
    // cleanup().
    QLineEdit *line = nullptr;
    QTextEdit *text = nullptr;

    void start(const QByteArray &table = QByteArray())
    {
        SystemConfig::GetInstance()->setSystemLanguage(0);
        f->installDictionary();
        // A null array means no tone table is written; an empty one would still write an empty
        // file. The table is read again here because the file appears only after the fixture has
        // been made.
        if (!table.isNull()) {
            f->writeAppFile(QStringLiteral("yinbiaoTable.txt"), table);
            QVERIFY(QMetaObject::invokeMethod(f->panel, "initZhuyinConfig"));
        }
        f->configureAsStartup(QStringLiteral("zhuyin"));
        // The clock is the fixture's own, so the panel's delayed opening of the dictionary happens
        // here without waiting. The dictionary has to be installed by then.
        f->clock->advance(100);
        window = std::make_unique<FieldWindow>();
        line = window->line;
        text = window->add<QTextEdit>(QRect(300, 70, 200, 60));
        window->show();
    }

    void keys(const QString &names) { f->clickKeys(names); }
    // Clicks the zhuyin page's keys that bear these symbols.
    void type(const QString &symbols)
    {
        for (const QChar symbol : symbols) {
            QPushButton *found = nullptr;
            // Keys are found by the text they show, so the tests don't depend on which button
            // carries which symbol. Symbols are taken one QChar at a time, which suffices as each
            // is a single UTF-16 unit.
            for (QPushButton *key : f->child("widgetzhuyin")->findChildren<QPushButton *>())
                if (key->text() == symbol)
                    found = key;
            QVERIFY2(found, qPrintable(QString(symbol)));
            QTest::mouseClick(found, Qt::LeftButton);
        }
    }
    // Null when the panel has no candidate labels, as value() returns a default for a missing
    // index.
    QLabel *firstCandidate() const { return f->candidateLabels("labCn").value(0); }
    QString composition() const { return f->label("labPinYin")->text(); }

public:
    static void initMain() { useOffscreenScreens({QRect(0, 0, 1024, 600)}); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<PanelFixture>();
    }

    void cleanup()
    {
        // The window with the clicked fields goes before the panel that worked on them.
        window.reset();
        f.reset();
    }

    void zhuyinToPinyin_data()
    {
        QTest::addColumn<QString>("zhuyin");
        QTest::addColumn<QString>("pinyin");
        QTest::addColumn<QStringList>("syllables");
        // Each mark closes a syllable and follows it in the list.
        QTest::newRow("nihao") << "ㄋ一ˇㄏㄠˇ" << "nihao" << QStringList{"ni", "ˇ", "hao", "ˇ"};
        // Without a closing mark the syllable gets "˙", so the list keeps its pairs.
        QTest::newRow("zhong, no mark") << "ㄓㄨㄥ" << "zhong" << QStringList{"zhong", "˙"};
        // Only a mark separates syllables: the two unmarked ones stay together as "mama" and share
        // the final "ˇ".
        QTest::newRow("mama") << "ㄇㄚㄇㄚˇ" << "mama" << QStringList{"mama", "ˇ"};
        // ㄩ is spelled by its surroundings: "v" after ㄋ and ㄌ, "u" in "juan", "yu" at the start of
        // "yuan", and together with ㄥ "iong" after ㄐ but "yong" alone.
        QTest::newRow("nv") << "ㄋㄩˇ" << "nv" << QStringList{"nv", "ˇ"};
        QTest::newRow("nve") << "ㄋㄩㄝˋ" << "nve" << QStringList{"nve", "ˋ"};
        QTest::newRow("lv") << "ㄌㄩ" << "lv" << QStringList{"lv", "˙"};
        QTest::newRow("juan") << "ㄐㄩㄢ" << "juan" << QStringList{"juan", "˙"};
        QTest::newRow("yuan") << "ㄩㄢ" << "yuan" << QStringList{"yuan", "˙"};
        QTest::newRow("jiong") << "ㄐㄩㄥ" << "jiong" << QStringList{"jiong", "˙"};
        QTest::newRow("yong") << "ㄩㄥ" << "yong" << QStringList{"yong", "˙"};
        QTest::newRow("yi") << "一" << "yi" << QStringList{"yi", "˙"};
        QTest::newRow("di") << "ㄉ一" << "di" << QStringList{"di", "˙"};
        QTest::newRow("wu") << "ㄨ" << "wu" << QStringList{"wu", "˙"};
        QTest::newRow("gu") << "ㄍㄨ" << "gu" << QStringList{"gu", "˙"};
        // ㄨㄥ is "weng" on its own and "ong" after a consonant.
        QTest::newRow("weng") << "ㄨㄥ" << "weng" << QStringList{"weng", "˙"};
        QTest::newRow("dong") << "ㄉㄨㄥ" << "dong" << QStringList{"dong", "˙"};
        QTest::newRow("zh") << "ㄓ" << "zh" << QStringList{"zh", "˙"};
        // A mark with no syllable before it is dropped, so "ma" still gets the default "˙", and a
        // lone mark yields an empty list.
        QTest::newRow("mark first") << "ˇㄇㄚ" << "ma" << QStringList{"ma", "˙"};
        QTest::newRow("mark alone") << "ˇ" << "" << QStringList{};
    }

    void zhuyinToPinyin()
    {
        QFETCH(QString, zhuyin);
        QFETCH(QString, pinyin);
        QFETCH(QStringList, syllables);
        QStringList list;
        QCOMPARE(f->panel->zhuyinToPinyin(zhuyin, list), pinyin);
        QCOMPARE(list, syllables);
    }

    void tableParser_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("table");
        // The two blanks after the mark leave no token, while the four between A and B leave one
        // empty token.
        QTest::newRow("doubled blanks") << QByteArray("ni\n\xcb\x87  A    B\n") << "ni|ˇ:A,,B ; ";
        QTest::newRow("CRLF") << QByteArray("ni\r\n\xcb\x87 A \r\nhao") << "ni|ˇ:A ; hao";
        // The empty line becomes an entry with an empty head, and "hao" is still read as the next
        // entry.
        QTest::newRow("empty line") << QByteArray("ni\n\xcb\x87 A\n\nhao\n\xcb\x87 B") << "ni|ˇ:A ;  ; hao|ˇ:B";
        // An entry takes at most four tone lines. The fifth is read as the head of a new entry, "ˇ
        // e", and the "hao" after it does not become a head.
        QTest::newRow("fifth tone line")
            << QByteArray("ni\n\xcb\x99 a\n\xcb\x8a b\n\xcb\x87 c\n\xcb\x8b d\n\xcb\x87 e\nhao")
            << "ni|˙:a|ˊ:b|ˇ:c|ˋ:d ; ˇ e";
        QTest::newRow("missing file") << QByteArray() << "";
    }

    void tableParser()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, table);
        if (!file.isNull())
            f->writeAppFile(QStringLiteral("yinbiaoTable.txt"), file);
        QVERIFY(QMetaObject::invokeMethod(f->panel, "initZhuyinConfig"));
        QCOMPARE(dump(f->panel->getZhuyinTable()), table);
        // One entry with an empty head dumps to the same empty text as an empty table, so the
        // count is checked separately.
        if (file.isNull())
            QCOMPARE(f->panel->getZhuyinTable().size(), 1);
    }

    void ordering_data()
    {
        QTest::addColumn<QStringList>("syllables");
        QTest::addColumn<QStringList>("sorted");
        const QStringList engine{"泥", "尼", "你好", "呢", "你", "好"};
        // The line is "你 尼". 你 first gives 你好, 你, 泥, 尼, 呢, 好; then 尼 moves ahead of them all, and
        // the rest keep their order.
        QTest::newRow("later token first") << QStringList{"ni", "ˇ"} << QStringList{"尼", "你好", "你", "泥", "呢", "好"};
        // "hao" is applied first and brings 你好 and 好 forward. "ni" then puts 尼, 你好 and 你 in front,
        // which leaves 好 ahead of 泥 only thanks to the earlier pass.
        QTest::newRow("first syllable decides most")
            << QStringList{"ni", "ˇ", "hao", "ˇ"} << QStringList{"尼", "你好", "你", "好", "泥", "呢"};
        QTest::newRow("unknown head") << QStringList{"ma", "ˇ"} << engine;
        QTest::newRow("mark without a list") << QStringList{"ni", "ˊ"} << engine;
        // A syllable without its mark is no pair, so nothing is sorted.
        QTest::newRow("one element") << QStringList{"ni"} << engine;
    }

    void ordering()
    {
        QFETCH(QStringList, syllables);
        QFETCH(QStringList, sorted);
        f->writeAppFile(QStringLiteral("yinbiaoTable.txt"), QStringLiteral("ni\nˇ 你 尼\nhao\nˇ 好").toUtf8());
        QVERIFY(QMetaObject::invokeMethod(f->panel, "initZhuyinConfig"));
        QStringList list{"泥", "尼", "你好", "呢", "你", "好"};
        f->panel->getPinYinHelper()->sortZhuyinChinese(list, syllables);
        QCOMPARE(list, sorted);
    }

    void zhuyinKeys_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("symbols");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("candidates");
        QTest::addColumn<bool>("visible");
        QTest::newRow("delete shortens") << "line" << "ㄋ一" << "btnDelete_2" << "" << "ㄋ" << true << true;
        QTest::newRow("delete the last") << "line" << "ㄋ" << "btnDelete_2" << "" << "" << false << true;
        // "*" stands for whatever the first candidate shows, since that depends on the installed
        // dictionary.
        QTest::newRow("space, first candidate") << "line" << "ㄋ一ˇ" << "btnSpace_2" << "*" << "" << false << true;
        // A mark alone converts to no pinyin and has no candidates, so space types the composition
        // itself.
        QTest::newRow("space, no candidate") << "line" << "ˇ" << "btnSpace_2" << "ˇ" << "" << false << true;
        // Enter types the raw symbols. In a line edit it also hides the panel; in a text edit it
        // adds a line break and the panel stays.
        QTest::newRow("enter, line edit") << "line" << "ㄋ一" << "btnEnter_2" << "ㄋ一" << "" << false << false;
        QTest::newRow("enter, text edit") << "text" << "ㄋ一" << "btnEnter_2" << "ㄋ一\n" << "" << false << true;
    }

    void zhuyinKeys()
    {
        QFETCH(QString, field);
        QFETCH(QString, symbols);
        QFETCH(QString, names);
        QFETCH(QString, typed);
        QFETCH(QString, left);
        QFETCH(bool, candidates);
        QFETCH(bool, visible);
        start();
        QWidget *target = field == QLatin1String("line") ? static_cast<QWidget *>(line) : text;
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(f->panel->isVisible());
        type(symbols);
        QCOMPARE(composition(), symbols);
        // Read before the key is clicked, because typing the candidate clears the row.
        if (typed == QLatin1String("*"))
            typed = firstCandidate()->text();
        // An empty candidate would match an untouched field, so the space rows must expect some
        // text.
        QVERIFY(!typed.isEmpty() || names != QLatin1String("btnSpace_2"));
        keys(names);
        QCOMPARE(field == QLatin1String("line") ? line->text() : text->toPlainText(), typed);
        QCOMPARE(composition(), left);
        QCOMPARE(f->panel->getPinYinHelper()->getCount() > 0, candidates);
        QCOMPARE(f->panel->isVisible(), visible);
    }

    // A tone table whose "ni" third-tone line ends with 你: ㄋ一ˇㄏㄠˇ offers 你好 first, and a tap types it.
    void endToEnd()
    {
        // Sorting by 好 comes first and by 你 last, so among the candidates holding 你 those that
        // also hold 好 stay in front.
        start(QStringLiteral("ni\nˇ 尼 泥 你\nhao\nˇ 好").toUtf8());
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(f->panel->getCurrentPage(), 5);
        type(QStringLiteral("ㄋ一ˇㄏㄠˇ"));
        QLabel *first = firstCandidate();
        QCOMPARE(first->text(), QStringLiteral("你好"));
        QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
        QCOMPARE(line->text(), QStringLiteral("你好"));
        QCOMPARE(composition(), QString());
    }

    // Damaged lists and tables: no crash, no hang, and the words that can be read are offered.
    void badInput_data()
    {
        QTest::addColumn<QByteArray>("list");
        QByteArray huge(1024 * 1024, 'x');
        QTest::newRow("invalid UTF-8") << QByteArray("ni=\xff\xfe,\xc3\nni2=\xe4\xb8") + "\nnihao=a";
        // The length is given because the constructor would otherwise stop at the first NUL byte.
        QTest::newRow("NUL bytes") << QByteArray("ni\0hao=\0a", 9) + "\nnihao=a";
        QTest::newRow("no =") << QByteArray("nihao\n\n=\nnihao=a");
        // The good line comes first here; the long one has a key and a value of 1 MiB each.
        QTest::newRow("1 MB line") << "nihao=a\n" + huge + "=" + huge;
    }

    void badInput()
    {
        QFETCH(QByteArray, list);
        f->writeAppFile(QStringLiteral("chinese_user.txt"), list);
        // A fixed seed, so each row runs against the same 64 KiB of noise as its tone table.
        QRandomGenerator random(7);
        start(randomBytes(random, 64 * 1024));
        f->panel->setInputType(QStringLiteral("chinese"));
        f->panel->getPinYinHelper()->selectChinese(QStringLiteral("nihao"), {});
        // The user list's word comes first even with the real dictionary installed.
        QCOMPARE(f->panel->getPinYinHelper()->getCandidates().value(0), QStringLiteral("a"));
        QStringList syllables;
        const QString pinyin = f->panel->zhuyinToPinyin(QStringLiteral("ㄋ一ˇㄏㄠˇ"), syllables);
        f->panel->setInputType(QStringLiteral("zhuyin"));
        f->panel->getPinYinHelper()->selectChinese(pinyin, syllables);
        QVERIFY(f->panel->getPinYinHelper()->getCount() > 0);
    }

    // Both parsers and the conversion on random input; VETPCR_FUZZ_ROUNDS asks for more rounds (the sanitizer job).
    void fuzz()
    {
        const int rounds = Fuzz::rounds(20);
        QRandomGenerator random(Fuzz::seed());
        // Text made of the characters the parsers look for, so that random input reaches their every branch.
        const QString alphabet = QStringLiteral("=,\n\r ˙ˊˇˋㄋ一ㄨㄩㄝㄥㄏㄠ你好aZ");
        const QString listPath = f->env->app(QStringLiteral("fuzz.txt"));
        for (int round = 0; round < rounds; ++round) {
            QByteArray bytes;
            // Odd rounds use raw bytes, mostly broken UTF-8; even rounds use up to 511 characters
            // of the alphabet, which is valid text.
            if (round % 2) {
                bytes = randomBytes(random, random.bounded(4096));
            } else {
                QString text;
                for (int i = random.bounded(512); i > 0; --i)
                    text += alphabet.at(random.bounded(int(alphabet.size())));
                bytes = text.toUtf8();
            }
            f->writeAppFile(QStringLiteral("fuzz.txt"), bytes);
            QStringList keys, values;
            PinYinCustom::readChinese(listPath, keys, values);
            // Keys and values are parallel lists matched by index, so their sizes must agree on
            // any input.
            QCOMPARE(keys.size(), values.size());

            f->writeAppFile(QStringLiteral("yinbiaoTable.txt"), bytes);
            QVERIFY(QMetaObject::invokeMethod(f->panel, "initZhuyinConfig"));
            QStringList syllables;
            f->panel->zhuyinToPinyin(QString::fromUtf8(bytes), syllables);
            // The sorter walks the list in pairs, so an odd count would shift syllables and marks
            // against each other.
            QCOMPARE(syllables.size() % 2, 0);
            QStringList list = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
            f->panel->getPinYinHelper()->sortZhuyinChinese(list, syllables);
        }

        // The ordering against its plain statement, on tables and candidates of a few characters.
        const QString characters = QStringLiteral("你好尼泥呢中");
        const auto word = [&](int most) {
            // The length is drawn once, in the loop's initializer, and may be 0. Such empty words
            // become empty tokens and empty candidates, which the ordering has to cope with too.
            QString w;
            for (int i = random.bounded(most + 1); i > 0; --i)
                w += characters.at(random.bounded(int(characters.size())));
            return w;
        };
        // At least 300 rounds, even when fewer are asked for, as these inputs are tiny and each
        // one hits only a few cases.
        for (int round = 0; round < std::max(rounds, 300); ++round) {
            QString table;
            for (const char *head : {"ni", "hao"}) {
                table += QLatin1String(head) + QLatin1Char('\n');
                for (const QChar mark : QStringLiteral("˙ˊˇˋ")) {
                    table += mark;
                    for (int t = random.bounded(6); t > 0; --t)
                        table += QLatin1Char(' ') + word(2);
                    table += QLatin1Char('\n');
                }
            }
            f->writeAppFile(QStringLiteral("yinbiaoTable.txt"), table.toUtf8());
            QVERIFY(QMetaObject::invokeMethod(f->panel, "initZhuyinConfig"));
            QStringList candidates;
            for (int c = random.bounded(12); c > 0; --c)
                candidates << word(3);
            QStringList syllables;
            // Up to three pairs; the "x" among the marks is no tone, so such a pair must leave the
            // order alone.
            for (int p = random.bounded(4); p > 0; --p)
                syllables << (random.bounded(2) ? QStringLiteral("ni") : QStringLiteral("hao"))
                          << QStringLiteral("˙ˊˇˋx").mid(random.bounded(5), 1);
            QStringList expected = candidates;
            // The reference works on the table as the panel parsed it, so a difference can come
            // only from the ordering and not from the parser.
            referenceOrder(expected, syllables, f->panel->getZhuyinTable());
            f->panel->getPinYinHelper()->sortZhuyinChinese(candidates, syllables);
            QCOMPARE(candidates, expected);
        }
    }
};

VETPCR_TEST_MAIN(tst_Zhuyin)
#include "tst_zhuyin.moc"
