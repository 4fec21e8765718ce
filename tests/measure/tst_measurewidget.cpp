// The measurement screen through its real widgets in the real main window, on the simulated instrument and the
// stepped clock: the wells page, kits, the mask and program, the start, the plausibility checks, fault codes, the
// stop and the way back, the normal end and the controller events.
#include "MeasureScreenFixture.h"

#include "TextTranslator.h"

#include "platform/SeamJournal.h"
#include "ui/MessageDialog.h"
#include "ui/WidgetCommon.h"

#include <QPixmap>
#include <QTranslator>

namespace {

using Wells = QList<std::tuple<int, QString, int>>;

// Style sheets are compared as whole strings, so a changed space or semicolon here or in Selected
// fails the tests even when the button looks the same.
const QString Unselected = QStringLiteral("background-image: url(:/Channel_Unselection);");

// How late, in the clock's time, the GUI thread handles what is posted to it: a clock timer of the GUI thread posts
// a call to it every 20 ms, and the call notes how long after its posting it ran. On the stepped clock the GUI
// thread's timers fire in any wait of it, also one that handles no events (a join); the posted calls wait for an
// event loop.
class PostedCallProbe : public QObject
{
public:
    PostedCallProbe()
    {
        // The probe is both receiver and context object, so destroying it breaks the connection
        // and drops a queued call that has not run yet; no call can reach a dead probe.
        connect(&m_timer, &ClockTimer::timeout, this, [this] {
            // The posting time is taken when the timer fires and copied into the inner lambda. The
            // difference from the clock at execution is the wait in the event queue: posted at
            // 1000 and run at 1040 gives 40.
            const qint64 posted = Clock::instance()->monotonicMs();
            // The queued connection is essential: receiver and caller share a thread, so a direct
            // or automatic call would run at once and the delay would be 0 even while the event
            // loop is blocked.
            QMetaObject::invokeMethod(
                this,
                [this, posted] {
                    m_worst = qMax(m_worst, Clock::instance()->monotonicMs() - posted);
                    // The hook is optional. It runs from inside the event loop, so it can look at
                    // the screen while another call, such as a mouse click, has not yet returned.
                    if (onCall)
                        onCall();
                },
                Qt::QueuedConnection);
        });
        m_timer.start(20);
    }
    qint64 worstMs() const { return m_worst; }
    std::function<void()> onCall;

private:
    ClockTimer m_timer;
    // Stays 0 when no posted call has run, so a small worst value proves something only if the
    // event loop handled at least one call.
    qint64 m_worst = 0;
};
const QString Selected = QStringLiteral("font: normal 15px;background-image: url(:/Channel_Selection);");

} // namespace

// Qt Test runs each private slot as a test, once per row of the slot with the same name plus
// _data. Each test builds its own fixture, so records, run state and shown messages do not carry
// over from one row to the next.
class TestMeasureWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- wells page ----

    void wells()
    {
        MeasureScreenFixture f;
        QCOMPARE(f.label("nameLabel_1")->text(), QStringLiteral("實驗"));
        QCOMPARE(f.page(), 0);
        QToolButton *start = f.screenButton(QStringLiteral("btnStart"));
        QToolButton *report = f.screenButton(QStringLiteral("btnReport"));
        // Start and report exclude each other: with no sample in a well only the report can be
        // opened, and after the first sample only the start is possible.
        QVERIFY(!start->isEnabled());
        QVERIFY(report->isEnabled());
        for (int well = 1; well <= 8; ++well) {
            QCOMPARE(f.wellButton(well)->text(), QString::number(well));
            QCOMPARE(f.wellButton(well)->styleSheet(), Unselected);
        }

        // The fixture's well numbers run from 1 to 8, while record() counts from 0, so well 3 is
        // record(2).
        f.assign(3, QStringLiteral("S"), 1);
        QVERIFY(start->isEnabled());
        QVERIFY(!report->isEnabled());
        // The button text is the sample id, a line break and the short name of the panel. The
        // neighbouring wells are checked as well, to show that only the assigned one changed.
        QCOMPARE(f.wellButton(3)->text(), QStringLiteral("S\n") + Common::getPanelNameStrShort(PanelType(1)));
        QCOMPARE(f.wellButton(3)->styleSheet(), Selected);
        QCOMPARE(f.wellButton(2)->styleSheet(), Unselected);
        QCOMPARE(f.wellButton(4)->text(), QStringLiteral("4"));
    }

    void shortening_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("whole"); // the button holds every line of the rule's text
        // A first line longer than 14 characters keeps its first 7 and last 7. Here A to G and N
        // to T remain, and the six letters H to M give way to the dots.
        QTest::newRow("20 characters, no break") << "ABCDEFGHIJKLMNOPQRST" << "ABCDEFG...NOPQRST" << false;
        // The rule leaves 14 characters alone, yet whole is false: capitals this wide do not fit
        // the button, so the second cut, by width, still applies.
        QTest::newRow("14 characters") << "ABCDEFGHIJKLMN" << "ABCDEFGHIJKLMN" << false;
        QTest::newRow("break after 14") << "ABCDEFGHIJKLMNOPQ\nXYZ" << "ABCDEFG...KLMNOPQ\nXYZ" << false;
        QTest::newRow("break as character 15") << "ABCDEFGHIJKLMN\nXYZ" << "ABCDEFGHIJKLMN\nXYZ" << false;
        QTest::newRow("break as character 14") << "ABCDEFGHIJKLM\nXYZ" << "ABCDEFGHIJKLM\nXYZ" << true;
        // The line after the break has exactly 14 characters and the whole text 20, so the rule
        // changes nothing and only the button's width shortens it.
        QTest::newRow("break at 5") << "ABCDE\nFGHIJKLMNOPQRS" << "ABCDE\nFGHIJKLMNOPQRS" << false;
        // The numbers of this row: the first line and its break take 6 of 30 characters, which
        // leaves 24 for the second line, 12 from its start and 12 from its end. The dots come on
        // top, so the result has 33 characters.
        QTest::newRow("over 30 with an early break") << "ABCDE\nFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                                     << "ABCDE\nFGHIJKLMNOPQ...YZ0123456789" << false;
        // Both cuts apply in turn. The first line of 17 letters becomes 7, dots and 7, which is 17
        // characters again, 18 with the break. Of 30 that leaves 12, so the second line keeps 6 at
        // each end.
        QTest::newRow("over 30 after the cut") << "ABCDEFGHIJKLMNOPQ\nRSTUVWXYZ0123456789"
                                               << "ABCDEFG...KLMNOPQ\nRSTUVW...456789" << false;
        // As many characters as the first row and the same cut, but narrow ones: the result fits
        // the button, which shows that the second cut goes by pixel width and not by length.
        QTest::newRow("narrow letters") << "iiiiiiiiiiiiiiiiiiii" << "iiiiiii...iiiiiii" << true;
        // Two species of one genus keep what tells them apart.
        QTest::newRow("one genus, the cat's") << "Mycoplasma haemofelis" << "Mycopla...mofelis" << false;
        QTest::newRow("one genus, the dog's") << "Mycoplasma haemocanis" << "Mycopla...mocanis" << false;
    }
    // The short name under the sample id, as the translation gives it, cut in the middle by its rule; a line the
    // button cannot hold is cut further to what it holds.
    void shortening()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(bool, whole);
        MeasureScreenFixture f;
        // Replaces the translation of one source text in the Common context with the row's name.
        // It has to be in place before assign, because the button's text is put together then.
        TextTranslator names("Common", {{QStringLiteral("貓小病毒"), name}});
        f.assign(2, QStringLiteral("AB"), 1);
        // Checks the rule alone, without a button. The comparisons after it cover the rule and the
        // width together.
        QCOMPARE(MeasureWidget::shortenedName(name), shown);
        QToolButton *button = f.wellButton(2);
        const QString ruled = QStringLiteral("AB\n") + shown;
        if (whole)
            QCOMPARE(button->text(), ruled);
        else
            QVERIFY(button->text() != ruled);
        // Ties the button to the shared fitting function, so the expected text follows the font
        // and width in use instead of being fixed in the table.
        QCOMPARE(button->text(), WidgetCommon::fitToButton(ruled, button));
        // Each line is measured on its own, the sample id too. The comparison is strict: a line
        // exactly as wide as the button counts as too wide.
        for (const QString &line : button->text().split(QLatin1Char('\n')))
            QVERIFY2(QFontMetrics(button->font()).horizontalAdvance(line) < button->width(), qPrintable(line));
    }

    void wellTapOpensEditor_data()
    {
        QTest::addColumn<int>("well");
        // The first and the last well are enough to catch an index that is off by one at either
        // end.
        QTest::newRow("well 1") << 1;
        QTest::newRow("well 8") << 8;
    }
    // The editor gets the well's own FAM record, which it writes in place; the shutdown button goes meanwhile.
    void wellTapOpensEditor()
    {
        QFETCH(int, well);
        MeasureScreenFixture f;
        // The spy is created before the click, so the whole list of commands sent while the editor
        // opens is compared and an extra one would fail.
        QSignalSpy commands(f.screen.data(), &IFunWidget::sendCmd);
        QTest::mouseClick(f.wellButton(well), Qt::LeftButton);
        QCOMPARE(f.window->currentDialogWidgetId(), int(IDialogWidget::DLG_SAMPLE_EDIT));
        auto *editor = qobject_cast<SampleEditDlg *>(f.window->currentDialogWidget());
        QVERIFY(editor);
        QCOMPARE(MeasureScreenFixture::commands(commands), QStringList{"34 true"});
        QVERIFY(f.button("btnShutdown")->isHidden());

        // Leaving by cancel must bring the screen back and leave the well as it was, still showing
        // its number.
        QTest::mouseClick(editor->findChild<QToolButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
        QVERIFY(f.screen->isVisible());
        QCOMPARE(f.wellButton(well)->text(), QString::number(well));

        // What the editor saves lands in this well's record and nowhere else.
        f.assign(well, QStringLiteral("W%1").arg(well), 1);
        // Goes through all eight records, so a save that lands in a neighbour or in several wells
        // is caught, not just one that misses its target.
        for (int w = 1; w <= 8; ++w)
            QCOMPARE(f.screen->record(w - 1)->m_sampleId, w == well ? QStringLiteral("W%1").arg(well) : QString());
        QCOMPARE(f.screen->record(well - 1)->m_panelType, 1);
    }

    void reportButtonOpensHistory()
    {
        MeasureScreenFixture f;
        QSignalSpy switches(f.screen.data(), &IFunWidget::switchFunctionWidget);
        QTest::mouseClick(f.screenButton(QStringLiteral("btnReport")), Qt::LeftButton);
        // One click must give one request. Its two arguments are the target screen and -1, and the
        // window's current screen then shows that the request was also carried out.
        QCOMPARE(switches.size(), 1);
        QCOMPARE(switches.at(0).at(0).toInt(), int(IFunWidget::WGT_REVIEW));
        QCOMPARE(switches.at(0).at(1).toInt(), -1);
        QCOMPARE(f.window->currentFunWidgetId(), int(IFunWidget::WGT_REVIEW));
    }

    void shownAgain_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("picture");
        QTest::newRow("Traditional Chinese") << 0 << ":/Reselts_labelHead";
        QTest::newRow("English") << 1 << ":/Reselts_labelHead_en";
        QTest::newRow("Spanish") << 2 << ":/Reselts_labelHead_sp";
        QTest::newRow("Simplified Chinese") << 3 << ":/Reselts_labelHead_zh_jt";
        QTest::newRow("Portuguese") << 4 << ":/Reselts_labelHead_por";
        QTest::newRow("Japanese") << 5 << ":/Reselts_labelHead_jp";
    }
    // Every show takes the language as it is then: the results header and the form's texts; the wells are
    // forgotten.
    void shownAgain()
    {
        QFETCH(int, language);
        QFETCH(QString, picture);
        MeasureScreenFixture f;
        // A sample is set first; without it the check that the wells are forgotten would pass on a
        // screen that forgets nothing.
        f.assign(1, QStringLiteral("S"), 1);
        // The language changes while the screen already exists, so texts and picture set only in
        // the constructor would stay in the old language and fail the checks below.
        SystemConfig::GetInstance()->setSystemLanguage(language);
        // The leading spaces belong to the source text and to its translation. A lookup without
        // them finds nothing, and the button would keep its untranslated text.
        TextTranslator texts("MeasureWidget", {{QStringLiteral("      開始檢測"), QStringLiteral("      Start")},
                                               {QStringLiteral("實驗"), QStringLiteral("Run")}});
        // Going to the main menu and back makes the screen be shown a second time, which is the
        // event under test.
        f.request(IFunWidget::WGT_MAINMENU);
        f.request(IFunWidget::WGT_MEASURE);
        QCOMPARE(f.screenLabel(QStringLiteral("Reselts_labelHead"))->styleSheet(),
                 QStringLiteral("QLabel#Reselts_labelHead{font: normal 18px;color: #5F5D5D;background-image: url(%1);}")
                     .arg(picture));
        // A missing resource gives a null pixmap of size 0 by 0, so this also catches a picture
        // name that exists in the style sheet but not in the resources.
        QCOMPARE(QPixmap(picture).size(), QSize(455, 50)); // each language has its own picture
        QCOMPARE(f.screenButton(QStringLiteral("btnStart"))->text(), QStringLiteral("      Start"));
        QCOMPARE(f.label("nameLabel_1")->text(), QStringLiteral("Run"));
        QVERIFY(f.screen->record(0)->m_sampleId.isEmpty());
        QCOMPARE(f.wellButton(1)->text(), QStringLiteral("1"));
    }

    // ---- kits ----

    void kits()
    {
        MeasureScreenFixture f;
        // Well 2 is filled before the kit goes into well 1, to show that a kit overwrites what its
        // following wells held: T is gone afterwards and S stands in both.
        f.assign(2, QStringLiteral("T"), 1);
        f.assign(1, QStringLiteral("S"), 61);
        f.assign(5, QStringLiteral("K"), 62);
        // Takes well numbers with both ends included and returns the panels stored there, so
        // panels(5, 7) reads records 4, 5 and 6.
        auto panels = [&](int from, int to) {
            QList<int> out;
            for (int i = from; i <= to; ++i)
                out << f.screen->record(i - 1)->m_panelType;
            return out;
        };
        // The kit number itself is not stored. Kit 61 turns into panel 13 in the chosen well and
        // 32 in the next; kit 62 adds 36 in a third well.
        QCOMPARE(panels(1, 2), (QList<int>{13, 32}));
        QCOMPARE(f.screen->record(1)->m_sampleId, QStringLiteral("S"));
        QCOMPARE(panels(5, 7), (QList<int>{13, 32, 36}));
        for (int i : {5, 6, 7})
            QCOMPARE(f.screen->record(i - 1)->m_sampleId, QStringLiteral("K"));
        QCOMPARE(f.wellButton(2)->text(), QStringLiteral("S\n") + MeasureWidget::shortenedName(Common::getPanelNameStrShort(PanelType(32))));
        // A two-well kit fills two wells only; panel 0 is a component like any other (kit 63 ends in it).
        for (int well : {3, 4, 8}) {
            QVERIFY(f.screen->record(well - 1)->m_sampleId.isEmpty());
            QCOMPARE(f.wellButton(well)->styleSheet(), Unselected);
        }
        f.assign(3, QStringLiteral("Z"), 63);
        QCOMPARE(panels(3, 4), (QList<int>{57, 0}));
        // The sample id proves that well 4 was filled, which its panel value of 0 alone would not
        // make plain.
        QCOMPARE(f.screen->record(3)->m_sampleId, QStringLiteral("Z"));

        // The editor refuses a two-well kit in the last well of a row: nothing changes and the editor stays open.
        QTest::mouseClick(f.wellButton(8), Qt::LeftButton);
        auto *editor = qobject_cast<SampleEditDlg *>(f.window->currentDialogWidget());
        QVERIFY(editor);
        editor->findChild<QLineEdit *>(QStringLiteral("ch_patientLineEdit"))->setText(QStringLiteral("Y"));
        // The button is found by its id in the group, and that id is the kit's number.
        editor->findChild<QButtonGroup *>()->button(63)->click();
        f.shown.clear();
        // The answer is arranged before the click, because the click on save is what raises the
        // message that has to be answered.
        f.answer();
        QTest::mouseClick(editor->findChild<QToolButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
        QCOMPARE(f.shown, QStringList{QStringLiteral("該孔位不能使用貓艾滋/白血/傳腹項目！")});
        // Compares the pointer, not just the kind of dialog: the same editor must still be open,
        // with what was typed in it, and not a new one.
        QCOMPARE(f.window->currentDialogWidget(), editor);
        QVERIFY(f.screen->record(7)->m_sampleId.isEmpty());
        QTest::mouseClick(editor->findChild<QToolButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
        f.flushDeletes();
        QCOMPARE(f.screen->record(7)->m_panelType, int(PANEL_NONE));
        QCOMPARE(f.wellButton(8)->styleSheet(), Unselected);

        // An expanded well is an ordinary well from then on: a change to its neighbour stays.
        f.assign(2, QStringLiteral("U"), 1);
        // Well 1 keeps its panel 13 although well 2 no longer holds the other half; the two
        // records are not linked once the kit has been expanded.
        QCOMPARE(panels(1, 2), (QList<int>{13, 1}));
        QCOMPARE(f.screen->record(1)->m_sampleId, QStringLiteral("U"));
    }

    // ---- start ----

    void start_data()
    {
        QTest::addColumn<Wells>("wells");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("estimate");
        // Bit well-1 of the mask stands for the well, and a dual panel also sets bit well-1+8:
        // well 3 gives bits 2 and 10, 0x0404. The estimate has 14 for each set bit, here 28, and
        // the sum is 3455.
        QTest::newRow("dual panel 13 in well 3") << Wells{{3, "ABC", 13}} << 0x0404 << int(PCR_ARG_RNA) << 765 + 28 + 2632 + 30;
        QTest::newRow("single panel 1 in well 3") << Wells{{3, "ABC", 1}} << 0x0004 << int(PCR_ARG_DNA) << 165 + 14 + 2632 + 30;
        // Panel 7 sets bit 0 and the dual panel 13 in well 2 sets bits 1 and 9, so the mask is
        // 0x0203. Three bits make 42 of the estimate. Together the two panels choose another
        // program than panel 13 does alone.
        QTest::newRow("panels 7 and 13") << Wells{{1, "S", 7}, {2, "ABC", 13}} << 0x0203 << int(PCR_ARG_RNA2)
                                         << 765 + 42 + 3032 + 30;
        // The same sum as in the other rows, already added up: 165 + 28 + 2632 + 30 = 2855.
        QTest::newRow("panels 1 and 3") << Wells{{1, "S", 1}, {2, "ABC", 3}} << 0x0003 << int(PCR_ARG_DNA) << 2855;
        // The first id has exactly 6 characters, the longest length that the toggle check expects
        // uncut; the second has to be shortened.
        QTest::newRow("ids short and long") << Wells{{1, "milo-1", 1}, {4, "cattery-north-0042ab", 1}} << 0x0009
                                            << int(PCR_ARG_DNA) << 165 + 28 + 2632 + 30;
        // The ids differ in their last character alone, so a toggle that kept only the beginning
        // would show both samples alike.
        QTest::newRow("ids that differ at their end") << Wells{{1, "CAT-2026-0001", 1}, {2, "CAT-2026-0002", 1}} << 0x0003
                                                      << int(PCR_ARG_DNA) << 165 + 28 + 2632 + 30;
    }
    void start()
    {
        QFETCH(Wells, wells);
        QFETCH(int, mask);
        QFETCH(int, program);
        QFETCH(int, estimate);
        MeasureScreenFixture f;
        for (const auto &[well, id, panel] : wells)
            f.assign(well, id, panel);
        // Created after the wells are assigned, so commands sent while the samples were being
        // entered do not mix with those of the start.
        QSignalSpy commands(f.screen.data(), &IFunWidget::sendCmd);
        QTest::mouseClick(f.screenButton(QStringLiteral("btnStart")), Qt::LeftButton);

        // The list is compared as a whole, so the order of the commands and the absence of others
        // are part of what is checked.
        QCOMPARE(MeasureScreenFixture::commands(commands),
                 (QStringList{"51 false", "59 false", "28 false", "29 false", "34 true"}));
        QCOMPARE(f.screen->runState(), MeasureWidget::RunState::Running);
        QCOMPARE(int(f.screen->channelMask()), mask);
        QCOMPARE(f.screen->pcrArg(), program);
        QVERIFY(f.screen->machine());
        QCOMPARE(f.gauge()->getMaxValue(), estimate);
        // The gauge counts down one for each second and has taken its first step by the time the
        // click returns, hence one below its maximum.
        QCOMPARE(f.gauge()->getValue(), estimate - 1);
        QVERIFY(f.gauge()->isVisible());
        QVERIFY(f.button("backBtn")->isHidden());
        QVERIFY(!f.button("homeBtn")->isEnabled());

        // The sixteen records form two halves: records 8 to 15 must repeat panel and sample id of
        // records 0 to 7, for single panels and empty wells too.
        for (int w = 0; w < 8; ++w) {
            QCOMPARE(f.screen->record(w + 8)->m_panelType, f.screen->record(w)->m_panelType);
            QCOMPARE(f.screen->record(w + 8)->m_sampleId, f.screen->record(w)->m_sampleId);
        }
        QSet<QString> togglesRead;
        for (int well = 1; well <= 8; ++well) {
            QString id;
            for (const auto &[w, sampleId, panel] : wells)
                if (w == well)
                    id = sampleId;
            QToolButton *toggle = f.toggle(well);
            // Only wells with a sample get a toggle that is checked and can be used. The empty
            // ones stay off and show their number.
            QCOMPARE(toggle->isChecked(), !id.isEmpty());
            QCOMPARE(toggle->isEnabled(), !id.isEmpty());
            // Each id as far as its toggle holds it.
            const QString text = toggle->text();
            if (id.size() <= 6) {
                QCOMPARE(text, id.isEmpty() ? QString::number(well) : id);
            } else {
                const qsizetype dots = text.indexOf(QLatin1String("..."));
                // A shortened id must be a true beginning of the id, three dots and a true end of
                // it, with at least one character on each side, and longer than the 6 characters
                // that are shown uncut.
                QVERIFY2(dots > 0 && text.size() > 6 && id.startsWith(text.left(dots)) && id.endsWith(text.mid(dots + 3))
                             && text.size() > dots + 3,
                         qPrintable(text));
                QVERIFY(QFontMetrics(toggle->font()).horizontalAdvance(text) < toggle->width());
            }
            if (!id.isEmpty())
                togglesRead << text;
        }
        // Wells of different samples never read the same.
        QCOMPARE(togglesRead.size(), wells.size());
        // The set drops equal texts, so two wells that read the same would have made it smaller
        // than the number of wells.
        QCOMPARE(f.page(), 1);
        QCOMPARE(f.screenButton(QStringLiteral("btnRunStop"))->text(), QStringLiteral("停止"));
        QCOMPARE(f.screenButton(QStringLiteral("btnRunStop"))->styleSheet(), QStringLiteral("background-image: url(:/btnstop);"));
        QVERIFY(f.ruler()->isVisible());
        QVERIFY(f.screenLabel(QStringLiteral("lidLabel"))->isVisible());
        QVERIFY(f.screenLabel(QStringLiteral("SameInfoLabel"))->isHidden());
        QVERIFY(f.screenButton(QStringLiteral("btnRunStop_2"))->isHidden());
    }

    // Nothing is sent to the instrument, and no board output is touched, until btnStart.
    void nothingBeforeStart()
    {
        // The journal is emptied and switched on before the fixture exists, so outputs touched
        // while the window and the screen are being built are recorded too.
        SeamJournal::clear();
        SeamJournal::setEnabled(true);
        MeasureScreenFixture f;
        f.assign(1, QStringLiteral("S"), 1);
        QVERIFY(!f.screen->machine());
        // The key click's buzzer and the back light are the shell's; the instrument's outputs are GPIO, PWM and SPI.
        auto outputs = [] {
            // Keeps the journal entries whose prefix names a GPIO, PWM or SPI access. The others
            // are left out, as the buzzer and the back light would otherwise count as output.
            QStringList board;
            for (const QString &e : SeamJournal::entries())
                if (e.startsWith(QLatin1String("sysfs /sys/class/gpio")) || e.startsWith(QLatin1String("sysfs /sys/class/pwm"))
                    || e.startsWith(QLatin1String("spi ")))
                    board << e;
            return board;
        };
        QVERIFY2(outputs().isEmpty(), qPrintable(outputs().join(QLatin1Char('\n'))));
        QCOMPARE(f.sim->state().lidDuty, 0.0);
        QTest::mouseClick(f.screenButton(QStringLiteral("btnStart")), Qt::LeftButton);
        // The counterpart of the check before the start: the same filter now finds entries, so the
        // earlier empty list was not due to a journal or prefix that matches nothing.
        QVERIFY(!outputs().isEmpty());
        // The journal is shared by the whole process, so it is switched off and emptied for the
        // tests that follow.
        SeamJournal::setEnabled(false);
        SeamJournal::clear();
    }

    void gauge_data()
    {
        QTest::addColumn<QList<double>>("block");
        QTest::addColumn<double>("lid");
        QTest::addColumn<double>("ruler");
        QTest::addColumn<QString>("label");
        QTest::newRow("cold block: 20") << QList<double>{12.0} << 22.26 << 20.0 << "lid:22.3";
        // Both values are rounded to one decimal: 37.26 is shown as 37.3 and 104.94 as 104.9. The
        // ruler has the number itself, the label a text.
        QTest::newRow("one decimal") << QList<double>{12.0, 26.0, 37.26} << 104.94 << 37.3 << "lid:104.9";
        // The block climbs in steps of 15 at most, because a large jump between two readings is
        // counted as an outlier and not taken over. The last value, 112.34, is then held at 100.
        QTest::newRow("hot block: 100") << QList<double>{12.0, 26.0, 40.0, 55.0, 70.0, 85.0, 100.0, 112.34} << 96.0
                                        << 100.0 << "lid:96.0";
    }
    // Every 400 ms of the clock the ruler shows the block within 20 to 100 and the label the lid.
    void gauge()
    {
        QFETCH(QList<double>, block);
        QFETCH(double, lid);
        QFETCH(double, ruler);
        QFETCH(QString, label);
        MeasureScreenFixture f;
        f.start();
        for (double t : block)
            f.screen->run()->takeBlockTemperature(t);
        f.screen->run()->takeLidTemperature(lid);
        // One millisecond short of the interval the old label must still stand; the next
        // millisecond completes the 400. Together the two steps fix the period and rule out a
        // refresh on each reading.
        f.clock->advance(399);
        QVERIFY(f.screenLabel(QStringLiteral("lidLabel"))->text() != label);
        f.clock->advance(1);
        QCOMPARE(f.ruler()->getValue(), ruler);
        QCOMPARE(f.screenLabel(QStringLiteral("lidLabel"))->text(), label);
    }

    // ---- plausibility ----

    void plausibility_data()
    {
        QTest::addColumn<bool>("lid");
        QTest::addColumn<QList<double>>("readings");
        QTest::addColumn<QStringList>("shown");
        // Rows that end in a message carry 0.0 here, which is not compared, since the ruler is
        // read only when the run goes on.
        QTest::addColumn<double>("reference");  // the block reading the ruler shows while the run goes on
        // Appends n copies of value to the given first readings: times({30.0}, 50.0, 6) is 30
        // followed by six times 50.
        auto times = [](QList<double> first, double value, int n) {
            for (int i = 0; i < n; ++i)
                first << value;
            return first;
        };
        const QStringList none;
        QTest::newRow("first block 8.0") << false << QList<double>{8.0} << QStringList{"室溫過低！"} << 0.0;
        QTest::newRow("first block 12.0") << false << QList<double>{12.0} << none << 20.0;
        // Each 50 is compared with the accepted 30, not with the 50 before it. Otherwise the
        // second one would look normal and the count would never reach its limit.
        QTest::newRow("six block jumps") << false << times({30.0}, 50.0, 6) << none << 30.0;
        QTest::newRow("seventh block jump") << false << times({30.0}, 50.0, 7) << QStringList{"制冷片傳感器異常！"} << 0.0;
        // Thirteen jumps are 7 + 6: the seventh shows the message and clears the count, and the
        // remaining six stay below the limit. Without the reset there would be further messages.
        QTest::newRow("jump counter reset") << false << times({30.0}, 50.0, 13) << QStringList{"制冷片傳感器異常！"} << 0.0;
        // From 120 to 126 is no jump, so these readings count as too hot only. The reference stays
        // at 120, which the ruler shows as its upper end, 100.
        QTest::newRow("block above 125 six times") << false << times({120.0}, 126.0, 6) << none << 100.0;
        QTest::newRow("block above 125 seven times") << false << times({120.0}, 126.0, 7) << QStringList{"制冷片超溫！"} << 0.0;
        QTest::newRow("first lid 8.0") << true << QList<double>{8.0} << QStringList{"室溫過低！"} << 0.0;
        QTest::newRow("first lid 12.0") << true << QList<double>{12.0} << none << 20.0;
        // From 40 to 71 is 31 and counts; from 40 to 70 is exactly 30 and does not. The sixth
        // reading therefore leaves the count at five, one short of the stop. The ruler shows 20,
        // as no block reading was given.
        QTest::newRow("five lid jumps, one of exactly 30") << true << times(times({40.0}, 71.0, 5), 70.0, 1) << none << 20.0;
        QTest::newRow("sixth lid jump") << true << times({40.0}, 71.0, 6) << QStringList{"熱蓋傳感器異常！"} << 0.0;
        QTest::newRow("lid above 125 twenty times") << true << times({110.0}, 126.0, 20) << none << 20.0;
        QTest::newRow("lid above 125 21 times") << true << times({110.0}, 126.0, 21) << QStringList{"熱蓋超溫！"} << 0.0;
        // 41 readings are 21 + 20: the message comes at the 21st, the count starts again, and the
        // other 20 do not reach the limit a second time.
        QTest::newRow("lid over counter reset") << true << times({110.0}, 126.0, 41) << QStringList{"熱蓋超溫！"} << 0.0;
    }
    // Single outliers are absorbed; the count that stops the run shows its message once, and confirming it starts
    // the count again. A counted reading never becomes the reference.
    void plausibility()
    {
        QFETCH(bool, lid);
        QFETCH(QList<double>, readings);
        QFETCH(QStringList, shown);
        QFETCH(double, reference);
        MeasureScreenFixture f;
        f.start();
        for (double t : readings)
            lid ? f.screen->run()->takeLidTemperature(t) : f.screen->run()->takeBlockTemperature(t);
        QCOMPARE(f.shown, shown);
        QCOMPARE(f.screen->runState(), shown.isEmpty() ? MeasureWidget::RunState::Running : MeasureWidget::RunState::Stopped);
        if (shown.isEmpty()) {
            // The ruler follows the clock, not the readings, so one full interval has to pass
            // before it shows the reference.
            f.clock->advance(400);
            QCOMPARE(f.ruler()->getValue(), reference);
        } else {
            // The log line must be there exactly when the message is the one about a too cold
            // room. It is written in simplified characters and the message in traditional ones, so
            // the two texts have to be kept apart.
            QCOMPARE(capturedDebug().contains(QStringLiteral("室温过低!!!")), shown.first() == QStringLiteral("室溫過低！"));
            QVERIFY(f.screen->stopThread()->isRunning());
        }
    }

    void faultCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("message");
        // Codes 0 and 5 have no message: they are logged, and the run goes on without a stop. They
        // enclose the four codes that end it.
        QTest::newRow("0: heat-sink sensor") << 0 << "" << "";
        QTest::newRow("1") << 1 << "MachineHeatUpErr!!!" << "儀器製冷片升溫異常!!!";
        QTest::newRow("2") << 2 << "MachineHeatDownErr!!!" << "儀器製冷片降溫異常!!!";
        QTest::newRow("3") << 3 << "MachineCoverUpErr!!!" << "儀器熱蓋升溫異常!!!";
        QTest::newRow("4") << 4 << "MachineCoverUpDownErr!!!" << "儀器熱蓋降溫異常!!!";
        QTest::newRow("5: unknown") << 5 << "" << "";
    }
    void faultCodes()
    {
        QFETCH(int, code);
        QFETCH(QString, word);
        QFETCH(QString, message);
        MeasureScreenFixture f;
        f.start();
        // Removes what the start logged, so the lines found below come from the fault.
        capturedDebug().clear();
        f.screen->run()->takeFault(MachineFault(code));
        QVERIFY2(capturedDebug().contains(QStringLiteral("DealTestStatue %1").arg(code)), qPrintable(capturedDebug().join('\n')));
        if (message.isEmpty()) {
            QVERIFY(f.shown.isEmpty());
            QCOMPARE(f.screen->runState(), MeasureWidget::RunState::Running);
            // Besides the run state, the stop thread must be idle, as a stop begun behind a
            // running screen would switch the heaters off unnoticed.
            QVERIFY(!f.screen->stopThread()->isRunning());
            return;
        }
        QCOMPARE(f.shown, QStringList{message});
        QVERIFY(capturedDebug().contains(word));
        QCOMPARE(f.screen->runState(), MeasureWidget::RunState::Stopped);
    }

    // ---- stop ----

    // The user's stop: the GUI thread goes on while the engine's stop runs in the stop thread; the stop ends with
    // the engine's threads and the board's outputs off, and the run page in its finished look.
    void userStop()
    {
        MeasureScreenFixture f;
        f.start();
        // Gives the engine three seconds of clock time, so that the lid thread is really running
        // and the stop has something to end.
        f.clock->advance(3000);
        QVERIFY(f.screen->machine()->lidThread()->isRunning());
        f.stopByUser();
        QCOMPARE(f.shown, QStringList{"是否停止實驗？ 若停止，試劑將作廢！"});
        QCOMPARE(f.screen->runState(), MeasureWidget::RunState::Stopped);
        MachineStop_HeatThread *stop = f.screen->stopThread();
        QCOMPARE(stop->objectName(), QStringLiteral("heatMachineStopThread"));
        // The engine's stop has begun and sleeps in the stop thread while this thread handles its events.
        QVERIFY(f.clock->runUntil([&] { return !f.screen->machine()->isRunning(); }, 1));
        QCoreApplication::processEvents();
        // The stop is still at work after the events were handled, so the finished look checked
        // next was not waited for but shown at once.
        QVERIFY(stop->isRunning());

        QCOMPARE(f.screenButton(QStringLiteral("btnRunStop"))->text(), QStringLiteral("返回"));
        QCOMPARE(f.screenButton(QStringLiteral("btnRunStop"))->styleSheet(),
                 QStringLiteral("background-image: url(:/back_unChecked);"));
        QVERIFY(f.gauge()->isHidden());
        QCOMPARE(f.gauge()->getValue(), 0);
        QVERIFY(f.ruler()->isHidden());
        QVERIFY(f.screenLabel(QStringLiteral("SameInfoLabel"))->isVisible());
        QVERIFY(f.screenButton(QStringLiteral("btnRunStop_2"))->isHidden());

        f.finishStop();
        // isFinished holds only for a thread that has run and ended, whereas a thread that was
        // never started also satisfies the check on the next line.
        QVERIFY(f.screen->machine()->lidThread()->isFinished());
        QVERIFY(!f.screen->machine()->heatThread()->isRunning());
        f.checkOutputsOff();

        // A later early end stops again: the finished stop thread starts once more.
        f.screen->run()->takeFault(MachineFault::LidOutOfBand);
        QVERIFY(stop->isRunning());
        // Lets the second stop end, so that its thread is not left running when the fixture is
        // taken down.
        f.finishStop();
    }

    void stopDeclined()
    {
        MeasureScreenFixture f;
        f.start();
        // A known block reading, so that the ruler at the end can show that the run still displays
        // its values after the question.
        f.screen->run()->takeBlockTemperature(30.0);
        f.answer({QStringLiteral("cancelBtn")});
        QTest::mouseClick(f.screenButton(QStringLiteral("btnRunStop")), Qt::LeftButton);
        QCOMPARE(f.shown, QStringList{"是否停止實驗？ 若停止，試劑將作廢！"});
        QCOMPARE(f.screen->runState(), MeasureWidget::RunState::Running);
        QVERIFY(!f.screen->stopThread()->isRunning());
        QCOMPARE(f.screenButton(QStringLiteral("btnRunStop"))->text(), QStringLiteral("停止"));
        // The value is taken after the question was declined. One second later it must be exactly
        // one lower, so the countdown neither stopped nor began again.
        const int before = f.gauge()->getValue();
        f.clock->advance(1000);
        QCOMPARE(f.gauge()->getValue(), before - 1);
        QVERIFY(f.gauge()->isVisible());
        QCOMPARE(f.ruler()->getValue(), 30.0);
    }

    void wayBack_data()
    {
        QTest::addColumn<bool>("finished");
        QTest::newRow("stopped") << false;
        QTest::newRow("finished") << true;
    }
    // From a stopped or finished run back to the wells page: the shell's controls come back and the wells are
    // forgotten.
    void wayBack()
    {
        QFETCH(bool, finished);
        MeasureScreenFixture f;
        // These samples give the mask 0x0109: panel 13 sets bits 0 and 8, well 4 sets bit 3. The
        // new run at the end must have none of the last two.
        f.start({{1, QStringLiteral("S"), 13}, {4, QStringLiteral("T"), 1}});
        if (finished) {
            f.screen->run()->takeEnd(true);
        } else {
            f.stopByUser();
            f.finishStop();
        }
        f.answer();
        QSignalSpy commands(f.screen.data(), &IFunWidget::sendCmd);
        QTest::mouseClick(f.screenButton(QStringLiteral("btnRunStop")), Qt::LeftButton);
        // The exact sequence is expected, including 59 true, which is sent twice. Leaving the page
        // and showing the wells again must give back all that the start took away.
        QCOMPARE(MeasureScreenFixture::commands(commands), (QStringList{"59 true", "51 true", "59 true", "34 false"}));
        QCOMPARE(f.screen->runState(), MeasureWidget::RunState::Idle);
        QCOMPARE(f.page(), 0);
        QVERIFY(f.button("btnShutdown")->isVisible());
        for (int well = 1; well <= 8; ++well) {
            QVERIFY(f.screen->record(well - 1)->m_sampleId.isEmpty());
            QCOMPARE(f.wellButton(well)->text(), QString::number(well));
            // The toggles of the run page go back to enabled and unchecked, also those of the
            // wells that were empty and therefore disabled.
            QVERIFY(f.toggle(well)->isEnabled());
            QVERIFY(!f.toggle(well)->isChecked());
        }
        QVERIFY(!f.screenButton(QStringLiteral("btnStart"))->isEnabled());
        QVERIFY(f.screenButton(QStringLiteral("btnReport"))->isEnabled());

        // The next run releases the earlier one's engine and starts afresh.
        QPointer<MachineStop_HeatThread> earlier = f.screen->stopThread();
        f.start();
        QVERIFY(earlier.isNull());
        QCOMPARE(f.screen->channelMask(), 0x0001);
    }

    // A start within a second of a confirmed stop: the earlier run's stop (its heaters held off for 5 s) goes on in
    // its thread while the screen keeps answering behind a busy box, and the new run begins only once that stop has
    // ended, with the board's outputs as it left them.
    void aQuickRestartDoesNotHoldTheScreen()
    {
        MeasureScreenFixture f;
        f.start();
        f.clock->advance(3000);
        f.stopByUser();
        // The reference for both time limits below: the restart must come within 1000 ms of it and
        // the new run no earlier than 5000 ms after it.
        const qint64 stoppedAt = f.clock->monotonicMs();
        QPointer<MachineStop_HeatThread> earlier = f.screen->stopThread();
        QVERIFY(earlier->isRunning());
        f.answer();
        // The way back is taken while the earlier stop is still at work, so the wells page has to
        // be usable with that thread running.
        QTest::mouseClick(f.screenButton(QStringLiteral("btnRunStop")), Qt::LeftButton);
        QCOMPARE(f.page(), 0);
        f.assign(1, QStringLiteral("S2"), 1);
        f.clock->advance(500);

        PostedCallProbe probe;
        QStringList busy;
        // Called from the event loop while the click on start is still waiting. It notes each
        // different text once, so a box that stays open for seconds gives a single entry.
        probe.onCall = [&] {
            for (const QString &text : visibleMessageBoxTexts())
                if (!busy.contains(text))
                    busy << text;
        };
        bool earlierEnded = false;
        QByteArray heaters;
        // The state is recorded at the moment the new run begins. Read after the click, the
        // outputs could already have been changed by the new run and would say nothing about the
        // earlier stop.
        QObject::connect(Instrument::instance(), &Instrument::runBegins, f.screen.data(), [&] {
            earlierEnded = earlier.isNull();
            heaters = MeasureScreenFixture::board("/sys/class/pwm/pwmchip5/pwm0/enable")
                    + MeasureScreenFixture::board("/sys/class/pwm/pwmchip6/pwm0/enable");
        });
        // Guards the scenario itself: if the steps above took longer than a second, the test would
        // no longer cover a quick restart.
        QVERIFY(f.clock->monotonicMs() - stoppedAt < 1000);
        // The click returns once the new run is going, so the wait for the earlier stop happens
        // inside it; the probe shows that events are handled during that time.
        QTest::mouseClick(f.screenButton(QStringLiteral("btnStart")), Qt::LeftButton);
        QCOMPARE(f.screen->runState(), MeasureWidget::RunState::Running);
        QCOMPARE(f.page(), 1);
        QVERIFY(earlierEnded);
        // The two enable values put together, one digit for each of the two PWM outputs: both were
        // off when the new run began.
        QCOMPARE(heaters, QByteArray("00"));
        QVERIFY(f.clock->monotonicMs() - stoppedAt >= 5000);
        // Lets calls that are still queued run, so that their delay is part of the worst value
        // checked next.
        f.clock->advance(1000);
        // The timer posts every 20 ms. A wait that blocked the event loop for the rest of the stop
        // would show up as a delay of several seconds.
        QVERIFY2(probe.worstMs() <= 100, qPrintable(QString::number(probe.worstMs())));
        QCOMPARE(busy, QStringList{QStringLiteral("上一次實驗正在停止，請稍候...")});
        QVERIFY(visibleMessageBoxTexts().isEmpty());
    }

    // ---- normal end ----

    void normalEnd()
    {
        MeasureScreenFixture f;
        f.start({{2, QStringLiteral("S"), 1}});
        // An end reported with false changes nothing: no message, and the run goes on. Only the
        // same call with true finishes it.
        f.screen->run()->takeEnd(false);
        QCOMPARE(f.screen->runState(), MeasureWidget::RunState::Running);
        QVERIFY(f.shown.isEmpty());

        f.screen->run()->takeEnd(true);
        QCOMPARE(f.shown, QStringList{"實驗完成！"});
        QCOMPARE(f.screen->runState(), MeasureWidget::RunState::Finished);
        QVERIFY(f.screenLabel(QStringLiteral("SameInfoLabel"))->isVisible());
        QVERIFY(f.ruler()->isHidden());
        QVERIFY(f.gauge()->isHidden());
        QVERIFY(f.screenButton(QStringLiteral("btnRunStop_2"))->isVisible());
        QCOMPARE(f.screenButton(QStringLiteral("btnRunStop"))->text(), QStringLiteral("返回"));
        // A normal end needs no stop, so the stop thread must not have been started, unlike after
        // a fault or the user's stop.
        QVERIFY(!f.screen->stopThread()->isRunning());
    }

    void engineEndAfterAnEarlyEnd_data()
    {
        QTest::addColumn<QString>("ending");  // "fault", "light" or "reading"
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("fault code") << "fault" << QStringList{"儀器製冷片升溫異常!!!"};
        QTest::newRow("the light") << "light" << QStringList{"儀器光源異常!!!"};
        QTest::newRow("a fluorescence read that measured nothing") << "reading" << QStringList{"儀器螢光讀取異常!!!"};
    }
    // An engine's end that arrives after the run failed (queued before its stop took hold) leaves the failure on the
    // screen: no "實驗完成！" after the failure's message, no results button.
    void engineEndAfterAnEarlyEnd()
    {
        QFETCH(QString, ending);
        QFETCH(QStringList, shown);
        MeasureScreenFixture f;
        f.start();
        if (ending == QLatin1String("fault"))
            f.screen->run()->takeFault(MachineFault::BlockHeating);
        else if (ending == QLatin1String("light"))
            f.screen->run()->takeLightFailure();
        else
            f.screen->run()->takeReadingFailure();
        // The late end reports success, the case that would replace the failure if the run state
        // were not looked at first.
        f.screen->run()->takeEnd(true);
        QCOMPARE(f.shown, shown);
        QCOMPARE(f.screen->runState(), MeasureWidget::RunState::Stopped);
        QVERIFY(f.screenButton(QStringLiteral("btnRunStop_2"))->isHidden());
        // Checked apart from the hidden button, since the results could be marked as ready without
        // being offered on the screen.
        QVERIFY(!f.screen->isResultReady());
    }

    // ---- controller events ----

    void controllerEvents_data()
    {
        QTest::addColumn<QString>("state");   // "idle", "run" or "stopped"
        QTest::addColumn<int>("event");
        QTest::addColumn<QVariant>("value");
        // The run state as a number: 0 is idle, 1 running, 2 finished and 3 stopped. A row whose
        // number matches its starting state expects the event to leave the state alone.
        QTest::addColumn<int>("after");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<int>("screenAfter");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QStringList>("shown");
        // Builds a frame of ten bytes: seven fixed ones, the result at index 7, then 00 and fb.
        // The rows differ in that one byte.
        auto frame = [](int result) { return QVariant(QByteArray::fromHex("fa01000c030293") + QByteArray(1, char(result)) + QByteArray::fromHex("00fb")); };
        const QStringList none;
        // The two commands that give the controls back; the rows that end or release a run share
        // them.
        const QStringList giveBack{"28 true", "29 true"};
        const int measure = IFunWidget::WGT_MEASURE, menu = IFunWidget::WGT_MAINMENU;
        // A time of 120 is answered with the command 2 0, while -1 in the next row gives the
        // controls back instead. In both the run goes on.
        QTest::newRow("7 run") << "run" << 7 << QVariant(120) << 1 << QStringList{"2 0"} << measure << "WS_GET_TIMES 120" << none;
        QTest::newRow("7 run, -1") << "run" << 7 << QVariant(-1) << 1 << giveBack << measure << "WS_GET_TIMES -1" << none;
        QTest::newRow("7 idle") << "idle" << 7 << QVariant(120) << 0 << none << measure << "" << none;
        QTest::newRow("9 run, done") << "run" << 9 << frame(1) << 2 << giveBack << menu << "WS_TIMESEQ_DONE"
                                     << QStringList{"實驗完成！"};
        QTest::newRow("9 run, file refused") << "run" << 9 << frame(2) << 4 << giveBack << measure << "timefile err" << none;
        // A result other than 1 or 2 is ignored without a log line, and so is a frame too short to
        // hold the result byte, as in the next row.
        QTest::newRow("9 run, other result") << "run" << 9 << frame(3) << 1 << none << measure << "" << none;
        QTest::newRow("9 run, short frame") << "run" << 9 << QVariant(QByteArray::fromHex("fa0100")) << 1 << none << measure
                                            << "" << none;
        QTest::newRow("9 idle, done") << "idle" << 9 << frame(1) << 0 << none << measure << "" << none;
        QTest::newRow("10 run") << "run" << 10 << QVariant(0) << 5 << giveBack << measure << "WS_TIMESEQ_TIMEOUT" << none;
        QTest::newRow("10 idle") << "idle" << 10 << QVariant(0) << 0 << none << measure << "" << none;
        // The confirmation of a stop counts only when the run is already stopped. During a run, as
        // in the next row, it leaves state and screen unchanged.
        QTest::newRow("11 stopped") << "stopped" << 11 << QVariant() << 3 << giveBack << menu << "WS_STOP_TEST_DONE" << none;
        QTest::newRow("11 run") << "run" << 11 << QVariant() << 1 << none << measure << "" << none;
        QTest::newRow("12 run") << "run" << 12 << QVariant() << 1 << none << measure << "WS_ITEM_TEST_DATA" << none;
        QTest::newRow("12 idle") << "idle" << 12 << QVariant() << 0 << none << measure << "" << none;
        // This event is taken in any of the two states tested: idle and running both change to 7,
        // with no command and no message.
        QTest::newRow("30 idle") << "idle" << 30 << QVariant() << 7 << none << measure << "" << none;
        QTest::newRow("30 run") << "run" << 30 << QVariant() << 7 << none << measure << "" << none;
        QTest::newRow("unknown") << "idle" << 99 << QVariant() << 0 << none << measure << "default..." << none;
    }
    // Controller events reach the screen through the main window; those whose condition does not hold change
    // nothing.
    void controllerEvents()
    {
        QFETCH(QString, state);
        QFETCH(int, event);
        QFETCH(QVariant, value);
        QFETCH(int, after);
        QFETCH(QStringList, commands);
        QFETCH(int, screenAfter);
        QFETCH(QString, log);
        QFETCH(QStringList, shown);
        MeasureScreenFixture f;
        if (state != QLatin1String("idle"))
            f.start();
        if (state == QLatin1String("stopped")) {
            f.stopByUser();
            f.finishStop();
        }
        // Starting and stopping has already produced messages and log lines, so both are emptied,
        // and the spy is made only now. What is compared belongs to the one event.
        f.shown.clear();
        capturedDebug().clear();
        QSignalSpy sent(f.screen.data(), &IFunWidget::sendCmd);
        f.window->serialEventSlot(event, value);
        QCOMPARE(int(f.screen->runState()), after);
        QCOMPARE(MeasureScreenFixture::commands(sent), commands);
        QCOMPARE(f.window->currentFunWidgetId(), screenAfter);
        QCOMPARE(f.shown, shown);
        // The entries are joined, because a search in the list would need a whole entry to match,
        // while the table holds only a part of the line.
        const QString logged = capturedDebug().join(QLatin1Char('\n'));
        // An empty log column is a demand of its own: the event must leave neither a WS_ line nor
        // the one for unknown events.
        if (log.isEmpty())
            QVERIFY2(!logged.contains(QLatin1String("WS_")) && !logged.contains(QLatin1String("default...")),
                     qPrintable(logged));
        else
            QVERIFY2(logged.contains(log), qPrintable(logged));
    }

    // A run whose state a time-sequence event ended while the engine still heats: the way back stops the engine.
    void wayBackStopsAnEngineStillRunning()
    {
        MeasureScreenFixture f;
        f.start();
        // The event changes the run state alone; no stop is begun by it, so the heaters would stay
        // on if the way back merely changed the page.
        f.window->serialEventSlot(WS_TEST_STATE_7, QVariant());
        QTest::mouseClick(f.screenButton(QStringLiteral("btnRunStop")), Qt::LeftButton);
        QCOMPARE(f.page(), 0);
        QVERIFY(f.screen->stopThread()->isRunning());
        // The stop must run to its end before the outputs are read, as they are switched off in
        // the stop thread and not by the click.
        f.finishStop();
        f.checkOutputsOff();
    }
};

// Supplies the program's main function. The moc include after it is needed because a class with
// Q_OBJECT is defined in this source file and not in a header.
VETPCR_TEST_MAIN(TestMeasureWidget)
#include "tst_measurewidget.moc"
