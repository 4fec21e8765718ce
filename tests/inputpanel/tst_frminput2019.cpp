/*
 * Checks the on-screen input panel from outside: its pages, sizes, labels, style sheets, settings
 * and texts. Each case gets a fresh PanelFixture from init(), drives the panel through its setters
 * and then reads back the widgets, found by object name or by the marks set on them as dynamic
 * properties. Time moves only when a case advances the fixture's stepped clock, so the deferred
 * start can be tested to the millisecond. Most cases never show the panel and therefore judge
 * visibility relative to it. Many begin with configureAsStartup(), which gives the 650 x 300 size
 * that they expect.
 */
#include "PanelFixture.h"
#include "TestAccess.h"

#include "inputpanel/frmInputNumber.h"
#include "platform/Clock.h"

#include <QEasingCurve>
#include <QFile>
#include <QGridLayout>
#include <QLibraryInfo>
#include <QPainter>
#include <QProcess>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// A set hides duplicates, so a caller that needs each text exactly once must also compare the
// number of keys.
QSet<QString> textsOf(const QList<QPushButton *> &keys)
{
    QSet<QString> texts;
    for (QPushButton *key : keys)
        texts << key->text();
    return texts;
}

QSet<QString> namesOf(const QList<QPushButton *> &keys)
{
    QSet<QString> names;
    for (QPushButton *key : keys)
        names << key->objectName();
    return names;
}

// Collects keys at any depth below the named containers, as findChildren searches recursively.
// Each container must exist under the panel, because the result of the look-up is used directly.
QSet<QPushButton *> keysUnder(QWidget *panel, const QStringList &containers)
{
    QSet<QPushButton *> keys;
    for (const QString &name : containers)
        for (QPushButton *key : panel->findChild<QWidget *>(name)->findChildren<QPushButton *>())
            keys << key;
    return keys;
}

// A key without the property returns an invalid value, which reads as false, so unmarked keys need
// no special case.
QSet<QPushButton *> keysWith(QWidget *panel, const char *property)
{
    QSet<QPushButton *> keys;
    for (QPushButton *key : panel->findChildren<QPushButton *>())
        if (key->property(property).toBool())
            keys << key;
    return keys;
}

// Splits by UTF-16 unit, which is one character each for the zhuyin signs and the CJK character
// passed in here.
QSet<QString> chars(const QString &all)
{
    QSet<QString> set;
    for (QChar c : all)
        set << QString(c);
    return set;
}

// Both sides are brought to one pixel format, since images in different formats do not compare
// equal. The null check matters because an empty pixmap and a missing resource would otherwise be
// two equal null images.
bool sameImage(const QImage &a, const QString &resource)
{
    return !a.isNull() && a.convertToFormat(QImage::Format_ARGB32) ==
                              QImage(resource).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class tst_frmInput2019 : public QObject
{
    Q_OBJECT

    std::unique_ptr<PanelFixture> f;

    // The visible page as the page switch numbers them, or 0 when none is.
    QList<int> visiblePages() const
    {
        QList<int> pages;
        // The number pad is found by its type, the other pages by object name. The numbers are
        // those that setWidgetVisible() takes.
        const std::pair<int, QWidget *> all[] = {{1, f->child("widgetLetter")},
                                                 {2, f->child("widgetChar")},
                                                 {3, f->child("widgetChinese")},
                                                 {4, f->panel->findChild<frmInputNumber *>()},
                                                 {5, f->child("widgetzhuyin")}};
        // isVisibleTo() answers as if the panel were shown, so this works while it is hidden.
        // Returning a list exposes two pages shown at once, and it is empty when there is none.
        for (const auto &[page, widget] : all)
            if (widget->isVisibleTo(f->panel))
                pages << page;
        return pages;
    }

private Q_SLOTS:
    // A new fixture for each case keeps one case's page, style or input type from reaching the
    // next.
    void init() { f = std::make_unique<PanelFixture>(); }
    void cleanup() { f.reset(); }

    // Pins the state of the panel before any set-up. It differs from the one configureAsStartup()
    // gives, for instance in its height of 280 instead of 300, so later cases cannot pass on
    // defaults by accident.
    void afterConstruction()
    {
        frmInput2019 *panel = f->panel;
        QCOMPARE(frmInput2019::Instance(), panel);
        const Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                      Qt::X11BypassWindowManagerHint;
        // Masking first lets the window carry further flags without failing the comparison.
        QCOMPARE(panel->windowFlags() & flags, flags);
        QVERIFY(!panel->parent());

        QCOMPARE(panel->getInputType(), QStringLiteral("zhuyin"));
        QCOMPARE(panel->getCurrentPage(), 5);
        QCOMPARE(visiblePages(), QList<int>{5});
        QCOMPARE(panel->getStyleName(), QStringLiteral("black"));
        QVERIFY(panel->styleSheet().contains(QStringLiteral("background-color:#191919;")));
        QCOMPARE(panel->size(), QSize(650, 280));
        QCOMPARE(f->key("btnq")->font().pixelSize(), 20);
        // The pad has its own btnDelete, so the container is named; this shows that the font
        // reaches the pad's keys as well.
        QCOMPARE(f->key("btnDelete", "widgetNumber")->font().pixelSize(), 20);
        QCOMPARE(f->label("labType")->font().pixelSize(), 20);
        QCOMPARE(f->label("labPinYin")->font().pixelSize(), 18);
        QCOMPARE(f->child("widgetTop")->maximumHeight(), 40);
        QCOMPARE(f->child("widgetLetter1")->layout()->spacing(), 6);
        QCOMPARE(f->panel->getPosition(), QStringLiteral("control"));
        // Icons keep the style's size until the first show.
        QCOMPARE(f->key("btnUpper")->iconSize(), QPushButton().iconSize());
        // Compared with a newly made button instead of a number, because the default icon size
        // depends on the style in use.
        QCOMPARE(f->key("btnClose", "widgetLetter")->iconSize(), QPushButton().iconSize());
        QVERIFY(!f->key("btnClose", "widgetLetter")->icon().isNull());
    }

    // The panel finishes its set-up 100 ms after construction: at 99 ms the single-shot timer
    // still runs, and one more millisecond fires it. No real time passes.
    void deferredInitialisationWaitsForTheClock()
    {
        const QList<ClockTimer *> timers = f->panel->findChildren<ClockTimer *>();
        QCOMPARE(timers.size(), 1);
        QVERIFY(timers.first()->isActive());
        QVERIFY(timers.first()->isSingleShot());
        f->clock->advance(99);
        QVERIFY(timers.first()->isActive());
        f->clock->advance(1);
        QVERIFY(!timers.first()->isActive());
    }

    void firstShowSizesTheIcons()
    {
        f->configureAsStartup(QStringLiteral("english"));
        // Showing is what sets the icon sizes; the hide that follows leaves the panel ready for
        // another show.
        f->panel->show();
        f->panel->hide();
        // All sizes come from the 25 x 25 set at start-up with a fixed addition per kind of key:
        // 28 x 25 is 3 wider, 35 x 25 is 10 wider, and the close keys at 30 x 28 are 5 wider and 3
        // higher.
        const std::pair<const char *, QSize> sizes[] = {
            {"btnUpper", QSize(28, 25)},  {"btnDelete", QSize(35, 25)},  {"btnDelete_2", QSize(35, 25)},
            {"btnDelete2", QSize(35, 25)}, {"btnEnter", QSize(28, 25)},  {"btnEnter_2", QSize(28, 25)},
            {"btnEnter2", QSize(28, 25)}, {"btnClose", QSize(30, 28)},   {"btnClose_2", QSize(30, 28)},
            {"btnClose2", QSize(30, 28)}};
        const char *const pages[] = {"widgetLetter", "widgetzhuyin", "widgetChar"};
        for (const auto &[name, size] : sizes) {
            // The name's ending tells the page. "_2" must be tested before "2", because
            // btnDelete_2 ends in both and belongs to the zhuyin page.
            const char *page = QByteArray(name).endsWith("_2") ? pages[1]
                               : QByteArray(name).endsWith("2") ? pages[2]
                                                                : pages[0];
            QCOMPARE(f->key(name, page)->iconSize(), size);
        }

        // A new icon size followed by a second show changes nothing: the sizes are fixed at the
        // first show.
        f->panel->setIconSize(40, 40);
        f->panel->show();
        f->panel->hide();
        QCOMPARE(f->key("btnUpper")->iconSize(), QSize(28, 25));
        QCOMPARE(f->key("btnClose", "widgetLetter")->iconSize(), QSize(30, 28));
    }

    void resizedWhileHiddenAfterAFirstShow()
    {
        // The window system's late answer to the first show must not leave the panel at its old size.
        f->panel->show();
        f->panel->hide();
        f->configureAsStartup(QStringLiteral("english"));
        // Delivers events still waiting from the first show while the panel is hidden. The size
        // set in between, 300 high instead of 280, has to outlast them.
        QCoreApplication::processEvents();
        QCOMPARE(f->panel->size(), QSize(650, 300));
        f->panel->show();
        QCoreApplication::processEvents();
        QCOMPARE(f->panel->size(), QSize(650, 300));
        f->panel->hide();
    }

    // ---- the form ----

    void formInvariants()
    {
        QWidget *panel = f->panel;

        // Letters: exactly a to z, each key named after its letter.
        QList<QPushButton *> letters;
        // The mark covers 28 keys. The letter keys are those with four-character names such as
        // btnq; the other two have longer names.
        for (QPushButton *key : keysWith(panel, "btnLetter"))
            if (key->objectName().size() == 4)
                letters << key;
        QSet<QString> alphabet;
        for (char c = 'a'; c <= 'z'; ++c)
            alphabet << QString(QLatin1Char(c));
        QCOMPARE(textsOf(letters), alphabet);
        for (QPushButton *key : letters)
            QCOMPARE(key->objectName(), QStringLiteral("btn") + key->text());

        // Zhuyin: 21 initials, 3 medials (with the CJK "one"), 13 finals, 4 tone marks.
        QList<QPushButton *> zhuyin;
        for (QPushButton *key : f->child("widgetzhuyin")->findChildren<QPushButton *>())
            if (key->objectName().startsWith(QLatin1String("btnzy")))
                zhuyin << key;
        // Together with the comparison of the sets, the count proves that each sign has exactly
        // one key: 21 + 3 + 13 + 4 = 41.
        QCOMPARE(zhuyin.size(), 41);
        const QSet<QString> expected = chars(QStringLiteral("ㄅㄆㄇㄈㄉㄊㄋㄌㄍㄎㄏㄐㄑㄒㄓㄔㄕㄖㄗㄘㄙ") +
                                             QStringLiteral("\u4E00ㄨㄩ") +
                                             QStringLiteral("ㄚㄛㄜㄝㄞㄟㄠㄡㄢㄣㄤㄥㄦ") + QStringLiteral("ˇˋˊ˙"));
        // Checks the expected string itself: a sign typed twice would shrink the set below 41.
        QCOMPARE(expected.size(), 41);
        QCOMPARE(textsOf(zhuyin), expected);
        // U+3127 is the zhuyin letter that looks much like the CJK "one". The key has U+4E00, so
        // code that compares key texts must use that character.
        QVERIFY(!textsOf(zhuyin).contains(QString(QChar(0x3127))));
        QCOMPARE(f->key("btnzy17")->text(), QString(QChar(0x4E00)));

        // Symbol keys: exactly btn0 to btn25 among the symbols page's short names.
        QList<QPushButton *> symbols;
        // Five characters are enough for btn0 to btn25, and the page's function keys have longer
        // names.
        for (QPushButton *key : f->child("widgetChar")->findChildren<QPushButton *>())
            if (key->objectName().size() <= 5)
                symbols << key;
        QSet<QString> symbolNames;
        for (int n = 0; n <= 25; ++n)
            symbolNames << QStringLiteral("btn%1").arg(n);
        QCOMPARE(namesOf(symbols), symbolNames);

        // Every key of the panel and the pad: marked as no input field, no focus, Qt's own auto-repeat.
        const QList<QPushButton *> all = panel->findChildren<QPushButton *>();
        // The sum is 126: the 26 letters, 26 symbols and 41 zhuyin keys found above, and 33 others
        // including the pad's. Adding a key to the form means changing this sum.
        QCOMPARE(all.size(), 26 + 6 + 26 + 5 + 41 + 6 + 16);
        for (QPushButton *key : all) {
            QVERIFY2(key->property("noinput").toBool(), qPrintable(key->objectName()));
            // A key that took the focus would take it away from the field being filled in.
            QCOMPARE(key->focusPolicy(), Qt::NoFocus);
            QVERIFY(key->autoRepeat());
            QCOMPARE(key->autoRepeatDelay(), 500);
        }

        // The three marks cover exactly their containers; the pad's keys carry none of them.
        QCOMPARE(keysWith(panel, "btnInput"), keysUnder(panel, {"widgetLetter", "widgetChar"}));
        QCOMPARE(keysWith(panel, "btnZhuyin"), keysUnder(panel, {"widgetzhuyin"}));
        QCOMPARE(keysWith(panel, "btnLetter"), keysUnder(panel, {"widgetLetter1", "widgetLetter2"}));
        QCOMPARE(keysWith(panel, "btnLetter").size(), 28);

        // "&&123" is the escaped ampersand.
        QCOMPARE(f->key("btnChar")->text(), QStringLiteral("&&123"));
        QCOMPARE(f->key("btnChar_2")->text(), QStringLiteral("&&123"));
    }

    // Every key of every page shows its character in the instrument's CJK font (whose tone marks ˊ and ˋ are
    // empty glyphs).
    void everyKeyShowsItsCharacter()
    {
        auto *panel = qobject_cast<frmInput2019 *>(f->panel);
        QVERIFY(panel);
        panel->setFontInfo(QStringLiteral("WenQuanYi Micro Hei"), 20, 18);
        // Draws the text in black on white and reports whether any pixel changed. An empty glyph
        // leaves the image white, although the font claims to have the character.
        const auto inks = [](const QFont &font, const QString &text) {
            QImage image(96, 48, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(image.rect(), Qt::AlignCenter, text);
            // The painter must be finished before the pixels are read.
            painter.end();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) != qRgb(255, 255, 255))
                        return true;
            return false;
        };
        int looked = 0;
        for (QPushButton *key : panel->findChildren<QPushButton *>()) {
            // On a button "&" marks a shortcut, but drawText() would draw it as it stands, and its
            // ink would hide an empty glyph next to it.
            const QString text = key->text().trimmed().remove(QLatin1Char('&'));
            // Keys with an icon, words or labels such as "123" are passed over; those with one or
            // two characters are looked at.
            if (text.isEmpty() || text.size() > 2)
                continue;
            ++looked;
            // Uses each key's own font, not the panel's, so a key given a different font is judged
            // as it really appears.
            QVERIFY2(inks(key->font(), text), qPrintable(key->objectName() + " " + text));
        }
        // Guards against a loop that skips nearly everything: more keys than the 41 zhuyin ones
        // must have been drawn.
        QVERIFY(looked > 41);
    }

    void labelsAndAnimations()
    {
        // Finds the labels of one kind inside one container, so a mark on a label in the wrong
        // place lowers the count.
        const auto withProperty = [this](const char *container, const char *property) {
            QList<QLabel *> labels;
            for (QLabel *lab : f->child(container)->findChildren<QLabel *>())
                if (lab->property(property).toBool())
                    labels << lab;
            return labels;
        };
        QCOMPARE(withProperty("widgetCh", "labCh").size(), 5);
        QCOMPARE(withProperty("widgetCn", "labCn").size(), 40);
        const QList<QLabel *> more = withProperty("widgetMore", "labMore");
        QCOMPARE(more.size(), 40);
        auto *grid = f->panel->findChild<QGridLayout *>(QStringLiteral("layoutMore"));
        for (int i = 0; i < more.size(); ++i) {
            int row, column, rowSpan, columnSpan;
            grid->getItemPosition(grid->indexOf(more.at(i)), &row, &column, &rowSpan, &columnSpan);
            // The labels fill the grid row by row, eight to a row: label 9 is in column 1 of row 1
            // and label 39 in column 7 of row 4.
            QCOMPARE(QPoint(column, row), QPoint(i % 8, i / 8));
        }
        // Made once: later set-up changes texts and visibility only.
        f->configureAsStartup(QStringLiteral("chinese"));
        f->panel->setWidgetVisible(3);
        // 95 labels in all, ten of which are not candidates. Making labels again on a change of
        // type or page would raise the number.
        QCOMPARE(f->panel->findChildren<QLabel *>().size(), 5 + 40 + 40 + 10);

        const QList<QPropertyAnimation *> animations = f->panel->findChildren<QPropertyAnimation *>();
        QCOMPARE(animations.size(), 2);
        QSet<QObject *> targets;
        for (QPropertyAnimation *a : animations) {
            QCOMPARE(a->easingCurve().type(), QEasingCurve::OutCirc);
            QCOMPARE(a->duration(), 500);
            QCOMPARE(a->propertyName(), QByteArray("value"));
            targets << a->targetObject();
        }
        // One animation moves the candidate row sideways and the other moves the page with more
        // candidates up and down. Comparing the set of targets rules out two animations on the
        // same bar.
        QCOMPARE(targets, (QSet<QObject *>{f->child<QScrollArea>("scrollAreaCn")->horizontalScrollBar(),
                                           f->child<QScrollArea>("scrollAreaMore")->verticalScrollBar()}));
    }

    // ---- pages ----

    void pageSwitch_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QList<int>>("visible");
        QTest::addColumn<bool>("top");
        QTest::addColumn<QSize>("size");
        QTest::newRow("letters") << 1 << QList<int>{1} << true << QSize(650, 300);
        QTest::newRow("symbols") << 2 << QList<int>{2} << true << QSize(650, 300);
        QTest::newRow("more candidates") << 3 << QList<int>{3} << true << QSize(650, 300);
        QTest::newRow("number pad") << 4 << QList<int>{4} << false << QSize(295, 250);
        QTest::newRow("zhuyin") << 5 << QList<int>{5} << true << QSize(650, 300);
        QTest::newRow("none") << 99 << QList<int>{} << true << QSize(650, 300);
    }

    void pageSwitch()
    {
        QFETCH(int, page);
        QFETCH(QList<int>, visible);
        QFETCH(bool, top);
        QFETCH(QSize, size);
        f->configureAsStartup(QStringLiteral("english"));
        // From the number pad, so that the top bar and the size must come back.
        f->panel->setWidgetVisible(4);

        f->panel->setWidgetVisible(page);
        QCOMPARE(f->panel->getCurrentPage(), page);
        QCOMPARE(visiblePages(), visible);
        QCOMPARE(f->child("widgetTop")->isVisibleTo(f->panel), top);
        QCOMPARE(f->panel->size(), size);

        // At the bottom of the screen the panel keeps its size on every page.
        f->panel->setPosition(QStringLiteral("bottom"));
        // For the letters row this goes to the pad, which would shrink the panel to 295 x 250 in
        // the "control" position but now leaves 650 x 300. In the pad's row it goes to the letters
        // and 295 x 250 stays.
        f->panel->setWidgetVisible(page == 4 ? 1 : 4);
        QCOMPARE(f->panel->size(), size);
        f->panel->setWidgetVisible(page);
        QCOMPARE(f->panel->size(), size);
    }

    // Does through the input type what pageSwitch() does by page number, and shows that leaving
    // "number" brings back both the top bar and the configured size.
    void numberTypeShowsThePadAndBack()
    {
        f->configureAsStartup(QStringLiteral("english"));
        f->panel->setInputType(QStringLiteral("number"));
        QCOMPARE(visiblePages(), QList<int>{4});
        QVERIFY(!f->child("widgetTop")->isVisibleTo(f->panel));
        QCOMPARE(f->panel->size(), QSize(295, 250));
        f->panel->setInputType(QStringLiteral("english"));
        QCOMPARE(visiblePages(), QList<int>{1});
        QVERIFY(f->child("widgetTop")->isVisibleTo(f->panel));
        QCOMPARE(f->panel->size(), QSize(650, 300));
    }

    void moreCandidateLabelsGetTheirHeight()
    {
        f->configureAsStartup(QStringLiteral("chinese"));
        f->panel->setWidgetVisible(3);
        int labels = 0;
        for (QLabel *lab : f->child("widgetMore")->findChildren<QLabel *>()) {
            if (!lab->property("labMore").toBool())
                continue;
            ++labels;
            // Minimum and maximum are equal, so the layout cannot stretch or squeeze the labels.
            QCOMPARE(lab->minimumHeight(), 44);
            QCOMPARE(lab->maximumHeight(), 44);
        }
        QCOMPARE(labels, 40);
    }

    // The starting page 2 is what makes the last two rows meaningful: an empty or unknown type is
    // stored as given but leaves the page alone. Of these types, "english" alone changes the label
    // to "中", and "zhuyin" alone turns on traditional characters.
    void inputTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("labType");
        QTest::addColumn<bool>("traditional");
        // Each row starts from "chinese" (page 1, "英", not traditional) with the symbols page shown.
        QTest::newRow("number") << "number" << 4 << "英" << false;
        QTest::newRow("char") << "char" << 2 << "英" << false;
        QTest::newRow("english") << "english" << 1 << "中" << false;
        QTest::newRow("chinese") << "chinese" << 1 << "英" << false;
        QTest::newRow("zhuyin") << "zhuyin" << 5 << "英" << true;
        QTest::newRow("empty") << "" << 2 << "英" << false;
        QTest::newRow("unknown") << "pinyin" << 2 << "英" << false;
    }

    void inputTypes()
    {
        QFETCH(QString, type);
        QFETCH(int, page);
        QFETCH(QString, labType);
        QFETCH(bool, traditional);
        f->configureAsStartup(QStringLiteral("chinese"));
        f->panel->setWidgetVisible(2);
        // Leftovers of an unfinished input: pinyin typed so far and a candidate on the space key.
        // Each change of type must clear the one and give the other its usual text back, even for
        // an unknown type.
        f->label("labPinYin")->setText(QStringLiteral("ni"));
        f->key("btnSpace", "widgetLetter")->setText(QStringLiteral("你"));

        f->panel->setInputType(type);
        QCOMPARE(f->panel->getInputType(), type);
        QCOMPARE(f->panel->getCurrentPage(), page);
        QCOMPARE(visiblePages(), QList<int>{page});
        QCOMPARE(f->label("labType")->text(), labType);
        QCOMPARE(f->panel->getIsTraditional(), traditional);
        QVERIFY(f->label("labPinYin")->text().isEmpty());
        QCOMPARE(f->key("btnSpace", "widgetLetter")->text(), QStringLiteral("空格"));
    }

    // ---- colours ----

    void brownStyleSheet()
    {
        f->panel->setStyleName(QStringLiteral("brown"));
        // The whole sheet is compared as text, so the order of the rules counts too. Rules of
        // equal weight later in a sheet override earlier ones, so moving one can change the look.
        const QString brown =
            QStringLiteral("QScrollArea{border:none;background:rgba(255,255,255,0);}"
                           "QWidget#widgetCn,QWidget#widgetMore{background:rgba(0,0,0,0);}"
                           "QWidget#widgetTop,QWidget#widgetLetter,QWidget#widgetChar,QWidget#widgetzhuyin"
                           "{background-color:#667481;}"
                           "QWidget#widgetChinese,QWidget#widgetNumber{background-color:#667481;}"
                           "#labType,#labType2,QPushButton{border-width:0px;border-radius:3px;color:#F3F3F3;}"
                           "#labType,#labType2,QPushButton{padding:0px;background-color:#566373;}"
                           "QPushButton:pressed{background-color:#4189D3;color:#F3F3F3;}"
                           "QLabel:pressed{background-color:#4189D3;color:#F3F3F3;}"
                           "QLabel{padding:0px 5px 0px 5px;border-width:0px;border-radius:3px;color:#F3F3F3;"
                           "background:none;}"
                           "QLabel:disabled{background:none;}");
        QCOMPARE(f->panel->styleSheet(), brown);
        QCOMPARE(f->label("labType")->text(), QStringLiteral("英"));
        QCOMPARE(f->label("labType2")->text(), QStringLiteral("返回"));

        // Without touch-only mode the hover state shares the pressed colours, in two selectors:
        // one for keys and one for labels. Switching back must give exactly the first sheet, with
        // no trace of the hover rules.
        f->panel->setOnlyTouch(false);
        QString hover = brown;
        hover.replace(QStringLiteral("QPushButton:pressed{"), QStringLiteral("QPushButton:pressed,QPushButton:hover{"));
        hover.replace(QStringLiteral("QLabel:pressed{"), QStringLiteral("QLabel:pressed,QLabel:hover{"));
        QCOMPARE(f->panel->styleSheet(), hover);
        f->panel->setOnlyTouch(true);
        QCOMPARE(f->panel->styleSheet(), brown);
    }

    void schemesAndPictures()
    {
        f->panel->setStyleName(QStringLiteral("silvery"));
        QVERIFY(f->panel->styleSheet().contains(QStringLiteral("color:#000002;")));
        QCOMPARE(f->panel->getIconColor(), QStringLiteral("black"));
        // The pictures follow the scheme's icon colour, here black. The key btnUpper shows the
        // "lower" picture, as the panel has not been switched to capitals.
        QVERIFY(sameImage(f->label("labMore")->pixmap().toImage(), QStringLiteral(":/image/btn_down_black.png")));
        // QIcon scales pictures down but not up, so the size asked for must be at least that of
        // the picture or the pixels would differ.
        QVERIFY(sameImage(f->key("btnUpper")->icon().pixmap(40, 40).toImage(),
                          QStringLiteral(":/image/btn_lower_black.png")));

        const QString silvery = f->panel->styleSheet();
        // An unknown style is stored by name and keeps the former sheet, but the icon colour does
        // change, from black to white.
        f->panel->setStyleName(QStringLiteral("purple"));
        QCOMPARE(f->panel->getStyleName(), QStringLiteral("purple"));
        QCOMPARE(f->panel->styleSheet(), silvery);
        QCOMPARE(f->panel->getIconColor(), QStringLiteral("white"));
        QVERIFY(sameImage(f->label("labMore")->pixmap().toImage(), QStringLiteral(":/image/btn_down_white.png")));

        for (const char *word : {"up", "down", "upper", "lower", "delete", "enter", "close"})
            for (const char *colour : {"white", "black"}) {
                // Seven pictures in two colours give 14 names. A misspelt resource would otherwise
                // show up just as a key with no icon.
                const QString name = QStringLiteral(":/image/btn_%1_%2.png").arg(QLatin1String(word), QLatin1String(colour));
                QVERIFY2(!QImage(name).isNull(), qPrintable(name));
            }
    }

    // ---- settings ----

    void autoRepeatReachesEveryKey()
    {
        // One key of the panel and one of the pad, switched off behind the panel's back, reveal
        // whether a setter really touches the keys.
        QPushButton *letter = f->key("btnq");
        QPushButton *digit = f->key("btn7", "widgetNumber");
        letter->setAutoRepeat(false);
        digit->setAutoRepeat(false);
        f->panel->setAutoRepeat(true);   // unchanged: touches no key
        QVERIFY(!letter->autoRepeat());
        QVERIFY(!digit->autoRepeat());

        // The value has to change for the keys to be touched, so it goes to false and back to
        // true.
        f->panel->setAutoRepeat(false);
        f->panel->setAutoRepeat(true);
        for (QPushButton *key : f->panel->findChildren<QPushButton *>())
            QVERIFY2(key->autoRepeat(), qPrintable(key->objectName()));
    }

    void candidateLabelSettings()
    {
        // Any label of the candidate row will do. isHidden() reads the label's own state, whatever
        // its parents do, which matters below when the whole scroll area is hidden.
        auto *row = f->child("widgetCn")->findChildren<QLabel *>().first();
        f->panel->setHideLabelNoText(false);
        QVERIFY(!row->isHidden());
        f->panel->setHideLabelNoText(true);
        QVERIFY(row->isHidden());

        // With a hardware keyboard only the value is kept.
        f->panel->setUseHardKeyBoard(true);
        // The hardware keyboard swaps the two candidate displays: widgetCh with its five labels
        // appears, while the scrolling row and the label for more candidates go. Switching it off
        // swaps them back.
        QVERIFY(f->child("widgetCh")->isVisibleTo(f->panel));
        QVERIFY(!f->child("scrollAreaCn")->isVisibleTo(f->panel));
        QVERIFY(!f->label("labMore")->isVisibleTo(f->panel));
        f->panel->setHideLabelNoText(false);
        // The setting was changed to false just before, yet the label stays hidden, because the
        // change is not applied to the row in this mode.
        QVERIFY(row->isHidden());
        f->panel->setUseHardKeyBoard(false);
        QVERIFY(!f->child("widgetCh")->isVisibleTo(f->panel));
        QVERIFY(f->child("scrollAreaCn")->isVisibleTo(f->panel));

        // Counts beyond the labels made are only stored.
        f->panel->setMaxCount(100);
        f->panel->setColumnCount(20);
        f->panel->setHideLabelNoText(true);
        f->panel->setInputType(QStringLiteral("chinese"));
        QVERIFY(row->isHidden());
    }

    // ---- translation ----

    void reTranslateUI()
    {
        f->configureAsStartup(QStringLiteral("chinese"));
        f->panel->setInputType(QStringLiteral("char"));
        f->panel->setUpper(true);
        QCOMPARE(f->key("btnq")->text(), QStringLiteral("Q"));
        f->key("btn4", "widgetChar")->setText(QStringLiteral("&&"));
        f->key("btnChar2")->setText(QStringLiteral("2 / 3"));

        f->panel->reTranslateUI();
        // The type "chinese" had set "英"; the form's own text is "中", so the label no longer
        // follows the type.
        QCOMPARE(f->label("labType")->text(), QStringLiteral("中"));
        QCOMPARE(f->label("labType2")->text(), QStringLiteral("返回"));
        // Capitals were on, but the key is back to a small letter. Likewise the symbol key shows
        // its digit and the page counter starts at "1 / 3" again.
        QCOMPARE(f->key("btnq")->text(), QStringLiteral("q"));
        QCOMPARE(f->key("btn4", "widgetChar")->text(), QStringLiteral("4"));
        QCOMPARE(f->key("btnChar2")->text(), QStringLiteral("1 / 3"));

        // The language toggle can pass an empty type: the page shown stays.
        f->panel->setInputType(QString());
        QCOMPARE(f->panel->getCurrentPage(), 2);
        QCOMPARE(visiblePages(), QList<int>{2});
    }

    // Qt looks up a translation by context and source text together, so moving a string to another
    // class silently loses its translation. The case runs lupdate over the panel's sources and
    // compares what it extracts.
    void translationContexts()
    {
        const QString lupdate = QLibraryInfo::path(QLibraryInfo::BinariesPath) + QStringLiteral("/lupdate");
        // The tool is part of Qt's development files and may be absent; the case is then skipped
        // instead of failing.
        if (!QFile::exists(lupdate))
            QSKIP("lupdate is not installed");
        QTemporaryDir dir;
        const QString ts = dir.filePath(QStringLiteral("panel.ts"));
        QProcess run;
        run.start(lupdate, {QStringLiteral(VETPCR_SOURCE_DIR "/inputpanel"), QStringLiteral("-silent"),
                            QStringLiteral("-ts"), ts});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 0);

        QFile file(ts);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QHash<QString, QSet<QString>> found;
        QString context;
        QXmlStreamReader xml(&file);
        // In a .ts file each context element holds a name and then its messages, each with a
        // source text. The loop reacts to start tags alone and files each source under the name
        // read last.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("context")) {
                // Clearing the name lets the next name element set it; the test for an empty
                // context keeps later ones from replacing it.
                context.clear();
            } else if (xml.name() == QLatin1String("name") && context.isEmpty()) {
                context = xml.readElementText();
                // Indexing alone creates the entry, so a context without messages is still
                // reported.
                found[context];
            } else if (xml.name() == QLatin1String("source")) {
                found[context] << xml.readElementText();
            }
        }
        // atEnd() is also true after a parse error, so without this check a damaged file would
        // look like a short one.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // The contexts must match exactly, while the texts below need just be contained, so new
        // strings in a known class do not break the case.
        QCOMPARE(QSet<QString>(found.keyBegin(), found.keyEnd()),
                 (QSet<QString>{QStringLiteral("frmInput2019"), QStringLiteral("frmInputNumber"),
                                QStringLiteral("PinYinChar")}));
        const QSet<QString> panelTexts{QStringLiteral("空格"), QStringLiteral("中"), QStringLiteral("英"),
                                       QStringLiteral("返回"), QStringLiteral("&&123"), QStringLiteral("1 / 3"),
                                       QStringLiteral("\u4E00"), QStringLiteral("q"), QStringLiteral("Form")};
        QVERIFY(found.value(QStringLiteral("frmInput2019")).contains(panelTexts));
        const QSet<QString> padTexts{QStringLiteral("删除"), QStringLiteral("空格"), QStringLiteral("回车"),
                                     QStringLiteral("关闭"), QStringLiteral("-"), QStringLiteral(".")};
        QVERIFY(found.value(QStringLiteral("frmInputNumber")).contains(padTexts));
        const QSet<QString> symbolTexts{QStringLiteral("1 / 3"), QStringLiteral("2 / 3"), QStringLiteral("3 / 3"),
                                        QStringLiteral("&&"), QStringLiteral("^▽^"), QStringLiteral("…")};
        QVERIFY(found.value(QStringLiteral("PinYinChar")).contains(symbolTexts));
    }

    void resetLeavesNothingBehind()
    {
        // A QPointer turns null when its object is destroyed, which proves that the reset deletes
        // the panel and does not just forget it. The next Instance() call makes a new one. The
        // fixture's own panel pointer is stale from the reset on and must not be used.
        QPointer<frmInput2019> old = f->panel;
        TestAccess::reset<frmInput2019>();
        QVERIFY(old.isNull());
        QVERIFY(frmInput2019::Instance() != nullptr);
    }
};

VETPCR_TEST_MAIN(tst_frmInput2019)
#include "tst_frminput2019.moc"
