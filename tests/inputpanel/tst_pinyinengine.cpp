#include "PanelFixture.h"
#include "TestAccess.h"

#include "core/SystemConfig.h"
#include "inputpanel/PinYinGoogle.h"
#include "inputpanel/PinYinHelper.h"

#include <QLabel>
#include <QRandomGenerator>
#include <QtTest>

// The pinyin engine on Debian's dictionary, opened by the panel 100 ms after it is made.
class tst_PinYinEngine : public QObject
{
    Q_OBJECT

    std::unique_ptr<PanelFixture> f;

    // A panel in "chinese" whose app dir holds the given system dictionary and a user list with one word.
    void start(const QByteArray &dictionary)
    {
        f.reset();
        f = std::make_unique<PanelFixture>();
        TestAccess::reset<SystemConfig>();
        SystemConfig::GetInstance()->setSystemLanguage(3);
        f->writeAppFile(QStringLiteral("dict_pinyin.dat"), dictionary);
        f->writeAppFile(QStringLiteral("chinese_user.txt"), QByteArrayLiteral("nihao=\xe7\x94\xb2"));
        f->configureAsStartup(QStringLiteral("chinese"));
        f->clock->advance(100);
    }

    PinYinHelper *helper() const { return f->panel->getPinYinHelper(); }

public:
    static void initMain() { useOffscreenScreens({QRect(0, 0, 1024, 600)}); }

private Q_SLOTS:
    void cleanup()
    {
        f.reset();
        TestAccess::reset<SystemConfig>();
    }

    void firstCandidates_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::addColumn<QString>("first");
        QTest::newRow("nihao") << "nihao" << QStringLiteral("你好");
        QTest::newRow("zhong") << "zhong" << QStringLiteral("中");
    }

    void firstCandidates()
    {
        QFETCH(QString, spelling);
        QFETCH(QString, first);
        start(PanelFixture::systemDictionary());
        PinYinGoogle *engine = f->panel->getPinYinGoogle();
        QVERIFY(engine->isOpened());
        QVERIFY(engine->select(spelling) > 0);
        QCOMPARE(engine->getChinese(0), first);
    }

    void spellingLength()
    {
        start(PanelFixture::systemDictionary());
        // Twelve letters are searched and shown.
        helper()->selectChinese(QStringLiteral("zhongguorena"), {});
        QVERIFY(helper()->getCount() > 0);
        const QList<QLabel *> row = f->candidateLabels("labCn");
        const QString shown = row.value(0)->text();
        QVERIFY(!shown.isEmpty());
        // Thirteen are not: the labels keep what they show, and there are no candidates.
        QTest::ignoreMessage(QtDebugMsg, "input too long");
        helper()->selectChinese(QStringLiteral("zhongguorenan"), {});
        QCOMPARE(helper()->getCount(), 0);
        QCOMPARE(row.value(0)->text(), shown);
    }

    // The engine ends its process on some damaged dictionaries; the panel must come up without it instead.
    void damagedDictionary_data()
    {
        QTest::addColumn<QByteArray>("dictionary");
        auto *random = QRandomGenerator::global();
        const auto noise = [random](qsizetype size) {
            QByteArray bytes(size, Qt::Uninitialized);
            for (char &c : bytes)
                c = char(random->bounded(256));
            return bytes;
        };
        const QByteArray real = PanelFixture::systemDictionary();
        QTest::newRow("random bytes") << noise(real.size());
        QTest::newRow("real start, then random") << real.left(1024) + noise(real.size() - 1024);
        QTest::newRow("cut in half") << real.left(real.size() / 2);
    }

    void damagedDictionary()
    {
        QFETCH(QByteArray, dictionary);
        QTest::ignoreMessage(QtDebugMsg, "load PinYinGoogle error");
        start(dictionary);
        QVERIFY(!f->panel->getPinYinGoogle()->isOpened());
        QCOMPARE(f->panel->getPinYinGoogle()->select(QStringLiteral("nihao")), 0);
        // The word lists still offer theirs.
        helper()->selectChinese(QStringLiteral("nihao"), {});
        QCOMPARE(helper()->getCandidates(), QStringList{QStringLiteral("甲")});
    }

    // The engine is one per process: a second panel opens it again after the first one closed it.
    void reopensInANewPanel()
    {
        start(PanelFixture::systemDictionary());
        QVERIFY(f->panel->getPinYinGoogle()->isOpened());
        start(PanelFixture::systemDictionary());
        QVERIFY(f->panel->getPinYinGoogle()->isOpened());
        QCOMPARE(f->panel->getPinYinGoogle()->select(QStringLiteral("zhong")) > 0, true);
        QCOMPARE(f->panel->getPinYinGoogle()->getChinese(0), QStringLiteral("中"));
    }

    void missingDictionary()
    {
        QTest::ignoreMessage(QtDebugMsg, "load PinYinGoogle error");
        f = std::make_unique<PanelFixture>();
        f->configureAsStartup(QStringLiteral("chinese"));
        f->clock->advance(100);
        QVERIFY(!f->panel->getPinYinGoogle()->isOpened());
    }
};

VETPCR_TEST_MAIN(tst_PinYinEngine)
#include "tst_pinyinengine.moc"
