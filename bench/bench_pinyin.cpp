// The input panel's candidates per key: selectChinese with the label update, in "chinese" (pinyin letters) and in
// "zhuyin" (zhuyin symbols converted first), on Debian's dictionary and made-up lists of realistic size: 6,000
// traditional-character lines, 5,000 picked spellings and a zhuyin table of 1,300 syllables. Bars on a development
// host: the worst key 8 ms, and the engine's opening with the reading of the lists 50 ms. The board has one slower
// core, so the median is reported too. The bars are judged on the GUI thread's CPU time, which a busy host does not
// inflate as it does the elapsed time; both are printed.
#include "TestAccess.h"
#include "TestEnv.h"

#include "inputpanel/PinYinHelper.h"
#include "inputpanel/frmInput2019.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr double KeyBarMs = 8.0;
constexpr double OpenBarMs = 50.0;
constexpr int Rounds = 5;

// Characters of the common CJK block, where the engine's candidates lie.
QString cjk(QRandomGenerator &random, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(char16_t(0x4E00 + random.bounded(0x5000)));
    return text;
}

double threadCpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Elapsed and CPU time of one measured step.
struct Timing
{
    QList<double> ms, cpuMs;
    QElapsedTimer t;
    double cpuStart = 0;
    void start()
    {
        t.restart();
        cpuStart = threadCpuMs();
    }
    void stop()
    {
        ms << t.nsecsElapsed() / 1e6;
        cpuMs << threadCpuMs() - cpuStart;
    }
    void sort()
    {
        std::sort(ms.begin(), ms.end());
        std::sort(cpuMs.begin(), cpuMs.end());
    }
    void print(const char *what, double bar) const
    {
        std::printf("  %-18s median %7.2f ms (CPU %7.2f)   max %7.2f ms (CPU %7.2f)   bar %.0f ms, %lld runs\n", what,
                    ms.at(ms.size() / 2), cpuMs.at(cpuMs.size() / 2), ms.last(), cpuMs.last(), bar,
                    static_cast<long long>(ms.size()));
    }
};

void write(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

void writeLists(const TestEnv &env)
{
    QRandomGenerator random(1);
    QFile::copy(QStringLiteral(VETPCR_PINYIN_DICT), env.app(QStringLiteral("dict_pinyin.dat")));

    QStringList fanti;
    for (int i = 0; i < 6000; ++i)
        fanti << cjk(random, 1) + QLatin1Char('=') + cjk(random, 1);
    write(env.app(QStringLiteral("chinese_fanti.txt")), fanti.join(QLatin1Char('\n')));

    static const char *const initials[] = {"b", "p", "m", "f", "d", "t", "n", "l", "g", "k", "h", "j", "q", "x",
                                           "zh", "ch", "sh", "r", "z", "c", "s", "y", "w"};
    static const char *const finals[] = {"a", "o", "e", "i", "u", "ai", "ei", "ao", "ou", "an", "en", "ang", "eng",
                                         "ong", "ia", "ie", "iao", "iu", "ian", "in", "iang", "ing", "ua", "uo",
                                         "uai", "ui", "uan", "un", "uang", "v", "ve", "er", "iong", "ue"};
    QStringList syllables;
    for (const char *i : initials)
        for (const char *f : finals)
            syllables << QLatin1String(i) + QLatin1String(f);
    // The typed spellings' own syllables are in the table too, with long tone lines.
    syllables << QStringLiteral("s") << QStringLiteral("zh") << QStringLiteral("zhongguo")
              << QStringLiteral("jiancejieguo");

    QStringList select;
    for (int i = 0; i < 5000; ++i) {
        const QString spelling = syllables.at(random.bounded(int(syllables.size()))) +
                                 syllables.at(random.bounded(int(syllables.size())));
        select << spelling + QLatin1Char('=') + QStringList{cjk(random, 2), cjk(random, 2), cjk(random, 3)}.join(',');
    }
    for (const char *typed : {"s", "zh", "zhong", "zhongguo", "jiancejieguo"})
        select << QLatin1String(typed) + QLatin1Char('=') + cjk(random, 2) + QLatin1Char(',') + cjk(random, 2);
    write(env.app(QStringLiteral("chinese_select.txt")), select.join(QLatin1Char('\n')));

    QStringList table;
    static const QString marks = QStringLiteral("˙ˊˇˋ");
    // About 20,000 characters in all, as many as the traditional characters in use with their second readings;
    // the typed spellings' lines are the longest.
    QStringList heads = syllables;
    for (int i = 0; heads.size() < 1300; ++i)
        heads.prepend(QStringLiteral("xx%1").arg(i));
    for (qsizetype s = 0; s < heads.size(); ++s) {
        const bool typed = s >= heads.size() - 4;
        table << heads.at(s);
        for (const QChar mark : marks) {
            QStringList tokens{QString(mark)};
            for (int t = typed ? 60 : random.bounded(1, 8); t > 0; --t)
                tokens << cjk(random, 1);
            table << tokens.join(QLatin1Char(' '));
        }
    }
    write(env.app(QStringLiteral("yinbiaoTable.txt")), table.join(QLatin1Char('\n')));
}

} // namespace

int main(int argc, char **argv)
{
    const TestProcess process;
    QApplication app(argc, argv);
    TestEnv env;
    // The panel opens the engine on a timer of the clock it finds when it is made.
    SteppedClock &clock = env.steppedClock();
    writeLists(env);

    Timing opening;
    Timing keys;
    for (int round = 0; round < Rounds; ++round) {
        TestAccess::reset<frmInput2019>();
        frmInput2019 *panel = frmInput2019::Instance();
        // The zhuyin table at construction, then the engine and the word lists.
        opening.start();
        QMetaObject::invokeMethod(panel, "initZhuyinConfig");
        clock.advance(100);
        opening.stop();
        if (!panel->getPinYinGoogle()->isOpened()) {
            std::fprintf(stderr, "the engine did not open\n");
            return 1;
        }

        PinYinHelper *helper = panel->getPinYinHelper();
        panel->setInputType(QStringLiteral("chinese"));
        for (const char *spelling : {"s", "zhongguo", "jiancejieguo"}) {
            const QString word = QLatin1String(spelling);
            for (qsizetype n = 1; n <= word.size(); ++n) {
                keys.start();
                helper->selectChinese(word.left(n), {});
                keys.stop();
            }
        }
        panel->setInputType(QStringLiteral("zhuyin"));
        for (const QString &zhuyin : {QStringLiteral("ㄙ"), QStringLiteral("ㄓ"), QStringLiteral("ㄓㄨㄥㄍㄨㄛˊ"),
                                      QStringLiteral("ㄐ一ㄢˇㄘㄜˋㄐ一ㄝˊㄍㄨㄛˇ")}) {
            for (qsizetype n = 1; n <= zhuyin.size(); ++n) {
                keys.start();
                QStringList syllables;
                const QString pinyin = panel->zhuyinToPinyin(zhuyin.left(n), syllables);
                helper->selectChinese(pinyin, syllables);
                keys.stop();
            }
        }
    }
    TestAccess::reset<frmInput2019>();

    opening.sort();
    keys.sort();
    std::printf("input panel candidates (%d rounds)\n", Rounds);
    opening.print("opening and lists", OpenBarMs);
    keys.print("per key", KeyBarMs);
    const bool pass = opening.cpuMs.last() <= OpenBarMs && keys.cpuMs.last() <= KeyBarMs;
    std::printf("  bars (CPU time): %s\n", pass ? "met" : "MISSED");
    return pass ? 0 : 1;
}
