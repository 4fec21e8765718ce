// The translation sources and the files made from them: every text of the program has a finished translation in
// each of the five translated languages, and no translation drops the arguments or line breaks its text needs.

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

struct Message
{
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty when finished
};

QList<Message> readTs(const QString &path)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("message"))
            message = Message{context, QString(), QString(), QString()};
        else if (xml.name() == QLatin1String("source"))
            message.source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            message.translation = xml.readElementText();
            messages << message;
        }
    }
    if (xml.hasError())
        qWarning() << path << xml.errorString();
    return messages;
}

QString tsPath(const QString &name) { return QStringLiteral(TS_DIR "/Ostlin_%1.ts").arg(name); }

// The %1-style arguments (and a progress bar's %p), as a sorted list: each must survive translation.
QStringList arguments(const QString &text)
{
    static const QRegularExpression argument(QStringLiteral("%(\\d+|p)"));
    QStringList found;
    for (auto it = argument.globalMatch(text); it.hasNext();)
        found << it.next().captured(0);
    found.sort();
    return found;
}

QString where(const Message &m) { return m.context + QLatin1String(": ") + m.source.left(60); }

// The figures a laboratory instruction must not lose or gain in translation: volumes, temperatures and the Ct
// limits of a verdict, as a sorted list ("200 μL", "−20 °C", "Ct<35"); the minus sign and spaces normalised.
QStringList quantities(const QString &text)
{
    static const QRegularExpression quantity(
        QStringLiteral("([−-]?\\d+(?:\\.\\d+)?)\\s*(μL|°C)|Ct\\s*([<>]=?)\\s*(\\d+)"));
    QStringList found;
    for (auto it = quantity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength(2))
            found << QString(m.captured(1)).replace(QChar(0x2212), QLatin1Char('-')) + QLatin1Char(' ') + m.captured(2);
        else
            found << QLatin1String("Ct") + m.captured(3) + m.captured(4);
    }
    found.sort();
    return found;
}

// A long text of several entries (the help pages) keeps every entry: paragraphs are separated by an empty line.
int paragraphs(const QString &text) { return int(text.count(QLatin1String("\n\n"))) + 1; }

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

    static void languages()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("English") << "en";
        QTest::newRow("Spanish") << "sp";
        QTest::newRow("Simplified Chinese") << "zh_jt";
        QTest::newRow("Portuguese") << "por";
        QTest::newRow("Japanese") << "jp";
    }

private Q_SLOTS:
    void everyTextIsTranslated_data() { languages(); }

    // The same texts as the source-language file (all six are refreshed together), each one finished.
    void everyTextIsTranslated()
    {
        QFETCH(QString, name);
        QSet<QString> expected;
        for (const Message &m : readTs(tsPath(QStringLiteral("zh"))))
            expected << m.context + QLatin1Char('\x1f') + m.source;
        QVERIFY(expected.size() > 400);

        QSet<QString> present;
        QStringList unfinished;
        for (const Message &m : readTs(tsPath(name))) {
            present << m.context + QLatin1Char('\x1f') + m.source;
            if (!m.type.isEmpty() || m.translation.isEmpty())
                unfinished << where(m);
        }
        QVERIFY2(unfinished.isEmpty(), qPrintable(unfinished.join(QLatin1String(" | "))));
        const QSet<QString> missing = expected - present, extra = present - expected;
        QVERIFY2(missing.isEmpty(), qPrintable(QStringList(missing.values()).join(QLatin1String(" | "))));
        QVERIFY2(extra.isEmpty(), qPrintable(QStringList(extra.values()).join(QLatin1String(" | "))));
    }

    void argumentsAndLineBreaksKept_data() { languages(); }

    // Arguments always; line breaks where a text is laid out by them: a one-line text stays one line, a label of a
    // few lines keeps its lines. Long texts (help, notes) are broken where each language reads best.
    void argumentsAndLineBreaksKept()
    {
        QFETCH(QString, name);
        QStringList wrong;
        for (const Message &m : readTs(tsPath(name))) {
            if (arguments(m.translation) != arguments(m.source))
                wrong << QLatin1String("arguments of ") + where(m);
            const int lines = int(m.source.count(QLatin1Char('\n')));
            const int translatedLines = int(m.translation.count(QLatin1Char('\n')));
            const bool laidOut = lines <= 4;
            if (laidOut ? translatedLines != lines : translatedLines == 0)
                wrong << QLatin1String("line breaks of ") + where(m);
            if (m.source.startsWith(QLatin1Char('\n')) != m.translation.startsWith(QLatin1Char('\n')))
                wrong << QLatin1String("leading line break of ") + where(m);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String(" | "))));
    }

    void longTextsSayWhatTheirSourceSays_data() { languages(); }

    // Help pages, report notes and notices of several sentences: every translation keeps the source's volumes,
    // temperatures and verdict limits, no more and no fewer, and each of its entries.
    void longTextsSayWhatTheirSourceSays()
    {
        QFETCH(QString, name);
        QStringList wrong;
        int checked = 0;
        for (const Message &m : readTs(tsPath(name))) {
            if (m.source.size() < 40 && !m.source.contains(QLatin1Char('\n')))
                continue;
            ++checked;
            if (quantities(m.translation) != quantities(m.source))
                wrong << QLatin1String("figures of ") + where(m) + QLatin1String(": ") +
                             quantities(m.translation).join(QLatin1Char(',')) + QLatin1String(" for ") +
                             quantities(m.source).join(QLatin1Char(','));
            if (paragraphs(m.translation) != paragraphs(m.source))
                wrong << QLatin1String("entries of ") + where(m);
        }
        QVERIFY(checked > 10);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String(" | "))));
    }

    void builtFilesTranslate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        QTest::newRow("English") << "en" << "Common" << "貓卡里西病毒" << "Feline calicivirus";
        QTest::newRow("Spanish") << "sp" << "MessageDialog" << "是" << "Sí";
        QTest::newRow("Simplified Chinese") << "zh_jt" << "Common" << "貓小病毒" << "猫细小病毒";
        QTest::newRow("Portuguese") << "por" << "MeasureWidget" << "陽性" << "Positivo";
        QTest::newRow("Japanese") << "jp" << "SettingWidget" << "系統設定" << "システム設定";
        // The source language's own file turns the few Simplified source texts into Traditional ones.
        QTest::newRow("Traditional Chinese") << "zh" << "Startup" << "数据库密码错误或者已损坏,原文件已备份"
                                             << "數據庫密碼錯誤或者已損壞,原文件已備份";
    }

    // The build made each file from its source, under the name start-up loads.
    void builtFilesTranslate()
    {
        QFETCH(QString, name);
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(QM_DIR "/Ostlin_%1.qm").arg(name)));
        QCOMPARE(translator.translate(context.toUtf8().constData(), source.toUtf8().constData()), expected);
    }
};

VETPCR_TEST_MAIN(TestTranslations)
#include "tst_translations.moc"
