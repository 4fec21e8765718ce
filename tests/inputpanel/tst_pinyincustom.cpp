// The phrase store without any keyboard: the three lists read from a folder and indexed, and a pick learned and
// written through.
#include "TestEnv.h"

#include "inputpanel/PinYinCustom.h"

#include <QtTest>
#include <memory>

class TestPinYinCustom : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    // The lists as the files give them; each index points at the first line of its key, and the traditional index
    // holds only single-character values.
    void readsAndIndexesTheLists()
    {
        env->writeFile(QStringLiteral("words/chinese_select.txt"), "ni=你,妳\r\nhao=好\nni=泥\n");
        env->writeFile(QStringLiteral("words/chinese_user.txt"), "ma=馬=extra\nno equals sign\n");
        env->writeFile(QStringLiteral("words/chinese_fanti.txt"), "馬=马\n們=们\n書本=书本\n");
        PinYinCustom store;
        store.setFolder(env->app(QStringLiteral("words")));
        store.readChinese();
        const PinYinCustom::WordLists &lists = store.wordLists();
        QCOMPARE(lists.selectKeys, (QStringList{"ni", "hao", "ni"}));
        QCOMPARE(lists.selectValues, (QStringList{"你,妳", "好", "泥"}));
        QCOMPARE(lists.selectIndex.value(QStringLiteral("ni")), 0);
        QCOMPARE(lists.selectIndex.value(QStringLiteral("hao")), 1);
        QCOMPARE(lists.userValues, QStringList{"馬"});
        QCOMPARE(lists.userIndex.value(QStringLiteral("ma")), 0);
        QCOMPARE(lists.fantiIndex.size(), 2);
        QCOMPARE(lists.fantiKeys.at(lists.fantiIndex.value(QChar(0x4EEC))), QStringLiteral("們"));
    }

    // A pick goes in front of its spelling's words (a new spelling is appended) and the select list is written
    // through; an empty pick or the spelling itself teaches nothing.
    void learnsAPick()
    {
        env->writeFile(QStringLiteral("words/chinese_select.txt"), "ni=你,妳\n");
        PinYinCustom store;
        store.setFolder(env->app(QStringLiteral("words")));
        store.readChinese();
        store.saveChinese(QStringLiteral("妳"), QStringLiteral("ni"));
        store.saveChinese(QStringLiteral("好"), QStringLiteral("hao"));
        store.saveChinese(QString(), QStringLiteral("hao"));
        store.saveChinese(QStringLiteral("hao"), QStringLiteral("hao"));
        QCOMPARE(TestEnv::readFile(env->app(QStringLiteral("words/chinese_select.txt"))),
                 QStringLiteral("ni=妳,你\nhao=好").toUtf8());
        QCOMPARE(store.wordLists().selectIndex.value(QStringLiteral("hao")), 1);
    }
};

VETPCR_TEST_MAIN(TestPinYinCustom)
#include "tst_pinyincustom.moc"
